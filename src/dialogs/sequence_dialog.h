#pragma once

#include "device/controller_config.h"

#include <QDialog>

class QPushButton;
class QTableWidget;
class TDlg_SeqPar;

// "Sequence Programming": edits the setpoint sequence of one controller in a
// copy of its configuration block. The caller copies the block into
// WorkingBlock, shows the dialog modally and copies WorkingBlock back after
// OK only (dialogs/block_editors.h). Only the step count (block byte 45) and
// the step records change; the records after the count keep whatever they
// held.
class TDlg_ProgSeq : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxSteps = ControllerConfig::StepCapacity;

    // Creates its Step Parameters dialog with it.
    explicit TDlg_ProgSeq(QWidget* parent = nullptr);

    ControllerConfig WorkingBlock;

    TDlg_SeqPar* Dlg_SeqPar;
    QTableWidget* LB_Steps;
    QPushButton* Button1; // Add Step ...
    QPushButton* Button5; // Edit Step ...
    QPushButton* Button2; // Delete Step
    QPushButton* Button3; // up
    QPushButton* Button4; // down
    QPushButton* Button6; // Load ...
    QPushButton* Button7; // Save ...
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // The selected row, -1 when none.
    int selectedRow() const;

public slots:
    // A block from a controller may report more steps than the block holds:
    // the working copy's count is cut to 20. No row is selected afterwards.
    void FormShow();
    void Button1Click(); // add a step at the end
    void Button5Click(); // edit the selected step (also a double click)
    void Button2Click(); // delete the selected step
    void Button3Click(); // move the selected step up
    void Button4Click(); // move the selected step down
    void Button6Click(); // load the sequence from a file
    void Button7Click(); // save the sequence into a file

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Rebuilds the rows from WorkingBlock and sets the buttons' states.
    void fillList();
    void selectRow(int row);
    void exchangeSteps(int a, int b);

    QString m_lastOpenName;
    QString m_lastSaveName;
};
