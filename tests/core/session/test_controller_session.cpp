// A controller session without any window, against simulated controllers on
// a pseudo-terminal: the connect procedure with each action, the poll tick,
// the back-off of a controller that stops answering and its return, a port
// that vanishes in the middle of a tick, and the session removed while its
// connect procedure lets pending events run.
#include "common/scripted_prompts.h"
#include "common/sim_bridge.h"
#include "core/device/requests.h"
#include "core/link/baud_rates.h"
#include "core/link/modbus_link.h"
#include "core/link/port_error.h"
#include "core/session/controller_session.h"
#include "core/session/poll_schedule.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The block the simulated controller holds; its setpoint 437 tells a loaded configuration from the
// session's default one, which the send cases expect as 0.
ControllerConfig deviceBlock(int16_t setpoint) {
    ControllerConfig c = ControllerConfig::defaultBlock();
    c.setGasName(QStringLiteral("Ar"));
    c.setSetpoint(setpoint);
    return c;
}

} // namespace

// Drives ControllerSession against the SimBridge through a real ModbusLink, with ScriptedPrompts
// answering the question an Ask connect shows.
class TestControllerSession : public QObject {
    Q_OBJECT

    std::unique_ptr<SimBridge> m_sim;
    // One link shared by every session a test makes, as sessions take it by reference.
    std::unique_ptr<ModbusLink> m_link;
    std::unique_ptr<ScriptedPrompts> m_prompts;

    // Each session starts from the default block, so a send writes that block's setpoint rather
    // than the controller's 437.
    std::unique_ptr<ControllerSession> session(uint8_t address) {
        auto s = std::make_unique<ControllerSession>(*m_link);
        s->setAddress(address);
        s->setConfig(ControllerConfig::defaultBlock());
        return s;
    }

    void silence(uint8_t address, bool silent) {
        ControllerFault fault;
        fault.silent = silent;
        // The bridge's lock is held while the simulated line changes, and released when guard ends
        // with this function.
        auto guard = m_sim->lock();
        m_sim->line.setFault(address, fault);
    }

private slots:
    void init() {
        m_sim = std::make_unique<SimBridge>();
        QVERIFY(m_sim->isValid());
        m_link = std::make_unique<ModbusLink>();
        m_link->setBaudIndex(BaudRates::indexFromText("19200"));
        m_link->setPortName(m_sim->portPath());
        m_link->open();
        m_prompts = std::make_unique<ScriptedPrompts>();
        // Address 1 answers with serial number 1001; the second argument, 16, is one the session
        // polls, unlike 18 in anUnknownModelIsNotPolled.
        m_sim->add(1, 16, 1001);
        m_sim->setConfig(1, deviceBlock(437));
    }
    void cleanup() {
        // The link is reset before the bridge, so the port closes while its peer still exists.
        m_prompts.reset();
        m_link.reset();
        m_sim.reset();
    }

    void connectBringsTheBlockInLine_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("questions");
        // The columns are the connect action, the answers given to its prompts, whether the
        // controller's block ends in the session, and how many prompts appear.
        QTest::newRow("load") << int(ConnectAction::Load) << QList<bool>{} << true << 0;
        QTest::newRow("send") << int(ConnectAction::Send) << QList<bool>{} << false << 0;
        QTest::newRow("ask, yes loads")
            << int(ConnectAction::Ask) << QList<bool>{true} << true << 1;
        // Ask shows one question; yes loads as Load does and no sends as Send does.
        QTest::newRow("ask, no sends")
            << int(ConnectAction::Ask) << QList<bool>{false} << false << 1;
    }
    void connectBringsTheBlockInLine() {
        QFETCH(int, action);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, loaded);
        QFETCH(int, questions);
        m_prompts->answers = answers;
        auto s = session(1);
        QSignalSpy lights(s.get(), &ControllerSession::lightChanged);
        s->connectToTarget(ConnectAction(action));

        QCOMPARE(s->connectionState(), ConnectionState::Connected);
        QVERIFY(s->targetConnected());
        QVERIFY(s->pollTimer()->isActive());
        QVERIFY(s->configValid());
        QCOMPARE(s->light(), StatusLight::Ok);
        // The first light change on connecting is Connecting, before the Ok that ends it.
        QCOMPARE(lights.first().first().value<StatusLight>(), StatusLight::Connecting);
        QCOMPARE(int(m_prompts->shown.size()), questions);
        QVERIFY(s->identity().has_value());
        QCOMPARE(s->identity()->serialNumber, uint16_t(1001));
        // Load takes the controller's setpoint; send writes the session's.
        QCOMPARE(s->config().setpoint(), int16_t(loaded ? 437 : 0));
        auto guard = m_sim->lock();
        // Sending writes the session's setpoint into the controller too, so both sides agree
        // either way.
        QCOMPARE(m_sim->line.controller(1)->config().setpoint(), int16_t(loaded ? 437 : 0));
    }

    void connectFailsOnASilentAddressOrAClosedPort_data() {
        QTest::addColumn<bool>("portOpen");
        QTest::newRow("silent address") << true;
        QTest::newRow("port closed") << false;
    }
    // Both ways end alike: one connectFailed, the Failed light and no polling.
    void connectFailsOnASilentAddressOrAClosedPort() {
        QFETCH(bool, portOpen);
        if (!portOpen)
            m_link->close();
        // No simulated controller sits at address 9, so nobody answers it.
        auto s = session(9);
        QSignalSpy failed(s.get(), &ControllerSession::connectFailed);
        s->connectToTarget(ConnectAction::Load);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(s->connectionState(), ConnectionState::Disconnected);
        QCOMPARE(s->light(), StatusLight::Failed);
        QVERIFY(!s->pollTimer()->isActive());
        QVERIFY(!s->readingsValid());
    }

    void aTickReadsIdentityTotalizerAndReadings() {
        auto s = session(1);
        s->connectToTarget(ConnectAction::Load);
        s->pollTimer()->stop(); // ticks by hand
        {
            auto guard = m_sim->lock();
            // Changed under the bridge's lock, as every change to its line is here.
            m_sim->line.controller(1)->setRunning(true);
        }
        QSignalSpy polled(s.get(), &ControllerSession::polled);
        QSignalSpy totalizer(s.get(), &ControllerSession::totalizerStateRead);
        // Requests are counted before the tick, so functionsFrom lists only this tick's.
        const size_t before = m_sim->requestCount();
        s->poll();
        // A tick asks in this order: identification, totalizer state, then the input registers.
        QCOMPARE(m_sim->functionsFrom(before),
                 (std::vector<int>{FunctionReportSlaveId, FunctionTotalizer, FunctionReadInput}));
        QVERIFY(s->running());
        QVERIFY(s->readingsValid());
        QCOMPARE(s->light(), StatusLight::Ok);
        QCOMPARE(totalizer.size(), 1);
        QCOMPARE(polled.size(), 1);
        const auto reading = polled.first().first().value<TrendReading>();
        QVERIFY(reading.measured.has_value());
        // The setpoint in the reading comes from the loaded block, 437.
        QCOMPARE(reading.setpoint, std::optional<int16_t>(437));
    }

    void aSilentControllerIsAskedLessOftenUntilItAnswers() {
        PollSchedule schedule(ControllerSession::PollIntervalMs, 10);
        auto s = session(1);
        s->setPollSchedule(&schedule);
        s->connectToTarget(ConnectAction::Load);
        // Pace 1 while the controller answers.
        QCOMPARE(schedule.paceOf(s->pollTimer()), 1);
        silence(1, true);
        // Each silent tick stops after the identification request gets no answer, counts one more
        // silent tick and marks the readings invalid.
        for (int tick = 1; tick <= ControllerSession::SilentTicksBeforeBackOff; ++tick) {
            const size_t before = m_sim->requestCount();
            s->poll();
            // Only the identification: nobody answers the rest either.
            QCOMPARE(m_sim->functionsFrom(before), std::vector<int>{FunctionReportSlaveId});
            QCOMPARE(s->silentTicks(), tick);
            QCOMPARE(s->light(), StatusLight::Failed);
            QVERIFY(!s->readingsValid());
        }
        // After SilentTicksBeforeBackOff silent ticks the pace is BackOffPeriods.
        QCOMPARE(schedule.paceOf(s->pollTimer()), ControllerSession::BackOffPeriods);
        silence(1, false);
        const size_t before = m_sim->requestCount();
        s->poll();
        QCOMPARE(m_sim->functionsFrom(before),
                 (std::vector<int>{FunctionReportSlaveId, FunctionTotalizer, FunctionReadInput}));
        // One answered tick clears the count and puts the pace back to 1 at once.
        QCOMPARE(s->silentTicks(), 0);
        QCOMPARE(schedule.paceOf(s->pollTimer()), 1);
        QVERIFY(s->readingsValid());
    }

    void aPortLostMidTickEndsItAsAFailedOne() {
        auto s = session(1);
        s->connectToTarget(ConnectAction::Load);
        s->pollTimer()->stop();
        s->poll();
        QVERIFY(s->readingsValid());
        QSignalSpy polled(s.get(), &ControllerSession::polled);
        // The port goes away on the totalizer request, the second of the tick.
        m_sim->vanishOn(FunctionTotalizer);
        QVERIFY_THROWS_EXCEPTION(PortError, s->poll());
        QVERIFY(!s->readingsValid());
        QCOMPARE(s->light(), StatusLight::Failed);
        // The failed tick still emits polled once, with no measured value.
        QCOMPARE(polled.size(), 1);
        QVERIFY(!polled.first().first().value<TrendReading>().measured.has_value());
        // Still connected: the next tick tries again, and shows the closed
        // port as a failure.
        QVERIFY(s->targetConnected());
        QVERIFY(!m_link->connected());
        // With the port closed this tick raises nothing and only shows Failed.
        s->poll();
        QCOMPARE(s->light(), StatusLight::Failed);
    }

    void removedWhileTheConnectWaitsItSendsNothing() {
        auto s = session(1);
        QPointer<ControllerSession> guard(s.get());
        // Pending events run once before the first request: the session is
        // removed there, as a window closed by the operator at that moment.
        QTimer::singleShot(0, s.get(), [&s] { s->remove(); });
        const size_t before = m_sim->requestCount();
        s->connectToTarget(ConnectAction::Load);
        QVERIFY(guard);
        QVERIFY(s->isRemoved());
        QCOMPARE(m_sim->requestCount(), before);
        QVERIFY(!s->targetConnected());
        QVERIFY(!s->pollTimer()->isActive());
    }

    void deletedWhileTheConnectWaitsNothingTouchesIt() {
        // Raw new, since the timer deletes the session; a unique_ptr would delete it a second
        // time.
        auto* s = new ControllerSession(*m_link);
        s->setAddress(1);
        QPointer<ControllerSession> guard(s);
        QTimer::singleShot(0, s, [s] { delete s; });
        const size_t before = m_sim->requestCount();
        // connectToTarget returns while the session no longer exists; the test expects no request
        // and guard cleared.
        s->connectToTarget(ConnectAction::Load);
        QVERIFY(!guard);
        QCOMPARE(m_sim->requestCount(), before);
    }

    void cancelledWhileTheConnectWaitsTheLightGoesOff() {
        auto s = session(1);
        // Cancelling during the wait ends with the Off light, not Failed.
        QTimer::singleShot(0, s.get(), [&s] { s->disconnectFromTarget(); });
        const size_t before = m_sim->requestCount();
        s->connectToTarget(ConnectAction::Load);
        QCOMPARE(m_sim->requestCount(), before);
        QCOMPARE(s->connectionState(), ConnectionState::Disconnected);
        QCOMPARE(s->light(), StatusLight::Off);
    }

    void anUnknownModelIsNotPolled() {
        m_sim->add(4, 18, 5);
        auto s = session(4);
        s->connectToTarget(ConnectAction::Load);
        // The model is not known: the state is UnknownDevice and nothing is polled, yet the light
        // stays Ok.
        QCOMPARE(s->connectionState(), ConnectionState::UnknownDevice);
        QVERIFY(!s->targetConnected());
        QVERIFY(!s->pollTimer()->isActive());
        QCOMPARE(s->light(), StatusLight::Ok);
    }

    void commandsEndOnTheLight_data() {
        QTest::addColumn<bool>("silent");
        QTest::newRow("answered") << false;
        QTest::newRow("silent") << true;
    }
    void commandsEndOnTheLight() {
        QFETCH(bool, silent);
        // The commands run without any connect, on a session that has only its address and block.
        auto s = session(1);
        silence(1, silent);
        // Each command returns whether the controller answered and leaves the light Ok or Failed
        // to match.
        const StatusLight expected = silent ? StatusLight::Failed : StatusLight::Ok;
        QCOMPARE(s->sendRunStop(true), !silent);
        QCOMPARE(s->light(), expected);
        QCOMPARE(s->sendTotalizerCommand(TotalizerCommand::Pause), !silent);
        QCOMPARE(s->light(), expected);
        s->setSetpoint(250);
        QCOMPARE(s->sendSetpoint(), !silent);
        // Only an answered setpoint leaves a controller block in the session.
        QCOMPARE(s->controllerBlock().has_value(), !silent);
        s->setUnsentChanges(true);
        QCOMPARE(s->sendConfiguration(), !silent);
        // Unsent changes are cleared only when the send succeeds; a silent controller leaves them.
        QCOMPARE(s->hasUnsentChanges(), silent);
        QCOMPARE(s->loadConfiguration(), !silent);
        // A load that got an answer leaves the block valid.
        QCOMPARE(s->configValid(), !silent);
    }
};

QTEST_GUILESS_MAIN(TestControllerSession)
#include "test_controller_session.moc"
