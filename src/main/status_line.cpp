#include "main/status_line.h"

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
            panels[i]->setGeometry(x, 0, StatusLine::PanelWidths[i] - 2, h);
            x += StatusLine::PanelWidths[i];
        }
    }

    QSize sizeHint() const override {
        const auto* first = findChild<QLabel*>();
        return {0, first ? first->sizeHint().height() : fontMetrics().height() + 4};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

    std::array<QLabel*, 3> panels{};

protected:
    void resizeEvent(QResizeEvent*) override { place(panels); }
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

void StatusLine::setPanelText(int panel, const QString& text) {
    m_panels.at(panel)->setText(text);
}
