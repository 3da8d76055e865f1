// Ten connected controller windows polling ten simulated controllers (the
// kestravo-sim program in a process of its own, so that its work is not
// counted): the GUI thread's CPU time per tick per window and the process's
// average CPU use over the run.
//
//   bench_controller_windows [SECONDS]      (default 60)
//
// The GUI thread's CPU time leaves out the waits on the line by itself: a
// thread blocked on the port uses no CPU.
#include "common/sim_process.h"
#include "controller/controller_panel.h"
#include "controller/controller_window.h"
#include "link/baud_rates.h"
#include "link/modbus_link.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

constexpr int WindowCount = 10;
constexpr double FloorMsPerWindowTick = 1.0;
constexpr double FloorProcessPercent = 5.0;

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(5, atoi(argv[1])) : 60;

    QStringList arguments;
    for (int a = 1; a <= WindowCount; ++a)
        arguments << QStringLiteral("--controller") << QString::number(a);
    SimProcess sim;
    if (!sim.start(QStringLiteral(KESTRAVO_SIM_PROGRAM), arguments)) {
        std::fprintf(stderr, "bench_controller_windows: kestravo-sim did not start\n");
        return 1;
    }

    ModbusLink link;
    link.setBaudIndex(BaudRates::indexFromText(QStringLiteral("19200")));
    link.setPortName(sim.portPath());
    link.open();

    QMdiArea area;
    area.resize(1200, 1000);
    area.show();
    QList<ControllerWindow*> windows;
    long ticks = 0;
    for (int a = 1; a <= WindowCount; ++a) {
        auto* w = new ControllerWindow(link);
        area.addSubWindow(w);
        w->ModbusAddress = uint8_t(a);
        w->Config = ControllerConfig::defaultBlock();
        w->connectAction = ConnectAction::Load;
        w->refreshDisplay();
        w->show();
        QObject::connect(w->pollTimer, &QTimer::timeout, [&ticks] { ++ticks; });
        windows << w;
    }
    for (ControllerWindow* w : windows) {
        w->setConnectToTargetChecked(true);
        if (!w->TargetConnected) {
            std::fprintf(stderr, "bench_controller_windows: window %d did not connect\n",
                         int(w->ModbusAddress));
            return 1;
        }
    }

    long validTicks = 0;
    for (ControllerWindow* w : windows)
        QObject::connect(w->pollTimer, &QTimer::timeout, [w, &validTicks] {
            // Counted after the window's own tick handler ran.
            if (w->ReadingsValid)
                ++validTicks;
        });

    ticks = 0;
    const double thread0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    app.exec();
    const double threadCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0;
    const double processCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0;
    const double wallSeconds = double(wall.elapsed()) / 1000.0;

    if (ticks == 0) {
        std::fprintf(stderr, "bench_controller_windows: no tick ran\n");
        return 1;
    }
    const double msPerWindowTick = threadCpu * 1000.0 / double(ticks);
    const double processPercent = processCpu / wallSeconds * 100.0;
    std::printf("controller windows: %d, run %.1f s, window ticks %ld (%ld with valid readings), "
                "%.2f ticks/s per window\n",
                WindowCount, wallSeconds, ticks, validTicks,
                double(ticks) / WindowCount / wallSeconds);
    std::printf("GUI thread CPU per window per tick: %.3f ms (floor: at most %.1f ms)\n",
                msPerWindowTick, FloorMsPerWindowTick);
    std::printf("process CPU use: %.2f %% of one core (floor: under %.1f %%)\n", processPercent,
                FloorProcessPercent);
    return 0;
}
