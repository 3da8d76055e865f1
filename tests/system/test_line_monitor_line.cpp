// The line monitor's tables against simulated controllers that misbehave in
// every way the simulator knows: the rows it lists and the counters it keeps
// per address for one run/stop command to each of them.
#include "common/sim_bridge.h"
#include "core/device/requests.h"
#include "core/link/baud_rates.h"
#include "core/link/modbus_link.h"
#include "core/monitor/line_monitor_models.h"

#include <QtTest>

namespace {
struct Faulty {
    uint8_t address;
    const char* fault; // as kestravo-sim's --fault names it
    const char* outcome;
    FrameFailure failure;
};

// Address 1 answers properly; the others each with one fault. A run/stop
// reply is 5 bytes: split, its first 2 bytes come alone (the rest 100 ms
// later, long after the read has ended on 20 ms of silence).
const Faulty Line[] = {
    {2, "silent", "no reply", FrameFailure::NoReply},
    {3, "bad-crc", "bad CRC", FrameFailure::BadCrc},
    {4, "wrong-address", "foreign address", FrameFailure::ForeignAddress},
    {5, "exception", "exception 4", FrameFailure::Exception},
    {6, "split", "short", FrameFailure::Short},
};

ControllerFault faultNamed(const char* name) {
    ControllerFault f;
    const QByteArray kind(name);
    f.silent = kind == "silent";
    f.badCrc = kind == "bad-crc";
    f.wrongAddress = kind == "wrong-address";
    f.exception = kind == "exception";
    if (kind == "split")
        f.splitMs = 100;
    return f;
}

QString cell(const QAbstractItemModel& model, int row, int column) {
    return model.data(model.index(row, column), Qt::DisplayRole).toString();
}
} // namespace

class TestLineMonitorLine : public QObject {
    Q_OBJECT

private slots:
    void rowsAndCountersForEveryFault() {
        SimBridge sim;
        QVERIFY(sim.isValid());
        sim.add(1);
        for (const Faulty& f : Line) {
            sim.add(f.address);
            auto guard = sim.lock();
            sim.line.setFault(f.address, faultNamed(f.fault));
        }
        ModbusLink link;
        link.setBaudIndex(BaudRates::indexFromText(QStringLiteral("19200")));
        link.setPortName(sim.portPath());
        link.open();

        FrameTableModel frames;
        AddressCountersModel counters(frames);
        FrameTrace::attach(&frames);
        QCOMPARE(sendRunStop(link, 1, true), RequestOutcome::Done);
        for (const Faulty& f : Line)
            QVERIFY(sendRunStop(link, f.address, true) != RequestOutcome::Done);
        FrameTrace::detach(&frames);
        frames.publish();

        // A request and its reply for each address, in order.
        QCOMPARE(frames.rowCount(), 12);
        const auto column = [](FrameColumn c) { return int(c); };
        QCOMPARE(cell(frames, 0, column(FrameColumn::Direction)), QStringLiteral("TX"));
        QVERIFY(cell(frames, 0, column(FrameColumn::Bytes)).startsWith(QLatin1String("01 42 01 ")));
        QCOMPARE(cell(frames, 0, column(FrameColumn::Outcome)), QStringLiteral("sent"));
        QCOMPARE(cell(frames, 1, column(FrameColumn::Direction)), QStringLiteral("RX"));
        QCOMPARE(cell(frames, 1, column(FrameColumn::Outcome)), QStringLiteral("ok"));
        QCOMPARE(cell(frames, 1, column(FrameColumn::Function)), QStringLiteral("run/stop"));
        QVERIFY(!frames.data(frames.index(1, 0), FailureRole).toBool());
        for (int i = 0; i < int(std::size(Line)); ++i) {
            const Faulty& f = Line[i];
            const int sent = 2 + 2 * i;
            const int reply = sent + 1;
            QCOMPARE(cell(frames, sent, column(FrameColumn::Address)), QString::number(f.address));
            QVERIFY(!frames.data(frames.index(sent, 0), FailureRole).toBool());
            // A reply is filed under the address asked, whoever answered.
            QCOMPARE(cell(frames, reply, column(FrameColumn::Address)), QString::number(f.address));
            QCOMPARE(cell(frames, reply, column(FrameColumn::Outcome)),
                     QString::fromLatin1(f.outcome));
            QVERIFY2(frames.data(frames.index(reply, 0), FailureRole).toBool(), f.fault);
        }
        QCOMPARE(cell(frames, 3, column(FrameColumn::Length)), QStringLiteral("0"));
        QCOMPARE(cell(frames, 11, column(FrameColumn::Length)), QStringLiteral("2"));

        QCOMPARE(counters.rowCount(), 6);
        for (int row = 0; row < counters.rowCount(); ++row) {
            const uint8_t address = counters.addressAt(row);
            QCOMPARE(address, uint8_t(row + 1));
            QCOMPARE(cell(counters, row, AddressCountersModel::Transactions), QStringLiteral("1"));
            const Faulty* f = nullptr;
            for (const Faulty& each : Line)
                if (each.address == address)
                    f = &each;
            QCOMPARE(cell(counters, row, AddressCountersModel::Failures),
                     f ? QStringLiteral("1") : QStringLiteral("0"));
            for (int kind = 0; kind < FrameFailureCount; ++kind) {
                const int c = AddressCountersModel::FirstFailureKind + kind;
                const bool counted = f && int(f->failure) == kind;
                QCOMPARE(cell(counters, row, c),
                         counted ? QStringLiteral("1") : QStringLiteral("0"));
                QCOMPARE(counters.data(counters.index(row, c), FailureRole).toBool(), counted);
            }
            // A silent slave has no reply time; every other one has.
            const QString last = cell(counters, row, AddressCountersModel::LastReply);
            QCOMPARE(last.isEmpty(), address == 2);
            QCOMPARE(cell(counters, row, AddressCountersModel::WorstReply), last);
        }
    }
};

QTEST_GUILESS_MAIN(TestLineMonitorLine)
#include "test_line_monitor_line.moc"
