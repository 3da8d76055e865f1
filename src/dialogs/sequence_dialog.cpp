/*
 * Edits the steps of WorkingBlock shown in a four-column table, one row per step. Each show that
 * the program makes, rather than the window system, clamps the step count and fills the table.
 * Every add, edit, delete, move or load changes WorkingBlock through Step, setStep and
 * setStepCount, then rebuilds the table with fillList and selects the affected row again. A single
 * step is edited in Dlg_SeqPar: presetStep fills it, exec shows it, readStep reads it back after
 * OK. Load and Save go through the file chooser, each remembering its own last file name.
 */
#include "dialogs/sequence_dialog.h"

#include "device/reference_tables.h"
#include "dialogs/sequence_file.h"
#include "dialogs/step_parameters_dialog.h"
#include "support/file_chooser.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// With auto-default off, a focused command button never takes over Enter, so Enter always presses
// OKBtn, the only default button.
QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}
} // namespace

TDlg_ProgSeq::TDlg_ProgSeq(QWidget* parent) : QDialog(parent) {
    setObjectName("Dlg_ProgSeq");
    setWindowTitle("Sequence Programming");

    Dlg_SeqPar = new TDlg_SeqPar(this);

    LB_Steps = new QTableWidget(0, 4, this);
    LB_Steps->setObjectName("LB_Steps");
    LB_Steps->setHorizontalHeaderLabels({"L.p.", "Period [s]", "Step Mode", "Value [% of FS]"});
    const int widths[] = {35, 70, 180, 100};
    for (int c = 0; c < 4; ++c)
        LB_Steps->setColumnWidth(c, widths[c]);
    LB_Steps->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LB_Steps->horizontalHeader()->setHighlightSections(false);
    LB_Steps->verticalHeader()->hide();
    LB_Steps->verticalHeader()->setDefaultSectionSize(LB_Steps->fontMetrics().height() + 6);
    LB_Steps->setShowGrid(true);
    LB_Steps->setSelectionBehavior(QAbstractItemView::SelectRows);
    LB_Steps->setSelectionMode(QAbstractItemView::SingleSelection);
    LB_Steps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LB_Steps->setWordWrap(false);
    // 35 + 70 + 180 + 100 = 385, plus 4, plus the vertical scroll bar's width, so all four columns
    // fit without a horizontal scroll bar.
    LB_Steps->setMinimumSize(
        35 + 70 + 180 + 100 + 4 + LB_Steps->verticalScrollBar()->sizeHint().width(), 260);

    Button1 = button("Button1", "Add Step ...", this);
    Button5 = button("Button5", "Edit Step ...", this);
    Button2 = button("Button2", "Delete Step", this);
    Button3 = button("Button3", QString(), this);
    Button3->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    Button3->setToolTip("Move the step up");
    Button4 = button("Button4", QString(), this);
    Button4->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    Button4->setToolTip("Move the step down");
    Button6 = button("Button6", "Load ...", this);
    Button7 = button("Button7", "Save ...", this);
    OKBtn = button("OKBtn", "OK", this);
    OKBtn->setDefault(true);
    CancelBtn = button("CancelBtn", "Cancel", this);

    auto* arrows = new QVBoxLayout;
    arrows->addStretch(1);
    arrows->addWidget(Button3);
    arrows->addWidget(Button4);
    arrows->addStretch(1);

    auto* listRow = new QHBoxLayout;
    listRow->addWidget(LB_Steps, 1);
    listRow->addLayout(arrows);

    auto* commands = new QHBoxLayout;
    commands->addWidget(Button1);
    commands->addWidget(Button5);
    commands->addWidget(Button2);
    commands->addStretch(1);
    commands->addWidget(Button6);
    commands->addWidget(Button7);

    auto* closing = new QHBoxLayout;
    closing->addStretch(1);
    closing->addWidget(OKBtn);
    closing->addWidget(CancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(listRow, 1);
    layout->addLayout(commands);
    layout->addLayout(closing);

    // A double click selects its row before this signal arrives, so Button5Click edits the row
    // that was clicked.
    connect(LB_Steps, &QTableWidget::doubleClicked, this, &TDlg_ProgSeq::Button5Click);
    connect(Button1, &QPushButton::clicked, this, &TDlg_ProgSeq::Button1Click);
    connect(Button5, &QPushButton::clicked, this, &TDlg_ProgSeq::Button5Click);
    connect(Button2, &QPushButton::clicked, this, &TDlg_ProgSeq::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TDlg_ProgSeq::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TDlg_ProgSeq::Button4Click);
    connect(Button6, &QPushButton::clicked, this, &TDlg_ProgSeq::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TDlg_ProgSeq::Button7Click);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TDlg_ProgSeq::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, for example when a minimized dialog is
    // restored. Only a show made by the program reloads the table, so a restore keeps the
    // selection.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TDlg_ProgSeq::FormShow() {
    // Writes back the count SequenceLength returns, so the block's count and the table agree from
    // here on.
    WorkingBlock.setStepCount(uint8_t(SequenceLength(WorkingBlock)));
    fillList();
}

// Level is kept in tenths of a percent and shown with one decimal: 125 shows as 12.5 and 5 as 0.5.
// Add is enabled only below MaxSteps, and Edit and Delete only when there is a row. Up and down
// stay enabled and check their bounds themselves.
void TDlg_ProgSeq::fillList() {
    const int count = SequenceLength(WorkingBlock);
    LB_Steps->clearContents();
    LB_Steps->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        const SequenceStep step = WorkingBlock.Step(i);
        const QString texts[] = {QString::number(i + 1), QString::number(step.Time),
                                 StepModeName(step.Kind),
                                 QString::asprintf("%3.1f", step.Level * 0.1)};
        for (int c = 0; c < 4; ++c)
            LB_Steps->setItem(i, c, new QTableWidgetItem(texts[c]));
    }
    selectRow(-1);
    Button1->setEnabled(count < MaxSteps);
    Button2->setEnabled(count != 0);
    Button5->setEnabled(count != 0);
}

// With single row selection there is at most one selected row.
int TDlg_ProgSeq::selectedRow() const {
    const QModelIndexList rows = LB_Steps->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TDlg_ProgSeq::selectRow(int row) {
    // Any row outside the table, -1 included, clears both the selection and the current index, so
    // no row is left marked.
    if (row < 0 || row >= LB_Steps->rowCount()) {
        LB_Steps->clearSelection();
        LB_Steps->setCurrentIndex(QModelIndex());
        return;
    }
    LB_Steps->selectRow(row);
}

void TDlg_ProgSeq::Button1Click() {
    const int count = SequenceLength(WorkingBlock);
    if (count >= MaxSteps)
        return;
    // The presets: switch to 0.0 % for 1 s. The record's first byte is
    // carried, not a part of the step.
    SequenceStep step = WorkingBlock.Step(count);
    step.Kind = 0;
    step.Level = 0;
    step.Time = 1;
    Dlg_SeqPar->presetStep(step);
    if (Dlg_SeqPar->exec() != QDialog::Accepted)
        return;
    Dlg_SeqPar->readStep(step);
    WorkingBlock.setStepCount(uint8_t(count + 1));
    WorkingBlock.setStep(count, step);
    fillList();
    selectRow(count);
}

void TDlg_ProgSeq::Button5Click() {
    const int row = selectedRow();
    if (row < 0)
        return;
    SequenceStep step = WorkingBlock.Step(row);
    Dlg_SeqPar->presetStep(step);
    if (Dlg_SeqPar->exec() != QDialog::Accepted)
        return;
    Dlg_SeqPar->readStep(step);
    WorkingBlock.setStep(row, step);
    fillList();
    selectRow(row);
}

void TDlg_ProgSeq::Button2Click() {
    const int row = selectedRow();
    if (row < 0)
        return;
    const int count = SequenceLength(WorkingBlock);
    // Later records move one place to the front; the last one stays behind
    // the new count as a copy.
    for (int i = row; i + 1 < count; ++i)
        WorkingBlock.setStep(i, WorkingBlock.Step(i + 1));
    WorkingBlock.setStepCount(uint8_t(count - 1));
    fillList();
    selectRow(row - 1);
}

void TDlg_ProgSeq::exchangeSteps(int a, int b) {
    // The first step is copied out before it is overwritten by the second.
    const SequenceStep first = WorkingBlock.Step(a);
    WorkingBlock.setStep(a, WorkingBlock.Step(b));
    WorkingBlock.setStep(b, first);
}

void TDlg_ProgSeq::Button3Click() {
    const int row = selectedRow();
    // A negative row (nothing selected) and row 0 (already at the top) both do nothing.
    if (row <= 0)
        return;
    exchangeSteps(row, row - 1);
    fillList();
    selectRow(row - 1);
}

void TDlg_ProgSeq::Button4Click() {
    const int row = selectedRow();
    // Nothing selected, or the last step, which has no step below it.
    if (row < 0 || row + 1 >= SequenceLength(WorkingBlock))
        return;
    exchangeSteps(row, row + 1);
    fillList();
    selectRow(row + 1);
}

void TDlg_ProgSeq::Button6Click() {
    const QString name = fileChooser().openFileName("Open", SequenceFileFilter,
                                                    SequenceFileExtension, m_lastOpenName);
    // An empty name means the chooser was cancelled; the remembered name changes only when a file
    // was chosen.
    if (name.isEmpty())
        return;
    m_lastOpenName = name;
    // The table is rebuilt from WorkingBlock after the load, whatever the file held.
    LoadSequenceFile(name, WorkingBlock);
    fillList();
}

void TDlg_ProgSeq::Button7Click() {
    // The file is updated in place, not replaced, so choosing an existing
    // file asks nothing.
    const QString name = fileChooser().updateFileName("Save As", SequenceFileFilter,
                                                      SequenceFileExtension, m_lastSaveName);
    if (name.isEmpty())
        return;
    // Kept apart from m_lastOpenName, so each chooser starts at its own last file.
    m_lastSaveName = name;
    SaveSequenceFile(name, WorkingBlock);
}
