// Controller windows against simulated controllers over a pseudo-terminal:
// connecting (ask, load, send), the polling cycle, the commands, and the
// failures a real line brings (silence, half-deaf controllers, unknown
// devices, addresses no reply can come from, a port that vanishes).
#include "common/scripted_prompts.h"
#include "common/session_probe.h"
#include "common/sim_bridge.h"
#include "core/device/requests.h"
#include "core/link/baud_rates.h"
#include "core/link/modbus_link.h"
#include "core/link/port_error.h"
#include "ui/controller/controller_panel.h"
#include "ui/controller/controller_window.h"
#include "ui/widgets/up_down_arrows.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Starts from the default block and changes the fields the tests check. Mode 1 shows as "SLAVE",
// and setpoint 400 in the 1 NL/min range shows as 40.0 % and 0.400, so 1000 stands for full scale.
ControllerConfig flowConfig() {
    ControllerConfig c = ControllerConfig::defaultBlock();
    c.setGasName(QStringLiteral("Ar"));
    c.setRangeIndex(6); // 1 NL/min
    c.setOperationMode(1);
    c.setSetpoint(400);
    c.setTotalizerEnabled(1);
    c.setConversionFactor(1.4f);
    return c;
}

// The bytes a configuration write carries: all but registers 83..89.
QByteArray sentPart(const ControllerConfig& c) {
    // Truncates the serialized block at UnsentAt. Comparisons through this helper then ignore the
    // tail that a configuration write leaves unchanged on the controller.
    return c.toBytes().left(ControllerConfig::UnsentAt);
}

} // namespace

// Each test starts from a fresh simulator, link, MDI area and prompt script built by init(), and
// cleanup() tears them down again. Windows are built on the shared link and live inside the area
// as sub-windows.
class TestControllerWindowLine : public QObject {
    Q_OBJECT

    std::unique_ptr<SimBridge> m_sim;
    // Opened in init() on the simulator's port at 19200 baud; every window of a test talks through
    // this one link.
    std::unique_ptr<ModbusLink> m_link;
    std::unique_ptr<QMdiArea> m_area;
    // Tests queue answers before a click. Each question shown is recorded with its kind, title and
    // text, so an empty record proves no dialog appeared.
    std::unique_ptr<ScriptedPrompts> m_prompts;

    // Sets the address and configuration before refreshDisplay(), so the panel shows that
    // configuration before any connect. Nothing is sent to the line here.
    ControllerWindow* newWindow(uint8_t address,
                                const ControllerConfig& config = ControllerConfig::defaultBlock()) {
        auto* w = new ControllerWindow(*m_link);
        m_area->addSubWindow(w);
        w->session().setAddress(address);
        w->session().setConfig(config);
        w->refreshDisplay();
        w->show();
        return w;
    }

    // Connects with the load action and waits for nothing: the connect is
    // synchronous.
    ControllerWindow*
    connectedWindow(uint8_t address,
                    const ControllerConfig& config = ControllerConfig::defaultBlock()) {
        // Presetting the Load action keeps the connect from asking load-or-send, which is why
        // tests using this helper can expect an empty prompt record. The click returns only after
        // the connect has finished.
        ControllerWindow* w = newWindow(address, config);
        w->session().setConnectAction(ConnectAction::Load);
        w->panel->connectBox->click();
        return w;
    }

    // No null check is made, so the address must have been added to the simulator first. Callers
    // hold the guard from m_sim->lock() while they read or change the returned controller.
    SimulatedController& controller(uint8_t address) { return *m_sim->line.controller(address); }

private slots:
    // Runs before every test; a failed QVERIFY here skips the test. The area is sized and shown so
    // that windows added to it are really displayed.
    void init() {
        m_sim = std::make_unique<SimBridge>();
        QVERIFY(m_sim->isValid());
        m_link = std::make_unique<ModbusLink>();
        m_link->setBaudIndex(BaudRates::indexFromText("19200"));
        m_link->setPortName(m_sim->portPath());
        m_link->open();
        QVERIFY(m_link->connected());
        m_area = std::make_unique<QMdiArea>();
        m_area->resize(1100, 700);
        m_area->show();
        m_prompts = std::make_unique<ScriptedPrompts>();
    }
    // The area goes first, taking its windows with it, while the link they were built on still
    // exists. The simulator, which owns the port, goes after the link.
    void cleanup() {
        m_area.reset();
        m_link.reset();
        m_sim.reset();
        m_prompts.reset();
    }

    void connectAskedYesLoads();
    void connectAskedNoSends();
    void pollingOrderIntervalAndValues();
    void runAndStopReachTheController();
    void setWritesOnlyRegister0();
    void unitsButtonCyclesAndWrites();
    void totalizerButtons();
    void silentController();
    // Supplies the rows for the data-driven test of the same name.
    void silentControllerIsAskedLessOften_data();
    void silentControllerIsAskedLessOften();
    void answersIdentificationButNotReadings();
    void unknownModelConnectsWithoutPolling();
    void address250NeverSucceeds();
    void closingDuringThePendingEventsPoint();
    void closingAnotherWindowDuringThePendingEventsPoint();
    void vanishedPortShowsRedLights();
    void frameTracePrintsEveryFrameOfThePoll();
};

namespace {
// Non-null only while the frame-trace test collects lines; the message handler checks it on every
// message.
QStringList* tracedLines = nullptr;
QtMessageHandler previousHandler = nullptr;

// Messages of the frame category go into the list while one is set. Everything else, and
// everything once the list is cleared, goes to the handler that was installed before.
void keepTraceLines(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (tracedLines && qstrcmp(context.category, "kestravo.frames") == 0)
        *tracedLines << text;
    else
        previousHandler(type, context, text);
}
} // namespace

// With the trace switched on by its logging rule, a polling window's every
// frame gives one line: time, direction, hex, outcome (and for a reply its
// time and what ended it: each of these ends as a whole frame).
void TestControllerWindowLine::frameTracePrintsEveryFrameOfThePoll() {
    m_sim->add(5);
    QStringList lines;
    tracedLines = &lines;
    previousHandler = qInstallMessageHandler(keepTraceLines);
    // The logging rule enables debug output for the frame category; without it the trace prints
    // nothing.
    QLoggingCategory::setFilterRules(QStringLiteral("kestravo.frames.debug=true"));
    ControllerWindow* w = connectedWindow(5);
    QVERIFY(w->session().targetConnected());
    // Lines from the connect itself are skipped, so only the first polling tick is checked.
    const qsizetype atConnect = lines.size();
    // Six lines are one tick: three requests, each giving a TX line and an RX line. The wait
    // allows up to 8 s.
    QVERIFY(QTest::qWaitFor([&] { return lines.size() >= atConnect + 6; }, 8000));
    // Tracing is switched off and the handler restored before the checks, so the assertions below
    // run with normal logging.
    QLoggingCategory::setFilterRules(QStringLiteral("kestravo.frames.debug=false"));
    qInstallMessageHandler(previousHandler);
    tracedLines = nullptr;

    // A sent frame: a millisecond timestamp, "TX", address 05, hex bytes, two spaces, then "sent".
    const QRegularExpression sent(
        QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} TX 05 [0-9A-F ]+  sent$"));
    // A reply must end as "ok" with its time in milliseconds and "whole frame" as what ended it.
    const QRegularExpression received(QStringLiteral(
        "^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} RX 05 [0-9A-F ]+  ok \\(\\d+ ms, whole frame\\)$"));
    // A tick: identification, totalizer state, readings; each sent and read.
    const QStringList tick = lines.mid(atConnect, 6);
    // Even positions must be sent frames and odd positions their replies.
    for (int i = 0; i < tick.size(); ++i)
        QVERIFY2((i % 2 == 0 ? sent : received).match(tick[i]).hasMatch(), qPrintable(tick[i]));
    // 0x11 is function 17, the identification.
    QVERIFY2(tick[0].contains(QLatin1String(" TX 05 11 ")), qPrintable(tick[0]));
    // 0x43 is function 67 with sub-code 00, the totalizer state read.
    QVERIFY2(tick[2].contains(QLatin1String(" TX 05 43 00 ")), qPrintable(tick[2]));
    // Function 04 from register 0 for 4 registers is the readings read.
    QVERIFY2(tick[4].contains(QLatin1String(" TX 05 04 00 00 00 04 ")), qPrintable(tick[4]));
}

void TestControllerWindowLine::connectAskedYesLoads() {
    m_sim->add(5);
    m_sim->setConfig(5, flowConfig());
    ControllerWindow* w = newWindow(5);
    // true answers YES to the question, which means load from the controller.
    m_prompts->answers << true;
    w->panel->connectBox->click();

    QCOMPARE(m_prompts->shown.size(), 1);
    QCOMPARE(m_prompts->shown[0].kind, QStringLiteral("confirm"));
    QCOMPARE(m_prompts->shown[0].title, QStringLiteral("Confirm"));
    QCOMPARE(m_prompts->shown[0].text,
             QStringLiteral("Do you want to LOAD (YES) Target configuration \n or SEND (NO) "
                            "Target Configuration?"));
    QVERIFY(w->session().targetConnected());
    QVERIFY(w->session().configValid());
    QVERIFY(w->session().pollTimer()->isActive());
    QCOMPARE(w->panel->statusLight(), StatusLight::Ok);
    {
        auto guard = m_sim->lock();
        // The session's configuration must equal the controller's exactly, because loading copies
        // the whole block.
        QCOMPARE(w->session().config(), controller(5).config());
    }
    ControllerPanel* f = w->panel;
    QCOMPARE(f->gasNameBox->text(), QStringLiteral("Ar"));
    QCOMPARE(f->rangeNameBox->text(), QStringLiteral("1 NL/min"));
    QCOMPARE(f->modeNameBox->text(), QStringLiteral("SLAVE"));
    QCOMPARE(f->setpointPercentBox->text(), QStringLiteral("40.0"));
    QCOMPARE(f->setpointValueBox->text(), QStringLiteral("0.400"));
    QCOMPARE(f->setpointArrows->position(), 400);
    QVERIFY(w->windowTitle().endsWith(QStringLiteral(":5 CONNECTED")));
    // Identification, then the configuration read.
    QCOMPARE(m_sim->functionsFrom(0), (std::vector<int>{17, 3}));
}

void TestControllerWindowLine::connectAskedNoSends() {
    m_sim->add(6);
    ControllerConfig mine = flowConfig();
    mine.setGasName(QStringLiteral("He"));
    mine.setRangeIndex(3);
    mine.setSetpoint(250);
    ControllerWindow* w = newWindow(6, mine);
    // The mark is set by hand to show that a successful send clears it.
    w->panel->setUnsentMark(true);
    m_prompts->answers << false;
    w->panel->connectBox->click();

    QVERIFY(w->session().targetConnected());
    QVERIFY(w->session().configValid());
    QVERIFY(!w->panel->unsentMark());
    {
        auto guard = m_sim->lock();
        // Only the part a write carries can match, since the controller keeps its own registers
        // after UnsentAt.
        QCOMPARE(sentPart(controller(6).config()), sentPart(mine));
    }
    QCOMPARE(w->panel->setpointPercentBox->text(), QStringLiteral("25.0"));
    // Function 16 writes the configuration instead of reading it.
    QCOMPARE(m_sim->functionsFrom(0), (std::vector<int>{17, 16}));
}

void TestControllerWindowLine::pollingOrderIntervalAndValues() {
    SimulatedController& c = m_sim->add(5);
    ControllerConfig config = flowConfig();
    config.setOperationMode(0);
    config.setSetpoint(500);
    m_sim->setConfig(5, config);
    {
        auto guard = m_sim->lock();
        // Zero noise and a running controller make the readings settle exactly on the setpoint:
        // 500 gives 50.00 % and 0.500.
        c.setNoise(0);
        c.setRunning(true);
    }
    ControllerWindow* w = connectedWindow(5);
    // Counted after the connect, so the connect's own requests are left out of the tick checks.
    const size_t connectRequests = m_sim->requestCount();
    QVERIFY(w->session().targetConnected());

    // Three ticks: identification, totalizer state, readings, each tick.
    QVERIFY(QTest::qWaitFor([&] { return m_sim->requestCount() >= connectRequests + 9; }, 8000));
    const std::vector<SimBridge::Request> log = m_sim->requests();
    for (size_t i = connectRequests; i < connectRequests + 9; ++i) {
        const int expected[] = {17, 67, 4};
        QCOMPARE(int(log[i].function()), expected[(i - connectRequests) % 3]);
        QCOMPARE(int(log[i].address()), 5);
    }
    // Sub-code 0 reads the totalizer state.
    QCOMPARE(int(log[connectRequests + 1].bytes[2]), 0);
    // Every 1.5 s (wide margins: a loaded machine may delay a tick).
    for (size_t i = connectRequests + 3; i < connectRequests + 9; i += 3) {
        const double gap = std::chrono::duration<double>(log[i].at - log[i - 3].at).count();
        QVERIFY2(gap > 1.3 && gap < 3.0, qPrintable(QString::number(gap)));
    }
    QVERIFY(w->session().readingsValid());
    QCOMPARE(w->panel->statusLight(), StatusLight::Ok);
    QTRY_COMPARE_WITH_TIMEOUT(w->panel->readingPercentBox->text(), QStringLiteral("50.00"), 8000);
    QCOMPARE(w->panel->readingValueBox->text(), QStringLiteral("0.500"));
    QVERIFY(w->panel->runLookShown());
    // The box uses a width of six with two decimals, so a total of 0.5 would show as "  0.50".
    QCOMPARE(w->panel->totalizerBox->text(),
             QString::asprintf("%6.2f", double(w->session().readings().totalizer)));
    // The total grows because the controller is running with a nonzero setpoint.
    QVERIFY(w->session().readings().totalizer > 0);
}

void TestControllerWindowLine::runAndStopReachTheController() {
    m_sim->add(5);
    ControllerWindow* w = connectedWindow(5);
    // With the timer stopped, only explicit poll() calls send requests, so the order of events is
    // fixed.
    w->session().pollTimer()->stop(); // ticks by hand
    w->runController();
    QCOMPARE(w->panel->statusLight(), StatusLight::Ok);
    QVERIFY(w->panel->runLookShown());
    {
        auto guard = m_sim->lock();
        QVERIFY(controller(5).running());
    }
    // The command changes the light and the look, but the session's running flag comes only from
    // an identification reply.
    QVERIFY(!w->session().running()); // only the next identification sets it
    w->session().poll();
    QVERIFY(w->session().running());

    w->stopController();
    QVERIFY(!w->panel->runLookShown());
    {
        auto guard = m_sim->lock();
        QVERIFY(!controller(5).running());
        // Changing the state at the device shows that the next poll brings the flag and the
        // checked run button into line.
        controller(5).setRunning(true); // started at the device itself
    }
    w->session().poll();
    QVERIFY(w->session().running());
    QVERIFY(w->panel->runLookShown());
    QVERIFY(w->panel->runButton->isChecked());
}

void TestControllerWindowLine::setWritesOnlyRegister0() {
    m_sim->add(5);
    m_sim->setConfig(5, flowConfig());
    ControllerWindow* w = connectedWindow(5);
    w->session().pollTimer()->stop();
    // SessionProbe changes the session's configuration directly, bypassing the panel.
    SessionProbe::config(w->session()).setSetpoint(777);
    SessionProbe::config(w->session())
        .setGasName(QStringLiteral("CO2")); // a local change SET must not send
    const size_t before = m_sim->requestCount();
    w->sendSetpoint();
    QCOMPARE(w->panel->statusLight(), StatusLight::Ok);
    const auto log = m_sim->requests();
    QCOMPARE(log.size(), before + 1);
    const std::vector<uint8_t> head(log.back().bytes.begin(), log.back().bytes.begin() + 9);
    // Address 5, function 16, start register 0, one register, 2 data bytes, then 0x0309, which is
    // 3·256 + 9 = 777; the CRC follows these nine bytes.
    QCOMPARE(head, (std::vector<uint8_t>{5, 16, 0, 0, 0, 1, 2, 0x03, 0x09}));
    auto guard = m_sim->lock();
    QCOMPARE(controller(5).config().setpoint(), int16_t(777));
    // The local gas change never reached the controller, which still has "Ar".
    QCOMPARE(controller(5).config().gasName(), QStringLiteral("Ar"));
}

void TestControllerWindowLine::unitsButtonCyclesAndWrites() {
    m_sim->add(5);
    ControllerConfig config = flowConfig();
    // Range index 0 is used so that the captions below cycle through four units.
    config.setRangeIndex(0); // a flow range: two engineering units
    m_sim->setConfig(5, config);
    ControllerWindow* w = connectedWindow(5);
    w->session().pollTimer()->stop();
    QStringList captions;
    QList<int> indices;
    for (int press = 0; press < 4; ++press) {
        const size_t before = m_sim->requestCount();
        // Each press writes immediately; the loop checks exactly one new request per press.
        w->panel->unitsButton->click();
        indices << w->session().config().displayUnits();
        captions << w->panel->unitsButton->text();
        const auto log = m_sim->requests();
        QCOMPARE(log.size(), before + 1);
        QCOMPARE(int(log.back().function()), 16);
        // 175 bytes are 9 bytes of framing (address, function, start, count, byte count, two CRC
        // bytes) plus 2 per register. That makes 83 registers, 0 through 82.
        QCOMPARE(log.back().bytes.size(), size_t(175)); // the whole block
        auto guard = m_sim->lock();
        QCOMPARE(int(controller(5).config().displayUnits()), indices.last());
    }
    // Four presses from index 0 step through 1, 2, 3 and wrap back to 0.
    QCOMPARE(indices, (QList<int>{1, 2, 3, 0}));
    QCOMPARE(captions, (QStringList{"k*mL/min", "%", "V", "NmL/min"}));
}

void TestControllerWindowLine::totalizerButtons() {
    SimulatedController& c = m_sim->add(5);
    ControllerConfig config = flowConfig();
    config.setOperationMode(0);
    config.setSetpoint(1000);
    m_sim->setConfig(5, config);
    {
        auto guard = m_sim->lock();
        c.setRunning(true);
    }
    ControllerWindow* w = connectedWindow(5);
    w->session().pollTimer()->stop();
    ControllerPanel* f = w->panel;

    w->session().poll();
    // While counting, the total shows in black and only pause is enabled.
    QCOMPARE(f->totalizerBox->palette().color(QPalette::WindowText), QColor(Qt::black));
    QVERIFY(!f->totalizerRunButton->isEnabled());
    QVERIFY(f->totalizerPauseButton->isEnabled());

    f->totalizerPauseButton->click(); // pause
    QCOMPARE(f->statusLight(), StatusLight::Ok);
    {
        auto guard = m_sim->lock();
        QVERIFY(c.totalizerPaused());
    }
    w->session().poll();
    // While paused, the total turns blue and the enabled buttons swap.
    QCOMPARE(f->totalizerBox->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QVERIFY(f->totalizerRunButton->isEnabled());
    QVERIFY(!f->totalizerPauseButton->isEnabled());

    f->totalizerRestartButton->click(); // back to start
    {
        auto guard = m_sim->lock();
        // Restart only zeroes the total; it stays paused until run is pressed below.
        QCOMPARE(c.totalizer(), 0.0);
    }
    w->session().poll();
    // Still paused, the total remains zero, which formats as "  0.00".
    QCOMPARE(f->totalizerBox->text(), QStringLiteral("  0.00"));

    f->totalizerRunButton->click(); // run
    {
        auto guard = m_sim->lock();
        QVERIFY(!c.totalizerPaused());
    }
    w->session().poll();
    QCOMPARE(f->totalizerBox->palette().color(QPalette::WindowText), QColor(Qt::black));
    QVERIFY(!f->totalizerRunButton->isEnabled());
}

void TestControllerWindowLine::silentController() {
    m_sim->add(5);
    m_sim->setConfig(5, flowConfig());
    ControllerWindow* w = connectedWindow(5);
    w->session().pollTimer()->stop();
    w->session().poll();
    QVERIFY(w->session().readingsValid());
    const QString setpoint = w->panel->setpointPercentBox->text();
    const QString setpointUnit = w->panel->setpointValueBox->text();
    {
        auto guard = m_sim->lock();
        ControllerFault silent;
        silent.silent = true;
        m_sim->line.setFault(5, silent);
    }
    // The silence fault was set under the lock, so this tick sends into a controller that never
    // answers.
    w->session().poll();
    QCOMPARE(w->panel->statusLight(), StatusLight::Failed);
    QVERIFY(!w->session().readingsValid());
    QCOMPARE(w->panel->readingPercentBox->text(), QStringLiteral("__.__"));
    QCOMPARE(w->panel->readingValueBox->text(), QStringLiteral("__.__"));
    QCOMPARE(w->panel->totalizerBox->text(), QStringLiteral("__.__"));
    // The setpoint boxes come from the configuration rather than the readings, so they keep their
    // text.
    QCOMPARE(w->panel->setpointPercentBox->text(), setpoint);
    QCOMPARE(w->panel->setpointValueBox->text(), setpointUnit);
    // A silent tick neither disconnects the window nor opens a dialog.
    QVERIFY(w->session().targetConnected());
    QVERIFY(m_prompts->shown.isEmpty());
}

// Lets ControllerFault be used as a test data column and with QFETCH.
Q_DECLARE_METATYPE(ControllerFault)

void TestControllerWindowLine::silentControllerIsAskedLessOften_data() {
    QTest::addColumn<ControllerFault>("fault");
    // Only the "silent" row sends back no byte at all.
    QTest::addColumn<bool>("noReply"); // no byte of the identification's reply came
    // Builds a default fault and lets the lambda set one flag on it.
    const auto fault = [](auto set) {
        ControllerFault f;
        set(f);
        return f;
    };
    QTest::newRow("silent") << fault([](ControllerFault& f) { f.silent = true; }) << true;
    // Something came back: each tick asks everything, every 1.5 s.
    QTest::newRow("bad CRC") << fault([](ControllerFault& f) { f.badCrc = true; }) << false;
    QTest::newRow("exception") << fault([](ControllerFault& f) { f.exception = true; }) << false;
    QTest::newRow("garbage") << fault([](ControllerFault& f) { f.garbage = true; }) << false;
}

// A tick whose identification got no reply at all asks nothing more; after
// a few such ticks in a row the window ticks every 7.5 s instead of 1.5 s, and
// back every 1.5 s at the controller's first answer. The window shows the
// failure all along.
void TestControllerWindowLine::silentControllerIsAskedLessOften() {
    QFETCH(ControllerFault, fault);
    QFETCH(bool, noReply);
    m_sim->add(5);
    m_sim->setConfig(5, flowConfig());
    ControllerWindow* w = connectedWindow(5);
    QVERIFY(w->session().targetConnected());
    // After a connect the timer starts at the normal interval.
    QCOMPARE(w->session().pollTimer()->interval(), ControllerSession::PollIntervalMs);
    // Stopping the timer lets the loop count the requests of exactly one tick per poll() call.
    w->session().pollTimer()->stop(); // ticks by hand
    w->session().poll();
    QVERIFY(w->session().readingsValid());
    {
        auto guard = m_sim->lock();
        m_sim->line.setFault(5, fault);
    }
    const std::vector<int> wholeTick{17, 67, 4};
    // The loop runs one tick past the threshold, so both the tick that backs off and the one after
    // it are checked.
    for (int tick = 1; tick <= ControllerSession::SilentTicksBeforeBackOff + 1; ++tick) {
        const size_t from = m_sim->requestCount();
        w->session().poll();
        // A silent identification ends the tick at once; any reply, even a bad one, lets the other
        // two requests follow.
        QCOMPARE(m_sim->functionsFrom(from), noReply ? std::vector<int>{17} : wholeTick);
        QCOMPARE(w->panel->statusLight(), StatusLight::Failed);
        QCOMPARE(w->panel->readingPercentBox->text(), QStringLiteral("__.__"));
        QCOMPARE(w->panel->totalizerBox->text(), QStringLiteral("__.__"));
        // With a threshold of 3, for example, ticks 1 and 2 keep the normal interval while ticks 3
        // and 4 use the longer one. Faults other than silence never back off.
        const bool backedOff = noReply && tick >= ControllerSession::SilentTicksBeforeBackOff;
        QCOMPARE(w->session().pollTimer()->interval(),
                 backedOff ? ControllerSession::BackOffPeriods * ControllerSession::PollIntervalMs
                           : ControllerSession::PollIntervalMs);
    }
    QVERIFY(w->session().targetConnected());
    QVERIFY(m_prompts->shown.isEmpty());

    // The controller answers again: the whole tick at once, fresh values,
    // the normal pace.
    {
        auto guard = m_sim->lock();
        // Register 0 is the one the SET write targets; 700 gives the recovered tick a new value.
        m_sim->line.setFault(5, ControllerFault{});
        controller(5).setHoldingRegister(0, 700);
    }
    const size_t from = m_sim->requestCount();
    w->session().poll();
    QCOMPARE(m_sim->functionsFrom(from), wholeTick);
    QCOMPARE(w->panel->statusLight(), StatusLight::Ok);
    QVERIFY(w->session().readingsValid());
    QVERIFY(w->panel->readingPercentBox->text() != QStringLiteral("__.__"));
    // One answered tick is enough to restore the normal interval.
    QCOMPARE(w->session().pollTimer()->interval(), ControllerSession::PollIntervalMs);
}

void TestControllerWindowLine::answersIdentificationButNotReadings() {
    m_sim->add(5);
    m_sim->setConfig(5, flowConfig());
    ControllerWindow* w = connectedWindow(5);
    w->session().pollTimer()->stop();
    const QString setpoint = w->panel->setpointPercentBox->text();
    // From here on, controller 5 ignores function 4 requests, so only the readings read goes
    // unanswered.
    m_sim->deafTo(5, 4);
    w->session().poll();
    // The light reflects the tick's last request, even though the first two were answered.
    QCOMPARE(w->panel->statusLight(), StatusLight::Failed); // ends on the readings read
    QVERIFY(!w->session().readingsValid());
    QCOMPARE(w->panel->readingPercentBox->text(), QStringLiteral("__.__"));
    QCOMPARE(w->panel->totalizerBox->text(), QStringLiteral("__.__"));
    QCOMPARE(w->panel->setpointPercentBox->text(), setpoint);
    // The identification was answered: the run state still follows.
    {
        auto guard = m_sim->lock();
        controller(5).setRunning(true);
    }
    w->session().poll();
    QVERIFY(w->session().running());
}

void TestControllerWindowLine::unknownModelConnectsWithoutPolling() {
    // The assertions below show the window treating this device as unknown. Only the
    // identification goes out, no question is asked, and the timer never starts.
    m_sim->add(9, 18);
    ControllerWindow* w = newWindow(9);
    w->panel->connectBox->click();
    QCOMPARE(w->panel->statusLight(), StatusLight::Ok);
    // The box stays checked and the light green, although the session is not connected.
    QVERIFY(w->panel->connectBox->isChecked());
    QVERIFY(!w->session().targetConnected());
    QVERIFY(!w->session().pollTimer()->isActive());
    QVERIFY(w->windowTitle().endsWith(QStringLiteral(" DISCONNECTED")));
    QVERIFY(m_prompts->shown.isEmpty()); // not even asked load or send
    QCOMPARE(m_sim->functionsFrom(0), std::vector<int>{17});
    // 1.8 s is longer than one polling interval, so a started timer would have added requests.
    QTest::qWait(1800);
    QCOMPARE(m_sim->requestCount(), size_t(1));
    // Unchecking returns to disconnected.
    w->panel->connectBox->click();
    QVERIFY(!w->panel->connectBox->isChecked());
}

void TestControllerWindowLine::address250NeverSucceeds() {
    m_sim->add(250);
    ControllerWindow* w = newWindow(250);
    w->session().setConnectAction(ConnectAction::Load);
    w->panel->connectBox->click();
    // The request reached the line, but the connect still fails and leaves the box unchecked.
    QVERIFY(m_sim->requestCount() >= 1); // it did answer on the line
    QCOMPARE(w->panel->statusLight(), StatusLight::Failed);
    QVERIFY(!w->panel->connectBox->isChecked());
    // Even polled by force, every tick ends red.
    SessionProbe::setTargetConnected(w->session(), true);
    for (int tick = 0; tick < 2; ++tick) {
        w->session().poll();
        QCOMPARE(w->panel->statusLight(), StatusLight::Failed);
        QVERIFY(!w->session().readingsValid());
    }
    // A load by hand fails the same way and leaves the configuration invalid.
    w->loadConfiguration();
    QCOMPARE(w->panel->statusLight(), StatusLight::Failed);
    QVERIFY(!w->session().configValid());
}

void TestControllerWindowLine::closingDuringThePendingEventsPoint() {
    m_sim->add(5);
    ControllerWindow* w = newWindow(5);
    QPointer<ControllerWindow> guard(w);
    // The only answer queued is the YES to the close warning, so the close goes through.
    m_prompts->answers << true; // the close question
    // The operator closes the window while its connect waits for events.
    QTimer::singleShot(0, [&] { qobject_cast<QMdiSubWindow*>(guard->parentWidget())->close(); });
    w->panel->connectBox->click();
    QCOMPARE(m_prompts->shown.size(), 1);
    QCOMPARE(m_prompts->shown[0].title, QStringLiteral("Warning !!!"));
    // Nothing went to the line after the window was gone.
    QCOMPARE(m_sim->requestCount(), size_t(0));
    // Deletion is deferred, so the test waits until the guard clears.
    QTRY_VERIFY(!guard);
    QVERIFY(m_area->subWindowList().isEmpty());
}

void TestControllerWindowLine::closingAnotherWindowDuringThePendingEventsPoint() {
    m_sim->add(5);
    m_sim->add(6);
    ControllerWindow* first = connectedWindow(5);
    ControllerWindow* second = newWindow(6);
    second->session().setConnectAction(ConnectAction::Load);
    QPointer<ControllerWindow> firstGuard(first);
    m_prompts->answers << true;
    // This time it is the first, already connected window that closes during the second window's
    // connect.
    QTimer::singleShot(0, [&] { qobject_cast<QMdiSubWindow*>(first->parentWidget())->close(); });
    second->panel->connectBox->click();
    // The other window's close does not disturb this connect.
    QVERIFY(second->session().targetConnected());
    QTRY_VERIFY(!firstGuard);
    QCOMPARE(m_area->subWindowList().size(), 1);
}

void TestControllerWindowLine::vanishedPortShowsRedLights() {
    m_sim->add(5);
    ControllerWindow* w = connectedWindow(5);
    w->session().pollTimer()->stop();
    // Hanging up the simulator's side makes the port fail under the link.
    m_sim->hangUp();
    // The first failure reaches the general error handler; the link closes
    // the port as it raises, so later ticks find it closed. The tick that
    // raises shows the failure already.
    int raised = 0;
    // Three ticks show how many of them raise.
    for (int tick = 0; tick < 3; ++tick) {
        try {
            w->session().poll();
        } catch (const PortError&) {
            ++raised;
            // The tick that throws has already updated the panel when the exception arrives.
            QCOMPARE(w->panel->statusLight(), StatusLight::Failed);
            QCOMPARE(w->panel->readingPercentBox->text(), QStringLiteral("__.__"));
        }
    }
    // Exactly one tick raises; the link closes the port then, so later ticks fail without
    // throwing.
    QCOMPARE(raised, 1);
    QVERIFY(!m_link->connected());
    w->session().poll();
    QCOMPARE(w->panel->statusLight(), StatusLight::Failed);
    QVERIFY(!w->session().readingsValid());
    // The session stays marked connected although the port is closed.
    QVERIFY(w->session().targetConnected()); // the caption still says CONNECTED
}

// Supplies main, which creates the application object the widgets need. It runs every private slot
// as a test, with init() and cleanup() around each one.
QTEST_MAIN(TestControllerWindowLine)
#include "test_controller_window_line.moc"
