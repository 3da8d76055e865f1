// kestravo-help, the help viewer: the help window in a process of its own,
// started by the program's help command (ui/help/help_viewer.h). It is the
// one program that runs the web engine, so the engine's memory goes when the
// window closes, and a fault in the engine cannot end the program.
//
//   kestravo-help [--program-folder FOLDER] [--page ADDRESS] [--saved-geometry HEX]
//
// It reads the program's commands on its standard input and writes its
// reports on its standard output (ui/help/help_viewer_channel.h), and ends
// when its window is closed, when the program says so, and when the program
// is gone.
#include "core/support/program_folder.h"
#include "ui/help/help_viewer_channel.h"
#include "ui/help/help_viewer_platform.h"
#include "ui/help/help_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLoggingCategory>

#include <cstdio>

namespace {
void report(const HelpMessage& message) {
    const QByteArray line = helpMessageLine(message);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

void reportGeometry(const HelpWindow& window) {
    report(HelpMessage::geometryOf(window.saveGeometry()));
}

void obey(HelpWindow& window, const HelpMessage& command) {
    switch (command.kind) {
    case HelpMessage::Kind::Show:
        window.showAddress(command.address);
        window.bringToFront();
        break;
    case HelpMessage::Kind::Raise:
        window.bringToFront();
        break;
    case HelpMessage::Kind::Close:
        window.close();
        break;
    default: // not a command, or one a later program knows
        break;
    }
}
} // namespace

int main(int argc, char** argv) {
    HelpViewerPlatform::endWithParentProcess();
    // The web engine's sandbox cannot work for root, and the engine does not
    // start there with it on: it ends the process ("Running as root without
    // --no-sandbox is not supported"). For root the engine is therefore
    // started without its sandbox, its own way for that case; any other user
    // keeps it. A value the environment already has is left as it is.
    if (HelpViewerPlatform::runsAsSuperuser() &&
        !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The engine draws with OpenGL contexts shared with Qt's global one.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine prints its OpenGL set-up on the terminal when it starts;
    // QT_LOGGING_RULES="qt.webenginecontext.info=true" brings it back.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    QApplication app(argc, argv);
    // The viewer ends once it has said why, not when its window closes.
    app.setQuitOnLastWindowClosed(false);

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("The help window of KESTRAVO Monitor."));
    options.addHelpOption();
    const QCommandLineOption folder(QStringLiteral("program-folder"),
                                    QStringLiteral("The folder the help pages are in."),
                                    QStringLiteral("FOLDER"));
    const QCommandLineOption page(QStringLiteral("page"), QStringLiteral("The page to show."),
                                  QStringLiteral("ADDRESS"));
    // Not "geometry": Qt on X takes -geometry as an X geometry for itself.
    const QCommandLineOption geometry(QStringLiteral("saved-geometry"),
                                      QStringLiteral("The window's saved geometry."),
                                      QStringLiteral("HEX"));
    options.addOptions({folder, page, geometry});
    options.process(app);
    programFolder = options.value(folder);

    HelpWindow window;
    QObject::connect(&window, &HelpWindow::addressChanged,
                     [](const QUrl& address) { report(HelpMessage::page(address)); });
    QObject::connect(&window, &HelpWindow::pageFinished,
                     [](bool ok, const QString& title) { report(HelpMessage::loaded(ok, title)); });
    QObject::connect(&window, &HelpWindow::geometrySettled, [&window] { reportGeometry(window); });
    QObject::connect(&window, &HelpWindow::closed, &app, [&window, &app] {
        reportGeometry(window);
        report(HelpMessage::plain(HelpMessage::Kind::Closed));
        app.quit();
    });

    StandardInputReader input;
    HelpLineBuffer lines;
    QObject::connect(&input, &StandardInputReader::received, &window,
                     [&window, &lines](const QByteArray& bytes) {
                         lines.add(bytes, [&window](QByteArrayView line) {
                             obey(window, parseHelpMessage(line));
                         });
                     });
    // The program is gone (or let go of the viewer): nobody is left to tell.
    QObject::connect(&input, &StandardInputReader::ended, &app, &QCoreApplication::quit);

    if (options.isSet(geometry))
        window.restoreGeometry(QByteArray::fromHex(options.value(geometry).toLatin1()));
    window.show();
    report(HelpMessage::plain(HelpMessage::Kind::Ready));
    reportGeometry(window);
    const QUrl shownLast = QUrl::fromEncoded(options.value(page).toUtf8(), QUrl::StrictMode);
    if (shownLast.isValid() && !shownLast.isEmpty())
        window.showAddress(shownLast);
    return app.exec();
}
