// The memory the help window's web engine takes and gives back: the resident
// set of this process and of the web engine's helper processes before the
// help window is first opened, after each opening (a help page shown) and
// after each closing, over several cycles.
//
//   bench_help_memory [CYCLES]     (default 3; uses $DISPLAY when set, else offscreen)
//
// The resident sets of the processes are added as each reports it, so pages
// they share count once per process; the proportional total divides each
// shared page among its processes.
#include "common/process_memory.h"
#include "dialogs/help_browser.h"
#include "dialogs/help_window.h"
#include "support/program_folder.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <cstdio>

namespace {

// Lets the event loop run for a while: the engine frees memory and ends its
// processes in the background.
void settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

struct Figures {
    qint64 programKiB = 0;
    qint64 helperKiB = 0;
    int working = 0;
};

Figures report(const QByteArray& stage) {
    const qint64 own = residentKiB();
    qint64 helpers = 0;
    qint64 proportional = proportionalKiB();
    int working = 0;
    const QList<ChildProcess> children = childProcesses();
    for (const ChildProcess& child : children) {
        helpers += child.residentKiB;
        proportional += proportionalKiB(child.pid);
        working += child.threads > 1 ? 1 : 0;
    }
    std::printf("%-9s RSS: program %6.1f MiB, %d helpers (%d working) %6.1f MiB, "
                "total %6.1f MiB; PSS total %6.1f MiB\n",
                stage.constData(), own / 1024.0, int(children.size()), working, helpers / 1024.0,
                (own + helpers) / 1024.0, proportional / 1024.0);
    std::fflush(stdout);
    return {own, helpers, working};
}

// Waits until the help window has finished a page with a title (at most 60 s).
bool waitForPage(HelpWindow& help, QSignalSpy& finished) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        if (!finished.isEmpty() && help.Browser() && !help.Browser()->title().isEmpty())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KESTRAVO_HELP_BROWSER"))
        qputenv("KESTRAVO_HELP_BROWSER", KESTRAVO_HELP_BROWSER_MODULE);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    ProgramFolder = QStringLiteral(KESTRAVO_PROGRAM_DIR "/");

    HelpWindow help;
    settle(2000);
    const Figures before = report("before");
    Figures closed;
    int workingAfterClosing = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        QSignalSpy finished(&help, &HelpWindow::pageFinished);
        help.show();
        // The first opening shows no page until one is asked for; later ones
        // show the page shown last by themselves (at once where the browser
        // was kept).
        if (cycle == 1)
            help.findChild<QAction*>(QStringLiteral("UsingProgram1"))->trigger();
        const bool kept = cycle > 1 && help.Browser() && !help.Browser()->title().isEmpty();
        if (!kept && !waitForPage(help, finished)) {
            std::fprintf(stderr, "bench_help_memory: no help page shown in cycle %d\n", cycle);
            return 1;
        }
        settle(3000);
        report("open " + QByteArray::number(cycle));
        help.findChild<QAction*>(QStringLiteral("Close1"))->trigger();
        settle(5000);
        closed = report("closed " + QByteArray::number(cycle));
        workingAfterClosing += closed.working;
    }
    std::printf("after each closing: %d working helper processes left (floor 0); "
                "after the last, %.1f MiB over the figures before the first opening "
                "(program %.1f, helpers %.1f)\n",
                workingAfterClosing,
                (closed.programKiB + closed.helperKiB - before.programKiB - before.helperKiB) /
                    1024.0,
                (closed.programKiB - before.programKiB) / 1024.0,
                (closed.helperKiB - before.helperKiB) / 1024.0);
    return 0;
}
