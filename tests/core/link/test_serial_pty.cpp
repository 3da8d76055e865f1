// The link over a real serial port: the QSerialPort backend on a
// pseudo-terminal, with a peer on the other side answering as scripted.
// Timing margins are wide so that a loaded machine cannot break them.
#include "common/frames.h"
#include "common/pty_responder.h"
#include "common/reply_check_cases.h"
#include "core/link/baud_rates.h"
#include "core/link/modbus_link.h"
#include "core/link/port_error.h"
#include "core/link/port_list.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <system_error>
#include <thread>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(ReplyFraming)
Q_DECLARE_METATYPE(ReplyCheck)
Q_DECLARE_METATYPE(ReadEnd)

namespace {
const Bytes Request = hexBytes("01 04 00 00 00 01 CA 31");
// The readings: four input registers, a 13-byte reply.
const char* const ReadingsRequest = "01 04 00 00 00 04";
const Bytes Readings = withCrc(hexBytes("01 04 08 03 E8 00 00 42 C8 00 00"));
// Two data bytes more than the request implies: its CRC checks at 15 bytes,
// not at the 13 the request implies.
const Bytes LongReadings = withCrc(hexBytes("01 04 0A 03 E8 00 00 42 C8 00 00 00 00"));

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void buildReadRequest(ModbusLink& link) {
    link.startFrame(1);
    link.addByte(4);
    link.addWord(0);
    link.addWord(1);
    link.addCrc();
}
} // namespace

class TestSerialPty : public QObject {
    Q_OBJECT

    std::unique_ptr<PtyResponder> m_peer;
    std::unique_ptr<ModbusLink> m_link;

private slots:
    void init() {
        m_peer = std::make_unique<PtyResponder>();
        QVERIFY(m_peer->isValid());
        m_link = std::make_unique<ModbusLink>();
        m_link->setBaudIndex(BaudRates::indexFromText("19200"));
        m_link->setPortName(m_peer->portPath());
        m_link->open();
        QVERIFY(m_link->connected());
    }

    void cleanup() {
        m_link.reset();
        m_peer.reset();
    }

    void requestReachesTheLineByteExact() {
        buildReadRequest(*m_link);
        QVERIFY(m_link->sendFrame());
        QVERIFY(m_peer->waitForRequests(1, 2s));
        QCOMPARE(hexText(m_peer->requests()[0]), hexText(Request));
    }

    void answerAfter30msIsRead() {
        const Bytes reply = withCrc(hexBytes("01 04 02 12 34"));
        m_peer->setScript([&](const Bytes&) { return PtyAnswer{reply, 30}; });
        buildReadRequest(*m_link);
        QVERIFY(m_link->sendFrame());
        QCOMPARE(m_link->receiveReply(), ReplyCheck::Ok);
        QCOMPARE(hexText(Bytes(m_link->replyBuffer.begin(),
                               m_link->replyBuffer.begin() + m_link->rxLength)),
                 hexText(reply));
    }

    void gapEndsTheReplyAndTheRestIsDiscarded() {
        const Bytes reply = withCrc(hexBytes("01 04 02 12 34"));
        m_peer->setScript([&](const Bytes&) { return PtyAnswer{reply, 0, 3, 60}; });
        buildReadRequest(*m_link);
        QVERIFY(m_link->sendFrame());
        QCOMPARE(m_link->receiveReply(), ReplyCheck::BadFrame);
        QCOMPARE(m_link->rxLength, 3);
        // Let the second part arrive; the next transaction's clear drops it.
        std::this_thread::sleep_for(150ms);
        const Bytes second = withCrc(hexBytes("01 04 02 56 78"));
        m_peer->setScript([&](const Bytes&) { return PtyAnswer{second, 5}; });
        buildReadRequest(*m_link);
        QVERIFY(m_link->sendFrame());
        QCOMPARE(m_link->receiveReply(), ReplyCheck::Ok);
        QCOMPARE(m_link->rxLength, int(second.size()));
        QCOMPARE(m_link->replyBuffer[3], uint8_t(0x56));
    }

    void silentLineEndsAtTheTotalTimeout_data() {
        QTest::addColumn<int>("timeoutMs");
        QTest::newRow("normal 500 ms") << 500;
        QTest::newRow("search 100 ms") << 100;
    }

    void silentLineEndsAtTheTotalTimeout() {
        QFETCH(int, timeoutMs);
        m_link->setReadTotalTimeoutConstant(timeoutMs);
        buildReadRequest(*m_link);
        QVERIFY(m_link->sendFrame());
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(m_link->receiveReply(), ReplyCheck::BadAddress); // nothing ever received
        const qint64 elapsed = timer.elapsed();
        QVERIFY2(elapsed >= timeoutMs - 5, qPrintable(QString::number(elapsed)));
        QVERIFY2(elapsed < timeoutMs + 400, qPrintable(QString::number(elapsed)));
        QCOMPARE(m_link->rxLength, 0);
    }

    // Every reply-check case over the line, with both framings: the same
    // code and length, and only a whole frame ends the read before the
    // silence.
    void replyCheckCasesOverTheLine_data() { addReplyCheckCases(); }

    void replyCheckCasesOverTheLine() {
        QFETCH(QString, request);
        QFETCH(QString, reply);
        QFETCH(int, code);
        QFETCH(bool, wholeFrame);
        const Bytes bytes = hexBytes(qPrintable(reply));
        m_peer->setScript([&](const Bytes&) { return PtyAnswer{bytes}; });
        for (const ReplyFraming framing : {ReplyFraming::ByLength, ReplyFraming::BySilence}) {
            m_link->setReplyFraming(framing);
            buildRequest(*m_link, request);
            QVERIFY(m_link->sendFrame());
            QCOMPARE(int(m_link->receiveReply()), code);
            QCOMPARE(m_link->rxLength, int(bytes.size()));
            const bool endedEarly = framing == ReplyFraming::ByLength && wholeFrame;
            QCOMPARE(m_link->lastReadEnd(), endedEarly ? ReadEnd::WholeFrame : ReadEnd::Silence);
        }
    }

    // How replies that arrive in parts, or with more bytes than the request
    // implies, end with each framing.
    void replyEnds_data() {
        QTest::addColumn<ReplyFraming>("framing");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("splitAt"); // -1: in one piece
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<ReplyCheck>("code");
        QTest::addColumn<int>("length");
        QTest::addColumn<ReadEnd>("end");
        const auto both = [](const QString& name, const Bytes& reply, int splitAt, int gapMs,
                             ReplyCheck code, int length, ReadEnd byLengthEnd) {
            QTest::newRow(qPrintable(name + ", by length"))
                << ReplyFraming::ByLength << hexText(reply) << splitAt << gapMs << code << length
                << byLengthEnd;
            QTest::newRow(qPrintable(name + ", by silence"))
                << ReplyFraming::BySilence << hexText(reply) << splitAt << gapMs << code << length
                << ReadEnd::Silence;
        };
        both("split by a 10 ms gap", Readings, 5, 10, ReplyCheck::Ok, 13, ReadEnd::WholeFrame);
        both("exception", withCrc(hexBytes("01 84 02")), -1, 0, ReplyCheck::Ok, 5,
             ReadEnd::WholeFrame);
        // Not a whole frame at 13 bytes: the rest is read and the CRC checks
        // at the end, as it always did.
        both("CRC fails at the implied length, the rest 10 ms later", LongReadings, 13, 10,
             ReplyCheck::Ok, 15, ReadEnd::Silence);
        both("CRC fails at the implied length, the rest at once", LongReadings, -1, 0,
             ReplyCheck::Ok, 15, ReadEnd::Silence);
        // More bytes than the frame: refused, as it always was.
        both("stray bytes right after the reply", Readings + hexBytes("55 AA"), -1, 0,
             ReplyCheck::BadFrame, 15, ReadEnd::Silence);
    }

    void replyEnds() {
        QFETCH(ReplyFraming, framing);
        QFETCH(QString, reply);
        QFETCH(int, splitAt);
        QFETCH(int, gapMs);
        QFETCH(ReplyCheck, code);
        QFETCH(int, length);
        QFETCH(ReadEnd, end);
        QVERIFY(!ModbusLink::crcMatches(LongReadings.data(), 13));
        const Bytes bytes = hexBytes(qPrintable(reply));
        m_peer->setScript([&](const Bytes&) { return PtyAnswer{bytes, 0, splitAt, gapMs}; });
        m_link->setReplyFraming(framing);
        // A gap shorter than the silence needs the peer's thread to wake in
        // time, and a loaded machine may stretch it past the silence: a read
        // that ended at the gap with the first part alone is tried again
        // (its late part arrives meanwhile and the next request clears it).
        // A link that cuts every such reply fails all the tries.
        for (int attempt = 1;; ++attempt) {
            buildRequest(*m_link, ReadingsRequest);
            QVERIFY(m_link->sendFrame());
            m_link->receiveReply();
            const bool cutAtTheGap = gapMs > 0 && m_link->rxLength == splitAt &&
                                     m_link->lastReadEnd() == ReadEnd::Silence;
            if (!cutAtTheGap)
                break;
            if (attempt == 10)
                QFAIL("every try ended at the gap");
            std::this_thread::sleep_for(100ms);
        }
        QCOMPARE(m_link->checkReply(), code);
        QCOMPARE(m_link->rxLength, length);
        QCOMPARE(m_link->lastReadEnd(), end);
        QCOMPARE(hexText(Bytes(m_link->replyBuffer.begin(), m_link->replyBuffer.begin() + length)),
                 hexText(Bytes(bytes.begin(), bytes.begin() + length)));
    }

    // Bytes that come after a reply has ended are thrown away before the
    // next request: the next reply is read clean.
    void strayBytesAfterAReplyAreCleared_data() {
        QTest::addColumn<ReplyFraming>("framing");
        QTest::newRow("by length") << ReplyFraming::ByLength;
        QTest::newRow("by silence") << ReplyFraming::BySilence;
    }

    void strayBytesAfterAReplyAreCleared() {
        QFETCH(ReplyFraming, framing);
        m_link->setReplyFraming(framing);
        const Bytes withStray = Readings + hexBytes("55 AA 55");
        m_peer->setScript([&](const Bytes&) { return PtyAnswer{withStray, 0, 13, 60}; });
        buildRequest(*m_link, ReadingsRequest);
        QVERIFY(m_link->sendFrame());
        QCOMPARE(m_link->receiveReply(), ReplyCheck::Ok);
        QCOMPARE(m_link->rxLength, 13);
        std::this_thread::sleep_for(150ms); // the stray bytes arrive
        const Bytes second = withCrc(hexBytes("01 04 08 00 01 00 02 00 03 00 04"));
        m_peer->setScript([&](const Bytes&) { return PtyAnswer{second}; });
        buildRequest(*m_link, ReadingsRequest);
        QVERIFY(m_link->sendFrame());
        QCOMPARE(m_link->receiveReply(), ReplyCheck::Ok);
        QCOMPARE(hexText(Bytes(m_link->replyBuffer.begin(), m_link->replyBuffer.begin() + 13)),
                 hexText(second));
    }

    void baudChangeWhileOpenKeepsTheLine() {
        for (const char* text : {"Custom", "9600", "38400", "115200"}) {
            m_link->setBaudIndex(BaudRates::indexFromText(text));
            QVERIFY(m_link->connected());
        }
    }

    // A port that cannot be opened raises code 1 with the port library's
    // number and the system's reason, and stays closed.
    void openFailureNamesTheSystemsReason_data() {
        QTest::addColumn<QString>("port"); // "file": a plain file; "busy": the link's own port
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("systemError");
        QTest::newRow("missing device") << "/dev/kestravo-no-such-port" << 1 << ENOENT;
        QTest::newRow("not a serial port") << "file" << 7 << ENOTTY;
        QTest::newRow("busy") << "busy" << 2 << EBUSY;
    }

    void openFailureNamesTheSystemsReason() {
        QFETCH(QString, port);
        QFETCH(int, number);
        QFETCH(int, systemError);
        QTemporaryFile file;
        if (port == "file") {
            QVERIFY(file.open());
            port = file.fileName();
        } else if (port == "busy") {
            port = m_peer->portPath();
        }
        const QString reason = QString::fromStdString(std::generic_category().message(systemError));
        ModbusLink other;
        other.setPortName(port);
        try {
            other.open();
            QFAIL("no EComPort");
        } catch (const PortError& e) {
            QCOMPARE(e.code(), 1);
            QCOMPARE(e.systemError(), number);
            QCOMPARE(e.reason(), reason);
            QCOMPARE(e.message(), QString("Unable to open com port (win error code: %1): %2")
                                      .arg(number)
                                      .arg(reason));
        }
        QVERIFY(!other.connected());
    }

    void vanishedDeviceClosesThePort() {
        m_peer->hangUp();
        bool raised = false;
        try {
            buildReadRequest(*m_link);
            if (m_link->sendFrame())
                m_link->receiveReply();
        } catch (const PortError&) {
            raised = true;
        }
        QVERIFY(raised);
        QVERIFY(!m_link->connected());
        // Later senders test the port first and find it closed: no further error.
    }

    // The port tells its owner once that it closed itself, with the error
    // that found the device gone; later transactions find it closed. The
    // device may vanish between two transactions or while a read waits for
    // its reply.
    void vanishedDeviceIsReportedOnce_data() {
        QTest::addColumn<bool>("whileReading");
        QTest::addColumn<int>("code");
        QTest::newRow("between transactions") << false << int(PortError::ClearFailed);
        QTest::newRow("while a read waits") << true << int(PortError::ReadFailed);
    }

    void vanishedDeviceIsReportedOnce() {
        QFETCH(bool, whileReading);
        QFETCH(int, code);
        QStringList losses;
        m_link->setLossHandler([&](const PortError& e) { losses << e.message(); });
        if (whileReading) {
            m_peer->setScript([this](const std::vector<uint8_t>&) {
                m_peer->hangUpFromScript();
                return PtyAnswer{};
            });
        } else {
            m_peer->hangUp();
        }
        QStringList raised;
        for (int i = 0; i < 3; ++i) {
            if (!m_link->connected()) // as every sender tests first
                continue;
            try {
                buildReadRequest(*m_link);
                if (m_link->sendFrame())
                    m_link->receiveReply();
            } catch (const PortError& e) {
                raised << e.message();
            }
        }
        QCOMPARE(raised.size(), 1);
        QCOMPARE(losses, raised);
        QVERIFY(!m_link->connected());
        // The program's words and number, and the system's reason.
        QVERIFY2(
            losses[0].startsWith(PortError::codeText(code) + " (win error code: 6): ") &&
                losses[0].endsWith(QString::fromStdString(std::generic_category().message(EIO))),
            qPrintable(losses[0]));
    }

    // Closing, and failing to open or to reopen under another name, are not
    // losses: the operator did those.
    void operatorsCloseAndFailedOpensAreNoLoss() {
        int losses = 0;
        m_link->setLossHandler([&](const PortError&) { ++losses; });
        m_link->close();
        m_link->open();
        QVERIFY_THROWS_EXCEPTION(PortError, m_link->setPortName("/dev/kestravo-no-such-port"));
        QVERIFY(!m_link->connected());
        QVERIFY_THROWS_EXCEPTION(PortError, m_link->open());
        QCOMPARE(losses, 0);
    }

    // An adapter unplugged and plugged in again comes back under the same
    // name: the port opens again with the same settings, and not before.
    void reopensWhenTheSameNameIsServedAgain() {
        QTemporaryDir dir;
        const QString name = dir.filePath("line");
        QVERIFY(m_peer->linkAs(name));
        m_link->close();
        m_link->setPortName(name);
        m_link->setBaudIndex(BaudRates::indexFromText("38400"));
        m_link->open();
        m_peer->hangUp();
        QVERIFY_THROWS_EXCEPTION(PortError, {
            buildReadRequest(*m_link);
            if (m_link->sendFrame())
                m_link->receiveReply();
        });
        QVERIFY(!m_link->connected());
        QVERIFY(!m_link->reopenIfPresent());
        QVERIFY(!m_link->connected());

        PtyResponder back([](const std::vector<uint8_t>&) {
            return PtyAnswer{withCrc(hexBytes("01 04 02 00 07")), 0, -1, 0};
        });
        QVERIFY(back.linkAs(name));
        QVERIFY(m_link->reopenIfPresent());
        QVERIFY(m_link->connected());
        QCOMPARE(m_link->portName(), name);
        QCOMPARE(m_link->baudIndex(), BaudRates::indexFromText("38400"));
        QVERIFY(m_link->reopenIfPresent()); // open already: nothing to do
        buildReadRequest(*m_link);
        QVERIFY(m_link->sendFrame());
        QCOMPARE(m_link->receiveReply(), ReplyCheck::Ok);
        QCOMPARE(back.requests().size(), size_t(1));
    }

    void portPresence_data() {
        QTest::addColumn<QString>("name"); // "FILE": a plain file; "DANGLING": a link to nothing
        QTest::addColumn<bool>("present");
        QTest::newRow("name under /dev") << "null" << true;
        QTest::newRow("path") << "FILE" << true;
        QTest::newRow("missing") << "/dev/kestravo-no-such-port" << false;
        QTest::newRow("missing under /dev") << "kestravo-no-such-port" << false;
        QTest::newRow("link to nothing") << "DANGLING" << false;
        QTest::newRow("empty") << "" << false;
    }

    void portPresence() {
        QFETCH(QString, name);
        QFETCH(bool, present);
        QTemporaryDir dir;
        if (name == "FILE") {
            name = dir.filePath("file");
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (name == "DANGLING") {
            name = dir.filePath("link");
            QVERIFY(QFile::link(dir.filePath("nothing"), name));
        }
        QCOMPARE(portPresent(name), present);
    }
};

QTEST_GUILESS_MAIN(TestSerialPty)
#include "test_serial_pty.moc"
