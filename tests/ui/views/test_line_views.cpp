// The line monitor and the trend windows on a simulated line: the trend takes
// what the controller window's own polls bring (gaps for failed polls, the
// unit of the window, the setpoint the controller was given) and outlives a
// closed controller window without dangling; the monitor observes the line
// only while it is shown, marks failures in red and copies and saves rows.
// A save of either on a full file system keeps the file it would replace.
#include "common/file_contents.h"
#include "common/full_file_system.h"
#include "common/monitor_test_main.h"
#include "common/scripted_prompts.h"
#include "common/session_probe.h"
#include "common/sim_bridge.h"
#include "core/device/requests.h"
#include "core/link/baud_rates.h"
#include "core/link/modbus_link.h"
#include "core/monitor/line_monitor_models.h"
#include "ui/controller/controller_panel.h"
#include "ui/controller/controller_window.h"
#include "ui/views/line_monitor_window.h"
#include "ui/views/trend_plot.h"
#include "ui/views/trend_window.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// The controller starts with a raw setpoint of 500. The trend shows it as 5.0 in NmL/min, and as
// 50.0 in percent of the 10 NmL/min range.
ControllerConfig flowConfig() {
    ControllerConfig c = ControllerConfig::defaultBlock();
    c.setRangeIndex(0); // 10 NmL/min
    c.setOperationMode(0);
    c.setSetpoint(500);
    c.setDisplayUnits(0);
    return c;
}

// Objects closed with deleteLater are destroyed only when their deferred-delete events are
// delivered. Calling this makes QPointer checks see the deletion at once.
void deleteLaterNow() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestLineViews : public QObject {
    Q_OBJECT

    std::unique_ptr<SimBridge> m_sim;
    // Every test's controller windows share this link to the simulated line.
    std::unique_ptr<ModbusLink> m_link;
    std::unique_ptr<QMdiArea> m_area;
    // Trends are parented here rather than to a controller window, so a trend can outlive the
    // window it follows.
    std::unique_ptr<QWidget> m_owner; // the main window's place: parent of the trends
    std::unique_ptr<ScriptedPrompts> m_prompts;

    // A window connected to the simulated controller at address, loading its
    // block; its own timer is stopped so the test drives the polls.
    ControllerWindow* connectedWindow(uint8_t address) {
        m_sim->add(address);
        m_sim->setConfig(address, flowConfig());
        {
            auto guard = m_sim->lock();
            m_sim->line.controller(address)->setNoise(0);
            m_sim->line.controller(address)->setRunning(true);
        }
        auto* w = new ControllerWindow(*m_link);
        m_area->addSubWindow(w);
        w->session().setAddress(address);
        w->session().setConfig(flowConfig());
        w->refreshDisplay();
        w->show();
        w->session().setConnectAction(ConnectAction::Load);
        w->panel->connectBox->click();
        w->session().pollTimer()->stop();
        return w;
    }

private slots:
    // Each test gets a fresh simulated line and a link opened to it at 19200.
    void init() {
        m_sim = std::make_unique<SimBridge>();
        QVERIFY(m_sim->isValid());
        m_link = std::make_unique<ModbusLink>();
        m_link->setBaudIndex(BaudRates::indexFromText(QStringLiteral("19200")));
        m_link->setPortName(m_sim->portPath());
        m_link->open();
        m_area = std::make_unique<QMdiArea>();
        m_area->show();
        m_owner = std::make_unique<QWidget>();
        m_prompts = std::make_unique<ScriptedPrompts>();
    }
    // Trends go first, then the controller windows in the area, then the link and the simulator.
    // No test may leave the frame trace active, which a still-shown monitor would do.
    void cleanup() {
        m_owner.reset();
        m_area.reset();
        m_link.reset();
        m_sim.reset();
        m_prompts.reset();
        QVERIFY(!FrameTrace::active());
    }

    void trendTakesThePollsWithGapsAndTheWindowsUnit() {
        ControllerWindow* w = connectedWindow(1);
        TrendWindow* trend = TrendWindow::showFor(&w->session(), m_owner.get());
        // Asking again for the same session returns the trend already open.
        QCOMPARE(TrendWindow::showFor(&w->session(), m_owner.get()), trend); // one per window
        const size_t before = m_sim->requestCount();

        w->session().poll();
        const int16_t firstReading = w->session().readings().measuredValue;
        w->session().poll();
        QVERIFY(w->session().readingsValid());
        // The readings read fails: a gap, not a line across it.
        m_sim->deafTo(1, 4);
        w->session().poll();
        QVERIFY(!w->session().readingsValid());
        // The three polls account for all nine requests: the trend adds no requests of its own and
        // only takes what the polls bring.
        QCOMPARE(m_sim->requestCount() - before, size_t(9)); // no transaction of its own

        const TrendSeries& s = trend->series();
        // The failed poll is still a point, recorded as a gap.
        QCOMPARE(s.size(), 3);
        QCOMPARE(s.unitText(), QStringLiteral("NmL/min"));
        QCOMPARE(*s.value(0, TrendCurve::Setpoint), 5.0);
        // The measured value is recorded as the raw reading times 0.001.
        QCOMPARE(*s.value(0, TrendCurve::Measured), firstReading * 0.001);
        // Both curves: the setpoint the controller holds is not known either
        // while it does not answer.
        QVERIFY(!s.value(2, TrendCurve::Measured));
        QVERIFY(!s.value(2, TrendCurve::Setpoint));
        // The chart follows within its redraw interval.
        QTRY_COMPARE(trend->drawnLines(TrendCurve::Measured).size(), size_t(1));
        QCOMPARE(trend->drawnLines(TrendCurve::Measured)[0].size(), 2);
        QCOMPARE(trend->drawnLines(TrendCurve::Setpoint).size(), size_t(1));
        QCOMPARE(trend->drawnLines(TrendCurve::Setpoint)[0].size(), 2);

        // The units button: the whole run in percent from the next poll on.
        w->cycleDisplayUnits();
        w->cycleDisplayUnits();
        QCOMPARE(w->panel->unitsButton->text(), QStringLiteral("%"));
        w->session().poll();
        // The unit changes for the whole run: the first point's setpoint, 5.0 of a 10 NmL/min
        // range, now reads 50.0 %.
        QCOMPARE(s.unitText(), QStringLiteral("%"));
        QCOMPARE(*s.value(0, TrendCurve::Setpoint), 50.0);
        QTRY_COMPARE(trend->plot()->valueAxisTitle(), QStringLiteral("%"));
    }

    void theSetpointIsTheOneTheControllerWasGiven() {
        ControllerWindow* w = connectedWindow(1);
        TrendWindow* trend = TrendWindow::showFor(&w->session(), m_owner.get());
        // Moved with the arrows but not sent: the controller still has 500.
        SessionProbe::config(w->session()).setSetpoint(800);
        w->refreshDisplay();
        w->session().poll();
        QCOMPARE(*trend->series().value(0, TrendCurve::Setpoint), 5.0);
        w->sendSetpoint();
        w->session().poll();
        QCOMPARE(*trend->series().value(1, TrendCurve::Setpoint), 8.0);
        // In sequence mode the controller sets its own setpoint.
        SessionProbe::config(w->session()).setOperationMode(2);
        w->sendConfiguration();
        w->session().poll();
        QVERIFY(!trend->series().value(2, TrendCurve::Setpoint));
    }

    void windowClosedWhileItsTrendIsOpen() {
        ScriptedFileChooser chooser;
        QTemporaryDir dir;
        ControllerWindow* w = connectedWindow(1);
        QPointer<TrendWindow> trend = TrendWindow::showFor(&w->session(), m_owner.get());
        w->session().poll();
        // Once the window is destroyed, the trend, parented elsewhere, stays open with no source
        // and says so in its title and status.
        w->closeWithoutQuestion();
        deleteLaterNow();
        QVERIFY(trend);
        QVERIFY(!trend->source());
        QVERIFY(trend->windowTitle().endsWith(QStringLiteral("(window closed)")));
        QVERIFY(trend->statusText().contains(QStringLiteral("no longer follows")));
        // What it recorded can still be saved.
        chooser.saveAnswers << dir.filePath(QStringLiteral("run.csv"));
        trend->exportCsv();
        QFile csv(dir.filePath(QStringLiteral("run.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // The export covers the single poll recorded before the window closed, and the file has
        // two line ends.
        QCOMPARE(csv.readAll().count('\n'), 2);
        trend->close();
        deleteLaterNow();
        // Closing the trend deletes it once deferred deletes are delivered, which clears the
        // QPointer.
        QVERIFY(!trend);
    }

    void disconnectEndsTheLinesAndZoomPanFollow() {
        ControllerWindow* w = connectedWindow(1);
        TrendWindow* trend = TrendWindow::showFor(&w->session(), m_owner.get());
        w->session().poll();
        w->session().poll();
        // The disconnect adds a third point with no setpoint, which ends the lines.
        w->panel->connectBox->click(); // disconnect
        QCOMPARE(trend->series().size(), 3);
        QVERIFY(!trend->series().value(2, TrendCurve::Setpoint));

        QVERIFY(trend->followsLatest());
        QCOMPARE(trend->shownToMs() - trend->shownFromMs(), TrendWindow::DefaultSpanMs);
        const qint64 middle = (trend->shownFromMs() + trend->shownToMs()) / 2;
        // Zooming by 0.5 about the middle halves the shown span and stops following the latest
        // point.
        trend->zoom(0.5, double(middle));
        QVERIFY(!trend->followsLatest());
        QCOMPARE(trend->shownToMs() - trend->shownFromMs(), TrendWindow::DefaultSpanMs / 2);
        const qint64 from = trend->shownFromMs();
        // Panning by -60000 moves the shown range 60000 ms earlier.
        trend->pan(-60000);
        QCOMPARE(trend->shownFromMs(), from - 60000);
        trend->followLatest();
        QVERIFY(trend->followsLatest());
        // Following again puts the right edge at the time of the last point.
        QCOMPARE(trend->shownToMs(), trend->series().timeAt(2));
    }

    void pauseFreezesTheChartWhileRecordingGoesOn() {
        ControllerWindow* w = connectedWindow(1);
        TrendWindow* trend = TrendWindow::showFor(&w->session(), m_owner.get());
        w->session().poll();
        // The chart is redrawn on its own interval, so the test waits for it to catch the first
        // point.
        QTRY_COMPARE(trend->shownToMs(), trend->series().timeAt(0));
        auto* pause = trend->findChild<QToolButton*>(QStringLiteral("PauseButton"));
        QVERIFY(pause);
        pause->click();
        QVERIFY(trend->isPaused());
        const qint64 frozenTo = trend->shownToMs();
        const auto frozenLines = trend->drawnLines(TrendCurve::Measured);
        // The short wait gives the next polls later time stamps than the frozen right edge.
        QTest::qWait(5); // the next poll's time is later
        w->session().poll();
        w->session().poll();
        QCOMPARE(trend->series().size(), 3);
        // A full redraw interval and more passes, yet the paused chart neither moves nor redraws
        // while the series grows to three points.
        QTest::qWait(int(TrendWindow::RedrawIntervalMs) + 100);
        QCOMPARE(trend->shownToMs(), frozenTo);
        QCOMPARE(trend->drawnLines(TrendCurve::Measured), frozenLines);
        QVERIFY(trend->statusText().contains(QStringLiteral("paused")));
        // Going on shows what was recorded meanwhile.
        pause->click();
        QVERIFY(!trend->isPaused());
        QCOMPARE(trend->shownToMs(), trend->series().timeAt(2));
        QCOMPARE(trend->drawnLines(TrendCurve::Measured)[0].size(), 3);
    }

    void chartSavedAsPng() {
        ScriptedFileChooser chooser;
        QTemporaryDir dir;
        ControllerWindow* w = connectedWindow(1);
        TrendWindow* trend = TrendWindow::showFor(&w->session(), m_owner.get());
        w->session().poll();
        chooser.saveAnswers << dir.filePath(QStringLiteral("chart.png"));
        trend->savePng();
        // The file question is recorded as kind, title, filter and default suffix.
        QCOMPARE(chooser.asked, QStringList{QStringLiteral(
                                    "save:Save Chart Image:PNG images|*.png|All files|*.*:png")});
        const QImage image(dir.filePath(QStringLiteral("chart.png")));
        QVERIFY(!image.isNull());
        // The image is saved at device pixels, so its size is the plot's size times the device
        // pixel ratio.
        QCOMPARE(image.size(), trend->plot()->size() * trend->devicePixelRatio());
    }

    void monitorObservesOnlyWhileShown() {
        m_sim->add(1);
        m_sim->add(2);
        {
            auto guard = m_sim->lock();
            ControllerFault silent;
            silent.silent = true;
            // Controller 2 is made silent, so any request to it gets no reply.
            m_sim->line.setFault(2, silent);
        }
        LineMonitorWindow monitor;
        QVERIFY(!FrameTrace::active());
        monitor.show();
        // The frame trace runs only while the monitor is shown.
        QVERIFY(FrameTrace::active());
        bool running = false;
        QCOMPARE(sendRunStop(*m_link, 1, true), RequestOutcome::Done);
        QCOMPARE(readTotalizerState(*m_link, 2, running), RequestOutcome::NoReply);
        // The answered request to controller 1 and the unanswered one to controller 2 together
        // give four rows; only the fourth row is marked as failed.
        QTRY_COMPARE(monitor.frames()->rowCount(), 4);

        // Failures in red, in the list and in the counters.
        const QAbstractItemModel* shown = monitor.frameView()->model();
        QCOMPARE(shown->data(shown->index(1, 0), Qt::BackgroundRole), QVariant());
        QCOMPARE(shown->data(shown->index(3, 0), Qt::BackgroundRole).value<QColor>(),
                 QColor(255, 200, 200));
        const QAbstractItemModel* counts = monitor.counterView()->model();
        // The counter columns for failure kinds start at FirstFailureKind, offset by the kind's
        // value.
        const int noReply = AddressCountersModel::FirstFailureKind + int(FrameFailure::NoReply);
        // The second counter row, for the silent controller, counts one no-reply in red; the first
        // row's count has no color.
        QCOMPARE(counts->data(counts->index(1, noReply), Qt::DisplayRole).toInt(), 1);
        QCOMPARE(counts->data(counts->index(1, noReply), Qt::BackgroundRole).value<QColor>(),
                 QColor(255, 200, 200));
        QCOMPARE(counts->data(counts->index(0, noReply), Qt::BackgroundRole), QVariant());

        // The filter box offers the addresses seen.
        auto* filter = monitor.findChild<QComboBox*>(QStringLiteral("AddressFilter"));
        QCOMPARE(filter->count(), 3);
        filter->setCurrentIndex(2);
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand as a
        // user's choice would. Filtering then leaves two rows.
        emit filter->activated(2);
        QCOMPARE(monitor.frames()->rowCount(), 2);

        monitor.frameView()->selectAll();
        monitor.copySelectedRows();
        // The copied rows are tab-separated text, one line each, and the last one ends with the
        // failure kind.
        const QStringList copied =
            QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(copied.size(), 3);
        QVERIFY(copied[2].endsWith(QStringLiteral("\tno reply")));

        ScriptedFileChooser chooser;
        QTemporaryDir dir;
        chooser.saveAnswers << dir.filePath(QStringLiteral("frames.txt"));
        monitor.saveShownRows();
        QFile saved(dir.filePath(QStringLiteral("frames.txt")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll().split('\n').size(), 4); // heading, 2 rows, last CR LF

        // Hidden, the monitor stops tracing. After publish(), the counters still show only the one
        // transaction for address 1 made while it was shown, not the one sent after hiding.
        monitor.hide();
        QVERIFY(!FrameTrace::active());
        QCOMPARE(sendRunStop(*m_link, 1, true), RequestOutcome::Done);
        monitor.frames()->publish();
        QCOMPARE(monitor.frames()->log().counters().at(1).transactions, 1);
    }

    // The trend's CSV and PNG and the monitor's text, saved over an older
    // file on a full file system through the windows' buttons: the operator
    // is told why, and the older file stays whole.
    void savesOnAFullFileSystemKeepTheOldFile_data() {
        QTest::addColumn<FullKind>("kind");
        QTest::addColumn<QString>("button"); // in the trend window, else in the monitor
        QTest::addColumn<QString>("file");
        // Each button is tested on both kinds of full file system.
        for (FullKind kind : {FullKind::Tmpfs, FullKind::Seam}) {
            const char* name = kind == FullKind::Tmpfs ? "tmpfs" : "seam";
            QTest::addRow("%s: trend CSV", name) << kind << "ExportCsvButton"
                                                 << "trend.csv";
            QTest::addRow("%s: trend PNG", name) << kind << "SavePngButton"
                                                 << "chart.png";
            QTest::addRow("%s: monitor text", name) << kind << "SaveButton"
                                                    << "frames.txt";
        }
    }

    // The monitor is shown before the poll so it has rows to save. The old file is written before
    // fill(), so only the save over it runs out of space. The button is found by its object name,
    // in the monitor for "SaveButton" and in the trend otherwise.
    void savesOnAFullFileSystemKeepTheOldFile() {
        QFETCH(FullKind, kind);
        QFETCH(QString, button);
        QFETCH(QString, file);
        FullFolder full(kind);
        if (!full.unavailable().isEmpty())
            QSKIP(qPrintable(full.unavailable()));
        ScriptedFileChooser chooser;
        LineMonitorWindow monitor;
        monitor.show();
        ControllerWindow* w = connectedWindow(1);
        TrendWindow* trend = TrendWindow::showFor(&w->session(), m_owner.get());
        w->session().poll();
        QTRY_VERIFY(monitor.frames()->rowCount() > 0);

        const QString name = full.filePath(file);
        const QByteArray old = "saved before\r\n";
        writeFileBytes(name, old);
        full.fill();
        chooser.saveAnswers << name;
        QWidget* window =
            button == QLatin1String("SaveButton") ? static_cast<QWidget*>(&monitor) : trend;
        auto* save = window->findChild<QToolButton*>(button);
        QVERIFY(save);
        save->click();
        // Error boxes from a save are shown queued, so they are delivered before the prompts are
        // checked.
        deliverQueuedErrorBoxes();

        QCOMPARE(chooser.asked.size(), 1);
        QCOMPARE(m_prompts->shown.size(), 1);
        QCOMPARE(m_prompts->shown[0].kind, QStringLiteral("error"));
        // The box gives the path and the system's reason, with the full stop the error handler
        // adds.
        QCOMPARE(m_prompts->shown[0].text,
                 "Unable to write to " + name + ": " + noSpaceReason() + ".");
        QCOMPARE(readFileBytes(name), old);
        // The old file is unchanged, and nothing else was left in the folder.
        QCOMPARE(full.files(), QStringList{file});
    }
};

KESTRAVO_MONITOR_TEST_MAIN(TestLineViews)
#include "test_line_views.moc"
