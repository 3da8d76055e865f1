// The requests over a real serial port: the QSerialPort backend on a
// pseudo-terminal, with a scripted controller on the other side that keeps a
// configuration block and answers every request. Checks the exact bytes each
// request puts on the line and what each reply becomes.
#include "common/frames.h"
#include "common/pty_responder.h"
#include "core/device/requests.h"
#include "core/link/baud_rates.h"
#include "core/link/modbus_link.h"

#include <QtTest>

#include <mutex>

using namespace std::chrono_literals;

namespace {
// Runs each controller request through a ModbusLink opened at 19200 baud on a pseudo-terminal. A
// PtyResponder sits on the far end and hands every received frame to FakeController::answer. init
// builds the controller, then the responder around a pointer to it, then the link. Each test then
// issues requests to address 12 and compares lastRequest, the final frame the responder captured,
// with the expected bytes. Replies come from a 180-byte register image, which function 16
// overwrites and function 3 returns, or from fixed frames for the other functions. The last two
// tests switch to exception replies or to a station that gets no answer.
constexpr uint8_t Address = 12;

// A controller as the line sees it: registers 0..89 as 180 wire bytes.
struct FakeController {
    // Guards wire and the reply choice. The tests take this lock before editing or checking wire,
    // so their changes and the responder's calls to answer do not interleave.
    std::mutex mutex;
    // Register n occupies bytes 2n and 2n+1, high byte first. For example, setpointWrite leaves
    // 0x03 0xE8 in wire[0..1].
    Bytes wire = Bytes(180, 0);
    bool answerWithException = false;

    PtyAnswer answer(const Bytes& request) {
        std::lock_guard lock(mutex);
        // Frames shorter than four bytes, or frames for another station, get no reply. This is how
        // the address-99 request and the port-connect frame to address 1 go unanswered.
        if (request.size() < 4 || request[0] != Address)
            return {};
        const uint8_t function = request[1];
        // An exception reply echoes the function with its top bit set, followed by exception code
        // 4, as Modbus reports a failed request.
        if (answerWithException)
            return {withCrc(Bytes{Address, uint8_t(function | 0x80), 0x04})};
        switch (function) {
        // Any read of holding registers gets the whole 180-byte block, whatever start and quantity
        // were asked for.
        case 3: {
            Bytes r{Address, 3, 180};
            r.insert(r.end(), wire.begin(), wire.end());
            return {withCrc(r)};
        }
        case 16:
            // data after address, function, start, quantity and byte count
            std::copy(request.begin() + 7, request.end() - 2, wire.begin());
            // The reply repeats address, function, start and quantity under a new CRC.
            return {withCrc(Bytes(request.begin(), request.begin() + 6))};
        case 4:
            // A fixed reply that readingsRead expects to become 5000, 1234.56 and -200, whatever
            // the request asked.
            return {withCrc(hexBytes("0C 04 08 13 88 44 9A 51 EC FF 38"))};
        case 17:
            return {withCrc(hexBytes("0C 11 06 11 FE FF 00 00 00 04 D2"))};
        case 66:
            // Echoes the first data byte, as in the run (1) and stop (0) requests.
            return {withCrc(Bytes(request.begin(), request.begin() + 3))};
        case 67:
            // A first data byte of 0 is the state query from readTotalizerState. It gets data byte
            // 1, which that function reports as paused. Other bytes, such as 3 for BackToStart,
            // are echoed.
            if (request[2] == 0)
                return {withCrc(Bytes{Address, 67, 1})};
            return {withCrc(Bytes(request.begin(), request.begin() + 3))};
        }
        return {};
    }
};
} // namespace

class TestRequestsPty : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeController> m_controller;
    std::unique_ptr<PtyResponder> m_peer;
    std::unique_ptr<ModbusLink> m_link;

    // Empty before any frame has been captured. Each test reads it right after its request, so it
    // holds that request's frame.
    Bytes lastRequest() const {
        const auto all = m_peer->requests();
        return all.empty() ? Bytes() : all.back();
    }

private slots:
    void init() {
        // The controller must exist before the responder, because the responder's callback keeps a
        // raw pointer to it.
        m_controller = std::make_unique<FakeController>();
        m_peer = std::make_unique<PtyResponder>(
            [c = m_controller.get()](const Bytes& request) { return c->answer(request); });
        QVERIFY(m_peer->isValid());
        m_link = std::make_unique<ModbusLink>();
        m_link->setBaudIndex(BaudRates::indexFromText("19200"));
        m_link->setPortName(m_peer->portPath());
        m_link->open();
        QVERIFY(m_link->connected());
    }

    void cleanup() {
        // Reverse order of init: the link goes first and the controller last, so the responder's
        // callback never runs on a destroyed controller.
        m_link.reset();
        m_peer.reset();
        m_controller.reset();
    }

    void configurationReadAndWriteBack() {
        {
            std::lock_guard lock(m_controller->mutex);
            m_controller->wire[1] = 0x64; // setpoint 100
            m_controller->wire[4] = 'H';  // gas "He"
            m_controller->wire[5] = 'e';
            const Bytes factor = hexBytes("3F 59 99 9A"); // 0.85
            std::copy(factor.begin(), factor.end(), m_controller->wire.begin() + 20);
            m_controller->wire[48] = 0x03; // step 0 level 1000
            m_controller->wire[49] = 0xE8;
            for (size_t i = 166; i < 180; ++i)
                m_controller->wire[i] = 0xEE;
        }
        ControllerConfig c;
        QCOMPARE(readConfiguration(*m_link, Address, c), RequestOutcome::Done);
        // Function 3 from register 0 for 0x5A (90) registers, which is the whole 180-byte block.
        QCOMPARE(hexText(lastRequest()), hexText(withCrc(hexBytes("0C 03 00 00 00 5A"))));
        QCOMPARE(c.setpoint(), int16_t(100));
        QCOMPARE(c.gasName(), QString("He"));
        QCOMPARE(c.conversionFactor(), 0.85f);
        QCOMPARE(c.step(0).level, uint16_t(1000));
        QCOMPARE(c.byteAt(179), uint8_t(0xEE));

        c.setSetpoint(600);
        c.setConversionFactor(1.0f);
        QCOMPARE(writeConfiguration(*m_link, Address, c), RequestOutcome::Done);
        const Bytes sent = lastRequest();
        // Write data starts at byte 7, so wire offset k sits at sent[7 + k]. Setpoint 600 goes to
        // sent[7..8], the factor at wire 20 to sent[27..30] as the IEEE float 1.0, and the step 0
        // level to sent[55..56].
        QCOMPARE(sent.size(), size_t(175));
        QCOMPARE(hexText(Bytes(sent.begin(), sent.begin() + 9)),
                 QString("0C 10 00 00 00 5A B4 02 58"));
        QCOMPARE(hexText(Bytes(sent.begin() + 27, sent.begin() + 31)), QString("3F 80 00 00"));
        QCOMPARE(hexText(Bytes(sent.begin() + 55, sent.begin() + 57)), QString("03 E8"));
        // No 0xEE appears before the CRC, so the bytes read into positions 166..179 are not sent
        // back.
        QVERIFY(std::find(sent.begin(), sent.end() - 2, 0xEE) == sent.end() - 2);
    }

    void setpointWrite() {
        QCOMPARE(writeSetpoint(*m_link, Address, 1000), RequestOutcome::Done);
        QCOMPARE(hexText(lastRequest()), hexText(withCrc(hexBytes("0C 10 00 00 00 01 02 03 E8"))));
        std::lock_guard lock(m_controller->mutex);
        QCOMPARE(m_controller->wire[0], uint8_t(0x03));
        QCOMPARE(m_controller->wire[1], uint8_t(0xE8));
    }

    void readingsRead() {
        ControllerReadings r;
        QCOMPARE(readReadings(*m_link, Address, r), RequestOutcome::Done);
        QCOMPARE(hexText(lastRequest()), hexText(withCrc(hexBytes("0C 04 00 00 00 04"))));
        QCOMPARE(r.measuredValue, int16_t(5000));
        QCOMPARE(r.totalizer, 1234.56f);
        QCOMPARE(r.externalInput, int16_t(-200));
    }

    void identification() {
        DeviceIdentity id;
        QCOMPARE(readIdentity(*m_link, Address, id), RequestOutcome::Done);
        QCOMPARE(hexText(lastRequest()), hexText(withCrc(hexBytes("0C 11"))));
        QCOMPARE(id.model(), ControllerModel::QVT1TRZc2);
        QVERIFY(id.running);
        QCOMPARE(id.serialNumber, uint16_t(1234));

        const IdentifyResult r = identifyController(*m_link, Address);
        QCOMPARE(r.outcome, IdentifyResult::ModelQVT1TRZc2);
        QCOMPARE(r.serialNumber, uint16_t(1234));
    }

    void runStopAndTotalizer() {
        QCOMPARE(sendRunStop(*m_link, Address, true), RequestOutcome::Done);
        QCOMPARE(hexText(lastRequest()), hexText(withCrc(hexBytes("0C 42 01"))));
        QCOMPARE(sendRunStop(*m_link, Address, false), RequestOutcome::Done);
        QCOMPARE(hexText(lastRequest()), hexText(withCrc(hexBytes("0C 42 00"))));
        bool paused = false;
        QCOMPARE(readTotalizerState(*m_link, Address, paused), RequestOutcome::Done);
        QCOMPARE(hexText(lastRequest()), hexText(withCrc(hexBytes("0C 43 00"))));
        QVERIFY(paused);
        QCOMPARE(sendTotalizerCommand(*m_link, Address, TotalizerCommand::BackToStart),
                 RequestOutcome::Done);
        QCOMPARE(hexText(lastRequest()), hexText(withCrc(hexBytes("0C 43 03"))));
    }

    void portConnectRequestIsSentAndItsReplyNeverRead() {
        QVERIFY(sendPortConnectRequest(*m_link));
        // The reply is never read, so the test itself waits up to two seconds for the responder to
        // capture the frame.
        QVERIFY(m_peer->waitForRequests(1, 2s));
        QCOMPARE(hexText(lastRequest()), QString("01 04 00 00 00 01 CA 31"));
    }

    void exceptionRepliesChangeNothing() {
        m_controller->answerWithException = true;
        // Non-default starting values would expose any partial write caused by a failed reply.
        ControllerConfig c = ControllerConfig::defaultBlock();
        ControllerReadings r{1, 2, 3};
        DeviceIdentity id{16, 254, false, 9};
        QCOMPARE(readConfiguration(*m_link, Address, c), RequestOutcome::Exception);
        QCOMPARE(readReadings(*m_link, Address, r), RequestOutcome::Exception);
        QCOMPARE(readIdentity(*m_link, Address, id), RequestOutcome::Exception);
        // identifyController reports an exception frame as ShortReply rather than as a model.
        QCOMPARE(identifyController(*m_link, Address).outcome, IdentifyResult::ShortReply);
        QCOMPARE(c, ControllerConfig::defaultBlock());
        QCOMPARE(r, (ControllerReadings{1, 2, 3}));
        QCOMPARE(id, (DeviceIdentity{16, 254, false, 9}));
    }

    void silentControllerFails() {
        ControllerReadings r{1, 2, 3};
        // Station 99 gets no answer, so the request ends as NoReply and the readings stay
        // untouched.
        QCOMPARE(readReadings(*m_link, 99, r), RequestOutcome::NoReply);
        QCOMPARE(r, (ControllerReadings{1, 2, 3}));
    }
};

QTEST_GUILESS_MAIN(TestRequestsPty)
#include "test_requests_pty.moc"
