#pragma once

#include <QDateTime>

// "Now" as a seam: the dump and the simulator read the time through it, so
// tests can move time by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Now as milliseconds since the epoch (UTC), for time stamps taken on
    // every poll: the system clock gives them without the local-time
    // conversion now() does (which looks at the zone file each time).
    virtual qint64 msecsSinceEpoch() const { return now().toMSecsSinceEpoch(); }
};

Clock& currentClock();
// Installs c (not owned; nullptr restores the system clock).
void setClock(Clock* c);
