#pragma once

#include <QChar>
#include <QStringView>

// Blanks are spaces and tabs: what the INI files and the number texts ignore
// around a name, a value or a number.
inline bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// text without the blanks at its two ends.
inline QStringView trimmedBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}
