#pragma once

#include "core/support/app_error.h"

#include <QByteArrayView>

class QFile;

// A file the program meant to write could not be written: "Unable to write
// to " followed by the file name and, when known, a colon and the reason
// (the system's words, "No space left on device"). Like every AppError it is
// not caught where it arises; the general error handler shows it.
class FileWriteError : public AppError {
public:
    explicit FileWriteError(const QString& fileName, const QString& reason = {});

    QString fileName() const { return m_fileName; }
    QString reason() const { return m_reason; }

private:
    QString m_fileName;
    QString m_reason;
};

// Replaces the file's contents with bytes as a whole: every save of the
// program that replaces a file goes through here. The bytes go to a
// temporary file beside it, named after it ("<name>.kestravo-save-" and six
// letters or digits); every write of them, the flush and the sync to the
// disk are checked, and only then does the temporary file take the old one's
// place, in one step. So the file is either the old one exactly or the new
// one whole: when anything fails (a full disk, a read-only file), the
// temporary file is removed, the old file stays as it was, and
// FileWriteError says why.
//
// - A symbolic link stays: the file it leads to is replaced.
// - The new file keeps the old one's permissions.
// - A file, or a folder, whose owner-write permission is cleared counts as
//   read-only: nothing in it is replaced or created, whoever runs the
//   program. Anything but a regular file (a folder, a named pipe, a device)
//   is never replaced.
// - A save that was killed before its temporary file took the file's place
//   leaves that temporary file behind; the next save of the same file
//   removes it. A temporary file that another save is still writing is left
//   alone.
void writeWholeFile(const QString& fileName, QByteArrayView bytes);

// How writeWholeFile() writes its bytes into the temporary file: to the file
// system, unless a test installed a stand-in (a file system that runs out of
// space part-way).
class FileSystemWrites {
public:
    virtual ~FileSystemWrites() = default;
    // Writes all of bytes at the end of file (open for writing, unbuffered);
    // false, with reason set, when not all of them were written.
    virtual bool write(QFile& file, QByteArrayView bytes, QString& reason);
};

// Installs writes (not owned; nullptr restores the file system's own).
void setFileSystemWrites(FileSystemWrites* writes);
