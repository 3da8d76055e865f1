/*
 * A spinner over free text: the field's text is never rejected, and every step starts from
 * current(), which is the typed whole number held within [minimum, maximum], or the last position
 * when the field holds no whole number.
 */
#include "ui/widgets/up_down_edit.h"

#include "core/support/integer_text.h"

#include <QLineEdit>

#include <algorithm>

UpDownEdit::UpDownEdit(int minimum, int maximum, QWidget* parent)
    : QAbstractSpinBox(parent), m_minimum(minimum), m_maximum(maximum), m_position(minimum) {
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    lineEdit()->setText(QString::number(m_position));
}

void UpDownEdit::setPosition(int value) {
    m_position = std::clamp(value, m_minimum, m_maximum);
    lineEdit()->setText(QString::number(value));
}

int UpDownEdit::current() const {
    const std::optional<int> typed = wholeNumberFromText(lineEdit()->text());
    return typed ? std::clamp(*typed, m_minimum, m_maximum) : m_position;
}

void UpDownEdit::stepBy(int steps) {
    // Summed in 64 bits so that a step near the int limits cannot overflow before the clamp; for
    // example, with range 0..10, field "9" and steps 5, the sum is 14, which is clamped to 10.
    const qint64 next = qint64(current()) + steps;
    setPosition(int(std::clamp<qint64>(next, m_minimum, m_maximum)));
    lineEdit()->selectAll();
}

QValidator::State UpDownEdit::validate(QString&, int&) const {
    return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled UpDownEdit::stepEnabled() const {
    // Reads the field as current() does, so an arrow is disabled only when the typed number
    // already sits at that end of the range.
    const int value = current();
    StepEnabled enabled = StepNone;
    if (value < m_maximum)
        enabled |= StepUpEnabled;
    if (value > m_minimum)
        enabled |= StepDownEnabled;
    return enabled;
}

QSize UpDownEdit::sizeHint() const {
    QSize hint = QAbstractSpinBox::sizeHint();
    hint.setWidth(std::max(hint.width(), fontMetrics().horizontalAdvance(u'0') * 6 + 30));
    return hint;
}
