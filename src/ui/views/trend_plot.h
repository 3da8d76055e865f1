#pragma once

#include "core/trends/trend_series.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QStaticText>
#include <QWidget>

#include <array>
#include <limits>
#include <vector>

// The chart of a trend: the setpoint (dashed) and the measured value over a
// span of time, a value axis titled with the unit, a time axis with the local
// time of day, and a legend. Drawn with QPainter and built for a chart that
// moves on by one point every poll tick:
//
// - The frame, the value grid, the value labels, the unit and the legend are
//   drawn once into a background image, again only when the size, the value
//   axis or the unit changes.
// - The time grid and its labels are drawn over it on every paint, so the
//   time axis scrolls with the newest point without redrawing the rest; a
//   label's text is laid out once and kept while it is in view.
// - The curves come in already thinned to two points per pixel column at most
//   (TrendSeries::polylines), are drawn clipped to the plot area, and a gap
//   stays open: each unbroken run is a polyline of its own, a lone point
//   between two gaps a dot.
//
// The mouse asks, the owner decides: the wheel asks to zoom the time axis
// around the time under the pointer, a drag to move it, a double click to go
// back to the newest point.
class TrendPlot : public QWidget {
    Q_OBJECT
public:
    explicit TrendPlot(QWidget* parent = nullptr);

    // The span shown, in milliseconds since the epoch.
    void setTimeSpan(qint64 fromMs, qint64 toMs);
    // The values that must be in view; the axis rounds the range out to its
    // tick values.
    void setValueRange(double low, double high);
    // The unit of the values: the value axis' title and the legend's.
    void setUnit(const QString& unit);
    // A curve as polylines of (milliseconds since the epoch, value).
    void setLines(TrendCurve curve, std::vector<QList<QPointF>> lines);

    qint64 fromMs() const { return m_fromMs; }
    qint64 toMs() const { return m_toMs; }
    const std::vector<QList<QPointF>>& lines(TrendCurve curve) const {
        return m_lines[size_t(curve)];
    }
    QString valueAxisTitle() const { return m_unit; }
    // The value range as drawn, rounded out to the ticks.
    double valueAxisLow() const { return m_axisLow; }
    double valueAxisHigh() const { return m_axisHigh; }
    // Where the curves are drawn, in the widget's coordinates.
    QRect plotArea() const { return m_plotArea; }
    // The time under a horizontal position of the widget.
    double timeAt(double x) const;
    // The name the legend gives a curve ("Setpoint (bar)").
    QString legendText(TrendCurve curve) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The plot changed size: the curves want thinning to its new width.
    void resized();
    void zoomRequested(double factor, double atMs);
    void panRequested(qint64 byMs);
    void latestRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct ValueTicks {
        double low = 0;
        double high = 1;
        double step = 1;
        int decimals = 0;
    };
    ValueTicks valueTicks(double low, double high) const;
    void layOut();
    void drawBackground();
    void updateLiveParts();
    void drawTimeAxis(QPainter& painter);
    void drawCurve(QPainter& painter, TrendCurve curve) const;
    const QStaticText& timeLabel(qint64 timeMs);
    double xOf(double timeMs) const;
    double yOf(double value) const;

    qint64 m_fromMs = 0;
    qint64 m_toMs = 1;
    double m_wantedLow = 0;
    double m_wantedHigh = 1;
    QString m_unit;
    std::array<std::vector<QList<QPointF>>, 2> m_lines;

    // Laid out by layOut() from the size, the font and the value axis.
    QRect m_plotArea;
    // What a new time span or new points change: the plot area and the time
    // labels below it, across the whole width.
    QRect m_liveArea;
    // The rows of the value grid's lines.
    QList<int> m_valueGridY;
    double m_axisLow = 0;
    double m_axisHigh = 1;
    ValueTicks m_ticks;
    QPixmap m_background;
    bool m_layoutValid = false;

    // The time axis: the step and format last used and the labels in view.
    qint64 m_timeStepMs = 0;
    QString m_timeFormat;
    qint64 m_utcOffsetQuarter = std::numeric_limits<qint64>::min();
    qint64 m_utcOffsetMs = 0;
    QHash<qint64, QStaticText> m_timeLabels;
    // The width of a label in each of the formats.
    std::array<int, 3> m_timeLabelWidths{};

    double m_dragFromX = 0;
    bool m_dragging = false;
};
