// How the interface holds up on a dead line: ten controller windows polling
// ten running controllers on a line paced at 19200 baud
// (running_controllers.h), then every controller silent for a while (the
// simulator's fault commands on its standard input), then answering again.
//
// A zero-length timer on the interface thread, started again each time it
// runs, shows how long the thread is held: its longest delay is the longest
// time a key press or a click on STOP ALL waits, and the delays are also
// sampled at every millisecond of the silent time (what an input arriving at
// that moment would wait) for their 99th percentile. After the return, the
// time until every window has shown fresh values.
//
//   bench_dead_line [SECONDS] [--sim PATH]     (default 60 s of silence)
//
// --sim runs another kestravo-sim; a build of an older version of the
// program measures against the same simulator this way.
#include "common/monitor_test_main.h"
#include "running_controllers.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int WarmUpMs = 3000;
constexpr double TargetLongestMs = 600.0;
constexpr double TargetFreshMs = 10000.0;
// How long after the return the benchmark waits for fresh values at most.
constexpr int FreshLimitMs = 60000;

// A zero-length timer started again each time it runs. Between two runs the
// interface thread was held; every whole millisecond inside that gap is a
// moment an input could have arrived, and waited until the second run.
class ZeroTimerProbe : public QObject {
public:
    ZeroTimerProbe() {
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { ran(); });
        m_clock.start();
    }

    void start() {
        m_lastRunNs = m_clock.nsecsElapsed();
        m_recording = true;
        m_timer.start();
    }
    void stopRecording() { m_recording = false; }

    double longestMs() const { return double(m_longestNs) / 1e6; }
    // The delay an input arriving at a random moment waited, at the given
    // percentile of the moments sampled.
    double percentileMs(double p) const {
        if (m_delaysUs.empty())
            return 0.0;
        std::vector<int64_t> v = m_delaysUs;
        const size_t at = std::min(v.size() - 1, size_t(double(v.size()) * p / 100.0));
        std::nth_element(v.begin(), v.begin() + qsizetype(at), v.end());
        return double(v[at]) / 1000.0;
    }
    size_t moments() const { return m_delaysUs.size(); }

private:
    void ran() {
        const int64_t now = m_clock.nsecsElapsed();
        if (m_recording) {
            m_longestNs = std::max(m_longestNs, now - m_lastRunNs);
            // Every whole millisecond of the clock inside the gap.
            constexpr int64_t Ms = 1000000;
            for (int64_t t = (m_lastRunNs / Ms + 1) * Ms; t <= now; t += Ms)
                m_delaysUs.push_back((now - t) / 1000);
        }
        m_lastRunNs = now;
        m_timer.start();
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    int64_t m_lastRunNs = 0;
    int64_t m_longestNs = 0;
    bool m_recording = false;
    std::vector<int64_t> m_delaysUs;
};

void command(SimProcess& sim, const QString& line) {
    sim.process().write((line + '\n').toUtf8());
    sim.process().waitForBytesWritten(1000);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    MonitorApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QStringList arguments = QCoreApplication::arguments();
    const int seconds = RunningControllers::runSeconds(arguments);

    RunningControllers program;
    if (!program.start(RunningControllers::simProgram(arguments, KESTRAVO_SIM_PROGRAM)))
        return 1;
    const QList<ControllerWindow*> windows = program.main->controllerWindows();

    enum class Phase { WarmUp, Silent, Back, Done } phase = Phase::WarmUp;
    long silentTicks = 0;
    QElapsedTimer sinceReturn;
    std::vector<double> freshAtMs(size_t(windows.size()), -1.0);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        ControllerWindow* w = windows[i];
        QObject::connect(&w->session(), &ControllerSession::polled, [&, w, i] {
            if (phase == Phase::Silent)
                ++silentTicks;
            if (phase != Phase::Back || !w->session().readingsValid() || freshAtMs[size_t(i)] >= 0)
                return;
            freshAtMs[size_t(i)] = double(sinceReturn.nsecsElapsed()) / 1e6;
            if (std::all_of(freshAtMs.begin(), freshAtMs.end(), [](double t) { return t >= 0; })) {
                phase = Phase::Done;
                QCoreApplication::exit(0);
            }
        });
    }

    ZeroTimerProbe probe;
    QTimer::singleShot(WarmUpMs, Qt::PreciseTimer, &app, [&] {
        for (int a = 1; a <= RunningControllers::Count; ++a)
            command(program.sim, QStringLiteral("fault %1:silent").arg(a));
        phase = Phase::Silent;
        probe.start();
    });
    QTimer::singleShot(WarmUpMs + seconds * 1000, Qt::PreciseTimer, &app, [&] {
        probe.stopRecording();
        for (int a = 1; a <= RunningControllers::Count; ++a)
            command(program.sim, QStringLiteral("clear %1").arg(a));
        phase = Phase::Back;
        sinceReturn.start();
        QTimer::singleShot(FreshLimitMs, &app, [] { QCoreApplication::exit(0); });
    });
    app.exec();

    if (probe.moments() == 0) {
        std::fprintf(stderr, "bench_dead_line: nothing was measured\n");
        return 1;
    }
    std::printf("%d connected controller windows, their %d controllers on a line paced at %d "
                "baud silent for %d s\n",
                RunningControllers::Count, RunningControllers::Count, RunningControllers::Baud,
                seconds);
    std::printf("window ticks while silent: %ld, %.2f per second per window\n", silentTicks,
                double(silentTicks) / RunningControllers::Count / seconds);
    std::printf("zero-length timer on the interface thread while silent: longest delay %.0f ms "
                "(target: at most %.0f ms); an input at any moment waited at most %.0f ms in "
                "99 %% of them, %.0f ms in half (%zu moments, one a millisecond)\n",
                probe.longestMs(), TargetLongestMs, probe.percentileMs(99), probe.percentileMs(50),
                probe.moments());
    const double lastFresh = *std::max_element(freshAtMs.begin(), freshAtMs.end());
    const long freshCount =
        long(std::count_if(freshAtMs.begin(), freshAtMs.end(), [](double t) { return t >= 0; }));
    if (freshCount == RunningControllers::Count) {
        std::printf("every window showed fresh values %.1f s after the line returned (target: "
                    "within %.0f s); the first %.1f s after\n",
                    lastFresh / 1000.0, TargetFreshMs / 1000.0,
                    *std::min_element(freshAtMs.begin(), freshAtMs.end()) / 1000.0);
    } else {
        std::printf("only %ld of %d windows showed fresh values within %d s of the return "
                    "(target: all within %.0f s)\n",
                    freshCount, RunningControllers::Count, FreshLimitMs / 1000,
                    TargetFreshMs / 1000.0);
    }
    return 0;
}
