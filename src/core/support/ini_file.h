#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// An initialization file ("[Section]" lines followed by "Key=Value" lines)
// with the classic profile semantics, as the workspace and sequence files use
// them:
//
// - section and key names are matched without regard to letter case, and the
//   first matching section (and the first matching key in it) is the one read
//   and written;
// - blanks (spaces, tabs) around section names, keys and values are not part
//   of them; a line whose first non-blank character is ';' is a comment;
// - writing a key replaces its line in place and leaves every other line as
//   it was; a new key goes after the last non-blank line of its section, a
//   new section at the end of the file;
// - the text is 8-bit (Latin-1), so every byte of a file survives a read and
//   a save; a file may instead be read as UTF-8 when it is valid UTF-8 (the
//   settings file: Text::Utf8WhenValid), and is then saved as UTF-8. CR LF,
//   LF and a lone CR all end a line, and lines are saved with CR LF endings;
// - a UTF-8 byte-order mark at the start is not part of the first line; it
//   is kept and saved again in front of the text.
//
// A file is read once, changed in memory and saved once, through a temporary
// file that replaces the original in one step (writeWholeFile(), support/
// file_write_error.h): a crash or a full disk never leaves a half-written
// file. A value never breaks the file: CR, LF and NUL in it are written as
// blanks, so no text can add a line, a key or a section.
//
// Reading a file is refused, raising FileReadError ("Unable to read <file
// name>: <reason>", core/support/file_read_error.h), when the file is anything but
// a regular file (a folder, a named pipe, a device), is larger than
// MaxFileBytes, cannot be read, or holds UTF-16 text. A missing file reads as
// an empty one. So a refused file is never taken for an empty one: nothing is
// read from it and, since the object is never made, nothing is saved over it.
class IniFile {
public:
    // No INI file the program reads or writes (sequence, workspace, settings)
    // comes near this; a larger file is refused unread.
    static constexpr qint64 MaxFileBytes = 1024 * 1024;

    // How the bytes of a file are read: 8-bit text, or UTF-8 when all of
    // them are valid UTF-8 (and 8-bit text otherwise).
    enum class Text { EightBit, Utf8WhenValid };

    IniFile() = default;
    // Reads fileName; save() writes back to it. Raises FileReadError when the
    // file is refused (see above); a missing file reads as an empty one.
    explicit IniFile(const QString& fileName, Text text = Text::EightBit);
    // The file held in bytes (any line ends), bound to no file. Never
    // refuses: UTF-16 bytes read as 8-bit text (see textProblem()).
    static IniFile fromBytes(const QByteArray& bytes, Text text = Text::EightBit);
    // Why bytes cannot be read as an INI file (UTF-16 text), as a clause
    // after the file's name; empty when they can.
    static QString textProblem(const QByteArray& bytes);

    QString fileName() const { return m_fileName; }

    bool sectionExists(const QString& section) const;
    // The names of the sections, in file order, without surrounding blanks.
    QStringList sectionNames() const;
    bool valueExists(const QString& section, const QString& key) const;

    // The value of key in section, without its surrounding blanks;
    // defaultValue when the key is missing.
    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = {}) const;
    // The value as a whole number (core/support/integer_text.h); defaultValue when
    // the key is missing, empty or anything else ("50.5", "1e3", "12a").
    int readInteger(const QString& section, const QString& key, int defaultValue) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, qint64 value);

    // The number of the first line (from 1) that is none of a section
    // header, a key line, a comment (';' or '#') or a blank line, or that
    // holds a control character other than a tab; 0 when every line is one
    // of them. A file with such a line is no INI file that the program may
    // write into without harm (the settings store checks this).
    qsizetype firstForeignLine() const;

    // The whole file as saved: Latin-1 (UTF-8 for a file read as UTF-8),
    // each line ended by CR LF, after the byte-order mark the file began
    // with.
    QByteArray toBytes() const;
    // Writes the file as a whole, replacing the old one in one step
    // (writeWholeFile()). Raises FileWriteError ("Unable to write to <file
    // name>: <reason>") when it cannot, and then leaves the old file exactly
    // as it was. A file, or a folder, whose owner-write permission is
    // cleared counts as read-only: nothing in it is replaced or created,
    // whoever runs the program.
    void save() const;

private:
    struct Line {
        enum Kind { Other, Section, Entry };
        QString text; // the line without its line end
        Kind kind = Other;
        QString name; // section name or key, without surrounding blanks
    };

    static Line parseLine(const QString& text);
    static QString entryValue(const Line& line);
    // Index of the first section header named section, or -1.
    qsizetype findSection(const QString& section) const;
    // Index of the first entry named key in the section whose header is at
    // sectionLine, or -1.
    qsizetype findEntry(qsizetype sectionLine, const QString& key) const;

    QList<Line> m_lines;
    QString m_fileName;
    bool m_byteOrderMark = false;
    bool m_utf8 = false;
};
