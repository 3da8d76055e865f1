#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QStaticText>
#include <QString>

// One line of plain text laid out for a font, ready to be drawn as many times
// as needed without being laid out again.
inline QStaticText laidOutLine(const QString& text, const QFont& font) {
    QStaticText line(text);
    line.setTextFormat(Qt::PlainText);
    line.prepare(QTransform(), font);
    return line;
}

// The same line cut with an ellipsis at the right to fit the width.
inline QStaticText laidOutLineCut(const QString& text, const QFont& font, int width) {
    return laidOutLine(QFontMetrics(font).elidedText(text, Qt::ElideRight, width), font);
}
