/*
 * Keeps a chart of one controller session's poll readings in a window of its own. Each `polled`
 * reading is appended to `m_series` by `record`, which asks for a throttled `redraw`. `redraw`
 * picks the span: it ends at the newest point while following, or is left wherever zoom and pan
 * put it. It then thins both curves to the plot's width, derives a value range and hands all of it
 * to the `TrendPlot`. Zoom and pan stop following, and Latest resumes it. Pause freezes the chart
 * while recording goes on, and the window outlives its session with the data it has.
 */
#include "ui/views/trend_window.h"

#include "core/session/controller_session.h"
#include "core/support/clock.h"
#include "core/support/error_boundary.h"
#include "core/support/file_chooser.h"
#include "core/support/file_write_error.h"
#include "ui/views/trend_plot.h"
#include "ui/widgets/one_line_status.h"

#include <QBuffer>
#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Zooming in stops at half a minute: a few ticks still make a line.
constexpr qint64 ShortestSpanMs = 30 * 1000;
// Zooming out stops at a week.
constexpr qint64 LongestSpanMs = 7LL * 24 * 3600 * 1000;

} // namespace

// Only the direct children of `parent` are searched, so there is one trend window per session and
// parent window. A null session or parent finds none.
TrendWindow* TrendWindow::of(const ControllerSession* session, const QWidget* parent) {
    if (!session || !parent)
        return nullptr;
    for (TrendWindow* trend : parent->findChildren<TrendWindow*>(Qt::FindDirectChildrenOnly)) {
        if (trend->source() == session)
            return trend;
    }
    return nullptr;
}

// An open window is reused and brought to the front. With `WA_DeleteOnClose` a closed window is
// deleted, so a later call builds a new one.
TrendWindow* TrendWindow::showFor(ControllerSession* session, QWidget* parent) {
    if (!session)
        return nullptr;
    TrendWindow* trend = of(session, parent);
    if (!trend)
        trend = new TrendWindow(session, parent);
    trend->show();
    trend->raise();
    trend->activateWindow();
    return trend;
}

TrendWindow::TrendWindow(ControllerSession* source, QWidget* parent)
    : QWidget(parent, Qt::Window), m_source(source) {
    setObjectName(QStringLiteral("TrendWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Kept apart from `m_source` because `sourceClosed` still needs the address for the title
    // after the session is gone.
    m_sourceTitle = QStringLiteral("address %1").arg(source->address());
    setWindowTitle(QStringLiteral("Trend of the controller at %1").arg(m_sourceTitle));

    m_plot = new TrendPlot(this);
    m_plot->setObjectName(QStringLiteral("TrendChart"));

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
    m_status = new OneLineStatus(this);
    m_status->setObjectName(QStringLiteral("TrendStatus"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_pauseButton);
    bar->addWidget(latest);
    bar->addWidget(csv);
    bar->addWidget(png);
    bar->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(m_plot, 1);
    layout->addWidget(m_status);

    connect(m_pauseButton, &QToolButton::toggled, this, &TrendWindow::setPaused);
    connect(latest, &QToolButton::clicked, this, &TrendWindow::followLatest);
    // `savePng` throws `FileWriteError` when the image cannot be encoded, so both file commands
    // are wrapped in `guarded` rather than connected as plain slots.
    connect(csv, &QToolButton::clicked, this, [this] { guarded([this] { exportCsv(); }); });
    connect(png, &QToolButton::clicked, this, [this] { guarded([this] { savePng(); }); });
    connect(m_plot, &TrendPlot::zoomRequested, this, &TrendWindow::zoom);
    connect(m_plot, &TrendPlot::panRequested, this, &TrendWindow::pan);
    connect(m_plot, &TrendPlot::latestRequested, this, &TrendWindow::followLatest);
    // Thinning depends on the plot's width, so a new size needs new lines. A hidden or minimized
    // window skips this and catches up when shown.
    connect(m_plot, &TrendPlot::resized, this, [this] {
        if (isShowing())
            redraw();
    });

    // Taken from the session before any poll, so that even an empty chart has its unit and full
    // scale.
    m_series.adoptUnits(source->trendReading());
    m_redrawTimer.setSingleShot(true);
    connect(&m_redrawTimer, &QTimer::timeout, this, &TrendWindow::redraw);
    connect(source, &ControllerSession::polled, this, &TrendWindow::record);
    connect(source, &ControllerSession::pollingEnded, this, &TrendWindow::recordGap);
    // Removal and destruction both lead to `sourceClosed`. If both arrive, the second finds
    // `m_source` null and only refreshes the title and status.
    connect(source, &ControllerSession::removed, this, &TrendWindow::sourceClosed);
    connect(source, &QObject::destroyed, this, &TrendWindow::sourceClosed);

    resize(720, 420);
    // Gives the plot a span and value range before the window is first shown.
    redraw();
}

void TrendWindow::record(const TrendReading& reading) {
    m_series.append(reading);
    // A chart nobody sees is drawn when it is shown again, a paused one when
    // it goes on; a point outside the span shown changes only the count.
    if (m_paused || !isShowing())
        return;
    // While following, every new point moves the span and needs a redraw. Otherwise only a point
    // inside the span shown changes the picture.
    if (m_follow || (reading.timeMs >= m_fromMs && reading.timeMs <= m_toMs))
        scheduleRedraw();
    else
        refreshStatus();
}

void TrendWindow::scheduleRedraw() {
    // New points are drawn at most every RedrawIntervalMs: drawing a chart
    // of ten minutes costs more than the poll that brought the point.
    if (m_redrawTimer.isActive())
        return;
    // Before the first redraw the clock is invalid and counts as a full interval, so the first
    // point is drawn at once. Suppose the interval were 500 ms: a point 200 ms after the last
    // redraw would start the timer for the remaining 300 ms.
    const qint64 since = m_sinceRedraw.isValid() ? m_sinceRedraw.elapsed() : RedrawIntervalMs;
    if (since >= RedrawIntervalMs)
        redraw();
    else
        m_redrawTimer.start(int(RedrawIntervalMs - since));
}

bool TrendWindow::isShowing() const {
    // A minimized window still counts as visible to Qt but is not drawn.
    return isVisible() && !isMinimized();
}

void TrendWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    redraw();
}

void TrendWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Points recorded while minimized were not drawn, so the chart is brought up to date on
    // restore.
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        redraw();
}

void TrendWindow::recordGap() {
    // The gap is stamped with the current clock time, so the line breaks where polling stopped
    // instead of joining across the pause.
    m_series.appendGap(currentClock().msecsSinceEpoch());
    if (!m_paused && isShowing())
        redraw();
}

void TrendWindow::sourceClosed() {
    if (ControllerSession* session = m_source.data())
        disconnect(session, nullptr, this, nullptr);
    m_source = nullptr;
    setWindowTitle(
        QStringLiteral("Trend of the controller at %1 (window closed)").arg(m_sourceTitle));
    refreshStatus();
}

// The time under the pointer keeps its place in the window. For example, span 600000 from 0,
// `atMs` 150000 and factor 0.8 (one wheel notch) give a new span of 480000 and a ratio of 0.25.
// That yields a span from 30000 to 510000. The new span is clamped between half a minute and a
// week.
void TrendWindow::zoom(double factor, double atMs) {
    const double span = double(m_toMs - m_fromMs);
    const double newSpan = std::clamp(span * factor, double(ShortestSpanMs), double(LongestSpanMs));
    const double ratio = span > 0 ? (atMs - double(m_fromMs)) / span : 1.0;
    m_fromMs = qint64(atMs - newSpan * std::clamp(ratio, 0.0, 1.0));
    m_toMs = m_fromMs + qint64(newSpan);
    m_spanMs = m_toMs - m_fromMs;
    m_follow = false;
    redraw();
}

// Moves the span without changing its length.
void TrendWindow::pan(qint64 byMs) {
    m_fromMs += byMs;
    m_toMs += byMs;
    m_follow = false;
    redraw();
}

void TrendWindow::followLatest() {
    m_spanMs = DefaultSpanMs;
    m_follow = true;
    redraw();
}

void TrendWindow::setPaused(bool paused) {
    // A direct call with a new state only sets the button. Its `toggled` signal calls back with a
    // matching state, so the body runs once either way.
    if (m_pauseButton->isChecked() != paused) {
        m_pauseButton->setChecked(paused); // comes back here through toggled
        return;
    }
    m_paused = paused;
    redraw();
}

void TrendWindow::redraw() {
    m_redrawTimer.stop();
    m_sinceRedraw.start();
    // While following, the span ends at the newest point, or at the present time if nothing is
    // recorded. A paused chart keeps its span.
    if (m_follow && !m_paused) {
        m_toMs = m_series.isEmpty() ? currentClock().msecsSinceEpoch()
                                    : m_series.timeAt(m_series.size() - 1);
        m_fromMs = m_toMs - m_spanMs;
    }
    m_plot->setTimeSpan(m_fromMs, m_toMs);

    // At most two points per pixel column of the plot.
    const int columns = std::clamp(m_plot->plotArea().width(), 100, 8000);
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (TrendCurve curve : {TrendCurve::Setpoint, TrendCurve::Measured}) {
        std::vector<QList<QPointF>> lines = m_series.polylines(curve, m_fromMs, m_toMs, columns);
        for (const QList<QPointF>& line : lines) {
            for (const QPointF& p : line) {
                // Only points inside the span count towards the value range.
                if (p.x() >= double(m_fromMs) && p.x() <= double(m_toMs)) {
                    low = std::min(low, p.y());
                    high = std::max(high, p.y());
                }
            }
        }
        m_plot->setLines(curve, std::move(lines));
    }

    // The value axis spans at least 5 % of full scale, so that a steady
    // value does not show its last digit's noise as a landscape.
    const double fullScale = std::abs(m_series.fullScale().value_or(100.0));
    // Nothing in view: the axis shows zero to full scale.
    if (!std::isfinite(low)) {
        low = 0;
        high = fullScale;
    }
    const double minimumSpan = std::max(fullScale * 0.05, 1e-6);
    if (high - low < minimumSpan) {
        const double middle = (high + low) / 2;
        low = middle - minimumSpan / 2;
        high = middle + minimumSpan / 2;
    }
    const double margin = (high - low) * 0.05;
    m_plot->setValueRange(low - margin, high + margin);
    m_plot->setUnit(m_series.unitText());
    refreshStatus();
}

const std::vector<QList<QPointF>>& TrendWindow::drawnLines(TrendCurve curve) const {
    return m_plot->lines(curve);
}

QString TrendWindow::statusText() const {
    return m_status->text();
}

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
    // An empty name means the operator cancelled the dialog.
    if (name.isEmpty())
        return;
    // Only the points of the span shown are written.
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
    // The image is encoded in memory first, so a failed encoding throws before the file is
    // touched, and the file is then written in one piece.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!m_plot->grab().save(&buffer, "PNG"))
        throw FileWriteError(name);
    writeWholeFile(name, bytes);
}
