#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About box: the program's name and version, and a link to the maker's
// home page that opens in the default web browser. It opens in the middle of
// the screen, not over its owner window.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    static const QString Version;

    explicit AboutDialog(QWidget* parent = nullptr);

    // The picture of Image1, drawn at the given size.
    static QPixmap picture(const QSize& size);

    void setVisible(bool visible) override;

public slots:
    void openHomePage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centreOnScreen();

    QLabel* m_link = nullptr;
};
