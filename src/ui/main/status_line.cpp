#include "ui/main/status_line.h"

#include <QEvent>
#include <QLabel>
#include <QResizeEvent>

namespace {
// Holds the three panels at their fixed widths from the left edge. Panels
// that do not fit are cut off at the bar's right end instead of forcing the
// main window wider (their widths add up to more than its 885 pixels).
class PanelRow : public QWidget {
public:
    explicit PanelRow(QWidget* parent) : QWidget(parent) {}

    void place(const std::array<QLabel*, 3>& panels) {
        int x = 0;
        const int h = height();
        for (int i = 0; i < int(panels.size()); ++i) {
            const int width = panelWidth(i);
            panels[i]->setGeometry(x, 0, width - 2, h);
            x += width;
        }
    }

    // The panel's own width, or more when one of its texts needs it. Worked
    // out each time the panels are placed, so it follows the label's font.
    int panelWidth(int i) const {
        const QLabel* label = panels[i];
        // The label's room around its text: frame, margins and indent, as
        // the label itself reserves them, and the 2 pixels between panels.
        const QMargins frame = label->contentsMargins();
        const int around =
            frame.left() + frame.right() + 2 * label->margin() + qMax(label->indent(), 0) + 2;
        int width = StatusLine::PanelWidths[i];
        for (const QString& text : texts[i])
            width = qMax(width, label->fontMetrics().horizontalAdvance(text) + around);
        return width;
    }

    QSize sizeHint() const override {
        const auto* first = findChild<QLabel*>();
        return {0, first ? first->sizeHint().height() : fontMetrics().height() + 4};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

    std::array<QLabel*, 3> panels{};
    std::array<QStringList, 3> texts; // the texts each panel must show whole

protected:
    void resizeEvent(QResizeEvent*) override { place(panels); }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange && panels[0])
            place(panels);
        QWidget::changeEvent(event);
    }
};
} // namespace

const QString StatusLine::NoConnection = QStringLiteral("No connection");
const QString StatusLine::ConnectionOk = QStringLiteral("Connection OK");
const QString StatusLine::ConnectionError = QStringLiteral("Connection Error");

StatusLine::StatusLine(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusLine"));
    auto* row = new PanelRow(this);
    for (int i = 0; i < int(m_panels.size()); ++i) {
        auto* panel = new QLabel(row);
        panel->setObjectName(QStringLiteral("StatusLinePanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        panel->setIndent(3);
        m_panels[i] = panel;
    }
    row->panels = m_panels;
    addWidget(row, 1);
}

QString StatusLine::panelText(int panel) const {
    return m_panels.at(panel)->text();
}

void StatusLine::setPanelText(int panel, const QString& text, const QString& toolTip) {
    m_panels.at(panel)->setText(text);
    m_panels.at(panel)->setToolTip(toolTip);
}

QString StatusLine::panelToolTip(int panel) const {
    return m_panels.at(panel)->toolTip();
}

void StatusLine::fitPanelTo(int panel, const QStringList& texts) {
    auto* row = static_cast<PanelRow*>(m_panels.at(panel)->parentWidget());
    row->texts.at(size_t(panel)) = texts;
    row->place(m_panels);
}
