#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdio>

// kestravo-cli: the command-line master on the program's own link and
// requests. run() parses the arguments, opens the port, runs one command and
// returns the exit code: 0 success, 1 a transaction failed or standard output
// did not take what was printed, 2 a usage or port error (each failure with a
// one-line reason on stderr).
namespace Cli {

enum ExitCode { Success = 0, TransactionFailed = 1, OutputFailed = 1, UsageOrPortError = 2 };

int run(const QStringList& arguments, FILE* out, FILE* err);

// Set (by a signal handler) to end a running poll after the transaction in hand.
extern std::atomic<bool> stopRequested;

QString helpText();
// "kestravo-cli 2.0.1 (KESTRAVO Monitor)": the program's version.
QString versionText();

} // namespace Cli
