// Every display text on any block, readings and units mode: never a crash or
// an index outside a table, and every number text written with a point.
#include "core/device/display_texts.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
void check(bool condition) {
    if (!condition)
        std::abort();
}

void checkText(const QString& text) {
    check(!text.isEmpty());
    check(!text.contains(u','));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t Needed = ControllerConfig::Size + 2 + 4 + 2 + 2;
    if (size < Needed)
        return 0;
    ControllerValues v;
    std::memcpy(v.Config.bytes().data(), data, ControllerConfig::Size);
    const uint8_t* p = data + ControllerConfig::Size;
    v.Readings.MeasuredValue = static_cast<int16_t>(p[0] << 8 | p[1]);
    std::memcpy(&v.Readings.Totalizer, p + 2, 4);
    v.Readings.ExternalInput = static_cast<int16_t>(p[6] << 8 | p[7]);
    v.ConfigValid = p[8] & 1;
    v.ReadingsValid = p[8] & 2;
    selectStandardFlowUnits(p[8] & 4);
    const int mode = static_cast<int8_t>(p[9]) % 6;

    const ControllerDisplayTexts t = controllerWindowTexts(v);
    checkText(t.UnitCaption.value_or(QStringLiteral("-")));
    checkText(t.SetpointPercent);
    checkText(t.SetpointValue);
    checkText(t.ReadingPercent);
    checkText(t.ExternalInput.value_or(QStringLiteral("-")));
    checkText(t.ReadingValue);
    checkText(t.Totalizer);
    checkText(setpointValueText(v, mode));
    checkText(readingValueText(v, mode));
    checkText(totalizerText(v, mode));
    checkText(unitText(mode, v.Config));
    checkText(totalUnitText(mode, v.Config));
    checkText(rangeName(v.Config.RangeIndex()));
    checkText(operationModeName(v.Config.OperationMode()));
    checkText(riseTimeName(v.Config.RiseTime()));
    checkText(stepModeName(v.Config.Step(0).Kind));
    check(nextDisplayUnits(v.Config) <= 3);
    return 0;
}
