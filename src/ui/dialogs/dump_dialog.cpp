/*
 * Builds the dump settings dialog: a General page with the on/off switch, the start and finish
 * pickers, the file name and the interval, and a Contents page with the header and column
 * checkboxes and the units choice. The widgets are made once in the constructor, and the accessors
 * and settings() read them directly, so the dialog keeps no copy of the settings. A start change
 * from either start picker or from Now ends in keepFinishAfterStart, which moves the finish up to
 * the start if it lay before it. setStart blocks the start pickers' signals while it writes both
 * parts, so the check runs once on the complete new start.
 */
#include "ui/dialogs/dump_dialog.h"

#include "core/support/clock.h"
#include "core/support/file_chooser.h"
#include "core/support/program_folder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

// Both date pickers take this date, so the first range is the one hour between the two initial
// times below.
const QDate DumpDialog::InitialDate(2000, 1, 1);
const QTime DumpDialog::InitialStartTime(12, 0, 0);
const QTime DumpDialog::InitialFinishTime(13, 0, 0);
// Pairs of caption and pattern separated by '|', passed unchanged to the file chooser in
// chooseFileName.
const QString DumpDialog::FileFilter = QStringLiteral("Text File|*.txt|All Files|*");

namespace {
// Every box made here starts checked, so all header and column options start on.
QCheckBox* checkBox(const char* name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(true);
    return box;
}

QLabel* label(const char* name, const QString& caption, QWidget* parent) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// The date pickers show the system's long date form and drop a calendar down;
// the time pickers show the same time form as the dump file.
QDateEdit* datePicker(const char* name, QWidget* parent) {
    // The date is fixed here, not passed in, so the start and finish pickers start on the same
    // day.
    auto* picker = new QDateEdit(DumpDialog::InitialDate, parent);
    picker->setObjectName(QLatin1String(name));
    // The locale is set as well as the format, so the month and day names match the system's long
    // date format set on the next line.
    picker->setLocale(QLocale::system());
    picker->setDisplayFormat(QLocale::system().dateFormat(QLocale::LongFormat));
    picker->setCalendarPopup(true);
    return picker;
}

// Unlike the date, the starting time is a parameter: the start and finish pickers differ only in
// their time.
QTimeEdit* timePicker(const char* name, const QTime& time, QWidget* parent) {
    auto* picker = new QTimeEdit(time, parent);
    picker->setObjectName(QLatin1String(name));
    picker->setLocale(QLocale::system());
    picker->setDisplayFormat(DumpTextForms().timeFormat());
    return picker;
}
} // namespace

// Widgets are parented to their page, group or the dialog, so Qt deletes them with it; the pages
// get their parent when they are added as tabs.
DumpDialog::DumpDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Dlg_Dump"));
    setWindowTitle(QStringLiteral("Dump to file settings"));

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));

    // Page "General": on or off, when, where, how often.
    generalPage = new QWidget;
    // generalPage has no parent until addTab below reparents it to the tab widget.
    generalPage->setObjectName(QStringLiteral("TabSheet1"));
    // Made directly, not through checkBox, so it starts unchecked and the dump starts off.
    enableCheck = new QCheckBox(QStringLiteral("Check to enable data dump"), generalPage);
    enableCheck->setObjectName(QStringLiteral("EnableDump"));
    startCaption = label("Label1", QStringLiteral("Start At:"), generalPage);
    startDateEdit = datePicker("StartDate", generalPage);
    startTimeEdit = timePicker("StartTime", InitialStartTime, generalPage);
    nowButton = new QToolButton(generalPage);
    nowButton->setObjectName(QStringLiteral("SpeedButton1"));
    nowButton->setText(QStringLiteral("Now"));
    nowButton->setAutoRaise(true);
    finishCaption = label("Label2", QStringLiteral("Finish At:"), generalPage);
    finishDateEdit = datePicker("EndDate", generalPage);
    finishTimeEdit = timePicker("EndTime", InitialFinishTime, generalPage);
    fileCaption = label("Label3", QStringLiteral("Save As:"), generalPage);
    fileNameEdit =
        new QLineEdit(programFilePath(programFolder, QStringLiteral("dump.txt")), generalPage);
    fileNameEdit->setObjectName(QStringLiteral("FSEdit"));
    browseButton = new QToolButton(generalPage);
    browseButton->setObjectName(QStringLiteral("FSEditButton"));
    browseButton->setText(QStringLiteral("..."));
    browseButton->setToolTip(QStringLiteral("Choose the dump file"));
    intervalCaption = label("Label4", QStringLiteral("Interval:"), generalPage);
    intervalSpin = new QSpinBox(generalPage);
    intervalSpin->setObjectName(QStringLiteral("EditInterval"));
    // The lower bound of 1 means intervalSeconds never returns 0; 600 is ten minutes.
    intervalSpin->setRange(1, 600);
    intervalSpin->setValue(1);
    intervalUnitCaption = label("Label5", QStringLiteral("sec"), generalPage);

    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(2);
    // Stretch 1 gives the line edit all the row's spare width, leaving the browse button at its
    // own size.
    fileRow->addWidget(fileNameEdit, 1);
    fileRow->addWidget(browseButton);
    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(intervalSpin);
    intervalRow->addWidget(intervalUnitCaption);
    intervalRow->addStretch(1);

    auto* general = new QGridLayout(generalPage);
    // The enable box spans all four grid columns; row 1 stays empty as an 8-pixel gap under it.
    general->addWidget(enableCheck, 0, 0, 1, 4);
    general->setRowMinimumHeight(1, 8);
    general->addWidget(startCaption, 2, 0);
    general->addWidget(startDateEdit, 2, 1);
    general->addWidget(startTimeEdit, 2, 2);
    general->addWidget(nowButton, 2, 3);
    general->addWidget(finishCaption, 3, 0);
    general->addWidget(finishDateEdit, 3, 1);
    general->addWidget(finishTimeEdit, 3, 2);
    general->addWidget(fileCaption, 4, 0);
    // The file and interval rows span columns 1 to 3, so they start under the date pickers and
    // reach the Now button's column.
    general->addLayout(fileRow, 4, 1, 1, 3);
    general->addWidget(intervalCaption, 5, 0);
    general->addLayout(intervalRow, 5, 1, 1, 3);
    // Column 1 and row 6 take the spare space: the pickers widen and the rows stay at the top.
    general->setColumnStretch(1, 1);
    general->setRowStretch(6, 1);
    pages->addTab(generalPage, QStringLiteral("General"));

    // Page "Contents": the header lines and the columns.
    contentsPage = new QWidget;
    contentsPage->setObjectName(QStringLiteral("TabSheet2"));
    headerGroup = new QGroupBox(QStringLiteral("Header"), contentsPage);
    headerGroup->setObjectName(QStringLiteral("GroupBox1"));
    headStartDateCheck = checkBox("CBHeadSD", QStringLiteral("Start Date "), headerGroup);
    headStartTimeCheck = checkBox("CBHeadST", QStringLiteral("Start Time"), headerGroup);
    headFinishDateCheck = checkBox("CBHeadFD", QStringLiteral("Finish Date "), headerGroup);
    headFinishTimeCheck = checkBox("CBHeadFT", QStringLiteral("Finish Time"), headerGroup);
    headUnitsCheck = checkBox("CBHeadUnits", QStringLiteral("Units and  Addresses"), headerGroup);
    auto* header = new QVBoxLayout(headerGroup);
    // The loop order is the order the boxes appear in, top to bottom.
    for (QCheckBox* box : {headStartDateCheck, headStartTimeCheck, headFinishDateCheck,
                           headFinishTimeCheck, headUnitsCheck})
        header->addWidget(box);
    header->addStretch(1);

    bodyGroup = new QGroupBox(QStringLiteral("What to dump"), contentsPage);
    bodyGroup->setObjectName(QStringLiteral("GroupBox2"));
    bodyTimeCheck = checkBox("CBBodyTime", QStringLiteral("Time"), bodyGroup);
    bodySetCheck = checkBox("CBBodySet", QStringLiteral("Set Value"), bodyGroup);
    // The read value is always written: the box shows it and cannot be cleared.
    bodyReadCheck = checkBox("CBBodyRead", QStringLiteral("Read Value"), bodyGroup);
    bodyReadCheck->setEnabled(false);
    bodyTotalizerCheck = checkBox("CBBodyTotalizer", QStringLiteral("Totalizer"), bodyGroup);
    unitsCaption = label("Label6", QStringLiteral("Units:"), bodyGroup);
    unitsBox = new QComboBox(bodyGroup);
    unitsBox->setObjectName(QStringLiteral("CBBodyUnits"));
    // In the order of the units modes 0 to 3.
    unitsBox->addItems({QStringLiteral("Flow or Pressure"), QStringLiteral("k*Flow or Pressure"),
                        QStringLiteral("%"), QStringLiteral("Volts")});
    // settings() passes the current index on as bodyUnits, so the item order above must stay in
    // step with the units modes.
    unitsBox->setCurrentIndex(UnitsEngineering);
    auto* body = new QVBoxLayout(bodyGroup);
    for (QCheckBox* box : {bodyTimeCheck, bodySetCheck, bodyReadCheck, bodyTotalizerCheck})
        body->addWidget(box);
    auto* unitsRow = new QHBoxLayout;
    unitsRow->addWidget(unitsCaption);
    unitsRow->addWidget(unitsBox, 1);
    body->addLayout(unitsRow);
    body->addStretch(1);

    auto* contents = new QHBoxLayout(contentsPage);
    // Equal stretch gives the two groups equal widths.
    contents->addWidget(headerGroup, 1);
    contents->addWidget(bodyGroup, 1);
    pages->addTab(contentsPage, QStringLiteral("Contents"));

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("OKBtn"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("CancelBtn"));
    // OK is the default and Cancel never becomes the default when focused, so Enter always
    // accepts.
    cancelButton->setAutoDefault(false);

    auto* closing = new QHBoxLayout;
    closing->addStretch(1);
    closing->addWidget(okButton);
    closing->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(closing);

    // Both parts of the start trigger the check; the finish pickers are not connected, so a finish
    // set before the start stays until the start changes again.
    connect(startDateEdit, &QDateEdit::dateChanged, this, &DumpDialog::keepFinishAfterStart);
    connect(startTimeEdit, &QTimeEdit::timeChanged, this, &DumpDialog::keepFinishAfterStart);
    connect(nowButton, &QToolButton::clicked, this, &DumpDialog::startNow);
    connect(browseButton, &QToolButton::clicked, this, &DumpDialog::chooseFileName);
    // Esc rejects, as for every dialog.
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool DumpDialog::dumpEnabled() const {
    return enableCheck->isChecked();
}

int DumpDialog::intervalSeconds() const {
    return intervalSpin->value();
}

// Built from both pickers at the time of the call, so a date and a time changed separately are
// always read together.
QDateTime DumpDialog::startAt() const {
    return QDateTime(startDateEdit->date(), startTimeEdit->time());
}

QDateTime DumpDialog::finishAt() const {
    return QDateTime(finishDateEdit->date(), finishTimeEdit->time());
}

// The enable switch and the interval are not in the returned settings; callers read them through
// dumpEnabled and intervalSeconds. bodyRead is always true unless something outside this file
// unchecks its disabled box.
DumpSettings DumpDialog::settings() const {
    DumpSettings s;
    s.fileName = fileNameEdit->text();
    s.startAt = startAt();
    s.finishAt = finishAt();
    s.headStartDate = headStartDateCheck->isChecked();
    s.headStartTime = headStartTimeCheck->isChecked();
    s.headFinishDate = headFinishDateCheck->isChecked();
    s.headFinishTime = headFinishTimeCheck->isChecked();
    s.headUnits = headUnitsCheck->isChecked();
    s.bodyTime = bodyTimeCheck->isChecked();
    s.bodySet = bodySetCheck->isChecked();
    s.bodyRead = bodyReadCheck->isChecked();
    s.bodyTotalizer = bodyTotalizerCheck->isChecked();
    // An index from 0 to 3 in the order of the combo's items.
    s.bodyUnits = unitsBox->currentIndex();
    return s;
}

void DumpDialog::startNow() {
    // Whole seconds: the pickers show no milliseconds, so they hold none, and
    // the bounds are exactly what the header and the pickers say.
    QDateTime now = currentClock().now();
    const QTime time = now.time();
    // For example, 14:05:09.734 becomes 14:05:09.000; the date is kept.
    now.setTime(QTime(time.hour(), time.minute(), time.second()));
    setStart(now);
}

void DumpDialog::setStart(const QDateTime& start) {
    {
        // Both parts first, then one check: a check between the two would
        // compare the new date with the old time.
        const QSignalBlocker dateBlocker(startDateEdit);
        const QSignalBlocker timeBlocker(startTimeEdit);
        startDateEdit->setDate(start.date());
        startTimeEdit->setTime(start.time());
    }
    // The blockers were released at the end of the inner scope, and their blocking kept the
    // pickers from calling this check themselves, so it is called here.
    keepFinishAfterStart();
}

// For example, a start of 14:00 and a finish of 13:00 on the same day moves the finish to 14:00; a
// finish equal to the start is kept.
void DumpDialog::keepFinishAfterStart() {
    const QDateTime start = startAt();
    if (start <= finishAt())
        return;
    // The finish pickers have no connections, so these two writes start no further check.
    finishDateEdit->setDate(start.date());
    finishTimeEdit->setTime(start.time());
}

void DumpDialog::chooseFileName() {
    // The chooser starts from the current text and adds the "txt" suffix.
    const QString name = fileChooser().saveFileName(QStringLiteral("Save As"), FileFilter,
                                                    QStringLiteral("txt"), fileNameEdit->text());
    // An empty name means the chooser was cancelled; the field keeps its text.
    if (!name.isEmpty())
        fileNameEdit->setText(name);
}
