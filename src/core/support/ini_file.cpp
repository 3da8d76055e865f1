/*
 * Loads a file into a list of Line records, each keeping its own text next to a kind and a
 * blank-trimmed name, so lines that are never written go back out unchanged. The constructor reads
 * the bytes, turns away UTF-16 through textProblem, and passes them to fromBytes, which splits
 * them into lines and classifies each with parseLine. Every lookup runs findSection and then
 * findEntry. writeString builds one entry line with parseLine and puts it in place, and save
 * writes what toBytes joins.
 */
#include "core/support/ini_file.h"

#include "core/support/blanks.h"
#include "core/support/bounded_file.h"
#include "core/support/file_read_error.h"
#include "core/support/file_write_error.h"
#include "core/support/integer_text.h"
#include "core/support/text_encoding.h"

#include <algorithm>

namespace {
QString withoutBlanks(QStringView text) {
    return trimmedBlanks(text).toString();
}

// CR, LF and NUL would end a line (or the text) early: they become blanks.
QString withoutLineBreaks(QString text) {
    for (QChar& c : text) {
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            c = u' ';
    }
    return text;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

namespace {
const QByteArray Utf8ByteOrderMark("\xEF\xBB\xBF");
} // namespace

IniFile::IniFile(const QString& fileName, Text text) : m_fileName(fileName) {
    const BoundedFile file = readRegularFile(fileName, MaxFileBytes);
    if (file.isRefused())
        throw FileReadError(fileName, file.reason);
    if (file.wasRead()) {
        if (const QString problem = textProblem(file.content); !problem.isEmpty())
            throw FileReadError(fileName, problem);
        *this = fromBytes(file.content, text);
    }
    // Set again because assigning the result of fromBytes replaced every member and left the name
    // empty; a missing file skips that branch.
    m_fileName = fileName;
}

QString IniFile::textProblem(const QByteArray& bytes) {
    return utf16TextReason(bytes);
}

IniFile IniFile::fromBytes(const QByteArray& bytes, Text text) {
    IniFile ini;
    qsizetype start = 0;
    if (bytes.startsWith(Utf8ByteOrderMark)) {
        ini.m_byteOrderMark = true;
        start = Utf8ByteOrderMark.size();
    }
    // Every line is decoded alone: CR and LF never occur inside the bytes
    // of a UTF-8 character.
    ini.m_utf8 =
        text == Text::Utf8WhenValid && utf8Text(QByteArrayView(bytes).sliced(start)).has_value();
    // CR LF, LF and a lone CR each end a line.
    const qsizetype size = bytes.size();
    // Example: "a\r\nb\rc" gives the lines a, b and c; a final line end adds no empty line, and
    // empty bytes give no lines at all.
    while (start < size) {
        qsizetype end = start;
        while (end < size && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        qsizetype next = end + 1;
        if (end < size && bytes[end] == '\r' && next < size && bytes[next] == '\n')
            ++next;
        const QByteArrayView line(bytes.constData() + start, end - start);
        ini.m_lines.append(
            parseLine(ini.m_utf8 ? QString::fromUtf8(line) : QString::fromLatin1(line)));
        start = next;
    }
    return ini;
}

IniFile::Line IniFile::parseLine(const QString& text) {
    Line line;
    line.text = text;
    const QString trimmed = withoutBlanks(text);
    // A header without ']' takes the rest of the line as its name ("[Main" names Main), and any
    // text after ']' is dropped.
    if (trimmed.startsWith(u'[')) {
        qsizetype close = trimmed.indexOf(u']');
        if (close < 0)
            close = trimmed.size();
        line.kind = Line::Section;
        line.name = withoutBlanks(QStringView(trimmed).mid(1, close - 1));
    } else if (!trimmed.startsWith(u';')) {
        const qsizetype equals = trimmed.indexOf(u'=');
        // An '=' at position 0 names no key, so "=x" stays an Other line; "  Key = v" gives the
        // name Key.
        if (equals > 0) {
            line.kind = Line::Entry;
            line.name = withoutBlanks(QStringView(trimmed).left(equals));
        }
    }
    return line;
}

QString IniFile::entryValue(const Line& line) {
    // Takes everything after the first '=' and trims it, so "a = b=c" reads as "b=c". Only Entry
    // lines come here, so the '=' is always present.
    return withoutBlanks(QStringView(line.text).mid(line.text.indexOf(u'=') + 1));
}

qsizetype IniFile::findSection(const QString& section) const {
    const QString name = withoutBlanks(section);
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Line::Section && sameName(m_lines[i].name, name))
            return i;
    }
    return -1;
}

qsizetype IniFile::findEntry(qsizetype sectionLine, const QString& key) const {
    const QString name = withoutBlanks(key);
    // The scan stops at the next header, so a key under a later section with the same name is
    // never found.
    for (qsizetype i = sectionLine + 1; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Line::Section)
            break;
        if (line.kind == Line::Entry && sameName(line.name, name))
            return i;
    }
    return -1;
}

bool IniFile::sectionExists(const QString& section) const {
    return findSection(section) >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    const qsizetype s = findSection(section);
    return s >= 0 && findEntry(s, key) >= 0;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    const qsizetype s = findSection(section);
    const qsizetype e = s < 0 ? -1 : findEntry(s, key);
    return e < 0 ? defaultValue : entryValue(m_lines[e]);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    // With readString's empty default, a missing key fails to parse and so gives defaultValue.
    return wholeNumberFromText(readString(section, key)).value_or(defaultValue);
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // Line breaks become blanks before trimming, so "\nName" is stored as Name. The entry is
    // re-parsed so that its kind and name match what reading it back would give.
    const QString sectionName = withoutBlanks(withoutLineBreaks(section));
    const QString keyName = withoutBlanks(withoutLineBreaks(key));
    const Line entry = parseLine(keyName + u'=' + withoutLineBreaks(value));

    const qsizetype s = findSection(sectionName);
    if (s < 0) {
        m_lines.append(parseLine(u'[' + sectionName + u']'));
        m_lines.append(entry);
        return;
    }
    const qsizetype e = findEntry(s, keyName);
    if (e >= 0) {
        m_lines[e] = entry;
        return;
    }
    // After the section's last non-blank line, so blank lines that separate
    // it from the next section stay where they are.
    qsizetype last = s;
    // Example: [A], x=1, a blank line, [B]: last stops at x=1, so the new key goes in at index 2
    // and the blank line still comes before [B]. A comment counts as non-blank.
    for (qsizetype i = s + 1; i < m_lines.size() && m_lines[i].kind != Line::Section; ++i) {
        if (!withoutBlanks(m_lines[i].text).isEmpty())
            last = i;
    }
    m_lines.insert(last + 1, entry);
}

void IniFile::writeInteger(const QString& section, const QString& key, qint64 value) {
    writeString(section, key, QString::number(value));
}

qsizetype IniFile::firstForeignLine() const {
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        const bool control = std::any_of(line.text.cbegin(), line.text.cend(), [](QChar c) {
            return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F;
        });
        const QString trimmed = withoutBlanks(line.text);
        const bool known = line.kind != Line::Other || trimmed.isEmpty() ||
                           trimmed.startsWith(u';') || trimmed.startsWith(u'#');
        // i + 1 turns the index into a line number from 1, which leaves 0 for no such line; for
        // the lines "[G]" and "x" the result is 2.
        if (control || !known)
            return i + 1;
    }
    return 0;
}

QByteArray IniFile::toBytes() const {
    QByteArray bytes;
    if (m_byteOrderMark)
        bytes += Utf8ByteOrderMark;
    for (const Line& line : m_lines) {
        bytes += m_utf8 ? line.text.toUtf8() : line.text.toLatin1();
        // The last line also gets CR LF, so a file read without a final line end gains one.
        bytes += "\r\n";
    }
    return bytes;
}

QStringList IniFile::sectionNames() const {
    QStringList names;
    // Each duplicate header adds its name again.
    for (const Line& line : m_lines) {
        if (line.kind == Line::Section)
            names << line.name;
    }
    return names;
}

void IniFile::save() const {
    writeWholeFile(m_fileName, toBytes());
}
