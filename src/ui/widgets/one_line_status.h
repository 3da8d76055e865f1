#pragma once

#include <QFont>
#include <QStaticText>
#include <QString>
#include <QWidget>

// A one-line status text for a window whose status changes with every poll
// or frame: unlike a label, a new text never asks the window for a new
// layout (the line's height is fixed by the font, its width by the layout).
// What does not fit is cut short with an ellipsis and shown whole as the
// tool tip.
class OneLineStatus : public QWidget {
public:
    explicit OneLineStatus(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QStaticText m_laidOut;
    QString m_laidOutFor;
    int m_laidOutWidth = -1;
    QFont m_laidOutFont;
};
