// The frames the program puts on the wire for an operator's ordinary session,
// compared frame by frame with a recording kept beside this test: a search
// stopped after a few addresses and its controllers added, a connect-all
// that loads, poll ticks (one of them against a silent controller), every
// command of a controller window, RUN ALL and STOP ALL, and a disconnect.
// What the program sends is compared byte for byte; of the replies, what
// became of them (ok, no reply, ...), since the simulated values move with
// time.
//
// KESTRAVO_RECORD_FRAMES=FILE writes the recording to FILE instead of
// comparing; that is how the kept recording was made.
#include "common/monitor_test_main.h"
#include "common/program_on_simulator.h"
#include "core/link/frame_trace.h"
#include "core/link/modbus_link.h"
#include "ui/controller/controller_panel.h"
#include "ui/controller/controller_window.h"
#include "ui/dialogs/search_dialog.h"
#include "ui/main/main_window.h"
#include "ui/widgets/up_down_arrows.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

constexpr int Identify = 17;

// Every frame as one line: "TX" and the request's bytes, or "RX" and what
// became of the reply.
class FrameRecorder : public FrameObserver {
public:
    FrameRecorder() { FrameTrace::attach(this); }
    ~FrameRecorder() override { FrameTrace::detach(this); }
    FrameRecorder(const FrameRecorder&) = delete;
    FrameRecorder& operator=(const FrameRecorder&) = delete;

    void frameTraced(const TracedFrame& frame) override {
        if (frame.direction == FrameDirection::Sent)
            lines << QStringLiteral("TX %1").arg(QString::fromLatin1(frame.bytes.toHex(' ')));
        else
            lines << QStringLiteral("RX %1").arg(
                QString::fromLatin1(FrameTrace::outcomeText(frame.outcome)));
    }
    // A mark between the steps of the session, so that a difference points
    // at the step that made it.
    void step(const QString& name) { lines << QStringLiteral("== ") + name; }

    QStringList lines;
};

QStringList keptRecording() {
    QFile file(QStringLiteral(KESTRAVO_FRAMES_FIXTURE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestFramesOnTheWire : public QObject {
    Q_OBJECT
private slots:
    void scriptedSessionSendsTheKeptFrames() {
        ProgramOnSimulator<> p;
        if (!p.sim.isValid())
            QSKIP("no pseudo-terminal");
        p.sim.add(1, 16, 1001);
        p.sim.add(2, 17, 123);
        p.sim.add(3, 16, 77);
        FrameRecorder recorder;

        // The search, stopped while address 5 is probed, and its finds
        // added: each new window loads its controller's block.
        recorder.step(QStringLiteral("search"));
        SearchDialog* dialog = p.windows.searchDialog;
        p.sim.onRequest([dialog](const SimBridge::Request& r) {
            if (r.function() == Identify && r.address() == 5)
                QMetaObject::invokeMethod(
                    dialog, [dialog] { dialog->startButton->click(); }, Qt::QueuedConnection);
        });
        QTimer::singleShot(0, dialog, [dialog] {
            dialog->startButton->click();
            dialog->foundList->selectAll();
            dialog->addButton->click();
            dialog->closeButton->click();
        });
        p.main().findControllers();
        p.sim.onRequest({});
        const QList<ControllerWindow*> windows = p.main().controllerWindows();
        QCOMPARE(windows.size(), 3);

        recorder.step(QStringLiteral("connect all loading"));
        p.main().connectAllLoadingConfiguration();
        for (ControllerWindow* w : windows) {
            QVERIFY(w->session().targetConnected());
            w->session().pollTimer()->stop(); // ticks by hand from here on
        }

        recorder.step(QStringLiteral("three ticks"));
        for (int i = 0; i < 3; ++i)
            for (ControllerWindow* w : windows)
                w->session().poll();

        recorder.step(QStringLiteral("a tick of a silent controller"));
        ControllerFault silent;
        silent.silent = true;
        {
            auto guard = p.sim.lock();
            p.sim.line.setFault(3, silent);
        }
        windows[2]->session().poll();
        {
            auto guard = p.sim.lock();
            p.sim.line.setFault(3, ControllerFault());
        }

        ControllerWindow* w = windows[0];
        ControllerPanel* panel = w->panel;
        recorder.step(QStringLiteral("RUN"));
        panel->runButton->click();
        recorder.step(QStringLiteral("setpoint arrows and SET"));
        panel->setpointArrows->setPosition(437);
        w->setpointArrowsReleased();
        panel->setButton->click();
        recorder.step(QStringLiteral("STOP"));
        panel->stopButton->click();
        recorder.step(QStringLiteral("SEND"));
        panel->sendButton->click();
        recorder.step(QStringLiteral("LOAD"));
        panel->loadButton->click();
        recorder.step(QStringLiteral("units"));
        panel->unitsButton->click();
        recorder.step(QStringLiteral("totalizer"));
        panel->totalizerPauseButton->click();
        panel->totalizerRunButton->click();
        panel->totalizerRestartButton->click();
        recorder.step(QStringLiteral("RUN ALL and STOP ALL"));
        p.main().runAllControllers();
        p.main().stopAllControllers();
        recorder.step(QStringLiteral("disconnect and a tick"));
        panel->connectBox->click();
        QVERIFY(!w->session().targetConnected());
        w->session().poll();

        if (const QByteArray out = qgetenv("KESTRAVO_RECORD_FRAMES"); !out.isEmpty()) {
            QFile file(QString::fromLocal8Bit(out));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write((recorder.lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLatin1());
            QSKIP("recorded, not compared");
        }
        const QStringList kept = keptRecording();
        QVERIFY2(!kept.isEmpty(), "no kept recording");
        for (int i = 0; i < std::min(kept.size(), recorder.lines.size()); ++i)
            QCOMPARE(recorder.lines[i], kept[i]);
        QCOMPARE(recorder.lines.size(), kept.size());
    }
};

KESTRAVO_MONITOR_TEST_MAIN(TestFramesOnTheWire)
#include "test_frames_on_the_wire.moc"
