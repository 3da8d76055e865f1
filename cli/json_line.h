#pragma once

#include <QString>

#include <cstdint>

// One JSON object on one line, keys in the order they are added (scripts and
// people read the documented order).
class JsonLine {
public:
    JsonLine& add(const char* key, const QString& value);
    JsonLine& add(const char* key, const char* value) { return add(key, QString::fromUtf8(value)); }
    JsonLine& add(const char* key, bool value);
    JsonLine& add(const char* key, int64_t value);
    JsonLine& add(const char* key, int value) { return add(key, int64_t(value)); }
    // The shortest text that reads back as the same single-precision value.
    JsonLine& add(const char* key, float value);
    JsonLine& addNull(const char* key);
    // Raw JSON (an array or object built elsewhere).
    JsonLine& addRaw(const char* key, const QString& json);

    QString text() const { return m_text + '}'; }

    static QString quoted(const QString& text);
    static QString number(float value);

private:
    void key(const char* name);
    QString m_text = QStringLiteral("{");
};
