#pragma once

#include <QStatusBar>
#include <QStringList>

#include <array>

class QLabel;

// The main window's status bar StatusLine: three panels side by side,
// 300, 100 and 500 pixels wide: the hint under the pointer, the serial
// connection state and the dump state. A panel widens beyond its width when
// its texts need more room (fitPanelTo).
class StatusLine : public QStatusBar {
    Q_OBJECT
public:
    enum Panel { HintPanel = 0, ConnectionPanel = 1, DumpPanel = 2 };
    static constexpr std::array<int, 3> PanelWidths{300, 100, 500};

    // The texts of the connection panel.
    static const QString NoConnection;
    static const QString ConnectionOk;
    static const QString ConnectionError;

    explicit StatusLine(QWidget* parent = nullptr);

    QString panelText(int panel) const;
    // The text and, where it says more about that text (the reason of a
    // failure), the panel's tool tip; a new text without one clears it.
    void setPanelText(int panel, const QString& text, const QString& toolTip = QString());
    QString panelToolTip(int panel) const;

    // Makes the panel wide enough to show each of texts whole, never narrower
    // than its own width; the panels after it move along.
    void fitPanelTo(int panel, const QStringList& texts);

private:
    std::array<QLabel*, 3> m_panels{};
};
