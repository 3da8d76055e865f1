// The dump against ten simulated controllers over a pseudo-terminal: for a
// minute at a one-second interval every line has a value under each column
// title, and the values are the ones the windows show at that moment. The
// dump itself never sends a frame.
#include "common/dump_settings_driver.h"
#include "common/memory_settings.h"
#include "common/monitor_test_main.h"
#include "common/program_on_simulator.h"
#include "common/scripted_prompts.h"
#include "common/sim_bridge.h"
#include "core/link/modbus_link.h"
#include "ui/controller/controller_panel.h"
#include "ui/controller/controller_window.h"
#include "ui/main/main_window.h"
#include "ui/main/program_windows.h"
#include "ui/main/status_line.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {
constexpr int WindowCount = 10;
// Flow ranges in millilitres and litres, and two pressure ranges.
constexpr int Ranges[WindowCount] = {0, 6, 3, 9, 1, 7, 10, 5, 16, 8};

using Program = ProgramOnSimulator<>;

// The texts between the tabs of a line, empty ones left out: the data
// lines have two tabs after each value and the title line one.
QStringList fieldsOf(const QByteArray& line) {
    return QString::fromLatin1(line).split(QLatin1Char('\t'), Qt::SkipEmptyParts);
}

QList<QByteArray> linesOf(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    for (QByteArray& line : lines)
        line.chop(line.endsWith('\r') ? 1 : 0);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
} // namespace

class TestDumpLine : public QObject {
    Q_OBJECT
private slots:
    void tenWindowsForAMinute() {
        Program p;
        if (!p.sim.isValid())
            QSKIP("no pseudo-terminal");
        for (int i = 0; i < WindowCount; ++i) {
            const auto address = uint8_t(i + 1);
            p.sim.add(address);
            ControllerConfig device = ControllerConfig::defaultBlock();
            device.setRangeIndex(uint8_t(Ranges[i]));
            device.setSetpoint(int16_t(150 + 80 * i));
            device.setTotalizerEnabled(1);
            p.sim.setConfig(address, device);
        }
        for (int i = 0; i < WindowCount; ++i) {
            ControllerWindow* w = p.form->newControllerWindow();
            w->session().setAddress(uint8_t(i + 1));
            w->session().setConfig(ControllerConfig::defaultBlock());
            w->session().setConnectAction(ConnectAction::Load);
            w->setConnectToTargetChecked(true);
            QVERIFY(w->session().targetConnected());
            w->runController();
        }
        const QList<ControllerWindow*> windows = p.form->controllerWindows();

        // Set up as the operator does: Now, a finish five minutes on, 1 s.
        const QString name = p.folder.filePath("run.txt");
        startDumpFromNow(*p.form, *p.windows.dumpDialog, name, 300);
        QVERIFY(p.form->dumpTimer()->isActive());
        const QList<QByteArray> header = linesOf(name);
        QCOMPARE(header.size(), 12);
        const QStringList titles = fieldsOf(header.last());
        QCOMPARE(titles.size(), 1 + 3 * WindowCount);
        QCOMPARE(titles[0], QStringLiteral("Time [s]"));

        // After each tick (this runs after the main window's own handler):
        // the line just written against what the windows show now.
        QStringList mismatches;
        int checked = 0;
        QObject::connect(p.form->dumpTimer(), &QTimer::timeout, [&] {
            if (p.form->statusLine()->panelText(StatusLine::DumpPanel) !=
                QStringLiteral("Dump File Enabled - Writing"))
                return;
            const QList<QByteArray> lines = linesOf(name);
            if (lines.size() <= header.size()) {
                mismatches << QStringLiteral("no line written");
                return;
            }
            const QStringList fields = fieldsOf(lines.last());
            if (fields.size() != titles.size()) {
                mismatches << QStringLiteral("%1 fields: %2")
                                  .arg(fields.size())
                                  .arg(QString::fromLatin1(lines.last()));
                return;
            }
            for (int i = 0; i < WindowCount; ++i) {
                const ControllerPanel* panel = windows[i]->panel;
                const QString shownRead = panel->readingValueBox->text();
                const QString expected[] = {
                    panel->setpointValueBox->text(),
                    shownRead == QStringLiteral("__.__") ? QStringLiteral("----") : shownRead,
                };
                for (int k = 0; k < 2; ++k)
                    if (fields[1 + 3 * i + k] != expected[k])
                        mismatches << QStringLiteral("window %1 column %2: %3, shown %4")
                                          .arg(i + 1)
                                          .arg(k)
                                          .arg(fields[1 + 3 * i + k], expected[k]);
                // The window shows its totalizer on flow ranges only; where
                // the window has no readings it shows "__.__", the dump
                // "-------".
                QString total = panel->totalizerBox->text();
                if (total == QStringLiteral("__.__"))
                    total = QStringLiteral("-------");
                if (total != QStringLiteral("nie dotyczy") && fields[3 + 3 * i] != total)
                    mismatches << QStringLiteral("window %1 totalizer: %2, shown %3")
                                      .arg(i + 1)
                                      .arg(fields[3 + 3 * i], total);
            }
            ++checked;
        });

        QTest::qWait(60 * 1000);
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QLatin1Char('\n'))));
        const QList<QByteArray> lines = linesOf(name);
        const qsizetype written = lines.size() - header.size();
        qInfo("%lld lines in a minute, %d checked against the windows", qint64(written), checked);
        // A loaded machine may delay ticks; at 1 s there are about sixty.
        QVERIFY(written >= 20);
        QVERIFY(checked >= 20);
        for (qsizetype i = header.size(); i < lines.size(); ++i)
            QCOMPARE(fieldsOf(lines[i]).size(), titles.size());
        // The readings move: not every line is the same.
        QVERIFY(lines[header.size()].mid(lines[header.size()].indexOf('\t')) !=
                lines.last().mid(lines.last().indexOf('\t')));
        deliverQueuedErrorBoxes();
        QVERIFY(p.prompts.shown.isEmpty());

        // A tick only reads the windows: nothing goes out on the line.
        const size_t before = p.sim.requestCount();
        p.form->writeDumpLine();
        QCOMPARE(p.sim.requestCount(), before);
        QCOMPARE(linesOf(name).size(), lines.size() + 1);
    }

    // Two windows polling their controllers; then the first is unchecked,
    // then the port is disconnected. From each of those moments on, a window
    // that no longer polls writes what a failed read writes (its set value
    // is the window's own): never its last readings under a new time.
    void windowThatStopsPollingWritesNoReadings() {
        Program p;
        if (!p.sim.isValid())
            QSKIP("no pseudo-terminal");
        QList<ControllerWindow*> windows;
        for (uint8_t address : {1, 2}) {
            p.sim.add(address);
            ControllerConfig device = ControllerConfig::defaultBlock();
            device.setSetpoint(int16_t(400 + 100 * address));
            device.setTotalizerEnabled(1);
            p.sim.setConfig(address, device);
            ControllerWindow* w = p.form->newControllerWindow();
            w->session().setAddress(address);
            w->session().setConnectAction(ConnectAction::Load);
            w->setConnectToTargetChecked(true);
            QVERIFY(w->session().targetConnected());
            w->runController();
            windows << w;
        }
        const QString name = p.folder.filePath("stopped.txt");
        startDumpFromNow(*p.form, *p.windows.dumpDialog, name, 300);
        p.form->dumpTimer()->stop(); // the ticks below are the test's own

        // A dump tick after the connected windows' poll ticks; the fields of
        // its line: time, then set, read and total per window.
        const auto dumpTick = [&] {
            p.form->writeDumpLine();
            return fieldsOf(linesOf(name).last());
        };
        const auto tick = [&] {
            for (ControllerWindow* w : windows) {
                if (w->session().targetConnected())
                    w->session().poll();
            }
            return dumpTick();
        };
        const QStringList polling = tick();
        QCOMPARE(polling.size(), 7);
        for (int k : {2, 3, 5, 6})
            QVERIFY2(!polling[k].startsWith(QStringLiteral("---")), qPrintable(polling.join('|')));

        windows[0]->setConnectToTargetChecked(false);
        QVERIFY(!windows[0]->session().targetConnected());
        const QStringList oneStopped = tick();
        QCOMPARE(oneStopped[1], polling[1]); // the window's set value
        QCOMPARE(oneStopped[2], QStringLiteral("----"));
        QCOMPARE(oneStopped[3], QStringLiteral("-------"));
        QVERIFY2(!oneStopped[5].startsWith(QStringLiteral("---")),
                 qPrintable(oneStopped.join('|')));

        // The dump's tick right after the disconnect, before the windows'
        // next poll ticks find the port closed.
        p.form->disconnectPort();
        const QStringList portClosed = dumpTick();
        QCOMPARE(portClosed[4], polling[4]);
        for (int k : {2, 5})
            QCOMPARE(portClosed[k], QStringLiteral("----"));
        for (int k : {3, 6})
            QCOMPARE(portClosed[k], QStringLiteral("-------"));
        deliverQueuedErrorBoxes();
        QVERIFY(p.prompts.shown.isEmpty());
    }
};

KESTRAVO_MONITOR_TEST_MAIN(TestDumpLine)
#include "test_dump_line.moc"
