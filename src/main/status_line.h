#pragma once

#include <QStatusBar>

#include <array>

class QLabel;

// The main window's status bar StatusLine: three panels side by side,
// 300, 100 and 500 pixels wide: the hint under the pointer, the serial
// connection state and the dump state.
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
    void setPanelText(int panel, const QString& text);

private:
    std::array<QLabel*, 3> m_panels{};
};
