#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <vector>

// Spreads the controller windows' poll ticks over the poll interval, so that
// the windows never poll one after another in a burst that holds the
// interface thread for the length of all their transactions together.
//
// Each window keeps its own timer and its own 1500 ms period; the schedule
// only decides where in the period its ticks fall. The period is cut into as
// many slots as there can be windows (150 ms apart for ten). A timer started
// here takes the free slot farthest from the taken ones (with two windows
// their ticks fall half a period apart, with ten every 150 ms); a slot is
// free again once its timer stops or is gone. After each tick the timer is
// aimed at its slot's next time, so the ticks keep their places however long
// each tick ran, and a tick never follows the start or the tick before by
// less than half a period: a late tick is not made up with a second one
// close behind it. Ticks still run on the interface thread one at a time;
// the schedule only moves the moments they fall due.
class PollSchedule {
public:
    // nowMs is the clock the slots are laid on (milliseconds, steady); by
    // default the system's monotonic clock.
    explicit PollSchedule(int periodMs, int slotCount, std::function<int64_t()> nowMs = {});
    ~PollSchedule();

    PollSchedule(const PollSchedule&) = delete;
    PollSchedule& operator=(const PollSchedule&) = delete;

    // Starts (or restarts) the timer with its first tick on a free slot.
    void start(QTimer* timer);
    // Aims the running timer at its slot's next time; runs after each tick.
    void aimNextTick(QTimer* timer);

    // The timer's slot, -1 when it holds none.
    int slotOf(const QTimer* timer) const;
    int periodMs() const { return m_periodMs; }
    int slotCount() const { return m_slotCount; }

private:
    struct Entry {
        QPointer<QTimer> timer;
        int slot = 0;
        QMetaObject::Connection afterTick;
    };

    // Drops the entries of timers that stopped or are gone.
    void releaseStopped();
    int chooseSlot() const;
    // Milliseconds from now to the slot's first time at least half a period
    // away.
    int delayToSlot(int slot) const;

    int m_periodMs;
    int m_slotCount;
    std::function<int64_t()> m_nowMs;
    std::vector<Entry> m_entries;
};
