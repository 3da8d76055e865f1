/*
 * Edits a working copy of a sequence block as a list of steps: adding, editing, deleting, moving
 * and loading from or saving to a file. workingBlock holds the step records and the step count;
 * every command changes it first, and fillList then rebuilds the table from it, so the table is
 * never edited in place. Each show started by the program sets the block's step count to its
 * sequenceLength and refills the list. Step values pass through one StepParametersDialog:
 * askForStep presets it and reads it back only on OK. File calls run inside guarded, and a load
 * that altered the file's data gives one warning built by loadWarning.
 */
#include "ui/dialogs/sequence_dialog.h"

#include "core/device/reference_tables.h"
#include "core/files/sequence_file.h"
#include "core/support/error_boundary.h"
#include "core/support/file_chooser.h"
#include "core/support/prompts.h"
#include "ui/dialogs/step_parameters_dialog.h"

#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// No button here becomes the default when focused; only OK, made default below, takes Enter.
QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// The steps numbered as the list numbers them, from 1.
QString stepNumbers(const QList<int>& steps) {
    // For example, {0, 2} gives "steps 1, 3" and {4} gives "step 5".
    QStringList numbers;
    for (int step : steps)
        numbers << QString::number(step + 1);
    return (steps.size() == 1 ? QStringLiteral("step ") : QStringLiteral("steps ")) +
           numbers.join(QStringLiteral(", "));
}

// The one warning after a load that did not take the file as it stands.
QString loadWarning(const QString& fileName, const SequenceLoadReport& report) {
    // Native separators, so on Windows the path shows backslashes.
    const QString file = QDir::toNativeSeparators(fileName);
    // A file with no step count gets only this warning; the rest of the report is not looked at.
    if (report.noStepCount)
        return QStringLiteral("%1 holds no sequence: it has no \"Step Count\" of 0 or more.\n"
                              "The step list is empty.")
            .arg(file);
    QStringList lines{QStringLiteral("%1 was loaded with changes:").arg(file)};
    // With one step over the limit the line ends "1 step was dropped."; with 3 over, "3 steps were
    // dropped.".
    if (report.stepsDropped > 0)
        lines << QStringLiteral("- The file has %1 steps and a controller holds %2: %3 dropped.")
                     .arg(report.stepCountInFile)
                     .arg(SequenceDialog::MaxSteps)
                     .arg(report.stepsDropped == 1
                              ? QStringLiteral("1 step was")
                              : QStringLiteral("%1 steps were").arg(report.stepsDropped));
    // The entries refer to the report's own lists, which outlive this array within the call.
    const struct {
        const QList<int>& steps;
        const char* change;
    } fields[] = {
        {report.periodsSetTo0, "Step Period set to 0 (no whole number from 1 to 65535)"},
        {report.valuesSetTo0, "Value set to 0 (no whole number from 0 to 1000)"},
        {report.kindsSetTo0, "Step Kind set to 0, SWITCH TO VALUE (no whole number from 0 to 255)"},
    };
    // Set once any per-step line is written, so the numbering note is added at most once.
    bool perStep = false;
    for (const auto& field : fields) {
        if (field.steps.isEmpty())
            continue;
        lines << QStringLiteral("- %1: %2.")
                     .arg(QString::fromLatin1(field.change), stepNumbers(field.steps));
        perStep = true;
    }
    if (perStep)
        lines << QStringLiteral("Steps are numbered as in the list: section Step0 of the file is "
                                "step 1.");
    // Added only when some period was zeroed, since a 0-second step must not be sent.
    if (!report.periodsSetTo0.isEmpty())
        lines << QStringLiteral("A step of 0 seconds must be corrected before the sequence is "
                                "sent.");
    // The first line, naming the file, is always there; the change lines follow it in the order
    // they were added.
    return lines.join(QLatin1Char('\n'));
}
} // namespace

SequenceDialog::SequenceDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("Dlg_ProgSeq");
    setWindowTitle("Sequence Programming");

    // One step dialog, owned by this dialog, serves every add and edit.
    stepDialog = new StepParametersDialog(this);

    stepList = new QTableWidget(0, 4, this);
    stepList->setObjectName("LB_Steps");
    stepList->setHorizontalHeaderLabels({"L.p.", "Period [s]", "Step Mode", "Value [% of FS]"});
    // The widths add up to 385, which the minimum width below repeats.
    const int widths[] = {35, 70, 180, 100};
    for (int c = 0; c < 4; ++c)
        stepList->setColumnWidth(c, widths[c]);
    stepList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    stepList->horizontalHeader()->setHighlightSections(false);
    stepList->verticalHeader()->hide();
    // Rows are the font's height plus 6 pixels.
    stepList->verticalHeader()->setDefaultSectionSize(stepList->fontMetrics().height() + 6);
    stepList->setShowGrid(true);
    // Whole rows, at most one at a time, and no editing in the cells: a step changes only through
    // the step dialog.
    stepList->setSelectionBehavior(QAbstractItemView::SelectRows);
    stepList->setSelectionMode(QAbstractItemView::SingleSelection);
    stepList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stepList->setWordWrap(false);
    // 385 for the columns, 4 for the frame and the vertical scroll bar's width, so all four
    // columns fit without horizontal scrolling.
    stepList->setMinimumSize(
        35 + 70 + 180 + 100 + 4 + stepList->verticalScrollBar()->sizeHint().width(), 260);

    addStepButton = button("Button1", "Add Step ...", this);
    editStepButton = button("Button5", "Edit Step ...", this);
    deleteStepButton = button("Button2", "Delete Step", this);
    // The arrow buttons show only an icon, so the tooltips carry their meaning.
    moveUpButton = button("Button3", QString(), this);
    moveUpButton->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    moveUpButton->setToolTip("Move the step up");
    moveDownButton = button("Button4", QString(), this);
    moveDownButton->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    moveDownButton->setToolTip("Move the step down");
    loadButton = button("Button6", "Load ...", this);
    saveButton = button("Button7", "Save ...", this);
    okButton = button("OKBtn", "OK", this);
    okButton->setDefault(true);
    cancelButton = button("CancelBtn", "Cancel", this);

    auto* arrows = new QVBoxLayout;
    arrows->addStretch(1);
    arrows->addWidget(moveUpButton);
    arrows->addWidget(moveDownButton);
    arrows->addStretch(1);

    auto* listRow = new QHBoxLayout;
    listRow->addWidget(stepList, 1);
    listRow->addLayout(arrows);

    auto* commands = new QHBoxLayout;
    commands->addWidget(addStepButton);
    commands->addWidget(editStepButton);
    commands->addWidget(deleteStepButton);
    commands->addStretch(1);
    commands->addWidget(loadButton);
    commands->addWidget(saveButton);

    auto* closing = new QHBoxLayout;
    closing->addStretch(1);
    closing->addWidget(okButton);
    closing->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(listRow, 1);
    layout->addLayout(commands);
    layout->addLayout(closing);

    // A double-click edits the selected row, since editStep reads the selection rather than the
    // clicked index.
    connect(stepList, &QTableWidget::doubleClicked, this, &SequenceDialog::editStep);
    connect(addStepButton, &QPushButton::clicked, this, &SequenceDialog::addStep);
    connect(editStepButton, &QPushButton::clicked, this, &SequenceDialog::editStep);
    connect(deleteStepButton, &QPushButton::clicked, this, &SequenceDialog::deleteStep);
    connect(moveUpButton, &QPushButton::clicked, this, &SequenceDialog::moveStepUp);
    connect(moveDownButton, &QPushButton::clicked, this, &SequenceDialog::moveStepDown);
    connect(loadButton, &QPushButton::clicked, this, &SequenceDialog::loadSequence);
    connect(saveButton, &QPushButton::clicked, this, &SequenceDialog::saveSequence);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void SequenceDialog::showEvent(QShowEvent* event) {
    // A spontaneous show comes from the window system, such as a restore from minimized; only a
    // show started by the program refreshes the list, so a restore does not lose the selection.
    if (!event->spontaneous())
        showWorkingCopy();
    QDialog::showEvent(event);
}

void SequenceDialog::showWorkingCopy() {
    // The count stored in the block is brought into line with sequenceLength before the list is
    // built from it.
    workingBlock.setStepCount(uint8_t(sequenceLength(workingBlock)));
    fillList();
}

void SequenceDialog::fillList() {
    const int count = sequenceLength(workingBlock);
    stepList->clearContents();
    stepList->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        const SequenceStep step = workingBlock.step(i);
        const QString texts[] = {QString::number(i + 1), QString::number(step.time),
                                 stepModeName(step.kind),
                                 QString::asprintf("%3.1f", step.level * 0.1)};
        for (int c = 0; c < 4; ++c)
            stepList->setItem(i, c, new QTableWidgetItem(texts[c]));
    }
    // Rebuilding leaves no row selected; the callers select the row they mean afterwards.
    selectRow(-1);
    // Add stops at MaxSteps, and Edit and Delete need a step. The arrow buttons stay enabled and
    // check the selection themselves.
    addStepButton->setEnabled(count < MaxSteps);
    deleteStepButton->setEnabled(count != 0);
    editStepButton->setEnabled(count != 0);
}

int SequenceDialog::selectedRow() const {
    const QModelIndexList rows = stepList->selectionModel()->selectedRows();
    // Single selection, so the first selected row is the only one; -1 when none is selected.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void SequenceDialog::selectRow(int row) {
    // Any row out of range, -1 included, clears both the selection and the current index, so
    // nothing stays highlighted.
    if (row < 0 || row >= stepList->rowCount()) {
        stepList->clearSelection();
        stepList->setCurrentIndex(QModelIndex());
        return;
    }
    stepList->selectRow(row);
}

void SequenceDialog::addStep() {
    const int count = sequenceLength(workingBlock);
    if (count >= MaxSteps)
        return;
    // The presets: switch to 0.0 % for 1 s. The record's first byte is
    // carried, not a part of the step.
    SequenceStep step = workingBlock.step(count);
    step.kind = 0;
    step.level = 0;
    step.time = 1;
    // The step count is raised only after OK, so Cancel leaves the block as it was.
    if (askForStep(step)) {
        workingBlock.setStepCount(uint8_t(count + 1));
        storeStep(count, step);
    }
}

void SequenceDialog::editStep() {
    const int row = selectedRow();
    if (row < 0)
        return;
    SequenceStep step = workingBlock.step(row);
    if (askForStep(step))
        storeStep(row, step);
}

bool SequenceDialog::askForStep(SequenceStep& step) {
    stepDialog->presetStep(step);
    // On Cancel the step is left untouched and the caller stores nothing.
    if (stepDialog->exec() != QDialog::Accepted)
        return false;
    stepDialog->readStep(step);
    return true;
}

void SequenceDialog::storeStep(int row, const SequenceStep& step) {
    workingBlock.setStep(row, step);
    fillList();
    // Reselected after the rebuild so the stored step stays selected.
    selectRow(row);
}

void SequenceDialog::deleteStep() {
    const int row = selectedRow();
    if (row < 0)
        return;
    const int count = sequenceLength(workingBlock);
    // Later records move one place to the front; the last one stays behind
    // the new count as a copy.
    for (int i = row; i + 1 < count; ++i)
        workingBlock.setStep(i, workingBlock.step(i + 1));
    workingBlock.setStepCount(uint8_t(count - 1));
    fillList();
    // The selection moves to the step above; after deleting row 0, nothing stays selected.
    selectRow(row - 1);
}

// Swaps whole records, so each step keeps all of its fields.
void SequenceDialog::exchangeSteps(int a, int b) {
    const SequenceStep first = workingBlock.step(a);
    workingBlock.setStep(a, workingBlock.step(b));
    workingBlock.setStep(b, first);
}

void SequenceDialog::moveStepUp() {
    const int row = selectedRow();
    // Nothing happens for the first row or when no row is selected.
    if (row <= 0)
        return;
    exchangeSteps(row, row - 1);
    fillList();
    selectRow(row - 1);
}

void SequenceDialog::moveStepDown() {
    const int row = selectedRow();
    // Nothing happens for the last row or when no row is selected.
    if (row < 0 || row + 1 >= sequenceLength(workingBlock))
        return;
    exchangeSteps(row, row + 1);
    fillList();
    selectRow(row + 1);
}

void SequenceDialog::loadSequence() {
    // The chooser starts from the last file opened, which is kept apart from the last file saved.
    const QString name = fileChooser().openFileName("Open", SequenceFileFilter,
                                                    SequenceFileExtension, m_lastOpenName);
    if (name.isEmpty())
        return;
    // Remembered as soon as it is chosen, before the load, so a file that fails to load is still
    // offered next time.
    m_lastOpenName = name;
    // A file refused unread is named with the reason by the general error
    // handler; the steps stay as they were.
    guarded([this, &name] {
        const SequenceLoadReport report = loadSequenceFile(name, workingBlock);
        fillList();
        // Once, after the list shows what was loaded.
        if (report.changedAnything())
            prompts().message(QStringLiteral("Warning !!!"), loadWarning(name, report));
    });
}

void SequenceDialog::saveSequence() {
    // The file is updated in place, not replaced, so choosing an existing
    // file asks nothing.
    const QString name = fileChooser().updateFileName("Save As", SequenceFileFilter,
                                                      SequenceFileExtension, m_lastSaveName);
    if (name.isEmpty())
        return;
    m_lastSaveName = name;
    // Write errors go through guarded to the general error handler; the remembered name stays as
    // chosen.
    guarded([this, &name] { saveSequenceFile(name, workingBlock); });
}
