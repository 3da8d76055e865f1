// The frame layer and reply check of the Modbus link, byte for byte.
#include "common/frames.h"
#include "common/reply_check_cases.h"
#include "common/scripted_backend.h"
#include "core/link/baud_rates.h"
#include "core/link/modbus_link.h"
#include "core/link/port_error.h"

#include <QtTest>

class TestModbusLink : public QObject {
    Q_OBJECT

    ScriptedBackend* backend = nullptr;
    std::unique_ptr<ModbusLink> link;

private slots:
    void init() { link = openScriptedLink(backend); }

    void buffersAreZeroAtCreation() {
        ModbusLink fresh(std::make_unique<ScriptedBackend>());
        QCOMPARE(fresh.RxLength, 0);
        QCOMPARE(fresh.TxLength, 0);
        for (int i = 0; i < ModbusLink::BufferSize; ++i) {
            QCOMPARE(fresh.TxBuffer[i], uint8_t(0));
            QCOMPARE(fresh.RxBuffer[i], uint8_t(0));
            QCOMPARE(fresh.ReplyBuffer[i], uint8_t(0));
        }
    }

    void crcKnownAnswer() {
        const Bytes data = hexBytes("01 04 00 00 00 01");
        QCOMPARE(ModbusLink::crc16(data.data(), 6), uint16_t(0xCA31));
    }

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
        link->startFrame(uint8_t(address));
        link->addByte(uint8_t(function));
        for (const QString& f : fields.split(' ', Qt::SkipEmptyParts)) {
            const int value = f.mid(2).toInt();
            if (f.startsWith("b:"))
                link->addByte(uint8_t(value));
            else
                link->addWord(int16_t(value));
        }
        link->addCrc();
        QCOMPARE(hexText(txFrame(*link)), expected);
        QCOMPARE(link->TxLength, int(hexBytes(expected.toLatin1()).size()));
    }

    void startFrameRestartsTheBuffer() {
        link->startFrame(9);
        link->addWord(0x1234);
        link->startFrame(1);
        QCOMPARE(link->TxLength, 1);
        QCOMPARE(link->TxBuffer[0], uint8_t(1));
    }

    void addWordNegativeIsTwosComplement() {
        link->startFrame(1);
        link->addWord(-2);
        QCOMPARE(hexText(txFrame(*link)), QString("01 FF FE"));
    }

    // Each case with both framings: the same code, and only a whole frame
    // of the implied length ends the read before the silence.
    void replyCheckCodes_data() { addReplyCheckCases(); }

    void replyCheckCodes() {
        QFETCH(QString, request);
        QFETCH(QString, reply);
        QFETCH(int, code);
        QFETCH(bool, wholeFrame);
        for (const ReplyFraming framing : {ReplyFraming::ByLength, ReplyFraming::BySilence}) {
            link->setReplyFraming(framing);
            buildRequest(*link, request);
            QVERIFY(link->sendFrame());
            backend->queueReply(hexBytes(reply.toLatin1()));
            QCOMPARE(int(link->receiveReply()), code);
            QCOMPARE(link->RxLength, int(hexBytes(reply.toLatin1()).size()));
            const bool endedEarly = framing == ReplyFraming::ByLength && wholeFrame;
            QCOMPARE(link->lastReadEnd(), endedEarly ? ReadEnd::WholeFrame : ReadEnd::Silence);
        }
    }

    // Nothing arrived: the time-out ended the read, with either framing.
    void silentLineEndsAtTheTimeOut() {
        buildRequest(*link, "01 04 00 00 00 01");
        QVERIFY(link->sendFrame());
        QCOMPARE(link->receiveReply(), ReplyCheck::BadAddress);
        QCOMPARE(link->lastReadEnd(), ReadEnd::TimeOut);
    }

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
        link->setBaudIndex(BaudRates::indexFromText("9600"));
        buildRequest(*link, "01 11");
        QVERIFY(link->sendFrame());
        QCOMPARE(backend->silenceWaits, 1);
        QCOMPARE(backend->lastSilenceUs, 4011);
        link->setBaudIndex(BaudRates::indexFromText("38400"));
        QVERIFY(link->sendFrame());
        QCOMPARE(backend->silenceWaits, 2);
        QCOMPARE(backend->lastSilenceUs, 1750);
    }

    void silenceBeforeAndAfterTheFirstReply() {
        // Nothing ever received: position 0 still holds 0.
        QCOMPARE(link->receiveReply(), ReplyCheck::BadAddress);
        backend->queueReply(withCrc(hexBytes("01 04 02 00 01")));
        QCOMPARE(link->receiveReply(), ReplyCheck::Ok);
        // Silence again: the old address is still there, the length is 0.
        QCOMPARE(link->receiveReply(), ReplyCheck::BadFrame);
        QCOMPARE(link->RxLength, 0);
    }

    void replyBufferIsZeroBeyondTheReply() {
        backend->queueReply(withCrc(hexBytes("01 03 0A 01 02 03 04 05 06 07 08 09 0A")));
        QCOMPARE(link->receiveReply(), ReplyCheck::Ok);
        const Bytes shorter = withCrc(hexBytes("01 04 02 AA BB"));
        backend->queueReply(shorter);
        QCOMPARE(link->receiveReply(), ReplyCheck::Ok);
        QCOMPARE(link->RxLength, int(shorter.size()));
        for (size_t i = 0; i < shorter.size(); ++i)
            QCOMPARE(link->ReplyBuffer[i], shorter[i]);
        for (int i = int(shorter.size()); i < ModbusLink::BufferSize; ++i)
            QCOMPARE(link->ReplyBuffer[i], uint8_t(0));
        // RxBuffer keeps the older, longer reply's tail.
        QCOMPARE(link->RxBuffer[10], uint8_t(0x08));
    }

    void overlongReplyIsCutAt256() {
        Bytes longReply(300, 0x01);
        backend->queueReply(longReply);
        QCOMPARE(link->receiveReply(), ReplyCheck::BadFrame);
        QCOMPARE(link->RxLength, 256);
    }

    void sendFrameClearsThenWrites() {
        link->startFrame(1);
        link->addByte(17);
        link->addCrc();
        QVERIFY(link->sendFrame());
        QCOMPARE(backend->clearCount, 1);
        QCOMPARE(backend->written.size(), size_t(1));
        QCOMPARE(hexText(backend->written[0]), QString("01 11 2C C0"));
    }

    void shortWriteFailsTheSend() {
        backend->shortWrite = 2;
        link->startFrame(1);
        link->addByte(17);
        link->addCrc();
        QVERIFY(!link->sendFrame());
    }

    void portOperationsOnAClosedPortRaise() {
        link->close();
        try {
            link->sendFrame();
            QFAIL("no EComPort");
        } catch (const PortError& e) {
            QCOMPARE(e.code(), int(PortError::ClearFailed));
            QCOMPARE(e.message(), QString("PurgeComm function failed (win error code: 0)"));
        }
    }
};

QTEST_GUILESS_MAIN(TestModbusLink)
#include "test_modbus_link.moc"
