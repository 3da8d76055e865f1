#pragma once

#include "core/session/status_light.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QToolButton>

class RoundedShape;
class UpDownArrows;

// Which of the RUN and STOP looks the panel shows; none until the first
// refresh.
enum class RunStopLook { None, Run, Stop };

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
class ControllerPanel : public QFrame {
    Q_OBJECT
public:
    explicit ControllerPanel(QWidget* parent = nullptr);

    // The panel fills the client area of its window: 479 by 262 pixels with
    // the totalizer row, 479 by 217 without it. (In a frame with the usual
    // 32 pixels of caption and borders these are outer heights 294 and 249.)
    static constexpr int ClientWidth = 479;
    static constexpr int ClientHeightWithTotalizer = 262;
    static constexpr int ClientHeightWithoutTotalizer = 217;

    static QColor skyBlue() { return QColor(166, 202, 240); }
    static QColor lightOff() { return QColor(160, 160, 164); }

    // The run and stop looks of runStopPanel and its two buttons.
    void showRunLook();
    void showStopLook();
    bool runLookShown() const { return m_look == RunStopLook::Run; }
    RunStopLook runStopLook() const { return m_look; }

    // The unsent-changes mark on sendButton's caption.
    void setUnsentMark(bool marked);
    bool unsentMark() const { return m_unsentMark; }

    void setStatusLight(StatusLight light);
    StatusLight statusLight() const { return m_light; }

    // The totalizer state the poll read: paused shows the total in blue with
    // only the play button enabled, counting in black with only pause.
    void setTotalizerPaused(bool paused);

    // The row of totalCaption, totalizerBox, its frame and shadow and the three
    // totalizer buttons, with the bottom row of buttons under it.
    void setTotalizerRowShown(bool shown);

    // Moves the bottom row: the buttons to `top`, runStopPanel to panelTop,
    // connectBox to checkTop (the row sits lower with the totalizer shown).
    void placeBottomRow(int top, int panelTop, int checkTop);

    // Shows a gas name in gasNameBox whole: a name too long for the box's
    // 21-pixel type is written in a smaller size of the same font, and the
    // box's tool tip holds the full name.
    void showGasName(const QString& name);

    int arrowRepeatCount = 0;

    // The controls, each with its objectName.
    QLabel* gasNameBox;                  // "StaticText3"
    QLabel* rangeCaption;                // "StaticText5", "Range :"
    QLabel* rangeNameBox;                // "StaticText8"
    QLabel* addressCaption;              // "StaticText4", "ModBus :"
    QLabel* addressBox;                  // "StaticText1"
    QLabel* modeCaption;                 // "StaticText10", "Mode :"
    QLabel* modeNameBox;                 // "StaticText11"
    RoundedShape* redLight;              // "RedLight"
    RoundedShape* yellowLight;           // "YellowLight"
    RoundedShape* greenLight;            // "GreenLight"
    QToolButton* setButton;              // "SBSet"
    UpDownArrows* setpointArrows;        // "UpDown1"
    QLabel* setpointPercentBox;          // "StaticText7"
    QLabel* setpointValueBox;            // "StaticText12"
    QLabel* readCaption;                 // "Label1", "READ:"
    QLabel* readingPercentBox;           // "StaticText2"
    QLabel* readingValueBox;             // "StaticText13"
    QLabel* externalCaption;             // "Label3", "EXT:"
    QLabel* externalInputBox;            // "StaticText14"
    QLabel* externalPercentCaption;      // "StaticText6", "%"
    QToolButton* unitsButton;            // "SBUnits"
    QLabel* totalCaption;                // "Label2", "TOTAL:"
    QLabel* totalizerBox;                // "StaticText9"
    QToolButton* totalizerRunButton;     // "LMDSpeedButton1"
    QToolButton* totalizerRestartButton; // "LMDSpeedButton2"
    QToolButton* totalizerPauseButton;   // "LMDSpeedButton3"
    QToolButton* sequenceButton;         // "SeqButton"
    QToolButton* configButton;           // "ConfigButton"
    QToolButton* sendButton;             // "SendButton"
    QToolButton* loadButton;             // "LoadButton"
    QFrame* runStopPanel;                // "Panel1"
    LatchButton* stopButton;             // "StopButton"
    LatchButton* runButton;              // "RunButton"
    QCheckBox* connectBox;               // "CheckBox1"
    // Frames and shadows: Shape1/Shape14 behind the totalizer, the others in
    // pairs behind the name box, the information block and the value boxes.
    RoundedShape* frameShapes[17] = {};

private:
    QLabel* valueBox(const char* name, int x, int y, int w, int h);
    QLabel* label(const char* name, const QString& text, int x, int y, int pixelSize, bool bold);
    QToolButton* flatButton(const char* name, const QString& text, const QRect& geometry);
    void frameBehind(const QRect& box, int frameShape, int shadowShape);
    void setButtonLook(QToolButton* button, const QColor& colour, bool bold, bool down);

    RunStopLook m_look = RunStopLook::None;
    bool m_gasNameFitted = false;
    bool m_unsentMark = false;
    int m_totalizerPaused = -1;
    StatusLight m_light = StatusLight::Off;
};
