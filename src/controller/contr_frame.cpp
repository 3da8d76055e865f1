/*
 * Builds the controller panel in code at fixed size: every widget gets absolute geometry, created
 * in stacking order with frames and shadows first, then labels, value boxes, buttons and the
 * STOP/RUN pair inside Panel1. Small helpers create labels, value boxes and flat buttons with the
 * panel's font and colours. The look setters compare against cached state (m_look, m_unsentMark,
 * m_totalizerPaused) and repaint only on change; SetStatusLight always repaints.
 * setTotalizerRowShown and placeBottomRow rearrange the layout.
 */
#include "controller/contr_frame.h"

#include "controller/rounded_shape.h"
#include "controller/totalizer_glyphs.h"
#include "controller/up_down_arrows.h"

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
// Border and shadow colours for frameBehind; CaptionGrey also marks the released RUN/STOP button
// and disabled text.
const QColor FrameBorder(96, 96, 96);
const QColor ShadowGrey(128, 128, 128);
const QColor CaptionGrey(128, 128, 128);
// Lamp colours for SetStatusLight states 1, 2 and 3.
const QColor LightRed(255, 0, 0);
const QColor LightYellow(255, 255, 0);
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
    // Set for all colour groups; setAutoFillBackground is what makes a label or frame paint the
    // colour at all.
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

TFrame1::TFrame1(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("ContrFrame"));
    // Starts at the taller height with the totalizer row; setTotalizerRowShown switches height
    // later.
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
    // The first box is the totalizer's, Shape 1 and 14, which setTotalizerRowShown hides with it.
    frameBehind(QRect(10, 7, 161, 28), 2, 3);
    frameBehind(QRect(42, 45, 128, 48), 4, 5);
    frameBehind(QRect(264, 8, 90, 33), 6, 7);
    frameBehind(QRect(374, 8, 90, 33), 8, 9);
    frameBehind(QRect(264, 55, 90, 33), 10, 11);
    frameBehind(QRect(374, 55, 90, 33), 12, 13);
    frameBehind(QRect(264, 103, 90, 33), 15, 16);

    StaticText3 = new QLabel(QStringLiteral("StaticText3"), this);
    StaticText3->setObjectName(QStringLiteral("StaticText3"));
    StaticText3->setGeometry(10, 7, 161, 28);
    StaticText3->setFont(arial(21, true, true));
    StaticText3->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StaticText3->setIndent(4);
    setBackground(StaticText3, Qt::white);

    StaticText5 = label("StaticText5", QStringLiteral("Range :"), 43, 47, PanelFontPixels, false);
    StaticText8 =
        label("StaticText8", QStringLiteral("StaticText1"), 96, 47, PanelFontPixels, true);
    StaticText4 = label("StaticText4", QStringLiteral("ModBus :"), 43, 63, PanelFontPixels, false);
    StaticText1 =
        label("StaticText1", QStringLiteral("StaticText1"), 96, 63, PanelFontPixels, true);
    StaticText10 = label("StaticText10", QStringLiteral("Mode :"), 43, 79, PanelFontPixels, false);
    StaticText11 =
        label("StaticText11", QStringLiteral("StaticText1"), 96, 79, PanelFontPixels, true);
    // After adjustSize the value labels get one width, so their white backgrounds line up whatever
    // text they start with.
    for (QLabel* value : {StaticText8, StaticText1, StaticText11})
        value->setFixedWidth(72);
    for (QLabel* text :
         {StaticText5, StaticText8, StaticText4, StaticText1, StaticText10, StaticText11})
        setBackground(text, Qt::white);

    // All three lamps start off until SetStatusLight.
    RedLight = new RoundedShape(this, lightOff(), Qt::black, 5);
    RedLight->setObjectName(QStringLiteral("RedLight"));
    RedLight->setGeometry(5, 43, 30, 22);
    YellowLight = new RoundedShape(this, lightOff(), Qt::black, 5);
    YellowLight->setObjectName(QStringLiteral("YellowLight"));
    YellowLight->setGeometry(5, 67, 30, 22);
    GreenLight = new RoundedShape(this, lightOff(), Qt::black, 5);
    GreenLight->setObjectName(QStringLiteral("GreenLight"));
    GreenLight->setGeometry(5, 91, 30, 22);

    SBSet = flatButton("SBSet", QStringLiteral("SET:"), QRect(186, 8, 49, 33));
    SBSet->setFont(arial(18, true));

    UpDown1 = new UpDownArrows(this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setGeometry(238, 8, 21, 33);
    // Whole steps from 0 to 1000.
    UpDown1->setRange(0, 1000);
    UpDown1->setIncrement(1);

    StaticText7 = valueBox("StaticText7", 264, 8, 90, 33);
    StaticText12 = valueBox("StaticText12", 374, 8, 90, 33);
    Label1 = label("Label1", QStringLiteral("READ:"), 190, 62, 19, true);
    StaticText2 = valueBox("StaticText2", 264, 55, 90, 33);
    StaticText13 = valueBox("StaticText13", 374, 55, 90, 33);
    Label3 = label("Label3", QStringLiteral("EXT:"), 206, 112, 19, true);
    StaticText14 = valueBox("StaticText14", 264, 103, 90, 33);
    StaticText6 = label("StaticText6", QStringLiteral("%"), 338, 143, 18, true);

    SBUnits = flatButton("SBUnits", QStringLiteral("ml/min"), QRect(383, 142, 86, 24));
    SBUnits->setFont(arial(18, true));

    Label2 = label("Label2", QStringLiteral("TOTAL:"), 179, 181, 19, true);
    StaticText9 = valueBox("StaticText9", 265, 173, 199, 33);

    // Each entry carries the member to assign, so the loop creates and stores the three buttons in
    // one place.
    const struct {
        QToolButton** button;
        const char* name;
        TotalizerGlyph glyph;
        int left;
    } totalizerButtons[] = {
        {&LMDSpeedButton1, "LMDSpeedButton1", TotalizerGlyph::Play, 400},
        {&LMDSpeedButton2, "LMDSpeedButton2", TotalizerGlyph::SkipToStart, 424},
        {&LMDSpeedButton3, "LMDSpeedButton3", TotalizerGlyph::Pause, 448},
    };
    for (const auto& t : totalizerButtons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(t.name));
        // One row at y 215, 24 pixels apart.
        button->setGeometry(t.left, 215, 23, 22);
        button->setIcon(totalizerIcon(t.glyph));
        button->setIconSize(QSize(13, 13));
        button->setFocusPolicy(Qt::NoFocus);
        *t.button = button;
    }

    SeqButton = flatButton("SeqButton", QStringLiteral("SEQ"), QRect(36, 223, 40, 33));
    ConfigButton = flatButton("ConfigButton", QStringLiteral("CONFIG"), QRect(79, 223, 57, 33));
    SendButton = flatButton("SendButton", QStringLiteral("SEND"), QRect(139, 223, 40, 33));
    LoadButton = flatButton("LoadButton", QStringLiteral("LOAD"), QRect(182, 223, 40, 33));
    for (QToolButton* button : {SeqButton, ConfigButton, SendButton, LoadButton})
        button->setFont(arial(12));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(225, 219, 89, 39);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    // STOP and RUN are children of Panel1, so their geometry is relative to it and its background
    // shows the state around them.
    StopButton = new LatchButton(Panel1);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    StopButton->setText(QStringLiteral("STOP"));
    StopButton->setGeometry(6, 3, 37, 33);
    RunButton = new LatchButton(Panel1);
    RunButton->setObjectName(QStringLiteral("RunButton"));
    RunButton->setText(QStringLiteral("RUN"));
    RunButton->setGeometry(46, 3, 37, 33);
    // Checkable, so setButtonLook can show the active one pressed.
    for (LatchButton* button : {StopButton, RunButton}) {
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        QPalette palette = button->palette();
        palette.setColor(QPalette::Button, QColor(212, 208, 200));
        button->setPalette(palette);
    }

    CheckBox1 = new QCheckBox(QStringLiteral("Connect to Target"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(321, 241, 113, 18);

    // Gives the panel the STOP look through the same path as a click; it applies only if m_look
    // does not already hold 0.
    StopButtonClick();
}

QLabel* TFrame1::valueBox(const char* name, int x, int y, int w, int h) {
    // "__.__" shows until a value is written; bold 29-pixel text, right-aligned with a 2-pixel
    // margin.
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

QLabel* TFrame1::label(const char* name, const QString& text, int x, int y, int pixelSize,
                       bool bold) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(arial(pixelSize, bold));
    l->move(x, y);
    // Sized to its first text only; later texts do not resize it.
    l->adjustSize();
    return l;
}

QToolButton* TFrame1::flatButton(const char* name, const QString& text, const QRect& geometry) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    // Flat until hovered and never takes focus, so clicks leave keyboard focus where it was.
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(geometry);
    setTextColour(button, Qt::black);
    return button;
}

void TFrame1::frameBehind(const QRect& box, int frameShape, int shadowShape) {
    // The frame is 3 pixels larger on each side; the shadow is the frame moved 4 right and 4 down
    // and created first so the border paints over it. Box (10,7,161,28) gives frame (7,4,167,34)
    // and shadow at (11,8).
    const QRect frame = box.adjusted(-3, -3, 3, 3);
    auto* shadow = new RoundedShape(this, ShadowGrey, Qt::transparent, 7);
    shadow->setObjectName(QStringLiteral("Shape%1").arg(shadowShape));
    shadow->setGeometry(frame.translated(4, 4));
    auto* border = new RoundedShape(this, Qt::white, FrameBorder, 7);
    border->setObjectName(QStringLiteral("Shape%1").arg(frameShape));
    border->setGeometry(frame);
    Shape[frameShape] = border;
    Shape[shadowShape] = shadow;
}

void TFrame1::setButtonLook(QToolButton* button, const QColor& colour, bool bold, bool down) {
    setTextColour(button, colour);
    QFont font = button->font();
    font.setBold(bold);
    button->setFont(font);
    // The pressed state is set directly, independent of any click.
    button->setChecked(down);
}

// The looks are applied only when they change: the poll refreshes the panel
// twice a tick, and a palette change repaints the whole button.
void TFrame1::RunButtonClick() {
    // m_look 1 is the RUN look, 0 the STOP look.
    if (m_look == 1)
        return;
    m_look = 1;
    setBackground(Panel1, Qt::red);
    setButtonLook(RunButton, Qt::red, true, true);
    setButtonLook(StopButton, CaptionGrey, false, false);
}

void TFrame1::StopButtonClick() {
    if (m_look == 0)
        return;
    m_look = 0;
    setBackground(Panel1, Qt::blue);
    setButtonLook(StopButton, Qt::blue, true, true);
    setButtonLook(RunButton, CaptionGrey, false, false);
}

void TFrame1::setUnsentMark(bool marked) {
    if (marked == m_unsentMark)
        return;
    m_unsentMark = marked;
    // SEND turns red and bold while the mark is set.
    setTextColour(SendButton, marked ? Qt::red : Qt::black);
    QFont font = SendButton->font();
    font.setBold(marked);
    SendButton->setFont(font);
}

void TFrame1::SetStatusLight(int state) {
    // States outside 0..3 leave the lamps as they were; 0 turns all three off.
    if (state < 0 || state > 3)
        return;
    m_light = state;
    RedLight->setBrushColor(state == 1 ? LightRed : lightOff());
    YellowLight->setBrushColor(state == 2 ? LightYellow : lightOff());
    GreenLight->setBrushColor(state == 3 ? LightGreen : lightOff());
}

void TFrame1::setTotalizerPaused(bool paused) {
    // Play is enabled only while paused and Pause only while counting; the total turns blue while
    // paused.
    if (m_totalizerPaused == int(paused))
        return;
    m_totalizerPaused = paused;
    setTextColour(StaticText9, paused ? Qt::blue : Qt::black);
    LMDSpeedButton1->setEnabled(paused);
    LMDSpeedButton3->setEnabled(!paused);
}

void TFrame1::setTotalizerRowShown(bool shown) {
    // Returns early only when visibility and height both match, so a height changed elsewhere is
    // still put right.
    if (shown == !Label2->isHidden() &&
        height() == (shown ? ClientHeightWithTotalizer : ClientHeightWithoutTotalizer))
        return;
    // The TOTAL label, its value box, the box's frame and shadow, and the three totalizer buttons.
    for (QWidget* w :
         {static_cast<QWidget*>(Label2), static_cast<QWidget*>(StaticText9),
          static_cast<QWidget*>(Shape[1]), static_cast<QWidget*>(Shape[14]),
          static_cast<QWidget*>(LMDSpeedButton1), static_cast<QWidget*>(LMDSpeedButton2),
          static_cast<QWidget*>(LMDSpeedButton3)})
        w->setVisible(shown);
    setFixedHeight(shown ? ClientHeightWithTotalizer : ClientHeightWithoutTotalizer);
}

void TFrame1::placeBottomRow(int top, int panelTop, int checkTop) {
    // Keeps each control's x and moves it to its own top, since the buttons, Panel1 and the check
    // box differ in height.
    for (QToolButton* button : {SeqButton, ConfigButton, SendButton, LoadButton})
        button->move(button->x(), top);
    Panel1->move(Panel1->x(), panelTop);
    CheckBox1->move(CheckBox1->x(), checkTop);
}
