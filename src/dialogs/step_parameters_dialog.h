#pragma once

#include "device/controller_config.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;

// "Step Parameters": one step of a setpoint sequence. The sequence dialog
// presets the controls, shows it modally and reads the controls after OK.
class TDlg_SeqPar : public QDialog {
    Q_OBJECT
public:
    explicit TDlg_SeqPar(QWidget* parent = nullptr);

    QLabel* Label1;
    QComboBox* CBStepMode; // list position = step kind
    QLabel* Label2;
    QScrollBar* SBLevel; // tenths of a percent, 0 to 1000
    QLineEdit* EDLevel;  // the level in percent, read-only
    QLabel* Label3;
    QSpinBox* SpinStepTime; // seconds, 1 to 65535
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // Sets the controls from step: CBStepMode to its kind (no entry for a
    // kind the list does not hold), SBLevel and EDLevel to its level,
    // SpinStepTime to its time.
    void presetStep(const SequenceStep& step);
    // Reads the controls into step: kind (kept when no entry is chosen),
    // level and time.
    void readStep(SequenceStep& step) const;

public slots:
    // Shows the scroll bar's position times 0.1 with one decimal and a point.
    void SBLevelChange();
};
