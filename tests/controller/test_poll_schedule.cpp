// Where the poll schedule puts the controller windows' ticks: which slot a
// timer takes, when its first and later ticks fall due, and that a stopped
// timer gives its slot back. The schedule's clock is set by hand.
#include "controller/poll_schedule.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace {
constexpr int Period = 1500;
constexpr int Slots = 10;

struct Fixture {
    int64_t now = 0;
    PollSchedule schedule{Period, Slots, [this] { return now; }};
    std::vector<std::unique_ptr<QTimer>> timers;

    QTimer* started() {
        timers.push_back(std::make_unique<QTimer>());
        schedule.start(timers.back().get());
        return timers.back().get();
    }
};
} // namespace

class TestPollSchedule : public QObject {
    Q_OBJECT

private slots:
    // Each new timer takes the free slot farthest from the taken ones: two
    // windows poll half a period apart, ten fill every slot, an eleventh
    // shares one.
    void slotsSpreadOverThePeriod() {
        Fixture f;
        const std::vector<int> expected{0, 5, 2, 7, 1, 3, 4, 6, 8, 9, 0};
        for (size_t i = 0; i < expected.size(); ++i)
            QCOMPARE(f.schedule.slotOf(f.started()), expected[i]);
    }

    // A stopped or deleted timer frees its slot; a restarted one takes a
    // slot anew.
    void stoppedTimersGiveTheirSlotsBack() {
        Fixture f;
        for (int i = 0; i < Slots; ++i)
            f.started();
        f.timers[3]->stop();
        f.timers[8].reset();
        QCOMPARE(f.schedule.slotOf(f.timers[3].get()), -1);
        QCOMPARE(f.schedule.slotOf(f.started()), 7); // timer 3's slot
        QCOMPARE(f.schedule.slotOf(f.started()), 8); // the deleted timer's
        f.schedule.start(f.timers[0].get());
        QCOMPARE(f.schedule.slotOf(f.timers[0].get()), 0);
    }

    // The first tick falls on the slot's first time at least half a period
    // away, and so does each tick after the one before.
    void ticksFallOnTheirSlot_data() {
        QTest::addColumn<int>("startAt");
        QTest::addColumn<int>("tickEndsAt"); // when a tick finished
        QTest::addColumn<int>("firstDelay");
        QTest::addColumn<int>("nextDelay");
        // The second timer's slot 5 lies at 750 ms into each period.
        QTest::newRow("at the origin") << 0 << 780 << 750 << 1470;
        QTest::newRow("mid-period") << 1000 << 2280 << 1250 << 1470;
        QTest::newRow("just before the slot") << 1400 << 2290 << 850 << 1460;
        QTest::newRow("a tick 900 ms late") << 0 << 1680 << 750 << 2070;
        QTest::newRow("a tick a period late") << 0 << 2300 << 750 << 1450;
    }

    void ticksFallOnTheirSlot() {
        QFETCH(int, startAt);
        QFETCH(int, tickEndsAt);
        QFETCH(int, firstDelay);
        QFETCH(int, nextDelay);
        Fixture f;
        f.now = startAt;
        f.started(); // slot 0
        QTimer* timer = f.started();
        QCOMPARE(f.schedule.slotOf(timer), 5);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
        QCOMPARE(timer->interval(), firstDelay);
        f.now = tickEndsAt;
        f.schedule.aimNextTick(timer);
        QCOMPARE(timer->interval(), nextDelay);
        QCOMPARE((tickEndsAt + nextDelay) % Period, 750);
        QVERIFY(nextDelay >= Period / 2);
    }

    // A tick that stopped its timer (the window disconnected) leaves it
    // stopped and frees the slot.
    void aTickThatStoppedItsTimerFreesTheSlot() {
        Fixture f;
        QTimer* timer = f.started();
        timer->stop();
        f.schedule.aimNextTick(timer);
        QVERIFY(!timer->isActive());
        QCOMPARE(f.schedule.slotOf(timer), -1);
        QCOMPARE(f.schedule.slotOf(f.started()), 0);
    }

    // With the real clock the timers run: each ticks, on its own slot.
    void timersTickOnTheRealClock() {
        PollSchedule schedule(400, 4);
        QTimer first;
        QTimer second;
        int firstTicks = 0;
        int secondTicks = 0;
        connect(&first, &QTimer::timeout, [&] { ++firstTicks; });
        connect(&second, &QTimer::timeout, [&] { ++secondTicks; });
        schedule.start(&first);
        schedule.start(&second);
        QTRY_VERIFY_WITH_TIMEOUT(firstTicks >= 2 && secondTicks >= 2, 10000);
        QCOMPARE(schedule.slotOf(&first), 0);
        QCOMPARE(schedule.slotOf(&second), 2);
    }
};

QTEST_GUILESS_MAIN(TestPollSchedule)
#include "test_poll_schedule.moc"
