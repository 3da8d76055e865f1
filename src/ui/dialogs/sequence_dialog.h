#pragma once

#include "core/device/controller_config.h"

#include <QDialog>

class QPushButton;
class QTableWidget;
class StepParametersDialog;

// "Sequence Programming": edits the setpoint sequence of one controller in a
// copy of its configuration block. The caller copies the block into
// workingBlock, shows the dialog modally and copies workingBlock back after
// OK only (ui/dialogs/block_editors.h). Only the step count (block byte 45) and
// the step records change; the records after the count keep whatever they
// held.
class SequenceDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxSteps = ControllerConfig::StepCapacity;

    // Creates its Step Parameters dialog with it.
    explicit SequenceDialog(QWidget* parent = nullptr);

    ControllerConfig workingBlock;

    StepParametersDialog* stepDialog;
    QTableWidget* stepList;
    QPushButton* addStepButton;    // Add Step ...
    QPushButton* editStepButton;   // Edit Step ...
    QPushButton* deleteStepButton; // Delete Step
    QPushButton* moveUpButton;     // up
    QPushButton* moveDownButton;   // down
    QPushButton* loadButton;       // Load ...
    QPushButton* saveButton;       // Save ...
    QPushButton* okButton;
    QPushButton* cancelButton;

    // The selected row, -1 when none.
    int selectedRow() const;

public slots:
    // A block from a controller may report more steps than the block holds:
    // the working copy's count is cut to 20. No row is selected afterwards.
    void showWorkingCopy();
    void addStep();      // add a step at the end
    void editStep();     // edit the selected step (also a double click)
    void deleteStep();   // delete the selected step
    void moveStepUp();   // move the selected step up
    void moveStepDown(); // move the selected step down
    void loadSequence(); // load the sequence from a file
    void saveSequence(); // save the sequence into a file

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Rebuilds the rows from workingBlock and sets the buttons' states.
    void fillList();
    void selectRow(int row);
    void exchangeSteps(int a, int b);
    // Shows the step in the Step Parameters dialog; after OK, step holds what
    // it shows and the result is true.
    bool askForStep(SequenceStep& step);
    // Puts the step into row and selects it.
    void storeStep(int row, const SequenceStep& step);

    QString m_lastOpenName;
    QString m_lastSaveName;
};
