#include "sim/range_scale.h"

// Interim: the flow rows of the range table until the device model's tables
// are in place.
std::optional<double> flowScale(uint8_t rangeIndex) {
    static constexpr double Divisors[] = {100, 50, 20, 10, 5, 2, 1000, 500, 200, 100};
    if (rangeIndex < 10)
        return Divisors[rangeIndex];
    if (rangeIndex == 21)
        return 500;
    if (rangeIndex == 22)
        return 200;
    return std::nullopt;
}
