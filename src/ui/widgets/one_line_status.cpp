#include "ui/widgets/one_line_status.h"

#include "ui/widgets/laid_out_line.h"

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
    // Laid out once for the text and width in force (a new text comes with
    // nearly every repaint; cutting it is measured only when it does not fit).
    if (m_laidOutFor != m_text || m_laidOutWidth != width() || m_laidOutFont != font()) {
        m_laidOut = laidOutLine(m_text, font());
        if (m_laidOut.size().width() > width())
            m_laidOut = laidOutLineCut(m_text, font(), width());
        m_laidOutFor = m_text;
        m_laidOutWidth = width();
        m_laidOutFont = font();
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawStaticText(QPointF(0, (height() - m_laidOut.size().height()) / 2), m_laidOut);
}
