#pragma once

#include <QDialog>

#include <memory>

class QComboBox;
class ModbusLink;

namespace Ui {
class SerialPortDialog;
}

// The Serial Port Parameters dialog: port and baud rate of the link. The
// parity box is shown but not applied: the link always runs with no parity
// and 2 stop bits, which is what the controllers are addressed with.
class SerialPortDialog : public QDialog {
    Q_OBJECT
public:
    static const QStringList ParityNames;

    explicit SerialPortDialog(QWidget* parent = nullptr);
    ~SerialPortDialog() override;

    // Fills the boxes from the link: its port (an entry equal to it ignoring
    // letter case; no selection when there is none) and its baud rate.
    void attach(const ModbusLink& link);
    // Applies the boxes to the link: the chosen port (closing and reopening an
    // open port; an open failure raises PortError), then the chosen baud rate.
    // With no port chosen the link keeps its port.
    void apply(ModbusLink& link) const;

    QComboBox* portBox() const { return m_portBox; }
    QComboBox* baudBox() const { return m_baudBox; }
    QComboBox* parityBox() const { return m_parityBox; }

private:
    std::unique_ptr<Ui::SerialPortDialog> m_ui;
    QComboBox* m_portBox;
    QComboBox* m_baudBox;
    QComboBox* m_parityBox;
};
