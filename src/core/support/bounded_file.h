#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Reading the files the program is given from outside (the gas file, the
// settings file, sequence and workspace files, the help pages) without ever
// hanging or growing without bound:
//
// - only a regular file is read. A folder, a named pipe (whose open waits
//   for a writer and whose reading may never end), a device (/dev/zero never
//   ends) or a socket is refused before a byte of it is read, and opening
//   never waits;
// - only up to a bound that no real file of its kind reaches. A larger file
//   is refused, not cut: a file read in part would be taken for the whole.
//   A file that grows past the bound while it is read is refused too.
//
// A refusal carries its reason as a clause the operator can read after the
// file's name ("it is a named pipe (FIFO), not a file").
struct BoundedFile {
    enum class Outcome {
        Read,    // content holds the whole file
        Missing, // there is no such file (nor folder, nor anything else)
        Refused, // reason says why
    };

    Outcome outcome = Outcome::Missing;
    QByteArray content;
    QString reason;

    bool wasRead() const { return outcome == Outcome::Read; }
    bool isMissing() const { return outcome == Outcome::Missing; }
    bool isRefused() const { return outcome == Outcome::Refused; }
};

// The bounds, in bytes, of the files the program reads.
inline constexpr qint64 KiB = 1024;
inline constexpr qint64 MiB = 1024 * KiB;

// The whole of fileName when it is a regular file of at most maxBytes bytes.
BoundedFile readRegularFile(const QString& fileName, qint64 maxBytes);

// The same checks without reading, for a file another component reads (the
// help pages, which the web engine loads itself): outcome Read then means
// that the file may be read, and content stays empty.
BoundedFile checkRegularFile(const QString& fileName, qint64 maxBytes);

// "1 MiB", "256 KiB", "100 bytes": a bound as the reasons name it.
QString byteCountText(qint64 bytes);
