#pragma once

#include "core/support/clock.h"

#include <QDateTime>

// "Now" set by hand; installs itself for its lifetime.
class FixedClock : public Clock {
public:
    explicit FixedClock(const QDateTime& start = QDateTime(QDate(2024, 3, 5), QTime(9, 0, 0)))
        : at(start) {
        setClock(this);
    }
    ~FixedClock() override { setClock(nullptr); }

    QDateTime now() const override { return at; }

    QDateTime at;
};
