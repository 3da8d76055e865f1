#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QToolButton>

class RoundedShape;
class UpDownArrows;

// A button that shows a "down" state only when the program sets it: the RUN
// and STOP pair, whose look follows the controller, not the click.
class LatchButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;

protected:
    void nextCheckState() override {}
};

// The panel of a controller window: every control at its place on a sky-blue
// ground with a lowered bevel. It knows how its controls look (the run and
// stop looks, the unsent-changes mark, the status lights, the two totalizer
// layouts) but nothing of the controller; the window connects the controls'
// signals to its handlers.
class TFrame1 : public QFrame {
    Q_OBJECT
public:
    explicit TFrame1(QWidget* parent = nullptr);

    // The panel fills the client area of its window: 479 by 262 pixels with
    // the totalizer row, 479 by 217 without it. (In a frame with the usual
    // 32 pixels of caption and borders these are outer heights 294 and 249.)
    static constexpr int ClientWidth = 479;
    static constexpr int ClientHeightWithTotalizer = 262;
    static constexpr int ClientHeightWithoutTotalizer = 217;

    static QColor skyBlue() { return QColor(166, 202, 240); }
    static QColor lightOff() { return QColor(160, 160, 164); }

    // The run and stop looks of Panel1 and its two buttons.
    void RunButtonClick();
    void StopButtonClick();
    bool runLookShown() const { return m_look == 1; }

    // The unsent-changes mark on SendButton's caption.
    void setUnsentMark(bool marked);
    bool unsentMark() const { return m_unsentMark; }

    // The status lights: 0 all off, 1 red, 2 yellow, 3 green; other values
    // change nothing.
    void SetStatusLight(int state);
    int statusLight() const { return m_light; }

    // The totalizer state the poll read: paused shows the total in blue with
    // only the play button enabled, counting in black with only pause.
    void setTotalizerPaused(bool paused);

    // The row of Label2, StaticText9, its frame and shadow and the three
    // totalizer buttons, with the bottom row of buttons under it.
    void setTotalizerRowShown(bool shown);

    // The fifth step of the totalizer layout: buttons at `top`, Panel1 at
    // panelTop, CheckBox1 at checkTop.
    void placeBottomRow(int top, int panelTop, int checkTop);

    int RepeatCount = 0;

    QLabel* StaticText3;  // gas name
    QLabel* StaticText5;  // "Range :"
    QLabel* StaticText8;  // range name
    QLabel* StaticText4;  // "ModBus :"
    QLabel* StaticText1;  // Modbus address
    QLabel* StaticText10; // "Mode :"
    QLabel* StaticText11; // operation mode name
    RoundedShape* RedLight;
    RoundedShape* YellowLight;
    RoundedShape* GreenLight;
    QToolButton* SBSet;
    UpDownArrows* UpDown1;
    QLabel* StaticText7;  // setpoint, percent
    QLabel* StaticText12; // setpoint, display unit
    QLabel* Label1;       // "READ:"
    QLabel* StaticText2;  // measured value, percent
    QLabel* StaticText13; // measured value, display unit
    QLabel* Label3;       // "EXT:"
    QLabel* StaticText14; // external input, percent
    QLabel* StaticText6;  // "%"
    QToolButton* SBUnits;
    QLabel* Label2;               // "TOTAL:"
    QLabel* StaticText9;          // totalizer
    QToolButton* LMDSpeedButton1; // totalizer run (play)
    QToolButton* LMDSpeedButton2; // totalizer back to start
    QToolButton* LMDSpeedButton3; // totalizer pause
    QToolButton* SeqButton;
    QToolButton* ConfigButton;
    QToolButton* SendButton;
    QToolButton* LoadButton;
    QFrame* Panel1;
    LatchButton* StopButton;
    LatchButton* RunButton;
    QCheckBox* CheckBox1;
    // Frames and shadows: Shape1/Shape14 behind the totalizer, the others in
    // pairs behind the name box, the information block and the value boxes.
    RoundedShape* Shape[17] = {};

private:
    QLabel* valueBox(const char* name, int x, int y, int w, int h);
    QLabel* label(const char* name, const QString& text, int x, int y, int pixelSize, bool bold);
    QToolButton* flatButton(const char* name, const QString& text, const QRect& geometry);
    void frameBehind(const QRect& box, int frameShape, int shadowShape);
    void setButtonLook(QToolButton* button, const QColor& colour, bool bold, bool down);

    int m_look = -1; // 1 RUN, 0 STOP, -1 none yet
    bool m_unsentMark = false;
    int m_totalizerPaused = -1;
    int m_light = 0;
};
