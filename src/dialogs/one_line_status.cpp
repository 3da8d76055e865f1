/*
 * Shows one line of text, cut at the right with an ellipsis to the widget's width; the whole text
 * is the tool tip. The width policy is Ignored, so a layout may shrink the widget to nothing. The
 * height is one font line plus 2 pixels.
 */
#include "dialogs/one_line_status.h"

#include <QPainter>

OneLineStatus::OneLineStatus(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void OneLineStatus::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    setToolTip(text);
    update();
}

QSize OneLineStatus::sizeHint() const {
    return {300, fontMetrics().height() + 2};
}

QSize OneLineStatus::minimumSizeHint() const {
    return {0, fontMetrics().height() + 2};
}

void OneLineStatus::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(m_text, Qt::ElideRight, width()));
}
