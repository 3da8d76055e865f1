#pragma once

#include "core/device/controller_config.h"
#include "core/device/reference_tables.h"

#include <QString>

#include <optional>

// Raw controller values turned into the texts the operator sees, as pure
// functions: the controller window and the dump file only place them.
//
// Scales: Setpoint counts 0.1 % of full scale (1000 = 100 %), MeasuredValue
// and ExternalInput 0.01 % (10000 = 100 %). A value x on the setpoint scale
// becomes x / Divisor in engineering units (Divisor from the range's row),
// times the conversion factor k in units mode 1 on flow ranges. The number
// texts are printf formats and always write a point, never the comma of the
// general number texts.
//
// A range index outside RangeTable is never used to index a table: every
// text that needs the range shows "?" instead (unit caption, engineering
// values, totalizer), while percent and volts texts, which do not depend on
// the range, are shown as usual.

// The four units modes, the same everywhere.
enum UnitsMode : int {
    UnitsEngineering = 0, // engineering value, ValueUnit / TotalUnit
    UnitsFactor = 1,      // times k on flow ranges, FactorValueUnit / FactorTotalUnit
    UnitsPercent = 2,     // percent of full scale, "%"
    UnitsVolts = 3,       // analogue output voltage, "V"
};

// What a controller window knows of its controller, as the texts need it.
struct ControllerValues {
    ControllerConfig config;
    bool configValid = false;
    ControllerReadings readings;
    bool readingsValid = false;
};

// One number written with a printf format of the form "%<width>.<decimals>f"
// (the range formats and the fixed formats below): blanks on the left up to
// the width, the last decimal rounded to nearest, always a point.
QString formatNumber(const char* format, double value);

// The units mode of a display unit index on a flow-unit row: below
// UnitChoices that index (0, or 1 on flow rows), UnitChoices -> percent,
// UnitChoices + 1 -> volts; anything else has no units mode.
std::optional<int> unitsModeForDisplay(int displayIndex, const UnitRow& row);
// The same for a block's DisplayUnits and range (nothing for a range index
// outside RangeTable).
std::optional<int> unitsModeForDisplay(const ControllerConfig& config);

// The value unit and totalizer unit texts of a units mode (0 to 3) on a row.
// Totalizer units in modes 2 and 3 are "?".
QString unitText(int unitsMode, const UnitRow& row);
QString totalUnitText(int unitsMode, const UnitRow& row);
// The same for a block's range in the current flow-unit table; "?" in modes
// 0 and 1 when the range index lies outside RangeTable.
QString unitText(int unitsMode, const ControllerConfig& config);
QString totalUnitText(int unitsMode, const ControllerConfig& config);

// What the scaling of a value needs of a configuration block.
struct ValueScale {
    int rangeIndex = 0;
    float conversionFactor = 1.0f;
    int outputStandard = 0;

    static ValueScale of(const ControllerConfig& config);
    bool operator==(const ValueScale&) const = default;
};

// The number of a value x on the setpoint scale in units mode 0 to 3, by the
// rule below, unformatted. Nothing for any other mode, and in modes 0 and 1
// for an unknown range.
std::optional<double> scaledValue(double x, int unitsMode, const ValueScale& scale);

// A value x on the setpoint scale in units mode 0 to 3:
//   0  x / D                       the range's format
//   1  x / D * k (flow ranges),    the range's format
//      x / D (pressure ranges)
//   2  x * 0.1                     "%3.1f"
//   3  x * 0.005 (output 0)        "%1.3f"
//      x * 0.01 (any other)        "%2.2f"
// Nothing for any other mode; "?" in modes 0 and 1 for an unknown range.
std::optional<QString> valueText(double x, int unitsMode, const ValueScale& scale);
std::optional<QString> valueText(double x, int unitsMode, const ControllerConfig& config);

// The totalizer t in a units mode below the range row's UnitChoices: t in
// mode 0, t * k in mode 1, with "%7.1f" on millilitre ranges (UnitSet 0) and
// "%6.2f" on every other. Nothing in other modes; "?" for an unknown range.
std::optional<QString> totalizerValueText(float t, int unitsMode, const ControllerConfig& config);

// The dump file's three texts of one controller in the dump's units mode.
// setpointValueText: "----" without a valid block, "AUTO" in operation mode 2,
// else valueText of the setpoint. readingValueText: "----" without valid
// readings, else valueText of MeasuredValue * 0.1. totalizerText: "-------"
// without valid readings, the totalizer text when the mode is below the
// row's UnitChoices, else "N/A" (the dump does not look at TotalizerEnabled).
QString setpointValueText(const ControllerValues& values, int unitsMode);
QString readingValueText(const ControllerValues& values, int unitsMode);
QString totalizerText(const ControllerValues& values, int unitsMode);

// Whether the controller window shows its totalizer row: TotalizerEnabled is
// exactly 1 and the range is a flow range (UnitSet 0 or 1), or the range is
// unknown (the row then shows "?").
bool totalizerShown(const ControllerConfig& config);

// The controller window's texts. A field without a value is left as it was.
struct ControllerDisplayTexts {
    std::optional<QString> unitCaption;   // the units button, "SBUnits"
    QString setpointPercent;              // "StaticText7"
    QString setpointValue;                // "StaticText12"
    QString readingPercent;               // "StaticText2"
    std::optional<QString> externalInput; // "StaticText14"
    QString readingValue;                 // "StaticText13"
    QString totalizer;                    // "StaticText9"
};

// Unknown values (no valid block, no valid readings) show "__._" for the
// setpoint boxes and "__.__" for the reading and totalizer boxes; the
// external input box is left as it was then. With valid readings it shows
// ExternalInput * 0.01 ("%4.2f") in operation mode 1 (SLAVE) and "__._" in
// the others. In operation mode 2 (PROGRAM) both setpoint boxes read "AUTO".
//
// A display unit index with no units mode (a volts index kept after the
// range changed from a flow to a pressure range) is shown as percent: the
// caption "%", the setpoint in percent with "%4.1f" and the reading in
// percent with "%3.1f". It never leaves a stale reading under a stale
// caption. The next press of the units button sets the index to 0.
ControllerDisplayTexts controllerWindowTexts(const ControllerValues& values);

// The units button: the display unit index after the block's DisplayUnits,
// wrapping to 0 past UnitChoices + 1 (and on an unknown range).
uint8_t nextDisplayUnits(const ControllerConfig& config);
