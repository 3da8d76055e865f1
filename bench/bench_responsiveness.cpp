// How responsive the interface stays while ten controller windows poll ten
// running controllers on a line paced at 19200 baud (running_controllers.h):
// the share of the time the interface thread is busy inside an event (a poll
// tick with its transactions, the command-state refresh, painting) and so
// cannot take the operator's input, and how late a 10 ms probe timer runs,
// as a key press or a repaint would wait.
//
//   bench_responsiveness [SECONDS] [--sim PATH]     (default 60 s)
//
// --sim runs another kestravo-sim: a build of an older version of the
// program measures against the same paced simulator this way.
#include "common/monitor_test_main.h"
#include "running_controllers.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int ProbeMs = 10;
constexpr int WarmUpMs = 3000;
constexpr double TargetP99Ms = 40.0;
constexpr double TargetBusyPercent = 20.0;
// The bytes one tick puts on the wire: identification 4 + 13, totalizer
// state 5 + 5, readings 8 + 13.
constexpr int BytesPerTick = 48;

// The program's application object, timing every event it delivers: the
// time spent from the start of an outermost event to its end is time the
// interface thread is busy.
class TimedApplication : public MonitorApplication {
public:
    TimedApplication(int& argc, char** argv) : MonitorApplication(argc, argv) { m_clock.start(); }

    bool notify(QObject* receiver, QEvent* event) override {
        if (m_depth++ == 0)
            m_eventStart = m_clock.nsecsElapsed();
        const bool result = MonitorApplication::notify(receiver, event);
        if (--m_depth == 0 && m_counting)
            m_busyNs += m_clock.nsecsElapsed() - m_eventStart;
        return result;
    }

    void startCounting() {
        m_busyNs = 0;
        m_counting = true;
    }
    void stopCounting() { m_counting = false; }
    double busyMs() const { return double(m_busyNs) / 1e6; }

private:
    QElapsedTimer m_clock;
    qint64 m_eventStart = 0;
    qint64 m_busyNs = 0;
    int m_depth = 0;
    bool m_counting = false;
};

// A 10 ms single-shot timer, armed again each time it runs; records how much
// later than due each run came.
class Probe : public QObject {
public:
    std::vector<double> lateMs;

    void start() {
        m_clock.start();
        arm();
    }
    void stop() { m_stopped = true; }

private:
    void arm() {
        m_due = m_clock.nsecsElapsed() + qint64(ProbeMs) * 1000000;
        QTimer::singleShot(ProbeMs, Qt::PreciseTimer, this, [this] {
            if (m_stopped)
                return;
            lateMs.push_back(double(std::max<qint64>(0, m_clock.nsecsElapsed() - m_due)) / 1e6);
            arm();
        });
    }

    QElapsedTimer m_clock;
    qint64 m_due = 0;
    bool m_stopped = false;
};

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * p / 100.0))];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QStringList arguments = QCoreApplication::arguments();
    const int seconds = RunningControllers::runSeconds(arguments);

    RunningControllers program;
    if (!program.start(RunningControllers::simProgram(arguments, KESTRAVO_SIM_PROGRAM)))
        return 1;

    TickCounter counter;
    counter.attach(program.main->controllerWindows());

    Probe probe;
    QElapsedTimer wall;
    QTimer::singleShot(WarmUpMs, Qt::PreciseTimer, &app, [&] {
        counter.reset();
        app.startCounting();
        wall.start();
        probe.start();
    });
    QTimer::singleShot(WarmUpMs + seconds * 1000, Qt::PreciseTimer, &app, [&] {
        app.stopCounting();
        probe.stop();
        QCoreApplication::exit(0);
    });
    app.exec();

    const double wallMs = double(wall.nsecsElapsed()) / 1e6;
    if (probe.lateMs.empty() || counter.ticks == 0) {
        std::fprintf(stderr, "bench_responsiveness: nothing was measured\n");
        return 1;
    }
    const double busyPercent = app.busyMs() / wallMs * 100.0;
    const double wirePercent = double(counter.ticks) * BytesPerTick * 11.0 * 1000.0 /
                               RunningControllers::Baud / wallMs * 100.0;
    const double p99 = percentile(probe.lateMs, 99);
    const double longest = *std::max_element(probe.lateMs.begin(), probe.lateMs.end());
    std::printf("%d connected controller windows polling %d running controllers on a line paced "
                "at %d baud, %.1f s\n",
                RunningControllers::Count, RunningControllers::Count, RunningControllers::Baud,
                wallMs / 1000.0);
    std::printf("window ticks: %ld (%ld with valid readings), %.2f per second per window\n",
                counter.ticks, counter.validTicks,
                double(counter.ticks) / RunningControllers::Count / (wallMs / 1000.0));
    std::printf("interface thread busy: %.1f %% of the time (target: under %.0f %%); the ticks' "
                "bytes alone hold the wire %.1f %% of it\n",
                busyPercent, TargetBusyPercent, wirePercent);
    std::printf("%d ms probe timer, %zu runs: late by median %.1f ms, 99th percentile %.1f ms "
                "(target: at most %.0f ms), longest %.1f ms\n",
                ProbeMs, probe.lateMs.size(), percentile(probe.lateMs, 50), p99, TargetP99Ms,
                longest);
    return 0;
}
