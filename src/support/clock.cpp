/*
 * Serves now() from an installed test clock when one is set, otherwise from the system's current
 * local time.
 */
#include "support/clock.h"

namespace {
class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

SystemClock systemClock;
Clock* installed = nullptr;
} // namespace

Clock& currentClock() {
    return installed ? *installed : systemClock;
}

void setClock(Clock* c) {
    installed = c;
}
