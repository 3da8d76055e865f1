/*
 * Builds one JSON object as text. Each add appends a key, its separating comma and the value's
 * JSON form to a buffer that starts as "{". text() returns the buffer with "}" added and leaves
 * the buffer open, so more members can still be added after it.
 */
#include "cli/json_line.h"

#include <cmath>

// The buffer holds just "{" until the first key, so a size above one means a member is already
// there and a comma must come first.
void JsonLine::key(const char* name) {
    if (m_text.size() > 1)
        m_text += ',';
    m_text += quoted(QString::fromUtf8(name)) + ':';
}

JsonLine& JsonLine::add(const char* name, const QString& value) {
    key(name);
    m_text += quoted(value);
    return *this;
}

JsonLine& JsonLine::add(const char* name, bool value) {
    key(name);
    m_text += value ? QStringLiteral("true") : QStringLiteral("false");
    return *this;
}

JsonLine& JsonLine::add(const char* name, int64_t value) {
    key(name);
    m_text += QString::number(value);
    return *this;
}

JsonLine& JsonLine::add(const char* name, float value) {
    key(name);
    m_text += number(value);
    return *this;
}

JsonLine& JsonLine::addNull(const char* name) {
    key(name);
    m_text += QStringLiteral("null");
    return *this;
}

JsonLine& JsonLine::addRaw(const char* name, const QString& json) {
    key(name);
    m_text += json;
    return *this;
}

QString JsonLine::quoted(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + '"';
}

QString JsonLine::number(float value) {
    // JSON has no NaN or infinity; a controller may still send their bits.
    if (!std::isfinite(value))
        return QStringLiteral("null");
    // Tries one significant digit and up, keeping the first text that reads back equal. For
    // example, 0.1f prints as "0.1" at one digit. Nine digits always suffice for a float.
    for (int digits = 1; digits < 9; ++digits) {
        const QString text = QString::number(double(value), 'g', digits);
        if (text.toFloat() == value)
            return text;
    }
    return QString::number(double(value), 'g', 9);
}
