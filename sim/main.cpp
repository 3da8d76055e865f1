// kestravo-sim: simulated controllers on a pseudo-terminal.
#include "sim/line_server.h"
#include "sim/sim_options.h"

#include <QCoreApplication>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {
// Reads fault commands on standard input until it ends or stop is set.
void readCommands(SimulatedLine& line, const std::atomic<bool>& stop) {
    // Holds bytes that no newline has ended yet, so a command split across two reads is kept
    // whole.
    QByteArray pending;
    while (!stop) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        // The 200 ms poll lets the loop check stop at least that often; a time-out or poll error
        // just loops.
        if (poll(&input, 1, 200) <= 0)
            continue;
        char buffer[256];
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        // End of input or a read error ends the command thread only; the simulator keeps serving
        // until a signal.
        if (count <= 0)
            return;
        pending.append(buffer, qsizetype(count));
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString command = QString::fromLocal8Bit(pending.left(end));
            pending.remove(0, end + 1);
            QString answer;
            {
                // Same mutex as the server thread, so a fault change never lands in the middle of
                // building a reply.
                std::lock_guard lock(line.mutex());
                answer = applyLineCommand(line, command);
            }
            // Blank lines give an empty answer and print nothing. Flushing lets a script reading
            // through a pipe see each answer at once.
            if (!answer.isEmpty()) {
                std::printf("%s\n", qPrintable(answer));
                std::fflush(stdout);
            }
        }
    }
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QString error;
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const auto options = parseSimArguments(arguments, &error);
    if (!options) {
        std::fprintf(stderr, "kestravo-sim: %s (see --help)\n", qPrintable(error));
        return 2;
    }
    if (options->help) {
        std::fputs(qPrintable(simHelpText()), stdout);
        return 0;
    }

    // The stopSignals are taken by sigwait below; every thread started from here
    // on inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // Blocking must come before server.start() and the command thread. Otherwise a signal could
    // reach a thread with default handling and end the process without removing the link.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    SimulatedLine line(options->standardCrc ? CrcOrder::Standard : CrcOrder::HighFirst);
    populateLine(line, *options);
    LineServer server(line, options->paceBaud);
    server.setLineBaud(options->lineBaud);
    if (!server.isValid()) {
        std::fprintf(stderr, "kestravo-sim: cannot create a pseudo-terminal\n");
        return 1;
    }
    if (!options->linkPath.isEmpty() && !server.terminal().makeLink(options->linkPath, &error)) {
        std::fprintf(stderr, "kestravo-sim: %s\n", qPrintable(error));
        return 1;
    }
    // "ready PATH" is printed only once the server thread runs, so a client opening the path at
    // once finds the line served.
    server.start();
    std::printf("ready %s\n", qPrintable(server.portPath()));
    std::fflush(stdout);

    std::atomic<bool> stopCommands{false};
    std::thread commands(readCommands, std::ref(line), std::cref(stopCommands));

    int received = 0;
    sigwait(&stopSignals, &received);
    // Shutdown order: the command thread first, since it works on line; then the server thread;
    // then the link.
    stopCommands = true;
    commands.join();
    server.stop();
    server.terminal().removeLink();
    return 0;
}
