#pragma once

#include <QAbstractSpinBox>

class QLineEdit;

// A text field with an up-down spinner attached. Unlike a spin box, the
// field takes any text (the dialog checks it on OK); the spinner steps the
// number the field holds, or its last position when the field holds none,
// and stops at both ends of its range.
class UpDownEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    UpDownEdit(int minimum, int maximum, QWidget* parent = nullptr);

    QLineEdit* edit() const { return lineEdit(); }

    int position() const { return m_position; }
    // Shows value in the field as it is; the position is value kept within
    // the range.
    void setPosition(int value);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    QSize sizeHint() const override;

protected:
    StepEnabled stepEnabled() const override;

private:
    // The number in the field kept within the range, or the position when
    // the field holds no whole number.
    int current() const;

    int m_minimum;
    int m_maximum;
    int m_position;
};
