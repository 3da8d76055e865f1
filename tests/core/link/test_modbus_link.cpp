// The frame layer and reply check of the Modbus link, byte for byte.
#include "common/frames.h"
#include "common/reply_check_cases.h"
#include "common/scripted_backend.h"
#include "core/link/baud_rates.h"
#include "core/link/modbus_link.h"
#include "core/link/port_error.h"

#include <QtTest>

// Each test gets a freshly opened link over a scripted backend, so queued replies, write records
// and counters never carry over between tests.
class TestModbusLink : public QObject {
    Q_OBJECT

    ScriptedBackend* m_backend = nullptr;
    // m_backend points into the backend owned by m_link; it is only valid while m_link holds that
    // link.
    std::unique_ptr<ModbusLink> m_link;

private slots:
    // openScriptedLink fills m_backend with the new link's backend as it creates the link.
    void init() { m_link = openScriptedLink(m_backend); }

    // A link that was never opened still starts with all three buffers and both lengths at zero.
    void buffersAreZeroAtCreation() {
        ModbusLink fresh(std::make_unique<ScriptedBackend>());
        QCOMPARE(fresh.rxLength, 0);
        QCOMPARE(fresh.txLength, 0);
        for (int i = 0; i < ModbusLink::BufferSize; ++i) {
            QCOMPARE(fresh.txBuffer[i], uint8_t(0));
            QCOMPARE(fresh.rxBuffer[i], uint8_t(0));
            QCOMPARE(fresh.replyBuffer[i], uint8_t(0));
        }
    }

    void crcKnownAnswer() {
        const Bytes data = hexBytes("01 04 00 00 00 01");
        // The same six bytes appear in requestFrames, where addCrc writes 0xCA before 0x31, so the
        // frame carries the high byte first.
        QCOMPARE(ModbusLink::crc16(data.data(), 6), uint16_t(0xCA31));
    }

    // Lengths 0 through 300 cover an empty input, which must leave the start value 0xFFFF, and
    // inputs longer than 255 bytes.
    void crcMatchesBitwiseForm() {
        // The table-driven CRC equals the bitwise reflected CRC-16 (0xA001).
        Bytes data;
        for (int i = 0; i < 300; ++i)
            data.push_back(uint8_t(i * 37 + 11));
        for (uint16_t len : {uint16_t(0), uint16_t(1), uint16_t(7), uint16_t(255), uint16_t(300)}) {
            uint16_t crc = 0xFFFF;
            for (uint16_t i = 0; i < len; ++i) {
                crc ^= data[i];
                for (int bit = 0; bit < 8; ++bit)
                    crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
            }
            QCOMPARE(ModbusLink::crc16(data.data(), len), crc);
        }
    }

    void requestFrames_data() {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("function");
        // "w:90" is added with addWord as 00 5A, and "b:1" with addByte as a single 01; an empty
        // string adds nothing after the function.
        QTest::addColumn<QString>("fields"); // b:xx byte, w:n word
        QTest::addColumn<QString>("expected");
        QTest::newRow("read input registers") << 1 << 4 << "w:0 w:1"
                                              << "01 04 00 00 00 01 CA 31";
        QTest::newRow("identify 1") << 1 << 17 << ""
                                    << "01 11 2C C0";
        QTest::newRow("identify 5") << 5 << 17 << ""
                                    << "05 11 EC C2";
        QTest::newRow("run") << 1 << 66 << "b:1"
                             << "01 42 01 60 D1";
        QTest::newRow("totalizer state") << 1 << 67 << "b:0"
                                         << "01 43 00 30 11";
        QTest::newRow("read configuration") << 1 << 3 << "w:0 w:90"
                                            << "01 03 00 00 00 5A F1 C5";
    }

    void requestFrames() {
        QFETCH(int, address);
        QFETCH(int, function);
        QFETCH(QString, fields);
        QFETCH(QString, expected);
        m_link->startFrame(uint8_t(address));
        m_link->addByte(uint8_t(function));
        for (const QString& f : fields.split(' ', Qt::SkipEmptyParts)) {
            const int value = f.mid(2).toInt();
            if (f.startsWith("b:"))
                m_link->addByte(uint8_t(value));
            else
                m_link->addWord(int16_t(value));
        }
        m_link->addCrc();
        QCOMPARE(hexText(txFrame(*m_link)), expected);
        // txLength must count every byte written, the two CRC bytes included.
        QCOMPARE(m_link->txLength, int(hexBytes(expected.toLatin1()).size()));
    }

    void startFrameRestartsTheBuffer() {
        m_link->startFrame(9);
        m_link->addWord(0x1234);
        // The second startFrame discards the word written earlier and leaves just the new address.
        m_link->startFrame(1);
        QCOMPARE(m_link->txLength, 1);
        QCOMPARE(m_link->txBuffer[0], uint8_t(1));
    }

    void addWordNegativeIsTwosComplement() {
        m_link->startFrame(1);
        // addWord stores a signed value as its two's-complement bits, high byte first: -2 becomes
        // FF FE.
        m_link->addWord(-2);
        QCOMPARE(hexText(txFrame(*m_link)), QString("01 FF FE"));
    }

    // Each case with both framings: the same code, and only a whole frame
    // of the implied length ends the read before the silence.
    void replyCheckCodes_data() { addReplyCheckCases(); }

    void replyCheckCodes() {
        QFETCH(QString, request);
        QFETCH(QString, reply);
        QFETCH(int, code);
        QFETCH(bool, wholeFrame);
        // Each framing runs against the same link, so the request is rebuilt and a reply queued
        // for each pass.
        for (const ReplyFraming framing : {ReplyFraming::ByLength, ReplyFraming::BySilence}) {
            m_link->setReplyFraming(framing);
            buildRequest(*m_link, request);
            QVERIFY(m_link->sendFrame());
            m_backend->queueReply(hexBytes(reply.toLatin1()));
            QCOMPARE(int(m_link->receiveReply()), code);
            QCOMPARE(m_link->rxLength, int(hexBytes(reply.toLatin1()).size()));
            // Only ByLength framing with a complete frame of the implied length stops before the
            // silence; BySilence always waits for it.
            const bool endedEarly = framing == ReplyFraming::ByLength && wholeFrame;
            QCOMPARE(m_link->lastReadEnd(), endedEarly ? ReadEnd::WholeFrame : ReadEnd::Silence);
        }
    }

    // Nothing arrived: the time-out ended the read, with either framing.
    void silentLineEndsAtTheTimeOut() {
        buildRequest(*m_link, "01 04 00 00 00 01");
        QVERIFY(m_link->sendFrame());
        // The reply check reads the stale byte at position 0, which is still zero here, hence
        // BadAddress rather than BadFrame.
        QCOMPARE(m_link->receiveReply(), ReplyCheck::BadAddress);
        QCOMPARE(m_link->lastReadEnd(), ReadEnd::TimeOut);
    }

    // Each expected value below 19200 equals 38,500,000 divided by the baud rate, rounded up (9600
    // gives 4010.4, so 4011; 110 gives exactly 350000); from 19200 on the value is a fixed 1750.
    void interFrameSilence_data() {
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("silenceUs");
        QTest::newRow("110") << 110 << 350000;
        QTest::newRow("1200") << 1200 << 32084;
        QTest::newRow("9600") << 9600 << 4011;
        QTest::newRow("14400") << 14400 << 2674;
        QTest::newRow("19200: fixed") << 19200 << 1750;
        QTest::newRow("115200: fixed") << 115200 << 1750;
    }

    void interFrameSilence() {
        QFETCH(int, baud);
        QFETCH(int, silenceUs);
        QCOMPARE(SerialPort::interFrameSilenceUs(baud), silenceUs);
    }

    // Every request waits for the silence of the line speed in use first.
    void sendFrameKeepsTheInterFrameSilence() {
        m_link->setBaudIndex(BaudRates::indexFromText("9600"));
        buildRequest(*m_link, "01 11");
        QVERIFY(m_link->sendFrame());
        QCOMPARE(m_backend->silenceWaits, 1);
        QCOMPARE(m_backend->lastSilenceUs, 4011);
        // The frame is resent unchanged after the speed changes, and the wait follows the new
        // speed, not the one in force when the frame was built.
        m_link->setBaudIndex(BaudRates::indexFromText("38400"));
        QVERIFY(m_link->sendFrame());
        QCOMPARE(m_backend->silenceWaits, 2);
        QCOMPARE(m_backend->lastSilenceUs, 1750);
    }

    void silenceBeforeAndAfterTheFirstReply() {
        // Nothing ever received: position 0 still holds 0.
        QCOMPARE(m_link->receiveReply(), ReplyCheck::BadAddress);
        m_backend->queueReply(withCrc(hexBytes("01 04 02 00 01")));
        QCOMPARE(m_link->receiveReply(), ReplyCheck::Ok);
        // Silence again: the old address is still there, the length is 0.
        QCOMPARE(m_link->receiveReply(), ReplyCheck::BadFrame);
        QCOMPARE(m_link->rxLength, 0);
    }

    void replyBufferIsZeroBeyondTheReply() {
        // Ten data bytes make a 15-byte reply; the next reply has only 7, so positions 7 to 14
        // show whether stale bytes survive.
        m_backend->queueReply(withCrc(hexBytes("01 03 0A 01 02 03 04 05 06 07 08 09 0A")));
        QCOMPARE(m_link->receiveReply(), ReplyCheck::Ok);
        const Bytes shorter = withCrc(hexBytes("01 04 02 AA BB"));
        m_backend->queueReply(shorter);
        QCOMPARE(m_link->receiveReply(), ReplyCheck::Ok);
        QCOMPARE(m_link->rxLength, int(shorter.size()));
        for (size_t i = 0; i < shorter.size(); ++i)
            QCOMPARE(m_link->replyBuffer[i], shorter[i]);
        for (int i = int(shorter.size()); i < ModbusLink::BufferSize; ++i)
            QCOMPARE(m_link->replyBuffer[i], uint8_t(0));
        // rxBuffer keeps the older, longer reply's tail.
        QCOMPARE(m_link->rxBuffer[10], uint8_t(0x08));
    }

    void overlongReplyIsCutAt256() {
        // 300 bytes of 0x01 are queued; the read keeps only the first 256 and the check rejects
        // them as a frame.
        Bytes longReply(300, 0x01);
        m_backend->queueReply(longReply);
        QCOMPARE(m_link->receiveReply(), ReplyCheck::BadFrame);
        QCOMPARE(m_link->rxLength, 256);
    }

    void sendFrameClearsThenWrites() {
        m_link->startFrame(1);
        m_link->addByte(17);
        m_link->addCrc();
        QVERIFY(m_link->sendFrame());
        QCOMPARE(m_backend->clearCount, 1);
        QCOMPARE(m_backend->written.size(), size_t(1));
        QCOMPARE(hexText(m_backend->written[0]), QString("01 11 2C C0"));
    }

    void shortWriteFailsTheSend() {
        // The scripted backend writes only 2 of the 4 bytes, and sendFrame reports that by
        // returning false rather than throwing.
        m_backend->shortWrite = 2;
        m_link->startFrame(1);
        m_link->addByte(17);
        m_link->addCrc();
        QVERIFY(!m_link->sendFrame());
    }

    void portOperationsOnAClosedPortRaise() {
        // After close the port cannot be cleared, so sendFrame throws PortError with ClearFailed
        // and an OS error code of 0 in its message.
        m_link->close();
        try {
            m_link->sendFrame();
            QFAIL("no EComPort");
        } catch (const PortError& e) {
            QCOMPARE(e.code(), int(PortError::ClearFailed));
            QCOMPARE(e.message(), QString("PurgeComm function failed (win error code: 0)"));
        }
    }
};

QTEST_GUILESS_MAIN(TestModbusLink)
#include "test_modbus_link.moc"
