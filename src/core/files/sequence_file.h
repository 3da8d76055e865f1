#pragma once

#include "core/device/controller_config.h"

#include <QList>
#include <QString>

class IniFile;

// Sequence files (.psf): a controller's setpoint sequence as an INI file.
//
//   [General]
//   File Version=1.0.0
//   Step Count=2
//   [Step0]
//   Step Kind=0          0 switch to value, 1 linear rise/fall to value
//   Step Period=60       seconds, 1 to 65535
//   Value=250            tenths of a percent of full scale, 0 to 1000
//   [Step1]
//   ...
//
// Saving updates the file in place (core/support/ini_file.h): the keys written
// replace their lines, everything else in the file stays, so saving three
// steps over a file of eight leaves Step3 to Step7 behind; they are not read
// back, because loading reads only as many steps as "Step Count" says.

inline const QString SequenceFileFilter =
    QStringLiteral("Program Sequence File|*.psf|All Files|*.*");
inline const QString SequenceFileExtension = QStringLiteral("psf");

// The steps of block that form its sequence: its step count, but never more
// than the block has room for (a controller may report a larger count).
int sequenceLength(const ControllerConfig& block);

// Writes the sequence of block (sequenceLength steps) into file.
void writeSequence(IniFile& file, const ControllerConfig& block);

// What reading a sequence changed on its way from the file into the block.
// Steps are counted from 0, as the file's sections are.
struct SequenceLoadReport {
    // The file gave no step count that is a whole number of 0 or more (or
    // was missing): it holds no sequence, and the block now has none either.
    bool noStepCount = false;
    int stepCountInFile = 0; // the file's step count, when it had one
    int stepsDropped = 0;    // steps beyond the 20 the block holds
    // Steps whose kind, period or value read as 0 because the file had no
    // whole number in its range for it.
    QList<int> kindsSetTo0;
    QList<int> periodsSetTo0;
    QList<int> valuesSetTo0;

    // Whether the block's sequence differs from what the file says.
    bool changedAnything() const;
};

// Reads a sequence from file into block: the step count and the kind, value
// and period of steps 0 to count-1. Nothing else of the block changes (the
// carried byte of each step record, the records after the count).
// What does not fit reads as 0, like a missing key or a text that is not a
// whole number: a count below 0 (a count above 20 is cut to 20), a kind
// outside 0..255 (kinds 2..255 are kept and shown as their number), a period
// outside 1..65535, a value outside 0..1000. The report says where that
// happened.
SequenceLoadReport readSequence(const IniFile& file, ControllerConfig& block);

// Reads fileName once, writes the sequence into it and saves it in one step.
// Raises FileReadError ("Unable to read <file name>: <reason>") when the file
// there is refused as an INI file (core/support/ini_file.h: a folder, a named
// pipe, a device, UTF-16 text, larger than an INI file can be), and
// FileWriteError ("Unable to write to <file name>: <reason>") when the file
// cannot be written; either way the old file stays exactly as it was.
void saveSequenceFile(const QString& fileName, const ControllerConfig& block);

// A missing file reads as a file without keys: no steps. Raises
// FileReadError, leaving block as it was, when the file is refused as an INI
// file (see saveSequenceFile).
SequenceLoadReport loadSequenceFile(const QString& fileName, ControllerConfig& block);
