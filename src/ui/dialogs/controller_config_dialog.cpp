/*
 * Builds the configuration dialog's two tabs and bottom panel, fills the range, gas and rise-time
 * lists once from the tables, and connects the controls. Each show started by the program copies
 * workingBlock and workingAddress into the controls, and picking a gas from the list fills in its
 * factor. OK runs acceptIfValid, which checks gas name, factor and address in turn and names the
 * first bad field in messageLabel. Only when all three pass does it write the controls back into
 * the working copy and accept. Cancel leaves the working data as it was when the dialog was shown.
 */
#include "ui/dialogs/controller_config_dialog.h"

#include "core/device/gas_table.h"
#include "core/device/reference_tables.h"
#include "core/support/blanks.h"
#include "core/support/decimal_text.h"
#include "core/support/integer_text.h"
#include "ui/widgets/list_pick.h"
#include "ui/widgets/radio_group.h"
#include "ui/widgets/up_down_edit.h"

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
// A name fits the block's gas name field when it has at most 15 characters
// and each of them is one byte of the controller's 8-bit text.
bool fitsGasNameField(const QString& name) {
    // size counts UTF-16 units, so a 16-character name is refused.
    if (name.size() > ControllerConfigDialog::GasNameLength)
        return false;
    for (QChar c : name) {
        // A zero would end the name early in the field, and anything above 0xFF is not one byte;
        // for example U+00E9 passes and U+20AC is refused.
        if (c.unicode() > 0xFF || c.unicode() == 0)
            return false;
    }
    return true;
}

// The list position as a table index: a list without a selection stores the
// first entry.
uint8_t selectedIndex(int index) {
    // For example -1 is stored as 0, and 2 as 2.
    return uint8_t(index < 0 ? 0 : index);
}
} // namespace

ControllerConfigDialog::ControllerConfigDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("Dlg_ContrConf");
    setWindowTitle("Configure Controller Parameters");

    pages = new QTabWidget(this);
    pages->setObjectName("PageControl1");

    // General settings
    generalPage = new QWidget;
    generalPage->setObjectName("TabSheet1");
    pages->addTab(generalPage, "General settings");

    addressCaption = new QLabel("Connect using Modbus address:", generalPage);
    addressCaption->setObjectName("Label1");
    // The spinner allows 1 to 255; its field addressEdit is checked again on OK, because typed
    // text can leave that range.
    addressSpinner = new UpDownEdit(1, 255, generalPage);
    addressSpinner->setObjectName("UpDown1");
    addressEdit = addressSpinner->edit();
    addressEdit->setObjectName("Edit1");
    addressCaption->setBuddy(addressSpinner);

    modeGroup = new RadioGroup("Operation Mode", {"NORMAL", "SLAVE", "SEQUENCE"}, 2, generalPage);
    modeGroup->setObjectName("RadioGroup1");

    gasNameCaption = new QLabel("Gas Name:", generalPage);
    gasNameCaption->setObjectName("Label2");
    gasNameBox = new QComboBox(generalPage);
    gasNameBox->setObjectName("ComboBox1");
    gasNameBox->setEditable(true);
    // A typed name never becomes a list entry: list positions stay gas
    // table positions.
    gasNameBox->setInsertPolicy(QComboBox::NoInsert);
    gasNameCaption->setBuddy(gasNameBox);

    factorCaption = new QLabel("Conversion Factor:", generalPage);
    factorCaption->setObjectName("Label3");
    factorEdit = new QLineEdit(generalPage);
    factorEdit->setObjectName("Edit2");
    factorCaption->setBuddy(factorEdit);

    outputStandardGroup = new RadioGroup(
        "Output Standard",
        {QString::fromUtf8(OutputStandardNames[0]), QString::fromUtf8(OutputStandardNames[1])}, 1,
        generalPage);
    outputStandardGroup->setObjectName("RadioGroup2");

    riseTimeCaption = new QLabel("FS Rise Time:", generalPage);
    riseTimeCaption->setObjectName("Label7");
    riseTimeBox = new QComboBox(generalPage);
    riseTimeBox->setObjectName("ComboBox3");
    riseTimeCaption->setBuddy(riseTimeBox);

    rangeCaption = new QLabel("Reg. Range:", generalPage);
    rangeCaption->setObjectName("Label4");
    rangeBox = new QComboBox(generalPage);
    rangeBox->setObjectName("ComboBox2");
    rangeCaption->setBuddy(rangeBox);

    totalizerCheck = new QCheckBox("Enable Totalizer", generalPage);
    totalizerCheck->setObjectName("CheckTotalizer");

    auto* general = new QGridLayout(generalPage);
    general->addWidget(addressCaption, 0, 0);
    general->addWidget(addressSpinner, 0, 1, Qt::AlignLeft);
    general->addWidget(modeGroup, 1, 0, 1, 2);
    general->addWidget(gasNameCaption, 2, 0);
    general->addWidget(gasNameBox, 2, 1);
    general->addWidget(factorCaption, 3, 0);
    general->addWidget(factorEdit, 3, 1);
    general->addWidget(outputStandardGroup, 4, 0, 1, 2);
    general->addWidget(riseTimeCaption, 5, 0);
    general->addWidget(riseTimeBox, 5, 1);
    general->addWidget(rangeCaption, 6, 0);
    general->addWidget(rangeBox, 6, 1);
    general->addWidget(totalizerCheck, 7, 0, 1, 2);
    general->setRowStretch(8, 1);
    general->setColumnStretch(1, 1);

    // Miscellaneous settings
    miscellaneousPage = new QWidget;
    miscellaneousPage->setObjectName("TabSheet3");
    pages->addTab(miscellaneousPage, "Miscellaneous settings");

    beepCheck = new QCheckBox("Enable Beep", miscellaneousPage);
    beepCheck->setObjectName("CheckBeep");
    calibrationCheck = new QCheckBox("Initial calibration", miscellaneousPage);
    calibrationCheck->setObjectName("CheckCalibration");
    lastStateCheck = new QCheckBox("Restore last state after reset", miscellaneousPage);
    lastStateCheck->setObjectName("CheckLastState");

    auto* misc = new QVBoxLayout(miscellaneousPage);
    misc->addWidget(beepCheck);
    misc->addWidget(calibrationCheck);
    auto* indented = new QHBoxLayout;
    indented->addSpacing(20);
    indented->addWidget(lastStateCheck);
    misc->addLayout(indented);
    misc->addStretch(1);

    // Bottom panel
    messageLabel = new QLabel(this);
    messageLabel->setObjectName("Label6");
    messageLabel->setStyleSheet("QLabel { color: red; font-weight: bold; }");
    okButton = new QPushButton("OK", this);
    okButton->setObjectName("OKBtn");
    okButton->setDefault(true);
    cancelButton = new QPushButton("Cancel", this);
    cancelButton->setObjectName("CancelBtn");

    // Room for the longest message, so that a message never widens the dialog.
    QFont bold = messageLabel->font();
    bold.setBold(true);
    messageLabel->setMinimumWidth(
        QFontMetrics(bold).horizontalAdvance("ModBus Address: NOT AN ADDRESS"));
    for (QWidget* field : {static_cast<QWidget*>(gasNameBox), static_cast<QWidget*>(factorEdit),
                           static_cast<QWidget*>(rangeBox), static_cast<QWidget*>(riseTimeBox)})
        field->setMinimumWidth(170);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(messageLabel, 1);
    bottom->addWidget(okButton);
    bottom->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(bottom);

    // Only a gas picked from the list brings its factor; a typed name, even
    // one of the list, leaves the factor field as the operator left it.
    connectListPicks(gasNameBox, this, [this](int index) { gasChosen(index); });
    // The block's gas name field holds 15 characters: no more can be typed.
    gasNameBox->lineEdit()->setMaxLength(GasNameLength);
    // clicked rather than toggled, so setChecked in showWorkingCopy does not fire it;
    // showWorkingCopy calls calibrationToggled itself.
    connect(calibrationCheck, &QCheckBox::clicked, this,
            &ControllerConfigDialog::calibrationToggled);
    connect(okButton, &QPushButton::clicked, this, &ControllerConfigDialog::acceptIfValid);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The lists are filled once, so later changes to the tables are not seen by this dialog.
    fillLists();
}

void ControllerConfigDialog::fillLists() {
    for (const RangeRow& range : RangeTable)
        rangeBox->addItem(QString::fromUtf8(range.name));
    // List positions equal gas table positions, which gasChosen relies on.
    for (int i = 0; i < gasCount; ++i)
        gasNameBox->addItem(gasTable[size_t(i)].name);
    for (const char* name : RiseTimeNames)
        riseTimeBox->addItem(QString::fromUtf8(name));
}

void ControllerConfigDialog::showEvent(QShowEvent* event) {
    // Spontaneous shows come from the window system, for example a restore after minimising;
    // skipping them keeps the operator's unfinished edits.
    if (!event->spontaneous())
        showWorkingCopy();
    QDialog::showEvent(event);
}

void ControllerConfigDialog::showWorkingCopy() {
    // A message belongs to the showing that produced it.
    messageLabel->clear();
    modeGroup->setItemIndex(workingBlock.operationMode());
    // No entry is selected, so the stored name appears only as text and its factor is not replaced
    // from the table; gasChosen ignores -1 in any case.
    gasNameBox->setCurrentIndex(-1);
    gasNameBox->setEditText(workingBlock.gasName());
    factorEdit->setText(doubleToCommaText5(workingBlock.conversionFactor()));
    addressSpinner->setPosition(workingAddress);
    outputStandardGroup->setItemIndex(workingBlock.outputStandard());
    // An index outside a list selects nothing.
    const auto select = [](QComboBox* box, int index) {
        // Example: a stored range index of 9 with 6 entries selects nothing; on OK, selectedIndex
        // stores the resulting -1 as 0.
        box->setCurrentIndex(index < box->count() ? index : -1);
    };
    select(rangeBox, workingBlock.rangeIndex());
    select(riseTimeBox, workingBlock.riseTime());
    beepCheck->setChecked(workingBlock.beepEnabled() != 0);
    totalizerCheck->setChecked(workingBlock.totalizerEnabled() != 0);
    calibrationCheck->setChecked(workingBlock.initialCalibration() != 0);
    lastStateCheck->setChecked(workingBlock.restoreLastState() != 0);
    // Runs after both checks are set, so a block with last state set but calibration clear shows
    // last state cleared and disabled, and OK then stores 0.
    calibrationToggled();
}

void ControllerConfigDialog::gasChosen(int index) {
    // Refuses -1 and any position past the gas table.
    if (index < 0 || index >= gasCount)
        return;
    factorEdit->setText(doubleToCommaText5(gasTable[size_t(index)].factor));
}

void ControllerConfigDialog::calibrationToggled() {
    // Last state can be changed only while calibration is checked; unchecking calibration also
    // clears it.
    lastStateCheck->setEnabled(calibrationCheck->isChecked());
    if (!calibrationCheck->isChecked())
        lastStateCheck->setChecked(false);
}

void ControllerConfigDialog::refuse(QWidget* field, const QString& message) {
    messageLabel->setText(message);
    // Every checked field is on the General settings page.
    pages->setCurrentWidget(generalPage);
    field->setFocus();
}

void ControllerConfigDialog::acceptIfValid() {
    const QString gasName = gasNameBox->currentText();
    // currentText is the edit text, whether picked or typed. A name of only spaces or control
    // characters is refused, but an accepted name is stored untrimmed.
    if (trimmedSpaceAndControls(gasName).isEmpty() || !fitsGasNameField(gasName))
        return refuse(gasNameBox, "Gas Name: BAD VALUE");
    const std::optional<float> factor = commaTextToFloat(factorEdit->text());
    if (!factor)
        return refuse(factorEdit, "Conversion Factor: NOT A VALUE");
    // The negated comparison also refuses a NaN. Examples: "0" and "10" are refused, while
    // "9,99999" passes.
    if (!(*factor > 0.0f) || *factor >= 10.0f)
        return refuse(factorEdit, "Conversion Factor: BAD VALUE");
    // The field's text is checked rather than the spinner position, because the text may not be a
    // number or may be out of range.
    const std::optional<int> address = wholeNumberFromText(addressEdit->text());
    if (!address)
        return refuse(addressEdit, "ModBus Address: NOT AN ADDRESS");
    if (*address < 1 || *address > 255)
        return refuse(addressEdit, "ModBus Address: BAD VALUE");

    // Nothing is written until every check passes, so a refused OK leaves the working data
    // unchanged.
    workingBlock.setOperationMode(selectedIndex(modeGroup->itemIndex()));
    workingBlock.setGasName(gasName);
    workingBlock.setConversionFactor(*factor);
    workingAddress = uint8_t(*address);
    workingBlock.setOutputStandard(selectedIndex(outputStandardGroup->itemIndex()));
    workingBlock.setRangeIndex(selectedIndex(rangeBox->currentIndex()));
    workingBlock.setRiseTime(selectedIndex(riseTimeBox->currentIndex()));
    workingBlock.setBeepEnabled(beepCheck->isChecked() ? 1 : 0);
    workingBlock.setTotalizerEnabled(totalizerCheck->isChecked() ? 1 : 0);
    workingBlock.setInitialCalibration(calibrationCheck->isChecked() ? 1 : 0);
    workingBlock.setRestoreLastState(lastStateCheck->isChecked() ? 1 : 0);
    // The Accepted result is what the block editors wait for before copying back.
    accept();
}
