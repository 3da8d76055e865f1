// Where the poll schedule puts the controller windows' ticks: which slot a
// timer takes, when its first and later ticks fall due, and that a stopped
// timer gives its slot back. The schedule's clock is set by hand.
#include "core/session/poll_schedule.h"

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

    // A timer at a slower pace ticks on its slot every few periods, and
    // back at the normal pace every period again.
    void slowerPaceKeepsTheSlot_data() {
        QTest::addColumn<int>("periods");
        QTest::addColumn<int>("tickEndsAt");
        QTest::addColumn<int>("nextDelay");
        // Slot 0 lies at 0 ms into each period.
        QTest::newRow("normal pace") << 1 << 30 << 1470;
        QTest::newRow("every fourth period") << 4 << 30 << 5970;
        QTest::newRow("every fourth period, a tick 500 ms late") << 4 << 500 << 5500;
        QTest::newRow("every fourth period, a tick 900 ms late") << 4 << 900 << 6600;
    }

    void slowerPaceKeepsTheSlot() {
        QFETCH(int, periods);
        QFETCH(int, tickEndsAt);
        QFETCH(int, nextDelay);
        Fixture f;
        QTimer* timer = f.started();
        QCOMPARE(f.schedule.paceOf(timer), 1);
        f.schedule.setPace(timer, periods);
        QCOMPARE(f.schedule.paceOf(timer), periods);
        f.now = tickEndsAt;
        f.schedule.aimNextTick(timer);
        QCOMPARE(timer->interval(), nextDelay);
        QCOMPARE((tickEndsAt + nextDelay) % Period, 0);
        // Back to the normal pace.
        f.schedule.setPace(timer, 1);
        f.now += nextDelay + 40;
        f.schedule.aimNextTick(timer);
        QCOMPARE(timer->interval(), Period - 40);
        // A restarted timer starts at the normal pace.
        f.schedule.setPace(timer, periods);
        f.schedule.start(timer);
        QCOMPARE(f.schedule.paceOf(timer), 1);
    }

    // Two timers' ticks never run back to back: a tick that falls due less
    // than the gap after another timer's tick ended is put off until the gap
    // has passed; the timer then keeps its slot.
    void ticksAreKeptApart_data() {
        QTest::addColumn<int>("otherTickEndsAt"); // -1: no tick ran yet
        QTest::addColumn<int>("dueAt");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<int>("retryDelay");
        const int gap = PollSchedule::TickGapMs;
        QTest::newRow("no tick before") << -1 << 750 << true << 0;
        QTest::newRow("due as the other ended") << 760 << 760 << false << gap;
        QTest::newRow("due inside the gap") << 760 << 765 << false << gap - 5;
        QTest::newRow("due as the gap ends") << 760 << 760 + gap << true << 0;
        QTest::newRow("due well after") << 400 << 750 << true << 0;
    }

    void ticksAreKeptApart() {
        QFETCH(int, otherTickEndsAt);
        QFETCH(int, dueAt);
        QFETCH(bool, runs);
        QFETCH(int, retryDelay);
        Fixture f;
        QTimer* other = f.started(); // slot 0
        QTimer* timer = f.started(); // slot 5, at 750 ms
        if (otherTickEndsAt >= 0) {
            f.now = otherTickEndsAt;
            f.schedule.aimNextTick(other);
        }
        f.now = dueAt;
        QCOMPARE(f.schedule.beginTick(timer), runs);
        f.schedule.aimNextTick(timer);
        if (!runs) {
            QCOMPARE(timer->interval(), retryDelay);
            // When it runs, its next tick is on its slot again.
            f.now += retryDelay;
            QVERIFY(f.schedule.beginTick(timer));
            f.now += 30;
            f.schedule.aimNextTick(timer);
        }
        QCOMPARE((f.now + timer->interval()) % Period, 750);
        QCOMPARE(f.schedule.slotOf(timer), 5);
        // Its own tick's end keeps the next one apart from it.
        f.now += 5;
        QVERIFY(!f.schedule.beginTick(other));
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
