/*
 * A pair of arrows, up over down: pressing a half steps the position by m_increment within the
 * range, and holding it repeats through a single-shot timer, first after m_firstRepeatMs and then
 * every m_nextRepeatMs. m_held is the half being held (1 up, -1 down, 0 none); the timer, the
 * painting and release all read it. Each press emits mouseDown, each step emits changing before
 * the position moves, and release emits mouseUp once per press.
 */
#include "ui/widgets/up_down_arrows.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>

UpDownArrows::UpDownArrows(QWidget* parent) : QWidget(parent) {
    // Single-shot so that each start can use its own delay, letting the first repeat and the later
    // ones differ.
    m_repeat.setSingleShot(true);
    connect(&m_repeat, &QTimer::timeout, this, &UpDownArrows::repeat);
}

void UpDownArrows::setPosition(int position) {
    position = std::clamp(position, m_minimum, m_maximum);
    if (position == m_position)
        return;
    m_position = position;
    update();
}

void UpDownArrows::setRange(int minimum, int maximum) {
    m_minimum = minimum;
    // Raising the maximum to the minimum keeps the range valid for std::clamp, which needs its
    // lower bound not above its upper one.
    m_maximum = std::max(minimum, maximum);
    m_position = std::clamp(m_position, m_minimum, m_maximum);
}

void UpDownArrows::setRepeatTimes(int firstMs, int nextMs) {
    m_firstRepeatMs = firstMs;
    m_nextRepeatMs = nextMs;
}

void UpDownArrows::step(int direction) {
    // At a limit nothing is emitted, so holding an arrow there repeats silently.
    if ((direction > 0 && m_position >= m_maximum) || (direction < 0 && m_position <= m_minimum))
        return;
    emit changing(direction);
    // setPosition clamps the result: at 9, with a maximum of 10 and an increment of 5, the
    // position becomes 10.
    setPosition(m_position + (direction > 0 ? m_increment : -m_increment));
}

void UpDownArrows::repeat() {
    if (m_held == 0)
        return;
    step(m_held);
    // The timer is started again only while a half is still held.
    if (m_held != 0)
        m_repeat.start(m_nextRepeatMs);
}

void UpDownArrows::mousePressEvent(QMouseEvent* event) {
    // A second button pressed during a hold is ignored, so only one press is active at a time.
    if (event->button() != Qt::LeftButton || m_held != 0) {
        event->ignore();
        return;
    }
    // The upper half steps up: with a height of 20, a press at y 9 gives 1.
    m_held = event->position().y() < height() / 2.0 ? 1 : -1;
    update();
    emit mouseDown(m_held);
    step(m_held);
    if (m_held != 0)
        m_repeat.start(m_firstRepeatMs);
}

void UpDownArrows::mouseReleaseEvent(QMouseEvent* event) {
    // Only releasing the left button ends the press.
    if (event->button() != Qt::LeftButton)
        return;
    release();
}

void UpDownArrows::changeEvent(QEvent* event) {
    // Disabling the arrows while one is held (the window disconnected in the
    // middle of a press) ends the press as a release would, once the code
    // that disabled them has finished.
    if (event->type() == QEvent::EnabledChange && !isEnabled() && m_held != 0) {
        m_repeat.stop();
        QMetaObject::invokeMethod(this, &UpDownArrows::release, Qt::QueuedConnection);
    }
    QWidget::changeEvent(event);
}

void UpDownArrows::release() {
    if (m_held == 0)
        return;
    const int direction = m_held;
    m_held = 0;
    m_repeat.stop();
    update();
    emit mouseUp(direction);
}

void UpDownArrows::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int half = height() / 2;
    // The lower half takes any odd pixel: a height of 21 gives halves of 10 and 11.
    const QRect halves[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    for (int i = 0; i < 2; ++i) {
        const int direction = i == 0 ? 1 : -1;
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = halves[i];
        // The held half is drawn sunken and the other raised.
        button.state |= m_held == direction ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, this);

        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = halves[i].adjusted(4, 3, -4, -3);
        // The arrow of the held half moves one pixel down and right, so that it looks pressed.
        if (m_held == direction)
            arrow.rect.translate(1, 1);
        style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
                               &arrow, &painter, this);
    }
}
