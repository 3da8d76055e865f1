// The controller window without a line: what RefreshDisplay puts where, the
// totalizer layouts, the up/down arrows, the commands on a closed port and
// the close question.
#include "common/scripted_prompts.h"
#include "controller/contr_frame.h"
#include "controller/form_contr.h"
#include "controller/rounded_shape.h"
#include "controller/up_down_arrows.h"
#include "dialogs/controller_config_dialog.h"
#include "dialogs/sequence_dialog.h"
#include "link/rs_comm.h"
#include <QLineEdit>
#include <QPushButton>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

// Drives one TFormContr at a time inside an MDI area, with no device behind the link, and checks
// what its display, layout, arrows and commands do.
class TestFormContr : public QObject {
    Q_OBJECT

    std::unique_ptr<RSComm> link;
    // Windows are added here as sub-windows, so destroying the area deletes them; cleanup resets
    // it before the link because each window is built from *link.
    std::unique_ptr<QMdiArea> area;

    // Adding the window to the area is what makes its parentWidget a QMdiSubWindow, which the
    // caption, close and size tests cast to.
    TFormContr* newWindow() {
        auto* w = new TFormContr(*link);
        area->addSubWindow(w);
        w->show();
        return w;
    }

private slots:
    // Runs before each test, so every window starts with a fresh link. The port name "PORT" is
    // what the captions show before the address, as in "PORT:5". The link is never opened here, so
    // commands fail on a closed port.
    void init() {
        link = std::make_unique<RSComm>();
        link->setPortName(QStringLiteral("PORT"));
        area = std::make_unique<QMdiArea>();
        area->resize(1000, 800);
        area->show();
    }
    // Area first, then link: the sub-windows go while the link they were built from still exists.
    void cleanup() {
        area.reset();
        link.reset();
    }

    void creationState();
    void display_data();
    void display();
    void captionAndEnabling();
    void readingsInvalidLeavesExternalInput();
    void unitIndexBeyondVoltsShowsPercent();
    void arrowsStepBy1Then10();
    void commandsOnClosedPort();
    void configAndSequenceEditCopies();
    void connectWithClosedPortUnchecks();
    void closeAnsweredNoKeepsWindowPolling();
    void closeAnsweredYesRemovesWindowLater();
    void closedWhileConnectWaits();
    void uncheckedWhileConnectWaits();
    void subWindowIsFixedWithoutMaximiseBox();
};

// A new window has had no RefreshDisplay call and no readings: nothing is connected or valid, the
// poll timer is stopped and STOP is checked.
void TestFormContr::creationState() {
    TFormContr* w = newWindow();
    QCOMPARE(w->ModbusAddress, uint8_t(0));
    QVERIFY(!w->ConfigValid);
    QVERIFY(!w->ReadingsValid);
    QVERIFY(!w->TargetConnected);
    QVERIFY(!w->Running);
    QCOMPARE(w->ConnectAction, 0);
    QVERIFY(!w->Updating);
    QCOMPARE(w->Readings, ControllerReadings{});
    QVERIFY(!w->Timer1->isActive());
    QCOMPARE(w->Timer1->interval(), 1500);
    // 479x262 is the layout with the totalizer row; hiding the row gives 217, 45 pixels less.
    QCOMPARE(w->size(), QSize(479, 262));
    QVERIFY(w->ContrFrame->StopButton->isChecked());
}

// One row: the block's fields and the readings in, the texts out. The
// expected texts are the device model's, written out.
void TestFormContr::display_data() {
    // Each row sets these ControllerConfig fields on top of ControllerConfig::Default(). The
    // measured and external values are hundredths of a percent, and the setpoint is in tenths, as
    // the texts show.
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("totalizer");
    QTest::addColumn<int>("outputStandard");
    QTest::addColumn<float>("factor");
    QTest::addColumn<int>("setpoint");
    QTest::addColumn<bool>("configValid");
    QTest::addColumn<int>("measured");
    QTest::addColumn<int>("external");
    QTest::addColumn<float>("total");
    // Expected: SBUnits, StaticText7, StaticText12, StaticText2, StaticText13,
    // StaticText14, StaticText9, panel height.
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("height");

    // Range 0 has a full scale of 10.00 NmL/min. Setpoint 1000 gives 100.0% and 10.00, measured
    // 5000 gives 50.00% and 5.00, and total 1234.56 becomes " 1234.6", seven wide with one
    // decimal.
    QTest::newRow("flow, engineering unit")
        << 0 << 0 << 0 << 1 << 0 << 1.0f << 1000 << true << 5000 << 0 << 1234.56f
        << QStringList{"NmL/min", "100.0", "10.00", "50.00", "5.00", "__._", " 1234.6"} << 262;
    // Factor 0.5 scales every unit value: full scale 10*0.5 = 5.00, measured 100.00% gives 5.00,
    // and total 10.0 gives "    5.0". Percents are not scaled.
    QTest::newRow("flow, factor unit")
        << 0 << 1 << 0 << 1 << 0 << 0.5f << 1000 << true << 10000 << 0 << 10.0f
        << QStringList{"k*mL/min", "100.0", "5.00", "100.00", "5.00", "__._", "    5.0"} << 262;
    // On range 6, unit index 2 is percent, so setpoint 500 shows "50.0" in both places, and the
    // total cannot be shown.
    QTest::newRow("flow, index n: percent")
        << 6 << 2 << 0 << 1 << 0 << 1.0f << 500 << true << 5000 << 0 << 3.0f
        << QStringList{"%", "50.0", "50.0", "50.00", "50.0", "__._", "????????"} << 262;
    // Index 3 on range 6 is volts. On the 0-5 V output, 100% of setpoint is 5.000 and measured
    // 100.00% is also 5.000.
    QTest::newRow("flow, index n+1: volts 0-5")
        << 6 << 3 << 0 << 1 << 0 << 1.0f << 1000 << true << 10000 << 0 << 3.0f
        << QStringList{"V", "100.0", "5.000", "100.00", "5.000", "__._", "????????"} << 262;
    // Output standard 1 is 0-10 V: setpoint 100% gives 10.00, and measured 50.00% gives 5.00.
    QTest::newRow("flow, index n+1: volts 0-10")
        << 6 << 3 << 0 << 1 << 1 << 1.0f << 1000 << true << 5000 << 0 << 3.0f
        << QStringList{"V", "100.0", "10.00", "50.00", "5.00", "__._", "????????"} << 262;
    // Range 6 in NL/min has a full scale of 1.000, so setpoint 500 gives 0.500. The total keeps
    // two decimals here: "1234.56".
    QTest::newRow("litre flow total")
        << 6 << 0 << 0 << 1 << 0 << 1.0f << 500 << true << 5000 << 0 << 1234.56f
        << QStringList{"NL/min", "50.0", "0.500", "50.00", "0.500", "__._", "1234.56"} << 262;
    // Totalizer value 2 hides the totalizer row, so the panel shrinks to 217 even on a flow range.
    QTest::newRow("totalizer enabled 2: hidden")
        << 0 << 0 << 0 << 2 << 0 << 1.0f << 1000 << true << 5000 << 0 << 1.0f
        << QStringList{"NmL/min", "100.0", "10.00", "50.00", "5.00", "__._", "nie dotyczy"} << 217;
    // Range 13 is a pressure range. The row is hidden even with the totalizer enabled, because no
    // total applies.
    QTest::newRow("pressure range")
        << 13 << 0 << 0 << 1 << 0 << 1.0f << 1000 << true << 5000 << 0 << 1.0f
        << QStringList{"kPa", "100.0", "10.00", "50.00", "5.00", "__._", "nie dotyczy"} << 217;
    // On the pressure range the percent index is 1, one lower than on range 6.
    QTest::newRow("pressure, index n: percent")
        << 13 << 1 << 0 << 1 << 0 << 1.0f << 1000 << true << 5000 << 0 << 1.0f
        << QStringList{"%", "100.0", "100.0", "50.00", "50.0", "__._", "nie dotyczy"} << 217;
    // Range 23 shows setpoint 100% as 1.333 mPa. A zero reading still formats as "0.00" and
    // "0.000".
    QTest::newRow("mPa range") << 23 << 0 << 0 << 0 << 0 << 1.0f << 1000 << true << 0 << 0 << 0.0f
                               << QStringList{"mPa",   "100.0", "1.333",      "0.00",
                                              "0.000", "__._",  "nie dotyczy"}
                               << 217;
    // In slave mode, external 5000 is shown as "50.00" in StaticText14. A negative measured value
    // of -50 gives "-0.50"% and "-0.05" units.
    QTest::newRow("slave mode shows the external input")
        << 0 << 0 << 1 << 1 << 0 << 1.0f << 300 << true << -50 << 5000 << 0.0f
        << QStringList{"NmL/min", "30.0", "3.00", "-0.50", "-0.05", "50.00", "    0.0"} << 262;
    // In program mode both setpoint texts read AUTO instead of a number.
    QTest::newRow("program mode: AUTO")
        << 0 << 0 << 2 << 1 << 0 << 1.0f << 300 << true << 5000 << 0 << 0.0f
        << QStringList{"NmL/min", "AUTO", "AUTO", "50.00", "5.00", "__._", "    0.0"} << 262;
    // When the configuration is invalid, the placeholder wins over AUTO.
    QTest::newRow("program mode, configuration not valid")
        << 0 << 0 << 2 << 1 << 0 << 1.0f << 300 << false << 5000 << 0 << 0.0f
        << QStringList{"NmL/min", "__._", "__._", "50.00", "5.00", "__._", "    0.0"} << 262;
}

// Fills the config and readings directly and calls RefreshDisplay once, with no device. It then
// checks each text and the layout that goes with the totalizer row.
void TestFormContr::display() {
    QFETCH(int, range);
    QFETCH(int, units);
    QFETCH(int, mode);
    QFETCH(int, totalizer);
    QFETCH(int, outputStandard);
    QFETCH(float, factor);
    QFETCH(int, setpoint);
    QFETCH(bool, configValid);
    QFETCH(int, measured);
    QFETCH(int, external);
    QFETCH(float, total);
    QFETCH(QStringList, texts);
    QFETCH(int, height);

    TFormContr* w = newWindow();
    w->Config = ControllerConfig::Default();
    w->Config.setRangeIndex(uint8_t(range));
    w->Config.setDisplayUnits(uint8_t(units));
    w->Config.setOperationMode(uint8_t(mode));
    w->Config.setTotalizerEnabled(uint8_t(totalizer));
    w->Config.setOutputStandard(uint8_t(outputStandard));
    w->Config.setConversionFactor(factor);
    w->Config.setSetpoint(int16_t(setpoint));
    w->Config.setGasName(QStringLiteral("Ar"));
    w->ConfigValid = configValid;
    w->Readings = {int16_t(measured), total, int16_t(external)};
    w->ReadingsValid = true;
    // Address 7 is what StaticText1 must show.
    w->ModbusAddress = 7;
    w->RefreshDisplay();

    TFrame1* f = w->ContrFrame;
    QCOMPARE(f->SBUnits->text(), texts[0]);
    QCOMPARE(f->StaticText7->text(), texts[1]);
    QCOMPARE(f->StaticText12->text(), texts[2]);
    QCOMPARE(f->StaticText2->text(), texts[3]);
    QCOMPARE(f->StaticText13->text(), texts[4]);
    QCOMPARE(f->StaticText14->text(), texts[5]);
    QCOMPARE(f->StaticText9->text(), texts[6]);
    QCOMPARE(f->StaticText3->text(), QStringLiteral("Ar"));
    QCOMPARE(f->StaticText1->text(), QStringLiteral("7"));
    // Operation modes 0, 1 and 2 index these captions.
    QCOMPARE(f->StaticText11->text(), QStringList({"NORMAL", "SLAVE", "PROGRAM"})[mode]);
    QCOMPARE(w->height(), height);
    // With the row shown, the lower controls sit 45 pixels lower (221/217/239) than with it hidden
    // (176/172/194).
    const bool row = height == 262;
    QCOMPARE(f->StaticText9->isHidden(), !row);
    QCOMPARE(f->LMDSpeedButton1->isHidden(), !row);
    QCOMPARE(f->Shape[1]->isHidden(), !row);
    QCOMPARE(f->SendButton->y(), row ? 221 : 176);
    QCOMPARE(f->Panel1->y(), row ? 217 : 172);
    QCOMPARE(f->CheckBox1->y(), row ? 239 : 194);
    // Updating is back to false once RefreshDisplay returns.
    QVERIFY(!w->Updating);
}

// The caption is built from the port name, the address and the connection state. The device
// controls follow TargetConnected.
void TestFormContr::captionAndEnabling() {
    TFormContr* w = newWindow();
    w->ModbusAddress = 5;
    w->RefreshDisplay();
    QCOMPARE(w->windowTitle(), QStringLiteral("Controller at address PORT:5 DISCONNECTED"));
    TFrame1* f = w->ContrFrame;
    // The seven controls that send or change values stay disabled while the target is not
    // connected.
    const QList<QWidget*> seven = {f->SendButton, f->LoadButton, f->RunButton, f->StopButton,
                                   f->UpDown1,    f->SBSet,      f->SBUnits};
    for (QWidget* c : seven)
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    // Configuration, sequence, the connect box and this speed button stay usable while
    // disconnected.
    for (QWidget* c :
         {static_cast<QWidget*>(f->ConfigButton), static_cast<QWidget*>(f->SeqButton),
          static_cast<QWidget*>(f->CheckBox1), static_cast<QWidget*>(f->LMDSpeedButton2)})
        QVERIFY(c->isEnabled());

    // Setting the flags by hand and refreshing is enough to switch the caption and the RUN look;
    // no transaction is made.
    w->TargetConnected = true;
    w->Running = true;
    w->RefreshDisplay();
    QCOMPARE(w->windowTitle(), QStringLiteral("Controller at address PORT:5 CONNECTED"));
    // The MDI sub-window's title copies the form's caption.
    QCOMPARE(qobject_cast<QMdiSubWindow*>(w->parentWidget())->windowTitle(), w->windowTitle());
    for (QWidget* c : seven)
        QVERIFY(c->isEnabled());
    QVERIFY(f->runLookShown());
    QVERIFY(f->RunButton->isChecked());
    // Until the first good readings the creation layout stays.
    QCOMPARE(w->height(), 262);
    // At creation the Send button sits at 223, against 221 in the refreshed 262 layout of display.
    QCOMPARE(f->SendButton->y(), 223);
}

// Once readings turn invalid, the measured and total texts fall back to placeholders, but the
// external input keeps its last value. The setpoint still follows Config.
void TestFormContr::readingsInvalidLeavesExternalInput() {
    TFormContr* w = newWindow();
    w->Config = ControllerConfig::Default();
    w->Config.setOperationMode(1);
    w->Config.setTotalizerEnabled(1);
    w->Readings = {5000, 12.0f, 2500};
    w->ReadingsValid = true;
    w->ConfigValid = true;
    w->RefreshDisplay();
    // 2500 hundredths of a percent shows as 25.00.
    QCOMPARE(w->ContrFrame->StaticText14->text(), QStringLiteral("25.00"));
    w->ReadingsValid = false;
    w->Config.setSetpoint(1000);
    w->RefreshDisplay();
    // Measured values use the two-decimal placeholder "__.__", not the setpoint's "__._".
    QCOMPARE(w->ContrFrame->StaticText2->text(), QStringLiteral("__.__"));
    QCOMPARE(w->ContrFrame->StaticText13->text(), QStringLiteral("__.__"));
    QCOMPARE(w->ContrFrame->StaticText9->text(), QStringLiteral("__.__"));
    QCOMPARE(w->ContrFrame->StaticText14->text(), QStringLiteral("25.00"));
    // Setpoint 1000 with a valid config still shows 100.0 while the readings are invalid.
    QCOMPARE(w->ContrFrame->StaticText7->text(), QStringLiteral("100.0"));
}

void TestFormContr::unitIndexBeyondVoltsShowsPercent() {
    // Index 3 kept after the range became a pressure range has no units
    // mode: the device model shows percent rather than a stale caption.
    TFormContr* w = newWindow();
    w->Config = ControllerConfig::Default();
    // Setpoint 500 and reading 2000 give 50.0% and 20.0% once the display falls back to percent.
    w->Config.setSetpoint(500);
    w->Config.setDisplayUnits(1);
    w->ConfigValid = true;
    w->Readings = {2000, 0.0f, 0};
    w->ReadingsValid = true;
    w->RefreshDisplay();
    QCOMPARE(w->ContrFrame->SBUnits->text(), QStringLiteral("k*mL/min"));
    w->Config.setRangeIndex(13);
    w->Config.setDisplayUnits(3);
    w->RefreshDisplay();
    QCOMPARE(w->ContrFrame->SBUnits->text(), QStringLiteral("%"));
    QCOMPARE(w->ContrFrame->StaticText12->text(), QStringLiteral("50.0"));
    QCOMPARE(w->ContrFrame->StaticText13->text(), QStringLiteral("20.0"));
}

// Holds the up arrow down and steps it by hand, to see the step size change and how the setpoint
// follows.
void TestFormContr::arrowsStepBy1Then10() {
    TFormContr* w = newWindow();
    w->Config = ControllerConfig::Default();
    w->ConfigValid = true;
    w->TargetConnected = true;
    w->RefreshDisplay();
    UpDownArrows* arrows = w->ContrFrame->UpDown1;
    // Repeat times this long keep the arrows' own repeat from firing, so only the explicit step
    // calls move the position.
    arrows->setRepeatTimes(1000000, 1000000); // the test makes the repeats
    QVERIFY(arrows->isEnabled());

    QList<int> setpoints; // Setpoint after each step
    QList<int> positions; // the arrows after each step
    // The press itself makes the first step, taking the position to 1 while Setpoint is still 0.
    QTest::mousePress(arrows, Qt::LeftButton, {}, QPoint(10, 4));
    setpoints << w->Config.Setpoint();
    positions << arrows->position();
    // The loop stops at 1000. The steps of 10 run 58, 68 ... 998, and the next step lands on
    // exactly 1000, so the arrows stop at that limit.
    while (arrows->position() < 1000) {
        arrows->step(1);
        setpoints << w->Config.Setpoint();
        positions << arrows->position();
    }
    // 48 steps of 1, then steps of 10 up to the end.
    QCOMPARE(positions[47], 48);
    // The 49th step is the first step of 10: 48 + 10 = 58.
    QCOMPARE(positions[48], 58);
    QCOMPARE(positions.last(), 1000);
    // While held the setpoint trails the arrows by one step.
    for (int i = 0; i < positions.size(); ++i)
        QCOMPARE(setpoints[i], i == 0 ? 0 : positions[i - 1]);
    // StaticText7 shows the trailing setpoint in tenths of a percent, with %4.1f.
    QCOMPARE(w->ContrFrame->StaticText7->text(),
             QString::asprintf("%4.1f", setpoints.last() * 0.1));
    // No unsent mark while the button is held; it is set on release.
    QVERIFY(!w->ContrFrame->unsentMark());

    // Release commits the final position, so Setpoint reaches 1000 and the step size drops back to
    // 1.
    QTest::mouseRelease(arrows, Qt::LeftButton, {}, QPoint(10, 4));
    QCOMPARE(w->Config.Setpoint(), int16_t(1000));
    QCOMPARE(w->ContrFrame->StaticText7->text(), QStringLiteral("100.0"));
    QVERIFY(w->ContrFrame->unsentMark());
    QCOMPARE(arrows->increment(), 1);

    // The next press starts with steps of 1 again (downwards here).
    QTest::mousePress(arrows, Qt::LeftButton, {}, QPoint(10, 28));
    arrows->step(-1);
    QTest::mouseRelease(arrows, Qt::LeftButton, {}, QPoint(10, 28));
    QCOMPARE(w->Config.Setpoint(), int16_t(998));
}

// Runs every command against the unopened port. Each must fail on its own, visibly only through
// the status light, and must leave the state as it was.
void TestFormContr::commandsOnClosedPort() {
    // ScriptedPrompts records every question box shown while it exists; it is checked at the end
    // to be empty.
    ScriptedPrompts prompts;
    TFormContr* w = newWindow();
    w->Config = ControllerConfig::Default();
    w->ConfigValid = true;
    w->ContrFrame->setUnsentMark(true);
    const ControllerConfig before = w->Config;
    const QList<std::function<void()>> commands = {
        [&] { w->ContrFrameSend(); },
        [&] { w->ContrFrameSpeedButton2Click(); },
        [&] { w->ContrFrameSpeedButton1Click(); },
        [&] { w->ContrFrameSendNastawa(); },
        [&] { w->ContrFrameLMDSpeedButton1Click(); },
        [&] { w->ContrFrameLMDSpeedButton2Click(); },
        [&] { w->ContrFrameLMDSpeedButton3Click(); },
        [&] { w->Timer1Timer(); },
        [&] { w->ContrFrameLoad(); },
    };
    for (const auto& command : commands) {
        // The light is reset to 3 before each command, so light 1 afterwards proves that this
        // command failed, not an earlier one.
        w->SetStatusLight(3);
        command();
        QCOMPARE(w->ContrFrame->statusLight(), 1);
    }
    QVERIFY(w->ContrFrame->unsentMark());    // SEND kept its mark
    QVERIFY(!w->ContrFrame->runLookShown()); // RUN did not change the look
    QVERIFY(!w->ConfigValid);                // LOAD failed
    QCOMPARE(w->Config, before);
    QCOMPARE(w->ContrFrame->StaticText7->text(), QStringLiteral("__._"));
    QVERIFY(prompts.shown.isEmpty()); // failures are lights, not boxes
}

// Passes its own dialogs to the window so the test can fill them in and close them while the
// window runs them.
void TestFormContr::configAndSequenceEditCopies() {
    TDlg_ContrConf config;
    TDlg_ProgSeq sequence;
    auto* w = new TFormContr(*link, &config, &sequence);
    area->addSubWindow(w);
    w->show();
    w->ModbusAddress = 5;
    w->Config = ControllerConfig::Default();
    w->RefreshDisplay();

    // Cancel: nothing changes.
    QTimer::singleShot(0, &config, [&] {
        config.Edit1->setText(QStringLiteral("9"));
        config.CancelBtn->click();
    });
    w->ContrFrame->ConfigButton->click();
    QCOMPARE(w->ModbusAddress, uint8_t(5));
    QVERIFY(!w->ContrFrame->unsentMark());

    // OK with a new address: the caption shows it at once, nothing is sent
    // (the port is closed: a transaction would turn the light red).
    w->SetStatusLight(3);
    QTimer::singleShot(0, &config, [&] {
        config.Edit1->setText(QStringLiteral("9"));
        config.OKBtn->click();
    });
    w->ContrFrame->ConfigButton->click();
    QCOMPARE(w->ModbusAddress, uint8_t(9));
    QCOMPARE(w->windowTitle(), QStringLiteral("Controller at address PORT:9 DISCONNECTED"));
    QCOMPARE(w->ContrFrame->StaticText1->text(), QStringLiteral("9"));
    QVERIFY(w->ContrFrame->unsentMark());
    QCOMPARE(w->ContrFrame->statusLight(), 3);

    // SEQ confirmed without a change still marks the window.
    w->ContrFrame->setUnsentMark(false);
    // SEQ confirmed without any edit still sets the unsent mark, and leaves the address alone.
    QTimer::singleShot(0, &sequence, [&] { sequence.OKBtn->click(); });
    w->ContrFrame->SeqButton->click();
    QVERIFY(w->ContrFrame->unsentMark());
    QCOMPARE(w->ModbusAddress, uint8_t(9));
}

// Clicking the connect box starts the connect procedure, which runs pending events; the zero-delay
// timer samples the light at that moment.
void TestFormContr::connectWithClosedPortUnchecks() {
    ScriptedPrompts prompts;
    TFormContr* w = newWindow();
    QList<int> lights;
    // The light goes yellow while pending events run, then red.
    QTimer::singleShot(0, w, [&] { lights << w->ContrFrame->statusLight(); });
    w->ContrFrame->CheckBox1->click();
    // Light 2 is sampled while the procedure waits, and light 1 follows the failed transaction.
    QCOMPARE(lights, QList<int>{2});
    QCOMPARE(w->ContrFrame->statusLight(), 1);
    QVERIFY(!w->ContrFrame->CheckBox1->isChecked());
    QVERIFY(!w->TargetConnected);
    QVERIFY(!w->Timer1->isActive());
    QVERIFY(w->windowTitle().endsWith(" DISCONNECTED"));
}

// Answering no to the close question refuses the close: the sub-window stays, polling goes on, and
// no deletion is queued.
void TestFormContr::closeAnsweredNoKeepsWindowPolling() {
    ScriptedPrompts prompts;
    prompts.answers << false;
    TFormContr* w = newWindow();
    w->TargetConnected = true;
    w->Timer1->start();
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    QVERIFY(!sub->close());
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown[0].title, QStringLiteral("Warning !!!"));
    QCOMPARE(prompts.shown[0].text,
             QStringLiteral("Closing the Controller's Frame will not turn off a Controller.\n"
                            "Do you really want to close?"));
    // Flushing deferred deletes proves that no deleteLater was queued for the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(sub->isVisible());
    QVERIFY(w->Timer1->isActive());
    QVERIFY(!w->isRemoved());
}

// Answering yes emits removed with the window and stops its timer at once, but deletion waits for
// the event loop.
void TestFormContr::closeAnsweredYesRemovesWindowLater() {
    ScriptedPrompts prompts;
    prompts.answers << true;
    TFormContr* w = newWindow();
    w->Timer1->start();
    QPointer<TFormContr> guard(w);
    QList<TFormContr*> removed;
    // The lambda has no context object, so it stays connected until the window is deleted.
    connect(w, &TFormContr::removed, [&](TFormContr* r) { removed << r; });
    qobject_cast<QMdiSubWindow*>(w->parentWidget())->close();
    QCOMPARE(removed, QList<TFormContr*>{w});
    QVERIFY(guard); // still there until the event loop runs
    QVERIFY(w->isRemoved());
    QVERIFY(!w->Timer1->isActive());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);
    QVERIFY(area->subWindowList().isEmpty());
}

// The close is queued to fire while the connect procedure runs pending events. The procedure must
// then stop and show nothing more.
void TestFormContr::closedWhileConnectWaits() {
    // The operator closes the window while its connect procedure lets
    // pending events run: the procedure must not go on with it.
    ScriptedPrompts prompts;
    prompts.answers << true;
    TFormContr* w = newWindow();
    QPointer<TFormContr> guard(w);
    // The guard is dereferenced here; the close runs before the window is deleted.
    QTimer::singleShot(0, [&] { qobject_cast<QMdiSubWindow*>(guard->parentWidget())->close(); });
    w->setConnectToTargetChecked(true);
    QVERIFY(prompts.shown.size() == 1); // the close question only
    // QTRY_VERIFY keeps spinning the event loop until the deferred deletion has run.
    QTRY_VERIFY(!guard);
    QVERIFY(area->subWindowList().isEmpty());
}

// Unchecking during the connect wait cancels it before any transaction. The light stays 0, the
// value it starts with.
void TestFormContr::uncheckedWhileConnectWaits() {
    ScriptedPrompts prompts;
    TFormContr* w = newWindow();
    QTimer::singleShot(0, w, [&] { w->setConnectToTargetChecked(false); });
    w->setConnectToTargetChecked(true);
    QVERIFY(!w->TargetConnected);
    QVERIFY(!w->Timer1->isActive());
    QCOMPARE(w->ContrFrame->statusLight(), 0); // no transaction was made
    QVERIFY(prompts.shown.isEmpty());
}

// The sub-window has a fixed size, with no maximise button. Its height follows the totalizer
// layout.
void TestFormContr::subWindowIsFixedWithoutMaximiseBox() {
    TFormContr* w = newWindow();
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    QVERIFY(sub);
    QVERIFY(!(sub->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(sub->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(sub->minimumSize(), sub->maximumSize());
    QCOMPARE(sub->widget()->size(), QSize(479, 262));
    // The outer height follows the totalizer layout.
    const int outer = sub->height();
    w->Config = ControllerConfig::Default();
    w->Config.setRangeIndex(13);
    w->ReadingsValid = true;
    w->RefreshDisplay();
    // Range 13 hides the totalizer row, so the outer height drops by 262 - 217 = 45 and stays
    // fixed.
    QCOMPARE(sub->height(), outer - 45);
    QCOMPARE(sub->minimumSize(), sub->maximumSize());
}

QTEST_MAIN(TestFormContr)
#include "test_form_contr.moc"
