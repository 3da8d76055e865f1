#pragma once

#include <QDateTime>

// "Now" as a seam: the dump and the simulator read the time through it, so
// tests can move time by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

Clock& currentClock();
// Installs c (not owned; nullptr restores the system clock).
void setClock(Clock* c);
