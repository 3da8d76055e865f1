// Every display text on any block, readings and units mode: never a crash or
// an index outside a table, and every number text written with a point.
#include "core/device/display_texts.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
// Aborting makes the fuzzer record the input as a crash whenever a condition fails.
void check(bool condition) {
    if (!condition)
        std::abort();
}

// Each text must be non-empty and hold no comma, so numbers are written with a point.
void checkText(const QString& text) {
    check(!text.isEmpty());
    check(!text.contains(u','));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes after the block are: 2 for the measured value, 4 for the totalizer, 2 for the
    // external input, 1 flag byte and 1 mode byte.
    constexpr size_t Needed = ControllerConfig::Size + 2 + 4 + 2 + 2;
    if (size < Needed)
        return 0;
    ControllerValues v;
    std::memcpy(v.config.bytes().data(), data, ControllerConfig::Size);
    const uint8_t* p = data + ControllerConfig::Size;
    // The two bytes form the measured value, high byte first.
    v.readings.measuredValue = static_cast<int16_t>(p[0] << 8 | p[1]);
    std::memcpy(&v.readings.totalizer, p + 2, 4);
    v.readings.externalInput = static_cast<int16_t>(p[6] << 8 | p[7]);
    // Bits 0 and 1 of the flag byte set the two valid flags, and bit 2 is passed to
    // selectStandardFlowUnits.
    v.configValid = p[8] & 1;
    v.readingsValid = p[8] & 2;
    selectStandardFlowUnits(p[8] & 4);
    // The byte is read as signed and % truncates toward zero, so the mode runs from -5 to 5 and
    // negative modes are exercised too.
    const int mode = static_cast<int8_t>(p[9]) % 6;

    const ControllerDisplayTexts t = controllerWindowTexts(v);
    // Texts that may be absent are replaced by "-", so only texts that are present are checked.
    checkText(t.unitCaption.value_or(QStringLiteral("-")));
    checkText(t.setpointPercent);
    checkText(t.setpointValue);
    checkText(t.readingPercent);
    checkText(t.externalInput.value_or(QStringLiteral("-")));
    checkText(t.readingValue);
    checkText(t.totalizer);
    checkText(setpointValueText(v, mode));
    checkText(readingValueText(v, mode));
    checkText(totalizerText(v, mode));
    checkText(unitText(mode, v.config));
    checkText(totalUnitText(mode, v.config));
    checkText(rangeName(v.config.rangeIndex()));
    checkText(operationModeName(v.config.operationMode()));
    checkText(riseTimeName(v.config.riseTime()));
    checkText(stepModeName(v.config.step(0).kind));
    check(nextDisplayUnits(v.config) <= 3);
    return 0;
}
