// The Sequence Programming and Step Parameters dialogs: the list, the
// commands and their selection rules, files through the chooser seam, and
// the SEQ calling protocol.
#include "common/file_contents.h"
#include "common/full_file_system.h"
#include "common/hang_guard.h"
#include "common/scripted_prompts.h"
#include "common/sequence_steps.h"
#include "common/special_files.h"
#include "core/files/sequence_file.h"
#include "core/support/error_boundary.h"
#include "ui/dialogs/block_editors.h"
#include "ui/dialogs/sequence_dialog.h"
#include "ui/dialogs/step_parameters_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// Builds a test block from the default block. It fills the whole block with an i*13+1 byte
// pattern, so a whole-block comparison notices a change outside the steps. It then sets the step
// count and writes each step with its carried byte set to 0xC0 plus its index. For example, the
// third step carries 0xC2, which lets a test follow a record when it moves.
ControllerConfig blockWith(const QList<SequenceStep>& steps) {
    ControllerConfig block = ControllerConfig::defaultBlock();
    for (int i = 0; i < ControllerConfig::Size; ++i)
        block.setByteAt(i, uint8_t(i * 13 + 1)); // every byte distinct from 0
    block.setStepCount(uint8_t(steps.size()));
    for (int i = 0; i < steps.size(); ++i) {
        SequenceStep s = steps[i];
        s.carried = uint8_t(0xC0 + i);
        block.setStep(i, s);
    }
    return block;
}

// Three steps with distinct levels 100, 200 and 300 and periods 10, 20 and 30. The delete and move
// tests identify rows by their levels. Level 300 is listed as "30.0".
const QList<SequenceStep> ThreeSteps = {step(0, 100, 10), step(1, 200, 20), step(0, 300, 30)};

// A sequence file's text: the step count (none when empty) and, per step
// section, the texts of its kind, period and value.
QByteArray sequenceText(const QString& count, const QList<QStringList>& steps) {
    // The General section and its File Version line are written whatever the arguments. Only the
    // Step Count line and the step sections vary.
    QString text = QStringLiteral("[General]\r\nFile Version=1.0.0\r\n");
    // An empty count omits the Step Count line altogether. The "no step count" row uses this to
    // build a file the loader must refuse as holding no sequence.
    if (!count.isEmpty())
        text += QStringLiteral("Step Count=%1\r\n").arg(count);
    // Sections are numbered from Step0. Each row of steps gives kind, period and value in that
    // order, so steps[i][1] is the period text.
    for (int i = 0; i < steps.size(); ++i)
        text += QStringLiteral("[Step%1]\r\nStep Kind=%2\r\nStep Period=%3\r\nValue=%4\r\n")
                    .arg(i)
                    .arg(steps[i][0], steps[i][1], steps[i][2]);
    // CRLF line endings are built in. The lone-CR case makes its file by replacing them
    // afterwards.
    return text.toLatin1();
}

// Every generated step has kind 1, period 10+i and value 100+i, all inside the accepted ranges. A
// load therefore takes them unchanged. For example, step index 4 gives {"1", "14", "104"}.
QList<QStringList> wholeSteps(int count) {
    QList<QStringList> steps;
    for (int i = 0; i < count; ++i)
        steps << QStringList{"1", QString::number(10 + i), QString::number(100 + i)};
    return steps;
}
} // namespace

// One SequenceDialog is shared by every test function. Each test puts its own block in through
// open() or through editControllerSequence, and cleanup() hides the dialog between tests.
class TestSequenceDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<SequenceDialog> m_dialog;

    // Hiding first means the following show() opens the dialog anew. The tests read the list
    // straight after show(), so they depend on showing to rebuild the rows and buttons from
    // workingBlock. countAboveTwentyIsCut shows that the step count is also clamped at this point.
    void open(const ControllerConfig& block) {
        m_dialog->hide();
        m_dialog->workingBlock = block;
        m_dialog->show();
    }

    // Collects the texts of the four columns of row r. Every cell of that row must already hold an
    // item.
    QStringList row(int r) const {
        QStringList texts;
        for (int c = 0; c < 4; ++c)
            texts << m_dialog->stepList->item(r, c)->text();
        return texts;
    }

    // Answers the next Step Parameters dialog: before() sees the presets and
    // may change the controls, then OK or Cancel closes it.
    void answerStep(bool ok, std::function<void(StepParametersDialog&)> before = {}) {
        // The pointer is captured now. addStep and editStep block in the step dialog's own loop
        // until the timer below closes it.
        StepParametersDialog* par = m_dialog->stepDialog;
        // A zero-delay timer runs only once an event loop spins, which here is the modal loop of
        // the step dialog opened by the next addStep or editStep. That is why answerStep must be
        // called before the command. Using par as the context object drops the call if the dialog
        // is destroyed.
        QTimer::singleShot(0, par, [par, ok, before] {
            if (before)
                before(*par);
            (ok ? par->okButton : par->cancelButton)->click();
        });
    }

    // With single selection, selecting a row replaces any earlier selection.
    void select(int r) { m_dialog->stepList->selectRow(r); }

private slots:
    // Created once for the whole run, not per test. State left in its widgets carries over unless
    // a test reopens it.
    void initTestCase() { m_dialog = std::make_unique<SequenceDialog>(); }
    void cleanup() { m_dialog->hide(); }

    // Pins the fixed texts, column widths, selection mode and ranges that the other tests and
    // users rely on. The level bar counts tenths of a percent from 0 to 1000, and the period spin
    // box runs from 1 to 65535.
    void controls() {
        QCOMPARE(m_dialog->windowTitle(), QString("Sequence Programming"));
        QCOMPARE(m_dialog->stepDialog->windowTitle(), QString("Step Parameters"));
        const QStringList headers{"L.p.", "Period [s]", "Step Mode", "Value [% of FS]"};
        const int widths[] = {35, 70, 180, 100};
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(m_dialog->stepList->horizontalHeaderItem(c)->text(), headers[c]);
            QCOMPARE(m_dialog->stepList->columnWidth(c), widths[c]);
        }
        QVERIFY(m_dialog->stepList->showGrid());
        QCOMPARE(m_dialog->stepList->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(m_dialog->addStepButton->text(), QString("Add Step ..."));
        QCOMPARE(m_dialog->editStepButton->text(), QString("Edit Step ..."));
        QCOMPARE(m_dialog->deleteStepButton->text(), QString("Delete Step"));
        QCOMPARE(m_dialog->loadButton->text(), QString("Load ..."));
        QCOMPARE(m_dialog->saveButton->text(), QString("Save ..."));
        QVERIFY(m_dialog->okButton->isDefault());
        const StepParametersDialog& par = *m_dialog->stepDialog;
        // Two kinds only. Index 0 is "SWITCH TO VALUE", as the preset check in addOnEmpty shows,
        // so any other stored kind has no entry.
        QCOMPARE(par.kindBox->count(), 2);
        QCOMPARE(par.kindBox->itemText(1), QString("LINEAR RISE/FALL TO VALUE"));
        QCOMPARE(par.levelBar->minimum(), 0);
        QCOMPARE(par.levelBar->maximum(), 1000);
        QCOMPARE(par.periodSpin->minimum(), 1);
        QCOMPARE(par.periodSpin->maximum(), 65535);
        QVERIFY(par.levelEdit->isReadOnly());
    }

    // Bar positions are tenths of a percent shown with one decimal. For example, 505 gives "50.5"
    // and 1000 gives "100.0".
    void levelText_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "0.0";
        QTest::newRow("5") << 5 << "0.5";
        QTest::newRow("505") << 505 << "50.5";
        QTest::newRow("1000") << 1000 << "100.0";
    }

    void levelText() {
        QFETCH(int, position);
        QFETCH(QString, text);
        StepParametersDialog& par = *m_dialog->stepDialog;
        // A QAbstractSlider emits valueChanged only on a real change. Moving to a different value
        // first makes the next setValue fire, even when the bar already sat at position.
        par.levelBar->setValue(position == 0 ? 1 : 0);
        par.levelBar->setValue(position);
        QCOMPARE(par.levelEdit->text(), text);
    }

    // Each row is one step and its expected list texts: 1-based number, period, kind name and
    // level in percent. A kind outside the box is shown as "?" followed by its number.
    void listTexts_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("time");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("value 5") << 0 << 5 << 60
                                 << QStringList{"1", "60", "SWITCH TO VALUE", "0.5"};
        QTest::newRow("value 1000")
            << 1 << 1000 << 65535
            << QStringList{"1", "65535", "LINEAR RISE/FALL TO VALUE", "100.0"};
        QTest::newRow("unknown kind shows its number")
            << 7 << 0 << 1 << QStringList{"1", "1", "?7", "0.0"};
    }

    void listTexts() {
        QFETCH(int, kind);
        QFETCH(int, level);
        QFETCH(int, time);
        QFETCH(QStringList, texts);
        // The step goes in at the first index, so the list must show exactly one row numbered 1.
        open(blockWith({step(uint8_t(kind), uint16_t(level), uint16_t(time))}));
        QCOMPARE(m_dialog->stepList->rowCount(), 1);
        QCOMPARE(row(0), texts);
        // Opening selects no row.
        QCOMPARE(m_dialog->selectedRow(), -1);
    }

    // On an empty list only Add is enabled. Adding offers the presets kind 0, level 0 and period
    // 1, which is the period spin box's minimum.
    void addOnEmpty() {
        open(blockWith({}));
        QVERIFY(m_dialog->addStepButton->isEnabled());
        QVERIFY(!m_dialog->deleteStepButton->isEnabled());
        QVERIFY(!m_dialog->editStepButton->isEnabled());
        QStringList presets;
        answerStep(true, [&](StepParametersDialog& par) {
            presets << par.kindBox->currentText() << QString::number(par.levelBar->value())
                    << par.levelEdit->text() << QString::number(par.periodSpin->value());
        });
        // Blocks until the scripted answer clicks OK. The appended step then becomes the selected
        // row, which enables Edit and Delete.
        m_dialog->addStep();
        QCOMPARE(presets, QStringList({"SWITCH TO VALUE", "0", "0.0", "1"}));
        QCOMPARE(int(m_dialog->workingBlock.stepCount()), 1);
        QCOMPARE(row(0), QStringList({"1", "1", "SWITCH TO VALUE", "0.0"}));
        QCOMPARE(m_dialog->selectedRow(), 0);
        QVERIFY(m_dialog->deleteStepButton->isEnabled());
        QVERIFY(m_dialog->editStepButton->isEnabled());
    }

    // Adding appends after the last step, shows it in the next row and selects it. A Cancel adds
    // nothing even after the controls were changed.
    void addAppendsTheChosenStep() {
        open(blockWith(ThreeSteps));
        // Record 3 lies beyond the three-step count and still holds blockWith's fill pattern.
        // Adding writes kind, level and period into it but keeps that byte, so the expectation
        // reads the byte before the add.
        const uint8_t carried = m_dialog->workingBlock.step(3).carried;
        answerStep(true, [](StepParametersDialog& par) {
            par.kindBox->setCurrentIndex(1);
            par.levelBar->setValue(505);
            par.periodSpin->setValue(90);
        });
        m_dialog->addStep();
        QCOMPARE(int(m_dialog->workingBlock.stepCount()), 4);
        SequenceStep added = step(1, 505, 90);
        added.carried = carried; // the record's first byte is not the step's
        QCOMPARE(m_dialog->workingBlock.step(3), added);
        // Row 4 of the list: period 90, kind index 1 by name, and 505 tenths shown as 50.5.
        QCOMPARE(row(3), QStringList({"4", "90", "LINEAR RISE/FALL TO VALUE", "50.5"}));
        QCOMPARE(m_dialog->selectedRow(), 3);

        // The level is changed and then Cancel is clicked. The step count stays at 4.
        answerStep(false, [](StepParametersDialog& par) { par.levelBar->setValue(7); });
        m_dialog->addStep();
        QCOMPARE(int(m_dialog->workingBlock.stepCount()), 4);
    }

    // From 19 steps one add reaches the maximum of 20 and disables Add. A further addStep call
    // must return without opening the step dialog.
    void twentyStepsIsTheLimit() {
        QList<SequenceStep> steps;
        // Levels 0 to 18 with period 1 keep every step distinct and valid.
        for (int i = 0; i < 19; ++i)
            steps << step(0, uint16_t(i), 1);
        open(blockWith(steps));
        QVERIFY(m_dialog->addStepButton->isEnabled());
        answerStep(true);
        m_dialog->addStep();
        QCOMPARE(int(m_dialog->workingBlock.stepCount()), 20);
        QVERIFY(!m_dialog->addStepButton->isEnabled());
        const ControllerConfig full = m_dialog->workingBlock;
        m_dialog->addStep(); // shows nothing, changes nothing
        QCOMPARE(m_dialog->workingBlock, full);
        QVERIFY(!m_dialog->stepDialog->isVisible());
    }

    // A stored count of 250 is cut to 20 when the dialog opens, both in the list and in
    // workingBlock itself. Add is then disabled.
    void countAboveTwentyIsCut() {
        ControllerConfig block = blockWith({});
        block.setStepCount(250);
        open(block);
        QCOMPARE(m_dialog->stepList->rowCount(), 20);
        QCOMPARE(int(m_dialog->workingBlock.stepCount()), 20);
        QVERIFY(!m_dialog->addStepButton->isEnabled());
    }

    // Editing works on the selected row only. It presets the dialog from that step, writes the
    // answer back in place and keeps the selection. Cancel leaves the block byte for byte as it
    // was.
    void editChangesTheSelectedStep() {
        open(blockWith(ThreeSteps));
        m_dialog->editStep(); // nothing selected: nothing happens
        QVERIFY(!m_dialog->stepDialog->isVisible());

        // Row 1 holds step(1, 200, 20). The expected presets are therefore kind index 1, level
        // text "20.0" and period 20.
        select(1);
        QStringList presets;
        answerStep(true, [&](StepParametersDialog& par) {
            presets << QString::number(par.kindBox->currentIndex()) << par.levelEdit->text()
                    << QString::number(par.periodSpin->value());
            par.kindBox->setCurrentIndex(0);
            par.levelBar->setValue(1000);
            par.periodSpin->setValue(65535);
        });
        m_dialog->editStep();
        QCOMPARE(presets, QStringList({"1", "20.0", "20"}));
        SequenceStep edited = step(0, 1000, 65535);
        // The carried byte 0xC1 that blockWith gave the second record survives the edit.
        edited.carried = 0xC1;
        QCOMPARE(m_dialog->workingBlock.step(1), edited);
        QCOMPARE(m_dialog->selectedRow(), 1);

        const ControllerConfig before = m_dialog->workingBlock;
        answerStep(false, [](StepParametersDialog& par) { par.levelBar->setValue(3); });
        m_dialog->editStep();
        QCOMPARE(m_dialog->workingBlock, before);
    }

    // A double click on a row opens the edit for that row. The first click selects row 2, and the
    // scripted answer sets its period to 4321.
    void doubleClickEdits() {
        open(blockWith(ThreeSteps));
        QTableWidget* list = m_dialog->stepList;
        // Column 1 is the period column. Any cell of the row would serve, because the click
        // selects the whole row.
        const QRect cell = list->visualRect(list->model()->index(2, 1));
        answerStep(true, [](StepParametersDialog& par) { par.periodSpin->setValue(4321); });
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(int(m_dialog->workingBlock.step(2).time), 4321);
    }

    // Kind 9 has no entry in the two-item box, so the box shows no current index (-1). Accepting
    // with only the period changed must still store kind 9, not a kind taken from the box.
    void editKeepsAKindTheListLacks() {
        open(blockWith({step(9, 10, 10)}));
        select(0);
        int shownIndex = 0;
        answerStep(true, [&](StepParametersDialog& par) {
            shownIndex = par.kindBox->currentIndex();
            par.periodSpin->setValue(11);
        });
        m_dialog->editStep();
        QCOMPARE(shownIndex, -1);
        QCOMPARE(int(m_dialog->workingBlock.step(0).kind), 9);
        QCOMPARE(int(m_dialog->workingBlock.step(0).time), 11);
    }

    // After a delete the row before the deleted one is selected, and no row when the first is
    // deleted. The remaining levels close up in order.
    void deleteSelectionRules_data() {
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("selectedAfter");
        QTest::addColumn<QList<int>>("levelsAfter");
        QTest::newRow("first") << 0 << -1 << QList<int>{200, 300};
        QTest::newRow("middle") << 1 << 0 << QList<int>{100, 300};
        QTest::newRow("last") << 2 << 1 << QList<int>{100, 200};
    }

    // Both the step count and the row count drop to 2.
    void deleteSelectionRules() {
        QFETCH(int, deleted);
        QFETCH(int, selectedAfter);
        QFETCH(QList<int>, levelsAfter);
        open(blockWith(ThreeSteps));
        select(deleted);
        m_dialog->deleteStep();
        QCOMPARE(int(m_dialog->workingBlock.stepCount()), 2);
        QCOMPARE(m_dialog->stepList->rowCount(), 2);
        QCOMPARE(m_dialog->selectedRow(), selectedAfter);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(int(m_dialog->workingBlock.step(i).level), levelsAfter[i]);
        // The former last record stays behind the count.
        QCOMPARE(m_dialog->workingBlock.step(2), blockWith(ThreeSteps).step(2));
    }

    // Without a selection Delete changes nothing, and the whole block is compared.
    void deleteWithoutSelectionDoesNothing() {
        open(blockWith(ThreeSteps));
        m_dialog->deleteStep();
        QCOMPARE(m_dialog->workingBlock, blockWith(ThreeSteps));
    }

    // A move at the top or bottom edge, or with nothing selected, changes nothing. Otherwise the
    // step swaps with its neighbour and the selection follows it. For example, up on the last row
    // gives levels 100, 300, 200 with row 1 selected.
    void moves_data() {
        QTest::addColumn<int>("selected"); // -1: none
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("selectedAfter");
        QTest::addColumn<QList<int>>("levelsAfter");
        QTest::newRow("up on first") << 0 << true << 0 << QList<int>{100, 200, 300};
        QTest::newRow("down on last") << 2 << false << 2 << QList<int>{100, 200, 300};
        QTest::newRow("up, none selected") << -1 << true << -1 << QList<int>{100, 200, 300};
        QTest::newRow("down, none selected") << -1 << false << -1 << QList<int>{100, 200, 300};
        QTest::newRow("up on last") << 2 << true << 1 << QList<int>{100, 300, 200};
        QTest::newRow("down on first") << 0 << false << 1 << QList<int>{200, 100, 300};
    }

    void moves() {
        QFETCH(int, selected);
        QFETCH(bool, up);
        QFETCH(int, selectedAfter);
        QFETCH(QList<int>, levelsAfter);
        open(blockWith(ThreeSteps));
        if (selected >= 0)
            select(selected);
        // Only one of the two move commands runs per data row.
        up ? m_dialog->moveStepUp() : m_dialog->moveStepDown();
        QCOMPARE(m_dialog->selectedRow(), selectedAfter);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(int(m_dialog->workingBlock.step(i).level), levelsAfter[i]);
            // The list text is the level in tenths formatted with "%3.1f". For example, 300 gives
            // "30.0", so this checks that the list was refreshed as well as the block.
            QCOMPARE(m_dialog->stepList->item(i, 3)->text(),
                     QString::asprintf("%3.1f", levelsAfter[i] * 0.1));
        }
        // Whole records move, their first byte included.
        if (selectedAfter != selected)
            QCOMPARE(m_dialog->workingBlock.step(selectedAfter).carried, uint8_t(0xC0 + selected));
    }

    // Files pass through the ScriptedFileChooser, which records each request as one string and
    // answers from queued names. When no name is queued it cancels.
    void saveAndLoadThroughTheChooser() {
        QTemporaryDir dir;
        ScriptedFileChooser chooser;
        // The directory is removed when dir goes out of scope at the end of the test.
        const QString name = dir.filePath("seq.psf");
        open(blockWith(ThreeSteps));
        chooser.saveAnswers << name;
        m_dialog->saveSequence();
        // The recorded request fixes the title and filter text the save passes to the chooser.
        QCOMPARE(chooser.asked,
                 QStringList{"update:Save As:Program Sequence File|*.psf|All Files|*.*:psf"});
        QVERIFY(QFile::exists(name));
        QCOMPARE(m_dialog->workingBlock, blockWith(ThreeSteps)); // saving changes no step

        // A one-step block with a selection, so the load must replace both the rows and the
        // selection.
        open(blockWith({step(1, 1, 1)}));
        select(0);
        chooser.openAnswers << name;
        m_dialog->loadSequence();
        QCOMPARE(chooser.asked.last(),
                 QString("open:Open:Program Sequence File|*.psf|All Files|*.*:psf"));
        QCOMPARE(m_dialog->stepList->rowCount(), 3);
        QCOMPARE(row(2), QStringList({"3", "30", "SWITCH TO VALUE", "30.0"}));
        // A load clears the selection. It happens here before the later Delete check.
        QCOMPARE(m_dialog->selectedRow(), -1);

        // Cancelled choosers change nothing.
        const ControllerConfig before = m_dialog->workingBlock;
        // No answers are queued, so both choosers cancel.
        m_dialog->loadSequence();
        m_dialog->saveSequence();
        QCOMPARE(m_dialog->workingBlock, before);

        // A name of a file that does not exist reads as no steps.
        chooser.openAnswers << dir.filePath("missing.psf");
        m_dialog->loadSequence();
        QCOMPARE(m_dialog->stepList->rowCount(), 0);
        QCOMPARE(int(m_dialog->workingBlock.stepCount()), 0);
        // With no rows after loading the missing file, Delete is disabled.
        QVERIFY(!m_dialog->deleteStepButton->isEnabled());
    }

    // A load that could not take the file as it stands says what it changed,
    // in one warning after the load; a file taken whole says nothing.
    void loadTellsWhatItChanged_data() {
        QTest::addColumn<QByteArray>("file"); // "<missing>": no such file
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("warning"); // %1 the file name; empty: none
        // The %1 in these texts stands for the loaded file's name. The test fills it in with
        // QDir::toNativeSeparators of the path.
        const QString changed = QStringLiteral("%1 was loaded with changes:\n");
        const QString numbering =
            QStringLiteral("Steps are numbered as in the list: section Step0 of the file is "
                           "step 1.\n");
        const QString zeroSeconds =
            QStringLiteral("A step of 0 seconds must be corrected before the sequence is sent.");
        const QString noSequence = QStringLiteral("%1 holds no sequence: it has no \"Step Count\" "
                                                  "of 0 or more.\nThe step list is empty.");
        const QString periodLine =
            QStringLiteral("- Step Period set to 0 (no whole number from 1 to 65535): ");
        const QString valueLine =
            QStringLiteral("- Value set to 0 (no whole number from 0 to 1000): ");
        const QString kindLine = QStringLiteral(
            "- Step Kind set to 0, SWITCH TO VALUE (no whole number from 0 to 255): ");

        // Clean files load without any prompt.
        QTest::newRow("whole file") << sequenceText("3", wholeSteps(3)) << 3 << QString();
        // Also clean: lone CR line endings, a UTF-8 byte-order mark, an empty sequence, and a kind
        // outside the box, which is kept as read.
        QTest::newRow("lone CR line ends")
            << sequenceText("3", wholeSteps(3)).replace("\r\n", "\r") << 3 << QString();
        QTest::newRow("UTF-8 byte-order mark")
            << "\xEF\xBB\xBF" + sequenceText("3", wholeSteps(3)) << 3 << QString();
        QTest::newRow("empty sequence") << sequenceText("0", {}) << 0 << QString();
        QTest::newRow("unknown kind is kept")
            << sequenceText("1", {{"7", "10", "100"}}) << 1 << QString();
        // 25 steps give 20 rows and a message of 5 dropped steps. The 21-step row checks the
        // singular wording "1 step was dropped".
        QTest::newRow("25 steps") << sequenceText("25", wholeSteps(25)) << 20
                                  << changed + "- The file has 25 steps and a controller "
                                               "holds 20: 5 steps were dropped.";
        QTest::newRow("21 steps") << sequenceText("21", wholeSteps(21)) << 20
                                  << changed + "- The file has 21 steps and a controller "
                                               "holds 20: 1 step was dropped.";
        // Step 2 (section Step1) has period 0 and step 3 has value 1001. Both are set to 0, and
        // the zero-second note is added because a period is now 0.
        QTest::newRow("period 0 and value 1001")
            << sequenceText("3", {{"0", "60", "500"}, {"0", "0", "500"}, {"1", "60", "1001"}}) << 3
            << changed + periodLine + "step 2.\n" + valueLine + "step 3.\n" + numbering +
                   zeroSeconds;
        // The count says 2 but no step sections exist. Every field of both steps is missing, so
        // kind, period and value are each reported for "steps 1, 2".
        QTest::newRow("steps missing from the file")
            << sequenceText("2", {}) << 2
            << changed + periodLine + "steps 1, 2.\n" + valueLine + "steps 1, 2.\n" + kindLine +
                   "steps 1, 2.\n" + numbering + zeroSeconds;
        // Of 22 steps, step 5 has a period "abc". Step 10 has period 65536 and value 50.5, which
        // is not whole. Step 22's period 0 goes unreported because only the first 20 steps are
        // read.
        QList<QStringList> twentyTwo = wholeSteps(22);
        twentyTwo[4][1] = "abc";
        twentyTwo[9][1] = "65536";
        twentyTwo[9][2] = "50.5";
        twentyTwo[21][1] = "0"; // dropped: not read
        QTest::newRow("dropped and set to 0")
            << sequenceText("22", twentyTwo) << 20
            << changed +
                   "- The file has 22 steps and a controller holds 20: 2 steps were dropped.\n" +
                   periodLine + "steps 5, 10.\n" + valueLine + "step 10.\n" + numbering +
                   zeroSeconds;
        // Without a count that parses as a number of 0 or more, the file holds no sequence and the
        // list is left empty.
        QTest::newRow("no step count") << sequenceText("", wholeSteps(2)) << 0 << noSequence;
        QTest::newRow("step count not a number")
            << sequenceText("two", wholeSteps(2)) << 0 << noSequence;
        QTest::newRow("no such file") << QByteArray("<missing>") << 0 << noSequence;
    }

    // Writes the data row's bytes to a fresh temporary file unless the row stands for a missing
    // file. It then loads it over a three-step block and checks the rows and the single warning.
    void loadTellsWhatItChanged() {
        QFETCH(QByteArray, file);
        QFETCH(int, rows);
        QFETCH(QString, warning);
        QTemporaryDir dir;
        const QString name = dir.filePath("loaded.psf");
        if (file != "<missing>") {
            QFile out(name);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file);
        }
        // Records each prompt the dialog shows instead of displaying it.
        ScriptedPrompts prompts;
        ScriptedFileChooser chooser;
        chooser.openAnswers << name;
        open(blockWith(ThreeSteps));
        m_dialog->loadSequence();

        QCOMPARE(m_dialog->stepList->rowCount(), rows);
        QCOMPARE(int(m_dialog->workingBlock.stepCount()), rows);
        if (warning.isEmpty()) {
            QCOMPARE(prompts.shown.size(), 0);
            return;
        }
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown[0].kind, QString("message"));
        QCOMPARE(prompts.shown[0].title, QString("Warning !!!"));
        // The warning names the file with native separators.
        QCOMPARE(prompts.shown[0].text, warning.arg(QDir::toNativeSeparators(name)));
    }

    // A file refused unread (here a named pipe, which would block a plain
    // read for good) is named with the reason by the general error handler;
    // loading leaves the steps as they were, saving writes nothing over it.
    // The other kinds of refused files: tests/core/files/test_files_from_outside.
    void refusedFileIsNamedAndChangesNothing() {
        QTemporaryDir dir;
        const QString name = dir.filePath("pipe.psf");
        // Creates a FIFO where a sequence file is expected.
        QVERIFY(makeNamedPipe(name));
        QStringList errors;
        // Routes errors into the list for the duration of the test. The previous handler is
        // restored before any comparison.
        const ErrorHandler previous =
            setErrorHandler([&errors](const QString& text) { errors << text; });
        ScriptedPrompts prompts;
        ScriptedFileChooser chooser;
        chooser.openAnswers << name;
        chooser.saveAnswers << name;
        open(blockWith(ThreeSteps));
        {
            // Bounds both calls, so a blocking read or write on the pipe stops the run instead of
            // hanging it.
            const HangGuard guard("load and save of a named pipe", std::chrono::seconds(20));
            m_dialog->loadSequence();
            m_dialog->saveSequence();
        }
        setErrorHandler(previous);
        const QString error = "Unable to read " + name + ": it is a named pipe (FIFO), not a file";
        // The load and the save each report once, with the same text. No prompt is shown in
        // addition.
        QCOMPARE(errors, QStringList({error, error}));
        QCOMPARE(prompts.shown.size(), 0);
        QCOMPARE(m_dialog->workingBlock, blockWith(ThreeSteps));
        QCOMPARE(m_dialog->stepList->rowCount(), 3);
        // The pipe was not replaced by a regular file. The directory listing below shows that
        // nothing was written beside it either.
        QVERIFY(!QFileInfo(name).isFile());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"pipe.psf"});
    }

    // Save over a sequence file saved before, on a full file system: the
    // reason is named and the old file stays whole, with nothing beside it.
    void saveOnAFullFileSystemKeepsTheFile_data() { addFullFolderRows(); }

    // Each FullKind row supplies a folder on a file system that can be made full. It is skipped
    // where that setup is unavailable.
    void saveOnAFullFileSystemKeepsTheFile() {
        QFETCH(FullKind, kind);
        FullFolder full(kind);
        if (!full.unavailable().isEmpty())
            QSKIP(qPrintable(full.unavailable()));
        QStringList errors;
        const ErrorHandler previous =
            setErrorHandler([&errors](const QString& text) { errors << text; });
        ScriptedPrompts prompts;
        ScriptedFileChooser chooser;
        const QString name = full.filePath("seq.psf");
        // One queued answer for each of the two saves.
        chooser.saveAnswers << name << name;
        open(blockWith(ThreeSteps));
        // The first save, before the folder is full, must succeed. It leaves a three-step file
        // holding a Step2 section.
        m_dialog->saveSequence();
        const QByteArray old = readFileBytes(name);
        QVERIFY(old.contains("[Step2]"));

        open(blockWith({step(1, 1, 1)}));
        // Fills the file system so the one-step save cannot write.
        full.fill();
        m_dialog->saveSequence();
        setErrorHandler(previous);
        // The error names the file and the platform's no-space reason.
        QCOMPARE(errors, QStringList{"Unable to write to " + name + ": " + noSpaceReason()});
        // The earlier file keeps its exact bytes, and no partial or temporary file remains.
        QCOMPARE(readFileBytes(name), old);
        QCOMPARE(full.files(), QStringList{"seq.psf"});
    }

    // SEQ of a controller window, through the calling protocol: Cancel after
    // any command leaves the window as it was.
    void cancelAfterACommandChangesNothing_data() {
        // One data row for each command that changes the dialog's copy of the block.
        QTest::addColumn<QString>("command");
        for (const char* c : {"add", "edit", "delete", "up", "down", "load"})
            QTest::newRow(c) << QString(c);
    }

    void cancelAfterACommandChangesNothing() {
        QFETCH(QString, command);
        QTemporaryDir dir;
        ScriptedFileChooser chooser;
        const QString file = dir.filePath("one.psf");
        // A one-step file for the load command. Loading it differs from the three-step block.
        saveSequenceFile(file, blockWith({step(1, 1, 1)}));
        chooser.openAnswers << file;

        // The window's block and address are passed by reference. The two callbacks set touched,
        // so calling either would show here.
        ControllerConfig config = blockWith(ThreeSteps);
        uint8_t address = 33;
        bool touched = false;
        const EditedController window{config, address, [&] { touched = true; },
                                      [&] { touched = true; }};
        ControllerConfig edited;
        // Queued before editControllerSequence, which runs the dialog modally. The lambda
        // therefore runs inside that call, applies the command and then clicks Cancel.
        QTimer::singleShot(0, m_dialog.get(), [&] {
            // Row 1 is a middle row, so edit, delete and both moves each have something to change.
            select(1);
            if (command == "add") {
                answerStep(true);
                m_dialog->addStep();
            } else if (command == "edit") {
                answerStep(true, [](StepParametersDialog& par) { par.levelBar->setValue(999); });
                m_dialog->editStep();
            } else if (command == "delete") {
                m_dialog->deleteStep();
            } else if (command == "up") {
                m_dialog->moveStepUp();
            } else if (command == "down") {
                m_dialog->moveStepDown();
            } else {
                m_dialog->loadSequence();
            }
            // Taken before Cancel, to prove below that the command did change the copy.
            edited = m_dialog->workingBlock;
            m_dialog->cancelButton->click();
        });
        // A Cancel makes the call return false and leaves config, address and both callbacks
        // untouched.
        QVERIFY(!editControllerSequence(*m_dialog, window));
        QVERIFY(edited != blockWith(ThreeSteps)); // the command did change the copy
        QCOMPARE(config, blockWith(ThreeSteps));
        QCOMPARE(int(address), 33);
        QVERIFY(!touched);
    }

    // OK without any change still returns true and calls the first callback and then the second,
    // in that order. The dialog opens with the window's three rows and nothing selected.
    void okWithoutChangeStillMarks() {
        ControllerConfig config = blockWith(ThreeSteps);
        uint8_t address = 33;
        QStringList calls;
        const EditedController window{config, address, [&] { calls << "mark"; },
                                      [&] { calls << "refresh"; }};
        int rowsShown = -1;
        int selectedShown = 0;
        QTimer::singleShot(0, m_dialog.get(), [&] {
            rowsShown = m_dialog->stepList->rowCount();
            selectedShown = m_dialog->selectedRow();
            m_dialog->okButton->click();
        });
        QVERIFY(editControllerSequence(*m_dialog, window));
        QCOMPARE(rowsShown, 3);
        QCOMPARE(selectedShown, -1);
        QCOMPARE(calls, QStringList({"mark", "refresh"}));
        QCOMPARE(config, blockWith(ThreeSteps));
        QCOMPARE(int(address), 33);
    }

    // OK copies the edited block back into the window's config. Deleting step 0 leaves 2 steps,
    // with level 200 first.
    void okCopiesTheEditedBlockBack() {
        ControllerConfig config = blockWith(ThreeSteps);
        uint8_t address = 33;
        const EditedController window{config, address, {}, {}};
        QTimer::singleShot(0, m_dialog.get(), [&] {
            select(0);
            m_dialog->deleteStep();
            m_dialog->okButton->click();
        });
        QVERIFY(editControllerSequence(*m_dialog, window));
        QCOMPARE(int(config.stepCount()), 2);
        QCOMPARE(int(config.step(0).level), 200);

        // The next opening starts from that window's block, not the last one.
        ControllerConfig other = blockWith({step(1, 5, 5)});
        // The second window has a one-step block. The dialog must show 1 row from it, not the two
        // steps left from the first call.
        const EditedController second{other, address, {}, {}};
        int rowsShown = -1;
        QTimer::singleShot(0, m_dialog.get(), [&] {
            rowsShown = m_dialog->stepList->rowCount();
            m_dialog->cancelButton->click();
        });
        QVERIFY(!editControllerSequence(*m_dialog, second));
        QCOMPARE(rowsShown, 1);
    }
};

// Creates the application object and runs every private slot of the test class.
QTEST_MAIN(TestSequenceDialog)
#include "test_sequence_dialog.moc"
