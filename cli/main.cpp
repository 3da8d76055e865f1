// kestravo-cli: the scriptable master for the controllers on one line.
#include "cli/cli_app.h"

#include <QCoreApplication>

#include <csignal>

namespace {
void requestStop(int) {
    Cli::stopRequested = true;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return Cli::run(arguments, stdout, stderr);
}
