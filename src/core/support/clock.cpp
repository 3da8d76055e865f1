/*
 * Routes currentClock() and setClock() through one seam, built on a system clock that reads
 * QDateTime's current local time and epoch milliseconds.
 */
#include "core/support/clock.h"

#include "core/support/seam.h"

namespace {
class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 msecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
};

SystemClock systemClock;
Seam<Clock> clockSeam(systemClock);
} // namespace

Clock& currentClock() {
    return clockSeam.get();
}

void setClock(Clock* c) {
    clockSeam.install(c);
}
