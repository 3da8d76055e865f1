/*
 * Paints a rounded rectangle in the fill colour, outlined with a 1-pixel pen only when the pen
 * colour is not fully transparent, and lets mouse events pass to the widgets beneath.
 */
#include "ui/widgets/rounded_shape.h"

#include <QPainter>

RoundedShape::RoundedShape(QWidget* parent, QColor fill, QColor pen, int radius)
    : QWidget(parent), m_fill(fill), m_pen(pen), m_radius(radius) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RoundedShape::setBrushColor(const QColor& colour) {
    if (colour == m_fill)
        return;
    m_fill = colour;
    update();
}

void RoundedShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(m_fill);
    if (m_pen.alpha() == 0) {
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(rect(), m_radius, m_radius);
    } else {
        painter.setPen(QPen(m_pen, 1));
        // The half-pixel inset puts the 1-pixel outline wholly inside the widget instead of half
        // clipped at its edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }
}
