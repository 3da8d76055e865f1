// A line that goes dead or an adapter that vanishes, as the operator meets
// them: the program's windows polling simulated controllers over a
// pseudo-terminal served under a stable path, which is removed (the adapter
// unplugged) and later served again by new controllers (plugged in again).
// What the windows, the status bar and the error box show meanwhile, the
// reopening without a restart and without a frame the operator did not
// command, connecting while the line is gone, and each of the simulator's
// reply faults set and cleared while a window polls.
//
// Ticks are counted, not timed: a recorder on each window's end of a poll
// tick notes what the window shows then.
#include "common/frames.h"
#include "common/memory_settings.h"
#include "common/monitor_test_main.h"
#include "common/scripted_prompts.h"
#include "common/sim_bridge.h"
#include "core/link/modbus_link.h"
#include "core/link/port_list.h"
#include "ui/controller/controller_panel.h"
#include "ui/controller/controller_window.h"
#include "ui/main/main_window.h"
#include "ui/main/program_windows.h"
#include "ui/main/status_line.h"

#include <QAction>
#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>

#include <set>

using namespace std::chrono_literals;

namespace {

const QString NoValue = QStringLiteral("__.__");

// A running controller at a setpoint of `percent`, without noise: the window
// shows its measured value as that percentage.
ControllerConfig runningAt(int percent) {
    ControllerConfig c = ControllerConfig::defaultBlock();
    c.setGasName(QStringLiteral("N2"));
    c.setRangeIndex(6); // 1 NL/min
    c.setOperationMode(0);
    c.setSetpoint(int16_t(percent * 10));
    c.setTotalizerEnabled(1);
    return c;
}

QString shownPercent(int percent) {
    return QString::asprintf("%4.2f", double(percent));
}

// What a window showed at the end of one of its ticks.
struct Tick {
    bool portOpen = false;
    StatusLight light = StatusLight::Off;
    QString reading;
    QString total;
    QString setpoint;
};

class TickLog {
public:
    TickLog(ControllerWindow* w, ModbusLink& link) {
        QObject::connect(&w->session(), &ControllerSession::polled, w, [this, w, &link] {
            const ControllerPanel* f = w->panel;
            m_ticks.append({link.connected(), f->statusLight(), f->readingPercentBox->text(),
                            f->totalizerBox->text(), f->setpointPercentBox->text()});
        });
    }
    qsizetype size() const { return m_ticks.size(); }
    const Tick& operator[](qsizetype i) const { return m_ticks[i]; }
    // The first tick that ended with the port closed, or -1.
    qsizetype firstClosed(qsizetype from = 0) const {
        for (qsizetype i = from; i < m_ticks.size(); ++i)
            if (!m_ticks[i].portOpen)
                return i;
        return -1;
    }

private:
    QList<Tick> m_ticks;
};

bool showsFailure(const Tick& t) {
    return t.light == StatusLight::Failed && t.reading == NoValue && t.total == NoValue;
}

bool showsFresh(const Tick& t, int percent) {
    return t.light == StatusLight::Ok && t.portOpen && t.reading == shownPercent(percent);
}

// The requests a polling window sends to its controller at `address`:
// identification, totalizer state, readings.
std::set<Bytes> pollingFrames(const std::vector<uint8_t>& addresses) {
    std::set<Bytes> frames;
    for (const uint8_t a : addresses) {
        frames.insert(withCrc({a, 17}));
        frames.insert(withCrc({a, 67, 0}));
        frames.insert(withCrc({a, 4, 0, 0, 0, 4}));
    }
    return frames;
}

// Prompts whose error box can stay open a while, as the operator leaves it:
// whileOpen runs inside the box.
class ModalPrompts : public ScriptedPrompts {
public:
    std::function<void()> whileOpen;
    void error(const QString& title, const QString& text) override {
        ScriptedPrompts::error(title, text);
        if (whileOpen)
            whileOpen();
    }
};

// The program's windows created as at start-up, connected to controllers
// served at a stable path.
struct Program {
    QTemporaryDir folder;
    MemorySettings settings;
    ModalPrompts prompts;
    std::unique_ptr<SimBridge> sim;
    ProgramWindows windows;
    std::unique_ptr<MainWindow> form;
    QString line;
    QString otherPort;

    Program() {
        prepareProgramFolder(folder.path(), settings, "\"N2\" \"1\"\r\n");
        line = folder.filePath("line");
        // A second name in the port box, which no device serves.
        otherPort = folder.filePath("other");
        addExtraPortName(otherPort);
        form = createProgramWindows(windows);
        form->show();
    }
    ~Program() {
        form.reset();
        sim.reset();
    }

    // New controllers at the addresses, running at `percent`, served at the
    // stable path (the adapter plugged in).
    bool serve(const std::vector<uint8_t>& addresses, int percent) {
        sim = std::make_unique<SimBridge>();
        if (!sim->isValid() || !sim->linkAs(line))
            return false;
        for (const uint8_t a : addresses) {
            sim->add(a).setNoise(0);
            sim->setConfig(a, runningAt(percent));
            auto guard = sim->lock();
            sim->line.controller(a)->setRunning(true);
        }
        return true;
    }
    // The adapter unplugged: the line and its path are gone.
    void unplug() { sim->hangUp(); }

    void connectPort() {
        form->link().setPortName(line);
        form->connectPort();
    }
    ControllerWindow* connectedWindow(uint8_t address) {
        ControllerWindow* w = form->newControllerWindow();
        w->session().setAddress(address);
        w->session().setConnectAction(ConnectAction::Load);
        w->refreshDisplay();
        w->setConnectToTargetChecked(true);
        return w;
    }

    QString panel() const { return form->statusLine()->panelText(StatusLine::ConnectionPanel); }
    QList<ScriptedPrompts::Shown> errorBoxes() const {
        deliverQueuedErrorBoxes();
        QList<ScriptedPrompts::Shown> boxes;
        for (const auto& shown : prompts.shown)
            if (shown.kind == QLatin1String("error"))
                boxes << shown;
        return boxes;
    }
};

// Waits (the event loop running) until done() holds; at most 60 s, which no
// step here comes near: the steps are counted in ticks, not timed.
bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 60000)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// The box of a vanished line: the program's words and number, and the
// system's reason.
void verifyLossBox(const ScriptedPrompts::Shown& box) {
    QCOMPARE(box.title, QStringLiteral("KESTRAVO Monitor"));
    QVERIFY2(box.text.contains(QStringLiteral(" function failed (win error code: 6): ")),
             qPrintable(box.text));
    QVERIFY2(box.text.endsWith(QString::fromStdString(std::generic_category().message(EIO)) + '.'),
             qPrintable(box.text));
}

} // namespace

Q_DECLARE_METATYPE(ControllerFault)
Q_DECLARE_METATYPE(ConnectAction)

class TestLineLoss : public QObject {
    Q_OBJECT

private slots:
    void lostAndBackOnTheSamePath();
    void watchEndsWithTheOperatorsChoice_data();
    void watchEndsWithTheOperatorsChoice();
    void connectWhileTheLineIsGone_data();
    void connectWhileTheLineIsGone();
    void faultShownAndCleared_data();
    void faultShownAndCleared();
};

void TestLineLoss::lostAndBackOnTheSamePath() {
    Program p;
    const std::vector<uint8_t> addresses{1, 2, 3};
    QVERIFY(p.serve(addresses, 30));
    p.connectPort();
    QList<ControllerWindow*> windows;
    std::vector<std::unique_ptr<TickLog>> logs;
    for (const uint8_t a : addresses) {
        windows << p.connectedWindow(a);
        logs.push_back(std::make_unique<TickLog>(windows.back(), p.form->link()));
    }
    QVERIFY(waitUntil([&] {
        return std::all_of(logs.begin(), logs.end(), [](const auto& log) {
            return log->size() > 0 && showsFresh((*log)[log->size() - 1], 30);
        });
    }));
    QCOMPARE(p.panel(), StatusLine::ConnectionOk);

    // The error box stays open for two ticks of every window: their timers,
    // that of the window whose tick met the loss too, go on meanwhile.
    bool ticksWhileBoxOpen = false;
    std::vector<qsizetype> boxOpenedAt;
    p.prompts.whileOpen = [&] {
        for (const auto& log : logs)
            boxOpenedAt.push_back(log->size());
        ticksWhileBoxOpen = waitUntil([&] {
            for (size_t i = 0; i < logs.size(); ++i)
                if (logs[i]->size() < boxOpenedAt[i] + 2)
                    return false;
            return true;
        });
    };
    p.unplug();
    // Every window's first tick that ends with the port closed shows it: red,
    // no readings. For the window whose tick met the loss that is that very
    // tick; for the others their next one.
    QVERIFY(waitUntil([&] {
        return std::all_of(logs.begin(), logs.end(),
                           [](const auto& log) { return log->firstClosed() >= 0; });
    }));
    for (const auto& log : logs)
        QVERIFY(showsFailure((*log)[log->firstClosed()]));
    QCOMPARE(p.panel(), StatusLine::ConnectionError);
    QVERIFY(p.form->watchingLostPort());
    // The box comes once, however many ticks pass without the line.
    QVERIFY(waitUntil([&] {
        return std::all_of(logs.begin(), logs.end(),
                           [](const auto& log) { return log->size() >= log->firstClosed() + 3; });
    }));
    QCOMPARE(p.errorBoxes().size(), 1);
    verifyLossBox(p.errorBoxes()[0]);
    QVERIFY(ticksWhileBoxOpen);
    for (size_t i = 0; i < logs.size(); ++i) {
        for (qsizetype t = boxOpenedAt[i]; t < boxOpenedAt[i] + 2; ++t)
            QVERIFY(showsFailure((*logs[i])[t]));
    }
    for (ControllerWindow* w : windows) {
        QVERIFY(w->session().targetConnected());
        QVERIFY(w->connectToTargetChecked());
        QVERIFY(w->windowTitle().endsWith(QStringLiteral(" CONNECTED")));
    }

    // Plugged in again: new controllers, running at another setpoint.
    std::vector<qsizetype> beforeReturn;
    for (const auto& log : logs)
        beforeReturn.push_back(log->size());
    QVERIFY(p.serve(addresses, 70));
    QVERIFY(waitUntil([&] { return p.panel() == StatusLine::ConnectionOk; }));
    QVERIFY(p.form->link().connected());
    QVERIFY(!p.form->watchingLostPort());
    // Fresh values in every window within two ticks of the return.
    QVERIFY(waitUntil([&] {
        for (size_t i = 0; i < logs.size(); ++i)
            if (logs[i]->size() < beforeReturn[i] + 2)
                return false;
        return true;
    }));
    for (size_t i = 0; i < logs.size(); ++i) {
        const TickLog& log = *logs[i];
        const Tick& second = log[beforeReturn[i] + 1];
        QVERIFY2(showsFresh(second, 70), qPrintable(second.reading));
    }
    // Nothing but the polling requests reached the new line: no SEND, no
    // LOAD, not even the request a Connect sends.
    const std::set<Bytes> polling = pollingFrames(addresses);
    const auto requests = p.sim->requests();
    QVERIFY(!requests.empty());
    for (const auto& r : requests)
        QVERIFY2(polling.count(r.bytes), qPrintable(hexText(r.bytes)));
    QCOMPARE(p.errorBoxes().size(), 1);
}

void TestLineLoss::watchEndsWithTheOperatorsChoice_data() {
    QTest::addColumn<bool>("disconnect"); // else another port is chosen
    QTest::addColumn<QString>("panel");
    QTest::newRow("Disconnect") << true << StatusLine::NoConnection;
    QTest::newRow("another port") << false << StatusLine::ConnectionError;
}

void TestLineLoss::watchEndsWithTheOperatorsChoice() {
    QFETCH(bool, disconnect);
    QFETCH(QString, panel);
    Program p;
    QVERIFY(p.serve({1}, 30));
    p.connectPort();
    ControllerWindow* w = p.connectedWindow(1);
    QVERIFY(w->session().targetConnected());
    p.unplug();
    QVERIFY(waitUntil([&] { return !p.form->link().connected(); }));
    QVERIFY(p.form->watchingLostPort());

    if (disconnect) {
        // The menu item can be used while the port is closed and watched.
        p.form->updateCommandStates();
        QAction* item = p.form->findChild<QAction*>(QStringLiteral("Disconnect1"));
        QVERIFY(item && item->isEnabled());
        item->trigger();
        QVERIFY(!p.form->watchingLostPort());
    } else {
        QComboBox* box = p.form->portBox();
        const int other = box->findText(p.otherPort);
        QVERIFY(other >= 0);
        box->setCurrentIndex(other);
        p.form->choosePortFromBox(other);
        QCOMPARE(p.form->link().portName(), p.otherPort);
    }
    // The same path served again is left alone: three watch periods and more
    // pass without the port opening or a frame on the line.
    QVERIFY(p.serve({1}, 70));
    QTest::qWait(3500);
    QVERIFY(!p.form->watchingLostPort());
    QVERIFY(!p.form->link().connected());
    QCOMPARE(p.sim->requestCount(), size_t(0));
    QCOMPARE(p.panel(), panel);
    QCOMPARE(w->panel->statusLight(), StatusLight::Failed);
    QCOMPARE(p.errorBoxes().size(), 1);
}

void TestLineLoss::connectWhileTheLineIsGone_data() {
    // The function of the request during which the line vanishes (0: it had
    // vanished before, found by another window's poll), and the connect's
    // action.
    QTest::addColumn<int>("vanishOn");
    QTest::addColumn<ConnectAction>("action");
    QTest::newRow("port already closed") << 0 << ConnectAction::Load;
    QTest::newRow("during the identification") << 17 << ConnectAction::Load;
    QTest::newRow("during its LOAD") << 3 << ConnectAction::Load;
    QTest::newRow("during its SEND") << 16 << ConnectAction::Send;
}

void TestLineLoss::connectWhileTheLineIsGone() {
    QFETCH(int, vanishOn);
    QFETCH(ConnectAction, action);
    Program p;
    QVERIFY(p.serve({1, 2}, 30));
    p.connectPort();
    if (vanishOn == 0) {
        ControllerWindow* polling = p.connectedWindow(1);
        QVERIFY(polling->session().targetConnected());
        p.unplug();
        QVERIFY(waitUntil([&] { return !p.form->link().connected(); }));
    } else {
        p.sim->vanishOn(uint8_t(vanishOn));
    }

    ControllerWindow* w = p.form->newControllerWindow();
    w->session().setAddress(2);
    w->refreshDisplay();
    w->session().setConnectAction(action);
    // As the operator ticks the box.
    w->panel->connectBox->click();

    // Ended as a failed identification ends: red, unchecked, not polling.
    QVERIFY(!w->connectToTargetChecked());
    QVERIFY(!w->session().targetConnected());
    QVERIFY(!w->session().pollTimer()->isActive());
    QCOMPARE(w->panel->statusLight(), StatusLight::Failed);
    QVERIFY(w->windowTitle().endsWith(QStringLiteral(" DISCONNECTED")));
    QVERIFY(!p.form->link().connected());
    QCOMPARE(p.panel(), StatusLine::ConnectionError);
    const auto boxes = p.errorBoxes();
    QCOMPARE(boxes.size(), 1);
    verifyLossBox(boxes[0]);

    // Back: the watch reopens the port, and Connect to All connects the
    // window, which then polls the new controller.
    QVERIFY(p.serve({1, 2}, 70));
    QVERIFY(waitUntil([&] { return p.panel() == StatusLine::ConnectionOk; }));
    p.form->connectAllLoadingConfiguration();
    QVERIFY(w->connectToTargetChecked());
    QVERIFY(w->session().targetConnected());
    QVERIFY(w->session().pollTimer()->isActive());
    QCOMPARE(w->panel->statusLight(), StatusLight::Ok);
    TickLog log(w, p.form->link());
    QVERIFY(waitUntil([&] { return log.size() >= 1; }));
    QVERIFY(showsFresh(log[0], 70));
    QCOMPARE(p.errorBoxes().size(), 1);
}

void TestLineLoss::faultShownAndCleared_data() {
    QTest::addColumn<ControllerFault>("fault");
    QTest::addColumn<bool>("vanish");
    const auto fault = [](auto set) {
        ControllerFault f;
        set(f);
        return f;
    };
    QTest::newRow("silent") << fault([](ControllerFault& f) { f.silent = true; }) << false;
    QTest::newRow("bad CRC") << fault([](ControllerFault& f) { f.badCrc = true; }) << false;
    QTest::newRow("standard CRC order")
        << fault([](ControllerFault& f) { f.standardCrc = true; }) << false;
    QTest::newRow("exception") << fault([](ControllerFault& f) { f.exception = true; }) << false;
    QTest::newRow("reply after the time-out")
        << fault([](ControllerFault& f) { f.delayMs = 700; }) << false;
    QTest::newRow("split reply") << fault([](ControllerFault& f) { f.splitMs = 60; }) << false;
    QTest::newRow("garbage") << fault([](ControllerFault& f) { f.garbage = true; }) << false;
    QTest::newRow("wrong address")
        << fault([](ControllerFault& f) { f.wrongAddress = true; }) << false;
    QTest::newRow("vanished port") << ControllerFault{} << true;
}

// One polling window through a fault: during it, red and no readings at
// every tick; an error box and "Connection Error" only for the vanished
// port; fresh values within two ticks of its end.
void TestLineLoss::faultShownAndCleared() {
    QFETCH(ControllerFault, fault);
    QFETCH(bool, vanish);
    Program p;
    QVERIFY(p.serve({1}, 30));
    p.connectPort();
    ControllerWindow* w = p.connectedWindow(1);
    TickLog log(w, p.form->link());
    QVERIFY(waitUntil([&] { return log.size() >= 1 && showsFresh(log[log.size() - 1], 30); }));
    const QString setpoint = log[log.size() - 1].setpoint;

    const qsizetype faultFrom = log.size();
    if (vanish) {
        p.unplug();
    } else {
        auto guard = p.sim->lock();
        p.sim->line.setFault(1, fault);
    }
    QVERIFY(waitUntil([&] { return log.size() >= faultFrom + 2; }));
    for (qsizetype i = faultFrom; i < log.size(); ++i) {
        QVERIFY2(showsFailure(log[i]), qPrintable(QStringLiteral("tick %1: %2, %3")
                                                      .arg(i - faultFrom)
                                                      .arg(log[i].reading, log[i].total)));
        QCOMPARE(log[i].setpoint, setpoint);
    }
    QVERIFY(w->session().targetConnected());
    QCOMPARE(p.errorBoxes().size(), vanish ? 1 : 0);
    QCOMPARE(p.panel(), vanish ? StatusLine::ConnectionError : StatusLine::ConnectionOk);

    // The fault ends; the controller now runs at another setpoint.
    const qsizetype clearedFrom = log.size();
    if (vanish) {
        QVERIFY(p.serve({1}, 70));
    } else {
        auto guard = p.sim->lock();
        p.sim->line.setFault(1, ControllerFault{});
        p.sim->line.controller(1)->setHoldingRegister(0, 700);
    }
    QVERIFY(waitUntil([&] { return log.size() >= clearedFrom + 2; }));
    QVERIFY2(showsFresh(log[clearedFrom + 1], 70), qPrintable(log[clearedFrom + 1].reading));
    QCOMPARE(p.errorBoxes().size(), vanish ? 1 : 0);
    QCOMPARE(p.panel(), StatusLine::ConnectionOk);
}

KESTRAVO_MONITOR_TEST_MAIN(TestLineLoss)
#include "test_line_loss.moc"
