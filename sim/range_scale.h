#pragma once

#include <cstdint>
#include <optional>

// Setpoint counts per engineering unit (the range's divisor) of a flow range,
// whose totalizer counts in the flow's own volume unit; nothing for pressure
// ranges and for indices outside the range table.
std::optional<double> flowScale(uint8_t rangeIndex);
