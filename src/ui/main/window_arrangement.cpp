#include "ui/main/window_arrangement.h"

#include <algorithm>

namespace {
// The length two spans [a, a + n) and [b, b + m) share.
qint64 overlap(qint64 a, qint64 n, qint64 b, qint64 m) {
    return std::max<qint64>(0, std::min(a + n, b + m) - std::max(a, b));
}

qint64 clampedTo(qint64 value, qint64 low, qint64 high) {
    return std::max(low, std::min(value, std::max(low, high)));
}

// The top left corner that brings a window of width w and height h at
// left, top so far into the area that its title bar is in reach: its top
// edge inside the area with the title bar's height below it (the window
// moved up whole when its title bar reaches past the bottom), and
// ReachableWidth pixels of its width in the area (the window moved in
// whole when less shows). A window already in reach stays where it is.
QPoint inReach(qint64 left, qint64 top, qint64 w, qint64 h, const QRect& area) {
    qint64 x = left;
    qint64 y = top;
    if (y < area.top())
        y = area.top();
    else if (y + TitleBarHeight > qint64(area.bottom()) + 1)
        y = std::max<qint64>(area.top(),
                             qint64(area.bottom()) + 1 - std::max<qint64>(h, TitleBarHeight));
    const qint64 needed = std::min<qint64>({std::max<qint64>(w, 0), ReachableWidth, area.width()});
    if (overlap(x, w, area.left(), area.width()) < needed)
        x = clampedTo(x, area.left(), qint64(area.right()) + 1 - w);
    return {int(x), int(y)};
}
} // namespace

QList<QRect> tiledGeometries(const QRect& area, int count) {
    QList<QRect> result;
    for (int i = 0; i < count; ++i) {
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

QRect reachableFrame(qint64 left, qint64 top, qint64 width, qint64 height,
                     const QList<QRect>& screenAreas, const QRect& primaryArea) {
    // The screen the frame lies most on (a frame without a size, which the
    // window shows at its smallest, by its corner).
    const QRect* on = nullptr;
    qint64 most = 0;
    for (const QRect& area : screenAreas) {
        const qint64 shared = overlap(left, std::max<qint64>(width, 1), area.left(), area.width()) *
                              overlap(top, std::max<qint64>(height, 1), area.top(), area.height());
        if (shared > most) {
            most = shared;
            on = &area;
        }
    }
    const QRect& area = on ? *on : primaryArea;
    const auto w = int(std::min<qint64>(width, area.width()));
    const auto h = int(std::min<qint64>(height, area.height()));
    if (!on)
        return {area.topLeft(), QSize(w, h)};
    // Cut to the area's width or height, it fills that width or height.
    const qint64 x = width > area.width() ? area.left() : left;
    const qint64 y = height > area.height() ? area.top() : top;
    return {inReach(x, y, w, h, area), QSize(w, h)};
}

QPoint reachablePlace(qint64 left, qint64 top, const QSize& window, const QSize& area) {
    return inReach(left, top, window.width(), window.height(), QRect(QPoint(0, 0), area));
}
