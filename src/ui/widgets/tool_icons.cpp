/*
 * Draws each tool icon with QPainter on a transparent pixmap, once at device pixel ratio 1 and
 * once at 2, and puts both into one QIcon so that high-density screens get the sharper version.
 * Because of the ratio, draw always works in the same 24-unit grid, whatever the pixmap's real
 * size. It picks the shapes for each kind from shared colours and from helpers for a window frame,
 * a plug and a socket that several kinds reuse.
 */
#include "ui/widgets/tool_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
// The logical icon size: the 2x pixmap is 48 pixels wide, yet the painter's coordinates still run
// from 0 to 24.
constexpr int Size = 24;

const QColor Ink(40, 40, 40);
const QColor Paper(255, 255, 255);
const QColor Folder(230, 180, 60);
const QColor Disk(50, 90, 170);
const QColor Good(30, 150, 60);
const QColor Bad(200, 40, 40);
const QColor Frame(60, 90, 140);

// Round caps and joins soften the ends and corners of the strokes at this small size.
QPen pen(const QColor& c, qreal w = 1.5) {
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A controller window: a frame with a title bar.
void drawWindow(QPainter& p, const QRectF& r) {
    p.setPen(pen(Frame, 1.2));
    p.setBrush(Paper);
    p.drawRect(r);
    // The title bar is filled after the frame, over its top edge, 3.5 units high.
    p.fillRect(QRectF(r.left(), r.top(), r.width(), 3.5), Frame);
}

// A plug seen from the side, pins to the right, cable to the left.
void drawPlug(QPainter& p, qreal x, qreal y, const QColor& body) {
    p.setPen(pen(Ink, 1.2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(x, y - 4, 7, 8), 1.5, 1.5);
    p.drawLine(QPointF(x + 7, y - 2), QPointF(x + 10, y - 2));
    p.drawLine(QPointF(x + 7, y + 2), QPointF(x + 10, y + 2));
    p.setPen(pen(Ink, 2));
    p.drawLine(QPointF(x - 5, y), QPointF(x, y));
}

// The socket the plug goes into.
void drawSocket(QPainter& p, qreal x, qreal y) {
    p.setPen(pen(Ink, 1.2));
    p.setBrush(QColor(170, 170, 170));
    p.drawRoundedRect(QRectF(x, y - 5, 6, 10), 1.5, 1.5);
    p.setPen(pen(Ink, 2));
    p.drawLine(QPointF(x + 6, y), QPointF(x + 11, y));
}

void draw(QPainter& p, ToolIcons::Kind kind) {
    using namespace ToolIcons;
    switch (kind) {
    case NewWorkspace: {
        QPainterPath page;
        // A page whose top right corner is folded down, from 14 to 19.
        page.moveTo(5, 2);
        page.lineTo(14, 2);
        page.lineTo(19, 7);
        page.lineTo(19, 22);
        page.lineTo(5, 22);
        page.closeSubpath();
        p.setPen(pen(Ink, 1.2));
        p.setBrush(Paper);
        p.drawPath(page);
        // The fold's crease.
        p.drawPolyline(QPolygonF({QPointF(14, 2), QPointF(14, 7), QPointF(19, 7)}));
        p.setPen(pen(QColor(240, 180, 0), 1.6));
        p.drawLine(QPointF(8, 13), QPointF(14, 13));
        p.drawLine(QPointF(11, 10), QPointF(11, 16));
        break;
    }
    case OpenWorkspace:
        p.setPen(pen(Ink, 1.2));
        // The folder's back is a darker shade; the front flap is drawn after it and covers its
        // lower part.
        p.setBrush(Folder.darker(115));
        p.drawPolygon(QPolygonF({QPointF(2, 6), QPointF(8, 6), QPointF(10, 8), QPointF(19, 8),
                                 QPointF(19, 20), QPointF(2, 20)}));
        p.setBrush(Folder);
        p.drawPolygon(
            QPolygonF({QPointF(5, 11), QPointF(22, 11), QPointF(19, 20), QPointF(2, 20)}));
        break;
    case SaveWorkspace:
        p.setPen(pen(Ink, 1.2));
        p.setBrush(Disk);
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        p.setBrush(Paper);
        p.drawRect(QRectF(7, 3, 10, 7));
        p.setBrush(QColor(200, 200, 210));
        p.drawRect(QRectF(6, 14, 12, 7));
        // A strip in the disk colour inside the upper label.
        p.fillRect(QRectF(13, 4.5, 2.5, 4), Disk);
        break;
    case Exit:
        p.setPen(pen(Ink, 1.2));
        p.setBrush(QColor(150, 100, 60));
        p.drawRect(QRectF(4, 3, 10, 18));
        p.setBrush(Ink);
        // The door knob, with an arrow leading out of it to the right.
        p.drawEllipse(QPointF(12, 12), 1, 1);
        p.setPen(pen(Bad, 2));
        p.drawLine(QPointF(13, 12), QPointF(22, 12));
        p.drawPolyline(QPolygonF({QPointF(18, 8), QPointF(22, 12), QPointF(18, 16)}));
        break;
    case Tile:
        drawWindow(p, QRectF(2.5, 2.5, 19, 9));
        drawWindow(p, QRectF(2.5, 12.5, 19, 9));
        break;
    case AddController:
        drawWindow(p, QRectF(2.5, 3.5, 15, 13));
        p.setPen(pen(Good, 2.6));
        p.drawLine(QPointF(17, 13), QPointF(17, 22));
        p.drawLine(QPointF(12.5, 17.5), QPointF(21.5, 17.5));
        break;
    case DeleteController:
        drawWindow(p, QRectF(2.5, 3.5, 15, 13));
        p.setPen(pen(Bad, 2.6));
        p.drawLine(QPointF(13.5, 14), QPointF(20.5, 21));
        p.drawLine(QPointF(20.5, 14), QPointF(13.5, 21));
        break;
    case Search:
        p.setPen(pen(Ink, 2));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.setPen(pen(Ink, 3.2));
        p.drawLine(QPointF(14.5, 14.5), QPointF(21, 21));
        break;
    case ConnectToTarget:
        drawWindow(p, QRectF(1.5, 5.5, 10, 13));
        p.setPen(pen(Good, 2));
        p.drawLine(QPointF(12, 12), QPointF(17, 12));
        p.setPen(pen(Ink, 1.2));
        p.setBrush(QColor(120, 200, 120));
        p.drawRoundedRect(QRectF(16.5, 6.5, 6, 11), 1.5, 1.5);
        break;
    case PortConnect:
        drawPlug(p, 6, 12, Good);
        drawSocket(p, 16, 12);
        break;
    case PortDisconnect:
        // The plug's pins end at 15 and the socket starts at 17; the red strokes above and below
        // this gap mark the broken link.
        drawPlug(p, 5, 12, QColor(210, 210, 210));
        drawSocket(p, 17, 12);
        p.setPen(pen(Bad, 1.6));
        p.drawLine(QPointF(15, 5), QPointF(13, 8));
        p.drawLine(QPointF(15, 19), QPointF(13, 16));
        break;
    }
}
} // namespace

namespace ToolIcons {

QIcon icon(Kind kind) {
    QIcon result;
    for (const qreal scale : {1.0, 2.0}) {
        // At scale 2 this is a 48 by 48 pixmap.
        QPixmap pixmap(int(Size * scale), int(Size * scale));
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, kind);
        // The painter is ended so that all drawing is in the pixmap before the icon takes it.
        p.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace ToolIcons
