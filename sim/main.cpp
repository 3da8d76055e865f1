// kestravo-sim: simulated controllers on a pseudo-terminal.
#include "sim/line_server.h"
#include "sim/sim_options.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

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
    server.start();
    std::printf("ready %s\n", qPrintable(server.portPath()));
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    server.terminal().removeLink();
    return 0;
}
