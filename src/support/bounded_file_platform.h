#pragma once

// The system-dependent part of support/bounded_file.h: one source file per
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

} // namespace BoundedFilePlatform
