/*
 * Builds the About box: a sunken frame holding a painted picture, bold name and product labels,
 * the version, and a clickable home-page label above a centred OK button. The layout's fixed-size
 * constraint keeps the box at the size of its contents. setVisible places the box in the middle of
 * the owner's screen just before it is first shown. The event filter on the link label turns a
 * left-button release into openHomePage, which hands the page to the desktop's web browser.
 * picture is static and draws at any size; the constructor asks for 120 by 120.
 */
#include "ui/dialogs/about_dialog.h"

#include "ui/help/help_pages.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

const QString AboutDialog::Version = QStringLiteral("Version 2.0.1B (2016)");

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TDlg_About"));
    setWindowTitle(QStringLiteral("About"));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // 124 is the 120-pixel picture plus a 2-pixel border on each side, matching the image geometry
    // of 2, 2, 120, 120.
    panel->setFixedSize(124, 124);
    auto* image = new QLabel(panel);
    image->setObjectName(QStringLiteral("Image1"));
    image->setScaledContents(true);
    image->setPixmap(picture(QSize(120, 120)));
    image->setGeometry(2, 2, 120, 120);

    const auto boldLabel = [this](const char* name, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        QFont font = label->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.4);
        label->setFont(font);
        return label;
    };
    auto* name = boldLabel("StaticText1", QStringLiteral("KESTRAVO"));
    auto* product = boldLabel("StaticText2", QStringLiteral("Flow/Pressure Monitor"));
    auto* version = new QLabel(Version, this);
    version->setObjectName(QStringLiteral("Label1"));

    m_link = new QLabel(HelpPages::HomePage, this);
    m_link->setObjectName(QStringLiteral("Label3"));
    QFont linkFont = m_link->font();
    linkFont.setBold(true);
    linkFont.setUnderline(true);
    m_link->setFont(linkFont);
    QPalette linkPalette = m_link->palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    m_link->setPalette(linkPalette);
    m_link->setCursor(Qt::PointingHandCursor);
    // The label is plain text with no link handling of its own, so its clicks reach openHomePage
    // only through eventFilter.
    m_link->installEventFilter(this);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(product);
    texts->addSpacing(10);
    texts->addWidget(version);
    texts->addStretch(1);
    texts->addWidget(m_link);

    auto* top = new QHBoxLayout;
    top->addWidget(panel, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // SetFixedSize gives the dialog its layout's size hint and keeps the operator from resizing
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutDialog::setVisible(bool visible) {
    // Placed before it is shown, so the dialog does not centre itself on its
    // owner.
    if (visible && !isVisible())
        centreOnScreen();
    QDialog::setVisible(visible);
}

void AboutDialog::centreOnScreen() {
    // The owner is the parent's top-level window, so a child widget as parent still yields the
    // main window's screen; without a parent the dialog's own screen is used.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* shownOn = owner ? owner->screen() : screen();
    if (!shownOn)
        return;
    // The size must be final before the outer rectangle is worked out from it.
    adjustSize();
    // The window frame is known once the box has been shown; before that the
    // owner's frame stands in for it.
    QSize frame = frameGeometry().size() - size();
    // isNull is true only when both width and height are zero, meaning the frame is not yet known.
    if (frame.isNull() && owner)
        frame = owner->frameGeometry().size() - owner->size();
    // Example: a 300 by 200 box with a 16 by 39 frame gives a 316 by 239 rectangle; its centre
    // goes to the available area's centre, and move takes its top-left, since a window's position
    // includes its frame.
    QRect outer(QPoint(), size() + frame);
    outer.moveCenter(shownOn->availableGeometry().center());
    move(outer.topLeft());
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    // The type check comes first, which is what allows the cast to QMouseEvent.
    if (watched == m_link && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openHomePage();
        // Returning true consumes the release so the label does nothing further with it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AboutDialog::openHomePage() {
    // A failure to start the browser is not reported.
    QDesktopServices::openUrl(QUrl(HelpPages::HomePage));
}

QPixmap AboutDialog::picture(const QSize& size) {
    // A flow controller on a gas line under a navy sky: the body with its
    // display, the pipe running through it and the flow arrow.
    QPixmap pixmap(size);
    // Everything is drawn in a 120 by 120 space scaled to the requested size; for 240 by 60, x is
    // doubled and y halved.
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size.width() / 120.0, size.height() / 120.0);

    QLinearGradient sky(0, 0, 0, 120);
    sky.setColorAt(0, QColor(0, 0, 128));
    sky.setColorAt(1, QColor(40, 80, 170));
    // The sky covers the whole 120 by 120 space, so no pixel keeps the pixmap's initial contents.
    p.fillRect(QRectF(0, 0, 120, 120), sky);

    // The gas line.
    QLinearGradient pipe(0, 78, 0, 92);
    pipe.setColorAt(0, QColor(220, 220, 225));
    pipe.setColorAt(0.5, QColor(150, 150, 160));
    pipe.setColorAt(1, QColor(90, 90, 100));
    p.setPen(Qt::NoPen);
    p.setBrush(pipe);
    p.drawRect(QRectF(0, 78, 120, 14));

    // The controller body and its display.
    QLinearGradient body(30, 0, 90, 0);
    body.setColorAt(0, QColor(190, 195, 205));
    body.setColorAt(1, QColor(120, 125, 140));
    p.setBrush(body);
    p.setPen(QPen(QColor(30, 30, 40), 1.5));
    p.drawRoundedRect(QRectF(32, 22, 56, 62), 5, 5);
    p.setBrush(QColor(20, 40, 20));
    p.drawRect(QRectF(39, 30, 42, 18));
    p.setPen(QColor(120, 255, 120));
    QFont digits(QStringLiteral("Liberation Sans"));
    digits.setPixelSize(12);
    digits.setBold(true);
    p.setFont(digits);
    // The text box is 40 wide inside the 42-wide display, so the right-aligned digits keep a
    // 2-unit margin on the right.
    p.drawText(QRectF(39, 30, 40, 18), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("100.0"));

    // Status lights.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 200, 0));
    p.drawEllipse(QPointF(45, 60), 4, 4);
    p.setBrush(QColor(255, 200, 0));
    p.drawEllipse(QPointF(58, 60), 4, 4);

    // The flow arrow.
    QPainterPath arrow;
    // The shaft runs from x 6 to 98 between y 106 and 114; the head widens to y 100 and 120 and
    // ends at the tip 114, 110.
    arrow.moveTo(6, 106);
    arrow.lineTo(98, 106);
    arrow.lineTo(98, 100);
    arrow.lineTo(114, 110);
    arrow.lineTo(98, 120);
    arrow.lineTo(98, 114);
    arrow.lineTo(6, 114);
    arrow.closeSubpath();
    p.setBrush(QColor(255, 200, 0));
    p.drawPath(arrow);
    // The painter is ended before the pixmap is returned, so painting is finished on it.
    p.end();
    return pixmap;
}
