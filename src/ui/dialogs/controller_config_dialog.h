#pragma once

#include "core/device/controller_config.h"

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
// copy only: the caller copies a block and an address into workingBlock and
// workingAddress, shows the dialog modally and takes both back after OK
// (ui/dialogs/block_editors.h). It never talks to the controller.
//
// One instance lives for the whole run; it is created after the gas table
// has been loaded, because its lists are filled once, at creation.
//
// The dialog reads and writes only the fields it shows (operation mode, gas
// name, factor, output standard, range, rise time, the four switches);
// every other byte of the block passes through unchanged.
class ControllerConfigDialog : public QDialog {
    Q_OBJECT
public:
    // The gas name field holds 15 characters and its ending zero byte.
    static constexpr int GasNameLength = ControllerConfig::GasNameSize - 1;

    explicit ControllerConfigDialog(QWidget* parent = nullptr);

    ControllerConfig workingBlock;
    uint8_t workingAddress = 1;

    QTabWidget* pages;
    QWidget* generalPage;
    QWidget* miscellaneousPage;
    QLabel* addressCaption;
    QLineEdit* addressEdit; // the field of addressSpinner
    UpDownEdit* addressSpinner;
    RadioGroup* modeGroup;
    QLabel* gasNameCaption;
    QComboBox* gasNameBox;
    QLabel* factorCaption;
    QLineEdit* factorEdit;
    RadioGroup* outputStandardGroup;
    QLabel* riseTimeCaption;
    QComboBox* riseTimeBox;
    QLabel* rangeCaption;
    QComboBox* rangeBox;
    QCheckBox* totalizerCheck;
    QCheckBox* beepCheck;
    QCheckBox* calibrationCheck;
    QCheckBox* lastStateCheck;
    QLabel* messageLabel;
    QPushButton* okButton;
    QPushButton* cancelButton;

public slots:
    // Fills the controls from workingBlock and workingAddress; runs each
    // time the dialog is shown.
    void showWorkingCopy();
    // A gas picked from the list (index = gas table position) puts that
    // gas's factor into the factor field. A typed name has no list position
    // and leaves the factor field as it is.
    void gasChosen(int index);
    // "Restore last state after reset" only goes with "Initial calibration".
    void calibrationToggled();
    // Checks gas name, factor and address in this order; the first fault is
    // written into messageLabel and the focus moves to its field. When all pass,
    // stores the controls into the working data and closes with OK.
    void acceptIfValid();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Fills the range, gas and rise-time lists from the tables.
    void fillLists();
    void refuse(QWidget* field, const QString& message);
};
