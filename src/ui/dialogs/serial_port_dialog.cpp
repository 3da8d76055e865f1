/*
 * Edits the serial link's port and baud rate in combo boxes from the generated form. attach copies
 * the link's settings into the boxes, the operator changes them, and apply writes them back, port
 * first and then baud rate. The parity box is filled but neither read by apply nor set by attach.
 */
#include "ui/dialogs/serial_port_dialog.h"

#include "core/link/baud_rates.h"
#include "core/link/modbus_link.h"
#include "core/link/port_list.h"
#include "ui_serial_port_dialog.h"

const QStringList SerialPortDialog::ParityNames{QStringLiteral("None"), QStringLiteral("Odd"),
                                                QStringLiteral("Even"), QStringLiteral("Mark"),
                                                QStringLiteral("Space")};

SerialPortDialog::SerialPortDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::SerialPortDialog>()) {
    m_ui->setupUi(this);
    // The boxes are looked up by their object names in the generated form, so those names must
    // stay as they are there.
    m_portBox = findChild<QComboBox*>(QStringLiteral("ComComboBox1"));
    m_baudBox = findChild<QComboBox*>(QStringLiteral("ComComboBox2"));
    m_parityBox = findChild<QComboBox*>(QStringLiteral("ComComboBox3"));
    // The port list is taken once, when the dialog is created at start-up.
    m_portBox->addItems(availablePortNames());
    m_baudBox->addItems(BaudRates::texts());
    m_parityBox->addItems(ParityNames);
    m_parityBox->setCurrentIndex(0);
    // OK and Cancel are the dialog's default and Esc buttons.
    findChild<QPushButton*>(QStringLiteral("OKBtn"))->setAutoDefault(true);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

SerialPortDialog::~SerialPortDialog() = default;

void SerialPortDialog::attach(const ModbusLink& link) {
    // findText gives -1 when no entry matches, which clears the selection; apply then leaves the
    // link's port as it was.
    m_portBox->setCurrentIndex(m_portBox->findText(link.portName(), Qt::MatchFixedString));
    // The link's baud index is used directly as the list position, so it relies on the list
    // following the BaudRates::texts() order.
    m_baudBox->setCurrentIndex(link.baudIndex());
}

void SerialPortDialog::apply(ModbusLink& link) const {
    if (m_portBox->currentIndex() >= 0)
        link.setPortName(m_portBox->currentText());
    if (m_baudBox->currentIndex() >= 0)
        link.setBaudIndex(m_baudBox->currentIndex());
}
