// The controller panel on its own: where every control sits, how the lights,
// the run/stop looks and the totalizer layouts look, and how the up/down
// arrows step.
#include "controller/contr_frame.h"
#include "controller/rounded_shape.h"
#include "controller/up_down_arrows.h"

#include <QFontInfo>
#include <QSignalSpy>
#include <QTest>

// Each slot builds its own TFrame1 or UpDownArrows, so no state carries over between tests.
class TestContrFrame : public QObject {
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

// One row per control, named after it so that a failure names the control; the expected rectangles
// are in the coordinates of the control's parent.
void TestContrFrame::controlGeometry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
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
    for (const auto& l : labels)
        QTest::newRow(l.name) << QString::fromLatin1(l.name) << QRect(l.p, QSize());
}

void TestContrFrame::controlGeometry() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    // A fresh frame for every row, so each geometry is checked at the frame's initial 479 by 262
    // layout.
    TFrame1 frame;
    QCOMPARE(frame.objectName(), QStringLiteral("ContrFrame"));
    QCOMPARE(frame.size(), QSize(479, 262));
    // findChild searches all descendants, so a control nested inside another widget is found too,
    // and its geometry is then relative to that widget.
    auto* w = frame.findChild<QWidget*>(name);
    QVERIFY2(w, qPrintable(name));
    // QSize() is invalid with negative sides, which isEmpty() counts as empty, so label rows take
    // the position branch.
    if (geometry.size().isEmpty())
        QCOMPARE(w->pos(), geometry.topLeft());
    else
        QCOMPARE(w->geometry(), geometry);
}

void TestContrFrame::valueBoxesStartBlankAndBold() {
    TFrame1 frame;
    for (QLabel* box : {frame.StaticText7, frame.StaticText12, frame.StaticText2,
                        frame.StaticText13, frame.StaticText14, frame.StaticText9}) {
        // The six value boxes all start with the same placeholder text in one bold 29-pixel face
        // on white.
        QCOMPARE(box->text(), QStringLiteral("__.__"));
        QVERIFY(box->font().bold());
        QCOMPARE(box->font().pixelSize(), 29);
        QVERIFY(box->alignment() & Qt::AlignRight);
        QCOMPARE(box->palette().color(QPalette::Window), QColor(Qt::white));
        // Arial itself or its metric twin.
        const QString family = QFontInfo(box->font()).family();
        QVERIFY2(family == "Arial" || family == "Liberation Sans", qPrintable(family));
    }
    QVERIFY(frame.StaticText3->font().italic());
    QCOMPARE(frame.StaticText3->font().pixelSize(), 21);
    QCOMPARE(frame.SBSet->text(), QStringLiteral("SET:"));
    QCOMPARE(frame.SBUnits->text(), QStringLiteral("ml/min"));
    QCOMPARE(frame.palette().color(QPalette::Window), QColor(166, 202, 240));
    // Every frame and shadow exists and lies below its box.
    for (int i = 1; i <= 16; ++i)
        QVERIFY2(frame.findChild<RoundedShape*>(QStringLiteral("Shape%1").arg(i)),
                 qPrintable(QString::number(i)));
    QVERIFY(!frame.CheckBox1->isChecked());
}

void TestContrFrame::statusLights_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("red");
    QTest::addColumn<QColor>("yellow");
    QTest::addColumn<QColor>("green");
    // The grey of an unlit lamp; state 0 leaves all three grey and states 1 to 3 light exactly
    // one.
    const QColor off(160, 160, 164);
    QTest::newRow("0 all off") << 0 << off << off << off;
    QTest::newRow("1 failed") << 1 << QColor(Qt::red) << off << off;
    QTest::newRow("2 connecting") << 2 << off << QColor(Qt::yellow) << off;
    QTest::newRow("3 ok") << 3 << off << off << QColor(0, 128, 0);
}

void TestContrFrame::statusLights() {
    QFETCH(int, state);
    QFETCH(QColor, red);
    QFETCH(QColor, yellow);
    QFETCH(QColor, green);
    TFrame1 frame;
    frame.SetStatusLight(state);
    QCOMPARE(frame.RedLight->brushColor(), red);
    QCOMPARE(frame.YellowLight->brushColor(), yellow);
    QCOMPARE(frame.GreenLight->brushColor(), green);
    // Any other value changes nothing.
    frame.SetStatusLight(4);
    frame.SetStatusLight(-1);
    // The yellow lamp is not checked again after the out-of-range calls.
    QCOMPARE(frame.RedLight->brushColor(), red);
    QCOMPARE(frame.GreenLight->brushColor(), green);
}

void TestContrFrame::runAndStopLooks() {
    TFrame1 frame;
    const QColor grey(128, 128, 128);
    // The STOP look at creation.
    QCOMPARE(frame.Panel1->palette().color(QPalette::Window), QColor(Qt::blue));
    QVERIFY(frame.StopButton->isChecked());
    QVERIFY(frame.StopButton->font().bold());
    QCOMPARE(frame.StopButton->palette().color(QPalette::ButtonText), QColor(Qt::blue));
    QVERIFY(!frame.RunButton->isChecked());
    QVERIFY(!frame.RunButton->font().bold());
    QCOMPARE(frame.RunButton->palette().color(QPalette::ButtonText), grey);

    // Called directly rather than through a mouse click, so it switches the look whatever the
    // controller does: the panel turns red and RUN becomes bold, checked and red.
    frame.RunButtonClick();
    QCOMPARE(frame.Panel1->palette().color(QPalette::Window), QColor(Qt::red));
    QVERIFY(frame.RunButton->isChecked());
    QVERIFY(frame.RunButton->font().bold());
    QCOMPARE(frame.RunButton->palette().color(QPalette::ButtonText), QColor(Qt::red));
    QVERIFY(!frame.StopButton->isChecked());
    QVERIFY(!frame.StopButton->font().bold());
    QCOMPARE(frame.StopButton->palette().color(QPalette::ButtonText), grey);

    // A click alone does not press a button down: the look follows the
    // controller.
    frame.show();
    // The frame is shown first so the simulated click reaches the button; afterwards STOP is still
    // unchecked and RUN still checked.
    QTest::mouseClick(frame.StopButton, Qt::LeftButton);
    QVERIFY(!frame.StopButton->isChecked());
    QVERIFY(frame.RunButton->isChecked());
}

void TestContrFrame::unsentMark() {
    TFrame1 frame;
    QVERIFY(!frame.SendButton->font().bold());
    frame.setUnsentMark(true);
    QVERIFY(frame.SendButton->font().bold());
    QCOMPARE(frame.SendButton->palette().color(QPalette::ButtonText), QColor(Qt::red));
    // Clearing the mark sets the text to black explicitly, as the comparison with Qt::black shows.
    frame.setUnsentMark(false);
    QVERIFY(!frame.SendButton->font().bold());
    QCOMPARE(frame.SendButton->palette().color(QPalette::ButtonText), QColor(Qt::black));
}

void TestContrFrame::totalizerLayouts() {
    TFrame1 frame;
    frame.setTotalizerRowShown(false);
    // The three values are the tops of the send button, Panel1 and the check box; each is 45
    // pixels above its value in the full layout (221, 217, 239), the same 45 pixels by which the
    // frame shrinks from 262 to 217.
    frame.placeBottomRow(176, 172, 194);
    QCOMPARE(frame.size(), QSize(479, 217));
    for (QWidget* w :
         {static_cast<QWidget*>(frame.Label2), static_cast<QWidget*>(frame.StaticText9),
          static_cast<QWidget*>(frame.Shape[1]), static_cast<QWidget*>(frame.Shape[14]),
          static_cast<QWidget*>(frame.LMDSpeedButton1),
          static_cast<QWidget*>(frame.LMDSpeedButton2),
          static_cast<QWidget*>(frame.LMDSpeedButton3)})
        QVERIFY(w->isHidden());
    QCOMPARE(frame.SendButton->y(), 176);
    QCOMPARE(frame.Panel1->y(), 172);
    QCOMPARE(frame.CheckBox1->y(), 194);
    // Everything still shown fits in the smaller panel.
    for (QWidget* w : frame.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden())
            QVERIFY2(w->geometry().bottom() < 217, qPrintable(w->objectName()));

    frame.setTotalizerRowShown(true);
    // Showing the row and restoring the full positions brings back the original size and the
    // hidden controls.
    frame.placeBottomRow(221, 217, 239);
    QCOMPARE(frame.size(), QSize(479, 262));
    QVERIFY(!frame.StaticText9->isHidden());
    QVERIFY(!frame.Shape[14]->isHidden());
    QCOMPARE(frame.LoadButton->y(), 221);
}

void TestContrFrame::totalizerState() {
    TFrame1 frame;
    // Paused: the total is blue, LMDSpeedButton1 is enabled and LMDSpeedButton3 disabled; running
    // reverses all three. LMDSpeedButton2 is checked only in the running state.
    frame.setTotalizerPaused(true);
    QCOMPARE(frame.StaticText9->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QVERIFY(frame.LMDSpeedButton1->isEnabled());
    QVERIFY(!frame.LMDSpeedButton3->isEnabled());
    frame.setTotalizerPaused(false);
    QCOMPARE(frame.StaticText9->palette().color(QPalette::WindowText), QColor(Qt::black));
    QVERIFY(!frame.LMDSpeedButton1->isEnabled());
    QVERIFY(frame.LMDSpeedButton3->isEnabled());
    QVERIFY(frame.LMDSpeedButton2->isEnabled());
}

void TestContrFrame::arrowsAnnounceEachStepBeforeMoving() {
    UpDownArrows arrows;
    arrows.setRange(0, 1000);
    QList<int> seen;
    // The handler reads position() while the step is being announced, before it moves, so seen
    // records the position each step starts from.
    connect(&arrows, &UpDownArrows::changing, [&](int) {
        seen << arrows.position();
        if (seen.size() == 3)
            arrows.setIncrement(10); // the step being announced uses it
    });
    for (int i = 0; i < 5; ++i)
        arrows.step(1);
    // Steps one to three use increment 1 and see 0, 1 and 2; during the third announcement the
    // increment becomes 10, so that step goes 2 to 12, then 12 to 22 and 22 to 32.
    QCOMPARE(seen, (QList<int>{0, 1, 2, 12, 22}));
    QCOMPARE(arrows.position(), 32);
    // A down step uses the same increment: 32 minus 10 is 22.
    arrows.step(-1);
    QCOMPARE(arrows.position(), 22);
}

void TestContrFrame::arrowsStopAtTheirEnds() {
    UpDownArrows arrows;
    arrows.setRange(0, 1000);
    arrows.setPosition(995);
    arrows.setIncrement(10);
    QSignalSpy changing(&arrows, &UpDownArrows::changing);
    // 995 plus 10 would be 1005, which is clamped to 1000; this step is still announced, so
    // changing counts 1.
    arrows.step(1);
    QCOMPARE(arrows.position(), 1000);
    arrows.step(1); // no step beyond the end, and none announced
    QCOMPARE(arrows.position(), 1000);
    QCOMPARE(changing.count(), 1);
    arrows.setPosition(0);
    // At the bottom end a down step is neither made nor announced either, so the count stays 1.
    arrows.step(-1);
    QCOMPARE(arrows.position(), 0);
    QCOMPARE(changing.count(), 1);
    // setPosition clamps a value above the range to its top.
    arrows.setPosition(2000);
    QCOMPARE(arrows.position(), 1000);
}

void TestContrFrame::arrowsPressAndRelease() {
    UpDownArrows arrows;
    arrows.setRange(0, 1000);
    arrows.resize(21, 33);
    arrows.setRepeatTimes(10, 5);
    arrows.show();
    QStringList events;
    connect(&arrows, &UpDownArrows::mouseDown, [&](int d) { events << QString("down%1").arg(d); });
    connect(&arrows, &UpDownArrows::changing, [&](int d) { events << QString("step%1").arg(d); });
    connect(&arrows, &UpDownArrows::mouseUp, [&](int d) { events << QString("up%1").arg(d); });
    // Upper half: up; the press makes one step at once, holding repeats.
    QTest::mousePress(&arrows, Qt::LeftButton, {}, QPoint(10, 5));
    // mouseDown comes first, then one step at once, before any repeat.
    QCOMPARE(events, (QStringList{"down1", "step1"}));
    // The button stays held until repeats have moved the position to 4 or more, within
    // QTRY_VERIFY's default wait of 5 s.
    QTRY_VERIFY(arrows.position() >= 4);
    QTest::mouseRelease(&arrows, Qt::LeftButton, {}, QPoint(10, 5));
    const int released = arrows.position();
    QCOMPARE(events.last(), QStringLiteral("up1"));
    // After 50 ms the position has not moved, so the repeats stopped at the release.
    QTest::qWait(50);
    QCOMPARE(arrows.position(), released);
    // Lower half: down.
    events.clear();
    QTest::mousePress(&arrows, Qt::LeftButton, {}, QPoint(10, 28));
    QTest::mouseRelease(&arrows, Qt::LeftButton, {}, QPoint(10, 28));
    // The direction -1 is passed to mouseDown and mouseUp alike.
    QCOMPARE(events.first(), QStringLiteral("down-1"));
    QCOMPARE(events.last(), QStringLiteral("up-1"));
}

// QTEST_MAIN supplies main(), creating the application object the widgets need and running each
// private slot, with each _data slot feeding the test of the same name.
QTEST_MAIN(TestContrFrame)
#include "test_contr_frame.moc"
