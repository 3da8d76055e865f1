/*
 * Builds the fixed layout of a controller window's panel and keeps the looks of its controls in
 * step with what callers report. The constructor places the frames and shadows first, then the
 * labels, lights, value boxes and buttons, all at fixed pixel positions as children of the panel;
 * small helpers give each kind of control its font, colours and object name. The look setters
 * remember the last state they drew (run or stop, unsent mark, paused totalizer, fitted gas name)
 * and return early on a repeat, so a refresh that changes nothing costs no repaint. The window
 * moves the bottom row, shows or hides the totalizer row and takes the panel's height as its own.
 */
#include "ui/controller/controller_panel.h"

#include "ui/widgets/rounded_shape.h"
#include "ui/widgets/totalizer_glyphs.h"
#include "ui/widgets/up_down_arrows.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

// "Arial" is asked for by name: on Windows it is there, on Linux fontconfig
// gives its metric-compatible twin Liberation Sans.
QFont arial(int pixelSize, bool bold = false, bool italic = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

constexpr int PanelFontPixels = 11; // the panel's own controls and small labels
constexpr int GasNamePixels = 21;   // the gas name box's type
// The smallest type for a long gas name: at this size any 15 characters of
// the controller's 8-bit text fit the box.
constexpr int SmallestGasNamePixels = 9;
const QColor FrameBorder(96, 96, 96);
const QColor ShadowGrey(128, 128, 128);
const QColor CaptionGrey(128, 128, 128);
const QColor LightRed(255, 0, 0);
const QColor LightYellow(255, 255, 0);
// The green lamp is a darker green, half strength on the green channel, unlike the full-strength
// red and yellow.
const QColor LightGreen(0, 128, 0);

void setTextColour(QWidget* widget, const QColor& colour) {
    // Active and inactive only: a disabled control keeps the style's grey
    // text, so that a disconnected window's commands look unavailable.
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, colour);
        palette.setColor(group, QPalette::ButtonText, colour);
        palette.setColor(group, QPalette::Text, colour);
    }
    widget->setPalette(palette);
}

void setBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without auto-fill a plain widget does not paint its Window colour, so the palette change
    // alone would show nothing.
    widget->setAutoFillBackground(true);
}

} // namespace

ControllerPanel::ControllerPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("ContrFrame"));
    // Starts at the taller, totalizer-shown size; setTotalizerRowShown switches between the two
    // heights.
    setFixedSize(ClientWidth, ClientHeightWithTotalizer);
    setFont(arial(PanelFontPixels));
    setBackground(this, skyBlue());
    {
        // Unavailable commands in the system's grey text, which the children
        // inherit (they set their own colours for the enabled states only).
        QPalette palette = this->palette();
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(QPalette::Disabled, role, CaptionGrey);
        setPalette(palette);
    }
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);

    // Frames and shadows first, so that every box lies above its own.
    frameBehind(QRect(265, 173, 199, 33), 1, 14);
    // For the name box at (10, 7, 161, 28), the frame grows 3 pixels on every side to (7, 4, 167,
    // 34), and its shadow sits 4 pixels lower and to the right at (11, 8, 167, 34). The two
    // numbers are the Shape indices under which the frame and the shadow are kept.
    frameBehind(QRect(10, 7, 161, 28), 2, 3);
    frameBehind(QRect(42, 45, 128, 48), 4, 5);
    frameBehind(QRect(264, 8, 90, 33), 6, 7);
    frameBehind(QRect(374, 8, 90, 33), 8, 9);
    frameBehind(QRect(264, 55, 90, 33), 10, 11);
    frameBehind(QRect(374, 55, 90, 33), 12, 13);
    frameBehind(QRect(264, 103, 90, 33), 15, 16);

    // The text is a placeholder. Because m_gasNameFitted starts false, the first showGasName sets
    // and fits the name even if it equals this text.
    gasNameBox = new QLabel(QStringLiteral("StaticText3"), this);
    gasNameBox->setObjectName(QStringLiteral("StaticText3"));
    gasNameBox->setGeometry(10, 7, 161, 28);
    gasNameBox->setFont(arial(GasNamePixels, true, true));
    gasNameBox->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The 4-pixel indent is taken off both sides when showGasName measures the room for the name.
    gasNameBox->setIndent(4);
    setBackground(gasNameBox, Qt::white);

    rangeCaption = label("StaticText5", QStringLiteral("Range :"), 43, 47, PanelFontPixels, false);
    rangeNameBox =
        label("StaticText8", QStringLiteral("StaticText1"), 96, 47, PanelFontPixels, true);
    addressCaption =
        label("StaticText4", QStringLiteral("ModBus :"), 43, 63, PanelFontPixels, false);
    addressBox = label("StaticText1", QStringLiteral("StaticText1"), 96, 63, PanelFontPixels, true);
    modeCaption = label("StaticText10", QStringLiteral("Mode :"), 43, 79, PanelFontPixels, false);
    modeNameBox =
        label("StaticText11", QStringLiteral("StaticText1"), 96, 79, PanelFontPixels, true);
    // adjustSize gave each of these labels its text's width; the fixed width of 72 overrides that,
    // so the three white grounds line up.
    for (QLabel* value : {rangeNameBox, addressBox, modeNameBox})
        value->setFixedWidth(72);
    for (QLabel* text :
         {rangeCaption, rangeNameBox, addressCaption, addressBox, modeCaption, modeNameBox})
        setBackground(text, Qt::white);

    // Each lamp starts in the off grey; setStatusLight lights at most one of them.
    redLight = new RoundedShape(this, lightOff(), Qt::black, 5);
    redLight->setObjectName(QStringLiteral("RedLight"));
    redLight->setGeometry(5, 43, 30, 22);
    yellowLight = new RoundedShape(this, lightOff(), Qt::black, 5);
    yellowLight->setObjectName(QStringLiteral("YellowLight"));
    yellowLight->setGeometry(5, 67, 30, 22);
    greenLight = new RoundedShape(this, lightOff(), Qt::black, 5);
    greenLight->setObjectName(QStringLiteral("GreenLight"));
    greenLight->setGeometry(5, 91, 30, 22);

    setButton = flatButton("SBSet", QStringLiteral("SET:"), QRect(186, 8, 49, 33));
    setButton->setFont(arial(18, true));

    setpointArrows = new UpDownArrows(this);
    setpointArrows->setObjectName(QStringLiteral("UpDown1"));
    setpointArrows->setGeometry(238, 8, 21, 33);
    // Steps run from 0 to 1000, so every position fits the int16_t the window passes to the
    // session.
    setpointArrows->setRange(0, 1000);
    setpointArrows->setIncrement(1);

    setpointPercentBox = valueBox("StaticText7", 264, 8, 90, 33);
    setpointValueBox = valueBox("StaticText12", 374, 8, 90, 33);
    // The large captions take 19-pixel bold type instead of the panel's 11-pixel type.
    readCaption = label("Label1", QStringLiteral("READ:"), 190, 62, 19, true);
    readingPercentBox = valueBox("StaticText2", 264, 55, 90, 33);
    readingValueBox = valueBox("StaticText13", 374, 55, 90, 33);
    externalCaption = label("Label3", QStringLiteral("EXT:"), 206, 112, 19, true);
    externalInputBox = valueBox("StaticText14", 264, 103, 90, 33);
    externalPercentCaption = label("StaticText6", QStringLiteral("%"), 338, 143, 18, true);

    unitsButton = flatButton("SBUnits", QStringLiteral("ml/min"), QRect(383, 142, 86, 24));
    unitsButton->setFont(arial(18, true));

    totalCaption = label("Label2", QStringLiteral("TOTAL:"), 179, 181, 19, true);
    totalizerBox = valueBox("StaticText9", 265, 173, 199, 33);

    // The three totalizer buttons differ only in their member pointer, name, glyph and left edge.
    // Each is 23 by 22 pixels at y 215, and the loop stores it through its pointer.
    const struct {
        QToolButton** button;
        const char* name;
        TotalizerGlyph glyph;
        int left;
    } totalizerButtons[] = {
        {&totalizerRunButton, "LMDSpeedButton1", TotalizerGlyph::Play, 400},
        {&totalizerRestartButton, "LMDSpeedButton2", TotalizerGlyph::SkipToStart, 424},
        {&totalizerPauseButton, "LMDSpeedButton3", TotalizerGlyph::Pause, 448},
    };
    for (const auto& t : totalizerButtons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(t.name));
        button->setGeometry(t.left, 215, 23, 22);
        button->setIcon(totalizerIcon(t.glyph));
        button->setIconSize(QSize(13, 13));
        button->setFocusPolicy(Qt::NoFocus);
        *t.button = button;
    }

    sequenceButton = flatButton("SeqButton", QStringLiteral("SEQ"), QRect(36, 223, 40, 33));
    configButton = flatButton("ConfigButton", QStringLiteral("CONFIG"), QRect(79, 223, 57, 33));
    sendButton = flatButton("SendButton", QStringLiteral("SEND"), QRect(139, 223, 40, 33));
    loadButton = flatButton("LoadButton", QStringLiteral("LOAD"), QRect(182, 223, 40, 33));
    for (QToolButton* button : {sequenceButton, configButton, sendButton, loadButton})
        button->setFont(arial(12));

    runStopPanel = new QFrame(this);
    runStopPanel->setObjectName(QStringLiteral("Panel1"));
    runStopPanel->setGeometry(225, 219, 89, 39);
    runStopPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    runStopPanel->setLineWidth(1);
    // RUN and STOP are children of runStopPanel, so their positions are relative to it, and the
    // panel's ground colour shows the current look around them.
    stopButton = new LatchButton(runStopPanel);
    stopButton->setObjectName(QStringLiteral("StopButton"));
    stopButton->setText(QStringLiteral("STOP"));
    stopButton->setGeometry(6, 3, 37, 33);
    runButton = new LatchButton(runStopPanel);
    runButton->setObjectName(QStringLiteral("RunButton"));
    runButton->setText(QStringLiteral("RUN"));
    runButton->setGeometry(46, 3, 37, 33);
    // They are checkable only so that setChecked can draw them pressed; LatchButton ignores the
    // click's own toggle.
    for (LatchButton* button : {stopButton, runButton}) {
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        QPalette palette = button->palette();
        palette.setColor(QPalette::Button, QColor(212, 208, 200));
        button->setPalette(palette);
    }

    connectBox = new QCheckBox(QStringLiteral("Connect to Target"), this);
    connectBox->setObjectName(QStringLiteral("CheckBox1"));
    connectBox->setGeometry(321, 241, 113, 18);

    // m_look starts at None, so this call always paints the stop look. From then on the look is
    // never None again.
    showStopLook();
}

// Builds a right-aligned 29-pixel bold value on white, showing a placeholder until the first
// refresh. Its black is set for the active and inactive states only.
QLabel* ControllerPanel::valueBox(const char* name, int x, int y, int w, int h) {
    auto* box = new QLabel(QStringLiteral("__.__"), this);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(x, y, w, h);
    box->setFont(arial(29, true));
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setMargin(2);
    setBackground(box, Qt::white);
    setTextColour(box, Qt::black);
    return box;
}

// Places the label by its top-left corner only. adjustSize then sizes it to its text, so the font
// has to be set before that call.
QLabel* ControllerPanel::label(const char* name, const QString& text, int x, int y, int pixelSize,
                               bool bold) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(arial(pixelSize, bold));
    l->move(x, y);
    l->adjustSize();
    return l;
}

// An auto-raise button stays flat until hovered. NoFocus keeps a click from taking keyboard focus
// from other controls.
QToolButton* ControllerPanel::flatButton(const char* name, const QString& text,
                                         const QRect& geometry) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(geometry);
    setTextColour(button, Qt::black);
    return button;
}

// The shadow is created before the frame, so the frame lies above it. Both are recorded under
// their Shape index; the constructor uses indices 1 to 16, so frameShapes[0] stays null.
void ControllerPanel::frameBehind(const QRect& box, int frameShape, int shadowShape) {
    const QRect frame = box.adjusted(-3, -3, 3, 3);
    auto* shadow = new RoundedShape(this, ShadowGrey, Qt::transparent, 7);
    shadow->setObjectName(QStringLiteral("Shape%1").arg(shadowShape));
    shadow->setGeometry(frame.translated(4, 4));
    auto* border = new RoundedShape(this, Qt::white, FrameBorder, 7);
    border->setObjectName(QStringLiteral("Shape%1").arg(frameShape));
    border->setGeometry(frame);
    frameShapes[frameShape] = border;
    frameShapes[shadowShape] = shadow;
}

// The pressed state is drawn through setChecked, so it shows only on checkable buttons such as the
// LatchButton pair.
void ControllerPanel::setButtonLook(QToolButton* button, const QColor& colour, bool bold,
                                    bool down) {
    setTextColour(button, colour);
    QFont font = button->font();
    font.setBold(bold);
    button->setFont(font);
    button->setChecked(down);
}

// The looks are applied only when they change: the poll refreshes the panel
// twice a tick, and a palette change repaints the whole button.
void ControllerPanel::showRunLook() {
    if (m_look == RunStopLook::Run)
        return;
    m_look = RunStopLook::Run;
    setBackground(runStopPanel, Qt::red);
    setButtonLook(runButton, Qt::red, true, true);
    setButtonLook(stopButton, CaptionGrey, false, false);
}

void ControllerPanel::showStopLook() {
    if (m_look == RunStopLook::Stop)
        return;
    m_look = RunStopLook::Stop;
    setBackground(runStopPanel, Qt::blue);
    setButtonLook(stopButton, Qt::blue, true, true);
    setButtonLook(runButton, CaptionGrey, false, false);
}

void ControllerPanel::setUnsentMark(bool marked) {
    // m_unsentMark starts false, so clearing the mark before it was ever set does nothing.
    if (marked == m_unsentMark)
        return;
    m_unsentMark = marked;
    setTextColour(sendButton, marked ? Qt::red : Qt::black);
    QFont font = sendButton->font();
    font.setBold(marked);
    sendButton->setFont(font);
}

// Not guarded against repeats: every call sets all three brushes. Any state other than Failed,
// Connecting and Ok leaves all three lamps grey.
void ControllerPanel::setStatusLight(StatusLight light) {
    m_light = light;
    redLight->setBrushColor(light == StatusLight::Failed ? LightRed : lightOff());
    yellowLight->setBrushColor(light == StatusLight::Connecting ? LightYellow : lightOff());
    greenLight->setBrushColor(light == StatusLight::Ok ? LightGreen : lightOff());
}

void ControllerPanel::setTotalizerPaused(bool paused) {
    // m_totalizerPaused starts at -1, which neither 0 nor 1 equals, so the first call always
    // applies the colour and button states. The restart button is never enabled or disabled here.
    if (m_totalizerPaused == int(paused))
        return;
    m_totalizerPaused = paused;
    setTextColour(totalizerBox, paused ? Qt::blue : Qt::black);
    totalizerRunButton->setEnabled(paused);
    totalizerPauseButton->setEnabled(!paused);
}

void ControllerPanel::setTotalizerRowShown(bool shown) {
    // totalCaption's visibility stands for the whole row. The height check also catches a panel
    // whose height is out of step with that visibility.
    if (shown == !totalCaption->isHidden() &&
        height() == (shown ? ClientHeightWithTotalizer : ClientHeightWithoutTotalizer))
        return;
    for (QWidget* w :
         {static_cast<QWidget*>(totalCaption), static_cast<QWidget*>(totalizerBox),
          static_cast<QWidget*>(frameShapes[1]), static_cast<QWidget*>(frameShapes[14]),
          static_cast<QWidget*>(totalizerRunButton), static_cast<QWidget*>(totalizerRestartButton),
          static_cast<QWidget*>(totalizerPauseButton)})
        w->setVisible(shown);
    // The two heights, 262 and 217, differ by the 45 pixels the totalizer row takes.
    setFixedHeight(shown ? ClientHeightWithTotalizer : ClientHeightWithoutTotalizer);
}

void ControllerPanel::placeBottomRow(int top, int panelTop, int checkTop) {
    // Only the y position changes; each control keeps its own x.
    for (QToolButton* button : {sequenceButton, configButton, sendButton, loadButton})
        button->move(button->x(), top);
    runStopPanel->move(runStopPanel->x(), panelTop);
    connectBox->move(connectBox->x(), checkTop);
}

void ControllerPanel::showGasName(const QString& name) {
    // The display refreshes twice a tick: the fitting is done when the name
    // changes only.
    if (m_gasNameFitted && name == gasNameBox->text())
        return;
    m_gasNameFitted = true;
    gasNameBox->setText(name);
    gasNameBox->setToolTip(name);
    // The room is the box less its indent on both sides. The ink of italic
    // type can reach beyond the last glyph's advance, so the wider of the two
    // measures counts.
    const int room = gasNameBox->contentsRect().width() - 2 * gasNameBox->indent();
    QFont font = gasNameBox->font();
    // Sizes are tried from 21 pixels down to 9, and the first that fits ends the loop. If none
    // fits, the font is left at 9 pixels, the last size set. For the 161-pixel box with no label
    // margin and a 4-pixel indent, the room is 161 − 8 = 153 pixels.
    for (int pixels = GasNamePixels; pixels >= SmallestGasNamePixels; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        // boundingRect's right edge is inclusive, hence the +1 to turn it into a width.
        if (std::max(metrics.horizontalAdvance(name), metrics.boundingRect(name).right() + 1) <=
            room)
            break;
    }
    // The font is set even when the name fits at 21 pixels, so a short name that follows a long
    // one gets the full size back.
    gasNameBox->setFont(font);
}
