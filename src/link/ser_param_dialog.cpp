/*
 * Builds the serial parameters dialog from its generated form and moves the port and baud-rate
 * choices between the dialog and an RSComm link. The constructor fills the port, baud and parity
 * boxes once. attach() copies the link into the boxes before the dialog runs, and apply() copies
 * the boxes back after it is accepted. No method reads the parity box.
 */
#include "link/ser_param_dialog.h"

#include "link/baud_rates.h"
#include "link/port_list.h"
#include "link/rs_comm.h"
#include "ui_ser_param_dialog.h"

const QStringList TDlg_SerParam::ParityNames{QStringLiteral("None"), QStringLiteral("Odd"),
                                             QStringLiteral("Even"), QStringLiteral("Mark"),
                                             QStringLiteral("Space")};

TDlg_SerParam::TDlg_SerParam(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TDlg_SerParam>()) {
    ui->setupUi(this);
    // The port list is taken once, when the dialog is created at start-up.
    ui->ComComboBox1->addItems(availablePortNames());
    ui->ComComboBox2->addItems(BaudRates::texts());
    ui->ComComboBox3->addItems(ParityNames);
    ui->ComComboBox3->setCurrentIndex(0);
    // OK and Cancel are the dialog's default and Esc buttons.
    ui->OKBtn->setAutoDefault(true);
    // A fixed size constraint keeps the dialog at its layout's size, so it cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TDlg_SerParam::~TDlg_SerParam() = default;

void TDlg_SerParam::attach(const RSComm& link) {
    ui->ComComboBox1->setCurrentIndex(
        ui->ComComboBox1->findText(link.portName(), Qt::MatchFixedString));
    // The baud box's row number is the link's baud-rate index, so the box rows must keep the order
    // of BaudRates::texts().
    ui->ComComboBox2->setCurrentIndex(link.baudRate());
}

void TDlg_SerParam::apply(RSComm& link) const {
    // When no entry matched in attach(), findText gave -1 and the box has no selection. The port
    // is then skipped.
    if (ui->ComComboBox1->currentIndex() >= 0)
        link.setPortName(ui->ComComboBox1->currentText());
    if (ui->ComComboBox2->currentIndex() >= 0)
        link.setBaudRate(ui->ComComboBox2->currentIndex());
}

QComboBox* TDlg_SerParam::ComComboBox1() const {
    return ui->ComComboBox1;
}

QComboBox* TDlg_SerParam::ComComboBox2() const {
    return ui->ComComboBox2;
}

QComboBox* TDlg_SerParam::ComComboBox3() const {
    return ui->ComComboBox3;
}
