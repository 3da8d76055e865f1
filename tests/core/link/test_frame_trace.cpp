// The frame trace: how each reply is judged, the reply lengths the requests
// imply, and what an attached observer sees of a transaction.
#include "common/frames.h"
#include "common/scripted_backend.h"
#include "core/link/frame_lengths.h"
#include "core/link/frame_trace.h"
#include "core/link/modbus_link.h"

#include <QtTest>

namespace {
// Checks the frame trace from three sides: the reply length expected from a request alone or from
// a request plus the first reply bytes, the outcome FrameTrace::judgeReply gives each reply to one
// fixed read request, and the frames an observer receives during real exchanges through a
// ModbusLink over a scripted backend. The length tables turn hex text into bytes with hexBytes,
// while the outcome table goes through replyBytes, which appends the CRC unless a row starts with
// raw:. Recorder is attached with the static FrameTrace::attach only in the observer test and
// detached before the checks, so it holds just the frames of that test's two transactions.
struct Recorder : FrameObserver {
    QList<TracedFrame> frames;
    void frameTraced(const TracedFrame& frame) override { frames << frame; }
};

// "raw:" replies are taken as they stand; the others get the controllers' CRC.
Bytes replyBytes(const QString& text) {
    // mid(4) drops the four-character prefix, so a row of just "raw:" gives an empty reply.
    return text.startsWith(QLatin1String("raw:")) ? hexBytes(qPrintable(text.mid(4)))
                                                  : withCrc(hexBytes(qPrintable(text)));
}
} // namespace

class TestFrameTrace : public QObject {
    Q_OBJECT

private slots:
    // Lengths count the whole reply including its two CRC bytes: a register read answers with
    // address, function and byte count, then two bytes per register, so 4 registers give 3 + 8 + 2
    // = 13 and 90 give 3 + 180 + 2 = 185. A length of 0 means it cannot be told from what is
    // given.
    void expectedLengths_data() {
        QTest::addColumn<QString>("request"); // without CRC
        QTest::addColumn<QString>("reply");   // its first bytes
        QTest::addColumn<int>("length");
        QTest::newRow("readings") << "01 04 00 00 00 04"
                                  << "01 04" << 13;
        QTest::newRow("configuration") << "01 03 00 00 00 5A"
                                       << "01 03" << 185;
        QTest::newRow("write") << "01 10 00 00 00 01 02 01 F4"
                               << "01 10" << 8;
        // The identification reply's length comes from its third byte: 06 gives 3 + 6 + 2 = 11,
        // and with only two bytes seen the length is still 0.
        QTest::newRow("identification") << "05 11"
                                        << "05 11 06" << 11;
        QTest::newRow("identification, count unknown yet") << "05 11"
                                                           << "05 11" << 0;
        QTest::newRow("run/stop") << "01 42 01"
                                  << "01 42" << 5;
        QTest::newRow("totalizer") << "01 43 00"
                                   << "01 43" << 5;
        // A reply whose function has the high bit set (0x83 for a 0x03 request) is taken as a
        // 5-byte exception, whatever the request asked for.
        QTest::newRow("exception") << "01 03 00 00 00 5A"
                                   << "01 83" << 5;
        // The reply's function differs from the request's, so no length is expected.
        QTest::newRow("another function") << "01 04 00 00 00 04"
                                          << "01 03" << 0;
        QTest::newRow("unknown function") << "01 07"
                                          << "01 07" << 0;
        // With only the address byte seen, even a request of known shape yields 0.
        QTest::newRow("one byte so far") << "01 04 00 00 00 04"
                                         << "01" << 0;
    }
    // What the request alone says of its reply's length, before any byte.
    void impliedLengths_data() {
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("length");
        QTest::newRow("read 4 input registers") << "01 04 00 00 00 04" << 13;
        QTest::newRow("read 90 holding registers") << "01 03 00 00 00 5A" << 185;
        // Four bytes stop before the quantity field, so no length can be derived.
        QTest::newRow("read, quantity missing") << "01 03 00 00" << 0;
        QTest::newRow("write") << "01 10 00 00 00 02 04 00 01 00 02" << 8;
        QTest::newRow("run/stop") << "01 42 01" << 5;
        QTest::newRow("totalizer") << "01 43 00" << 5;
        // Identification is 0 here because its length depends on a count byte that only the reply
        // carries.
        QTest::newRow("identification") << "05 11" << 0;
        QTest::newRow("unknown function") << "01 07" << 0;
    }
    void impliedLengths() {
        QFETCH(QString, request);
        QFETCH(int, length);
        const Bytes q = hexBytes(qPrintable(request));
        // The helpers take a pointer and an int count, so the byte vector's size is narrowed
        // explicitly.
        QCOMPARE(impliedReplyLength(q.data(), int(q.size())), length);
    }

    void expectedLengths() {
        QFETCH(QString, request);
        QFETCH(QString, reply);
        QFETCH(int, length);
        const Bytes q = hexBytes(qPrintable(request));
        const Bytes r = hexBytes(qPrintable(reply));
        QCOMPARE(expectedReplyLength(q.data(), int(q.size()), r.data(), int(r.size())), length);
    }

    // Every row is judged as the answer to the 4-register read of input registers built in
    // replyOutcomes.
    void replyOutcomes_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<FrameOutcome>("outcome");
        QTest::newRow("readings") << "01 04 08 01 F4 00 00 00 00 13 88" << FrameOutcome::Ok;
        QTest::newRow("nothing") << "raw:" << FrameOutcome::NoReply;
        QTest::newRow("two bytes") << "raw:01 04" << FrameOutcome::Short;
        // These bytes carry their CRC in a different byte order from the one withCrc writes, and
        // the judge rejects them as BadCrc.
        QTest::newRow("standard CRC order") << "raw:01 04 02 00 00 B9 30" << FrameOutcome::BadCrc;
        // The byte count 04 promises four data bytes but only two follow, so the reply is Short
        // even though withCrc gives it a valid CRC.
        QTest::newRow("cut short") << "01 04 04 01 F4 00 00" << FrameOutcome::Short;
        QTest::newRow("other slave")
            << "02 04 08 01 F4 00 00 00 00 13 88" << FrameOutcome::ForeignAddress;
        // Address 0 is not accepted as a reply from slave 1; it is judged ForeignAddress like any
        // other address.
        QTest::newRow("address 0")
            << "00 04 08 01 F4 00 00 00 00 13 88" << FrameOutcome::ForeignAddress;
        QTest::newRow("exception") << "01 84 02" << FrameOutcome::Exception;
        QTest::newRow("other function")
            << "01 03 08 01 F4 00 00 00 00 13 88" << FrameOutcome::WrongFunction;
    }
    void replyOutcomes() {
        QFETCH(QString, reply);
        QFETCH(FrameOutcome, outcome);
        // The request gets its CRC too, so the judge sees exactly the frame the link would send.
        const Bytes request = withCrc(hexBytes("01 04 00 00 00 04"));
        const Bytes r = replyBytes(reply);
        QCOMPARE(
            FrameTrace::judgeReply(request.data(), int(request.size()), r.data(), int(r.size())),
            outcome);
    }

    void observerSeesRequestAndReply() {
        auto owned = std::make_unique<ScriptedBackend>();
        // The raw pointer stays usable after the move because the link now owns the backend and
        // lives to the end of the test.
        ScriptedBackend* backend = owned.get();
        ModbusLink link(std::move(owned));
        link.open();
        Recorder recorder;
        FrameTrace::attach(&recorder);
        // Replies are consumed in queue order: the first transaction gets the exception, the
        // second an empty reply, which the link reads as silence.
        backend->queueReply(withCrc(hexBytes("01 84 02")));
        backend->queueReply({});
        // Both passes send the same read of 4 input registers from slave 1, so each yields one
        // sent and one received frame.
        for (int i = 0; i < 2; ++i) {
            link.startFrame(1);
            link.addByte(4);
            link.addWord(0);
            link.addWord(4);
            link.addCrc();
            QVERIFY(link.sendFrame());
            link.receiveReply();
        }
        FrameTrace::detach(&recorder);
        // With its only observer detached, the trace reports itself inactive.
        QVERIFY(!FrameTrace::active());

        // Order is sent, exception, sent, no reply; only the first two and the last are checked in
        // detail.
        QCOMPARE(recorder.frames.size(), 4);
        const TracedFrame& sent = recorder.frames[0];
        QCOMPARE(sent.direction, FrameDirection::Sent);
        QCOMPARE(sent.outcome, FrameOutcome::Sent);
        QCOMPARE(hexText(Bytes(sent.bytes.begin(), sent.bytes.end())),
                 QStringLiteral("01 04 00 00 00 04 C9 F1"));
        // Sent frames carry -1 as their reply time; received frames carry the measured time, zero
        // or more.
        QCOMPARE(sent.replyTimeMs, -1);
        const TracedFrame& exception = recorder.frames[1];
        QCOMPARE(exception.direction, FrameDirection::Received);
        QCOMPARE(exception.outcome, FrameOutcome::Exception);
        QCOMPARE(exception.address, uint8_t(1));
        QCOMPARE(exception.function, uint8_t(4));
        QVERIFY(exception.replyTimeMs >= 0);
        QCOMPARE(exception.readEnd, ReadEnd::WholeFrame);
        QCOMPARE(recorder.frames[3].outcome, FrameOutcome::NoReply);
        // An empty read is reported as NoReply ended by the time-out, yet still carries a valid
        // timestamp.
        QCOMPARE(recorder.frames[3].readEnd, ReadEnd::TimeOut);
        QVERIFY(recorder.frames[3].bytes.isEmpty());
        QVERIFY(recorder.frames[3].time.isValid());
    }
};

QTEST_GUILESS_MAIN(TestFrameTrace)
#include "test_frame_trace.moc"
