#pragma once

#include <QDialog>

#include <memory>

class QComboBox;
class RSComm;

namespace Ui {
class TDlg_SerParam;
}

// The Serial Port Parameters dialog: port and baud rate of the link. The
// parity box is shown but not applied: the link always runs with no parity
// and 2 stop bits, which is what the controllers are addressed with.
class TDlg_SerParam : public QDialog {
    Q_OBJECT
public:
    static const QStringList ParityNames;

    explicit TDlg_SerParam(QWidget* parent = nullptr);
    ~TDlg_SerParam() override;

    // Fills the boxes from the link: its port (an entry equal to it ignoring
    // letter case; no selection when there is none) and its baud rate.
    void attach(const RSComm& link);
    // Applies the boxes to the link: the chosen port (closing and reopening an
    // open port; an open failure raises EComPort), then the chosen baud rate.
    // With no port chosen the link keeps its port.
    void apply(RSComm& link) const;

    QComboBox* ComComboBox1() const;
    QComboBox* ComComboBox2() const;
    QComboBox* ComComboBox3() const;

private:
    std::unique_ptr<Ui::TDlg_SerParam> ui;
};
