#pragma once

// The system-dependent part of writeWholeFile() (core/support/file_write_error.h):
// one source file per platform implements these.

#include <QString>

class QFile;

namespace FileWritePlatform {

// Marks the temporary file (just created, open for writing) as being
// written by this save until it is closed, so that no other save takes it
// for one left behind; false when another save holds it (and is about to
// remove it).
bool markInUse(QFile& temporary);

// Removes the temporary file at path when no save is writing it any more
// (one that was killed left it behind); leaves it otherwise.
void removeIfLeftBehind(const QString& path);

// Writes what the system still holds of the file through to the disk; false,
// with reason set, when that fails.
bool syncToDisk(QFile& file, QString& reason);

// Puts the temporary file (open, written and synced) in the place of
// fileName in one step and closes it. False, with reason set, when it could
// not; the file at fileName is then as it was.
bool replaceWith(QFile& temporary, const QString& fileName, QString& reason);

} // namespace FileWritePlatform
