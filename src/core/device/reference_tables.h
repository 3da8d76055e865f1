#pragma once

#include <QString>

#include <array>
#include <cstdint>

// The program's fixed reference tables. The configuration block holds small
// index numbers (range, operation mode, rise time, output standard, step
// kinds); their meaning lives here. An index that comes from a controller or
// a file may lie outside its table: the *Name() functions and rangeAt() never
// index a table with it (they give the unknown text or nullptr instead).

// One range of a controller, indexed by the block's RangeIndex, which is the
// controller's own range code.
struct RangeRow {
    const char* name;   // as shown to the operator (at most 13 characters)
    const char* format; // printf format of this range's engineering values
    int8_t unitSet;     // row of the current flow-unit table
    float divisor;      // setpoint counts (0.1 % of full scale) per unit
};

inline constexpr int RangeCount = 29;

// In the controllers' range-code order: the two smallest millilitre ranges
// (21, 22) follow the pressure rows. The divisors of rows 23 to 28 are the
// single-precision values nearest to 750.075, 75.0075 and 7.50075, so those
// ranges show 1.333, 13.33 and 133.3 at full scale.
inline constexpr std::array<RangeRow, RangeCount> RangeTable = {{
    {"10 NmL/min", "%3.2f", 0, 100.0f}, {"20 NmL/min", "%3.2f", 0, 50.0f},
    {"50 NmL/min", "%3.2f", 0, 20.0f},  {"100 NmL/min", "%4.1f", 0, 10.0f},
    {"200 NmL/min", "%4.1f", 0, 5.0f},  {"500 NmL/min", "%4.1f", 0, 2.0f},
    {"1 NL/min", "%2.3f", 1, 1000.0f},  {"2 NL/min", "%2.3f", 1, 500.0f},
    {"5 NL/min", "%2.3f", 1, 200.0f},   {"10 NL/min", "%3.2f", 1, 100.0f},
    {"1kPa", "%2.3f", 2, 1000.0f},      {"2kPa", "%2.3f", 2, 500.0f},
    {"5kPa", "%2.3f", 2, 200.0f},       {"10kPa", "%3.2f", 2, 100.0f},
    {"20kPa", "%3.2f", 2, 50.0f},       {"50kPa", "%3.2f", 2, 20.0f},
    {"100kPa", "%4.1f", 2, 10.0f},      {"200kPa", "%4.1f", 2, 5.0f},
    {"500kPa", "%4.1f", 2, 2.0f},       {"1MPa", "%2.3f", 3, 1000.0f},
    {"10MPa", "%3.2f", 3, 100.0f},      {"2 NmL/min", "%2.3f", 0, 500.0f},
    {"5 NmL/min", "%2.3f", 0, 200.0f},  {"1mPa", "%2.3f", 4, 750.075f},
    {"10mPa", "%3.2f", 4, 75.0075f},    {"100mPa", "%4.1f", 4, 7.50075f},
    {"1Pa", "%2.3f", 5, 750.075f},      {"10Pa", "%3.2f", 5, 75.0075f},
    {"100Pa", "%4.1f", 5, 7.50075f},
}};

// One row of a flow-unit table, indexed by a range's UnitSet. "k*" reads as
// "k times": k is the gas conversion factor, not a kilo prefix.
struct UnitRow {
    const char* valueUnit;       // setpoint and reading values
    const char* factorValueUnit; // the same times the conversion factor
    const char* totalUnit;       // the totalizer
    const char* factorTotalUnit; // the totalizer times the conversion factor
    int8_t unitChoices;          // 2 on flow rows, 1 on pressure rows
};

inline constexpr int UnitSetCount = 6;
using UnitTable = std::array<UnitRow, UnitSetCount>;

inline constexpr UnitTable NormalUnitTable = {{
    {"NmL/min", "k*mL/min", "NmL", "k*mL", 2},
    {"NL/min", "k*L/min", "NL", "k*L", 2},
    {"kPa", "kPa", "kPa", "kPa", 1},
    {"MPa", "MPa", "MPa", "MPa", 1},
    {"mPa", "mPa", "mPa", "mPa", 1},
    {"Pa", "Pa", "Pa", "Pa", 1},
}};

// Differs from NormalUnitTable in rows 0 and 1 only.
inline constexpr UnitTable StandardUnitTable = {{
    {"SmL/min", "k*mL/min", "SmL", "k*mL", 2},
    {"SL/min", "k*L/min", "SL", "k*L", 2},
    {"kPa", "kPa", "kPa", "kPa", 1},
    {"MPa", "MPa", "MPa", "MPa", 1},
    {"mPa", "mPa", "mPa", "mPa", 1},
    {"Pa", "Pa", "Pa", "Pa", 1},
}};

// The flow-unit table in force: NormalUnitTable at start-up; the "Standard
// Flow" menu item switches it. Not stored; every reader looks it up afresh.
const UnitTable& currentUnitTable();
void selectStandardFlowUnits(bool standardFlow);
bool standardFlowUnitsSelected();

inline constexpr std::array<const char*, 4> RiseTimeNames = {"minimum", "1 V/s", "0.5 V/s",
                                                             "0.33 V/s"};
inline constexpr std::array<const char*, 3> OperationModeNames = {"NORMAL", "SLAVE", "PROGRAM"};
inline constexpr std::array<const char*, 2> StepModeNames = {"SWITCH TO VALUE",
                                                             "LINEAR RISE/FALL TO VALUE"};
// Output standard 0 and 1 (the configuration dialog's two choices). For the
// volts scale every value other than 0 counts as the 10 V output.
inline constexpr std::array<const char*, 2> OutputStandardNames = {"0 \u2026 5 Vdc",
                                                                   "0 \u2026 10 Vdc"};

// The row of index, or nullptr when index lies outside the table.
const RangeRow* rangeAt(int index);
// The row of the current flow-unit table for a range index, or nullptr when
// the range index lies outside RangeTable.
const UnitRow* unitsForRange(int rangeIndex);

// What is shown in place of a table text for an index outside its table: a
// question mark and the raw number, e.g. "?31".
QString unknownIndexText(int index);

// The table texts for an index from a block, or unknownIndexText() when the
// index lies outside the table.
QString rangeName(int index);
QString riseTimeName(int index);
QString operationModeName(int index);
QString stepModeName(int index);
QString outputStandardName(int index);
