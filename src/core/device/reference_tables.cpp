/*
 * Looks up range rows, flow-unit rows and display names in the fixed tables by index. An index
 * outside a table becomes the unknown-index text or nullptr. One file-local pointer holds the
 * flow-unit table in force: selectStandardFlowUnits swaps it, and currentUnitTable and
 * unitsForRange read it on every call, so a switch takes effect at the next lookup.
 */
#include "core/device/reference_tables.h"

namespace {
// Starts at the normal table; selectStandardFlowUnits is the only function here that changes it.
const UnitTable* unitTableInForce = &NormalUnitTable;

template <typename Table> QString nameAt(const Table& table, int index) {
    // Comparing against the size cast to int keeps a negative index from wrapping to a huge
    // size_t; e.g. index -1 into the four rise times gives "?-1".
    if (index < 0 || index >= static_cast<int>(table.size()))
        return unknownIndexText(index);
    return QString::fromUtf8(table[static_cast<size_t>(index)]);
}
} // namespace

const UnitTable& currentUnitTable() {
    return *unitTableInForce;
}

void selectStandardFlowUnits(bool standardFlow) {
    unitTableInForce = standardFlow ? &StandardUnitTable : &NormalUnitTable;
}

bool standardFlowUnitsSelected() {
    return unitTableInForce == &StandardUnitTable;
}

const RangeRow* rangeAt(int index) {
    if (index < 0 || index >= RangeCount)
        return nullptr;
    return &RangeTable[static_cast<size_t>(index)];
}

const UnitRow* unitsForRange(int rangeIndex) {
    const RangeRow* range = rangeAt(rangeIndex);
    if (!range || range->unitSet < 0 || range->unitSet >= UnitSetCount)
        return nullptr;
    return &currentUnitTable()[static_cast<size_t>(range->unitSet)];
}

QString unknownIndexText(int index) {
    return QStringLiteral("?%1").arg(index);
}

QString rangeName(int index) {
    const RangeRow* range = rangeAt(index);
    return range ? QString::fromLatin1(range->name) : unknownIndexText(index);
}

QString riseTimeName(int index) {
    return nameAt(RiseTimeNames, index);
}

QString operationModeName(int index) {
    return nameAt(OperationModeNames, index);
}

QString stepModeName(int index) {
    return nameAt(StepModeNames, index);
}

QString outputStandardName(int index) {
    return nameAt(OutputStandardNames, index);
}
