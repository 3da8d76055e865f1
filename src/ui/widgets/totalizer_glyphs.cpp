/*
 * Draws each totalizer symbol as a solid black shape on a transparent 13 by 13 pixmap with
 * antialiasing, and wraps that one pixmap in a QIcon; no second size is made.
 */
#include "ui/widgets/totalizer_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Drawn on a 13 by 13 grid.
QPixmap glyphPixmap(TotalizerGlyph glyph) {
    QPixmap pixmap(13, 13);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    switch (glyph) {
    case TotalizerGlyph::Play: {
        QPainterPath path;
        path.moveTo(3, 1);
        path.lineTo(12, 6.5);
        path.lineTo(3, 12);
        path.closeSubpath();
        painter.drawPath(path);
        break;
    }
    // A bar and two triangles pointing left. The second triangle starts at 7.5, half a unit inside
    // the first one's base at 8, so the two join without a seam.
    case TotalizerGlyph::SkipToStart: {
        painter.drawRect(QRectF(1, 2, 2, 9));
        QPainterPath path;
        path.moveTo(3, 6.5);
        path.lineTo(8, 2);
        path.lineTo(8, 11);
        path.closeSubpath();
        path.moveTo(7.5, 6.5);
        path.lineTo(12.5, 2);
        path.lineTo(12.5, 11);
        path.closeSubpath();
        painter.drawPath(path);
        break;
    }
    // Two bars 2.5 wide, with a 2-unit gap between them, from 5.5 to 7.5.
    case TotalizerGlyph::Pause:
        painter.drawRect(QRectF(3, 2, 2.5, 9));
        painter.drawRect(QRectF(7.5, 2, 2.5, 9));
        break;
    }
    return pixmap;
}

} // namespace

QIcon totalizerIcon(TotalizerGlyph glyph) {
    return QIcon(glyphPixmap(glyph));
}
