// The program as an operator runs it with ten running controllers
// (running_controllers.h: the main window, ten connected windows polling
// kestravo-sim on a line paced at 19200 baud), with a trend open for each
// window and the line monitor open: the process's CPU use, the GUI thread's
// CPU time per tick per window (polls, display, trends and monitor together,
// and the share of painting the trends and the monitor), and the memory of
// 24 hours of ten trends, computed from the series' layout and measured by
// filling ten series. Last, the redraw of one trend showing a whole 24-hour
// run. bench_controller_windows runs the same set-up without the trends and
// the monitor: the difference is what the views cost.
//
//   bench_line_views [SECONDS] [--sim PATH]     (default 60)
//
// The figures are printed beside their floors; nothing here passes or fails
// on timing.
#include "common/process_memory.h"
#include "core/monitor/line_monitor_models.h"
#include "running_controllers.h"
#include "ui/controller/controller_window.h"
#include "ui/main/application.h"
#include "ui/views/line_monitor_window.h"
#include "ui/views/trend_window.h"

#include <QAction>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

constexpr int WindowCount = RunningControllers::Count;
constexpr int WarmUpMs = 3000;
constexpr double FloorMsPerWindowTick = 1.0;
constexpr double FloorProcessPercent = 5.0;
constexpr double FloorTrendMemoryMiB = 50.0;
constexpr int PointsIn24Hours = 24 * 3600 * 1000 / ControllerSession::PollIntervalMs;

TrendReading syntheticReading(qint64 timeMs, int i) {
    TrendReading r;
    r.timeMs = timeMs;
    r.setpoint = int16_t(500 + (i / 400) % 2 * 200);
    if (i % 97 != 0)
        r.measured = int16_t(5000 + (i % 50));
    r.scale = {0, 1.0f, 0};
    r.unitsMode = 0;
    return r;
}

// The application with a stopwatch on the paint work of the views: a trend
// is a window of its own, so its update request covers painting and
// flushing it; the monitor is a dock inside the main window, so what counts
// for it is the paint events of its own widgets (the flush of the main
// window is left out).
class TimedApplication : public MonitorApplication {
public:
    using MonitorApplication::MonitorApplication;

    double trendPaintSeconds = 0;
    double monitorPaintSeconds = 0;

    bool notify(QObject* receiver, QEvent* event) override {
        double* sum = nullptr;
        if (event->type() == QEvent::UpdateRequest && qobject_cast<TrendWindow*>(receiver))
            sum = &trendPaintSeconds;
        else if (event->type() == QEvent::Paint && insideMonitor(receiver))
            sum = &monitorPaintSeconds;
        if (!sum)
            return MonitorApplication::notify(receiver, event);
        const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const bool done = MonitorApplication::notify(receiver, event);
        *sum += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
        return done;
    }

private:
    static bool insideMonitor(QObject* object) {
        for (; object; object = object->parent()) {
            if (qobject_cast<LineMonitorWindow*>(object))
                return true;
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const QStringList arguments = QCoreApplication::arguments();
    const int seconds = RunningControllers::runSeconds(arguments);

    RunningControllers program;
    if (!program.start(RunningControllers::simProgram(arguments, KESTRAVO_SIM_PROGRAM)))
        return 1;
    MainWindow* main = program.main.get();
    const QList<ControllerWindow*> windows = main->controllerWindows();
    TickCounter counter;
    counter.attach(windows);
    for (ControllerWindow* w : windows)
        TrendWindow::showFor(&w->session(), main);
    main->findChild<QAction*>(QStringLiteral("LineMonitorItem"))->trigger();
    auto* monitor = main->findChild<LineMonitorWindow*>();
    if (!monitor || !monitor->isVisible()) {
        std::fprintf(stderr, "bench_line_views: the line monitor did not open\n");
        return 1;
    }

    double thread0 = 0;
    double process0 = 0;
    qint64 memory0 = 0;
    QElapsedTimer wall;
    QTimer::singleShot(WarmUpMs, Qt::PreciseTimer, &app, [&] {
        counter.reset();
        app.trendPaintSeconds = 0;
        app.monitorPaintSeconds = 0;
        memory0 = residentKiB();
        thread0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        wall.start();
    });
    double threadCpu = 0;
    double processCpu = 0;
    double wallSeconds = 0;
    qint64 memoryRun = 0;
    QTimer::singleShot(WarmUpMs + seconds * 1000, Qt::PreciseTimer, &app, [&] {
        threadCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0;
        processCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0;
        wallSeconds = double(wall.nsecsElapsed()) / 1e9;
        memoryRun = residentKiB() - memory0;
        QCoreApplication::exit(0);
    });
    app.exec();

    if (counter.ticks == 0) {
        std::fprintf(stderr, "bench_line_views: no tick ran\n");
        return 1;
    }
    int trendPoints = 0;
    for (ControllerWindow* w : windows)
        trendPoints += TrendWindow::of(&w->session(), main)->series().size();
    const double msPerWindowTick = threadCpu * 1000.0 / double(counter.ticks);
    const double processPercent = processCpu / wallSeconds * 100.0;
    std::printf("controller windows: %d, trends: %d, line monitor open; run %.1f s, window ticks "
                "%ld, trend points %d, frames listed %d\n",
                WindowCount, WindowCount, wallSeconds, counter.ticks, trendPoints,
                monitor->frames()->rowCount());
    std::printf("GUI thread CPU per window per tick: %.3f ms (floor: at most %.1f ms)\n",
                msPerWindowTick, FloorMsPerWindowTick);
    std::printf("  of which painting the trends %.3f ms, painting the monitor %.3f ms\n",
                app.trendPaintSeconds * 1000.0 / double(counter.ticks),
                app.monitorPaintSeconds * 1000.0 / double(counter.ticks));
    std::printf("process CPU use: %.2f %% of one core (floor: under %.1f %%)\n", processPercent,
                FloorProcessPercent);
    std::printf("resident memory grown during the run: %lld KiB\n", memoryRun);

    // Memory of 24 hours of ten trends: computed from the layout, and
    // measured by filling ten series.
    const double computedMiB =
        double(TrendSeries::bytesFor(PointsIn24Hours)) * WindowCount / (1024.0 * 1024.0);
    const qint64 before = residentKiB();
    std::vector<std::unique_ptr<TrendSeries>> day;
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    for (int t = 0; t < WindowCount; ++t) {
        day.push_back(std::make_unique<TrendSeries>());
        for (int i = 0; i < PointsIn24Hours; ++i)
            day.back()->append(
                syntheticReading(start + qint64(i) * ControllerSession::PollIntervalMs, i));
    }
    const double measuredMiB = double(residentKiB() - before) / 1024.0;
    std::printf("24 h of ten trends (%d points each): computed %.1f MiB, measured %.1f MiB "
                "(floor: under %.0f MB)\n",
                PointsIn24Hours, computedMiB, measuredMiB, FloorTrendMemoryMiB);

    // One trend holding a whole day, then shown whole.
    ControllerWindow* first = windows.first();
    first->session().pollTimer()->stop();
    TrendWindow* trend = TrendWindow::of(&first->session(), main);
    trend->setPaused(true);
    for (int i = 0; i < PointsIn24Hours; ++i)
        emit first->session().polled(
            syntheticReading(start + qint64(i) * ControllerSession::PollIntervalMs, i));
    trend->setPaused(false);
    QElapsedTimer redraw;
    redraw.start();
    const double redraw0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const qint64 end = trend->series().timeAt(trend->series().size() - 1);
    trend->zoom(double(end - trend->series().timeAt(0)) /
                    double(trend->shownToMs() - trend->shownFromMs()),
                double(end));
    trend->repaint();
    std::printf("redraw of a trend showing 24 h (%d points): %.1f ms GUI thread CPU\n",
                trend->series().size(), (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - redraw0) * 1000.0);
    return 0;
}
