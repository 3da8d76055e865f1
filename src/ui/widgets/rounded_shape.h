#pragma once

#include <QColor>
#include <QWidget>

// A rounded rectangle filled with one colour: the frames and shadows behind
// the value boxes and the three status lights of the controller panel. It
// takes no input; clicks fall through to the panel.
class RoundedShape : public QWidget {
    Q_OBJECT
public:
    explicit RoundedShape(QWidget* parent, QColor fill, QColor pen = Qt::transparent,
                          int radius = 6);

    QColor brushColor() const { return m_fill; }
    void setBrushColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    QColor m_pen;
    int m_radius;
};
