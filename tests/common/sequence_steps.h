#pragma once

#include "core/device/controller_config.h"

// A sequence step as the tables of the tests write it: kind, level in tenths
// of a percent, time in seconds (the record's first byte 0).
inline SequenceStep step(uint8_t kind, uint16_t level, uint16_t time) {
    SequenceStep s;
    s.kind = kind;
    s.level = level;
    s.time = time;
    return s;
}
