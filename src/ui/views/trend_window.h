#pragma once

#include "core/trends/trend_series.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <vector>

class ControllerSession;
class QToolButton;
class OneLineStatus;
class TrendPlot;

// A live trend of one controller window: its setpoint and measured value
// over time in the units the window shows, from the window's own polling
// (nothing is added to the line). It records from the moment it opens for as
// long as it is open, the whole run within the series' bound; the chart
// shows the last 10 minutes and follows the newest point until the operator
// zooms (mouse wheel) or pans (drag); "Latest" goes back to following. The
// chart takes new points in view every 3 s at most, and none while the trend
// is hidden; zooming and panning redraw it at once.
// Pause freezes the chart while recording goes on. The data shown can be
// exported as CSV and the chart saved as a PNG image.
//
// A window of its own above the main window, one per controller window at
// most. When its controller window closes, the trend stays with what it
// recorded and says that it no longer follows the window.
class TrendWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 DefaultSpanMs = 10 * 60 * 1000;
    static constexpr qint64 RedrawIntervalMs = 3000;

    // The trend of a controller window's session, created (as a child window
    // of parent) if it has none yet; shown and raised.
    static TrendWindow* showFor(ControllerSession* session, QWidget* parent);
    // The open trend of the session, or nullptr.
    static TrendWindow* of(const ControllerSession* session, const QWidget* parent);

    TrendWindow(ControllerSession* source, QWidget* parent);

    // The session of the controller window followed; null once the window
    // has closed.
    ControllerSession* source() const { return m_source; }
    const TrendSeries& series() const { return m_series; }

    // The time span shown, in milliseconds since the epoch.
    qint64 shownFromMs() const { return m_fromMs; }
    qint64 shownToMs() const { return m_toMs; }
    bool followsLatest() const { return m_follow; }
    bool isPaused() const { return m_paused; }

    // What the mouse does: zoom the time axis by factor (below 1 zooms in)
    // around the time atMs, and move it by a span.
    void zoom(double factor, double atMs);
    void pan(qint64 byMs);
    // Back to the newest point with the default span.
    void followLatest();
    void setPaused(bool paused);

    // The shown data as CSV and the chart as a PNG image, into files chosen
    // by the operator.
    void exportCsv();
    void savePng();

    // The curves as drawn: each polyline of a curve (a gap starts a new one;
    // a point between two gaps is drawn as a dot).
    const std::vector<QList<QPointF>>& drawnLines(TrendCurve curve) const;
    QString statusText() const;
    TrendPlot* plot() const { return m_plot; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void record(const TrendReading& reading);
    void recordGap();
    void sourceClosed();
    bool isShowing() const;
    void scheduleRedraw();
    void redraw();
    void refreshStatus();

    QPointer<ControllerSession> m_source;
    TrendSeries m_series;
    TrendPlot* m_plot;
    QToolButton* m_pauseButton;
    OneLineStatus* m_status;
    qint64 m_fromMs = 0;
    qint64 m_toMs = 0;
    qint64 m_spanMs = DefaultSpanMs;
    bool m_follow = true;
    bool m_paused = false;
    QString m_sourceTitle;
    QTimer m_redrawTimer;
    QElapsedTimer m_sinceRedraw;
};
