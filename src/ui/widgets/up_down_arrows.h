#pragma once

#include <QTimer>
#include <QWidget>

// A pair of up/down arrows over a position in [minimum, maximum], without
// wrap. Pressing an arrow reports mouseDown, makes one step at once and then
// repeats steps while the button is held; releasing it reports mouseUp.
// Each step is announced by changing() before the position moves, so a
// handler sees the position the step starts from and may change the
// increment, which the step then uses. setPosition() moves the arrows
// silently. A step that would leave the range is not made.
class UpDownArrows : public QWidget {
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget* parent = nullptr);

    int position() const { return m_position; }
    void setPosition(int position);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    void setRange(int minimum, int maximum);
    int increment() const { return m_increment; }
    void setIncrement(int increment) { m_increment = increment; }

    // Delay before the first repeated step and between later ones.
    void setRepeatTimes(int firstMs, int nextMs);

    // One step of the held arrow (+1 up, -1 down), as the auto-repeat makes it.
    void step(int direction);
    // The arrow being held: +1, -1, or 0.
    int heldDirection() const { return m_held; }

signals:
    void mouseDown(int direction);
    void changing(int direction);
    void mouseUp(int direction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void repeat();
    void release();

    int m_minimum = 0;
    int m_maximum = 100;
    int m_position = 0;
    int m_increment = 1;
    int m_held = 0;
    int m_firstRepeatMs = 400;
    int m_nextRepeatMs = 60;
    QTimer m_repeat;
};
