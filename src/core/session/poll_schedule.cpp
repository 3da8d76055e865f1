#include "core/session/poll_schedule.h"

#include <QElapsedTimer>

#include <algorithm>

PollSchedule::PollSchedule(int periodMs, int slotCount, std::function<int64_t()> nowMs)
    : m_periodMs(periodMs), m_slotCount(std::max(1, slotCount)), m_nowMs(std::move(nowMs)) {
    if (!m_nowMs) {
        QElapsedTimer origin;
        origin.start();
        m_nowMs = [origin] { return int64_t(origin.elapsed()); };
    }
}

PollSchedule::~PollSchedule() {
    for (Entry& e : m_entries)
        QObject::disconnect(e.afterTick);
}

void PollSchedule::releaseStopped() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->timer && it->timer->isActive()) {
            ++it;
            continue;
        }
        QObject::disconnect(it->afterTick);
        it = m_entries.erase(it);
    }
}

int PollSchedule::chooseSlot() const {
    std::vector<int> timers(size_t(m_slotCount), 0);
    for (const Entry& e : m_entries)
        ++timers[size_t(e.slot)];
    // The free slot whose nearest taken neighbour, around the period, is
    // farthest away (the lower slot on a tie).
    int best = -1;
    int bestDistance = -1;
    for (int s = 0; s < m_slotCount; ++s) {
        if (timers[size_t(s)] > 0)
            continue;
        int distance = m_slotCount;
        for (int t = 0; t < m_slotCount; ++t) {
            if (timers[size_t(t)] > 0)
                distance = std::min({distance, std::abs(s - t), m_slotCount - std::abs(s - t)});
        }
        if (distance > bestDistance) {
            best = s;
            bestDistance = distance;
        }
    }
    if (best >= 0)
        return best;
    // Every slot taken: the one shared by the fewest timers.
    return int(std::min_element(timers.begin(), timers.end()) - timers.begin());
}

int PollSchedule::delayToSlot(int slot, int periods) const {
    const int64_t now = m_nowMs();
    const int64_t phase = int64_t(slot) * m_periodMs / m_slotCount;
    // The slot's times are phase + k * period; the first at or after the
    // earliest moment allowed.
    const int64_t after = now + int64_t(periods) * m_periodMs - m_periodMs / 2 - phase;
    const int64_t k = after <= 0 ? 0 : (after + m_periodMs - 1) / m_periodMs;
    return int(phase + k * m_periodMs - now);
}

void PollSchedule::start(QTimer* timer) {
    if (!timer)
        return;
    timer->stop();
    releaseStopped();
    Entry entry;
    entry.timer = timer;
    entry.slot = chooseSlot();
    // Connected after the window's own tick handler, so it runs once the
    // tick is done.
    entry.afterTick =
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer] { aimNextTick(timer); });
    m_entries.push_back(entry);
    // A precise timer: a coarse one may move a tick by 5 % of its interval,
    // half the distance between two slots.
    timer->setTimerType(Qt::PreciseTimer);
    timer->start(delayToSlot(entry.slot));
}

void PollSchedule::aimNextTick(QTimer* timer) {
    // A tick that stopped its timer (the window disconnected) gives up the
    // slot.
    Entry* entry = entryOf(timer);
    if (!entry) {
        releaseStopped();
        return;
    }
    const int64_t now = m_nowMs();
    if (entry->putOff) {
        // Not run: tried again once the gap after the other tick is over.
        entry->putOff = false;
        const int64_t gapEnd = m_lastTickEndMs.value_or(now) + TickGapMs;
        timer->start(int(std::max<int64_t>(1, gapEnd - now)));
        return;
    }
    m_lastTickEndMs = now;
    timer->start(delayToSlot(entry->slot, entry->periods));
}

bool PollSchedule::beginTick(QTimer* timer) {
    Entry* entry = entryOf(timer);
    if (!entry || !m_lastTickEndMs || m_nowMs() - *m_lastTickEndMs >= TickGapMs)
        return true;
    entry->putOff = true;
    return false;
}

void PollSchedule::setPace(QTimer* timer, int periods) {
    if (Entry* entry = entryOf(timer))
        entry->periods = std::max(1, periods);
}

PollSchedule::Entry* PollSchedule::entryOf(const QTimer* timer) {
    for (Entry& e : m_entries) {
        if (e.timer == timer && timer && timer->isActive())
            return &e;
    }
    return nullptr;
}

const PollSchedule::Entry* PollSchedule::entryOf(const QTimer* timer) const {
    return const_cast<PollSchedule*>(this)->entryOf(timer);
}

int PollSchedule::slotOf(const QTimer* timer) const {
    const Entry* entry = entryOf(timer);
    return entry ? entry->slot : -1;
}

int PollSchedule::paceOf(const QTimer* timer) const {
    const Entry* entry = entryOf(timer);
    return entry ? entry->periods : 0;
}
