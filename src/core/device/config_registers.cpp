#include "core/device/config_registers.h"

#include <algorithm>
#include <utility>

namespace {
// Turns the multi-byte fields from one order into the other; the same swaps
// work both ways.
void swapWideFields(uint8_t* b) {
    std::swap(b[0], b[1]);        // Setpoint
    std::reverse(b + 20, b + 24); // ConversionFactor
    for (int k = 0; k < ControllerConfig::StepCapacity; ++k) {
        uint8_t* step = b + ControllerConfig::StepsAt + ControllerConfig::StepSize * k;
        std::swap(step[2], step[3]); // level
        std::swap(step[4], step[5]); // time
    }
}
} // namespace

ControllerConfig configFromRegisters(const uint8_t* registers) {
    ControllerConfig c;
    std::copy(registers, registers + ControllerConfig::Size, c.bytes().begin());
    swapWideFields(c.bytes().data());
    return c;
}

ConfigRegisters registersFromConfig(const ControllerConfig& config) {
    ConfigRegisters r = config.bytes();
    swapWideFields(r.data());
    return r;
}
