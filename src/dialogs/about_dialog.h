#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About box: the program's name and version, and a link to the maker's
// home page that opens in the default web browser.
class TDlg_About : public QDialog {
    Q_OBJECT
public:
    static const QString Version;

    explicit TDlg_About(QWidget* parent = nullptr);

    // The picture of Image1, drawn at the given size.
    static QPixmap picture(const QSize& size);

public slots:
    void Label3Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_link = nullptr;
};
