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

// Where the operator can reach a window: its title bar, by which it is moved,
// must lie on a screen (the main window) or in the client area (a controller
// window), with its top edge inside and at least ReachableWidth pixels of
// its width (all of it when narrower) in sight. Positions and sizes come from
// a workspace file as they were saved, however large, so they are taken as
// 64-bit numbers.
inline constexpr int TitleBarHeight = 30;
inline constexpr int ReachableWidth = 100;

// The frame a main window asking for the frame at left, top of width by
// height is shown in: no larger than the available area of the screen it
// lies most on (cut to the area's width, it starts at the area's left edge;
// cut to its height, at its top), and moved just so far into that area that
// its title bar is in reach. A frame that meets both is kept as asked. A
// frame that lies on no screen at all comes to the top left corner of the
// primary screen's area.
QRect reachableFrame(qint64 left, qint64 top, qint64 width, qint64 height,
                     const QList<QRect>& screenAreas, const QRect& primaryArea);

// The place a child window of the given size, asked for at left, top, takes
// in a client area of the given size: kept when its title bar is in reach,
// otherwise moved just so far into the area that it is.
QPoint reachablePlace(qint64 left, qint64 top, const QSize& window, const QSize& area);
