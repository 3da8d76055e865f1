/*
 * Keeps an INI file as a list of parsed lines, so saving writes untouched lines, comments and
 * blank lines back as they were read. Each line holds its raw text, its kind and its trimmed name.
 * Sections and keys match case-insensitively, and an entry is searched for only up to the next
 * header. Text is Latin-1 both ways, one character per byte.
 */
#include "support/ini_file.h"

#include "support/blanks.h"
#include "support/file_write_error.h"
#include "support/integer_text.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

// A missing or unreadable file leaves no lines; the name is set again because the assignment
// replaces every member.
IniFile::IniFile(const QString& fileName) : m_fileName(fileName) {
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly))
        *this = fromBytes(file.readAll());
    m_fileName = fileName;
}

IniFile IniFile::fromBytes(const QByteArray& bytes) {
    IniFile ini;
    qsizetype start = 0;
    while (start < bytes.size()) {
        // Lines split at LF and a trailing CR is dropped, so CRLF and LF files read alike; text
        // ending in LF adds no empty last line.
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        if (end > start && bytes[end - 1] == '\r')
            --end;
        ini.m_lines.append(parseLine(QString::fromLatin1(bytes.constData() + start, end - start)));
        start = next;
    }
    return ini;
}

IniFile::Line IniFile::parseLine(const QString& text) {
    Line line;
    line.text = text;
    const QString trimmed = withoutBlanks(text);
    // A header without ']' takes the rest of the line as its name: '[Port' names Port.
    if (trimmed.startsWith(u'[')) {
        qsizetype close = trimmed.indexOf(u']');
        if (close < 0)
            close = trimmed.size();
        line.kind = Line::Section;
        line.name = withoutBlanks(QStringView(trimmed).mid(1, close - 1));
    } else if (!trimmed.startsWith(u';')) {
        const qsizetype equals = trimmed.indexOf(u'=');
        // equals > 0 demands text before '='. Such lines, comments and lines without '=' keep the
        // default kind, which lookups skip.
        if (equals > 0) {
            line.kind = Line::Entry;
            line.name = withoutBlanks(QStringView(trimmed).left(equals));
        }
    }
    return line;
}

QString IniFile::entryValue(const Line& line) {
    // The value is everything after the first '=' of the raw text, with blanks trimmed: 'Baud =
    // 19200 ' gives 19200.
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
    // Stops at the next header; among duplicate keys in one section, the first is the one read and
    // written.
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
    // An entry whose text wholeNumberFromText does not accept yields defaultValue.
    return wholeNumberFromText(readString(section, key)).value_or(defaultValue);
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // Line breaks and NUL become blanks and names are trimmed, so a written entry stays on one
    // line and is found by the same lookup.
    const QString sectionName = withoutBlanks(withoutLineBreaks(section));
    const QString keyName = withoutBlanks(withoutLineBreaks(key));
    const Line entry = parseLine(keyName + u'=' + withoutLineBreaks(value));

    const qsizetype s = findSection(sectionName);
    // A missing section is appended at the end, holding just this entry.
    if (s < 0) {
        m_lines.append(parseLine(u'[' + sectionName + u']'));
        m_lines.append(entry);
        return;
    }
    const qsizetype e = findEntry(s, keyName);
    // An existing entry keeps its place; its line is rewritten in the normalised form.
    if (e >= 0) {
        m_lines[e] = entry;
        return;
    }
    // After the section's last non-blank line, so blank lines that separate
    // it from the next section stay where they are.
    qsizetype last = s;
    // With lines [A], x=1, a blank line and [B], last is the x=1 line, so the entry lands before
    // the blank line.
    for (qsizetype i = s + 1; i < m_lines.size() && m_lines[i].kind != Line::Section; ++i) {
        if (!withoutBlanks(m_lines[i].text).isEmpty())
            last = i;
    }
    m_lines.insert(last + 1, entry);
}

void IniFile::writeInteger(const QString& section, const QString& key, qint64 value) {
    writeString(section, key, QString::number(value));
}

// Every line, the last included, ends in CRLF; characters outside Latin-1 become '?'.
QByteArray IniFile::toBytes() const {
    QByteArray bytes;
    for (const Line& line : m_lines) {
        bytes += line.text.toLatin1();
        bytes += "\r\n";
    }
    return bytes;
}

void IniFile::save() const {
    // A file or a folder marked read-only is never written, even by a user
    // (root) whom the system would let do so.
    const QFileInfo info(m_fileName);
    // Only the owner-write bits of the file and its folder are checked, and this happens before
    // anything is written.
    if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner))
        throw FileWriteError(m_fileName);
    const QFileInfo folder(info.absolutePath());
    if (folder.exists() && !(folder.permissions() & QFileDevice::WriteOwner))
        throw FileWriteError(m_fileName);
    const QByteArray bytes = toBytes();
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileWriteError(m_fileName);
}
