#pragma once

// The program as an operator runs it, for the benchmarks that measure the
// interface: the real main window with its dialogs and its command-state
// refresh, ten controller windows added, connected to ten controllers of
// kestravo-sim with the connect-all command (loading their blocks) and set
// running with RUN ALL, so their values change. The simulator is a process
// of its own (its work is not counted), on a line paced at 19200 baud.
#include "common/memory_settings.h"
#include "common/scripted_prompts.h"
#include "common/sim_process.h"
#include "core/link/modbus_link.h"
#include "ui/controller/controller_window.h"
#include "ui/main/main_window.h"
#include "ui/main/program_windows.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

// The CPU time a clock (CLOCK_THREAD_CPUTIME_ID, CLOCK_PROCESS_CPUTIME_ID)
// has counted, in seconds.
inline double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct RunningControllers {
    static constexpr int Count = 10;
    static constexpr int Baud = 19200;

    QTemporaryDir folder;
    MemorySettings settings;
    ScriptedPrompts prompts;
    SimProcess sim;
    ProgramWindows windows;
    std::unique_ptr<MainWindow> main;

    // The run's length in seconds: the first argument when it is not an
    // option, at least 5; else 60.
    static int runSeconds(const QStringList& arguments) {
        return arguments.size() > 1 && !arguments[1].startsWith(QLatin1String("--"))
                   ? std::max(5, arguments[1].toInt())
                   : 60;
    }

    // The simulator program: the one given with --sim PATH among the
    // arguments, else the built one.
    static QString simProgram(const QStringList& arguments, const char* built) {
        const qsizetype at = arguments.indexOf(QStringLiteral("--sim"));
        return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString::fromUtf8(built);
    }

    // False, with the reason on stderr, when something did not come up.
    bool start(const QString& simulator) {
        QStringList arguments{QStringLiteral("--pace"), QString::number(Baud)};
        for (int a = 1; a <= Count; ++a)
            arguments << QStringLiteral("--controller") << QString::number(a);
        if (!sim.start(simulator, arguments))
            return fail("kestravo-sim did not start");
        prepareProgramFolder(folder.path(), settings, "\"N2\" \"1\"\r\n\"Air\" \"1,00\"\r\n");
        main = createProgramWindows(windows);
        main->show();
        main->link().setPortName(sim.portPath());
        main->selectPortInBox();
        main->connectPort();
        if (!main->link().connected())
            return fail("the port did not open");
        for (int a = 1; a <= Count; ++a) {
            ControllerWindow* w = main->newControllerWindow();
            w->session().setAddress(uint8_t(a));
            w->session().setConfig(ControllerConfig::defaultBlock());
            w->refreshDisplay();
        }
        main->tileWindows();
        main->connectAllLoadingConfiguration();
        for (ControllerWindow* w : main->controllerWindows()) {
            if (!w->session().targetConnected())
                return fail("a controller window did not connect");
        }
        main->runAllControllers();
        return true;
    }

    bool fail(const char* reason) const {
        std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), reason);
        return false;
    }
};

// Counts the controller windows' ticks that ran (a tick put off by the poll
// schedule is not one), and those that read valid readings.
struct TickCounter {
    long ticks = 0;
    long validTicks = 0;

    void attach(const QList<ControllerWindow*>& windows) {
        for (ControllerWindow* w : windows)
            QObject::connect(&w->session(), &ControllerSession::polled, [this, w] {
                // Runs after the window's own tick.
                ++ticks;
                if (w->session().readingsValid())
                    ++validTicks;
            });
    }
    void reset() { ticks = validTicks = 0; }
};
