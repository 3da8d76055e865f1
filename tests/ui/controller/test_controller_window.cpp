// The controller window without a line: what refreshDisplay puts where, the
// totalizer layouts, the up/down arrows, the commands on a closed port and
// the close question.
#include "common/scripted_prompts.h"
#include "common/session_probe.h"
#include "core/link/modbus_link.h"
#include "ui/controller/controller_panel.h"
#include "ui/controller/controller_window.h"
#include "ui/dialogs/controller_config_dialog.h"
#include "ui/dialogs/sequence_dialog.h"
#include "ui/widgets/rounded_shape.h"
#include "ui/widgets/up_down_arrows.h"
#include <QLineEdit>
#include <QPushButton>

#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

// Each test gets a fresh ModbusLink named PORT, which no test here opens, and a shown QMdiArea
// that owns the windows. Transactions a window tries therefore meet a closed port, which the tests
// see as the red status light.
class TestControllerWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<ModbusLink> m_link;
    std::unique_ptr<QMdiArea> m_area;

    // addSubWindow wraps the window in a QMdiSubWindow that becomes its parentWidget, and later
    // tests reach the outer frame through it. Showing the window makes sizes and close requests
    // act on a visible widget.
    ControllerWindow* newWindow() {
        auto* w = new ControllerWindow(*m_link);
        m_area->addSubWindow(w);
        w->show();
        return w;
    }

private slots:
    // init runs before each test, so every window starts on a new link and a new area.
    void init() {
        m_link = std::make_unique<ModbusLink>();
        m_link->setPortName(QStringLiteral("PORT"));
        m_area = std::make_unique<QMdiArea>();
        m_area->resize(1000, 800);
        m_area->show();
    }
    // The area goes first, so the windows, built on a reference to the link, are destroyed before
    // the link is.
    void cleanup() {
        m_area.reset();
        m_link.reset();
    }

    void creationState();
    void display_data();
    void display();
    void captionAndEnabling();
    void gasNameIsShownWhole_data();
    void gasNameIsShownWhole();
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

// A new window has address 0, nothing valid, no target and no polling yet (with a 1500 ms
// interval), the full 479 by 262 size and the STOP look; connectAction starts at Ask.
void TestControllerWindow::creationState() {
    ControllerWindow* w = newWindow();
    QCOMPARE(w->session().address(), uint8_t(0));
    QVERIFY(!w->session().configValid());
    QVERIFY(!w->session().readingsValid());
    QVERIFY(!w->session().targetConnected());
    QVERIFY(!w->session().running());
    QCOMPARE(w->session().connectAction(), ConnectAction::Ask);
    QVERIFY(!w->updating);
    QCOMPARE(w->session().readings(), ControllerReadings{});
    QVERIFY(!w->session().pollTimer()->isActive());
    QCOMPARE(w->session().pollTimer()->interval(), 1500);
    QCOMPARE(w->size(), QSize(479, 262));
    QVERIFY(w->panel->stopButton->isChecked());
}

// One row: the block's fields and the readings in, the texts out. The
// expected texts are the device model's, written out.
void TestControllerWindow::display_data() {
    // The first seven columns are the configuration block's fields set through SessionProbe,
    // configValid marks the block, and measured, external and total are the readings.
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
    // Expected: unitsButton, setpointPercentBox, setpointValueBox, readingPercentBox,
    // readingValueBox, externalInputBox, totalizerBox, panel height.
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("height");

    // Setpoint 1000 shows as 100.0 percent and reading 5000 as 50.00 percent, so the setpoint
    // counts tenths and the reading hundredths of a percent. At factor 1 the values are 10.00 and
    // 5.00, and the total 1234.56 is padded to seven characters with one decimal.
    QTest::newRow("flow, engineering unit")
        << 0 << 0 << 0 << 1 << 0 << 1.0f << 1000 << true << 5000 << 0 << 1234.56f
        << QStringList{"NmL/min", "100.0", "10.00", "50.00", "5.00", "__._", " 1234.6"} << 262;
    // Factor 0.5 halves the values: 100 percent shows 5.00 instead of 10.00, and a total of 10.0
    // shows as 5.0.
    QTest::newRow("flow, factor unit")
        << 0 << 1 << 0 << 1 << 0 << 0.5f << 1000 << true << 10000 << 0 << 10.0f
        << QStringList{"k*mL/min", "100.0", "5.00", "100.00", "5.00", "__._", "    5.0"} << 262;
    // On range 6, units index 2 is percent, so the value boxes repeat the percentages with one
    // decimal and the totalizer shows question marks instead of a number.
    QTest::newRow("flow, index n: percent")
        << 6 << 2 << 0 << 1 << 0 << 1.0f << 500 << true << 5000 << 0 << 3.0f
        << QStringList{"%", "50.0", "50.0", "50.00", "50.0", "__._", "????????"} << 262;
    // Index 3 is volts, with outputStandard picking the scale: 100 percent is 5.000 on the 0-5 V
    // output, and on 0-10 V it is 10.00, where 50 percent gives 5.00.
    QTest::newRow("flow, index n+1: volts 0-5")
        << 6 << 3 << 0 << 1 << 0 << 1.0f << 1000 << true << 10000 << 0 << 3.0f
        << QStringList{"V", "100.0", "5.000", "100.00", "5.000", "__._", "????????"} << 262;
    QTest::newRow("flow, index n+1: volts 0-10")
        << 6 << 3 << 0 << 1 << 1 << 1.0f << 1000 << true << 5000 << 0 << 3.0f
        << QStringList{"V", "100.0", "10.00", "50.00", "5.00", "__._", "????????"} << 262;
    // With litres on range 6 the total keeps two decimals, 1234.56 as is, and setpoint 500 gives
    // 0.500.
    QTest::newRow("litre flow total")
        << 6 << 0 << 0 << 1 << 0 << 1.0f << 500 << true << 5000 << 0 << 1234.56f
        << QStringList{"NL/min", "50.0", "0.500", "50.00", "0.500", "__._", "1234.56"} << 262;
    // Totalizer value 2 hides the row just as a pressure range does, shrinking the window to 217
    // while the box still gets its text.
    QTest::newRow("totalizer enabled 2: hidden")
        << 0 << 0 << 0 << 2 << 0 << 1.0f << 1000 << true << 5000 << 0 << 1.0f
        << QStringList{"NmL/min", "100.0", "10.00", "50.00", "5.00", "__._", "nie dotyczy"} << 217;
    QTest::newRow("pressure range")
        << 13 << 0 << 0 << 1 << 0 << 1.0f << 1000 << true << 5000 << 0 << 1.0f
        << QStringList{"kPa", "100.0", "10.00", "50.00", "5.00", "__._", "nie dotyczy"} << 217;
    QTest::newRow("pressure, index n: percent")
        << 13 << 1 << 0 << 1 << 0 << 1.0f << 1000 << true << 5000 << 0 << 1.0f
        << QStringList{"%", "100.0", "100.0", "50.00", "50.0", "__._", "nie dotyczy"} << 217;
    // With totalizer 0 and zero readings the percent box shows 0.00 and the value box 0.000.
    QTest::newRow("mPa range") << 23 << 0 << 0 << 0 << 0 << 1.0f << 1000 << true << 0 << 0 << 0.0f
                               << QStringList{"mPa",   "100.0", "1.333",      "0.00",
                                              "0.000", "__._",  "nie dotyczy"}
                               << 217;
    // Mode 1 fills the external box, showing 5000 as 50.00. A negative reading keeps its sign: -50
    // gives -0.50 percent and -0.05.
    QTest::newRow("slave mode shows the external input")
        << 0 << 0 << 1 << 1 << 0 << 1.0f << 300 << true << -50 << 5000 << 0.0f
        << QStringList{"NmL/min", "30.0", "3.00", "-0.50", "-0.05", "50.00", "    0.0"} << 262;
    // Program mode puts AUTO in both setpoint boxes when the configuration is valid; the next row
    // shows the placeholder there when it is not.
    QTest::newRow("program mode: AUTO")
        << 0 << 0 << 2 << 1 << 0 << 1.0f << 300 << true << 5000 << 0 << 0.0f
        << QStringList{"NmL/min", "AUTO", "AUTO", "50.00", "5.00", "__._", "    0.0"} << 262;
    QTest::newRow("program mode, configuration not valid")
        << 0 << 0 << 2 << 1 << 0 << 1.0f << 300 << false << 5000 << 0 << 0.0f
        << QStringList{"NmL/min", "__._", "__._", "50.00", "5.00", "__._", "    0.0"} << 262;
}

// Every row builds the same window: the default block, then each field overwritten through
// SessionProbe, the gas name Ar and address 7, readings marked valid. A single refreshDisplay then
// produces all the texts and the layout compared below.
void TestControllerWindow::display() {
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

    ControllerWindow* w = newWindow();
    w->session().setConfig(ControllerConfig::defaultBlock());
    SessionProbe::config(w->session()).setRangeIndex(uint8_t(range));
    SessionProbe::config(w->session()).setDisplayUnits(uint8_t(units));
    SessionProbe::config(w->session()).setOperationMode(uint8_t(mode));
    SessionProbe::config(w->session()).setTotalizerEnabled(uint8_t(totalizer));
    SessionProbe::config(w->session()).setOutputStandard(uint8_t(outputStandard));
    SessionProbe::config(w->session()).setConversionFactor(factor);
    SessionProbe::config(w->session()).setSetpoint(int16_t(setpoint));
    SessionProbe::config(w->session()).setGasName(QStringLiteral("Ar"));
    w->session().setConfigValid(configValid);
    // The braces fill ControllerReadings in the order measured, total, external.
    SessionProbe::readings(w->session()) = {int16_t(measured), total, int16_t(external)};
    SessionProbe::setReadingsValid(w->session(), true);
    w->session().setAddress(7);
    w->refreshDisplay();

    ControllerPanel* f = w->panel;
    QCOMPARE(f->unitsButton->text(), texts[0]);
    QCOMPARE(f->setpointPercentBox->text(), texts[1]);
    QCOMPARE(f->setpointValueBox->text(), texts[2]);
    QCOMPARE(f->readingPercentBox->text(), texts[3]);
    QCOMPARE(f->readingValueBox->text(), texts[4]);
    QCOMPARE(f->externalInputBox->text(), texts[5]);
    QCOMPARE(f->totalizerBox->text(), texts[6]);
    QCOMPARE(f->gasNameBox->text(), QStringLiteral("Ar"));
    QCOMPARE(f->addressBox->text(), QStringLiteral("7"));
    // The mode column indexes this list, so rows may only use modes 0 to 2.
    QCOMPARE(f->modeNameBox->text(), QStringList({"NORMAL", "SLAVE", "PROGRAM"})[mode]);
    QCOMPARE(w->height(), height);
    // The height doubles as the layout flag. At 262 the totalizer row is shown and the bottom row
    // sits at 221, 217 and 239; at 217 the row is hidden and they move up 45 to 176, 172 and 194.
    const bool row = height == 262;
    QCOMPARE(f->totalizerBox->isHidden(), !row);
    QCOMPARE(f->totalizerRunButton->isHidden(), !row);
    QCOMPARE(f->frameShapes[1]->isHidden(), !row);
    QCOMPARE(f->sendButton->y(), row ? 221 : 176);
    QCOMPARE(f->runStopPanel->y(), row ? 217 : 172);
    QCOMPARE(f->connectBox->y(), row ? 239 : 194);
    // refreshDisplay must leave updating false once it returns.
    QVERIFY(!w->updating);
}

// fullSize is true only for the short name; every long row expects the type to be shrunk below 21
// pixels to fit.
void TestControllerWindow::gasNameIsShownWhole_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fullSize"); // shown in the box's own 21-pixel type
    QTest::newRow("short") << "Ar" << true;
    QTest::newRow("longest of the gas file") << "Carbon Monoxide" << false;
    QTest::newRow("14 characters") << "Carbon Dioxide" << false;
    QTest::newRow("15 wide letters") << "WWWWWWWWWWWWWWW" << false;
    QTest::newRow("15 wide 8-bit letters") << QString(15, QChar(0xC6)) << false;
}

// Each name is shown first, then N2, so the second pass checks that a short name undoes the
// shrinking left by a long one.
void TestControllerWindow::gasNameIsShownWhole() {
    QFETCH(QString, name);
    QFETCH(bool, fullSize);
    ControllerWindow* w = newWindow();
    QLabel* box = w->panel->gasNameBox;
    for (const QString& shown : {name, QStringLiteral("N2")}) {
        SessionProbe::config(w->session()).setGasName(shown);
        w->refreshDisplay();
        QCOMPARE(box->text(), shown);
        const QFont font = box->font();
        QCOMPARE(font.family(), QStringLiteral("Arial"));
        QVERIFY(font.bold());
        QVERIFY(font.italic());
        // Shrinking never goes below 9 pixels, however long the name.
        QVERIFY2(font.pixelSize() >= 9, qPrintable(QString::number(font.pixelSize())));
        // The label lays its text out by the glyphs' advances from its indent.
        QVERIFY2(QFontMetrics(font).horizontalAdvance(shown) <=
                     box->contentsRect().width() - box->indent(),
                 qPrintable(QStringLiteral("%1 at %2 px").arg(shown).arg(font.pixelSize())));
        // A short name after a long one is back at the full size.
        QCOMPARE(font.pixelSize() == 21, shown == name ? fullSize : true);
        // The tooltip carries the name as set, whatever size it is drawn at.
        QCOMPARE(box->toolTip(), shown);
    }
}

// The caption joins the link's port name and the address, PORT:5, with the connection state. The
// seven controls that act on the target are disabled while disconnected, while configuration,
// sequence, the connect box and totalizer restart stay enabled.
void TestControllerWindow::captionAndEnabling() {
    ControllerWindow* w = newWindow();
    w->session().setAddress(5);
    w->refreshDisplay();
    QCOMPARE(w->windowTitle(), QStringLiteral("Controller at address PORT:5 DISCONNECTED"));
    ControllerPanel* f = w->panel;
    const QList<QWidget*> seven = {f->sendButton,     f->loadButton, f->runButton,  f->stopButton,
                                   f->setpointArrows, f->setButton,  f->unitsButton};
    for (QWidget* c : seven)
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    for (QWidget* c :
         {static_cast<QWidget*>(f->configButton), static_cast<QWidget*>(f->sequenceButton),
          static_cast<QWidget*>(f->connectBox), static_cast<QWidget*>(f->totalizerRestartButton)})
        QVERIFY(c->isEnabled());

    // With the target connected and running, refreshDisplay enables those seven, shows the RUN
    // look and copies the caption onto the MDI sub-window.
    SessionProbe::setTargetConnected(w->session(), true);
    SessionProbe::setRunning(w->session(), true);
    w->refreshDisplay();
    QCOMPARE(w->windowTitle(), QStringLiteral("Controller at address PORT:5 CONNECTED"));
    QCOMPARE(qobject_cast<QMdiSubWindow*>(w->parentWidget())->windowTitle(), w->windowTitle());
    for (QWidget* c : seven)
        QVERIFY(c->isEnabled());
    QVERIFY(f->runLookShown());
    QVERIFY(f->runButton->isChecked());
    // Until the first good readings the creation layout stays.
    QCOMPARE(w->height(), 262);
    // 223 is SEND's creation position from the panel table, not the 221 that placeBottomRow gives
    // with the row shown, so no relayout has happened.
    QCOMPARE(f->sendButton->y(), 223);
}

// In slave mode the external input 2500 reads as 25.00. Once the readings turn invalid, the
// reading and totalizer boxes fall back to the placeholder, but the external box keeps its last
// text. The setpoint, taken from the still valid configuration, is redrawn: 1000 as 100.0.
void TestControllerWindow::readingsInvalidLeavesExternalInput() {
    ControllerWindow* w = newWindow();
    w->session().setConfig(ControllerConfig::defaultBlock());
    SessionProbe::config(w->session()).setOperationMode(1);
    SessionProbe::config(w->session()).setTotalizerEnabled(1);
    SessionProbe::readings(w->session()) = {5000, 12.0f, 2500};
    SessionProbe::setReadingsValid(w->session(), true);
    w->session().setConfigValid(true);
    w->refreshDisplay();
    QCOMPARE(w->panel->externalInputBox->text(), QStringLiteral("25.00"));
    SessionProbe::setReadingsValid(w->session(), false);
    SessionProbe::config(w->session()).setSetpoint(1000);
    w->refreshDisplay();
    QCOMPARE(w->panel->readingPercentBox->text(), QStringLiteral("__.__"));
    QCOMPARE(w->panel->readingValueBox->text(), QStringLiteral("__.__"));
    QCOMPARE(w->panel->totalizerBox->text(), QStringLiteral("__.__"));
    QCOMPARE(w->panel->externalInputBox->text(), QStringLiteral("25.00"));
    QCOMPARE(w->panel->setpointPercentBox->text(), QStringLiteral("100.0"));
}

void TestControllerWindow::unitIndexBeyondVoltsShowsPercent() {
    // Index 3 kept after the range became a pressure range has no units
    // mode: the device model shows percent rather than a stale caption.
    ControllerWindow* w = newWindow();
    w->session().setConfig(ControllerConfig::defaultBlock());
    SessionProbe::config(w->session()).setSetpoint(500);
    SessionProbe::config(w->session()).setDisplayUnits(1);
    w->session().setConfigValid(true);
    SessionProbe::readings(w->session()) = {2000, 0.0f, 0};
    SessionProbe::setReadingsValid(w->session(), true);
    w->refreshDisplay();
    // On the default range, index 1 shows k*mL/min.
    QCOMPARE(w->panel->unitsButton->text(), QStringLiteral("k*mL/min"));
    SessionProbe::config(w->session()).setRangeIndex(13);
    SessionProbe::config(w->session()).setDisplayUnits(3);
    w->refreshDisplay();
    QCOMPARE(w->panel->unitsButton->text(), QStringLiteral("%"));
    // In percent the value boxes use one decimal: setpoint 500 is 50.0 and reading 2000 is 20.0.
    QCOMPARE(w->panel->setpointValueBox->text(), QStringLiteral("50.0"));
    QCOMPARE(w->panel->readingValueBox->text(), QStringLiteral("20.0"));
}

// The window ties the arrows to the setpoint. Each announced step copies the current position into
// the setpoint before the arrows move, and the release commits the final position and marks the
// window unsent.
void TestControllerWindow::arrowsStepBy1Then10() {
    ControllerWindow* w = newWindow();
    w->session().setConfig(ControllerConfig::defaultBlock());
    w->session().setConfigValid(true);
    SessionProbe::setTargetConnected(w->session(), true);
    w->refreshDisplay();
    UpDownArrows* arrows = w->panel->setpointArrows;
    // Repeat times this long keep the timer from firing during the test, so each further step
    // comes from the explicit step(1) calls.
    arrows->setRepeatTimes(1000000, 1000000); // the test makes the repeats
    QVERIFY(arrows->isEnabled());

    QList<int> setpoints; // Setpoint after each step
    QList<int> positions; // the arrows after each step
    // The press makes the first step at once, so positions[0] is 1 while the setpoint is still 0.
    QTest::mousePress(arrows, Qt::LeftButton, {}, QPoint(10, 4));
    setpoints << w->session().config().setpoint();
    positions << arrows->position();
    while (arrows->position() < 1000) {
        arrows->step(1);
        setpoints << w->session().config().setpoint();
        positions << arrows->position();
    }
    // 48 steps of 1, then steps of 10 up to the end.
    QCOMPARE(positions[47], 48);
    // After 48 steps of 1 the increment becomes 10: 48 to 58, then 68 and so on to 998, whose next
    // step of 10 is clamped to 1000.
    QCOMPARE(positions[48], 58);
    QCOMPARE(positions.last(), 1000);
    // While held the setpoint trails the arrows by one step.
    for (int i = 0; i < positions.size(); ++i)
        QCOMPARE(setpoints[i], i == 0 ? 0 : positions[i - 1]);
    // The box shows the trailing setpoint, 998, formatted with %4.1f as " 99.8".
    QCOMPARE(w->panel->setpointPercentBox->text(),
             QString::asprintf("%4.1f", setpoints.last() * 0.1));
    // No unsent mark is set while the button is still held.
    QVERIFY(!w->panel->unsentMark());

    // The release copies the final 1000 into the setpoint, sets the mark and resets the increment
    // to 1.
    QTest::mouseRelease(arrows, Qt::LeftButton, {}, QPoint(10, 4));
    QCOMPARE(w->session().config().setpoint(), int16_t(1000));
    QCOMPARE(w->panel->setpointPercentBox->text(), QStringLiteral("100.0"));
    QVERIFY(w->panel->unsentMark());
    QCOMPARE(arrows->increment(), 1);

    // The next press starts with steps of 1 again (downwards here).
    QTest::mousePress(arrows, Qt::LeftButton, {}, QPoint(10, 28));
    // The press stepped 1000 to 999 and this step goes to 998, so the release commits 998.
    arrows->step(-1);
    QTest::mouseRelease(arrows, Qt::LeftButton, {}, QPoint(10, 28));
    QCOMPARE(w->session().config().setpoint(), int16_t(998));
}

// ScriptedPrompts records any message box the window shows. Each command runs with the light first
// set to Ok, so Failed afterwards proves that this command's own attempt failed.
void TestControllerWindow::commandsOnClosedPort() {
    ScriptedPrompts prompts;
    ControllerWindow* w = newWindow();
    w->session().setConfig(ControllerConfig::defaultBlock());
    w->session().setConfigValid(true);
    w->panel->setUnsentMark(true);
    const ControllerConfig before = w->session().config();
    // The session's own poll is listed beside the operator's commands, and its failure must show
    // the same way.
    const QList<std::function<void()>> commands = {
        [&] { w->sendConfiguration(); },
        [&] { w->runController(); },
        [&] { w->stopController(); },
        [&] { w->sendSetpoint(); },
        [&] { w->commandTotalizer(TotalizerCommand::Run); },
        [&] { w->commandTotalizer(TotalizerCommand::BackToStart); },
        [&] { w->commandTotalizer(TotalizerCommand::Pause); },
        [&] { w->session().poll(); },
        [&] { w->loadConfiguration(); },
    };
    for (const auto& command : commands) {
        w->setStatusLight(StatusLight::Ok);
        command();
        QCOMPARE(w->panel->statusLight(), StatusLight::Failed);
    }
    QVERIFY(w->panel->unsentMark());      // SEND kept its mark
    QVERIFY(!w->panel->runLookShown());   // RUN did not change the look
    QVERIFY(!w->session().configValid()); // LOAD failed
    // The failed commands leave the configuration block as it was before them.
    QCOMPARE(w->session().config(), before);
    // The setpoint box shows the short placeholder because LOAD cleared configValid.
    QCOMPARE(w->panel->setpointPercentBox->text(), QStringLiteral("__._"));
    QVERIFY(prompts.shown.isEmpty()); // failures are lights, not boxes
}

// The dialogs are passed in so the test can drive them. Each singleShot(0) fires inside the event
// loop the button's click runs while the dialog is open, filling in the dialog and closing it.
void TestControllerWindow::configAndSequenceEditCopies() {
    ControllerConfigDialog config;
    SequenceDialog sequence;
    auto* w = new ControllerWindow(*m_link, &config, &sequence);
    m_area->addSubWindow(w);
    w->show();
    w->session().setAddress(5);
    w->session().setConfig(ControllerConfig::defaultBlock());
    w->refreshDisplay();

    // Cancel: nothing changes.
    QTimer::singleShot(0, &config, [&] {
        config.addressEdit->setText(QStringLiteral("9"));
        config.cancelButton->click();
    });
    w->panel->configButton->click();
    // Cancel leaves the address at 5 even though the edit held 9, and sets no unsent mark.
    QCOMPARE(w->session().address(), uint8_t(5));
    QVERIFY(!w->panel->unsentMark());

    // OK with a new address: the caption shows it at once, nothing is sent
    // (the port is closed: a transaction would turn the light red).
    w->setStatusLight(StatusLight::Ok);
    QTimer::singleShot(0, &config, [&] {
        config.addressEdit->setText(QStringLiteral("9"));
        config.okButton->click();
    });
    w->panel->configButton->click();
    // After OK the new address reaches the session, the caption and the address box, and the
    // window is marked unsent.
    QCOMPARE(w->session().address(), uint8_t(9));
    QCOMPARE(w->windowTitle(), QStringLiteral("Controller at address PORT:9 DISCONNECTED"));
    QCOMPARE(w->panel->addressBox->text(), QStringLiteral("9"));
    QVERIFY(w->panel->unsentMark());
    QCOMPARE(w->panel->statusLight(), StatusLight::Ok);

    // SEQ confirmed without a change still marks the window.
    w->panel->setUnsentMark(false);
    QTimer::singleShot(0, &sequence, [&] { sequence.okButton->click(); });
    w->panel->sequenceButton->click();
    QVERIFY(w->panel->unsentMark());
    QCOMPARE(w->session().address(), uint8_t(9));
}

// The singleShot fires while the connect procedure processes pending events, recording the light
// at that moment.
void TestControllerWindow::connectWithClosedPortUnchecks() {
    ScriptedPrompts prompts;
    ControllerWindow* w = newWindow();
    QList<StatusLight> lights;
    // The light goes yellow while pending events run, then red.
    QTimer::singleShot(0, w, [&] { lights << w->panel->statusLight(); });
    w->panel->connectBox->click();
    QCOMPARE(lights, QList<StatusLight>{StatusLight::Connecting});
    QCOMPARE(w->panel->statusLight(), StatusLight::Failed);
    // After the failure the box is unchecked again, nothing is connected and no polling has
    // started.
    QVERIFY(!w->panel->connectBox->isChecked());
    QVERIFY(!w->session().targetConnected());
    QVERIFY(!w->session().pollTimer()->isActive());
    QVERIFY(w->windowTitle().endsWith(" DISCONNECTED"));
}

// The scripted answer false refuses the close: close() returns false and exactly one question is
// shown.
void TestControllerWindow::closeAnsweredNoKeepsWindowPolling() {
    ScriptedPrompts prompts;
    prompts.answers << false;
    ControllerWindow* w = newWindow();
    SessionProbe::setTargetConnected(w->session(), true);
    w->session().pollTimer()->start();
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    QVERIFY(!sub->close());
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown[0].title, QStringLiteral("Warning !!!"));
    QCOMPARE(prompts.shown[0].text,
             QStringLiteral("Closing the Controller's Frame will not turn off a Controller.\n"
                            "Do you really want to close?"));
    // Deferred deletions are flushed so the checks below see the window as it is after any
    // deleteLater.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(sub->isVisible());
    QVERIFY(w->session().pollTimer()->isActive());
    QVERIFY(!w->isRemoved());
}

// With the answer true, removed is emitted at once with the window itself and polling stops.
// Deletion is deferred, so the guard still holds the object until DeferredDelete events are sent.
void TestControllerWindow::closeAnsweredYesRemovesWindowLater() {
    ScriptedPrompts prompts;
    prompts.answers << true;
    ControllerWindow* w = newWindow();
    w->session().pollTimer()->start();
    QPointer<ControllerWindow> guard(w);
    QList<ControllerWindow*> removed;
    connect(w, &ControllerWindow::removed, [&](ControllerWindow* r) { removed << r; });
    qobject_cast<QMdiSubWindow*>(w->parentWidget())->close();
    QCOMPARE(removed, QList<ControllerWindow*>{w});
    QVERIFY(guard); // still there until the event loop runs
    QVERIFY(w->isRemoved());
    QVERIFY(!w->session().pollTimer()->isActive());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);
    // Once deleted, the sub-window is gone from the area as well.
    QVERIFY(m_area->subWindowList().isEmpty());
}

void TestControllerWindow::closedWhileConnectWaits() {
    // The operator closes the window while its connect procedure lets
    // pending events run: the procedure must not go on with it.
    ScriptedPrompts prompts;
    prompts.answers << true;
    ControllerWindow* w = newWindow();
    QPointer<ControllerWindow> guard(w);
    // The lambda reaches the window through guard, the pointer that is cleared once the window is
    // deleted.
    QTimer::singleShot(0, [&] { qobject_cast<QMdiSubWindow*>(guard->parentWidget())->close(); });
    // setConnectToTargetChecked returns only after its wait, during which the queued close has
    // already run.
    w->setConnectToTargetChecked(true);
    // Only the close question appears; the connect procedure showed nothing after the window went.
    QVERIFY(prompts.shown.size() == 1); // the close question only
    // QTRY_VERIFY keeps processing events until the deferred deletion has happened.
    QTRY_VERIFY(!guard);
    QVERIFY(m_area->subWindowList().isEmpty());
}

// Unchecking from the queued call during the connect wait cancels the procedure: no connection, no
// polling and no prompt.
void TestControllerWindow::uncheckedWhileConnectWaits() {
    ScriptedPrompts prompts;
    ControllerWindow* w = newWindow();
    QTimer::singleShot(0, w, [&] { w->setConnectToTargetChecked(false); });
    w->setConnectToTargetChecked(true);
    QVERIFY(!w->session().targetConnected());
    QVERIFY(!w->session().pollTimer()->isActive());
    QCOMPARE(w->panel->statusLight(), StatusLight::Off); // no transaction was made
    QVERIFY(prompts.shown.isEmpty());
}

// The sub-window has a minimise button but no maximise button, and equal minimum and maximum
// sizes, so it cannot be resized; its widget starts at 479 by 262.
void TestControllerWindow::subWindowIsFixedWithoutMaximiseBox() {
    ControllerWindow* w = newWindow();
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    QVERIFY(sub);
    QVERIFY(!(sub->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(sub->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(sub->minimumSize(), sub->maximumSize());
    QCOMPARE(sub->widget()->size(), QSize(479, 262));
    // The outer height follows the totalizer layout.
    const int outer = sub->height();
    w->session().setConfig(ControllerConfig::defaultBlock());
    SessionProbe::config(w->session()).setRangeIndex(13);
    SessionProbe::setReadingsValid(w->session(), true);
    w->refreshDisplay();
    // Range 13 with valid readings hides the totalizer row, taking the panel from 262 to 217. The
    // outer frame shrinks by the same 45 pixels and stays fixed at the new size.
    QCOMPARE(sub->height(), outer - 45);
    QCOMPARE(sub->minimumSize(), sub->maximumSize());
}

// QTEST_MAIN creates the application the widgets need and runs every private slot, with init and
// cleanup around each test.
QTEST_MAIN(TestControllerWindow)
#include "test_controller_window.moc"
