#pragma once

#include "device/controller_config.h"

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class RadioGroup;
class UpDownEdit;

// "Configure Controller Parameters": edits a controller's Modbus address and
// the operator-settable fields of its configuration block. It works on a
// copy only: the caller copies a block and an address into WorkingBlock and
// WorkingAddress, shows the dialog modally and takes both back after OK
// (dialogs/block_editors.h). It never talks to the controller.
//
// One instance lives for the whole run; it is created after the gas table
// has been loaded, because its lists are filled once, at creation.
//
// The dialog reads and writes only the fields it shows (operation mode, gas
// name, factor, output standard, range, rise time, the four switches);
// every other byte of the block passes through unchanged.
class TDlg_ContrConf : public QDialog {
    Q_OBJECT
public:
    // The gas name field holds 15 characters and its ending zero byte.
    static constexpr int GasNameLength = ControllerConfig::GasNameSize - 1;

    // Runs FormCreate.
    explicit TDlg_ContrConf(QWidget* parent = nullptr);

    ControllerConfig WorkingBlock;
    uint8_t WorkingAddress = 1;

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet3;
    QLabel* Label1;
    QLineEdit* Edit1; // the field of UpDown1
    UpDownEdit* UpDown1;
    RadioGroup* RadioGroup1;
    QLabel* Label2;
    QComboBox* ComboBox1;
    QLabel* Label3;
    QLineEdit* Edit2;
    RadioGroup* RadioGroup2;
    QLabel* Label7;
    QComboBox* ComboBox3;
    QLabel* Label4;
    QComboBox* ComboBox2;
    QCheckBox* CheckTotalizer;
    QCheckBox* CheckBeep;
    QCheckBox* CheckCalibration;
    QCheckBox* CheckLastState;
    QLabel* Label6;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

public slots:
    // Fills the controls from WorkingBlock and WorkingAddress; runs each
    // time the dialog is shown.
    void FormShow();
    // A gas picked from the list (index = gas table position) puts that
    // gas's factor into the factor field. A typed name has no list position
    // and leaves the factor field as it is.
    void ComboBox1Change(int index);
    // "Restore last state after reset" only goes with "Initial calibration".
    void CheckCalibrationClick();
    // Checks gas name, factor and address in this order; the first fault is
    // written into Label6 and the focus moves to its field. When all pass,
    // stores the controls into the working data and closes with OK.
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void refuse(QWidget* field, const QString& message);
};
