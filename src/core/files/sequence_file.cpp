/*
 * Moves a controller block's setpoint sequence to and from an INI file. writeSequence puts the
 * version and step count into General, then one StepN section per step; readSequence takes the
 * count back, cuts it to the block's capacity and reads each step's three fields. Every field that
 * had to become 0 is noted in a SequenceLoadReport. saveSequenceFile and loadSequenceFile wrap the
 * two around one IniFile built from the file's name.
 */
#include "core/files/sequence_file.h"

#include "core/support/ini_file.h"
#include "core/support/integer_text.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {
const QString General = QStringLiteral("General");
const QString FileVersionKey = QStringLiteral("File Version");
const QString StepCountKey = QStringLiteral("Step Count");
const QString StepKindKey = QStringLiteral("Step Kind");
const QString StepPeriodKey = QStringLiteral("Step Period");
const QString ValueKey = QStringLiteral("Value");

// Sections count from 0, so the first step is "Step0"; writing and reading share this one naming.
QString stepSection(int i) {
    return QStringLiteral("Step%1").arg(i);
}

// The whole number under key when it lies in lowest..highest.
std::optional<int> readInRange(const IniFile& file, const QString& section, const QString& key,
                               int lowest, int highest) {
    // A missing key and a text that is no whole number both give no value, and so does a number
    // outside the range, e.g. a period of 0 against a lowest of 1.
    const std::optional<int> value = wholeNumberFromText(file.readString(section, key));
    if (value && *value >= lowest && *value <= highest)
        return value;
    return std::nullopt;
}

// The number under key when it lies in lowest..highest; otherwise 0, and
// step is added to setTo0.
int readStepField(const IniFile& file, int step, const QString& key, int lowest, int highest,
                  QList<int>& setTo0) {
    // For example, step 3 with Value=1200 is outside 0..1000, so it reads 0 and 3 is appended to
    // the list passed in.
    const std::optional<int> value = readInRange(file, stepSection(step), key, lowest, highest);
    if (!value)
        setTo0.append(step);
    return value.value_or(0);
}
} // namespace

// A missing count counts as a change because it leaves the block with no steps, whatever the
// file's sections hold.
bool SequenceLoadReport::changedAnything() const {
    return noStepCount || stepsDropped > 0 || !kindsSetTo0.isEmpty() || !periodsSetTo0.isEmpty() ||
           !valuesSetTo0.isEmpty();
}

int sequenceLength(const ControllerConfig& block) {
    // A block that reports 25 steps gives StepCapacity, so writing never reads a step record past
    // the block's room.
    return std::min<int>(block.stepCount(), ControllerConfig::StepCapacity);
}

void writeSequence(IniFile& file, const ControllerConfig& block) {
    const int count = sequenceLength(block);
    // The version is written for the file's form only; readSequence never looks at it.
    file.writeString(General, FileVersionKey, QStringLiteral("1.0.0"));
    file.writeInteger(General, StepCountKey, count);
    for (int i = 0; i < count; ++i) {
        const SequenceStep step = block.step(i);
        const QString section = stepSection(i);
        file.writeInteger(section, StepKindKey, step.kind);
        file.writeInteger(section, StepPeriodKey, step.time);
        file.writeInteger(section, ValueKey, step.level);
    }
}

SequenceLoadReport readSequence(const IniFile& file, ControllerConfig& block) {
    SequenceLoadReport report;
    const std::optional<int> countInFile =
        readInRange(file, General, StepCountKey, 0, std::numeric_limits<int>::max());
    report.noStepCount = !countInFile;
    report.stepCountInFile = countInFile.value_or(0);
    // A count of 25 gives 20 steps read and stepsDropped 5; a missing count gives 0 steps and 0
    // dropped.
    const int count = std::min(report.stepCountInFile, int(ControllerConfig::StepCapacity));
    report.stepsDropped = report.stepCountInFile - count;
    block.setStepCount(uint8_t(count));
    for (int i = 0; i < count; ++i) {
        // Starting from the block's own record keeps the step's other fields; only kind, period
        // and level are replaced.
        SequenceStep step = block.step(i);
        step.kind = uint8_t(readStepField(file, i, StepKindKey, 0, 255, report.kindsSetTo0));
        // The period's range starts at 1, so a 0 in the file still reads as 0 but is listed in
        // periodsSetTo0.
        step.time = uint16_t(readStepField(file, i, StepPeriodKey, 1, 65535, report.periodsSetTo0));
        step.level = uint16_t(readStepField(file, i, ValueKey, 0, 1000, report.valuesSetTo0));
        block.setStep(i, step);
    }
    return report;
}

void saveSequenceFile(const QString& fileName, const ControllerConfig& block) {
    IniFile file(fileName);
    writeSequence(file, block);
    file.save();
}

SequenceLoadReport loadSequenceFile(const QString& fileName, ControllerConfig& block) {
    return readSequence(IniFile(fileName), block);
}
