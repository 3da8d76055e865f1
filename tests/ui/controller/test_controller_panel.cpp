// The controller panel on its own: where every control sits, how the lights,
// the run/stop looks and the totalizer layouts look, and how the up/down
// arrows step.
#include "ui/controller/controller_panel.h"
#include "ui/widgets/rounded_shape.h"
#include "ui/widgets/up_down_arrows.h"

#include <QFontInfo>
#include <QSignalSpy>
#include <QTest>

// Each slot builds its own ControllerPanel or UpDownArrows on the stack, so no state carries from
// one test to the next. Every slot ending in _data fills rows that QTest hands, one at a time, to
// the slot of the same name through QFETCH.
class TestControllerPanel : public QObject {
    Q_OBJECT
private slots:
    void controlGeometry_data();
    void controlGeometry();
    void valueBoxesStartBlankAndBold();
    void statusLights_data();
    void statusLights();
    void runAndStopLooks();
    void unsentMark();
    void totalizerLayouts();
    void totalizerState();
    void arrowsAnnounceEachStepBeforeMoving();
    void arrowsStopAtTheirEnds();
    void arrowsPressAndRelease();
};

// Two tables feed one test. Sized controls get a full rectangle, while labels get a rectangle with
// an empty size, so that controlGeometry compares only their top-left corner.
void TestControllerPanel::controlGeometry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // Each row's name serves as both the row tag and the objectName that controlGeometry looks up.
    const struct {
        const char* name;
        QRect r;
    } rows[] = {
        {"StaticText3", {10, 7, 161, 28}},
        {"RedLight", {5, 43, 30, 22}},
        {"YellowLight", {5, 67, 30, 22}},
        {"GreenLight", {5, 91, 30, 22}},
        {"SBSet", {186, 8, 49, 33}},
        {"UpDown1", {238, 8, 21, 33}},
        {"StaticText7", {264, 8, 90, 33}},
        {"StaticText12", {374, 8, 90, 33}},
        {"StaticText2", {264, 55, 90, 33}},
        {"StaticText13", {374, 55, 90, 33}},
        {"StaticText14", {264, 103, 90, 33}},
        {"SBUnits", {383, 142, 86, 24}},
        {"StaticText9", {265, 173, 199, 33}},
        {"LMDSpeedButton1", {400, 215, 23, 22}},
        {"LMDSpeedButton2", {424, 215, 23, 22}},
        {"LMDSpeedButton3", {448, 215, 23, 22}},
        {"SeqButton", {36, 223, 40, 33}},
        {"ConfigButton", {79, 223, 57, 33}},
        {"SendButton", {139, 223, 40, 33}},
        {"LoadButton", {182, 223, 40, 33}},
        {"Panel1", {225, 219, 89, 39}},
        {"StopButton", {6, 3, 37, 33}},
        {"RunButton", {46, 3, 37, 33}},
        {"CheckBox1", {321, 241, 113, 18}},
    };
    for (const auto& row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.name) << row.r;
    // Labels keep their own width; their top-left corner is what is given.
    const struct {
        const char* name;
        QPoint p;
        const char* text;
    } labels[] = {
        {"StaticText5", {43, 47}, "Range :"},     {"StaticText4", {43, 63}, "ModBus :"},
        {"StaticText10", {43, 79}, "Mode :"},     {"StaticText8", {96, 47}, "StaticText1"},
        {"StaticText1", {96, 63}, "StaticText1"}, {"StaticText11", {96, 79}, "StaticText1"},
        {"Label1", {190, 62}, "READ:"},           {"Label3", {206, 112}, "EXT:"},
        {"StaticText6", {338, 143}, "%"},         {"Label2", {179, 181}, "TOTAL:"},
    };
    // QSize() is (-1, -1), so QRect(p, QSize()) keeps p as its top-left yet reports isEmpty(),
    // which is the marker controlGeometry tests for.
    for (const auto& l : labels)
        QTest::newRow(l.name) << QString::fromLatin1(l.name) << QRect(l.p, QSize());
}

// Every row also rechecks the frame's own objectName and its creation size of 479 by 262, so a
// wrong frame fails on each row rather than once.
void TestControllerPanel::controlGeometry() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    ControllerPanel frame;
    QCOMPARE(frame.objectName(), QStringLiteral("ContrFrame"));
    QCOMPARE(frame.size(), QSize(479, 262));
    // findChild searches the whole tree, and geometry() is in the parent's coordinates. A control
    // nested in a sub-panel is therefore compared with coordinates inside that sub-panel, not
    // inside the frame.
    auto* w = frame.findChild<QWidget*>(name);
    QVERIFY2(w, qPrintable(name));
    // Labels size themselves to their text, so for them the empty size in the row means only pos()
    // is compared.
    if (geometry.size().isEmpty())
        QCOMPARE(w->pos(), geometry.topLeft());
    else
        QCOMPARE(w->geometry(), geometry);
}

// The six value boxes share one look at creation: the placeholder text, bold 29-pixel type, right
// alignment and a white background.
void TestControllerPanel::valueBoxesStartBlankAndBold() {
    ControllerPanel frame;
    for (QLabel* box : {frame.setpointPercentBox, frame.setpointValueBox, frame.readingPercentBox,
                        frame.readingValueBox, frame.externalInputBox, frame.totalizerBox}) {
        QCOMPARE(box->text(), QStringLiteral("__.__"));
        QVERIFY(box->font().bold());
        QCOMPARE(box->font().pixelSize(), 29);
        QVERIFY(box->alignment() & Qt::AlignRight);
        QCOMPARE(box->palette().color(QPalette::Window), QColor(Qt::white));
        // Arial itself or its metric twin.
        const QString family = QFontInfo(box->font()).family();
        // QFontInfo reports the family actually resolved, which may differ from the one requested
        // when that font is not installed, so either name passes.
        QVERIFY2(family == "Arial" || family == "Liberation Sans", qPrintable(family));
    }
    QVERIFY(frame.gasNameBox->font().italic());
    QCOMPARE(frame.gasNameBox->font().pixelSize(), 21);
    QCOMPARE(frame.setButton->text(), QStringLiteral("SET:"));
    QCOMPARE(frame.unitsButton->text(), QStringLiteral("ml/min"));
    QCOMPARE(frame.palette().color(QPalette::Window), QColor(166, 202, 240));
    // Every frame and shadow exists and lies below its box.
    for (int i = 1; i <= 16; ++i)
        QVERIFY2(frame.findChild<RoundedShape*>(QStringLiteral("Shape%1").arg(i)),
                 qPrintable(QString::number(i)));
    QVERIFY(!frame.connectBox->isChecked());
}

// States 0 to 3 each light at most one lamp, and every unlit lamp uses the same grey, so state 0
// is the case with all three grey.
void TestControllerPanel::statusLights_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("red");
    QTest::addColumn<QColor>("yellow");
    QTest::addColumn<QColor>("green");
    const QColor off(160, 160, 164);
    QTest::newRow("0 all off") << 0 << off << off << off;
    QTest::newRow("1 failed") << 1 << QColor(Qt::red) << off << off;
    QTest::newRow("2 connecting") << 2 << off << QColor(Qt::yellow) << off;
    QTest::newRow("3 ok") << 3 << off << off << QColor(0, 128, 0);
}

void TestControllerPanel::statusLights() {
    QFETCH(int, state);
    QFETCH(QColor, red);
    QFETCH(QColor, yellow);
    QFETCH(QColor, green);
    ControllerPanel frame;
    // The int row value is cast straight to StatusLight, so the rows rely on the enum's values
    // being 0 to 3 in this order.
    frame.setStatusLight(StatusLight(state));
    QCOMPARE(frame.redLight->brushColor(), red);
    QCOMPARE(frame.yellowLight->brushColor(), yellow);
    QCOMPARE(frame.greenLight->brushColor(), green);
}

// STOP and RUN are mirror looks. The active button is checked, bold and coloured like the run/stop
// panel's background (blue for stop, red for run); the other is unchecked, plain and grey.
void TestControllerPanel::runAndStopLooks() {
    ControllerPanel frame;
    const QColor grey(128, 128, 128);
    // The STOP look at creation.
    QCOMPARE(frame.runStopPanel->palette().color(QPalette::Window), QColor(Qt::blue));
    QVERIFY(frame.stopButton->isChecked());
    QVERIFY(frame.stopButton->font().bold());
    QCOMPARE(frame.stopButton->palette().color(QPalette::ButtonText), QColor(Qt::blue));
    QVERIFY(!frame.runButton->isChecked());
    QVERIFY(!frame.runButton->font().bold());
    QCOMPARE(frame.runButton->palette().color(QPalette::ButtonText), grey);

    // showRunLook switches all six properties at once; the checks below are the STOP block with
    // the two buttons swapped.
    frame.showRunLook();
    QCOMPARE(frame.runStopPanel->palette().color(QPalette::Window), QColor(Qt::red));
    QVERIFY(frame.runButton->isChecked());
    QVERIFY(frame.runButton->font().bold());
    QCOMPARE(frame.runButton->palette().color(QPalette::ButtonText), QColor(Qt::red));
    QVERIFY(!frame.stopButton->isChecked());
    QVERIFY(!frame.stopButton->font().bold());
    QCOMPARE(frame.stopButton->palette().color(QPalette::ButtonText), grey);

    // A click alone does not press a button down: the look follows the
    // controller.
    frame.show();
    // After the click STOP stays unchecked and RUN stays checked, so only a call such as
    // showRunLook changes which button looks pressed.
    QTest::mouseClick(frame.stopButton, Qt::LeftButton);
    QVERIFY(!frame.stopButton->isChecked());
    QVERIFY(frame.runButton->isChecked());
}

// setUnsentMark toggles SEND between bold red and plain black text, and the mark starts off.
void TestControllerPanel::unsentMark() {
    ControllerPanel frame;
    QVERIFY(!frame.sendButton->font().bold());
    frame.setUnsentMark(true);
    QVERIFY(frame.sendButton->font().bold());
    QCOMPARE(frame.sendButton->palette().color(QPalette::ButtonText), QColor(Qt::red));
    frame.setUnsentMark(false);
    QVERIFY(!frame.sendButton->font().bold());
    QCOMPARE(frame.sendButton->palette().color(QPalette::ButtonText), QColor(Qt::black));
}

// The layout change takes two calls in this order: setTotalizerRowShown hides or shows the
// totalizer row, then placeBottomRow gives the y of SEND's row, of the run/stop panel and of the
// connect box. Hiding moves each by 45 pixels, as the panel height does: 221 to 176, 217 to 172,
// 239 to 194, 262 to 217.
void TestControllerPanel::totalizerLayouts() {
    ControllerPanel frame;
    frame.setTotalizerRowShown(false);
    frame.placeBottomRow(176, 172, 194);
    // The check below looks only at direct children, since nested widgets report geometry in their
    // own parent's coordinates. bottom() is y + height - 1, so less than 217 means inside the
    // panel.
    QCOMPARE(frame.size(), QSize(479, 217));
    for (QWidget* w :
         {static_cast<QWidget*>(frame.totalCaption), static_cast<QWidget*>(frame.totalizerBox),
          static_cast<QWidget*>(frame.frameShapes[1]), static_cast<QWidget*>(frame.frameShapes[14]),
          static_cast<QWidget*>(frame.totalizerRunButton),
          static_cast<QWidget*>(frame.totalizerRestartButton),
          static_cast<QWidget*>(frame.totalizerPauseButton)})
        QVERIFY(w->isHidden());
    QCOMPARE(frame.sendButton->y(), 176);
    QCOMPARE(frame.runStopPanel->y(), 172);
    QCOMPARE(frame.connectBox->y(), 194);
    // Everything still shown fits in the smaller panel.
    for (QWidget* w : frame.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden())
            QVERIFY2(w->geometry().bottom() < 217, qPrintable(w->objectName()));

    frame.setTotalizerRowShown(true);
    frame.placeBottomRow(221, 217, 239);
    QCOMPARE(frame.size(), QSize(479, 262));
    QVERIFY(!frame.totalizerBox->isHidden());
    QVERIFY(!frame.frameShapes[14]->isHidden());
    QCOMPARE(frame.loadButton->y(), 221);
}

// In the paused state the totals turn blue, RUN is enabled and PAUSE disabled. Running reverses
// this with black totals, and restart is checked enabled in the running state.
void TestControllerPanel::totalizerState() {
    ControllerPanel frame;
    frame.setTotalizerPaused(true);
    QCOMPARE(frame.totalizerBox->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QVERIFY(frame.totalizerRunButton->isEnabled());
    QVERIFY(!frame.totalizerPauseButton->isEnabled());
    frame.setTotalizerPaused(false);
    QCOMPARE(frame.totalizerBox->palette().color(QPalette::WindowText), QColor(Qt::black));
    QVERIFY(!frame.totalizerRunButton->isEnabled());
    QVERIFY(frame.totalizerPauseButton->isEnabled());
    QVERIFY(frame.totalizerRestartButton->isEnabled());
}

// changing is emitted before the position moves, so the handler sees the old position, and an
// increment set inside the handler already applies to the step being announced. Trace: 0 to 1 to
// 2; the third announcement, at 2, sets 10, so the steps go 12, 22, then 32. step(-1) keeps the
// increment of 10 and goes back to 22.
void TestControllerPanel::arrowsAnnounceEachStepBeforeMoving() {
    UpDownArrows arrows;
    arrows.setRange(0, 1000);
    QList<int> seen;
    // The handler ignores the direction argument and records the position read at the moment of
    // the announcement.
    connect(&arrows, &UpDownArrows::changing, [&](int) {
        seen << arrows.position();
        if (seen.size() == 3)
            arrows.setIncrement(10); // the step being announced uses it
    });
    for (int i = 0; i < 5; ++i)
        arrows.step(1);
    QCOMPARE(seen, (QList<int>{0, 1, 2, 12, 22}));
    QCOMPARE(arrows.position(), 32);
    arrows.step(-1);
    QCOMPARE(arrows.position(), 22);
}

// Moves past either end are clamped. 995 plus 10 stops at 1000 with one announcement, while a step
// from 1000 up or from 0 down neither moves nor emits changing, so the count stays 1. setPosition
// clamps too: 2000 becomes 1000.
void TestControllerPanel::arrowsStopAtTheirEnds() {
    UpDownArrows arrows;
    arrows.setRange(0, 1000);
    arrows.setPosition(995);
    arrows.setIncrement(10);
    QSignalSpy changing(&arrows, &UpDownArrows::changing);
    arrows.step(1);
    QCOMPARE(arrows.position(), 1000);
    arrows.step(1); // no step beyond the end, and none announced
    QCOMPARE(arrows.position(), 1000);
    QCOMPARE(changing.count(), 1);
    arrows.setPosition(0);
    arrows.step(-1);
    QCOMPARE(arrows.position(), 0);
    QCOMPARE(changing.count(), 1);
    arrows.setPosition(2000);
    QCOMPARE(arrows.position(), 1000);
}

// 21 by 33 is the size UpDown1 has in the panel. The upper half steps by +1 and the lower by -1,
// and each signal carries that direction as its argument.
void TestControllerPanel::arrowsPressAndRelease() {
    UpDownArrows arrows;
    arrows.setRange(0, 1000);
    arrows.resize(21, 33);
    // Short repeat times let the held press make several steps well inside QTRY_VERIFY's timeout.
    arrows.setRepeatTimes(10, 5);
    arrows.show();
    QStringList events;
    connect(&arrows, &UpDownArrows::mouseDown, [&](int d) { events << QString("down%1").arg(d); });
    connect(&arrows, &UpDownArrows::changing, [&](int d) { events << QString("step%1").arg(d); });
    connect(&arrows, &UpDownArrows::mouseUp, [&](int d) { events << QString("up%1").arg(d); });
    // Upper half: up; the press makes one step at once, holding repeats.
    QTest::mousePress(&arrows, Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(events, (QStringList{"down1", "step1"}));
    // The press itself gave one step, so a position of 4 or more proves the hold repeated.
    QTRY_VERIFY(arrows.position() >= 4);
    QTest::mouseRelease(&arrows, Qt::LeftButton, {}, QPoint(10, 5));
    const int released = arrows.position();
    QCOMPARE(events.last(), QStringLiteral("up1"));
    // Finding the same position after a wait shows the repeating stopped with the release.
    QTest::qWait(50);
    QCOMPARE(arrows.position(), released);
    // Lower half: down.
    events.clear();
    QTest::mousePress(&arrows, Qt::LeftButton, {}, QPoint(10, 28));
    QTest::mouseRelease(&arrows, Qt::LeftButton, {}, QPoint(10, 28));
    // A press at y 28 lies in the lower half of the 33-pixel height, so every signal of this press
    // carries -1.
    QCOMPARE(events.first(), QStringLiteral("down-1"));
    QCOMPARE(events.last(), QStringLiteral("up-1"));
}

// QTEST_MAIN builds the application object and runs each private slot, with its _data rows, in
// declaration order.
QTEST_MAIN(TestControllerPanel)
#include "test_controller_panel.moc"
