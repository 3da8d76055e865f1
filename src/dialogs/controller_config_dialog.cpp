/*
 * Builds the controller configuration dialog, fills its lists once from the range, gas and rise
 * time tables, and on each programmatic show loads the controls from WorkingBlock and
 * WorkingAddress. OKBtnClick checks the typed fields in order and stops at the first fault.
 * Nothing is stored until every check passes; then every shown control is written back and the
 * dialog accepts.
 */
#include "dialogs/controller_config_dialog.h"

#include "device/gas_table.h"
#include "device/reference_tables.h"
#include "dialogs/radio_group.h"
#include "dialogs/up_down_edit.h"
#include "support/decimal_text.h"
#include "support/integer_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The text without the blanks and control characters around it.
QString trimmedText(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every character up to and including the space counts as a blank, control characters
    // included.
    while (begin < end && text[begin].unicode() <= u' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

// A name fits the block's gas name field when it has at most 15 characters
// and each of them is one byte of the controller's 8-bit text.
bool fitsGasNameField(const QString& name) {
    if (name.size() > TDlg_ContrConf::GasNameLength)
        return false;
    for (QChar c : name) {
        // Example: "Méthane" passes because é is 0xE9, but a Greek letter above 0xFF or an
        // embedded zero character fails.
        if (c.unicode() > 0xFF || c.unicode() == 0)
            return false;
    }
    return true;
}

// The list position as a table index: a list without a selection stores the
// first entry.
uint8_t selectedIndex(int index) {
    // A radio group or list showing no selection stores 0.
    return uint8_t(index < 0 ? 0 : index);
}
} // namespace

TDlg_ContrConf::TDlg_ContrConf(QWidget* parent) : QDialog(parent) {
    setObjectName("Dlg_ContrConf");
    setWindowTitle("Configure Controller Parameters");

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");

    // General settings
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    PageControl1->addTab(TabSheet1, "General settings");

    Label1 = new QLabel("Connect using Modbus address:", TabSheet1);
    Label1->setObjectName("Label1");
    // The spin range limits stepping, but text typed into Edit1 can still hold any value, so
    // OKBtnClick checks it again.
    UpDown1 = new UpDownEdit(1, 255, TabSheet1);
    UpDown1->setObjectName("UpDown1");
    Edit1 = UpDown1->edit();
    Edit1->setObjectName("Edit1");
    Label1->setBuddy(UpDown1);

    RadioGroup1 = new RadioGroup("Operation Mode", {"NORMAL", "SLAVE", "SEQUENCE"}, 2, TabSheet1);
    RadioGroup1->setObjectName("RadioGroup1");

    Label2 = new QLabel("Gas Name:", TabSheet1);
    Label2->setObjectName("Label2");
    ComboBox1 = new QComboBox(TabSheet1);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    // A typed name never becomes a list entry: list positions stay gas
    // table positions.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    Label2->setBuddy(ComboBox1);

    Label3 = new QLabel("Conversion Factor:", TabSheet1);
    Label3->setObjectName("Label3");
    Edit2 = new QLineEdit(TabSheet1);
    Edit2->setObjectName("Edit2");
    Label3->setBuddy(Edit2);

    RadioGroup2 = new RadioGroup(
        "Output Standard",
        {QString::fromUtf8(OutputStandardNames[0]), QString::fromUtf8(OutputStandardNames[1])}, 1,
        TabSheet1);
    RadioGroup2->setObjectName("RadioGroup2");

    Label7 = new QLabel("FS Rise Time:", TabSheet1);
    Label7->setObjectName("Label7");
    ComboBox3 = new QComboBox(TabSheet1);
    ComboBox3->setObjectName("ComboBox3");
    Label7->setBuddy(ComboBox3);

    Label4 = new QLabel("Reg. Range:", TabSheet1);
    Label4->setObjectName("Label4");
    ComboBox2 = new QComboBox(TabSheet1);
    ComboBox2->setObjectName("ComboBox2");
    Label4->setBuddy(ComboBox2);

    CheckTotalizer = new QCheckBox("Enable Totalizer", TabSheet1);
    CheckTotalizer->setObjectName("CheckTotalizer");

    auto* general = new QGridLayout(TabSheet1);
    general->addWidget(Label1, 0, 0);
    general->addWidget(UpDown1, 0, 1, Qt::AlignLeft);
    general->addWidget(RadioGroup1, 1, 0, 1, 2);
    general->addWidget(Label2, 2, 0);
    general->addWidget(ComboBox1, 2, 1);
    general->addWidget(Label3, 3, 0);
    general->addWidget(Edit2, 3, 1);
    general->addWidget(RadioGroup2, 4, 0, 1, 2);
    general->addWidget(Label7, 5, 0);
    general->addWidget(ComboBox3, 5, 1);
    general->addWidget(Label4, 6, 0);
    general->addWidget(ComboBox2, 6, 1);
    general->addWidget(CheckTotalizer, 7, 0, 1, 2);
    general->setRowStretch(8, 1);
    general->setColumnStretch(1, 1);

    // Miscellaneous settings
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName("TabSheet3");
    PageControl1->addTab(TabSheet3, "Miscellaneous settings");

    CheckBeep = new QCheckBox("Enable Beep", TabSheet3);
    CheckBeep->setObjectName("CheckBeep");
    CheckCalibration = new QCheckBox("Initial calibration", TabSheet3);
    CheckCalibration->setObjectName("CheckCalibration");
    CheckLastState = new QCheckBox("Restore last state after reset", TabSheet3);
    CheckLastState->setObjectName("CheckLastState");

    auto* misc = new QVBoxLayout(TabSheet3);
    misc->addWidget(CheckBeep);
    misc->addWidget(CheckCalibration);
    auto* indented = new QHBoxLayout;
    indented->addSpacing(20);
    indented->addWidget(CheckLastState);
    misc->addLayout(indented);
    misc->addStretch(1);

    // Bottom panel
    Label6 = new QLabel(this);
    Label6->setObjectName("Label6");
    Label6->setStyleSheet("QLabel { color: red; font-weight: bold; }");
    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");

    // Room for the longest message, so that a message never widens the dialog.
    QFont bold = Label6->font();
    bold.setBold(true);
    Label6->setMinimumWidth(QFontMetrics(bold).horizontalAdvance("ModBus Address: NOT AN ADDRESS"));
    for (QWidget* field : {static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(Edit2),
                           static_cast<QWidget*>(ComboBox2), static_cast<QWidget*>(ComboBox3)})
        field->setMinimumWidth(170);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label6, 1);
    bottom->addWidget(OKBtn);
    bottom->addWidget(CancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(bottom);

    // activated fires only on the user's pick, not on setCurrentIndex, so FormShow never
    // overwrites the block's factor with a table factor.
    connect(ComboBox1, qOverload<int>(&QComboBox::activated), this,
            &TDlg_ContrConf::ComboBox1Change);
    connect(CheckCalibration, &QCheckBox::clicked, this, &TDlg_ContrConf::CheckCalibrationClick);
    connect(OKBtn, &QPushButton::clicked, this, &TDlg_ContrConf::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

void TDlg_ContrConf::FormCreate() {
    // The lists are filled once here, in table order, so list positions equal table positions for
    // ComboBox1Change and for the stored indexes.
    for (const Range_Data& range : RangeTable)
        ComboBox2->addItem(QString::fromUtf8(range.Name));
    for (int i = 0; i < GasCount; ++i)
        ComboBox1->addItem(GasTable[size_t(i)].Name);
    for (const char* name : RiseTimeNames)
        ComboBox3->addItem(QString::fromUtf8(name));
}

void TDlg_ContrConf::showEvent(QShowEvent* event) {
    // Only a show requested by the program reloads the controls. A show sent by the window system,
    // such as a restore, keeps the operator's unsaved edits.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TDlg_ContrConf::FormShow() {
    // A message belongs to the showing that produced it.
    Label6->clear();
    RadioGroup1->setItemIndex(WorkingBlock.OperationMode());
    // The selection is cleared before the name is set, so even a name equal to a list entry has no
    // list position. The factor field then shows the block's own factor.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(WorkingBlock.GasName());
    Edit2->setText(doubleToCommaText5(WorkingBlock.ConversionFactor()));
    UpDown1->setPosition(WorkingAddress);
    RadioGroup2->setItemIndex(WorkingBlock.OutputStandard());
    // An index outside a list selects nothing.
    const auto select = [](QComboBox* box, int index) {
        // Example: a range index at or past the list's count leaves the box empty, and OKBtnClick
        // then stores 0 for it.
        box->setCurrentIndex(index < box->count() ? index : -1);
    };
    select(ComboBox2, WorkingBlock.RangeIndex());
    select(ComboBox3, WorkingBlock.RiseTime());
    CheckBeep->setChecked(WorkingBlock.BeepEnabled() != 0);
    CheckTotalizer->setChecked(WorkingBlock.TotalizerEnabled() != 0);
    CheckCalibration->setChecked(WorkingBlock.InitialCalibration() != 0);
    CheckLastState->setChecked(WorkingBlock.RestoreLastState() != 0);
    // Syncs the dependent box to the loaded calibration switch. With calibration off, a set
    // restore-last-state bit from the block is unchecked here.
    CheckCalibrationClick();
}

void TDlg_ContrConf::ComboBox1Change(int index) {
    // A typed name, or a list entry past the loaded gases, changes nothing.
    if (index < 0 || index >= GasCount)
        return;
    Edit2->setText(doubleToCommaText5(GasTable[size_t(index)].Factor));
}

void TDlg_ContrConf::CheckCalibrationClick() {
    CheckLastState->setEnabled(CheckCalibration->isChecked());
    // Unchecking with calibration off keeps a disabled box from still sending a set flag.
    if (!CheckCalibration->isChecked())
        CheckLastState->setChecked(false);
}

void TDlg_ContrConf::refuse(QWidget* field, const QString& message) {
    Label6->setText(message);
    // Every checked field is on the General settings page.
    PageControl1->setCurrentWidget(TabSheet1);
    field->setFocus();
}

void TDlg_ContrConf::OKBtnClick() {
    const QString gasName = ComboBox1->currentText();
    // The name is trimmed only for the empty check; the stored name keeps its surrounding blanks,
    // which also count toward the 15 characters.
    if (trimmedText(gasName).isEmpty() || !fitsGasNameField(gasName))
        return refuse(ComboBox1, "Gas Name: BAD VALUE");
    const std::optional<float> factor = commaTextToFloat(Edit2->text());
    if (!factor)
        return refuse(Edit2, "Conversion Factor: NOT A VALUE");
    // The negated form also refuses NaN. Example: 10.0 is refused and 9.99999 is accepted.
    if (!(*factor > 0.0f) || *factor >= 10.0f)
        return refuse(Edit2, "Conversion Factor: BAD VALUE");
    // The address is read from the text field, not from the spin position, so typed text is what
    // counts.
    const std::optional<int> address = wholeNumberFromText(Edit1->text());
    if (!address)
        return refuse(Edit1, "ModBus Address: NOT AN ADDRESS");
    if (*address < 1 || *address > 255)
        return refuse(Edit1, "ModBus Address: BAD VALUE");

    // From here on, all checks have passed, so a refused OK leaves WorkingBlock and WorkingAddress
    // exactly as they were.
    WorkingBlock.setOperationMode(selectedIndex(RadioGroup1->itemIndex()));
    WorkingBlock.setGasName(gasName);
    WorkingBlock.setConversionFactor(*factor);
    WorkingAddress = uint8_t(*address);
    WorkingBlock.setOutputStandard(selectedIndex(RadioGroup2->itemIndex()));
    WorkingBlock.setRangeIndex(selectedIndex(ComboBox2->currentIndex()));
    WorkingBlock.setRiseTime(selectedIndex(ComboBox3->currentIndex()));
    WorkingBlock.setBeepEnabled(CheckBeep->isChecked() ? 1 : 0);
    WorkingBlock.setTotalizerEnabled(CheckTotalizer->isChecked() ? 1 : 0);
    WorkingBlock.setInitialCalibration(CheckCalibration->isChecked() ? 1 : 0);
    WorkingBlock.setRestoreLastState(CheckLastState->isChecked() ? 1 : 0);
    accept();
}
