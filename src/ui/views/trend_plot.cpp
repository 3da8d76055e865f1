#include "ui/views/trend_plot.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <QVarLengthArray>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

const QColor SetpointColour(0, 0, 200);
const QColor MeasuredColour(0, 140, 0);
const QColor FrameColour(110, 110, 110);
const QColor GridColour(222, 222, 222);

constexpr int TickLength = 4;
constexpr int Gap = 6;
constexpr int LegendSample = 28;
constexpr qint64 Second = 1000;
constexpr qint64 Minute = 60 * Second;
constexpr qint64 Hour = 60 * Minute;
constexpr qint64 Day = 24 * Hour;

// The steps of the time axis: each divides a day (or is whole days), so the
// labels fall on round local times.
constexpr qint64 TimeSteps[] = {Second,      2 * Second,  5 * Second, 10 * Second, 15 * Second,
                                30 * Second, Minute,      2 * Minute, 5 * Minute,  10 * Minute,
                                15 * Minute, 30 * Minute, Hour,       2 * Hour,    3 * Hour,
                                6 * Hour,    12 * Hour,   Day,        2 * Day,     7 * Day};

enum TimeFormat { Seconds, Minutes, DateAndMinutes };

const QString& timeFormatText(TimeFormat format) {
    static const QString Texts[] = {QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm"),
                                    QStringLiteral("dd.MM. HH:mm")};
    return Texts[format];
}

TimeFormat timeFormatFor(qint64 stepMs, qint64 spanMs) {
    if (spanMs > Day)
        return DateAndMinutes;
    return stepMs < Minute ? Seconds : Minutes;
}

QPen curvePen(TrendCurve curve) {
    // The setpoint dashed, so that the measured value beneath it shows where
    // the two agree.
    QPen pen(curve == TrendCurve::Setpoint ? SetpointColour : MeasuredColour, 2);
    if (curve == TrendCurve::Setpoint)
        pen.setStyle(Qt::DashLine);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::BevelJoin);
    return pen;
}

qint64 floorDivide(qint64 a, qint64 b) {
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The fewest decimals that write every multiple of step exactly.
int decimalsFor(double step) {
    int decimals = 0;
    double scaled = step;
    while (decimals < 9 && std::abs(scaled - std::round(scaled)) > 1e-6 * scaled) {
        scaled *= 10;
        ++decimals;
    }
    return decimals;
}

} // namespace

TrendPlot::TrendPlot(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted: nothing beneath needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    layOut();
}

QSize TrendPlot::sizeHint() const {
    return {640, 340};
}

QSize TrendPlot::minimumSizeHint() const {
    return {260, 160};
}

void TrendPlot::setTimeSpan(qint64 fromMs, qint64 toMs) {
    toMs = std::max(toMs, fromMs + 1);
    if (fromMs == m_fromMs && toMs == m_toMs)
        return;
    m_fromMs = fromMs;
    m_toMs = toMs;
    updateLiveParts();
}

void TrendPlot::setValueRange(double low, double high) {
    m_wantedLow = low;
    m_wantedHigh = high;
    const ValueTicks ticks = valueTicks(low, high);
    if (ticks.low != m_ticks.low || ticks.high != m_ticks.high || ticks.step != m_ticks.step)
        layOut();
}

void TrendPlot::setUnit(const QString& unit) {
    if (unit == m_unit)
        return;
    m_unit = unit;
    layOut();
}

void TrendPlot::setLines(TrendCurve curve, std::vector<QList<QPointF>> lines) {
    m_lines[size_t(curve)] = std::move(lines);
    updateLiveParts();
}

void TrendPlot::updateLiveParts() {
    // One rectangle: the painter clips to a rectangle far faster than to a
    // region of several.
    update(m_liveArea);
}

QString TrendPlot::legendText(TrendCurve curve) const {
    return (curve == TrendCurve::Setpoint ? QStringLiteral("Setpoint (%1)")
                                          : QStringLiteral("Measured value (%1)"))
        .arg(m_unit);
}

double TrendPlot::timeAt(double x) const {
    const double width = std::max(1, m_plotArea.width());
    return double(m_fromMs) + (x - m_plotArea.left()) / width * double(m_toMs - m_fromMs);
}

double TrendPlot::xOf(double timeMs) const {
    return m_plotArea.left() +
           (timeMs - double(m_fromMs)) * m_plotArea.width() / double(m_toMs - m_fromMs);
}

double TrendPlot::yOf(double value) const {
    return m_plotArea.bottom() + 1 -
           (value - m_axisLow) * m_plotArea.height() / (m_axisHigh - m_axisLow);
}

TrendPlot::ValueTicks TrendPlot::valueTicks(double low, double high) const {
    ValueTicks ticks;
    if (!std::isfinite(low) || !std::isfinite(high) || high <= low) {
        low = std::isfinite(low) ? low : 0;
        high = low + 1;
    }
    // A label about every two and a half lines of text, three to eight.
    const int height = m_plotArea.isValid() ? m_plotArea.height() : 200;
    const int wanted = std::clamp(int(height / (fontMetrics().height() * 2.5)), 3, 8);
    const double raw = (high - low) / wanted;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double normal = raw / magnitude;
    const double multiple = normal <= 1     ? 1
                            : normal <= 2   ? 2
                            : normal <= 2.5 ? 2.5
                            : normal <= 5   ? 5
                                            : 10;
    ticks.step = multiple * magnitude;
    ticks.low = std::floor(low / ticks.step + 1e-9) * ticks.step;
    ticks.high = std::ceil(high / ticks.step - 1e-9) * ticks.step;
    if (ticks.high <= ticks.low)
        ticks.high = ticks.low + ticks.step;
    ticks.decimals = decimalsFor(ticks.step);
    return ticks;
}

void TrendPlot::layOut() {
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height();
    const int top = line / 2 + Gap;
    // Below the plot: ticks, time labels, the legend.
    const int bottom = TickLength + 2 + line + Gap + line + Gap;
    for (TimeFormat format : {Seconds, Minutes, DateAndMinutes})
        m_timeLabelWidths[size_t(format)] = metrics.horizontalAdvance(
            QDateTime(QDate(2000, 12, 30), QTime(20, 58, 58)).toString(timeFormatText(format)));
    const int right = m_timeLabelWidths[Seconds] / 2 + Gap;
    m_plotArea = QRect(0, top, 1, std::max(1, height() - top - bottom));

    m_ticks = valueTicks(m_wantedLow, m_wantedHigh);
    m_axisLow = m_ticks.low;
    m_axisHigh = m_ticks.high;
    int labelWidth = 0;
    const int count = int(std::lround((m_ticks.high - m_ticks.low) / m_ticks.step));
    for (int i = 0; i <= count; ++i) {
        const double value = m_ticks.low + i * m_ticks.step;
        labelWidth = std::max(
            labelWidth, metrics.horizontalAdvance(QString::number(value, 'f', m_ticks.decimals)));
    }
    // Left of the plot: the unit (turned upright), the value labels, ticks.
    const int left = Gap + line + Gap + labelWidth + TickLength + 2;
    m_plotArea.setLeft(left);
    m_plotArea.setWidth(std::max(1, width() - left - right));
    m_valueGridY.clear();
    for (int i = 1; i < count; ++i)
        m_valueGridY.append(int(std::lround(yOf(m_ticks.low + i * m_ticks.step))));
    m_liveArea =
        QRect(0, m_plotArea.top(), width(), m_plotArea.height() + TickLength + 2 + line + 2);
    m_background = QPixmap();
    update();
}

void TrendPlot::drawBackground() {
    const qreal ratio = devicePixelRatioF();
    m_background = QPixmap((QSizeF(size()) * ratio).toSize());
    m_background.setDevicePixelRatio(ratio);
    m_background.fill(palette().color(QPalette::Base));
    QPainter painter(&m_background);
    painter.setFont(font());
    const QFontMetrics metrics = fontMetrics();
    const QRect area = m_plotArea;

    // The value ticks and labels (the plot area is drawn with the curves).
    const int count = int(std::lround((m_ticks.high - m_ticks.low) / m_ticks.step));
    QVarLengthArray<QLine, 16> ticks;
    for (int i = 0; i <= count; ++i) {
        const int y =
            std::min(area.bottom(), int(std::lround(yOf(m_ticks.low + i * m_ticks.step))));
        ticks.append(QLine(area.left() - TickLength, y, area.left() - 1, y));
    }
    painter.setPen(FrameColour);
    painter.drawLines(ticks.data(), int(ticks.size()));

    painter.setPen(palette().color(QPalette::Text));
    for (int i = 0; i <= count; ++i) {
        double value = m_ticks.low + i * m_ticks.step;
        if (std::abs(value) < m_ticks.step * 1e-6)
            value = 0; // no "-0.0"
        const int y = int(std::lround(yOf(value)));
        const QRect label(0, y - metrics.height(), area.left() - TickLength - 3,
                          2 * metrics.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(value, 'f', m_ticks.decimals));
    }

    // The unit, upright along the value axis.
    painter.save();
    painter.translate(Gap + metrics.ascent(), area.center().y());
    painter.rotate(-90);
    painter.drawText(-metrics.horizontalAdvance(m_unit) / 2, 0, m_unit);
    painter.restore();

    // The legend, centred below the time labels.
    const std::array<TrendCurve, 2> curves{TrendCurve::Setpoint, TrendCurve::Measured};
    int legendWidth = 0;
    for (TrendCurve curve : curves)
        legendWidth += LegendSample + Gap + metrics.horizontalAdvance(legendText(curve));
    legendWidth += 3 * Gap;
    int x = std::max(0, area.center().x() - legendWidth / 2);
    const int y = height() - Gap - metrics.height() / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    for (TrendCurve curve : curves) {
        painter.setPen(curvePen(curve));
        painter.drawLine(QPointF(x, y + 0.5), QPointF(x + LegendSample, y + 0.5));
        x += LegendSample + Gap;
        painter.setPen(palette().color(QPalette::Text));
        const QString text = legendText(curve);
        painter.drawText(x, y - metrics.height() / 2 + metrics.ascent(), text);
        x += metrics.horizontalAdvance(text) + 3 * Gap;
    }
}

const QStaticText& TrendPlot::timeLabel(qint64 timeMs) {
    auto found = m_timeLabels.find(timeMs);
    if (found == m_timeLabels.end()) {
        QStaticText text(QDateTime::fromMSecsSinceEpoch(timeMs).toString(m_timeFormat));
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), font());
        found = m_timeLabels.insert(timeMs, text);
    }
    return *found;
}

void TrendPlot::drawTimeAxis(QPainter& painter) {
    const QRect area = m_plotArea;
    const qint64 span = m_toMs - m_fromMs;

    // The shortest step whose labels do not crowd each other.
    qint64 step = TimeSteps[std::size(TimeSteps) - 1];
    TimeFormat format = timeFormatFor(step, span);
    for (qint64 candidate : TimeSteps) {
        const TimeFormat f = timeFormatFor(candidate, span);
        const int room = m_timeLabelWidths[size_t(f)] + 4 * Gap;
        if (double(span) / double(candidate) * room <= area.width()) {
            step = candidate;
            format = f;
            break;
        }
    }
    if (step != m_timeStepMs || timeFormatText(format) != m_timeFormat) {
        m_timeStepMs = step;
        m_timeFormat = timeFormatText(format);
        m_timeLabels.clear();
    }

    // Ticks on round local times: the local clock's offset moves them. The
    // offset changes only on a quarter hour, so it is asked once a quarter.
    const qint64 quarter = floorDivide(m_fromMs, 15 * Minute);
    if (quarter != m_utcOffsetQuarter) {
        m_utcOffsetQuarter = quarter;
        m_utcOffsetMs = qint64(QDateTime::fromMSecsSinceEpoch(m_fromMs).offsetFromUtc()) * Second;
    }
    qint64 first = floorDivide(m_fromMs + m_utcOffsetMs, step) * step - m_utcOffsetMs;
    if (first < m_fromMs)
        first += step;

    // Lines one pixel wide as rectangles: filled, not stroked.
    QVarLengthArray<qint64, 32> times;
    for (qint64 t = first; t <= m_toMs && times.size() < 64; t += step) {
        const int x = int(std::lround(xOf(double(t))));
        if (x > area.left() && x < area.right())
            painter.fillRect(x, area.top() + 1, 1, area.height() - 2, GridColour);
        painter.fillRect(x, area.bottom() + 1, 1, TickLength, FrameColour);
        times.append(t);
    }
    painter.setPen(palette().color(QPalette::Text));
    const int labelTop = area.bottom() + TickLength + 2;
    for (qint64 t : times) {
        const QStaticText& label = timeLabel(t);
        painter.drawStaticText(
            QPointF(std::round(xOf(double(t)) - label.size().width() / 2), labelTop), label);
    }
    // Labels scrolled out of view are laid out anew if they come back.
    if (m_timeLabels.size() > 4 * times.size() + 8) {
        for (auto it = m_timeLabels.begin(); it != m_timeLabels.end();) {
            if (it.key() < first || it.key() > m_toMs)
                it = m_timeLabels.erase(it);
            else
                ++it;
        }
    }
}

void TrendPlot::drawCurve(QPainter& painter, TrendCurve curve) const {
    // Without antialiasing: a trend's lines are mostly level or steep, and
    // the rasteriser then draws a wide pen at a fraction of the cost. Points
    // that fall on the pixel row of both neighbours are left out: a level
    // run is drawn as one line.
    const QPen pen = curvePen(curve);
    QPolygon polygon;
    QVarLengthArray<QLine, 256> segments;
    for (const QList<QPointF>& line : m_lines[size_t(curve)]) {
        if (line.isEmpty())
            continue;
        polygon.clear();
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QPoint p(int(std::lround(xOf(line[i].x()))), int(std::lround(yOf(line[i].y()))));
            const qsizetype n = polygon.size();
            if (n >= 2 && polygon[n - 1].y() == p.y() && polygon[n - 2].y() == p.y())
                polygon[n - 1] = p;
            else if (n == 0 || polygon[n - 1] != p)
                polygon.append(p);
        }
        if (line.size() == 1) {
            // A point between two gaps: a dot.
            painter.setPen(Qt::NoPen);
            painter.setBrush(pen.color());
            painter.drawEllipse(polygon[0], 3, 3);
        } else if (pen.style() != Qt::SolidLine) {
            // A dashed curve in one piece, so that the dashes run on.
            painter.setPen(pen);
            painter.drawPolyline(polygon);
        } else {
            // A solid one as segments: a polyline's joins make the
            // rasteriser follow every turn of a noisy curve.
            for (qsizetype i = 1; i < polygon.size(); ++i)
                segments.append(QLine(polygon[i - 1], polygon[i]));
        }
    }
    if (!segments.isEmpty()) {
        QPen square = pen;
        square.setCapStyle(Qt::SquareCap);
        painter.setPen(square);
        painter.drawLines(segments.data(), int(segments.size()));
    }
}

void TrendPlot::paintEvent(QPaintEvent* event) {
    const qreal ratio = devicePixelRatioF();
    if (m_background.isNull() || m_background.devicePixelRatio() != ratio)
        drawBackground();
    QPainter painter(this);
    painter.setFont(font());
    // Around the plot area from the background image: value labels, unit,
    // legend, and the blank strip the time labels are drawn on.
    for (const QRect& r : QRegion(event->rect()) - m_plotArea)
        painter.drawPixmap(r.topLeft(), m_background,
                           QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
    // The plot area's ground, frame and value grid filled anew: cheaper than
    // copying them from the image, and cheaper as rectangles than as lines.
    const QRect area = m_plotArea;
    painter.fillRect(area.adjusted(1, 1, -1, -1), palette().color(QPalette::Base));
    for (int y : m_valueGridY)
        painter.fillRect(area.left() + 1, y, area.width() - 2, 1, GridColour);
    painter.fillRect(area.left(), area.top(), area.width(), 1, FrameColour);
    painter.fillRect(area.left(), area.bottom(), area.width(), 1, FrameColour);
    painter.fillRect(area.left(), area.top(), 1, area.height(), FrameColour);
    painter.fillRect(area.right(), area.top(), 1, area.height(), FrameColour);
    drawTimeAxis(painter);
    painter.setClipRect(m_plotArea.adjusted(1, 1, -1, -1));
    // The setpoint over the measured value.
    drawCurve(painter, TrendCurve::Measured);
    drawCurve(painter, TrendCurve::Setpoint);
}

void TrendPlot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
    emit resized();
}

void TrendPlot::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        m_timeLabels.clear();
        layOut();
        break;
    default:
        break;
    }
}

void TrendPlot::wheelEvent(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    emit zoomRequested(std::pow(0.8, steps), timeAt(event->position().x()));
    event->accept();
}

void TrendPlot::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragFromX = event->position().x();
    m_dragging = true;
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void TrendPlot::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const double pixels = event->position().x() - m_dragFromX;
    const auto byMs = qint64(-pixels / std::max(1, m_plotArea.width()) * double(m_toMs - m_fromMs));
    if (byMs != 0) {
        emit panRequested(byMs);
        m_dragFromX = event->position().x();
    }
    event->accept();
}

void TrendPlot::mouseReleaseEvent(QMouseEvent* event) {
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        unsetCursor();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TrendPlot::mouseDoubleClickEvent(QMouseEvent* event) {
    emit latestRequested();
    event->accept();
}
