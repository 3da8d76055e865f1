/*
 * Saves and loads a controller's setpoint sequence as an INI file. The file has a General section
 * with a version string and the step count, then one section per step holding its kind, period and
 * level. Writing stores at most StepCapacity steps. Reading clamps the count to 0..StepCapacity
 * and turns each field outside its range into 0.
 */
#include "files/sequence_file.h"

#include "support/ini_file.h"

#include <algorithm>

namespace {
const QString General = QStringLiteral("General");
const QString FileVersionKey = QStringLiteral("File Version");
const QString StepCountKey = QStringLiteral("Step Count");
const QString StepKindKey = QStringLiteral("Step Kind");
const QString StepPeriodKey = QStringLiteral("Step Period");
const QString ValueKey = QStringLiteral("Value");

// Sections are numbered from 0: Step0, Step1 and so on.
QString stepSection(int i) {
    return QStringLiteral("Step%1").arg(i);
}

// The whole number under key when it lies in lowest..highest, otherwise 0.
int readInRange(const IniFile& file, const QString& section, const QString& key, int lowest,
                int highest) {
    // A missing key reads as 0 before the range test; for example, a Value of 1200 against 0..1000
    // reads as 0.
    const int value = file.readInteger(section, key, 0);
    return value >= lowest && value <= highest ? value : 0;
}
} // namespace

int SequenceLength(const ControllerConfig& block) {
    // Caps the block's own count, so no more than StepCapacity steps are written.
    return std::min<int>(block.StepCount(), ControllerConfig::StepCapacity);
}

void WriteSequence(IniFile& file, const ControllerConfig& block) {
    const int count = SequenceLength(block);
    file.writeString(General, FileVersionKey, QStringLiteral("1.0.0"));
    file.writeInteger(General, StepCountKey, count);
    for (int i = 0; i < count; ++i) {
        const SequenceStep step = block.Step(i);
        const QString section = stepSection(i);
        file.writeInteger(section, StepKindKey, step.Kind);
        file.writeInteger(section, StepPeriodKey, step.Time);
        file.writeInteger(section, ValueKey, step.Level);
    }
}

void ReadSequence(const IniFile& file, ControllerConfig& block) {
    // A missing or negative count gives no steps, and a count above StepCapacity is cut to it; the
    // count is set before the steps are written.
    const int count = std::clamp(file.readInteger(General, StepCountKey, 0), 0,
                                 int(ControllerConfig::StepCapacity));
    block.setStepCount(uint8_t(count));
    for (int i = 0; i < count; ++i) {
        const QString section = stepSection(i);
        // Each step is read back from block and its three fields are then overwritten from the
        // file.
        SequenceStep step = block.Step(i);
        step.Kind = uint8_t(readInRange(file, section, StepKindKey, 0, 255));
        step.Time = uint16_t(readInRange(file, section, StepPeriodKey, 1, 65535));
        step.Level = uint16_t(readInRange(file, section, ValueKey, 0, 1000));
        block.setStep(i, step);
    }
}

void saveSequenceFile(const QString& fileName, const ControllerConfig& block) {
    IniFile file(fileName);
    WriteSequence(file, block);
    file.save();
}

void loadSequenceFile(const QString& fileName, ControllerConfig& block) {
    // The INI file is a temporary and is only read, never saved.
    ReadSequence(IniFile(fileName), block);
}
