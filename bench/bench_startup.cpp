// Start-up time of kestravo-monitor: from starting the process until the main
// window has been shown and the event loop is idle (the program reports that
// moment itself when KESTRAVO_STARTUP_PROBE is set, then exits). Runs the
// program several times and prints the median beside the 400 ms ceiling.
//
//   bench_startup [RUNS]     (default 9; uses $DISPLAY when set, else offscreen)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const QString program = QStringLiteral(KESTRAVO_MONITOR_PATH);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTRAVO_STARTUP_PROBE"), QStringLiteral("1"));
    // No settings file: the program folder is the program's own folder.
    env.insert(QStringLiteral("KESTRAVO_SETTINGS"), QStringLiteral("/nonexistent/Monitor.conf"));
    if (!env.contains(QStringLiteral("DISPLAY")) &&
        !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QStringLiteral(KESTRAVO_PROGRAM_DIR));
        process.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer clock;
        clock.start();
        process.start(program, {});
        bool idle = false;
        while (!idle && process.waitForReadyRead(30000)) {
            while (process.canReadLine()) {
                if (process.readLine().startsWith("idle ")) {
                    idle = true;
                    break;
                }
            }
        }
        const double ms = clock.nsecsElapsed() / 1e6;
        process.waitForFinished(10000);
        if (!idle) {
            std::fprintf(stderr, "bench_startup: run %d never reported idle\n%s\n", i + 1,
                         process.readAllStandardError().constData());
            return 1;
        }
        times.push_back(ms);
        std::printf("run %d: %.1f ms\n", i + 1, ms);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("start-up to idle main window: median %.1f ms over %d runs "
                "(min %.1f, max %.1f); ceiling 400 ms: %s\n",
                median, runs, times.front(), times.back(), median <= 400 ? "within" : "OVER");
    return 0;
}
