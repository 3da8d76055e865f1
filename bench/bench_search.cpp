// A full search of the line (addresses 1 to 247) where nothing answers, run
// by the real search dialog over a pseudo-terminal: every address waits out
// the search's 100 ms reply time-out, so the floor is 247 x 100 ms. Also
// measured: how long the interface goes without serving its events during
// the search (the longest gap between two ticks of a 10 ms timer), which
// should be about one address's time-out.
//
//   bench_search [RUNS]      (default 1; a run takes about 25 s)
#include "common/pty_responder.h"
#include "core/link/baud_rates.h"
#include "core/link/modbus_link.h"
#include "ui/dialogs/search_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int Addresses = SearchDialog::LastAddress - SearchDialog::FirstAddress + 1;
constexpr double FloorMs = Addresses * double(SerialPort::SearchReadTotalTimeoutMs);
constexpr double TargetRatio = 1.02;
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 1;

    PtyResponder silentLine; // records the requests, answers none
    ModbusLink link;
    link.setBaudIndex(BaudRates::indexFromText(QStringLiteral("19200")));
    link.setPortName(silentLine.portPath());
    link.open();
    if (!link.connected()) {
        std::fprintf(stderr, "bench_search: the pseudo-terminal did not open\n");
        return 1;
    }
    // What the Find Active Controllers command sets while the dialog is open.
    link.setReadTotalTimeoutConstant(SerialPort::SearchReadTotalTimeoutMs);

    SearchDialog dialog;
    dialog.attach(link, [](uint8_t) { return false; });
    dialog.show();

    // The probe of the interface's responsiveness.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = -1;
    qint64 longestGap = 0;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastTick >= 0)
            longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });

    std::printf("full search of %d silent addresses with the real dialog over a "
                "pseudo-terminal, %d run(s)\n",
                Addresses, runs);
    std::vector<double> totals;
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        const size_t requestsBefore = silentLine.requests().size();
        lastTick = -1;
        longestGap = 0;
        probe.start();
        QElapsedTimer search;
        search.start();
        dialog.startButton->click(); // returns when the search has ended
        const double totalMs = double(search.nsecsElapsed()) / 1e6;
        probe.stop();
        const size_t probed = silentLine.requests().size() - requestsBefore;
        if (probed != size_t(Addresses) || dialog.isSearching())
            ++failures;
        totals.push_back(totalMs);
        std::printf("run %d: %.1f ms  floor %.1f ms (247 x 100 ms)  ratio %.4f (target <= %.2f)  "
                    "longest gap between events %.1f ms (one address: 100 ms)  %zu addresses "
                    "probed\n",
                    run + 1, totalMs, FloorMs, totalMs / FloorMs, TargetRatio,
                    double(longestGap) / 1e6, probed);
    }
    std::sort(totals.begin(), totals.end());
    const double median = totals[totals.size() / 2];
    std::printf("median %.1f ms  ratio %.4f  overhead per address %.2f ms\n", median,
                median / FloorMs, (median - FloorMs) / Addresses);
    return failures == 0 ? 0 : 1;
}
