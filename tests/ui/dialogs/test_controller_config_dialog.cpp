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
    ControllerConfig block;
    for (int i = 0; i < ControllerConfig::Size; ++i)
        block.setByteAt(i, uint8_t(0x5A ^ (i * 7)));
    block.setOperationMode(1);
    block.setGasName("Air");
    block.setConversionFactor(1.0f);
    block.setRiseTime(2);
    block.setRangeIndex(6);
    block.setOutputStandard(1);
    return block;
}
} // namespace

class TestControllerConfigDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<ControllerConfigDialog> dialog;

    // Shows the dialog for block and address as its callers do.
    void open(const ControllerConfig& block, int address) {
        dialog->hide();
        dialog->WorkingBlock = block;
        dialog->WorkingAddress = uint8_t(address);
        dialog->setResult(0);
        dialog->show();
    }

private slots:
    void initTestCase() {
        GasTable[0] = {"Air", 1.0f};
        GasTable[1] = {"Helium", 1.45f};
        GasTable[2] = {"Twelve", 12.0f};
        GasTable[3] = {"Carbon Dioxide", 0.74f};
        GasCount = 4;
        dialog = std::make_unique<ControllerConfigDialog>();
        // Entries of the table after the dialog's creation are not listed.
        GasTable[4] = {"Late", 2.0f};
        GasCount = 5;
    }

    void cleanup() { dialog->hide(); }

    void listsAreFilledOnceAtCreation() {
        QCOMPARE(dialog->windowTitle(), QString("Configure Controller Parameters"));
        QCOMPARE(dialog->rangeBox->count(), 29);
        for (int i = 0; i < 29; ++i)
            QCOMPARE(dialog->rangeBox->itemText(i), QString(RangeTable[size_t(i)].Name));
        QCOMPARE(dialog->gasNameBox->count(), 4);
        QCOMPARE(dialog->gasNameBox->itemText(3), QString("Carbon Dioxide"));
        QCOMPARE(dialog->riseTimeBox->count(), 4);
        QCOMPARE(dialog->riseTimeBox->itemText(3), QString("0.33 V/s"));
        QCOMPARE(dialog->pages->tabText(0), QString("General settings"));
        QCOMPARE(dialog->pages->tabText(1), QString("Miscellaneous settings"));
        QCOMPARE(dialog->modeGroup->button(2)->text(), QString("SEQUENCE"));
        QCOMPARE(dialog->outputStandardGroup->button(1)->text(), QString::fromUtf8("0 … 10 Vdc"));
        for (const char* name : {"Edit1", "UpDown1", "ComboBox1", "Edit2", "RadioGroup1",
                                 "RadioGroup2", "CheckTotalizer", "CheckBeep", "CheckCalibration",
                                 "CheckLastState", "Label6", "OKBtn", "CancelBtn"})
            QVERIFY2(dialog->findChild<QWidget*>(name), name);
    }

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
        QCOMPARE(dialog->modeGroup->itemIndex(), 2);
        QCOMPARE(dialog->gasNameBox->currentText(), QString(" Argon"));
        QCOMPARE(dialog->factorEdit->text(), QString("0,72"));
        QCOMPARE(dialog->addressEdit->text(), QString("17"));
        QCOMPARE(dialog->outputStandardGroup->itemIndex(), 1);
        QCOMPARE(dialog->rangeBox->currentIndex(), 28);
        QCOMPARE(dialog->riseTimeBox->currentIndex(), 3);
        QVERIFY(dialog->totalizerCheck->isChecked());
        QVERIFY(!dialog->beepCheck->isChecked());
        QVERIFY(dialog->calibrationCheck->isChecked());
        QVERIFY(dialog->lastStateCheck->isChecked());
        QVERIFY(dialog->lastStateCheck->isEnabled());
        QVERIFY(dialog->rangeBox->isEnabled());

        block.setConversionFactor(1.0f);
        open(block, 1);
        QCOMPARE(dialog->factorEdit->text(), QString("1"));
    }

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
        QTest::newRow("beyond 8-bit text") << QString::fromUtf8("CO₂") << "1"
                                           << "5"
                                           << "Gas Name: BAD VALUE"
                                           << "ComboBox1";
        QTest::newRow("8-bit text") << QString::fromUtf8("Gemisch Ä") << "1"
                                    << "5"
                                    << ""
                                    << "";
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

    void validation() {
        QFETCH(QString, gas);
        QFETCH(QString, factor);
        QFETCH(QString, address);
        QFETCH(QString, message);
        QFETCH(QString, focus);

        const ControllerConfig before = patternedBlock();
        open(before, 9);
        dialog->gasNameBox->setEditText(gas);
        dialog->factorEdit->setText(factor);
        dialog->addressEdit->setText(address);
        // Faults are all on the first page; OK brings it to the front.
        dialog->pages->setCurrentWidget(dialog->miscellaneousPage);
        dialog->acceptIfValid();

        if (message.isEmpty()) {
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
            QVERIFY(!dialog->isVisible());
            QCOMPARE(dialog->WorkingBlock.GasName(), gas);
            QCOMPARE(dialog->WorkingBlock.ConversionFactor(),
                     QLocale(QLocale::German).toFloat(factor));
            QCOMPARE(int(dialog->WorkingAddress), address.toInt());
            QCOMPARE(dialog->messageLabel->text(), QString());
            return;
        }
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->result() != QDialog::Accepted);
        QCOMPARE(dialog->messageLabel->text(), message);
        QCOMPARE(dialog->pages->currentWidget(), dialog->generalPage);
        QWidget* focused = dialog->focusWidget();
        QVERIFY(focused);
        // The address field's focus may rest on its spinner, which passes it on.
        const QString focusName =
            focused == dialog->addressSpinner ? "Edit1" : focused->objectName();
        QCOMPARE(focusName, focus);
        QCOMPARE(dialog->WorkingBlock, before);
        QCOMPARE(int(dialog->WorkingAddress), 9);
    }

    void messageIsClearedAtTheNextShowing() {
        open(ControllerConfig::defaultBlock(), 1);
        dialog->factorEdit->setText("abc");
        dialog->acceptIfValid();
        QCOMPARE(dialog->messageLabel->text(), QString("Conversion Factor: NOT A VALUE"));
        dialog->cancelButton->click();
        open(ControllerConfig::defaultBlock(), 1);
        QCOMPARE(dialog->messageLabel->text(), QString());
    }

    void okStoresTheControls() {
        open(ControllerConfig::defaultBlock(), 3);
        dialog->modeGroup->button(1)->click();
        dialog->outputStandardGroup->button(1)->click();
        dialog->rangeBox->setCurrentIndex(23);
        dialog->riseTimeBox->setCurrentIndex(2);
        dialog->totalizerCheck->setChecked(true);
        dialog->beepCheck->setChecked(false);
        dialog->calibrationCheck->click();
        dialog->lastStateCheck->click();
        dialog->okButton->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        const ControllerConfig& b = dialog->WorkingBlock;
        QCOMPARE(int(b.OperationMode()), 1);
        QCOMPARE(int(b.OutputStandard()), 1);
        QCOMPARE(int(b.RangeIndex()), 23);
        QCOMPARE(int(b.RiseTime()), 2);
        QCOMPARE(int(b.TotalizerEnabled()), 1);
        QCOMPARE(int(b.BeepEnabled()), 0);
        QCOMPARE(int(b.InitialCalibration()), 1);
        QCOMPARE(int(b.RestoreLastState()), 1);
        QCOMPARE(b.GasName(), QString("N2"));
        QCOMPARE(b.ConversionFactor(), 1.0f);
        QCOMPARE(int(dialog->WorkingAddress), 3);
    }

    void bytesNotEditedPassThrough() {
        const ControllerConfig before = patternedBlock();
        open(before, 200);
        dialog->gasNameBox->setEditText("Helium");
        dialog->factorEdit->setText("1,45");
        dialog->acceptIfValid();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        for (int i = 0; i < ControllerConfig::Size; ++i) {
            if (!editedByDialog(i))
                QVERIFY2(dialog->WorkingBlock.byteAt(i) == before.byteAt(i),
                         qPrintable(QString("block byte %1 changed").arg(i)));
        }
        // The edited fields hold what the controls showed.
        QCOMPARE(int(dialog->WorkingBlock.OperationMode()), 1);
        QCOMPARE(int(dialog->WorkingBlock.RangeIndex()), 6);
        QCOMPARE(int(dialog->WorkingBlock.RiseTime()), 2);
        QCOMPARE(int(dialog->WorkingBlock.OutputStandard()), 1);
        QCOMPARE(dialog->WorkingBlock.GasName(), QString("Helium"));
    }

    void indexOutsideAListShowsNothingAndStoresZero() {
        ControllerConfig block = ControllerConfig::defaultBlock();
        block.setOperationMode(3);
        block.setRangeIndex(29);
        block.setRiseTime(255);
        block.setOutputStandard(2);
        open(block, 1);
        QCOMPARE(dialog->modeGroup->itemIndex(), -1);
        QCOMPARE(dialog->rangeBox->currentIndex(), -1);
        QCOMPARE(dialog->riseTimeBox->currentIndex(), -1);
        QCOMPARE(dialog->outputStandardGroup->itemIndex(), -1);
        dialog->acceptIfValid();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(int(dialog->WorkingBlock.OperationMode()), 0);
        QCOMPARE(int(dialog->WorkingBlock.RangeIndex()), 0);
        QCOMPARE(int(dialog->WorkingBlock.RiseTime()), 0);
        QCOMPARE(int(dialog->WorkingBlock.OutputStandard()), 0);
    }

    void lastStateGoesOnlyWithCalibration() {
        ControllerConfig block = ControllerConfig::defaultBlock();
        block.setInitialCalibration(1);
        block.setRestoreLastState(1);
        open(block, 1);
        dialog->pages->setCurrentWidget(dialog->miscellaneousPage);
        dialog->calibrationCheck->click();
        QVERIFY(!dialog->lastStateCheck->isChecked());
        QVERIFY(!dialog->lastStateCheck->isEnabled());
        dialog->calibrationCheck->click();
        QVERIFY(dialog->lastStateCheck->isEnabled());
        QVERIFY(!dialog->lastStateCheck->isChecked());

        // At showing: calibration off, last state on in the block.
        block.setInitialCalibration(0);
        block.setRestoreLastState(1);
        open(block, 1);
        QVERIFY(!dialog->lastStateCheck->isChecked());
        QVERIFY(!dialog->lastStateCheck->isEnabled());
        dialog->acceptIfValid();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(int(dialog->WorkingBlock.RestoreLastState()), 0);
    }

    void pickingAGasFillsItsFactor() {
        open(ControllerConfig::defaultBlock(), 1);
        dialog->pages->setCurrentWidget(dialog->generalPage);
        dialog->gasNameBox->setCurrentIndex(0);
        QTest::keyClick(dialog->gasNameBox, Qt::Key_Down);
        QCOMPARE(dialog->gasNameBox->currentText(), QString("Helium"));
        QCOMPARE(dialog->factorEdit->text(), QString("1,45"));

        // A typed name has no list position: the factor stays.
        dialog->gasNameBox->setEditText("Xenon");
        QCOMPARE(dialog->factorEdit->text(), QString("1,45"));

        // A gas whose factor is out of range is refused on OK.
        QTest::keyClick(dialog->gasNameBox, Qt::Key_Down);
        QCOMPARE(dialog->gasNameBox->currentText(), QString("Twelve"));
        QCOMPARE(dialog->factorEdit->text(), QString("12"));
        dialog->acceptIfValid();
        QCOMPARE(dialog->messageLabel->text(), QString("Conversion Factor: BAD VALUE"));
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

    void typedNameLeavesTheFactor() {
        QFETCH(QString, name);
        QFETCH(QString, ending);
        open(ControllerConfig::defaultBlock(), 1);
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        dialog->pages->setCurrentWidget(dialog->generalPage);

        dialog->factorEdit->setFocus();
        dialog->factorEdit->selectAll();
        QTest::keyClicks(dialog->factorEdit, "0,5");
        QLineEdit* nameField = dialog->gasNameBox->lineEdit();
        nameField->setFocus();
        nameField->selectAll();
        QTest::keyClicks(nameField, name);
        QCOMPARE(nameField->text(), name);

        if (ending == "Enter") {
            QTest::keyClick(nameField, Qt::Key_Return);
        } else {
            if (ending == "Tab") {
                QTest::keyClick(nameField, Qt::Key_Tab);
                QVERIFY(!nameField->hasFocus());
                QCOMPARE(dialog->factorEdit->text(), QString("0,5"));
                QCOMPARE(nameField->text(), name);
            }
            QTest::mouseClick(dialog->okButton, Qt::LeftButton);
        }
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(dialog->WorkingBlock.ConversionFactor(), 0.5f);
        QCOMPARE(dialog->WorkingBlock.GasName(), name);
    }

    // Choosing a gas in the opened list still brings its factor.
    void pickingInTheOpenedListFillsTheFactor_data() {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("mouse") << true;
        QTest::newRow("keyboard") << false;
    }

    void pickingInTheOpenedListFillsTheFactor() {
        QFETCH(bool, byMouse);
        open(ControllerConfig::defaultBlock(), 1);
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        dialog->pages->setCurrentWidget(dialog->generalPage);
        dialog->factorEdit->setText("0,5");
        // A typed name first: it is replaced by the name picked.
        dialog->gasNameBox->lineEdit()->setFocus();
        QTest::keyClicks(dialog->gasNameBox->lineEdit(), "Xe");

        dialog->gasNameBox->showPopup();
        QAbstractItemView* list = dialog->gasNameBox->view();
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        const QModelIndex helium = list->model()->index(1, 0);
        if (byMouse) {
            const QPoint at = list->visualRect(helium).center();
            QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        } else {
            list->setCurrentIndex(helium);
            QTest::keyClick(list, Qt::Key_Return);
        }
        QTRY_VERIFY(!list->window()->isVisible());
        QCOMPARE(dialog->gasNameBox->currentText(), QString("Helium"));
        QCOMPARE(dialog->factorEdit->text(), QString("1,45"));
        dialog->acceptIfValid();
        QCOMPARE(dialog->WorkingBlock.ConversionFactor(), 1.45f);
        QCOMPARE(dialog->WorkingBlock.GasName(), QString("Helium"));
    }

    // The block holds 15 characters of gas name; the field takes no more.
    void gasNameFieldTakes15Characters() {
        ControllerConfig block = ControllerConfig::defaultBlock();
        block.setGasName("Carbon Monoxide");
        open(block, 1);
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QLineEdit* nameField = dialog->gasNameBox->lineEdit();
        QCOMPARE(nameField->text(), QString("Carbon Monoxide"));

        nameField->setFocus();
        nameField->selectAll();
        QTest::keyClicks(nameField, "Nitrogen Oxide12");
        QCOMPARE(nameField->text(), QString("Nitrogen Oxide1"));
        dialog->acceptIfValid();
        QCOMPARE(dialog->messageLabel->text(), QString());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(dialog->WorkingBlock.GasName(), QString("Nitrogen Oxide1"));
    }

    void spinnerStepsTheFieldAndStopsAtTheEnds() {
        open(ControllerConfig::defaultBlock(), 254);
        dialog->addressSpinner->stepUp();
        QCOMPARE(dialog->addressEdit->text(), QString("255"));
        dialog->addressSpinner->stepUp();
        QCOMPARE(dialog->addressEdit->text(), QString("255"));
        dialog->addressEdit->setText("2");
        dialog->addressSpinner->stepDown();
        dialog->addressSpinner->stepDown();
        QCOMPARE(dialog->addressEdit->text(), QString("1"));
        // Text that is no number steps from the last position.
        dialog->addressEdit->setText("ab");
        dialog->addressSpinner->stepUp();
        QCOMPARE(dialog->addressEdit->text(), QString("2"));
    }

    void enterInAFieldPressesOk_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("gas name") << "ComboBox1";
        QTest::newRow("factor") << "Edit2";
        QTest::newRow("address") << "Edit1";
    }

    void enterInAFieldPressesOk() {
        QFETCH(QString, field);
        open(ControllerConfig::defaultBlock(), 1);
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QWidget* target = dialog->findChild<QWidget*>(field);
        if (auto* box = qobject_cast<QComboBox*>(target))
            target = box->lineEdit();
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }

    void pageInFrontIsKept() {
        open(ControllerConfig::defaultBlock(), 1);
        dialog->pages->setCurrentWidget(dialog->miscellaneousPage);
        dialog->cancelButton->click();
        open(ControllerConfig::defaultBlock(), 1);
        QCOMPARE(dialog->pages->currentWidget(), dialog->miscellaneousPage);
        dialog->pages->setCurrentWidget(dialog->generalPage);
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
        QTimer::singleShot(0, dialog.get(), [&] {
            shownAddress = dialog->addressEdit->text();
            dialog->addressEdit->setText("42");
            dialog->rangeBox->setCurrentIndex(9);
            dialog->okButton->click();
        });
        QVERIFY(editControllerConfiguration(*dialog, window));
        QCOMPARE(shownAddress, QString("12"));
        QCOMPARE(calls, QStringList({"mark", "refresh 42"}));
        QCOMPARE(atMark, patternedBlock()); // marked before the copy back
        QCOMPARE(int(address), 42);
        QCOMPARE(int(config.RangeIndex()), 9);
        QCOMPARE(config.Setpoint(), patternedBlock().Setpoint());
    }

    void configCancelLeavesTheWindowUnchanged() {
        ControllerConfig config = patternedBlock();
        uint8_t address = 12;
        bool called = false;
        const EditedController window{config, address, [&] { called = true; },
                                      [&] { called = true; }};
        QTimer::singleShot(0, dialog.get(), [&] {
            dialog->addressEdit->setText("42");
            dialog->gasNameBox->setEditText("Helium");
            dialog->beepCheck->click();
            dialog->acceptIfValid(); // accepted into the working copy only after OK
            if (dialog->isVisible())
                dialog->cancelButton->click();
        });
        // The OK above closes the dialog; run it again and cancel this time.
        QVERIFY(editControllerConfiguration(*dialog, window));
        config = patternedBlock();
        address = 12;
        called = false;
        QTimer::singleShot(0, dialog.get(), [&] {
            dialog->addressEdit->setText("99");
            dialog->gasNameBox->setEditText("Twelve");
            dialog->totalizerCheck->click();
            dialog->cancelButton->click();
        });
        QVERIFY(!editControllerConfiguration(*dialog, window));
        QCOMPARE(config, patternedBlock());
        QCOMPARE(int(address), 12);
        QVERIFY(!called);
    }

    void addStartsFromTheDefaultBlockAndTheLastAddress() {
        ControllerConfig config = patternedBlock();
        uint8_t address = 77;
        const EditedController window{config, address, {}, {}};
        QTimer::singleShot(0, dialog.get(), [&] { dialog->cancelButton->click(); });
        QVERIFY(!editControllerConfiguration(*dialog, window));

        QString shownGas;
        QString shownAddress;
        QTimer::singleShot(0, dialog.get(), [&] {
            shownGas = dialog->gasNameBox->currentText();
            shownAddress = dialog->addressEdit->text();
            dialog->cancelButton->click();
        });
        QVERIFY(!askNewController(*dialog));
        QCOMPARE(shownGas, QString("N2"));
        QCOMPARE(shownAddress, QString("77"));

        QTimer::singleShot(0, dialog.get(), [&] {
            dialog->addressEdit->setText("5");
            dialog->okButton->click();
        });
        const std::optional<NewController> added = askNewController(*dialog);
        QVERIFY(added);
        QCOMPARE(int(added->ModbusAddress), 5);
        QCOMPARE(added->Config, ControllerConfig::defaultBlock());
    }
};

QTEST_MAIN(TestControllerConfigDialog)
#include "test_controller_config_dialog.moc"
