/*
 * Turns a controller's raw block and readings into display strings. unitsModeForDisplay picks a
 * units mode from DisplayUnits and the range's unit row, and scaledValue converts a raw value
 * using the range divisor and conversion factor, or fixed percent and volt multipliers.
 * formatNumber then parses the small fixed format itself and writes the number with std::to_chars.
 * The dump texts and controllerWindowTexts combine these with the validity flags. Here a null
 * result from rangeAt or unitsForRange means an unknown range, and it becomes "?".
 */
#include "core/device/display_texts.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace {
// The shared fallback text for anything that cannot be shown.
const QString Unknown = QStringLiteral("?");

const UnitRow* rowOf(const ControllerConfig& config) {
    return unitsForRange(config.rangeIndex());
}
} // namespace

QString formatNumber(const char* format, double value) {
    // "%<width>.<decimals>f"
    const char* p = format;
    if (*p++ != '%')
        return Unknown;
    char* end = nullptr;
    // A missing width parses as 0 (no padding). A missing ".decimals" keeps 6 decimals.
    const long width = std::strtol(p, &end, 10);
    p = end;
    long decimals = 6;
    if (*p == '.') {
        decimals = std::strtol(p + 1, &end, 10);
        p = end;
    }
    // Anything else is rejected, such as "%-5.1f", "%4.1fx" or "%4.1e". With at most 30 decimals,
    // even the largest double in fixed notation (309 integer digits) fits the 400-byte buffer.
    if (*p != 'f' || p[1] != '\0' || width < 0 || width > 64 || decimals < 0 || decimals > 30)
        return Unknown;

    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::fixed, static_cast<int>(decimals));
    if (result.ec != std::errc())
        return Unknown;
    std::string text(buffer, result.ptr);
    // Padding is only added on the left. A text longer than the width is never cut.
    if (static_cast<long>(text.size()) < width)
        text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return QString::fromLatin1(text);
}

std::optional<int> unitsModeForDisplay(int displayIndex, const UnitRow& row) {
    // For example, with unitChoices 2, indexes 0 and 1 map to themselves, 2 to percent, 3 to
    // volts, and 4 to nothing. With unitChoices 1, index 1 maps to percent and 2 to volts.
    const int n = row.unitChoices;
    if (displayIndex >= 0 && displayIndex < n)
        return displayIndex;
    if (displayIndex == n)
        return UnitsPercent;
    if (displayIndex == n + 1)
        return UnitsVolts;
    return std::nullopt;
}

std::optional<int> unitsModeForDisplay(const ControllerConfig& config) {
    const UnitRow* row = rowOf(config);
    if (!row)
        return std::nullopt;
    return unitsModeForDisplay(config.displayUnits(), *row);
}

QString unitText(int unitsMode, const UnitRow& row) {
    switch (unitsMode) {
    case UnitsEngineering:
        return QString::fromLatin1(row.valueUnit);
    case UnitsFactor:
        return QString::fromLatin1(row.factorValueUnit);
    case UnitsPercent:
        return QStringLiteral("%");
    case UnitsVolts:
        return QStringLiteral("V");
    }
    return Unknown;
}

QString totalUnitText(int unitsMode, const UnitRow& row) {
    switch (unitsMode) {
    case UnitsEngineering:
        return QString::fromLatin1(row.totalUnit);
    case UnitsFactor:
        return QString::fromLatin1(row.factorTotalUnit);
    }
    return Unknown;
}

QString unitText(int unitsMode, const ControllerConfig& config) {
    const UnitRow* row = rowOf(config);
    if (row)
        return unitText(unitsMode, *row);
    // Without a row, only the range-independent percent and volt units can still be named.
    return unitsMode == UnitsPercent ? QStringLiteral("%")
           : unitsMode == UnitsVolts ? QStringLiteral("V")
                                     : Unknown;
}

QString totalUnitText(int unitsMode, const ControllerConfig& config) {
    const UnitRow* row = rowOf(config);
    return row ? totalUnitText(unitsMode, *row) : Unknown;
}

ValueScale ValueScale::of(const ControllerConfig& config) {
    return {config.rangeIndex(), config.conversionFactor(), config.outputStandard()};
}

std::optional<double> scaledValue(double x, int unitsMode, const ValueScale& scale) {
    switch (unitsMode) {
    case UnitsEngineering:
    case UnitsFactor: {
        const RangeRow* range = rangeAt(scale.rangeIndex);
        const UnitRow* row = unitsForRange(scale.rangeIndex);
        if (!range || !row)
            return std::nullopt;
        // For example, with a divisor of 10, x = 500 gives 50.0. In factor mode with k = 0.8 it
        // gives 40.0, while a one-choice row skips the factor.
        double value = x / static_cast<double>(range->divisor);
        if (unitsMode == UnitsFactor && row->unitChoices != 1)
            value *= static_cast<double>(scale.conversionFactor);
        return value;
    }
    case UnitsPercent:
        return x * 0.1;
    case UnitsVolts:
        // x = 1000 (100 %) gives 5.0 V for output standard 0 and 10.0 V for any other value.
        return scale.outputStandard == 0 ? x * 0.005 : x * 0.01;
    }
    return std::nullopt;
}

std::optional<QString> valueText(double x, int unitsMode, const ValueScale& scale) {
    // A bad mode gives nullopt, while an unknown range gives "?". This lets callers tell the two
    // apart.
    if (unitsMode < UnitsEngineering || unitsMode > UnitsVolts)
        return std::nullopt;
    const std::optional<double> value = scaledValue(x, unitsMode, scale);
    if (!value)
        return Unknown;
    switch (unitsMode) {
    case UnitsPercent:
        return formatNumber("%3.1f", *value);
    case UnitsVolts:
        return formatNumber(scale.outputStandard == 0 ? "%1.3f" : "%2.2f", *value);
    default:
        // Only modes 0 and 1 reach this point, and scaledValue has already returned nothing for
        // them when rangeAt is null.
        return formatNumber(rangeAt(scale.rangeIndex)->format, *value);
    }
}

std::optional<QString> valueText(double x, int unitsMode, const ControllerConfig& config) {
    return valueText(x, unitsMode, ValueScale::of(config));
}

std::optional<QString> totalizerValueText(float t, int unitsMode, const ControllerConfig& config) {
    const RangeRow* range = rangeAt(config.rangeIndex());
    const UnitRow* row = rowOf(config);
    // The range check comes before the mode check, so an unknown range shows "?" even in percent
    // or volts modes.
    if (!range || !row)
        return Unknown;
    if (unitsMode < 0 || unitsMode >= row->unitChoices)
        return std::nullopt;
    double value = static_cast<double>(t);
    if (unitsMode == UnitsFactor)
        value *= static_cast<double>(config.conversionFactor());
    // For example, t = 12.5 on UnitSet 0 gives "   12.5".
    return formatNumber(range->unitSet == 0 ? "%7.1f" : "%6.2f", value);
}

QString setpointValueText(const ControllerValues& values, int unitsMode) {
    if (!values.configValid)
        return QStringLiteral("----");
    if (values.config.operationMode() == 2)
        return QStringLiteral("AUTO");
    return valueText(values.config.setpoint(), unitsMode, values.config).value_or(Unknown);
}

QString readingValueText(const ControllerValues& values, int unitsMode) {
    if (!values.readingsValid)
        return QStringLiteral("----");
    // MeasuredValue counts 0.01 %, so multiplying by 0.1 puts it on the setpoint scale: 10000
    // becomes 1000.
    return valueText(values.readings.measuredValue * 0.1, unitsMode, values.config)
        .value_or(Unknown);
}

QString totalizerText(const ControllerValues& values, int unitsMode) {
    if (!values.readingsValid)
        return QStringLiteral("-------");
    return totalizerValueText(values.readings.totalizer, unitsMode, values.config)
        .value_or(QStringLiteral("N/A"));
}

bool totalizerShown(const ControllerConfig& config) {
    // Any non-zero value other than 1 also hides the row.
    if (config.totalizerEnabled() != 1)
        return false;
    const RangeRow* range = rangeAt(config.rangeIndex());
    // An unknown range returns true, so the row is shown and its value becomes "?" through
    // totalizerValueText.
    return !range || range->unitSet < 2;
}

ControllerDisplayTexts controllerWindowTexts(const ControllerValues& values) {
    const ControllerConfig& c = values.config;
    const bool knownRange = rangeAt(c.rangeIndex()) != nullptr;
    // No units mode for the display index: shown as percent.
    const int mode = unitsModeForDisplay(c).value_or(UnitsPercent);

    ControllerDisplayTexts t;
    t.unitCaption = knownRange ? unitText(mode, c) : Unknown;

    if (!values.configValid) {
        t.setpointPercent = t.setpointValue = QStringLiteral("__._");
    } else if (c.operationMode() == 2) {
        t.setpointPercent = t.setpointValue = QStringLiteral("AUTO");
    } else {
        const int16_t s = c.setpoint();
        // The setpoint counts 0.1 %, so 500 is written as "50.0".
        t.setpointPercent = formatNumber("%4.1f", s * 0.1);
        if (!knownRange)
            t.setpointValue = Unknown;
        else if (unitsModeForDisplay(c))
            t.setpointValue = valueText(s, mode, c).value_or(Unknown);
        else
            t.setpointValue = t.setpointPercent;
    }

    if (!values.readingsValid) {
        // externalInput stays empty here, so the window keeps its previous text.
        t.readingPercent = t.readingValue = t.totalizer = QStringLiteral("__.__");
        return t;
    }
    const ControllerReadings& r = values.readings;
    // For example, 5025 is written as "50.25".
    t.readingPercent = formatNumber("%4.2f", r.measuredValue * 0.01);
    t.externalInput = c.operationMode() == 1 ? formatNumber("%4.2f", r.externalInput * 0.01)
                                             : QStringLiteral("__._");
    t.readingValue =
        knownRange ? valueText(r.measuredValue * 0.1, mode, c).value_or(Unknown) : Unknown;
    if (!totalizerShown(c))
        t.totalizer = QStringLiteral("nie dotyczy");
    else
        t.totalizer = totalizerValueText(r.totalizer, mode, c).value_or(QStringLiteral("????????"));
    return t;
}

uint8_t nextDisplayUnits(const ControllerConfig& config) {
    const UnitRow* row = rowOf(config);
    const int next = config.displayUnits() + 1;
    // For example, with unitChoices 2 the button cycles 0, 1, 2, 3, then back to 0, because next =
    // 4 exceeds 3.
    if (!row || next > row->unitChoices + 1)
        return 0;
    return static_cast<uint8_t>(next);
}
