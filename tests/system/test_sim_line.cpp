// The link against the simulator library over a pseudo-terminal: the real
// serial backend on one side, the simulated line on its server thread on the
// other. Each fault kind gives the failure the link's reply check promises.
#include "common/frames.h"
#include "core/device/requests.h"
#include "core/link/baud_rates.h"
#include "core/link/modbus_link.h"
#include "sim/line_server.h"
#include "sim/sim_options.h"

#include <QtTest>

namespace {
// Faults are only ever set on Faulty. In faults, Healthy is asked before and after each faulty
// exchange, so a good reply from it shows the line itself still works.
constexpr uint8_t Healthy = 1;
// Must equal the 5 that each fault string here is prefixed with before parseFault, since setFault
// is then given Faulty as the address.
constexpr uint8_t Faulty = 5;

// One identification exchange as the link saw it. When sendFrame fails, check keeps -1, which no
// row expects, and reply stays empty, so "not sent" is never mistaken for a ReplyCheck value.
struct Transaction {
    bool sent = false;
    int check = -1;
    Bytes reply;
};

// Builds address, function 17 and CRC, sends, and only after a successful send waits for the
// reply. The reply bytes are copied whatever the check says, so a failed exchange can still be
// inspected for what arrived.
Transaction identify(ModbusLink& link, uint8_t address) {
    link.startFrame(address);
    link.addByte(17);
    link.addCrc();
    Transaction t;
    t.sent = link.sendFrame();
    if (t.sent) {
        t.check = int(link.receiveReply());
        // Only the first rxLength bytes of replyBuffer are taken as this reply.
        t.reply.assign(link.replyBuffer.begin(), link.replyBuffer.begin() + link.rxLength);
    }
    return t;
}
} // namespace

// init builds a new line, server and link before every test function and every data row, and
// cleanup destroys them afterwards. Faults, run states and speed changes therefore never carry
// over.
class TestSimLine : public QObject {
    Q_OBJECT

    std::unique_ptr<SimulatedLine> m_line;
    // Built from a reference to *m_line, so it must be destroyed before the line; cleanup keeps
    // that order.
    std::unique_ptr<LineServer> m_server;
    std::unique_ptr<ModbusLink> m_link;

private slots:
    // Sets up two controllers with different models and serial numbers, a server on a
    // pseudo-terminal, and the link opened on that port at 19200. A failed QVERIFY here stops the
    // test function before its body runs.
    void init() {
        m_line = std::make_unique<SimulatedLine>();
        m_line->addController(Healthy, 16, 1001);
        m_line->addController(Faulty, 17, 123);
        m_server = std::make_unique<LineServer>(*m_line);
        QVERIFY(m_server->isValid());
        m_server->start();
        m_link = std::make_unique<ModbusLink>();
        m_link->setBaudIndex(BaudRates::indexFromText("19200"));
        m_link->setPortName(m_server->portPath());
        m_link->open();
        QVERIFY(m_link->connected());
    }

    // Destroys in reverse order of creation: the link uses the server's port, and the server uses
    // the line.
    void cleanup() {
        m_link.reset();
        m_server.reset();
        m_line.reset();
    }

    // Compares the identification reply for Faulty byte for byte, with the CRC appended by
    // withCrc. Comparing hex text makes a failure print both frames readably.
    void identificationReplyByteExact() {
        const Transaction t = identify(*m_link, Faulty);
        QCOMPARE(t.check, int(ReplyCheck::Ok));
        QCOMPARE(hexText(t.reply), hexText(withCrc(hexBytes("05 11 08 11 FE 00 00 00 00 00 7B"))));
    }

    // No controller has address 9, so nothing answers it. Asking Healthy first shows the line
    // answers at all. At least 450 ms elapsed shows the BadFrame came from waiting out the reply
    // time, not from an immediate failure.
    void unknownAddressStaysSilent() {
        QCOMPARE(identify(*m_link, Healthy).check, int(ReplyCheck::Ok));
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(identify(*m_link, 9).check, int(ReplyCheck::BadFrame));
        QVERIFY(timer.elapsed() >= 450);
    }

    // Each row gives the fault text that follows "5:", the ReplyCheck the link must give, and the
    // hex prefix an accepted reply must start with. Failing rows leave the prefix empty because it
    // is not checked.
    void faults_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("check");
        QTest::addColumn<QString>("firstBytes"); // of an accepted reply

        QTest::newRow("none") << "" << int(ReplyCheck::Ok) << "05 11";
        QTest::newRow("silent") << "silent" << int(ReplyCheck::BadFrame) << "";
        QTest::newRow("bad-crc") << "bad-crc" << int(ReplyCheck::BadFrame) << "";
        QTest::newRow("standard-crc") << "standard-crc" << int(ReplyCheck::BadFrame) << "";
        // Accepted by the link's three tests; the requests refuse them.
        QTest::newRow("exception") << "exception" << int(ReplyCheck::Ok) << "05 91 04";
        // The link's check passes a reply from address 6 to a request for 5. Telling the two apart
        // is left to the requests, as faultsAsRequestOutcomes shows with WrongSlave.
        QTest::newRow("wrong-address") << "wrong-address" << int(ReplyCheck::Ok) << "06 11";
        // The two delay rows bracket the link's reply time-out: 150 ms still arrives in time,
        // while 1500 ms does not and ends as BadFrame.
        QTest::newRow("delay within the time-out") << "delay=150" << int(ReplyCheck::Ok) << "05 11";
        QTest::newRow("delay beyond the time-out")
            << "delay=1500" << int(ReplyCheck::BadFrame) << "";
        // A gap inside the reply longer than the 20 ms silence that ends a read leaves the link
        // with part of a frame, so its check fails.
        QTest::newRow("split by a gap") << "split=80" << int(ReplyCheck::BadFrame) << "";
    }

    // Sets the row's fault, if any, on Faulty, then runs three exchanges in order: Healthy,
    // Faulty, then Healthy again.
    void faults() {
        QFETCH(QString, fault);
        QFETCH(int, check);
        QFETCH(QString, firstBytes);
        if (!fault.isEmpty()) {
            ControllerFault f;
            QString error;
            // The address prefix gives the text the same form the simulator's --fault option
            // takes.
            QVERIFY(parseFault(QStringLiteral("5:") + fault, f, &error));
            // The server thread reads the line while serving requests, so the fault is set under
            // the line's own mutex. The guard is released at the end of the if block, before any
            // exchange.
            std::lock_guard lock(m_line->mutex());
            m_line->setFault(Faulty, f);
        }
        // A good reply first, so that silence is judged as after earlier replies.
        QCOMPARE(identify(*m_link, Healthy).check, int(ReplyCheck::Ok));
        const Transaction t = identify(*m_link, Faulty);
        QVERIFY(t.sent);
        QCOMPARE(t.check, check);
        // Only accepted replies have bytes worth checking; when the prefix differs, the message
        // shows the whole reply.
        if (check == int(ReplyCheck::Ok))
            QVERIFY2(hexText(t.reply).startsWith(firstBytes), qPrintable(hexText(t.reply)));

        // Whatever the fault left on the line, the next transaction is clean.
        const Transaction next = identify(*m_link, Healthy);
        QCOMPARE(next.check, int(ReplyCheck::Ok));
        // A first byte of 1 shows the reply is Healthy's own, not led by bytes the fault left on
        // the line.
        QCOMPARE(next.reply[0], Healthy);
    }

    // The requests over the same line: what a controller window does.
    void configurationWriteThenReadGivesTheSameBlock() {
        // Reads Faulty's block, whose gas the simulator reports as N2, and checks that every byte
        // pair from UnsentAt on is fixed and non-zero.
        ControllerConfig before;
        QCOMPARE(readConfiguration(*m_link, Faulty, before), RequestOutcome::Done);
        QCOMPARE(before.gasName(), QString("N2"));
        for (int i = ControllerConfig::UnsentAt; i < ControllerConfig::Size; i += 2)
            QVERIFY(before.byteAt(i) != 0 || before.byteAt(i + 1) != 0); // fixed, non-zero

        // Every settable field gets a new value, and the bytes from UnsentAt on are overwritten
        // with 0xAA. The read-back then shows the write carries only the bytes below UnsentAt, and
        // the controller keeps its own fixed bytes.
        ControllerConfig changed = before;
        changed.setSetpoint(742);
        changed.setOperationMode(2);
        changed.setGasName("Argon");
        changed.setConversionFactor(0.85f);
        changed.setRangeIndex(23);
        changed.setStepCount(2);
        changed.setStep(0, SequenceStep{0, 0, 250, 60});
        changed.setStep(19, SequenceStep{0, 1, 1000, 65535});
        for (int i = ControllerConfig::UnsentAt; i < ControllerConfig::Size; ++i)
            changed.setByteAt(i, 0xAA); // never sent
        QCOMPARE(writeConfiguration(*m_link, Faulty, changed), RequestOutcome::Done);

        ControllerConfig after;
        QCOMPARE(readConfiguration(*m_link, Faulty, after), RequestOutcome::Done);
        // Below UnsentAt the read-back equals what was written; from UnsentAt on it equals the
        // first read, not 0xAA.
        for (int i = 0; i < ControllerConfig::UnsentAt; ++i)
            QCOMPARE(after.byteAt(i), changed.byteAt(i));
        for (int i = ControllerConfig::UnsentAt; i < ControllerConfig::Size; ++i)
            QCOMPARE(after.byteAt(i), before.byteAt(i));
    }

    // Healthy was added as model 16 with serial 1001, which reads back here as QVT1TRZb and 1001.
    // The identity's running flag follows each run or stop command.
    void runStopShowsInTheNextIdentification() {
        DeviceIdentity id;
        QCOMPARE(readIdentity(*m_link, Healthy, id), RequestOutcome::Done);
        QVERIFY(!id.running);
        QCOMPARE(id.model(), ControllerModel::QVT1TRZb);
        QCOMPARE(id.serialNumber, uint16_t(1001));
        QCOMPARE(sendRunStop(*m_link, Healthy, true), RequestOutcome::Done);
        QCOMPARE(readIdentity(*m_link, Healthy, id), RequestOutcome::Done);
        QVERIFY(id.running);
        // identifyController still names the model while the controller runs, so the run flag does
        // not disturb identification.
        QCOMPARE(identifyController(*m_link, Healthy).outcome, IdentifyResult::ModelQVT1TRZb);
        QCOMPARE(sendRunStop(*m_link, Healthy, false), RequestOutcome::Done);
        QCOMPARE(readIdentity(*m_link, Healthy, id), RequestOutcome::Done);
        QVERIFY(!id.running);
    }

    // Sets the setpoint and runs first. The simulated measurement then rises over time, so QTRY
    // repeats readReadings until the value passes 9900 or 5000 ms have gone.
    void readingsAndTotalizerCommands() {
        QCOMPARE(writeSetpoint(*m_link, Healthy, 1000), RequestOutcome::Done);
        QCOMPARE(sendRunStop(*m_link, Healthy, true), RequestOutcome::Done);
        ControllerReadings r;
        QTRY_VERIFY_WITH_TIMEOUT(readReadings(*m_link, Healthy, r) == RequestOutcome::Done &&
                                     r.measuredValue > 9900,
                                 5000);
        // The external input is only checked to lie in a range, not to have a fixed value.
        QVERIFY(r.externalInput >= 2500 && r.externalInput <= 7500);
        QTRY_VERIFY_WITH_TIMEOUT(
            readReadings(*m_link, Healthy, r) == RequestOutcome::Done && r.totalizer > 0, 5000);

        // Starts true so that only a successful read can make it false.
        bool paused = true;
        QCOMPARE(readTotalizerState(*m_link, Healthy, paused), RequestOutcome::Done);
        QVERIFY(!paused);
        QCOMPARE(sendTotalizerCommand(*m_link, Healthy, TotalizerCommand::Pause),
                 RequestOutcome::Done);
        QCOMPARE(readTotalizerState(*m_link, Healthy, paused), RequestOutcome::Done);
        QVERIFY(paused);
        QCOMPARE(readReadings(*m_link, Healthy, r), RequestOutcome::Done);
        // Compared exactly after 200 ms: a paused totalizer must not move at all, not merely move
        // slowly.
        const float held = r.totalizer;
        QTest::qWait(200);
        QCOMPARE(readReadings(*m_link, Healthy, r), RequestOutcome::Done);
        QCOMPARE(r.totalizer, held);

        QCOMPARE(sendTotalizerCommand(*m_link, Healthy, TotalizerCommand::BackToStart),
                 RequestOutcome::Done);
        QCOMPARE(readReadings(*m_link, Healthy, r), RequestOutcome::Done);
        // BackToStart sets the total to exactly zero while still paused. Run then resumes
        // counting, shown by the total rising again.
        QCOMPARE(r.totalizer, 0.0f);
        QCOMPARE(sendTotalizerCommand(*m_link, Healthy, TotalizerCommand::Run),
                 RequestOutcome::Done);
        QCOMPARE(readTotalizerState(*m_link, Healthy, paused), RequestOutcome::Done);
        QVERIFY(!paused);
        QTRY_VERIFY_WITH_TIMEOUT(
            readReadings(*m_link, Healthy, r) == RequestOutcome::Done && r.totalizer > 0, 5000);
    }

    // Each fault as the requests see it: the link's check, then the checks
    // that a reply answers this request.
    void faultsAsRequestOutcomes_data() {
        // Each row gives the fault, the RequestOutcome that both readConfiguration and
        // identifyController's failure must give, and identifyController's own outcome. Only the
        // exception fault gives ShortReply; every other row gives CheckFailed.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<RequestOutcome>("outcome");
        QTest::addColumn<int>("identifyOutcome");
        QTest::newRow("silent") << "silent" << RequestOutcome::NoReply
                                << int(IdentifyResult::CheckFailed);
        QTest::newRow("bad-crc") << "bad-crc" << RequestOutcome::BadFrame
                                 << int(IdentifyResult::CheckFailed);
        QTest::newRow("standard-crc")
            << "standard-crc" << RequestOutcome::BadFrame << int(IdentifyResult::CheckFailed);
        QTest::newRow("exception")
            << "exception" << RequestOutcome::Exception << int(IdentifyResult::ShortReply);
        QTest::newRow("wrong-address")
            << "wrong-address" << RequestOutcome::WrongSlave << int(IdentifyResult::CheckFailed);
        QTest::newRow("delay=1500")
            << "delay=1500" << RequestOutcome::NoReply << int(IdentifyResult::CheckFailed);
        QTest::newRow("split=80") << "split=80" << RequestOutcome::BadFrame
                                  << int(IdentifyResult::CheckFailed);
    }

    // The same fault is seen through two requests. Healthy is identified first to show the line
    // works before Faulty is asked.
    void faultsAsRequestOutcomes() {
        QFETCH(QString, fault);
        QFETCH(RequestOutcome, outcome);
        QFETCH(int, identifyOutcome);
        ControllerFault f;
        QString error;
        QVERIFY(parseFault(QStringLiteral("5:") + fault, f, &error));
        {
            // Kept in its own scope so the mutex is released before any request is sent.
            std::lock_guard lock(m_line->mutex());
            m_line->setFault(Faulty, f);
        }
        QCOMPARE(identifyController(*m_link, Healthy).outcome, IdentifyResult::ModelQVT1TRZb);
        // Starting from the default block and comparing afterwards shows a failed read leaves the
        // caller's config exactly as it was.
        ControllerConfig config = ControllerConfig::defaultBlock();
        const ControllerConfig untouched = config;
        QCOMPARE(readConfiguration(*m_link, Faulty, config), outcome);
        QCOMPARE(config, untouched);
        const IdentifyResult identified = identifyController(*m_link, Faulty);
        QCOMPARE(int(identified.outcome), identifyOutcome);
        QCOMPARE(identified.failure, outcome);
    }

    // Controllers listening at 19200 do not understand a request sent at
    // 9600, and answer again once the port is back at their speed.
    void requestAtAnotherLineSpeedGetsNoAnswer() {
        // The server is told the controllers listen at 19200, so a request sent at another speed
        // reaches them as bytes they do not understand.
        m_server->setLineBaud(19200);
        QCOMPARE(identifyController(*m_link, Healthy).outcome, IdentifyResult::ModelQVT1TRZb);
        m_link->setBaudIndex(BaudRates::indexFromText("9600"));
        // Sent at 9600 to controllers at 19200: the send succeeds, but no bytes come back.
        const Transaction t = identify(*m_link, Healthy);
        QVERIFY(t.sent);
        QVERIFY(t.reply.empty());
        // Back at 19200 the same controller answers again, so the silence came from the speed
        // alone.
        m_link->setBaudIndex(BaudRates::indexFromText("19200"));
        QCOMPARE(identifyController(*m_link, Healthy).outcome, IdentifyResult::ModelQVT1TRZb);
    }

    // Paced at 9600 baud, the 8-byte request and the 185-byte configuration
    // reply need 221 ms on the wire (11 bits a byte); the reply's bytes come
    // closer than the link's 20 ms silence, so it arrives whole and ends the
    // read at its length.
    void pacedReplyTakesTheWireTime() {
        // The old server and its pseudo-terminal go first. The new one paces its replies at 9600
        // baud, and the link is pointed at the new port path without another open.
        m_server.reset();
        m_server = std::make_unique<LineServer>(*m_line, 9600);
        QVERIFY(m_server->isValid());
        m_server->start();
        m_link->setPortName(m_server->portPath());
        QVERIFY(m_link->connected());
        QElapsedTimer timer;
        timer.start();
        ControllerConfig config;
        QCOMPARE(readConfiguration(*m_link, Healthy, config), RequestOutcome::Done);
        // (8 + 185) × 11 × 1000 / 9600 = 2123000 / 9600, which integer division makes 221 ms. A
        // faster read would mean the pacing was not applied.
        QVERIFY2(timer.elapsed() >= (8 + 185) * 11 * 1000 / 9600,
                 qPrintable(QString::number(timer.elapsed())));
        // The read ended because the reply reached its expected length, not because a silence cut
        // it.
        QCOMPARE(m_link->lastReadEnd(), ReadEnd::WholeFrame);
        QCOMPARE(config.gasName(), QString("N2"));
    }

    void garbageNeverPassesTheCheck() {
        ControllerFault f;
        // With garbage set, Faulty's replies are bytes that must never pass the link's check.
        f.garbage = true;
        {
            std::lock_guard lock(m_line->mutex());
            m_line->setFault(Faulty, f);
        }
        // Twenty exchanges must each fail with BadAddress or BadFrame while still leaving 3 to 6
        // bytes in the reply, so bytes do arrive and are refused.
        for (int i = 0; i < 20; ++i) {
            const Transaction t = identify(*m_link, Faulty);
            QVERIFY(t.check == int(ReplyCheck::BadAddress) || t.check == int(ReplyCheck::BadFrame));
            QVERIFY(t.reply.size() >= 3 && t.reply.size() <= 6);
        }
        ControllerReadings r;
        // A request over the same fault ends with the same two failures, given as RequestOutcome
        // values.
        const RequestOutcome o = readReadings(*m_link, Faulty, r);
        QVERIFY(o == RequestOutcome::BadAddress || o == RequestOutcome::BadFrame);
    }
};

// Runs the tests with a non-GUI application object, which is enough for the serial link and the
// server thread.
QTEST_GUILESS_MAIN(TestSimLine)
#include "test_sim_line.moc"
