// The comma number texts on any text and any double: never a crash, no point
// in a written number, the 15-digit form reads back to the same single value,
// and both forms read back as numbers.
#include "core/support/decimal_text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
void check(bool condition) {
    if (!condition)
        std::abort();
}

void checkWritten(double value) {
    if (!std::isfinite(value))
        return;
    const QString general = doubleToCommaText(value);
    const QString five = doubleToCommaText5(value);
    check(!general.contains(u'.') && !five.contains(u'.'));
    // Rounded to 15 or 5 digits, a value next to the largest double can end
    // beyond it; everything below reads back.
    if (std::fabs(value) < 1e308) {
        check(commaTextToDouble(general).has_value());
        check(commaTextToDouble(five).has_value());
    }
    if (std::fabs(value) <= double(std::numeric_limits<float>::max())) {
        const float single = static_cast<float>(value);
        const auto back = commaTextToFloat(doubleToCommaText(double(single)));
        check(back.has_value() && *back == single);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto value = commaTextToDouble(text)) {
        check(std::isfinite(*value));
        check(!text.contains(u'.'));
        checkWritten(*value);
    }
    if (size >= sizeof(double)) {
        double raw;
        std::memcpy(&raw, data, sizeof raw);
        checkWritten(raw);
    }
    return 0;
}
