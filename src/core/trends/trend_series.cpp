/*
 * Records one controller's setpoint and measured value over time in a bounded deque of compact
 * points. Numbers are made from the points only when they are read. append and appendGap both go
 * through push, which stamps each point as a 32-bit offset from a shared origin, keeps the times
 * non-decreasing and moves the origin when a run outgrows that range. The readers find positions
 * by time through indexAtOrAfter's binary search and apply the units mode and scale last adopted
 * from a reading.
 */
#include "core/trends/trend_series.h"

#include "core/device/reference_tables.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

namespace {
// Offsets from the origin stay below this; past it the origin moves up.
constexpr qint64 MaxOffsetMs = std::numeric_limits<int32_t>::max();
} // namespace

// A capacity below 1 is raised to 1, so push always has room for the newest point after dropping
// the oldest.
TrendSeries::TrendSeries(int capacity) : m_capacity(std::max(1, capacity)) {}

void TrendSeries::adoptUnits(const TrendReading& reading) {
    m_unitsMode = reading.unitsMode;
    m_scale = reading.scale;
}

void TrendSeries::append(const TrendReading& reading) {
    adoptUnits(reading);
    StoredPoint p{};
    p.conversionFactor = reading.scale.conversionFactor;
    p.rangeIndex = uint8_t(reading.scale.rangeIndex);
    // Any nonzero output standard sets the same flag, and value and valueText read it back as
    // standard 1, so only standards 0 and 1 survive storage.
    if (reading.scale.outputStandard != 0)
        p.flags |= TenVoltOutput;
    if (reading.setpoint) {
        p.setpoint = *reading.setpoint;
        p.flags |= SetpointKnown;
    }
    if (reading.measured) {
        p.measured = *reading.measured;
        p.flags |= MeasuredKnown;
    }
    push(reading.timeMs, p);
}

void TrendSeries::appendGap(qint64 timeMs) {
    StoredPoint p{};
    p.conversionFactor = m_scale.conversionFactor;
    p.rangeIndex = uint8_t(m_scale.rangeIndex);
    push(timeMs, p);
}

void TrendSeries::push(qint64 timeMs, StoredPoint point) {
    // The first point of an empty series, including the first one after clear, fixes the origin,
    // so its offset is 0.
    if (m_points.empty())
        m_originMs = timeMs;
    if (int(m_points.size()) >= m_capacity)
        m_points.pop_front();
    // A clock set back must not break the time order the searches rely on.
    if (!m_points.empty())
        timeMs = std::max(timeMs, timeAt(size() - 1));
    // Example: with the origin at 0, a point arriving at 2,147,483,648 ms is 1 ms past the limit.
    // The point at 0 is dropped, the origin moves to the oldest remaining time, and every offset
    // shrinks by that shift, so timeAt still returns the same times.
    if (timeMs - m_originMs > MaxOffsetMs) {
        // Move the origin to the oldest point; drop points too old to be
        // expressed from there (a run of more than 24 days).
        while (!m_points.empty() && timeMs - timeAt(0) > MaxOffsetMs)
            m_points.pop_front();
        const qint64 origin = m_points.empty() ? timeMs : timeAt(0);
        const auto shift = uint32_t(origin - m_originMs);
        for (StoredPoint& p : m_points)
            p.offsetMs -= shift;
        m_originMs = origin;
    }
    point.offsetMs = uint32_t(timeMs - m_originMs);
    m_points.push_back(point);
}

void TrendSeries::clear() {
    m_points.clear();
}

int TrendSeries::indexAtOrAfter(qint64 timeMs) const {
    // Times at or before the origin come before every point, and times beyond the offset range
    // come after every point.
    if (timeMs <= m_originMs)
        return 0;
    if (timeMs - m_originMs > MaxOffsetMs)
        return size();
    const auto offset = uint32_t(timeMs - m_originMs);
    // Offsets are non-decreasing because push clamps each time to the previous one, which is what
    // makes lower_bound valid here.
    const auto at =
        std::lower_bound(m_points.begin(), m_points.end(), offset,
                         [](const StoredPoint& p, uint32_t wanted) { return p.offsetMs < wanted; });
    return int(at - m_points.begin());
}

QString TrendSeries::unitText() const {
    if (m_unitsMode == UnitsPercent)
        return QStringLiteral("%");
    if (m_unitsMode == UnitsVolts)
        return QStringLiteral("V");
    const UnitRow* row = unitsForRange(m_scale.rangeIndex);
    return row ? ::unitText(m_unitsMode, *row) : QStringLiteral("?");
}

std::optional<double> TrendSeries::fullScale() const {
    return scaledValue(1000.0, m_unitsMode, m_scale);
}

std::optional<double> TrendSeries::value(int i, TrendCurve curve) const {
    const StoredPoint& p = m_points[size_t(i)];
    double x = 0;
    if (curve == TrendCurve::Setpoint) {
        if (!(p.flags & SetpointKnown))
            return std::nullopt;
        x = p.setpoint;
    } else {
        if (!(p.flags & MeasuredKnown))
            return std::nullopt;
        // Measured counts are 0.01 % and setpoint counts 0.1 %, so multiplying by 0.1 puts both on
        // one scale: 5000 (50.00 %) becomes 500, the same as a setpoint of 500.
        x = p.measured * 0.1;
    }
    if (m_unitsMode == UnitsEngineering || m_unitsMode == UnitsFactor) {
        // An engineering value of another unit (the range changed from flow
        // to pressure, say) has no place on this axis.
        const UnitRow* now = unitsForRange(m_scale.rangeIndex);
        if (!now || unitsForRange(p.rangeIndex) != now)
            return std::nullopt;
    }
    // The point keeps its own range, factor and output standard but takes the current units mode,
    // so a mode change redraws old points.
    return scaledValue(x, m_unitsMode,
                       {p.rangeIndex, p.conversionFactor, (p.flags & TenVoltOutput) ? 1 : 0});
}

QString TrendSeries::valueText(int i, TrendCurve curve) const {
    if (!value(i, curve))
        return {};
    const StoredPoint& p = m_points[size_t(i)];
    const double x = curve == TrendCurve::Setpoint ? double(p.setpoint) : p.measured * 0.1;
    const ValueScale scale{p.rangeIndex, p.conversionFactor, (p.flags & TenVoltOutput) ? 1 : 0};
    return ::valueText(x, m_unitsMode, scale).value_or(QString()).trimmed();
}

std::vector<QList<QPointF>> TrendSeries::polylines(TrendCurve curve, qint64 fromMs, qint64 toMs,
                                                   int buckets) const {
    std::vector<QList<QPointF>> lines;
    if (m_points.empty() || toMs < fromMs)
        return lines;
    // One step back from the first point in the interval gives the last point before it; -1 is
    // clamped to 0.
    const int first = std::max(0, indexAtOrAfter(fromMs) - 1);
    const int last = std::min(size() - 1, indexAtOrAfter(toMs + 1));
    buckets = std::max(1, buckets);

    QList<QPointF> line;
    const auto endLine = [&] {
        if (!line.isEmpty())
            lines.push_back(std::move(line));
        line = {};
    };

    // Small intervals are drawn point for point, each gap ending the current line.
    if (last - first + 1 <= 2 * buckets) {
        for (int i = first; i <= last; ++i) {
            if (const auto v = value(i, curve))
                line << QPointF(double(timeAt(i)), *v);
            else
                endLine();
        }
        endLine();
        return lines;
    }

    // Lowest and highest value of each time slice, in time order.
    const double width = double(toMs - fromMs) / buckets;
    int bucket = std::numeric_limits<int>::min();
    std::optional<QPointF> low;
    std::optional<QPointF> high;
    const auto flush = [&] {
        if (low && high) {
            // Low and high are written in time order so x never runs backwards; one point that is
            // both is written once.
            if (low->x() <= high->x()) {
                line << *low;
                if (*high != *low)
                    line << *high;
            } else {
                line << *high << *low;
            }
        }
        low.reset();
        high.reset();
    };
    for (int i = first; i <= last; ++i) {
        const qint64 t = timeAt(i);
        const int b = int(std::clamp(double(t - fromMs) / width, -1.0, double(buckets)));
        if (b != bucket) {
            flush();
            bucket = b;
        }
        const auto v = value(i, curve);
        // Flushing before ending the line keeps any segment from spanning the gap.
        if (!v) {
            flush();
            endLine();
            continue;
        }
        const QPointF point(double(t), *v);
        if (!low || *v < low->y())
            low = point;
        if (!high || *v > high->y())
            high = point;
    }
    flush();
    endLine();
    return lines;
}

QString TrendSeries::csv(qint64 fromMs, qint64 toMs) const {
    const QString unit = unitText();
    QString text = QStringLiteral("time,setpoint (%1),measured value (%1)\r\n").arg(unit);
    // toMs + 1 makes the end time inclusive.
    const int end = indexAtOrAfter(toMs + 1);
    for (int i = indexAtOrAfter(fromMs); i < end; ++i) {
        text += QDateTime::fromMSecsSinceEpoch(timeAt(i)).toString(
            QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        text += QLatin1Char(',') + valueText(i, TrendCurve::Setpoint);
        text += QLatin1Char(',') + valueText(i, TrendCurve::Measured);
        text += QStringLiteral("\r\n");
    }
    return text;
}

size_t TrendSeries::bytesFor(int points) {
    // std::deque keeps its elements in blocks of 512 bytes and a map of
    // pointers to the blocks.
    constexpr size_t Block = 512;
    constexpr size_t PerBlock = Block / sizeof(StoredPoint);
    // With 16-byte points a block holds 32. The default 115,200 points take 3,601 blocks
    // (1,843,712 bytes) plus 3,609 map pointers, which is 28,872 bytes with 8-byte pointers.
    const size_t blocks = size_t(points) / PerBlock + 1;
    return blocks * Block + (blocks + 8) * sizeof(void*);
}
