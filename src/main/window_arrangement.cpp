/*
 * Pure geometry for the Tile and Arrange commands; callers move the windows to the returned
 * places.
 */
#include "main/window_arrangement.h"

QList<QRect> tiledGeometries(const QRect& area, int count) {
    QList<QRect> result;
    for (int i = 0; i < count; ++i) {
        // Edges come from cumulative shares, so heights differ by at most one: height 100 and
        // count 3 give heights 33, 33 and 34.
        const int top = area.height() * i / count;
        const int bottom = area.height() * (i + 1) / count;
        result << QRect(area.left(), area.top() + top, area.width(), bottom - top);
    }
    return result;
}

QList<QPoint> iconPositions(const QRect& area, const QList<QSize>& sizes) {
    QList<QPoint> result;
    int x = 0;
    int y = area.bottom() + 1;
    int rowHeight = 0;
    for (const QSize& size : sizes) {
        // A row wraps only when it already holds an icon, so an icon wider than the area still
        // gets placed in a row of its own.
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= rowHeight;
            rowHeight = 0;
        }
        if (rowHeight == 0)
            rowHeight = size.height();
        result << QPoint(area.left() + x, y - rowHeight);
        x += size.width();
    }
    return result;
}
