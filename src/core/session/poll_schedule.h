#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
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
//
// A timer may tick at a slower pace, every few periods on its slot (a window
// whose controller has stopped answering). And two timers' ticks never run
// back to back: a tick that falls due less than TickGapMs after another
// timer's tick ended (a late tick, or several due at once) is put off until
// that gap has passed, so the interface handles its input and paints between
// any two ticks.
class PollSchedule {
public:
    static constexpr int TickGapMs = 20;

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
    // Asked by the timer's tick handler as it begins: false when another
    // timer's tick ended less than TickGapMs ago. The handler then returns
    // at once, and the timer is aimed at the end of the gap instead of its
    // slot.
    bool beginTick(QTimer* timer);
    // From its next tick on, the timer ticks every `periods` periods on its
    // slot (1, the normal pace, when it starts).
    void setPace(QTimer* timer, int periods);

    // The timer's slot, -1 when it holds none.
    int slotOf(const QTimer* timer) const;
    // The timer's pace in periods, 0 when it holds no slot.
    int paceOf(const QTimer* timer) const;
    int periodMs() const { return m_periodMs; }
    int slotCount() const { return m_slotCount; }

private:
    struct Entry {
        QPointer<QTimer> timer;
        int slot = 0;
        int periods = 1;
        // The last tick was put off by the gap after another timer's tick.
        bool putOff = false;
        QMetaObject::Connection afterTick;
    };

    Entry* entryOf(const QTimer* timer);
    const Entry* entryOf(const QTimer* timer) const;

    // Drops the entries of timers that stopped or are gone.
    void releaseStopped();
    int chooseSlot() const;
    // Milliseconds from now to the slot's first time at least `periods`
    // periods less half a period away.
    int delayToSlot(int slot, int periods = 1) const;

    int m_periodMs;
    int m_slotCount;
    std::function<int64_t()> m_nowMs;
    std::vector<Entry> m_entries;
    // When the last tick of any timer ended; none yet at first.
    std::optional<int64_t> m_lastTickEndMs;
};
