// The line monitor's record of the line: the outcomes only a scripted line
// brings (a reply of another function, a request the port did not take), the
// ring's bound, the address filter, pausing, clearing and the text of the
// rows copied or saved.
#include "common/frames.h"
#include "common/scripted_backend.h"
#include "core/link/modbus_link.h"
#include "core/monitor/line_monitor_models.h"

#include <QtTest>

namespace {

// A link on a scripted line with the model attached while it lives.
struct ScriptedLine {
    // Points into the backend that link owns; it stays usable only while link lives.
    ScriptedBackend* backend;
    ModbusLink link;
    FrameTableModel& model;

    // backend is declared before link, so owned.get() is taken before link's constructor moves
    // owned away; with the members the other way round backend would be null.
    explicit ScriptedLine(FrameTableModel& m, std::unique_ptr<ScriptedBackend> owned =
                                                  std::make_unique<ScriptedBackend>())
        : backend(owned.get()), link(std::move(owned)), model(m) {
        link.open();
        // Paired with the detach in the destructor, so the model is attached only while this line
        // lives.
        FrameTrace::attach(&model);
    }
    ~ScriptedLine() { FrameTrace::detach(&model); }

    // A readings read of address a answered by reply (empty: silence).
    void readings(uint8_t a, const Bytes& reply) {
        // The reply is queued before the request goes out, so it is there when receiveReply reads.
        backend->queueReply(reply);
        link.startFrame(a);
        link.addByte(4);
        link.addWord(0);
        link.addWord(4);
        link.addCrc();
        // When sendFrame fails no read follows, so the log gets a sent row but no reply row.
        if (link.sendFrame())
            link.receiveReply();
    }
};

// A good reply of address 1 to the four-register read: function 4, eight data bytes, then the CRC.
const Bytes GoodReadings1 = withCrc(hexBytes("01 04 08 01 F4 00 00 00 00 13 88"));

QString outcomeOf(const FrameTableModel& m, int row) {
    return m.data(m.index(row, int(FrameColumn::Outcome)), Qt::DisplayRole).toString();
}

} // namespace

class TestFrameLog : public QObject {
    Q_OBJECT

private slots:
    void wrongFunctionAndSendFailureAreCounted() {
        FrameTableModel model;
        ScriptedLine line(model);
        // A function 3 reply to a function 4 request gives the "wrong function" row.
        line.readings(1, withCrc(hexBytes("01 03 08 01 F4 00 00 00 00 13 88")));
        // With shortWrite set to 3 the next request is not fully taken and is logged as "send
        // failed".
        line.backend->shortWrite = 3;
        line.readings(1, {});
        model.publish();

        // The request the port did not take has no reply row.
        QCOMPARE(model.rowCount(), 3);
        // Rows 0 and 1 are the first read, row 2 the unsent request.
        QCOMPARE(outcomeOf(model, 1), QStringLiteral("wrong function"));
        QCOMPARE(outcomeOf(model, 2), QStringLiteral("send failed"));
        QVERIFY(model.data(model.index(2, 0), FailureRole).toBool());
        const AddressCounters& c = model.log().counters().at(1);
        // Both reads count as transactions and failures, but only the first brought a reply.
        QCOMPARE(c.transactions, 2);
        QCOMPARE(c.failuresOf(FrameFailure::WrongFunction), 1);
        QCOMPARE(c.failuresOf(FrameFailure::SendFailed), 1);
        QCOMPARE(c.failureTotal(), 2);
        QCOMPARE(c.replies, 1);
    }

    void theRingKeepsTheLastFramesAndTheCountersAll() {
        // The ring holds 5 frames; four reads make 8, numbered 0 to 7, so frames 0 to 2 drop and
        // frame 3, the second reply, comes first.
        FrameTableModel model(5);
        ScriptedLine line(model);
        for (int i = 0; i < 4; ++i)
            line.readings(1, GoodReadings1);
        model.publish();
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.log().firstSequence(), uint64_t(3));
        // The oldest row left is the reply of the second transaction.
        QCOMPARE(model.frameAt(0).direction, FrameDirection::Received);
        // The counters are kept apart from the ring and still count all four reads.
        QCOMPARE(model.log().counters().at(1).transactions, 4);
        QCOMPARE(model.log().counters().at(1).replies, 4);
    }

    void filterPauseAndClear() {
        FrameTableModel model;
        ScriptedLine line(model);
        line.readings(1, GoodReadings1);
        line.readings(2, {});
        model.publish();
        // Each read adds two rows: the request and either its reply or a "no reply" row.
        QCOMPARE(model.rowCount(), 4);

        model.setAddressFilter(2);
        // The filter hides rows without dropping them, and rows of new frames follow it.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(outcomeOf(model, 1), QStringLiteral("no reply"));
        line.readings(1, GoodReadings1);
        line.readings(2, {});
        model.publish();
        QCOMPARE(model.rowCount(), 4);
        model.setAddressFilter(std::nullopt);
        QCOMPARE(model.rowCount(), 8);

        // Paused: nothing listed, everything counted.
        model.setPaused(true);
        line.readings(2, {});
        model.publish();
        QCOMPARE(model.rowCount(), 8);
        // The two frames of the paused read are counted as missed, while address 2's three silent
        // reads all reach the counters.
        QCOMPARE(model.framesMissedWhilePaused(), 2);
        QCOMPARE(model.log().counters().at(2).failuresOf(FrameFailure::NoReply), 3);
        model.setPaused(false);
        line.readings(1, GoodReadings1);
        model.publish();
        // Frames logged while paused never appear later: 8 rows plus the 2 of the new read.
        QCOMPARE(model.rowCount(), 10);

        model.clear();
        QCOMPARE(model.rowCount(), 0);
        // Clearing empties the counters as well as the rows.
        QVERIFY(model.log().counters().empty());
        line.readings(1, GoodReadings1);
        model.publish();
        QCOMPARE(model.rowCount(), 2);
    }

    void rowsArePublishedTogetherLater() {
        FrameTableModel model;
        ScriptedLine line(model);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        line.readings(1, GoodReadings1);
        line.readings(1, GoodReadings1);
        // Rows wait until publish; nothing here calls it, so the event loop run by QTRY_COMPARE
        // must, adding all four rows in a single insert.
        QCOMPARE(model.rowCount(), 0);
        QTRY_COMPARE(model.rowCount(), 4);
        QCOMPARE(inserted.count(), 1);
    }

    void copiedAndSavedText() {
        TracedFrame sent;
        // The same time goes on both frames; only hours, minutes, seconds and milliseconds reach
        // the text.
        sent.time = QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7, 42));
        sent.address = 5;
        sent.function = 17;
        sent.bytes = QByteArray::fromHex("0511C02C");
        TracedFrame reply = sent;
        reply.direction = FrameDirection::Received;
        // 0x91 is function 17 with the high bit set; the next byte, 02, is the exception code
        // shown as "exception 2".
        reply.bytes = QByteArray::fromHex("059102C0F1");
        reply.outcome = FrameOutcome::Exception;
        reply.replyTimeMs = 31;
        // The line ending passed in ends every line, the last one too, and the header row comes
        // first.
        QCOMPARE(framesAsText({&sent, &reply}, QStringLiteral("\r\n")),
                 QStringLiteral("Time\tDir\tAddress\tFunction\tLength\tBytes\tOutcome\r\n"
                                "09:05:07.042\tTX\t5\treport slave ID\t4\t05 11 C0 2C\tsent\r\n"
                                "09:05:07.042\tRX\t5\treport slave ID\t5\t05 91 02 C0 F1\t"
                                "exception 2\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestFrameLog)
#include "test_frame_log.moc"
