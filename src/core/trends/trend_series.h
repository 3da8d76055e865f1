#pragma once

#include "core/device/display_texts.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

// The setpoint and the measured value of one controller over time, as its
// window's polling saw them: the data behind a live trend.
//
// Points are kept raw (counts of the setpoint and reading scales, with the
// range, conversion factor and output standard in force at that moment) and
// turned into numbers only when read, always in the units mode the window
// shows now: changing the window's unit redraws the whole run in the new
// unit. A point that could not be read (a failed poll, the setpoint unknown
// or run by the controller's own sequence) is kept as a gap, never bridged.
//
// Memory is bounded: at most capacity() points, 16 bytes each; the oldest
// go first. The default keeps two days at one point per 1.5 s poll tick.

// What a controller window showed after one poll.
struct TrendReading {
    qint64 timeMs = 0; // milliseconds since the epoch
    // The controller's setpoint in counts of 0.1 % of full scale; nothing
    // when it is not known (no block confirmed by the controller) or the
    // controller runs its sequence.
    std::optional<int16_t> setpoint;
    // MeasuredValue in counts of 0.01 %; nothing when the poll failed.
    std::optional<int16_t> measured;
    ValueScale scale;
    // The units mode the window shows (its display unit index mapped on the
    // range; an index without a units mode shows percent).
    int unitsMode = UnitsPercent;
};

enum class TrendCurve { Setpoint, Measured };

class TrendSeries {
public:
    static constexpr int DefaultCapacity = 2 * 24 * 3600 * 2 / 3; // 48 h of 1.5 s ticks

    explicit TrendSeries(int capacity = DefaultCapacity);

    void append(const TrendReading& reading);
    // Takes the reading's units and scale without recording a point: what an
    // empty series shows its axis in.
    void adoptUnits(const TrendReading& reading);
    // A break in the run (the window stopped polling): both curves end here.
    void appendGap(qint64 timeMs);
    void clear();

    int size() const { return int(m_points.size()); }
    int capacity() const { return m_capacity; }
    bool isEmpty() const { return m_points.empty(); }
    qint64 timeAt(int i) const { return m_originMs + m_points[size_t(i)].offsetMs; }
    // The index of the first point at or after timeMs (size() when none).
    int indexAtOrAfter(qint64 timeMs) const;

    // The units mode and the unit text of the latest reading: what every
    // value below is expressed in.
    int unitsMode() const { return m_unitsMode; }
    QString unitText() const;
    // 100 % of the latest reading's range in the current units mode (nothing
    // for an unknown range).
    std::optional<double> fullScale() const;

    // The value of a point in the current units mode; nothing for a gap, and
    // in modes 0 and 1 for a point taken on a range of another unit.
    std::optional<double> value(int i, TrendCurve curve) const;
    // The same as the window writes it ("%4.1f", the range's format, ...),
    // without leading blanks; empty for nothing.
    QString valueText(int i, TrendCurve curve) const;

    // The curve between two times as polylines (x: milliseconds since the
    // epoch, y: value), broken at every gap. With more points than
    // 2 * buckets in the interval, each of `buckets` equal time slices
    // contributes its lowest and highest value only, so a chart of any span
    // draws at most about that many points. One point before and one after
    // the interval are included so the lines reach its edges.
    std::vector<QList<QPointF>> polylines(TrendCurve curve, qint64 fromMs, qint64 toMs,
                                          int buckets) const;

    // The points between two times (inclusive) as CSV: a heading line
    // "time,setpoint (UNIT),measured value (UNIT)", then one line per point
    // with the local time to the millisecond and the two values, an empty
    // field for a gap. Lines end with CR LF.
    QString csv(qint64 fromMs, qint64 toMs) const;

    // Bytes held for the points (the container's blocks included).
    static size_t bytesFor(int points);

private:
    // 16 bytes a point.
    struct StoredPoint {
        uint32_t offsetMs;
        float conversionFactor;
        int16_t setpoint;
        int16_t measured;
        uint8_t rangeIndex;
        uint8_t flags;
    };
    enum Flag : uint8_t { SetpointKnown = 1, MeasuredKnown = 2, TenVoltOutput = 4 };

    void push(qint64 timeMs, StoredPoint point);

    int m_capacity;
    std::deque<StoredPoint> m_points;
    qint64 m_originMs = 0;
    int m_unitsMode = UnitsPercent;
    ValueScale m_scale;
};
