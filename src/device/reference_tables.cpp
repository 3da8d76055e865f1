/*
 * Looks up ranges, unit rows and the names of indexed settings. Lookups of unit rows go through a
 * table pointer that SelectStandardFlowUnits switches between the normal and the standard flow
 * units.
 */
#include "device/reference_tables.h"

namespace {
const UnitTable* currentUnitTable = &NormalUnitTable;

template <typename Table> QString nameAt(const Table& table, int index) {
    if (index < 0 || index >= static_cast<int>(table.size()))
        return unknownIndexText(index);
    return QString::fromUtf8(table[static_cast<size_t>(index)]);
}
} // namespace

const UnitTable& CurrentUnitTable() {
    return *currentUnitTable;
}

void SelectStandardFlowUnits(bool standardFlow) {
    // Every later unitsForRange call reads the newly selected table, so the rows it returns change
    // with this switch.
    currentUnitTable = standardFlow ? &StandardUnitTable : &NormalUnitTable;
}

bool StandardFlowUnitsSelected() {
    return currentUnitTable == &StandardUnitTable;
}

const Range_Data* rangeAt(int index) {
    if (index < 0 || index >= RangeCount)
        return nullptr;
    return &RangeTable[static_cast<size_t>(index)];
}

const Units_Data* unitsForRange(int rangeIndex) {
    const Range_Data* range = rangeAt(rangeIndex);
    if (!range || range->UnitSet < 0 || range->UnitSet >= UnitSetCount)
        return nullptr;
    // The range must exist and its UnitSet must lie within [0, UnitSetCount), otherwise the result
    // is null.
    return &CurrentUnitTable()[static_cast<size_t>(range->UnitSet)];
}

QString unknownIndexText(int index) {
    return QStringLiteral("?%1").arg(index);
}

QString RangeName(int index) {
    const Range_Data* range = rangeAt(index);
    return range ? QString::fromLatin1(range->Name) : unknownIndexText(index);
}

QString RiseTimeName(int index) {
    return nameAt(RiseTimeNames, index);
}

QString OperationModeName(int index) {
    return nameAt(OperationModeNames, index);
}

QString StepModeName(int index) {
    return nameAt(StepModeNames, index);
}

QString OutputStandardName(int index) {
    return nameAt(OutputStandardNames, index);
}
