#pragma once

#include "core/device/controller_config.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;

// "Step Parameters": one step of a setpoint sequence. The sequence dialog
// presets the controls, shows it modally and reads the controls after OK.
class StepParametersDialog : public QDialog {
    Q_OBJECT
public:
    explicit StepParametersDialog(QWidget* parent = nullptr);

    QLabel* kindCaption;
    QComboBox* kindBox; // list position = step kind
    QLabel* levelCaption;
    QScrollBar* levelBar; // tenths of a percent, 0 to 1000
    QLineEdit* levelEdit; // the level in percent, read-only
    QLabel* periodCaption;
    QSpinBox* periodSpin; // seconds, 1 to 65535
    QPushButton* okButton;
    QPushButton* cancelButton;

    // Sets the controls from step: kindBox to its kind (no entry for a
    // kind the list does not hold), levelBar and levelEdit to its level,
    // periodSpin to its time.
    void presetStep(const SequenceStep& step);
    // Reads the controls into step: kind (kept when no entry is chosen),
    // level and time.
    void readStep(SequenceStep& step) const;

public slots:
    // Shows the scroll bar's position times 0.1 with one decimal and a point.
    void showLevel();
};
