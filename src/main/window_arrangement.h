#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// The geometry of the Window menu's commands, apart from the windows
// themselves.

// Tile: count windows stacked from top to bottom, each the full width of
// the area, the heights shared out so that together they fill it exactly.
QList<QRect> tiledGeometries(const QRect& area, int count);

// Arrange: the top-left corners of minimised windows of the given sizes, in
// a row along the bottom of the area from the left, a new row above the
// previous one when a row is full.
QList<QPoint> iconPositions(const QRect& area, const QList<QSize>& sizes);
