// The requests byte for byte over a scripted backend: the frames each one
// sends, how replies are decoded into the block, readings and identity, and
// that every reply which does not answer the request (another slave, another
// function, an exception, a cut-off reply) is a failure that changes nothing.
#include "common/frames.h"
#include "common/scripted_backend.h"
#include "core/device/requests.h"

#include <QtTest>

namespace {
// The 180 bytes of a block as they travel (register order, high bytes first)
// with recognisable values in every field.
Bytes wireBlock() {
    // 180 bytes is the 90-register block. Bytes not set stay zero. Bytes 2 and 42 to 43 hold
    // values that no named field decodes, so a later write-back shows whether they survive.
    Bytes b(180, 0);
    b[0] = 0x01; // Setpoint 500 = 01 F4
    b[1] = 0xF4;
    b[2] = 0xA2; // carried
    b[3] = 1;    // SLAVE
    const char name[] = "Air";
    // Copies three characters with no terminator. The zeros already in bytes 7 to 19 of the name
    // area end the name.
    std::copy(name, name + 3, b.begin() + 4);
    b[20] = 0x3F; // factor 0.85 = 3F 59 99 9A
    b[21] = 0x59;
    b[22] = 0x99;
    b[23] = 0x9A;
    b[25] = 2; // rise time
    b[27] = 6; // range "1 NL/min"
    b[29] = 1; // output standard
    b[31] = 1; // totalizer
    b[37] = 1; // beep
    b[39] = 7; // gas index
    b[41] = 3; // display units
    b[42] = 0x42;
    b[43] = 0x43;
    // Step records start at byte 46 and take six bytes (three registers) each. So step 1 begins at
    // byte 52, and its level sits in bytes 54 to 55.
    b[45] = 2;    // two steps
    b[46] = 0xC0; // step 0: carried C0, kind 1, level 1000 (03 E8), time 300 (01 2C)
    b[47] = 1;
    b[48] = 0x03;
    b[49] = 0xE8;
    b[50] = 0x01;
    b[51] = 0x2C;
    b[53] = 0; // step 1: level 250 (00 FA), time 65535
    b[54] = 0x00;
    b[55] = 0xFA;
    b[56] = 0xFF;
    b[57] = 0xFF;
    // Bytes 166 to 179 get D0 to DD. These distinct values would show if a read dropped, zeroed or
    // reordered them.
    for (int i = 166; i < 180; ++i)
        b[size_t(i)] = uint8_t(0xD0 + i - 166); // registers 83..89
    return b;
}

Bytes configReply(uint8_t address, const Bytes& block) {
    // The reply is address, function 03 and byte count B4 (180), then the block and the CRC from
    // withCrc: 185 bytes in all.
    Bytes r{address, 0x03, 0xB4};
    r.insert(r.end(), block.begin(), block.end());
    return withCrc(r);
}

Bytes bytesOf(const ControllerConfig& c) {
    return Bytes(c.bytes().begin(), c.bytes().end());
}

// Copies count bytes starting at from. The caller must keep from + count within b.
Bytes slice(const Bytes& b, size_t from, size_t count) {
    return Bytes(b.begin() + long(from), b.begin() + long(from + count));
}

// Fills a block with a pattern that no decoded reply gives.
ControllerConfig sentinelConfig() {
    // Comparing a block against a fresh sentinelConfig() therefore shows whether a request wrote
    // any byte of it.
    ControllerConfig c;
    c.bytes().fill(0x5A);
    return c;
}
} // namespace

class TestRequests : public QObject {
    Q_OBJECT

    ScriptedBackend* m_backend = nullptr;
    std::unique_ptr<ModbusLink> m_link;

    // Returns an empty Bytes when nothing was sent, so a missing frame makes the comparison fail
    // instead of reading an empty vector's back.
    Bytes lastWritten() const {
        return m_backend->written.empty() ? Bytes() : m_backend->written.back();
    }

private slots:
    // Qt Test calls init before each test function. Every function therefore starts with a new
    // link and backend: nothing written, nothing queued, and no earlier reply in the receive
    // buffer.
    void init() { m_link = openScriptedLink(m_backend); }

    void requestFrames_data() {
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("frame");
        // 03 reads 00 5A = 90 registers from 0. 04 reads four input registers, the 8 data bytes of
        // a readings reply. 11 carries no data. 42 carries 01 for run and 00 for stop. 43 carries
        // 00 to ask the totalizer state and 01 to 03 as commands.
        QTest::newRow("configuration read") << 0 << 1 << "01 03 00 00 00 5A F1 C5";
        QTest::newRow("readings read") << 1 << 7 << hexText(withCrc(hexBytes("07 04 00 00 00 04")));
        QTest::newRow("identification 1") << 2 << 1 << "01 11 2C C0";
        QTest::newRow("identification 5") << 2 << 5 << "05 11 EC C2";
        QTest::newRow("run") << 3 << 1 << "01 42 01 60 D1";
        QTest::newRow("stop") << 4 << 1 << hexText(withCrc(hexBytes("01 42 00")));
        QTest::newRow("totalizer state") << 5 << 1 << "01 43 00 30 11";
        QTest::newRow("totalizer pause") << 6 << 3 << hexText(withCrc(hexBytes("03 43 01")));
        QTest::newRow("totalizer run") << 7 << 3 << hexText(withCrc(hexBytes("03 43 02")));
        QTest::newRow("totalizer back to start")
            << 8 << 3 << hexText(withCrc(hexBytes("03 43 03")));
        // Function 10 writes one register at 0, with byte count 02 and the value 1000 as 03 E8.
        QTest::newRow("setpoint write 1000")
            << 9 << 2 << hexText(withCrc(hexBytes("02 10 00 00 00 01 02 03 E8")));
        QTest::newRow("identify") << 10 << 5 << "05 11 EC C2";
        // Address 9 is passed, yet the frame reads one input register at 0.
        QTest::newRow("port connect (always slave 1)") << 11 << 9 << "01 04 00 00 00 01 CA 31";
    }
    void requestFrames() {
        QFETCH(int, request);
        QFETCH(int, address);
        QFETCH(QString, frame);
        const auto a = uint8_t(address);
        ControllerConfig c;
        ControllerReadings r;
        DeviceIdentity id;
        bool paused = false;
        // No reply is queued, so only the outgoing frame is checked. Results are ignored, except
        // the port connect, which returns true here even with nothing queued.
        switch (request) {
        case 0:
            readConfiguration(*m_link, a, c);
            break;
        case 1:
            readReadings(*m_link, a, r);
            break;
        case 2:
            readIdentity(*m_link, a, id);
            break;
        case 3:
            sendRunStop(*m_link, a, true);
            break;
        case 4:
            sendRunStop(*m_link, a, false);
            break;
        case 5:
            readTotalizerState(*m_link, a, paused);
            break;
        case 6:
            sendTotalizerCommand(*m_link, a, TotalizerCommand::Pause);
            break;
        case 7:
            sendTotalizerCommand(*m_link, a, TotalizerCommand::Run);
            break;
        case 8:
            sendTotalizerCommand(*m_link, a, TotalizerCommand::BackToStart);
            break;
        case 9:
            writeSetpoint(*m_link, a, 1000);
            break;
        case 10:
            identifyController(*m_link, a);
            break;
        case 11:
            QVERIFY(sendPortConnectRequest(*m_link));
            break;
        }
        // With no reply, each request writes exactly one frame and sends no second attempt.
        QCOMPARE(m_backend->written.size(), size_t(1));
        QCOMPARE(hexText(lastWritten()), frame);
    }

    void setpointWriteOfANegativeValue() {
        m_backend->queueReply(withCrc(hexBytes("01 10 00 00 00 01")));
        QCOMPARE(writeSetpoint(*m_link, 1, -2), RequestOutcome::Done);
        // -2 goes out as the 16-bit two's complement FF FE.
        QCOMPARE(hexText(lastWritten()), hexText(withCrc(hexBytes("01 10 00 00 00 01 02 FF FE"))));
    }

    void defaultBlockWrite() {
        m_backend->queueReply(withCrc(hexBytes("01 10 00 00 00 5A")));
        QCOMPARE(writeConfiguration(*m_link, 1, ControllerConfig::defaultBlock()),
                 RequestOutcome::Done);
        // 175 bytes is 7 header bytes, 166 block bytes (registers 0 to 82) and 2 CRC bytes.
        // Registers 83 to 89 are not part of the frame.
        const Bytes sent = lastWritten();
        QCOMPARE(sent.size(), size_t(175));
        Bytes expected = hexBytes("01 10 00 00 00 5A B4"
                                  "00 00"                   // register 0: setpoint 0
                                  "00 00"                   // register 1: mode
                                  "4E 32 00 00 00 00 00 00" // registers 2-9: "N2"
                                  "00 00 00 00 00 00 00 00"
                                  "3F 80 00 00"             // registers 10-11: 1.0
                                  "00 00 00 00 00 00 00 00" // registers 12-17
                                  "00 00 00 00"
                                  "00 01 00 FF 00 00 00 00" // beep 1, gas 255, units, 21
                                  "00 00");                 // register 22: step count
        // The header plus registers 0 to 22 make 7 + 46 bytes. Zero-padding to 7 + 166 adds 120
        // bytes, which is twenty 6-byte steps.
        expected.resize(7 + 166, 0);                        // twenty empty steps
        QCOMPARE(hexText(sent), hexText(withCrc(expected)));
    }

    // A read block written back sends exactly the first 166 bytes it was
    // read with, and never block bytes 166 to 179, which stay in the block.
    void readDecodesAndWriteSendsBackWithoutTheLastRegisters() {
        const Bytes wire = wireBlock();
        m_backend->queueReply(configReply(4, wire));
        ControllerConfig c = sentinelConfig();
        // The read starts from the sentinel block, so every decoded field and every kept byte must
        // have come from the reply.
        QCOMPARE(readConfiguration(*m_link, 4, c), RequestOutcome::Done);

        QCOMPARE(c.setpoint(), int16_t(500));
        QCOMPARE(c.operationMode(), uint8_t(1));
        QCOMPARE(c.gasName(), QString("Air"));
        // 3F 59 99 9A is read high byte first as an IEEE single, which compares equal to 0.85f.
        QCOMPARE(c.conversionFactor(), 0.85f);
        QCOMPARE(c.riseTime(), uint8_t(2));
        QCOMPARE(c.rangeIndex(), uint8_t(6));
        QCOMPARE(c.outputStandard(), uint8_t(1));
        QCOMPARE(c.totalizerEnabled(), uint8_t(1));
        QCOMPARE(c.beepEnabled(), uint8_t(1));
        QCOMPARE(c.gasIndex(), uint8_t(7));
        QCOMPARE(c.displayUnits(), uint8_t(3));
        QCOMPARE(c.stepCount(), uint8_t(2));
        // Step 0 keeps its first byte C0 alongside kind, level and time. Step 1's time FF FF reads
        // as 65535, so step times are unsigned.
        QCOMPARE(c.step(0), (SequenceStep{0xC0, 1, 1000, 300}));
        QCOMPARE(c.step(1), (SequenceStep{0, 0, 250, 65535}));
        QCOMPARE(c.byteAt(2), uint8_t(0xA2));
        QCOMPARE(c.byteAt(42), uint8_t(0x42));
        // Bytes 166 to 179 of the block are taken from the reply, although the write below does
        // not send them.
        QCOMPARE(hexText(slice(bytesOf(c), 166, 14)), hexText(slice(wire, 166, 14)));

        m_backend->queueReply(withCrc(hexBytes("04 10 00 00 00 5A")));
        // The block still holds the read bytes, including those no named field covers, so the
        // write has to repeat them unchanged.
        QCOMPARE(writeConfiguration(*m_link, 4, c), RequestOutcome::Done);
        const Bytes sent = lastWritten();
        QCOMPARE(sent.size(), size_t(175));
        QCOMPARE(hexText(slice(sent, 0, 7)), QString("04 10 00 00 00 5A B4"));
        // Offset 7 skips the address, function, start register, register count and byte count.
        QCOMPARE(hexText(slice(sent, 7, 166)), hexText(slice(wire, 0, 166)));
        // Step 0's level 1000 travels as 03 E8 in register 24.
        QCOMPARE(hexText(slice(sent, 7 + 2 * 24, 2)), QString("03 E8"));
    }

    void setpointIsSigned() {
        Bytes wire(180, 0);
        // FF 9C is 65436 unsigned. Read as int16 it is 65436 - 65536 = -100.
        wire[0] = 0xFF;
        wire[1] = 0x9C;
        m_backend->queueReply(configReply(1, wire));
        ControllerConfig c;
        QCOMPARE(readConfiguration(*m_link, 1, c), RequestOutcome::Done);
        QCOMPARE(c.setpoint(), int16_t(-100));
    }

    void readingsDecode() {
        // -50, 1234.56 (44 9A 51 EC), 500
        m_backend->queueReply(withCrc(hexBytes("02 04 08 FF CE 44 9A 51 EC 01 F4")));
        // The reply is slave 2, function 04 and count 08. Then come the measured value FF CE
        // (-50), the totalizer as a high-byte-first single, and the external input 01 F4 (500).
        ControllerReadings r;
        QCOMPARE(readReadings(*m_link, 2, r), RequestOutcome::Done);
        QCOMPARE(r.measuredValue, int16_t(-50));
        QCOMPARE(r.totalizer, 1234.56f);
        QCOMPARE(r.externalInput, int16_t(500));
    }

    void identityDecode_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("serial");
        // Byte 3 picks the model (10 gives 1, 11 gives 2), and byte 4 is FE in every row. Byte 5
        // is the running flag; of the values shown, only FF means running. The last four bytes are
        // the serial, high byte first: 00 00 30 39 = 12345.
        QTest::newRow("running QVT1TRZb") << "01 11 06 10 FE FF 00 00 00 00 7B" << true << 1 << 123;
        QTest::newRow("stopped QVT1TRZc2")
            << "01 11 06 11 FE 00 00 00 00 30 39" << false << 2 << 12345;
        QTest::newRow("running byte 1 is stopped")
            << "01 11 06 11 FE 01 00 00 00 30 39" << false << 2 << 12345;
        // A reply that stops after the running flag still succeeds, and the serial then reads 0.
        QTest::newRow("8 bytes") << "01 11 06 10 FE FF" << true << 1 << 0;
    }
    void identityDecode() {
        QFETCH(QString, reply);
        QFETCH(bool, running);
        QFETCH(int, model);
        QFETCH(int, serial);
        m_backend->queueReply(withCrc(hexBytes(qPrintable(reply))));
        DeviceIdentity id;
        QCOMPARE(readIdentity(*m_link, 1, id), RequestOutcome::Done);
        QCOMPARE(id.running, running);
        QCOMPARE(int(id.model()), model);
        QCOMPARE(int(id.serialNumber), serial);
    }

    void totalizerState_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("paused");
        // Only state 1 counts as paused; 0 and 2 both mean counting.
        QTest::newRow("1 paused") << 1 << true;
        QTest::newRow("0 counting") << 0 << false;
        QTest::newRow("2 counting") << 2 << false;
    }
    void totalizerState() {
        QFETCH(int, state);
        QFETCH(bool, paused);
        m_backend->queueReply(withCrc(Bytes{1, 0x43, uint8_t(state)}));
        // result starts from the opposite answer, so a read that left it alone would fail the
        // comparison.
        bool result = !paused;
        QCOMPARE(readTotalizerState(*m_link, 1, result), RequestOutcome::Done);
        QCOMPARE(result, paused);
    }

    // Replies that pass the link's check but do not answer the request, and
    // replies that fail it: every one leaves the caller's data untouched.
    void failedTransactionChangesNothing_data() {
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("reply"); // without CRC unless "raw:"
        QTest::addColumn<int>("outcome");
        // The outcome column holds ints, so each enum value is converted once here.
        const auto o = [](RequestOutcome o) { return int(o); };
        // configuration read (request 0) to slave 1
        QTest::newRow("config: exception") << 0 << "01 83 02" << o(RequestOutcome::Exception);
        QTest::newRow("config: other slave") << 0 << "02 03 B4" << o(RequestOutcome::WrongSlave);
        QTest::newRow("config: other function")
            << 0 << "01 04 B4" << o(RequestOutcome::WrongFunction);
        // "short" and "long" cut a full 185-byte reply to 182 or 184 bytes and reseal it. That
        // gives 184 and 186 bytes, where 185 are expected.
        QTest::newRow("config: 184 bytes") << 0 << "short" << o(RequestOutcome::WrongLength);
        QTest::newRow("config: 186 bytes") << 0 << "long" << o(RequestOutcome::WrongLength);
        // raw: sends the bytes with no CRC appended, so the last two of these five bytes are taken
        // as a wrong CRC.
        QTest::newRow("config: bad CRC")
            << 0 << "raw:01 03 00 00 00" << o(RequestOutcome::BadFrame);
        // std: appends the CRC in standard order, which this link rejects as a bad frame.
        QTest::newRow("config: standard CRC order")
            << 0 << "std:01 83 02" << o(RequestOutcome::BadFrame);
        // An empty raw reply means the read receives nothing.
        QTest::newRow("config: silence") << 0 << "raw:" << o(RequestOutcome::NoReply);
        // Address F8, which is 248, is reported as a bad address rather than as another slave.
        QTest::newRow("config: address 248") << 0 << "F8 03 B4" << o(RequestOutcome::BadAddress);
        // readings read (request 1)
        QTest::newRow("readings: exception") << 1 << "01 84 02" << o(RequestOutcome::Exception);
        // A readings reply is 13 bytes: 3 header, 8 data and 2 CRC. Both 12 and 14 are rejected.
        QTest::newRow("readings: 12 bytes")
            << 1 << "01 04 08 00 01 00 00 00 00 00" << o(RequestOutcome::WrongLength);
        QTest::newRow("readings: 14 bytes")
            << 1 << "01 04 08 00 01 00 00 00 00 00 00 00" << o(RequestOutcome::WrongLength);
        QTest::newRow("readings: other slave")
            << 1 << "03 04 08 00 01 00 00 00 00 00 00" << o(RequestOutcome::WrongSlave);
        QTest::newRow("readings: other function")
            << 1 << "01 03 08 00 01 00 00 00 00 00 00" << o(RequestOutcome::WrongFunction);
        // identification (request 2)
        QTest::newRow("identity: exception") << 2 << "01 91 01" << o(RequestOutcome::Exception);
        QTest::newRow("identity: 7 bytes")
            << 2 << "01 11 04 10 FE" << o(RequestOutcome::WrongLength);
        QTest::newRow("identity: other slave")
            << 2 << "09 11 06 10 FE FF 00 00 00 00 7B" << o(RequestOutcome::WrongSlave);
        // totalizer state (request 3)
        QTest::newRow("totalizer: 4 bytes") << 3 << "01 43" << o(RequestOutcome::WrongLength);
        QTest::newRow("totalizer: exception") << 3 << "01 C3 01" << o(RequestOutcome::Exception);
        // replies to the writes and commands (4 setpoint, 5 block, 6 run, 7 totalizer pause)
        QTest::newRow("setpoint: exception") << 4 << "01 90 02" << o(RequestOutcome::Exception);
        QTest::newRow("setpoint: other slave")
            << 4 << "02 10 00 00 00 01" << o(RequestOutcome::WrongSlave);
        QTest::newRow("block: exception") << 5 << "01 90 03" << o(RequestOutcome::Exception);
        QTest::newRow("run: exception") << 6 << "01 C2 01" << o(RequestOutcome::Exception);
        // Function 43 answering a 42 request counts as a wrong function.
        QTest::newRow("run: other function") << 6 << "01 43 01" << o(RequestOutcome::WrongFunction);
        QTest::newRow("totalizer pause: other slave")
            << 7 << "05 43 01" << o(RequestOutcome::WrongSlave);
    }
    void failedTransactionChangesNothing() {
        QFETCH(int, request);
        QFETCH(QString, reply);
        QFETCH(int, outcome);
        Bytes bytes;
        if (reply == "short" || reply == "long") {
            bytes = configReply(1, wireBlock());
            if (reply == "short")
                bytes = withCrc(slice(bytes, 0, 182));
            else
                bytes = withCrc(slice(bytes, 0, 184));
        } else if (reply.startsWith("raw:")) {
            // mid(4) drops the prefix, and an empty remainder gives an empty reply.
            bytes = hexBytes(qPrintable(reply.mid(4)));
        } else if (reply.startsWith("std:")) {
            bytes = withStandardCrc(hexBytes(qPrintable(reply.mid(4))));
        } else {
            bytes = withCrc(hexBytes(qPrintable(reply)));
        }
        m_backend->queueReply(bytes);

        // Every output starts from a distinct value. The comparisons after the call show that none
        // of them changed, whatever the outcome.
        ControllerConfig config = sentinelConfig();
        ControllerReadings readings{111, 2.5f, 333};
        DeviceIdentity identity{16, 254, true, 4321};
        bool paused = true;
        // result starts at Done, so a request number with no case would read as success and fail
        // the outcome check.
        RequestOutcome result = RequestOutcome::Done;
        switch (request) {
        case 0:
            result = readConfiguration(*m_link, 1, config);
            break;
        case 1:
            result = readReadings(*m_link, 1, readings);
            break;
        case 2:
            result = readIdentity(*m_link, 1, identity);
            break;
        case 3:
            result = readTotalizerState(*m_link, 1, paused);
            break;
        case 4:
            result = writeSetpoint(*m_link, 1, 10);
            break;
        case 5:
            // Writes the sentinel block. A failed write must leave the caller's block as it was,
            // too.
            result = writeConfiguration(*m_link, 1, config);
            break;
        case 6:
            result = sendRunStop(*m_link, 1, true);
            break;
        case 7:
            result = sendTotalizerCommand(*m_link, 1, TotalizerCommand::Pause);
            break;
        }
        QCOMPARE(int(result), outcome);
        // An exception's reason is the code the controller sent.
        if (result == RequestOutcome::Exception)
            QCOMPARE(exceptionCode(*m_link), bytes[2]);
        QCOMPARE(config, sentinelConfig());
        QCOMPARE(readings, (ControllerReadings{111, 2.5f, 333}));
        QCOMPARE(identity, (DeviceIdentity{16, 254, true, 4321}));
        QCOMPARE(paused, true);
    }

    // A read that delivers nothing is no reply, whatever an earlier reply
    // left in the link's receive buffer (the link's own check gives 1 before
    // any reply and 3 after one).
    void silenceIsNoReplyWhateverCameBefore_data() {
        QTest::addColumn<QString>("earlier"); // without CRC unless "raw:"; "" for none
        QTest::addColumn<int>("check");
        // Before anything is received, the link's check gives BadAddress, while readReadings still
        // reports NoReply.
        QTest::newRow("nothing ever received") << "" << int(ReplyCheck::BadAddress);
        QTest::newRow("after a good reply")
            << "01 04 08 00 01 00 00 00 00 00 00" << int(ReplyCheck::BadFrame);
        QTest::newRow("after an exception") << "01 84 02" << int(ReplyCheck::BadFrame);
        // A reply that starts with address 0 keeps the buffer's check at BadAddress afterwards,
        // too.
        QTest::newRow("after a reply from address 0")
            << "raw:00 04 08" << int(ReplyCheck::BadAddress);
    }
    void silenceIsNoReplyWhateverCameBefore() {
        QFETCH(QString, earlier);
        QFETCH(int, check);
        ControllerReadings readings{111, 2.5f, 333};
        // The earlier reply is consumed by a first read whose result is ignored. Only what it
        // leaves in the receive buffer matters.
        if (!earlier.isEmpty()) {
            m_backend->queueReply(earlier.startsWith("raw:")
                                      ? hexBytes(qPrintable(earlier.mid(4)))
                                      : withCrc(hexBytes(qPrintable(earlier))));
            ControllerReadings ignored;
            readReadings(*m_link, 1, ignored);
        }
        // Nothing is queued now, so this read receives nothing. The request reports NoReply,
        // whatever check the leftover buffer gives.
        QCOMPARE(readReadings(*m_link, 1, readings), RequestOutcome::NoReply);
        QCOMPARE(requestOutcomeText(RequestOutcome::NoReply), QString("no reply"));
        QCOMPARE(readings, (ControllerReadings{111, 2.5f, 333}));
        // The link's own result stays what the receive buffer gives.
        QCOMPARE(int(m_link->checkReply()), check);
    }

    void closedPortSendsNothing() {
        // After close, no request writes anything. Each returns NotConnected, the port connect
        // returns false, and identify reports NotConnected as both outcome and failure.
        m_link->close();
        ControllerConfig c = sentinelConfig();
        ControllerReadings r;
        DeviceIdentity id;
        bool paused = false;
        QCOMPARE(readConfiguration(*m_link, 1, c), RequestOutcome::NotConnected);
        QCOMPARE(writeConfiguration(*m_link, 1, c), RequestOutcome::NotConnected);
        QCOMPARE(writeSetpoint(*m_link, 1, 1), RequestOutcome::NotConnected);
        QCOMPARE(readReadings(*m_link, 1, r), RequestOutcome::NotConnected);
        QCOMPARE(readIdentity(*m_link, 1, id), RequestOutcome::NotConnected);
        QCOMPARE(sendRunStop(*m_link, 1, true), RequestOutcome::NotConnected);
        QCOMPARE(readTotalizerState(*m_link, 1, paused), RequestOutcome::NotConnected);
        QCOMPARE(sendTotalizerCommand(*m_link, 1, TotalizerCommand::Run),
                 RequestOutcome::NotConnected);
        QVERIFY(!sendPortConnectRequest(*m_link));
        QCOMPARE(identifyController(*m_link, 1).outcome, IdentifyResult::NotConnected);
        QCOMPARE(identifyController(*m_link, 1).failure, RequestOutcome::NotConnected);
        // The backend received no bytes at all, from any of the calls.
        QVERIFY(m_backend->written.empty());
        QCOMPARE(c, sentinelConfig());
    }

    void shortWriteIsASendFailure() {
        // With the backend's shortWrite at 3, run/stop fails with SendFailed even though a valid
        // reply is queued. Identify then reports NotConnected as its outcome, and the SendFailed
        // goes into its failure field.
        m_backend->shortWrite = 3;
        m_backend->queueReply(withCrc(hexBytes("01 42 01")));
        QCOMPARE(sendRunStop(*m_link, 1, true), RequestOutcome::SendFailed);
        const IdentifyResult r = identifyController(*m_link, 1);
        QCOMPARE(r.outcome, IdentifyResult::NotConnected);
        QCOMPARE(r.failure, RequestOutcome::SendFailed);
        QVERIFY(!sendPortConnectRequest(*m_link));
    }

    void identifyOutcomes_data() {
        QTest::addColumn<QString>("reply"); // without CRC unless "raw:"
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("checkCode");
        QTest::addColumn<int>("serial");
        QTest::addColumn<int>("failure");
        const auto o = [](RequestOutcome o) { return int(o); };
        const int done = o(RequestOutcome::Done);
        // Outcomes 1 and 2 name a model, and 255 is a reply that decoded but matched no model.
        // Rows with -1 (wrong length, exception) leave checkCode at 0. Rows with -3 carry the
        // link's check code, 1 or 3.
        QTest::newRow("QVT1TRZb") << "05 11 06 10 FE FF 00 00 00 00 7B" << 1 << 0 << 123 << done;
        QTest::newRow("QVT1TRZc2") << "05 11 06 11 FE 00 00 00 00 30 39" << 2 << 0 << 12345 << done;
        // A model needs both the code byte and the marker FE. Code 11 with FD, or code 20, gives
        // 255, yet the serial is still decoded.
        QTest::newRow("17 with marker 253")
            << "05 11 06 11 FD 00 00 00 00 00 07" << 255 << 0 << 7 << done;
        QTest::newRow("other code") << "05 11 06 20 FE 00 00 00 00 00 08" << 255 << 0 << 8 << done;
        QTest::newRow("7 bytes") << "05 11 04 10 FE" << -1 << 0 << 0
                                 << o(RequestOutcome::WrongLength);
        QTest::newRow("8 bytes") << "05 11 06 10 FE FF" << 1 << 0 << 0 << done;
        QTest::newRow("exception") << "05 91 01" << -1 << 0 << 0 << o(RequestOutcome::Exception);
        // Before any reply the link's check is 1. A received frame with a bad CRC or standard CRC
        // order gives 3.
        QTest::newRow("silence before any reply")
            << "raw:" << -3 << 1 << 0 << o(RequestOutcome::NoReply);
        QTest::newRow("bad CRC") << "raw:05 11 06 10 FE FF 00 00" << -3 << 3 << 0
                                 << o(RequestOutcome::BadFrame);
        QTest::newRow("standard CRC order") << "std:05 11 06 10 FE FF 00 00 00 00 7B" << -3 << 3
                                            << 0 << o(RequestOutcome::BadFrame);
        // Address 0 and another slave both give check 1, while another function gives 3.
        QTest::newRow("address 0")
            << "00 11 06 10 FE FF 00 00 00 00 7B" << -3 << 1 << 0 << o(RequestOutcome::BadAddress);
        QTest::newRow("other slave")
            << "06 11 06 10 FE FF 00 00 00 00 7B" << -3 << 1 << 0 << o(RequestOutcome::WrongSlave);
        QTest::newRow("other function") << "05 03 06 10 FE FF 00 00 00 00 7B" << -3 << 3 << 0
                                        << o(RequestOutcome::WrongFunction);
    }
    void identifyOutcomes() {
        QFETCH(QString, reply);
        QFETCH(int, outcome);
        QFETCH(int, checkCode);
        QFETCH(int, serial);
        QFETCH(int, failure);
        Bytes bytes;
        if (reply.startsWith("raw:"))
            bytes = hexBytes(qPrintable(reply.mid(4)));
        else if (reply.startsWith("std:"))
            bytes = withStandardCrc(hexBytes(qPrintable(reply.mid(4))));
        else
            bytes = withCrc(hexBytes(qPrintable(reply)));
        m_backend->queueReply(bytes);
        const IdentifyResult r = identifyController(*m_link, 5);
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(int(r.checkCode), checkCode);
        QCOMPARE(int(r.serialNumber), serial);
        QCOMPARE(int(r.failure), failure);
    }

    // The link's code follows its receive buffer; the failure is no reply.
    void identifySilenceAfterAnEarlierReplyIsABadFrame() {
        // The first call consumes the only queued reply and names the model. The second call
        // receives nothing, but the buffer still holds the earlier reply, so the check code is
        // BadFrame while the failure is NoReply.
        m_backend->queueReply(withCrc(hexBytes("05 11 06 10 FE FF 00 00 00 00 7B")));
        QCOMPARE(identifyController(*m_link, 5).outcome, IdentifyResult::ModelQVT1TRZb);
        const IdentifyResult r = identifyController(*m_link, 5);
        QCOMPARE(r.outcome, IdentifyResult::CheckFailed);
        QCOMPARE(r.checkCode, ReplyCheck::BadFrame);
        QCOMPARE(r.failure, RequestOutcome::NoReply);
    }
};

// The APPLESS main runs the test functions without creating an application object.
QTEST_APPLESS_MAIN(TestRequests)
#include "test_requests.moc"
