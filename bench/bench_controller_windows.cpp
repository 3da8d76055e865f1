// What the controller windows cost the processor while an operator watches
// ten running controllers (running_controllers.h): the real main window with
// its command-state refresh every second, ten connected windows polling on a
// line paced at 19200 baud. Prints the interface thread's CPU time per
// window tick (the display refreshes and the frame work; waiting on the line
// costs no CPU and is left out by itself), the process's CPU use over the
// run, and the cost of one command-state refresh.
//
//   bench_controller_windows [SECONDS] [--sim PATH]     (default 60)
#include "common/monitor_test_main.h"
#include "running_controllers.h"

#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

constexpr int WarmUpMs = 3000;
constexpr double TargetMsPerWindowTick = 1.0;
constexpr double TargetProcessPercent = 5.0;
constexpr int RefreshRuns = 2000;

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    MonitorApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const QStringList arguments = QCoreApplication::arguments();
    const int seconds = RunningControllers::runSeconds(arguments);

    RunningControllers program;
    if (!program.start(RunningControllers::simProgram(arguments, KESTRAVO_SIM_PROGRAM)))
        return 1;

    TickCounter counter;
    counter.attach(program.main->controllerWindows());

    double thread0 = 0;
    double process0 = 0;
    QElapsedTimer wall;
    QTimer::singleShot(WarmUpMs, Qt::PreciseTimer, &app, [&] {
        counter.reset();
        thread0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        wall.start();
    });
    double threadCpu = 0;
    double processCpu = 0;
    double wallSeconds = 0;
    QTimer::singleShot(WarmUpMs + seconds * 1000, Qt::PreciseTimer, &app, [&] {
        threadCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0;
        processCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0;
        wallSeconds = double(wall.nsecsElapsed()) / 1e9;
        QCoreApplication::exit(0);
    });
    app.exec();

    // The command-state refresh on its own, as its timer runs it, with the
    // windows still there (the active one connected).
    const double refresh0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (int i = 0; i < RefreshRuns; ++i)
        program.main->updateCommandStates();
    const double refreshUs = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - refresh0) * 1e6 / RefreshRuns;

    if (counter.ticks == 0) {
        std::fprintf(stderr, "bench_controller_windows: no tick ran\n");
        return 1;
    }
    std::printf("%d connected controller windows polling %d running controllers on a line paced "
                "at %d baud, in the main window, %.1f s\n",
                RunningControllers::Count, RunningControllers::Count, RunningControllers::Baud,
                wallSeconds);
    std::printf("window ticks: %ld (%ld with valid readings), %.2f per second per window\n",
                counter.ticks, counter.validTicks,
                double(counter.ticks) / RunningControllers::Count / wallSeconds);
    std::printf("interface thread CPU per window tick: %.3f ms (target: at most %.1f ms; the "
                "command-state refresh's share included)\n",
                threadCpu * 1000.0 / double(counter.ticks), TargetMsPerWindowTick);
    std::printf("process CPU use: %.2f %% of one core (target: under %.1f %%)\n",
                processCpu / wallSeconds * 100.0, TargetProcessPercent);
    std::printf("command-state refresh: %.1f us of CPU per run, once a second\n", refreshUs);
    return 0;
}
