// The dump timer's tick with ten controller windows polling ten simulated
// controllers (kestravo-sim in a process of its own): the GUI thread's CPU
// time of one tick, which builds the line from the windows' values and
// opens, appends to and closes the dump file.
//
//   bench_dump_tick [SECONDS]      (default 20)
//
// The bench drives the tick itself every 100 ms, so a short run gives many
// samples; the windows poll at their own 1500 ms in between, as they do in
// the program.
#include "common/dump_settings_driver.h"
#include "common/memory_settings.h"
#include "common/sim_process.h"
#include "core/link/modbus_link.h"
#include "ui/controller/controller_window.h"
#include "ui/main/application.h"
#include "ui/main/main_window.h"
#include "ui/main/program_windows.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

constexpr int WindowCount = 10;
constexpr double TargetMsPerTick = 1.0;

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    MonitorApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const int seconds = argc > 1 ? std::max(5, atoi(argv[1])) : 20;

    QStringList arguments;
    for (int a = 1; a <= WindowCount; ++a)
        arguments << QStringLiteral("--controller") << QString::number(a);
    SimProcess sim;
    if (!sim.start(QStringLiteral(KESTRAVO_SIM_PROGRAM), arguments)) {
        std::fprintf(stderr, "bench_dump_tick: kestravo-sim did not start\n");
        return 1;
    }

    QTemporaryDir folder;
    MemorySettings settings;
    prepareProgramFolder(folder.path(), settings, "\"N2\" \"1\"\r\n");
    ProgramWindows windows;
    std::unique_ptr<MainWindow> form = createProgramWindows(windows);
    form->link().setPortName(sim.portPath());
    form->link().open();
    for (int a = 1; a <= WindowCount; ++a) {
        ControllerWindow* w = form->newControllerWindow();
        w->session().setAddress(uint8_t(a));
        w->session().setConfig(ControllerConfig::defaultBlock());
        w->session().setConnectAction(ConnectAction::Load);
        w->setConnectToTargetChecked(true);
        if (!w->session().targetConnected()) {
            std::fprintf(stderr, "bench_dump_tick: window %d did not connect\n", a);
            return 1;
        }
    }

    // Every column, from now for an hour.
    const QString fileName = folder.filePath(QStringLiteral("dump.txt"));
    startDumpFromNow(*form, *windows.dumpDialog, fileName, 3600);
    if (!form->dumpTimer()->isActive()) {
        std::fprintf(stderr, "bench_dump_tick: the dump did not start\n");
        return 1;
    }
    // The bench's own ticks replace the timer's.
    form->dumpTimer()->stop();
    const qint64 headerSize = QFile(fileName).size();

    std::vector<double> samples;
    QTimer ticker;
    ticker.setInterval(100);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double before = threadCpuMs();
        form->writeDumpLine();
        samples.push_back(threadCpuMs() - before);
    });
    ticker.start();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    app.exec();

    if (samples.empty()) {
        std::fprintf(stderr, "bench_dump_tick: no tick ran\n");
        return 1;
    }
    const qint64 written = QFile(fileName).size() - headerSize;
    std::vector<double> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double s : samples)
        sum += s;
    const auto at = [&sorted](double q) { return sorted[size_t(q * double(sorted.size() - 1))]; };
    std::printf("controller windows: %d, run %.1f s, dump ticks %zu, %.1f bytes per line\n",
                WindowCount, double(wall.elapsed()) / 1000.0, samples.size(),
                double(written) / double(samples.size()));
    std::printf("GUI thread CPU per dump tick: mean %.3f ms, median %.3f ms, 95th percentile "
                "%.3f ms, max %.3f ms (target: under %.1f ms)\n",
                sum / double(samples.size()), at(0.5), at(0.95), sorted.back(), TargetMsPerTick);
    return 0;
}
