#pragma once

#include "core/device/controller_config.h"

#include <array>
#include <cstdint>

// The configuration block as its 90 holding registers travel: 180 bytes,
// register r at bytes 2r (high half) and 2r + 1 (low half). The block keeps
// Setpoint, ConversionFactor and the two 16-bit fields of every step in host
// order (little-endian); on the wire they are most significant byte first.
// Every other byte is the same in both. The configuration read decodes its
// reply with configFromRegisters(); the simulated controllers keep their
// registers this way.
using ConfigRegisters = std::array<uint8_t, ControllerConfig::Size>;

// registers: the 180 bytes of registers 0..89.
ControllerConfig configFromRegisters(const uint8_t* registers);
ConfigRegisters registersFromConfig(const ControllerConfig& config);
