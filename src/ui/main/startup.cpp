#include "ui/main/startup.h"

#include "core/link/modbus_link.h"
#include "core/link/port_list.h"
#include "ui/main/application.h"
#include "ui/main/dialog_file_chooser.h"
#include "ui/main/main_window.h"
#include "ui/main/message_box_prompts.h"
#include "ui/main/program_windows.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace {
struct CommandLine {
    QString port;
    QString workspaceFile; // absolute, or empty
    bool silenceFraming = false;
};

// --help and --version end the program at once (exit code 0); an unknown
// option ends it with exit code 2.
bool parseCommandLine(const QStringList& arguments, CommandLine& result, int& exitCode) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "KESTRAVO Flow/Pressure Monitor: monitors and controls the gas flow and pressure\n"
        "controllers on one RS-485 line (Modbus RTU)."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and exits."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Shows the program's version and exits."));
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Starts on serial port NAME (for example ttyUSB0, a pseudo-terminal such as "
                       "/dev/pts/3, or a /dev/serial/by-id/... path) and offers it in the port "
                       "lists even when the system does not list it. The port is not opened "
                       "until you connect."),
        QStringLiteral("NAME"));
    const QCommandLineOption silenceFraming(
        QStringLiteral("silence-framing"),
        QStringLiteral("Ends every reply at 20 ms of line silence, for a device or adapter that "
                       "needs it. By default a reply ends as soon as it is a whole frame of the "
                       "length its request implies with a good CRC, which saves about 20 ms per "
                       "transaction (a poll of one controller window makes three)."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(port);
    parser.addPositionalArgument(
        QStringLiteral("FILE.qvt"),
        QStringLiteral("A workspace file to load once the program has started, as Load Workspace "
                       "does (opening a workspace from the file manager runs the program so)."),
        QStringLiteral("[FILE.qvt]"));
    parser.addOption(silenceFraming);
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        exitCode = 2;
        return false;
    }
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), QStringLiteral("kestravo-monitor"));
        std::fputs(qPrintable(text), stdout);
        std::fputs(
            "\nSettings: the program folder (gas table, help pages, dump file) and the baud\n"
            "rate are read from /etc/xdg/KESTRAVO/Monitor.conf, or from the file named by\n"
            "KESTRAVO_SETTINGS, when that file exists. Without it the program folder is\n"
            "the current directory and the line runs at 19200 baud.\n",
            stdout);
        exitCode = 0;
        return false;
    }
    if (parser.isSet(version)) {
        std::printf("KESTRAVO Flow/Pressure Monitor, Version 2.0.1B (2016)\n");
        exitCode = 0;
        return false;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fprintf(stderr, "kestravo-monitor: one workspace file at most, %d given\n",
                     int(files.size()));
        exitCode = 2;
        return false;
    }
    result.port = parser.value(port);
    if (!files.isEmpty())
        result.workspaceFile = QFileInfo(files.constFirst()).absoluteFilePath();
    result.silenceFraming = parser.isSet(silenceFraming);
    return true;
}

// With KESTRAVO_STARTUP_PROBE set, the program prints "idle MS" (the
// milliseconds since its process started) once the main window has been
// shown and the event loop has nothing left to do, and then ends: the
// start-up benchmark runs it this way.
void armStartupProbe(const QElapsedTimer& sinceStart) {
    if (qEnvironmentVariableIsEmpty("KESTRAVO_STARTUP_PROBE"))
        return;
    QTimer::singleShot(0, [sinceStart] {
        std::printf("idle %lld\n", static_cast<long long>(sinceStart.elapsed()));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}
} // namespace

int runMonitor(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();

    // The command line is read before the application object exists, so
    // --help and --version work without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    CommandLine options;
    int exitCode = 0;
    if (!parseCommandLine(arguments, options, exitCode))
        return exitCode;

    // Qt::AA_ShareOpenGLContexts is not set: only the help viewer, a program
    // of its own, runs the web engine that needs it (ui/help/help_viewer.h).
    MonitorApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    // A port named on the command line joins the port lists, which the
    // windows take when they are created.
    addExtraPortName(options.port);

    MessageBoxPrompts messageBoxes;
    setPrompts(&messageBoxes);
    DialogFileChooser fileDialogs;
    setFileChooser(&fileDialogs);

    int result = 0;
    try {
        ProgramWindows windows;
        std::unique_ptr<MainWindow> mainWindow = createProgramWindows(windows);
        if (!options.port.isEmpty()) {
            mainWindow->link().setPortName(options.port);
            mainWindow->selectPortInBox();
        }
        if (options.silenceFraming)
            mainWindow->link().setReplyFraming(ReplyFraming::BySilence);
        // The event loop runs until the main window has closed.
        QObject::connect(mainWindow.get(), &MainWindow::closed, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        mainWindow->show();
        // A workspace named on the command line loads once the event loop
        // runs, with the main window shown at its start-up place.
        if (!options.workspaceFile.isEmpty()) {
            QTimer::singleShot(0, mainWindow.get(), [window = mainWindow.get(), options] {
                window->openWorkspaceFile(options.workspaceFile);
            });
        }
        armStartupProbe(sinceStart);
        result = app.exec();
    } catch (const std::exception& error) {
        // An error while the windows are being created ends the program.
        showGeneralError(error);
        result = 1;
    }

    setFileChooser(nullptr);
    setPrompts(nullptr);
    return result;
}
