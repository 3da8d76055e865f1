#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

// One gas of the gas table: its name and its conversion factor.
struct GasEntry {
    QString name;
    float factor = 0;
};

inline constexpr int GasCapacity = 100;
// The longest text between two double quotes of the gas file: far beyond any
// gas name or factor, so a longer one is an error in the file.
inline constexpr int GasTextMaxLength = 100;
// The largest gas file read: a hundred entries never come near it.
inline constexpr qint64 GasFileMaxBytes = 1024 * 1024;

// The gas table, read once at start-up from the gas file; gasCount tells how
// many leading entries are valid (0 until a load succeeds).
extern std::array<GasEntry, GasCapacity> gasTable;
extern int gasCount;

// The gas file below a program folder: the folder followed directly by
// "data\gases.dat" (with '/' in place of '\' where that is the separator).
QString gasFileName(const QString& programFolder);

// Reads the gas file text: a run of double-quoted strings taken in pairs,
// name then factor; everything outside the quotes is skipped. CR LF counts
// as one line feed. A factor is a comma number (core/support/decimal_text.h),
// narrowed to single precision. An entry is stored once its factor's closing
// quote has been read, also when that quote is the file's last character; an
// entry cut off by the end of the file is dropped. Reading stops after
// GasCapacity entries; whatever follows them is ignored. The bytes are UTF-8
// when they are valid UTF-8, otherwise Latin-1 (an older 8-bit file).
//
// Raises AppError, quoting at most the first few dozen characters of the
// text concerned:
//  - "'<factor>' is not a valid floating point value" for the first factor
//    that does not convert;
//  - "'<text>...' is longer than any gas name or factor (...)" as soon as a
//    quoted text runs past GasTextMaxLength characters.
std::vector<GasEntry> readGasEntries(const QByteArray& content);

// Fills gasTable and gasCount from gasFileName(programFolder). The table is
// emptied first and filled only when the whole file has been read, so a load
// that fails leaves gasCount 0.
//  - File missing: the message "File not found:" followed directly by the
//    full file name, titled "Error !!!", through the prompts seam; no
//    exception.
//  - A file that is not read (not a regular file, larger than
//    GasFileMaxBytes, unreadable; core/support/bounded_file.h): the same message
//    with the reason on a line of its own after the name.
//  - UTF-16 text: FileReadError ("Unable to read <file name>: it is UTF-16
//    (Unicode) text, ..."), as for the INI files, for the general error
//    handler.
//  - An error in the text: AppError from readGasEntries, for the general
//    error handler.
void loadGasTable(const QString& programFolder);
