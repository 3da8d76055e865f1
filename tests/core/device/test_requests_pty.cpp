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
constexpr uint8_t Address = 12;

// A controller as the line sees it: registers 0..89 as 180 wire bytes.
struct FakeController {
    std::mutex mutex;
    Bytes wire = Bytes(180, 0);
    bool answerWithException = false;

    PtyAnswer answer(const Bytes& request) {
        std::lock_guard lock(mutex);
        if (request.size() < 4 || request[0] != Address)
            return {};
        const uint8_t function = request[1];
        if (answerWithException)
            return {withCrc(Bytes{Address, uint8_t(function | 0x80), 0x04})};
        switch (function) {
        case 3: {
            Bytes r{Address, 3, 180};
            r.insert(r.end(), wire.begin(), wire.end());
            return {withCrc(r)};
        }
        case 16:
            // data after address, function, start, quantity and byte count
            std::copy(request.begin() + 7, request.end() - 2, wire.begin());
            return {withCrc(Bytes(request.begin(), request.begin() + 6))};
        case 4:
            return {withCrc(hexBytes("0C 04 08 13 88 44 9A 51 EC FF 38"))};
        case 17:
            return {withCrc(hexBytes("0C 11 06 11 FE FF 00 00 00 04 D2"))};
        case 66:
            return {withCrc(Bytes(request.begin(), request.begin() + 3))};
        case 67:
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

    std::unique_ptr<FakeController> controller;
    std::unique_ptr<PtyResponder> peer;
    std::unique_ptr<ModbusLink> link;

    Bytes lastRequest() const {
        const auto all = peer->requests();
        return all.empty() ? Bytes() : all.back();
    }

private slots:
    void init() {
        controller = std::make_unique<FakeController>();
        peer = std::make_unique<PtyResponder>(
            [c = controller.get()](const Bytes& request) { return c->answer(request); });
        QVERIFY(peer->isValid());
        link = std::make_unique<ModbusLink>();
        link->setBaudIndex(BaudRates::indexFromText("19200"));
        link->setPortName(peer->portPath());
        link->open();
        QVERIFY(link->connected());
    }

    void cleanup() {
        link.reset();
        peer.reset();
        controller.reset();
    }

    void configurationReadAndWriteBack() {
        {
            std::lock_guard lock(controller->mutex);
            controller->wire[1] = 0x64; // setpoint 100
            controller->wire[4] = 'H';  // gas "He"
            controller->wire[5] = 'e';
            const Bytes factor = hexBytes("3F 59 99 9A"); // 0.85
            std::copy(factor.begin(), factor.end(), controller->wire.begin() + 20);
            controller->wire[48] = 0x03; // step 0 level 1000
            controller->wire[49] = 0xE8;
            for (size_t i = 166; i < 180; ++i)
                controller->wire[i] = 0xEE;
        }
        ControllerConfig c;
        QCOMPARE(readConfiguration(*link, Address, c), RequestOutcome::Done);
        QCOMPARE(hexText(lastRequest()), hexText(withCrc(hexBytes("0C 03 00 00 00 5A"))));
        QCOMPARE(c.Setpoint(), int16_t(100));
        QCOMPARE(c.GasName(), QString("He"));
        QCOMPARE(c.ConversionFactor(), 0.85f);
        QCOMPARE(c.Step(0).Level, uint16_t(1000));
        QCOMPARE(c.byteAt(179), uint8_t(0xEE));

        c.setSetpoint(600);
        c.setConversionFactor(1.0f);
        QCOMPARE(writeConfiguration(*link, Address, c), RequestOutcome::Done);
        const Bytes sent = lastRequest();
        QCOMPARE(sent.size(), size_t(175));
        QCOMPARE(hexText(Bytes(sent.begin(), sent.begin() + 9)),
                 QString("0C 10 00 00 00 5A B4 02 58"));
        QCOMPARE(hexText(Bytes(sent.begin() + 27, sent.begin() + 31)), QString("3F 80 00 00"));
        QCOMPARE(hexText(Bytes(sent.begin() + 55, sent.begin() + 57)), QString("03 E8"));
        QVERIFY(std::find(sent.begin(), sent.end() - 2, 0xEE) == sent.end() - 2);
    }

    void setpointWrite() {
        QCOMPARE(writeSetpoint(*link, Address, 1000), RequestOutcome::Done);
        QCOMPARE(hexText(lastRequest()), hexText(withCrc(hexBytes("0C 10 00 00 00 01 02 03 E8"))));
        std::lock_guard lock(controller->mutex);
        QCOMPARE(controller->wire[0], uint8_t(0x03));
        QCOMPARE(controller->wire[1], uint8_t(0xE8));
    }

    void readingsRead() {
        ControllerReadings r;
        QCOMPARE(readReadings(*link, Address, r), RequestOutcome::Done);
        QCOMPARE(hexText(lastRequest()), hexText(withCrc(hexBytes("0C 04 00 00 00 04"))));
        QCOMPARE(r.MeasuredValue, int16_t(5000));
        QCOMPARE(r.Totalizer, 1234.56f);
        QCOMPARE(r.ExternalInput, int16_t(-200));
    }

    void identification() {
        DeviceIdentity id;
        QCOMPARE(readIdentity(*link, Address, id), RequestOutcome::Done);
        QCOMPARE(hexText(lastRequest()), hexText(withCrc(hexBytes("0C 11"))));
        QCOMPARE(id.model(), ControllerModel::QVT1TRZc2);
        QVERIFY(id.Running);
        QCOMPARE(id.SerialNumber, uint16_t(1234));

        const IdentifyResult r = identifyController(*link, Address);
        QCOMPARE(r.outcome, IdentifyResult::ModelQVT1TRZc2);
        QCOMPARE(r.SerialNumber, uint16_t(1234));
    }

    void runStopAndTotalizer() {
        QCOMPARE(sendRunStop(*link, Address, true), RequestOutcome::Done);
        QCOMPARE(hexText(lastRequest()), hexText(withCrc(hexBytes("0C 42 01"))));
        QCOMPARE(sendRunStop(*link, Address, false), RequestOutcome::Done);
        QCOMPARE(hexText(lastRequest()), hexText(withCrc(hexBytes("0C 42 00"))));
        bool paused = false;
        QCOMPARE(readTotalizerState(*link, Address, paused), RequestOutcome::Done);
        QCOMPARE(hexText(lastRequest()), hexText(withCrc(hexBytes("0C 43 00"))));
        QVERIFY(paused);
        QCOMPARE(sendTotalizerCommand(*link, Address, TotalizerCommand::BackToStart),
                 RequestOutcome::Done);
        QCOMPARE(hexText(lastRequest()), hexText(withCrc(hexBytes("0C 43 03"))));
    }

    void portConnectRequestIsSentAndItsReplyNeverRead() {
        QVERIFY(sendPortConnectRequest(*link));
        QVERIFY(peer->waitForRequests(1, 2s));
        QCOMPARE(hexText(lastRequest()), QString("01 04 00 00 00 01 CA 31"));
    }

    void exceptionRepliesChangeNothing() {
        controller->answerWithException = true;
        ControllerConfig c = ControllerConfig::defaultBlock();
        ControllerReadings r{1, 2, 3};
        DeviceIdentity id{16, 254, false, 9};
        QCOMPARE(readConfiguration(*link, Address, c), RequestOutcome::Exception);
        QCOMPARE(readReadings(*link, Address, r), RequestOutcome::Exception);
        QCOMPARE(readIdentity(*link, Address, id), RequestOutcome::Exception);
        QCOMPARE(identifyController(*link, Address).outcome, IdentifyResult::ShortReply);
        QCOMPARE(c, ControllerConfig::defaultBlock());
        QCOMPARE(r, (ControllerReadings{1, 2, 3}));
        QCOMPARE(id, (DeviceIdentity{16, 254, false, 9}));
    }

    void silentControllerFails() {
        ControllerReadings r{1, 2, 3};
        QCOMPARE(readReadings(*link, 99, r), RequestOutcome::NoReply);
        QCOMPARE(r, (ControllerReadings{1, 2, 3}));
    }
};

QTEST_GUILESS_MAIN(TestRequestsPty)
#include "test_requests_pty.moc"
