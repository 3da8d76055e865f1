/*
 * Charts the setpoint and measured value that one controller window polls, over time, in a
 * top-level window. Each reading goes into m_series, and redraw rebuilds the chart from it. It
 * asks the series for the polylines of the shown time range at about the plot's pixel width, puts
 * multi-point polylines into pooled QLineSeries and lone points into one scatter series per curve,
 * and then fits the value axis. Redraws are throttled by a single-shot timer and skipped while the
 * window is paused, hidden or minimised; showEvent and changeEvent catch up. The range follows the
 * newest point until a zoom or pan clears m_follow, and followLatest sets it again.
 */
#include "dialogs/trend_window.h"

#include "controller/controller_window.h"
#include "support/clock.h"
#include "support/error_boundary.h"
#include "support/file_chooser.h"
#include "support/file_write_error.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QToolButton>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Zooming in stops at half a minute: a few ticks still make a line.
constexpr qint64 ShortestSpanMs = 30 * 1000;
// Zooming out stops at a week.
constexpr qint64 LongestSpanMs = 7LL * 24 * 3600 * 1000;

// Each curve's lines and dots share its colour, so a lone point matches the line it belongs to.
const QColor SetpointColour(0, 0, 200);
const QColor MeasuredColour(0, 140, 0);

// The chart with the mouse: the wheel zooms the time axis around the
// pointer, a drag moves it, a double click goes back to the newest point.
class TrendChartView : public QChartView {
public:
    TrendChartView(QChart* chart, TrendWindow* trend) : QChartView(chart), m_trend(trend) {
        setRenderHint(QPainter::Antialiasing);
        // NoDrag keeps QGraphicsView from rubber-banding or scrolling, so the left button is left
        // to this view's own panning.
        setDragMode(QGraphicsView::NoDrag);
    }

protected:
    void wheelEvent(QWheelEvent* event) override {
        // A notch is usually 120 units, so steps is ±1 per notch and fractional on fine-grained
        // wheels; 0.8^1 shrinks the span to 80 % on a notch up (positive y), and 0.8^-1 grows it
        // to 125 % on a notch down.
        const double steps = event->angleDelta().y() / 120.0;
        if (steps == 0)
            return;
        // The time under the pointer, in ms since the epoch, keeps its place on the axis while the
        // span changes.
        const double at = chart()->mapToValue(event->position()).x();
        m_trend->zoom(std::pow(0.8, steps), at);
        event->accept();
    }
    void mousePressEvent(QMouseEvent* event) override {
        // Only the left button pans; other buttons go on to QChartView.
        if (event->button() == Qt::LeftButton) {
            m_dragFrom = event->position().x();
            m_dragging = true;
            setCursor(Qt::ClosedHandCursor);
            event->accept();
            return;
        }
        QChartView::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!m_dragging) {
            QChartView::mouseMoveEvent(event);
            return;
        }
        // Pixels become time by their share of the plot width: dragging 100 px right on a 500 px
        // plot showing 10 minutes gives byMs = -100/500 × 600000 = -120000, so the view moves 2
        // minutes earlier and the data follows the pointer.
        const double width = chart()->plotArea().width();
        if (width > 0) {
            const double pixels = event->position().x() - m_dragFrom;
            const double span = double(m_trend->shownToMs() - m_trend->shownFromMs());
            const auto byMs = qint64(-pixels / width * span);
            // The start point moves only when at least a whole millisecond was panned, so on a
            // very short span tiny moves add up instead of being truncated away.
            if (byMs != 0) {
                m_trend->pan(byMs);
                m_dragFrom = event->position().x();
            }
        }
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (m_dragging && event->button() == Qt::LeftButton) {
            m_dragging = false;
            unsetCursor();
            event->accept();
            return;
        }
        QChartView::mouseReleaseEvent(event);
    }
    // Any button's double click returns to following, as the Latest button does.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        m_trend->followLatest();
        event->accept();
    }

private:
    TrendWindow* m_trend;
    double m_dragFrom = 0;
    bool m_dragging = false;
};

// Any curve other than Setpoint is named as the measured value.
QString curveName(TrendCurve curve) {
    return curve == TrendCurve::Setpoint ? QStringLiteral("Setpoint")
                                         : QStringLiteral("Measured value");
}

} // namespace

// Null for a null controller or parent; otherwise the first direct child of parent whose source is
// w, so trend windows under other parents are not found.
TrendWindow* TrendWindow::of(const ControllerWindow* w, const QWidget* parent) {
    if (!w || !parent)
        return nullptr;
    for (TrendWindow* trend : parent->findChildren<TrendWindow*>(Qt::FindDirectChildrenOnly)) {
        if (trend->source() == w)
            return trend;
    }
    return nullptr;
}

// Reuses the window that of finds for this parent before making a new one, and brings it to the
// front either way.
TrendWindow* TrendWindow::showFor(ControllerWindow* w, QWidget* parent) {
    if (!w)
        return nullptr;
    TrendWindow* trend = of(w, parent);
    if (!trend)
        trend = new TrendWindow(w, parent);
    trend->show();
    trend->raise();
    trend->activateWindow();
    return trend;
}

TrendWindow::TrendWindow(ControllerWindow* source, QWidget* parent)
    : QWidget(parent, Qt::Window), m_source(source) {
    setObjectName(QStringLiteral("TrendWindow"));
    // Closing deletes the window and its recorded series; the next showFor starts a new, empty
    // recording.
    setAttribute(Qt::WA_DeleteOnClose);
    // Kept as text so the title can still name the controller after the source window is gone.
    m_sourceTitle = QStringLiteral("address %1").arg(source->ModbusAddress);
    setWindowTitle(QStringLiteral("Trend of the controller at %1").arg(m_sourceTitle));

    m_chart = new QChart;
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_timeAxis = new QDateTimeAxis(m_chart);
    m_timeAxis->setTickCount(6);
    m_valueAxis = new QValueAxis(m_chart);
    m_valueAxis->setLabelFormat(QStringLiteral("%.4g"));
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);
    // A one-point polyline cannot be drawn as a line, so each curve gets a scatter series for lone
    // points, with its legend marker hidden so the legend lists only the lines.
    for (TrendCurve curve : {TrendCurve::Setpoint, TrendCurve::Measured}) {
        auto* dots = new QScatterSeries;
        m_chart->addSeries(dots);
        dots->attachAxis(m_timeAxis);
        dots->attachAxis(m_valueAxis);
        dots->setMarkerSize(5);
        const QColor colour = curve == TrendCurve::Setpoint ? SetpointColour : MeasuredColour;
        dots->setColor(colour);
        dots->setBorderColor(colour);
        for (QLegendMarker* marker : m_chart->legend()->markers(dots))
            marker->setVisible(false);
        m_dots[size_t(curve)] = dots;
    }

    // Drawn in the order made: the setpoint over the measured value.
    addLine(TrendCurve::Measured);
    addLine(TrendCurve::Setpoint);

    m_view = new TrendChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("TrendChart"));

    const auto button = [this](const char* name, const QString& text, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(tip);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    m_pauseButton = button("PauseButton", QStringLiteral("Pause"),
                           QStringLiteral("Freeze the chart (recording goes on)"));
    m_pauseButton->setCheckable(true);
    auto* latest = button("LatestButton", QStringLiteral("Latest"),
                          QStringLiteral("Show the last 10 minutes and follow the newest point "
                                         "(also a double click on the chart)"));
    auto* csv = button("ExportCsvButton", QStringLiteral("Export CSV..."),
                       QStringLiteral("Save the data shown as CSV"));
    auto* png = button("SavePngButton", QStringLiteral("Save PNG..."),
                       QStringLiteral("Save the chart as a PNG image"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("TrendStatus"));
    m_status->setWordWrap(true);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_pauseButton);
    bar->addWidget(latest);
    bar->addWidget(csv);
    bar->addWidget(png);
    bar->addSpacing(12);
    bar->addWidget(m_status, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);

    // The button's toggled signal is the one path that changes m_paused (see setPaused).
    connect(m_pauseButton, &QToolButton::toggled, this, &TrendWindow::setPaused);
    connect(latest, &QToolButton::clicked, this, &TrendWindow::followLatest);
    connect(csv, &QToolButton::clicked, this, [this] { guarded([this] { exportCsv(); }); });
    connect(png, &QToolButton::clicked, this, [this] { guarded([this] { savePng(); }); });

    m_series.adoptUnits(source->trendReading());
    // Single-shot: scheduleRedraw starts it only for the time left until the next redraw is due.
    m_redrawTimer.setSingleShot(true);
    connect(&m_redrawTimer, &QTimer::timeout, this, &TrendWindow::redraw);
    // polled feeds each reading to record and pollingEnded marks a gap; both removed and destroyed
    // detach the window, which keeps its data.
    connect(source, &ControllerWindow::polled, this, &TrendWindow::record);
    connect(source, &ControllerWindow::pollingEnded, this, &TrendWindow::recordGap);
    connect(source, &ControllerWindow::removed, this, &TrendWindow::sourceClosed);
    connect(source, &QObject::destroyed, this, &TrendWindow::sourceClosed);

    resize(720, 420);
    // Draws the empty axes and the no-poll status before the first reading arrives.
    redraw();
}

// Every reading is stored, even while paused, hidden or minimised; only drawing waits.
void TrendWindow::record(const TrendReading& reading) {
    m_series.append(reading);
    // A chart nobody sees is drawn when it is shown again.
    if (m_paused || !isVisible() || isMinimized())
        return;
    // A reading outside a fixed view changes only the point count, so the status is refreshed
    // without redrawing the chart.
    if (m_follow || (reading.timeMs >= m_fromMs && reading.timeMs <= m_toMs))
        scheduleRedraw();
    else
        refreshStatus();
}

// If the timer is running, that pending redraw will read the series when it fires. Otherwise, with
// the last redraw made 300 ms ago, the timer is started for RedrawIntervalMs − 300; an invalid
// m_sinceRedraw counts as a full interval.
void TrendWindow::scheduleRedraw() {
    // New points are drawn at most every RedrawIntervalMs: a chart is far
    // dearer to draw than a poll is to make.
    if (m_redrawTimer.isActive())
        return;
    const qint64 since = m_sinceRedraw.isValid() ? m_sinceRedraw.elapsed() : RedrawIntervalMs;
    if (since >= RedrawIntervalMs)
        redraw();
    else
        m_redrawTimer.start(int(RedrawIntervalMs - since));
}

// Catches up with readings that record stored without drawing while the window was hidden.
void TrendWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    redraw();
}

// Restoring from minimised draws what arrived meanwhile.
void TrendWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        redraw();
}

// The gap is stamped with the clock's current time; it is drawn at once, without the throttle,
// unless paused.
void TrendWindow::recordGap() {
    m_series.appendGap(currentClock().now().toMSecsSinceEpoch());
    if (!m_paused)
        redraw();
}

// Runs for both removed and destroyed, so it may run twice; the second time m_source is already
// null and the disconnect is skipped.
void TrendWindow::sourceClosed() {
    if (ControllerWindow* w = m_source.data())
        disconnect(w, nullptr, this, nullptr);
    m_source = nullptr;
    setWindowTitle(
        QStringLiteral("Trend of the controller at %1 (window closed)").arg(m_sourceTitle));
    refreshStatus();
}

// Example: span 600000 ms, factor 0.8, pointer three quarters along: newSpan 480000, ratio 0.75,
// from = at − 360000, so the pointer's time keeps its three-quarter place. The span is held to 30
// s..a week, a pointer outside the plot is clamped to the nearer edge, and a zero span anchors at
// the right end.
void TrendWindow::zoom(double factor, double atMs) {
    const double span = double(m_toMs - m_fromMs);
    const double newSpan = std::clamp(span * factor, double(ShortestSpanMs), double(LongestSpanMs));
    const double ratio = span > 0 ? (atMs - double(m_fromMs)) / span : 1.0;
    m_fromMs = qint64(atMs - newSpan * std::clamp(ratio, 0.0, 1.0));
    m_toMs = m_fromMs + qint64(newSpan);
    m_spanMs = m_toMs - m_fromMs;
    // Without this, the next redraw would snap the range back to the newest point.
    m_follow = false;
    redraw();
}

// The span stays the same and nothing limits how far the view moves, even past the recorded data.
void TrendWindow::pan(qint64 byMs) {
    m_fromMs += byMs;
    m_toMs += byMs;
    m_follow = false;
    redraw();
}

// The range is recomputed in redraw; while paused, redraw does not follow, so the jump waits until
// pause ends.
void TrendWindow::followLatest() {
    m_spanMs = DefaultSpanMs;
    m_follow = true;
    redraw();
}

// A direct call whose value the button does not show only sets the button; its toggled signal
// calls back with the same value, and that second call changes m_paused and redraws.
void TrendWindow::setPaused(bool paused) {
    if (m_pauseButton->isChecked() != paused) {
        m_pauseButton->setChecked(paused); // comes back here through toggled
        return;
    }
    m_paused = paused;
    redraw();
}

// The plot width in pixels, used as the resolution for polylines; held to 200..4000 so a chart not
// yet laid out (width 0) still gets 200.
int TrendWindow::plotWidth() const {
    return std::clamp(int(m_chart->plotArea().width()), 200, 4000);
}

// Adds one more line series to the curve's pool; only the pool's first series keeps a legend
// marker, so each curve appears once in the legend.
QLineSeries* TrendWindow::addLine(TrendCurve curve) {
    auto& pool = m_lines[size_t(curve)];
    auto* series = new QLineSeries;
    m_chart->addSeries(series);
    series->attachAxis(m_timeAxis);
    series->attachAxis(m_valueAxis);
    // The setpoint dashed, so that the measured value beneath it shows where
    // the two agree.
    QPen pen(curve == TrendCurve::Setpoint ? SetpointColour : MeasuredColour, 2);
    if (curve == TrendCurve::Setpoint)
        pen.setStyle(Qt::DashLine);
    series->setPen(pen);
    // The legend names each curve once, by its first polyline.
    if (!pool.empty()) {
        for (QLegendMarker* marker : m_chart->legend()->markers(series))
            marker->setVisible(false);
    }
    pool.push_back(series);
    return series;
}

void TrendWindow::redraw() {
    // Stopping the timer absorbs a pending throttled redraw, and restarting m_sinceRedraw makes
    // scheduleRedraw measure from now.
    m_redrawTimer.stop();
    m_sinceRedraw.start();
    // While following, the range ends at the newest reading (or at the clock's now, with none) and
    // spans m_spanMs; otherwise the stored range is kept.
    if (m_follow && !m_paused) {
        m_toMs = m_series.isEmpty() ? currentClock().now().toMSecsSinceEpoch()
                                    : m_series.timeAt(m_series.size() - 1);
        m_fromMs = m_toMs - m_spanMs;
    }
    m_timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(m_fromMs),
                         QDateTime::fromMSecsSinceEpoch(m_toMs));
    const qint64 span = m_toMs - m_fromMs;
    // A span over 2 days shows day and month, over 20 minutes shows hours and minutes, and
    // anything shorter shows seconds.
    const QString format = span > 2LL * 24 * 3600 * 1000 ? QStringLiteral("dd.MM. HH:mm")
                           : span > 20LL * 60 * 1000     ? QStringLiteral("HH:mm")
                                                         : QStringLiteral("HH:mm:ss");
    if (m_timeAxis->format() != format)
        m_timeAxis->setFormat(format);

    const QString unit = m_series.unitText();
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    // Polylines go into the pool in order: the i-th polyline replaces the i-th series, the pool
    // grows on demand and never shrinks, and leftover series are emptied. With 3 polylines and 5
    // series, series 3 and 4 are cleared.
    for (TrendCurve curve : {TrendCurve::Setpoint, TrendCurve::Measured}) {
        auto& pool = m_lines[size_t(curve)];
        size_t used = 0;
        QList<QPointF> dots;
        for (const QList<QPointF>& line :
             m_series.polylines(curve, m_fromMs, m_toMs, plotWidth())) {
            for (const QPointF& p : line) {
                // Points outside the shown range, if polylines returns any, do not stretch the
                // value axis.
                if (p.x() >= double(m_fromMs) && p.x() <= double(m_toMs)) {
                    low = std::min(low, p.y());
                    high = std::max(high, p.y());
                }
            }
            if (line.size() == 1) {
                dots << line.first();
                continue;
            }
            if (used == pool.size()) {
                addLine(curve);
            }
            pool[used++]->replace(line);
        }
        for (size_t i = used; i < pool.size(); ++i) {
            if (pool[i]->count() > 0)
                pool[i]->clear();
        }
        // Replacing points relays out the chart: only when they change.
        if (!dots.isEmpty() || m_dots[size_t(curve)]->count() > 0)
            m_dots[size_t(curve)]->replace(dots);
        const QString name = QStringLiteral("%1 (%2)").arg(curveName(curve), unit);
        // Each pool holds at least the series the constructor added, so front() exists; the name
        // is set on that series alone, since only it has a legend marker.
        if (pool.front()->name() != name)
            pool.front()->setName(name);
    }

    // The value axis spans at least 5 % of full scale, so that a steady
    // value does not show its last digit's noise as a landscape.
    const double fullScale = std::abs(m_series.fullScale().value_or(100.0));
    // With no point in range, the axis shows 0 up to full scale.
    if (!std::isfinite(low)) {
        low = 0;
        high = fullScale;
    }
    // Example: full scale 100 gives a minimum span of 5, so a steady 42 becomes 39.5..44.5, then
    // 39.25..44.75 after the 5 % margin. The 1e-6 floor keeps a zero full scale from giving a zero
    // range.
    const double minimumSpan = std::max(fullScale * 0.05, 1e-6);
    if (high - low < minimumSpan) {
        const double middle = (high + low) / 2;
        low = middle - minimumSpan / 2;
        high = middle + minimumSpan / 2;
    }
    const double margin = (high - low) * 0.05;
    low -= margin;
    high += margin;
    // The raw range is compared, not the axis range, because applyNiceNumbers rounds the axis;
    // comparing with the rounded range would reapply it on every redraw.
    if (low != m_valueLow || high != m_valueHigh) {
        m_valueLow = low;
        m_valueHigh = high;
        m_valueAxis->setRange(low, high);
        m_valueAxis->applyNiceNumbers();
    }
    if (m_valueAxis->titleText() != unit)
        m_valueAxis->setTitleText(unit);
    refreshStatus();
}

// The chart's current drawing per curve: each non-empty line series, then each dot as a one-point
// list.
std::vector<QList<QPointF>> TrendWindow::drawnLines(TrendCurve curve) const {
    std::vector<QList<QPointF>> lines;
    for (const QLineSeries* series : m_lines[size_t(curve)]) {
        if (series->count() > 0)
            lines.push_back(series->points());
    }
    for (const QPointF& dot : m_dots[size_t(curve)]->points())
        lines.push_back({dot});
    return lines;
}

QString TrendWindow::statusText() const {
    return m_status->text();
}

// Parts are joined by a middle dot; the paused state is shown instead of the not-following note.
void TrendWindow::refreshStatus() {
    QStringList parts;
    if (!m_source)
        parts << QStringLiteral("The controller window was closed: this trend no longer "
                                "follows it.");
    if (m_series.isEmpty()) {
        parts << QStringLiteral("No poll yet: the trend records from now on while its "
                                "controller window is connected.");
    } else {
        parts << QStringLiteral("%1 points since %2")
                     .arg(m_series.size())
                     .arg(QDateTime::fromMSecsSinceEpoch(m_series.timeAt(0))
                              .toString(QStringLiteral("dd.MM. HH:mm:ss")));
    }
    if (m_paused)
        parts << QStringLiteral("paused");
    else if (!m_follow)
        parts << QStringLiteral("not following (Latest goes back)");
    m_status->setText(parts.join(QStringLiteral(" \u00b7 ")));
}

void TrendWindow::exportCsv() {
    // What is saved is the chart brought up to date.
    if (m_redrawTimer.isActive())
        redraw();
    const QString name = fileChooser().saveFileName(QStringLiteral("Export Trend Data"),
                                                    QStringLiteral("CSV files|*.csv|All files|*.*"),
                                                    QStringLiteral("csv"));
    // An empty name means the file chooser was cancelled.
    if (name.isEmpty())
        return;
    writeWholeFile(name, m_series.csv(m_fromMs, m_toMs).toUtf8());
}

void TrendWindow::savePng() {
    // What is saved is the chart brought up to date.
    if (m_redrawTimer.isActive())
        redraw();
    const QString name = fileChooser().saveFileName(
        QStringLiteral("Save Chart Image"), QStringLiteral("PNG images|*.png|All files|*.*"),
        QStringLiteral("png"));
    if (name.isEmpty())
        return;
    // The image is encoded into memory first, so a failed encoding throws FileWriteError before
    // the file is written.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!m_view->grab().save(&buffer, "PNG"))
        throw FileWriteError(name);
    writeWholeFile(name, bytes);
}
