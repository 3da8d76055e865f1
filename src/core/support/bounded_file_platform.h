#pragma once

// The system-dependent part of core/support/bounded_file.h: one source file per
// platform implements these.

#include <QString>

class QFile;

namespace BoundedFilePlatform {

// Why fileName, which exists and is neither a regular file nor a folder, is
// not read: what kind of thing it is ("it is a named pipe (FIFO), not a
// file").
QString specialFileReason(const QString& fileName);

// Opens file (its name already set) for reading, without waiting whatever
// the name refers to by now; true when it is open on a regular file.
// Otherwise false, with missing set when there is no such file any more and
// reason saying why it was not opened.
bool openRegularFile(QFile& file, bool& missing, QString& reason);

// Opens file (its name already set) for writing, unbuffered, without
// waiting whatever the name refers to: a regular file, emptied when truncate
// is set and written at its end otherwise, or a new one, which is created.
// Anything else (a named pipe, a device, a folder) is refused before it is
// opened, with reason saying what it is; a failed open gives the system's
// words for it.
bool openRegularFileForWriting(QFile& file, bool truncate, QString& reason);

} // namespace BoundedFilePlatform
