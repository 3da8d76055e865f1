// The memory the help window costs the program: the resident set of this
// process, which drives the help viewer as the program does, before the
// help window is first opened and after each closing, over several cycles,
// beside the viewer's own processes while the window is open; and whether
// any process of the viewer is left once the window has closed.
//
//   bench_help_memory [CYCLES]     (default 3; uses $DISPLAY when set, else offscreen)
//
// Target: after each closing the program within 5 MiB of its figure before
// the first opening, and no process of the viewer left.
#include "common/process_memory.h"
#include "core/support/program_folder.h"
#include "ui/help/help_viewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <algorithm>
#include <cstdio>

namespace {

// Lets the event loop run for a while: memory is given back and processes
// end in the background.
void settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

double mib(qint64 kib) {
    return kib / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KESTRAVO_HELP_VIEWER"))
        qputenv("KESTRAVO_HELP_VIEWER", KESTRAVO_HELP_VIEWER_PATH);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    programFolder = QStringLiteral(KESTRAVO_PROGRAM_DIR "/");
    const QUrl index = QUrl::fromLocalFile(QStringLiteral(KESTRAVO_PROGRAM_DIR "/help/index.mht"));

    HelpViewer viewer;
    settle(2000);
    const qint64 before = residentKiB();
    std::printf("before:   program RSS %6.1f MiB\n", mib(before));
    qint64 furthest = 0;
    int left = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        QSignalSpy finished(&viewer, &HelpViewer::pageFinished);
        // The first opening is given its page, as the operator picks one;
        // later ones come back at it by themselves.
        if (cycle == 1)
            viewer.showPage(index);
        else
            viewer.showWindow();
        if (!finished.wait(60000) || !finished.constLast().at(0).toBool()) {
            std::fprintf(stderr, "bench_help_memory: no help page shown in cycle %d\n", cycle);
            return 1;
        }
        settle(3000);
        QList<qint64> processes{viewer.processId()};
        qint64 viewerKiB = residentKiB(viewer.processId());
        for (const ChildProcess& child : childProcesses(viewer.processId())) {
            processes << child.pid;
            viewerKiB += child.residentKiB;
        }
        std::printf("open %d:   program RSS %6.1f MiB; viewer: %d processes, RSS %6.1f MiB\n",
                    cycle, mib(residentKiB()), int(processes.size()), mib(viewerKiB));

        QSignalSpy closed(&viewer, &HelpViewer::windowClosed);
        viewer.closeWindow();
        if (!closed.wait(30000)) {
            std::fprintf(stderr, "bench_help_memory: the viewer did not end in cycle %d\n", cycle);
            return 1;
        }
        settle(2000);
        const qint64 after = residentKiB();
        const int running = int(runningProcesses(processes).size());
        left += running;
        furthest = std::max(furthest, std::abs(after - before));
        std::printf("closed %d: program RSS %6.1f MiB (%+5.1f MiB from before); "
                    "viewer processes left: %d\n",
                    cycle, mib(after), mib(after - before), running);
    }
    std::printf("program RSS after each closing within %.1f MiB of the %.1f MiB before the "
                "first opening (target: within 5 MiB): %s; viewer processes left after "
                "closing: %d (target 0)\n",
                mib(furthest), mib(before), furthest <= 5 * 1024 ? "within" : "OVER", left);
    return 0;
}
