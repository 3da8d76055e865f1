#include "core/device/display_texts.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace {
const QString Unknown = QStringLiteral("?");

const UnitRow* rowOf(const ControllerConfig& config) {
    return unitsForRange(config.RangeIndex());
}
} // namespace

QString formatNumber(const char* format, double value) {
    // "%<width>.<decimals>f"
    const char* p = format;
    if (*p++ != '%')
        return Unknown;
    char* end = nullptr;
    const long width = std::strtol(p, &end, 10);
    p = end;
    long decimals = 6;
    if (*p == '.') {
        decimals = std::strtol(p + 1, &end, 10);
        p = end;
    }
    if (*p != 'f' || p[1] != '\0' || width < 0 || width > 64 || decimals < 0 || decimals > 30)
        return Unknown;

    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::fixed, static_cast<int>(decimals));
    if (result.ec != std::errc())
        return Unknown;
    std::string text(buffer, result.ptr);
    if (static_cast<long>(text.size()) < width)
        text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return QString::fromLatin1(text);
}

std::optional<int> unitsModeForDisplay(int displayIndex, const UnitRow& row) {
    const int n = row.UnitChoices;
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
    return unitsModeForDisplay(config.DisplayUnits(), *row);
}

QString unitText(int unitsMode, const UnitRow& row) {
    switch (unitsMode) {
    case UnitsEngineering:
        return QString::fromLatin1(row.ValueUnit);
    case UnitsFactor:
        return QString::fromLatin1(row.FactorValueUnit);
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
        return QString::fromLatin1(row.TotalUnit);
    case UnitsFactor:
        return QString::fromLatin1(row.FactorTotalUnit);
    }
    return Unknown;
}

QString unitText(int unitsMode, const ControllerConfig& config) {
    const UnitRow* row = rowOf(config);
    if (row)
        return unitText(unitsMode, *row);
    return unitsMode == UnitsPercent ? QStringLiteral("%")
           : unitsMode == UnitsVolts ? QStringLiteral("V")
                                     : Unknown;
}

QString totalUnitText(int unitsMode, const ControllerConfig& config) {
    const UnitRow* row = rowOf(config);
    return row ? totalUnitText(unitsMode, *row) : Unknown;
}

ValueScale ValueScale::of(const ControllerConfig& config) {
    return {config.RangeIndex(), config.ConversionFactor(), config.OutputStandard()};
}

std::optional<double> scaledValue(double x, int unitsMode, const ValueScale& scale) {
    switch (unitsMode) {
    case UnitsEngineering:
    case UnitsFactor: {
        const RangeRow* range = rangeAt(scale.RangeIndex);
        const UnitRow* row = unitsForRange(scale.RangeIndex);
        if (!range || !row)
            return std::nullopt;
        double value = x / static_cast<double>(range->Divisor);
        if (unitsMode == UnitsFactor && row->UnitChoices != 1)
            value *= static_cast<double>(scale.ConversionFactor);
        return value;
    }
    case UnitsPercent:
        return x * 0.1;
    case UnitsVolts:
        return scale.OutputStandard == 0 ? x * 0.005 : x * 0.01;
    }
    return std::nullopt;
}

std::optional<QString> valueText(double x, int unitsMode, const ValueScale& scale) {
    if (unitsMode < UnitsEngineering || unitsMode > UnitsVolts)
        return std::nullopt;
    const std::optional<double> value = scaledValue(x, unitsMode, scale);
    if (!value)
        return Unknown;
    switch (unitsMode) {
    case UnitsPercent:
        return formatNumber("%3.1f", *value);
    case UnitsVolts:
        return formatNumber(scale.OutputStandard == 0 ? "%1.3f" : "%2.2f", *value);
    default:
        return formatNumber(rangeAt(scale.RangeIndex)->Format, *value);
    }
}

std::optional<QString> valueText(double x, int unitsMode, const ControllerConfig& config) {
    return valueText(x, unitsMode, ValueScale::of(config));
}

std::optional<QString> totalizerValueText(float t, int unitsMode, const ControllerConfig& config) {
    const RangeRow* range = rangeAt(config.RangeIndex());
    const UnitRow* row = rowOf(config);
    if (!range || !row)
        return Unknown;
    if (unitsMode < 0 || unitsMode >= row->UnitChoices)
        return std::nullopt;
    double value = static_cast<double>(t);
    if (unitsMode == UnitsFactor)
        value *= static_cast<double>(config.ConversionFactor());
    return formatNumber(range->UnitSet == 0 ? "%7.1f" : "%6.2f", value);
}

QString setpointValueText(const ControllerValues& values, int unitsMode) {
    if (!values.ConfigValid)
        return QStringLiteral("----");
    if (values.Config.OperationMode() == 2)
        return QStringLiteral("AUTO");
    return valueText(values.Config.Setpoint(), unitsMode, values.Config).value_or(Unknown);
}

QString readingValueText(const ControllerValues& values, int unitsMode) {
    if (!values.ReadingsValid)
        return QStringLiteral("----");
    return valueText(values.Readings.MeasuredValue * 0.1, unitsMode, values.Config)
        .value_or(Unknown);
}

QString totalizerText(const ControllerValues& values, int unitsMode) {
    if (!values.ReadingsValid)
        return QStringLiteral("-------");
    return totalizerValueText(values.Readings.Totalizer, unitsMode, values.Config)
        .value_or(QStringLiteral("N/A"));
}

bool totalizerShown(const ControllerConfig& config) {
    if (config.TotalizerEnabled() != 1)
        return false;
    const RangeRow* range = rangeAt(config.RangeIndex());
    return !range || range->UnitSet < 2;
}

ControllerDisplayTexts controllerWindowTexts(const ControllerValues& values) {
    const ControllerConfig& c = values.Config;
    const bool knownRange = rangeAt(c.RangeIndex()) != nullptr;
    // No units mode for the display index: shown as percent.
    const int mode = unitsModeForDisplay(c).value_or(UnitsPercent);

    ControllerDisplayTexts t;
    t.UnitCaption = knownRange ? unitText(mode, c) : Unknown;

    if (!values.ConfigValid) {
        t.SetpointPercent = t.SetpointValue = QStringLiteral("__._");
    } else if (c.OperationMode() == 2) {
        t.SetpointPercent = t.SetpointValue = QStringLiteral("AUTO");
    } else {
        const int16_t s = c.Setpoint();
        t.SetpointPercent = formatNumber("%4.1f", s * 0.1);
        if (!knownRange)
            t.SetpointValue = Unknown;
        else if (unitsModeForDisplay(c))
            t.SetpointValue = valueText(s, mode, c).value_or(Unknown);
        else
            t.SetpointValue = t.SetpointPercent;
    }

    if (!values.ReadingsValid) {
        t.ReadingPercent = t.ReadingValue = t.Totalizer = QStringLiteral("__.__");
        return t;
    }
    const ControllerReadings& r = values.Readings;
    t.ReadingPercent = formatNumber("%4.2f", r.MeasuredValue * 0.01);
    t.ExternalInput = c.OperationMode() == 1 ? formatNumber("%4.2f", r.ExternalInput * 0.01)
                                             : QStringLiteral("__._");
    t.ReadingValue =
        knownRange ? valueText(r.MeasuredValue * 0.1, mode, c).value_or(Unknown) : Unknown;
    if (!totalizerShown(c))
        t.Totalizer = QStringLiteral("nie dotyczy");
    else
        t.Totalizer = totalizerValueText(r.Totalizer, mode, c).value_or(QStringLiteral("????????"));
    return t;
}

uint8_t nextDisplayUnits(const ControllerConfig& config) {
    const UnitRow* row = rowOf(config);
    const int next = config.DisplayUnits() + 1;
    if (!row || next > row->UnitChoices + 1)
        return 0;
    return static_cast<uint8_t>(next);
}
