// The Configure Controller Parameters dialog: filling, validation, the
// calibration rule, pass-through of the bytes it does not edit, and the
// calling protocols of CONFIG and Add.
#include "core/device/gas_table.h"
#include "core/device/reference_tables.h"
#include "ui/dialogs/block_editors.h"
#include "ui/dialogs/controller_config_dialog.h"
#include "ui/widgets/radio_group.h"
#include "ui/widgets/up_down_edit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {
// The dialog's own fields in the block; every other byte passes through.
bool editedByDialog(int position) {
    // A position counts as edited when it is one of the single-byte fields or falls inside one of
    // the two wider fields: sixteen bytes of gas name from GasNameAt and four bytes of conversion
    // factor from ConversionFactorAt. For example, GasNameAt + 15 is edited and GasNameAt + 16 is
    // not. The pass-through test skips exactly these positions, so a field added to the dialog
    // must be added here too.
    return position == ControllerConfig::OperationModeAt ||
           (position >= ControllerConfig::GasNameAt &&
            position < ControllerConfig::GasNameAt + 16) ||
           (position >= ControllerConfig::ConversionFactorAt &&
            position < ControllerConfig::ConversionFactorAt + 4) ||
           position == ControllerConfig::RiseTimeAt || position == ControllerConfig::RangeIndexAt ||
           position == ControllerConfig::OutputStandardAt ||
           position == ControllerConfig::TotalizerEnabledAt ||
           position == ControllerConfig::InitialCalibrationAt ||
           position == ControllerConfig::RestoreLastStateAt ||
           position == ControllerConfig::BeepEnabledAt;
}

// A valid block whose other bytes all differ, so a byte the dialog changes
// by mistake shows.
ControllerConfig patternedBlock() {
    // The block starts from a default-constructed ControllerConfig. Every byte is then
    // overwritten, so none of its initial contents survive into the check.
    ControllerConfig block;
    // Each byte is derived from its position: i = 0 gives 0x5A, i = 1 gives 0x5A ^ 7 = 0x5D, and i
    // = 2 gives 0x5A ^ 14 = 0x54. A byte copied from the wrong position or cleared to zero
    // therefore no longer matches.
    for (int i = 0; i < ControllerConfig::Size; ++i)
        block.setByteAt(i, uint8_t(0x5A ^ (i * 7)));
    // The dialog's own fields are then set to values inside their lists (mode 1, range 6, rise
    // time 2, output standard 1) and to a listed gas with factor 1. Showing the dialog and
    // accepting it unchanged then writes these same values back.
    block.setOperationMode(1);
    block.setGasName("Air");
    block.setConversionFactor(1.0f);
    block.setRiseTime(2);
    block.setRangeIndex(6);
    block.setOutputStandard(1);
    return block;
}
} // namespace

// Each test drives one ControllerConfigDialog, created once in initTestCase and shared by all the
// tests. So each test must reset whatever it needs (visibility, result, page) instead of relying
// on a fresh dialog.
class TestControllerConfigDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<ControllerConfigDialog> m_dialog;

    // Shows the dialog for block and address as its callers do.
    void open(const ControllerConfig& block, int address) {
        // show() on a widget that is already visible does nothing. Hiding first makes every call a
        // new showing, so the dialog refills its controls and clears its message from the working
        // block.
        m_dialog->hide();
        // The dialog reads workingBlock and workingAddress when it is shown and writes them back
        // only when accepted. They are therefore set before show(), as the callers do.
        m_dialog->workingBlock = block;
        m_dialog->workingAddress = uint8_t(address);
        // The result is cleared so that an Accepted left over from the previous test cannot make a
        // refused OK look accepted.
        m_dialog->setResult(0);
        m_dialog->show();
    }

private slots:
    // The global gas table is filled before the dialog exists, because the dialog copies it into
    // its list when it is constructed. "Twelve" has a factor of 12, outside the accepted range,
    // for the refusal case in pickingAGasFillsItsFactor.
    void initTestCase() {
        gasTable[0] = {"Air", 1.0f};
        gasTable[1] = {"Helium", 1.45f};
        gasTable[2] = {"Twelve", 12.0f};
        gasTable[3] = {"Carbon Dioxide", 0.74f};
        gasCount = 4;
        // The single dialog instance is created here, between the two fillings of the gas table.
        m_dialog = std::make_unique<ControllerConfigDialog>();
        // Entries of the table after the dialog's creation are not listed.
        gasTable[4] = {"Late", 2.0f};
        // gasCount becomes 5, but the list keeps 4 entries, which listsAreFilledOnceAtCreation
        // checks.
        gasCount = 5;
    }

    // Hiding after each test ends any modal or visible state, so the next test's open() starts
    // from a hidden dialog.
    void cleanup() { m_dialog->hide(); }

    // The range list has one item per RangeTable entry, in table order, 29 in all. The gas list
    // has 4 entries, not 5, because "Late" was added after construction.
    void listsAreFilledOnceAtCreation() {
        QCOMPARE(m_dialog->windowTitle(), QString("Configure Controller Parameters"));
        QCOMPARE(m_dialog->rangeBox->count(), 29);
        for (int i = 0; i < 29; ++i)
            QCOMPARE(m_dialog->rangeBox->itemText(i), QString(RangeTable[size_t(i)].name));
        QCOMPARE(m_dialog->gasNameBox->count(), 4);
        QCOMPARE(m_dialog->gasNameBox->itemText(3), QString("Carbon Dioxide"));
        QCOMPARE(m_dialog->riseTimeBox->count(), 4);
        QCOMPARE(m_dialog->riseTimeBox->itemText(3), QString("0.33 V/s"));
        QCOMPARE(m_dialog->pages->tabText(0), QString("General settings"));
        QCOMPARE(m_dialog->pages->tabText(1), QString("Miscellaneous settings"));
        QCOMPARE(m_dialog->modeGroup->button(2)->text(), QString("SEQUENCE"));
        QCOMPARE(m_dialog->outputStandardGroup->button(1)->text(), QString::fromUtf8("0 … 10 Vdc"));
        // These object names are looked up by name elsewhere: the validation rows name the field
        // that should get focus, and enterInAFieldPressesOk finds its target by name.
        for (const char* name : {"Edit1", "UpDown1", "ComboBox1", "Edit2", "RadioGroup1",
                                 "RadioGroup2", "CheckTotalizer", "CheckBeep", "CheckCalibration",
                                 "CheckLastState", "Label6", "OKBtn", "CancelBtn"})
            QVERIFY2(m_dialog->findChild<QWidget*>(name), name);
    }

    // A block with non-default values in every edited field is shown, to check that each control
    // reflects its byte.
    void showFillsTheControls() {
        ControllerConfig block = ControllerConfig::defaultBlock();
        block.setOperationMode(2);
        block.setGasName(" Argon");
        block.setConversionFactor(0.72f);
        block.setOutputStandard(1);
        block.setRangeIndex(28);
        block.setRiseTime(3);
        block.setTotalizerEnabled(1);
        block.setBeepEnabled(0);
        block.setInitialCalibration(7);
        block.setRestoreLastState(2);
        open(block, 17);
        QCOMPARE(m_dialog->modeGroup->itemIndex(), 2);
        QCOMPARE(m_dialog->gasNameBox->currentText(), QString(" Argon"));
        // The factor is shown with a decimal comma. A whole number such as 1.0 is shown as "1"
        // with no fraction, as the second showing checks.
        QCOMPARE(m_dialog->factorEdit->text(), QString("0,72"));
        QCOMPARE(m_dialog->addressEdit->text(), QString("17"));
        QCOMPARE(m_dialog->outputStandardGroup->itemIndex(), 1);
        QCOMPARE(m_dialog->rangeBox->currentIndex(), 28);
        QCOMPARE(m_dialog->riseTimeBox->currentIndex(), 3);
        QVERIFY(m_dialog->totalizerCheck->isChecked());
        QVERIFY(!m_dialog->beepCheck->isChecked());
        // Non-zero flag bytes such as 7 for calibration and 2 for last state show as checked. With
        // calibration on, the last-state box is also enabled.
        QVERIFY(m_dialog->calibrationCheck->isChecked());
        QVERIFY(m_dialog->lastStateCheck->isChecked());
        QVERIFY(m_dialog->lastStateCheck->isEnabled());
        QVERIFY(m_dialog->rangeBox->isEnabled());

        block.setConversionFactor(1.0f);
        open(block, 1);
        QCOMPARE(m_dialog->factorEdit->text(), QString("1"));
    }

    // Each row gives the three typed texts and the expected message; an empty message means the
    // dialog accepts. When several fields are bad, only the first in the order gas name, factor,
    // address is reported, as the last two rows show.
    void validation_data() {
        QTest::addColumn<QString>("gas");
        QTest::addColumn<QString>("factor");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QString>("focus");

        QTest::newRow("valid") << "N2"
                               << "1"
                               << "5"
                               << ""
                               << "";
        // The factor must lie strictly between 0 and 10: 0, 10 and -0,5 are BAD VALUE, while 9,99
        // and 0,001 pass.
        QTest::newRow("factor 0") << "N2"
                                  << "0"
                                  << "5"
                                  << "Conversion Factor: BAD VALUE"
                                  << "Edit2";
        QTest::newRow("factor 10") << "N2"
                                   << "10"
                                   << "5"
                                   << "Conversion Factor: BAD VALUE"
                                   << "Edit2";
        QTest::newRow("factor negative") << "N2"
                                         << "-0,5"
                                         << "5"
                                         << "Conversion Factor: BAD VALUE"
                                         << "Edit2";
        QTest::newRow("factor 9,99") << "N2"
                                     << "9,99"
                                     << "5"
                                     << ""
                                     << "";
        QTest::newRow("factor 0,001") << "N2"
                                      << "0,001"
                                      << "5"
                                      << ""
                                      << "";
        // Text that does not parse as a number with a decimal comma is NOT A VALUE. This covers a
        // decimal point, an empty field, and 1E39, which is beyond the largest single-precision
        // float (about 3.4E38).
        QTest::newRow("factor with point") << "N2"
                                           << "0.72"
                                           << "5"
                                           << "Conversion Factor: NOT A VALUE"
                                           << "Edit2";
        QTest::newRow("factor empty") << "N2"
                                      << ""
                                      << "5"
                                      << "Conversion Factor: NOT A VALUE"
                                      << "Edit2";
        QTest::newRow("factor beyond single precision") << "N2"
                                                        << "1E39"
                                                        << "5"
                                                        << "Conversion Factor: NOT A VALUE"
                                                        << "Edit2";
        // A gas name must not be empty or only blanks. A leading blank is kept, and 15 characters
        // are accepted.
        QTest::newRow("three blanks") << "   "
                                      << "1"
                                      << "5"
                                      << "Gas Name: BAD VALUE"
                                      << "ComboBox1";
        QTest::newRow("empty gas") << ""
                                   << "1"
                                   << "5"
                                   << "Gas Name: BAD VALUE"
                                   << "ComboBox1";
        QTest::newRow("leading blank kept") << " N2"
                                            << "1"
                                            << "5"
                                            << ""
                                            << "";
        QTest::newRow("15 characters") << "Nitrogen Oxide1"
                                       << "1"
                                       << "5"
                                       << ""
                                       << "";
        // A character outside 8-bit text, such as the subscript two, is refused. An 8-bit letter
        // such as Ä is accepted.
        QTest::newRow("beyond 8-bit text") << QString::fromUtf8("CO₂") << "1"
                                           << "5"
                                           << "Gas Name: BAD VALUE"
                                           << "ComboBox1";
        QTest::newRow("8-bit text") << QString::fromUtf8("Gemisch Ä") << "1"
                                    << "5"
                                    << ""
                                    << "";
        // Addresses 1 to 255 are accepted, while 0 and 256 are BAD VALUE. Text that is not a
        // number, including an empty field, is NOT AN ADDRESS.
        QTest::newRow("address 0") << "N2"
                                   << "1"
                                   << "0"
                                   << "ModBus Address: BAD VALUE"
                                   << "Edit1";
        QTest::newRow("address 256") << "N2"
                                     << "1"
                                     << "256"
                                     << "ModBus Address: BAD VALUE"
                                     << "Edit1";
        QTest::newRow("address ab") << "N2"
                                    << "1"
                                    << "ab"
                                    << "ModBus Address: NOT AN ADDRESS"
                                    << "Edit1";
        QTest::newRow("address empty") << "N2"
                                       << "1"
                                       << ""
                                       << "ModBus Address: NOT AN ADDRESS"
                                       << "Edit1";
        QTest::newRow("address 1") << "N2"
                                   << "1"
                                   << "1"
                                   << ""
                                   << "";
        QTest::newRow("address 248") << "N2"
                                     << "1"
                                     << "248"
                                     << ""
                                     << "";
        QTest::newRow("address 255") << "N2"
                                     << "1"
                                     << "255"
                                     << ""
                                     << "";
        QTest::newRow("gas and factor bad") << "   "
                                            << "0.72"
                                            << "ab"
                                            << "Gas Name: BAD VALUE"
                                            << "ComboBox1";
        QTest::newRow("factor and address bad") << "N2"
                                                << "10"
                                                << "0"
                                                << "Conversion Factor: BAD VALUE"
                                                << "Edit2";
    }

    // A row is run by opening the patterned block at address 9, typing the three texts, and
    // pressing OK by way of acceptIfValid.
    void validation() {
        QFETCH(QString, gas);
        QFETCH(QString, factor);
        QFETCH(QString, address);
        QFETCH(QString, message);
        QFETCH(QString, focus);

        const ControllerConfig before = patternedBlock();
        open(before, 9);
        m_dialog->gasNameBox->setEditText(gas);
        m_dialog->factorEdit->setText(factor);
        m_dialog->addressEdit->setText(address);
        // Faults are all on the first page; OK brings it to the front.
        m_dialog->pages->setCurrentWidget(m_dialog->miscellaneousPage);
        m_dialog->acceptIfValid();

        // On acceptance, the dialog hides and the working block and address hold the parsed texts.
        // The expected factor is parsed with the German locale, so "9,99" compares as 9.99f.
        if (message.isEmpty()) {
            QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
            QVERIFY(!m_dialog->isVisible());
            QCOMPARE(m_dialog->workingBlock.gasName(), gas);
            QCOMPARE(m_dialog->workingBlock.conversionFactor(),
                     QLocale(QLocale::German).toFloat(factor));
            QCOMPARE(int(m_dialog->workingAddress), address.toInt());
            QCOMPARE(m_dialog->messageLabel->text(), QString());
            return;
        }
        // On refusal, the dialog stays open with its result not Accepted, shows the message on the
        // first page, and puts focus on the faulty field.
        QVERIFY(m_dialog->isVisible());
        QVERIFY(m_dialog->result() != QDialog::Accepted);
        QCOMPARE(m_dialog->messageLabel->text(), message);
        QCOMPARE(m_dialog->pages->currentWidget(), m_dialog->generalPage);
        QWidget* focused = m_dialog->focusWidget();
        QVERIFY(focused);
        // The address field's focus may rest on its spinner, which passes it on.
        const QString focusName =
            focused == m_dialog->addressSpinner ? "Edit1" : focused->objectName();
        QCOMPARE(focusName, focus);
        // A refused OK leaves the working block byte for byte as it was, and the address still at
        // 9.
        QCOMPARE(m_dialog->workingBlock, before);
        QCOMPARE(int(m_dialog->workingAddress), 9);
    }

    // A message set by a refused OK must not survive Cancel and a new showing. open() hides and
    // shows, so the dialog clears the message on showing.
    void messageIsClearedAtTheNextShowing() {
        open(ControllerConfig::defaultBlock(), 1);
        m_dialog->factorEdit->setText("abc");
        m_dialog->acceptIfValid();
        QCOMPARE(m_dialog->messageLabel->text(), QString("Conversion Factor: NOT A VALUE"));
        m_dialog->cancelButton->click();
        open(ControllerConfig::defaultBlock(), 1);
        QCOMPARE(m_dialog->messageLabel->text(), QString());
    }

    // The default block shows gas "N2" with factor 1, so OK stores those. Calibration is clicked
    // before last state, because last state can be set only while calibration is on. Each checked
    // box is stored as 1.
    void okStoresTheControls() {
        open(ControllerConfig::defaultBlock(), 3);
        m_dialog->modeGroup->button(1)->click();
        m_dialog->outputStandardGroup->button(1)->click();
        m_dialog->rangeBox->setCurrentIndex(23);
        m_dialog->riseTimeBox->setCurrentIndex(2);
        m_dialog->totalizerCheck->setChecked(true);
        m_dialog->beepCheck->setChecked(false);
        m_dialog->calibrationCheck->click();
        m_dialog->lastStateCheck->click();
        m_dialog->okButton->click();
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        const ControllerConfig& b = m_dialog->workingBlock;
        QCOMPARE(int(b.operationMode()), 1);
        QCOMPARE(int(b.outputStandard()), 1);
        QCOMPARE(int(b.rangeIndex()), 23);
        QCOMPARE(int(b.riseTime()), 2);
        QCOMPARE(int(b.totalizerEnabled()), 1);
        QCOMPARE(int(b.beepEnabled()), 0);
        QCOMPARE(int(b.initialCalibration()), 1);
        QCOMPARE(int(b.restoreLastState()), 1);
        QCOMPARE(b.gasName(), QString("N2"));
        QCOMPARE(b.conversionFactor(), 1.0f);
        QCOMPARE(int(m_dialog->workingAddress), 3);
    }

    // Address 200 and a listed gas are used. Every byte outside the dialog's fields must come back
    // equal to the patterned block's, and the edited fields must hold what the controls showed.
    void bytesNotEditedPassThrough() {
        const ControllerConfig before = patternedBlock();
        open(before, 200);
        m_dialog->gasNameBox->setEditText("Helium");
        m_dialog->factorEdit->setText("1,45");
        m_dialog->acceptIfValid();
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        for (int i = 0; i < ControllerConfig::Size; ++i) {
            if (!editedByDialog(i))
                QVERIFY2(m_dialog->workingBlock.byteAt(i) == before.byteAt(i),
                         qPrintable(QString("block byte %1 changed").arg(i)));
        }
        // The edited fields hold what the controls showed.
        QCOMPARE(int(m_dialog->workingBlock.operationMode()), 1);
        QCOMPARE(int(m_dialog->workingBlock.rangeIndex()), 6);
        QCOMPARE(int(m_dialog->workingBlock.riseTime()), 2);
        QCOMPARE(int(m_dialog->workingBlock.outputStandard()), 1);
        QCOMPARE(m_dialog->workingBlock.gasName(), QString("Helium"));
    }

    // The values are each one past (or far past) their lists: mode 3, range 29 against 29 items
    // indexed 0 to 28, rise time 255, output standard 2. Each control then has no selection (index
    // -1), and OK stores 0 for each.
    void indexOutsideAListShowsNothingAndStoresZero() {
        ControllerConfig block = ControllerConfig::defaultBlock();
        block.setOperationMode(3);
        block.setRangeIndex(29);
        block.setRiseTime(255);
        block.setOutputStandard(2);
        open(block, 1);
        QCOMPARE(m_dialog->modeGroup->itemIndex(), -1);
        QCOMPARE(m_dialog->rangeBox->currentIndex(), -1);
        QCOMPARE(m_dialog->riseTimeBox->currentIndex(), -1);
        QCOMPARE(m_dialog->outputStandardGroup->itemIndex(), -1);
        m_dialog->acceptIfValid();
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        QCOMPARE(int(m_dialog->workingBlock.operationMode()), 0);
        QCOMPARE(int(m_dialog->workingBlock.rangeIndex()), 0);
        QCOMPARE(int(m_dialog->workingBlock.riseTime()), 0);
        QCOMPARE(int(m_dialog->workingBlock.outputStandard()), 0);
    }

    // Unchecking calibration also unchecks and disables last state. Checking calibration again
    // enables last state but does not check it again.
    void lastStateGoesOnlyWithCalibration() {
        ControllerConfig block = ControllerConfig::defaultBlock();
        block.setInitialCalibration(1);
        block.setRestoreLastState(1);
        open(block, 1);
        m_dialog->pages->setCurrentWidget(m_dialog->miscellaneousPage);
        m_dialog->calibrationCheck->click();
        QVERIFY(!m_dialog->lastStateCheck->isChecked());
        QVERIFY(!m_dialog->lastStateCheck->isEnabled());
        m_dialog->calibrationCheck->click();
        QVERIFY(m_dialog->lastStateCheck->isEnabled());
        QVERIFY(!m_dialog->lastStateCheck->isChecked());

        // At showing: calibration off, last state on in the block.
        block.setInitialCalibration(0);
        block.setRestoreLastState(1);
        open(block, 1);
        QVERIFY(!m_dialog->lastStateCheck->isChecked());
        QVERIFY(!m_dialog->lastStateCheck->isEnabled());
        m_dialog->acceptIfValid();
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        QCOMPARE(int(m_dialog->workingBlock.restoreLastState()), 0);
    }

    // Moving the list selection fills the factor from the table: Down from Air (index 0) selects
    // Helium and shows "1,45".
    void pickingAGasFillsItsFactor() {
        open(ControllerConfig::defaultBlock(), 1);
        m_dialog->pages->setCurrentWidget(m_dialog->generalPage);
        m_dialog->gasNameBox->setCurrentIndex(0);
        QTest::keyClick(m_dialog->gasNameBox, Qt::Key_Down);
        QCOMPARE(m_dialog->gasNameBox->currentText(), QString("Helium"));
        QCOMPARE(m_dialog->factorEdit->text(), QString("1,45"));

        // A typed name has no list position: the factor stays.
        m_dialog->gasNameBox->setEditText("Xenon");
        QCOMPARE(m_dialog->factorEdit->text(), QString("1,45"));

        // A gas whose factor is out of range is refused on OK.
        QTest::keyClick(m_dialog->gasNameBox, Qt::Key_Down);
        QCOMPARE(m_dialog->gasNameBox->currentText(), QString("Twelve"));
        QCOMPARE(m_dialog->factorEdit->text(), QString("12"));
        m_dialog->acceptIfValid();
        QCOMPARE(m_dialog->messageLabel->text(), QString("Conversion Factor: BAD VALUE"));
    }

    // The operator types a factor, then a gas name that is in the list, and
    // ends the name in one of the usual ways: the dialog keeps the factor
    // typed and the name as typed.
    void typedNameLeavesTheFactor_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ending");
        QTest::newRow("listed name, OK clicked") << "Helium"
                                                 << "click OK";
        QTest::newRow("listed name, Enter") << "Helium"
                                            << "Enter";
        QTest::newRow("listed name, Tab, OK") << "Helium"
                                              << "Tab";
        QTest::newRow("listed name in small letters, Enter") << "helium"
                                                             << "Enter";
        QTest::newRow("listed name in small letters, OK clicked") << "helium"
                                                                  << "click OK";
        QTest::newRow("name not listed, OK clicked") << "Xenon"
                                                     << "click OK";
    }

    // Real key presses are used, so the window must be active for the keys to reach the focused
    // fields.
    void typedNameLeavesTheFactor() {
        QFETCH(QString, name);
        QFETCH(QString, ending);
        open(ControllerConfig::defaultBlock(), 1);
        m_dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
        m_dialog->pages->setCurrentWidget(m_dialog->generalPage);

        // selectAll before typing makes the typed text replace the field's contents instead of
        // adding to them.
        m_dialog->factorEdit->setFocus();
        m_dialog->factorEdit->selectAll();
        QTest::keyClicks(m_dialog->factorEdit, "0,5");
        QLineEdit* nameField = m_dialog->gasNameBox->lineEdit();
        nameField->setFocus();
        nameField->selectAll();
        QTest::keyClicks(nameField, name);
        QCOMPARE(nameField->text(), name);

        // Enter in the name field presses OK. The Tab case checks that leaving the field changes
        // neither the factor nor the name before OK is clicked.
        if (ending == "Enter") {
            QTest::keyClick(nameField, Qt::Key_Return);
        } else {
            if (ending == "Tab") {
                QTest::keyClick(nameField, Qt::Key_Tab);
                QVERIFY(!nameField->hasFocus());
                QCOMPARE(m_dialog->factorEdit->text(), QString("0,5"));
                QCOMPARE(nameField->text(), name);
            }
            QTest::mouseClick(m_dialog->okButton, Qt::LeftButton);
        }
        // In every case, the factor typed (0,5) is kept and the name is stored exactly as typed.
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        QCOMPARE(m_dialog->workingBlock.conversionFactor(), 0.5f);
        QCOMPARE(m_dialog->workingBlock.gasName(), name);
    }

    // Choosing a gas in the opened list still brings its factor.
    void pickingInTheOpenedListFillsTheFactor_data() {
        // Both ways of choosing from the opened list, mouse press and release or current index
        // plus Return, must fill the factor.
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("mouse") << true;
        QTest::newRow("keyboard") << false;
    }

    void pickingInTheOpenedListFillsTheFactor() {
        QFETCH(bool, byMouse);
        open(ControllerConfig::defaultBlock(), 1);
        m_dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
        m_dialog->pages->setCurrentWidget(m_dialog->generalPage);
        m_dialog->factorEdit->setText("0,5");
        // A typed name first: it is replaced by the name picked.
        m_dialog->gasNameBox->lineEdit()->setFocus();
        // "Xe" is typed first, so the test also shows that a pick replaces a typed name.
        QTest::keyClicks(m_dialog->gasNameBox->lineEdit(), "Xe");

        m_dialog->gasNameBox->showPopup();
        QAbstractItemView* list = m_dialog->gasNameBox->view();
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        // Row 1 of the list model is Helium, as filled in initTestCase.
        const QModelIndex helium = list->model()->index(1, 0);
        if (byMouse) {
            const QPoint at = list->visualRect(helium).center();
            QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        } else {
            list->setCurrentIndex(helium);
            QTest::keyClick(list, Qt::Key_Return);
        }
        // The test waits for the popup to close, since the pick is applied as the popup closes.
        QTRY_VERIFY(!list->window()->isVisible());
        QCOMPARE(m_dialog->gasNameBox->currentText(), QString("Helium"));
        QCOMPARE(m_dialog->factorEdit->text(), QString("1,45"));
        m_dialog->acceptIfValid();
        QCOMPARE(m_dialog->workingBlock.conversionFactor(), 1.45f);
        QCOMPARE(m_dialog->workingBlock.gasName(), QString("Helium"));
    }

    // The block holds 15 characters of gas name; the field takes no more.
    void gasNameFieldTakes15Characters() {
        ControllerConfig block = ControllerConfig::defaultBlock();
        block.setGasName("Carbon Monoxide");
        open(block, 1);
        m_dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
        QLineEdit* nameField = m_dialog->gasNameBox->lineEdit();
        QCOMPARE(nameField->text(), QString("Carbon Monoxide"));

        nameField->setFocus();
        nameField->selectAll();
        QTest::keyClicks(nameField, "Nitrogen Oxide12");
        QCOMPARE(nameField->text(), QString("Nitrogen Oxide1"));
        m_dialog->acceptIfValid();
        QCOMPARE(m_dialog->messageLabel->text(), QString());
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        QCOMPARE(m_dialog->workingBlock.gasName(), QString("Nitrogen Oxide1"));
    }

    // The spinner writes its value into the address field and stops at 1 and 255: from 254, up
    // gives 255 twice; from 2, down gives 1 twice.
    void spinnerStepsTheFieldAndStopsAtTheEnds() {
        open(ControllerConfig::defaultBlock(), 254);
        m_dialog->addressSpinner->stepUp();
        QCOMPARE(m_dialog->addressEdit->text(), QString("255"));
        m_dialog->addressSpinner->stepUp();
        QCOMPARE(m_dialog->addressEdit->text(), QString("255"));
        m_dialog->addressEdit->setText("2");
        m_dialog->addressSpinner->stepDown();
        m_dialog->addressSpinner->stepDown();
        QCOMPARE(m_dialog->addressEdit->text(), QString("1"));
        // Text that is no number steps from the last position.
        m_dialog->addressEdit->setText("ab");
        m_dialog->addressSpinner->stepUp();
        QCOMPARE(m_dialog->addressEdit->text(), QString("2"));
    }

    // The rows name fields by object name. The gas name row names the combo box, whose text field
    // is its line edit.
    void enterInAFieldPressesOk_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("gas name") << "ComboBox1";
        QTest::newRow("factor") << "Edit2";
        QTest::newRow("address") << "Edit1";
    }

    // Return is sent to the field with focus and must accept the dialog as OK does.
    void enterInAFieldPressesOk() {
        QFETCH(QString, field);
        open(ControllerConfig::defaultBlock(), 1);
        m_dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
        QWidget* target = m_dialog->findChild<QWidget*>(field);
        // For the combo box, the key must go to its line edit, where typing and focus actually
        // are.
        if (auto* box = qobject_cast<QComboBox*>(target))
            target = box->lineEdit();
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    }

    // The page in front is not reset by a new showing. The general page is put back at the end so
    // later tests start from it.
    void pageInFrontIsKept() {
        open(ControllerConfig::defaultBlock(), 1);
        m_dialog->pages->setCurrentWidget(m_dialog->miscellaneousPage);
        m_dialog->cancelButton->click();
        open(ControllerConfig::defaultBlock(), 1);
        QCOMPARE(m_dialog->pages->currentWidget(), m_dialog->miscellaneousPage);
        m_dialog->pages->setCurrentWidget(m_dialog->generalPage);
    }

    // CONFIG of a controller window, through the calling protocol.
    void configOkMarksCopiesBackAndRefreshes() {
        ControllerConfig config = patternedBlock();
        uint8_t address = 12;
        QStringList calls;
        ControllerConfig atMark;
        const EditedController window{config, address,
                                      [&] {
                                          calls << "mark";
                                          atMark = config;
                                      },
                                      [&] { calls << QString("refresh %1").arg(address); }};
        QString shownAddress;
        QTimer::singleShot(0, m_dialog.get(), [&] {
            // The address captured before the edit shows that the dialog opened at the window's
            // address, 12.
            shownAddress = m_dialog->addressEdit->text();
            m_dialog->addressEdit->setText("42");
            m_dialog->rangeBox->setCurrentIndex(9);
            m_dialog->okButton->click();
        });
        QVERIFY(editControllerConfiguration(*m_dialog, window));
        QCOMPARE(shownAddress, QString("12"));
        // Mark runs before the copy back, since atMark still equals the patterned block. Refresh
        // runs after it, so it sees the new address, 42.
        QCOMPARE(calls, QStringList({"mark", "refresh 42"}));
        QCOMPARE(atMark, patternedBlock()); // marked before the copy back
        QCOMPARE(int(address), 42);
        QCOMPARE(int(config.rangeIndex()), 9);
        // The setpoint is not a dialog field, so it comes back unchanged.
        QCOMPARE(config.setpoint(), patternedBlock().setpoint());
    }

    // The first run accepts through acceptIfValid, which closes the dialog, so the Cancel branch
    // is skipped and the call returns true. Config, address and the flag are then reset for the
    // run that cancels.
    void configCancelLeavesTheWindowUnchanged() {
        ControllerConfig config = patternedBlock();
        uint8_t address = 12;
        bool called = false;
        const EditedController window{config, address, [&] { called = true; },
                                      [&] { called = true; }};
        QTimer::singleShot(0, m_dialog.get(), [&] {
            m_dialog->addressEdit->setText("42");
            m_dialog->gasNameBox->setEditText("Helium");
            m_dialog->beepCheck->click();
            m_dialog->acceptIfValid(); // accepted into the working copy only after OK
            if (m_dialog->isVisible())
                m_dialog->cancelButton->click();
        });
        // The OK above closes the dialog; run it again and cancel this time.
        QVERIFY(editControllerConfiguration(*m_dialog, window));
        config = patternedBlock();
        address = 12;
        called = false;
        QTimer::singleShot(0, m_dialog.get(), [&] {
            m_dialog->addressEdit->setText("99");
            m_dialog->gasNameBox->setEditText("Twelve");
            m_dialog->totalizerCheck->click();
            m_dialog->cancelButton->click();
        });
        // After a Cancel, the call returns false, config and address are untouched, and neither
        // mark nor refresh is called.
        QVERIFY(!editControllerConfiguration(*m_dialog, window));
        QCOMPARE(config, patternedBlock());
        QCOMPARE(int(address), 12);
        QVERIFY(!called);
    }

    // A cancelled CONFIG showing at address 77 runs first. askNewController then shows the default
    // block's gas, "N2", with address "77" from that earlier showing.
    void addStartsFromTheDefaultBlockAndTheLastAddress() {
        ControllerConfig config = patternedBlock();
        uint8_t address = 77;
        const EditedController window{config, address, {}, {}};
        QTimer::singleShot(0, m_dialog.get(), [&] { m_dialog->cancelButton->click(); });
        QVERIFY(!editControllerConfiguration(*m_dialog, window));

        QString shownGas;
        QString shownAddress;
        QTimer::singleShot(0, m_dialog.get(), [&] {
            shownGas = m_dialog->gasNameBox->currentText();
            shownAddress = m_dialog->addressEdit->text();
            m_dialog->cancelButton->click();
        });
        QVERIFY(!askNewController(*m_dialog));
        QCOMPARE(shownGas, QString("N2"));
        QCOMPARE(shownAddress, QString("77"));

        QTimer::singleShot(0, m_dialog.get(), [&] {
            m_dialog->addressEdit->setText("5");
            m_dialog->okButton->click();
        });
        // An accepted Add returns the typed address together with the default block, not the block
        // last shown for a window.
        const std::optional<NewController> added = askNewController(*m_dialog);
        QVERIFY(added);
        QCOMPARE(int(added->modbusAddress), 5);
        QCOMPARE(added->config, ControllerConfig::defaultBlock());
    }
};

QTEST_MAIN(TestControllerConfigDialog)
#include "test_controller_config_dialog.moc"
