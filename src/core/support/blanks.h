#pragma once

#include <QChar>
#include <QStringView>

// Two ways the program trims text, for two purposes:
//  - blanks (spaces and tabs) are what the INI files and the number texts
//    ignore around a name, a value or a number;
//  - an entry field counts as empty when nothing but spaces and control
//    characters (every character up to the space) is in it.

inline bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

inline bool isSpaceOrControl(QChar c) {
    return c.unicode() <= u' ';
}

// text without the characters at its two ends for which drop is true.
template <typename Predicate> QStringView trimmedWhere(QStringView text, Predicate drop) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && drop(text[begin]))
        ++begin;
    while (end > begin && drop(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// text without the blanks at its two ends.
inline QStringView trimmedBlanks(QStringView text) {
    return trimmedWhere(text, isBlank);
}

// text without the spaces and control characters at its two ends.
inline QStringView trimmedSpaceAndControls(QStringView text) {
    return trimmedWhere(text, isSpaceOrControl);
}
