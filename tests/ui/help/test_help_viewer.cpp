// The help window in its own program, as the program drives it: the help
// command starts the viewer, a second one brings the same viewer to the
// front, closing ends it and the next command brings it back at the page
// shown last and where it was; a viewer that is missing, cannot start or is
// killed is reported with the reason and the program goes on; the program's
// end, a kill included, ends the viewer. The program itself never links or
// maps the web engine.
#include "common/monitor_test_main.h"
#include "common/process_memory.h"
#include "common/scripted_prompts.h"
#include "core/support/program_folder.h"
#include "ui/help/help_viewer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {
const QString HelpTitle = QStringLiteral("KESTRAVO Flow/Pressure Monitor Help");

QUrl programFileAddress(const char* name, const char* fragment = "") {
    QUrl address = QUrl::fromLocalFile(QStringLiteral(KESTRAVO_PROGRAM_DIR "/") + name);
    if (*fragment)
        address.setFragment(QLatin1String(fragment));
    return address;
}

// The viewer and every process it started.
QList<qint64> viewerProcesses(qint64 viewer) {
    QList<qint64> pids{viewer};
    for (const ChildProcess& child : childProcesses(viewer))
        pids << child.pid;
    return pids;
}

// The viewers among the processes below this one.
QList<qint64> viewersRunning() {
    QList<qint64> viewers;
    for (const ChildProcess& child : childProcesses())
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(child.pid)).symLinkTarget() ==
                QFileInfo(HelpViewer::viewerFile()).canonicalFilePath() &&
            processRuns(child.pid))
            viewers << child.pid;
    return viewers;
}

bool mapsWebEngine(qint64 pid) {
    return ProcessMemory::readProcFile(pid, "maps").contains("WebEngine");
}

// Runs a help command and waits for the viewer to show its window.
bool showsWindow(HelpViewer& viewer) {
    QSignalSpy shown(&viewer, &HelpViewer::windowShown);
    viewer.showWindow();
    return shown.wait(60000);
}

// Shows a page and waits for it: its title, or empty when it failed.
QString showsPage(HelpViewer& viewer, const QUrl& address) {
    QSignalSpy finished(&viewer, &HelpViewer::pageFinished);
    viewer.showPage(address);
    if (!finished.wait(60000) || !finished.constLast().at(0).toBool())
        return {};
    return finished.constLast().at(1).toString();
}

// The title the viewer starts at again, and the page's.
QString reopensAtPage(HelpViewer& viewer) {
    QSignalSpy finished(&viewer, &HelpViewer::pageFinished);
    if (!showsWindow(viewer) || (finished.isEmpty() && !finished.wait(60000)))
        return {};
    return finished.constLast().at(0).toBool() ? finished.constLast().at(1).toString() : QString();
}

bool closes(HelpViewer& viewer) {
    QSignalSpy closed(&viewer, &HelpViewer::windowClosed);
    viewer.closeWindow();
    return closed.wait(30000) && !viewer.isRunning();
}

// The help window as the X server has it, for the tests that judge what the
// operator sees there; on other displays nothing is found.
namespace X11 {
xcb_connection_t* connection() {
    auto* x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x ? x->connection() : nullptr;
}

xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection(), xcb_intern_atom(connection(), 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

QByteArray property(xcb_window_t window, const char* name, xcb_atom_t type) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, window, atom(name), type, 0, 1024),
        nullptr);
    QByteArray value;
    if (reply)
        value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

// The top-level windows on the screen, bottom first.
QList<xcb_window_t> stacking() {
    QList<xcb_window_t> windows;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection())).data;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection(), xcb_query_tree(connection(), screen->root), nullptr);
    if (!tree)
        return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection(), xcb_get_window_attributes(connection(), children[i]), nullptr);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            windows << children[i];
        std::free(attributes);
    }
    std::free(tree);
    return windows;
}

// The help window of the viewer process pid, 0 while it shows none.
xcb_window_t helpWindowOf(qint64 pid) {
    for (xcb_window_t window : stacking()) {
        const QByteArray owner = property(window, "_NET_WM_PID", XCB_ATOM_CARDINAL);
        if (owner.size() == 4 && *reinterpret_cast<const quint32*>(owner.constData()) == pid &&
            QString::fromUtf8(property(window, "_NET_WM_NAME", atom("UTF8_STRING"))) == HelpTitle)
            return window;
    }
    return 0;
}

QRect geometry(xcb_window_t window) {
    xcb_get_geometry_reply_t* reply =
        xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), window), nullptr);
    const QRect rect = reply ? QRect(reply->x, reply->y, reply->width, reply->height) : QRect();
    std::free(reply);
    return rect;
}

// Moves and sizes the window as the operator would with a window manager.
void place(xcb_window_t window, const QRect& rect) {
    const uint32_t values[] = {uint32_t(rect.x()), uint32_t(rect.y()), uint32_t(rect.width()),
                               uint32_t(rect.height())};
    xcb_configure_window(connection(), window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(connection());
}

// What a window manager sends when the frame's close button is clicked.
void clickCloseButton(xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection(), 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection());
}
} // namespace X11

// Sets an environment variable for the viewers started while it lives.
class ViewerEnvironment {
public:
    ViewerEnvironment(const char* name, const QByteArray& value) : m_name(name) {
        m_had = qEnvironmentVariableIsSet(name);
        m_old = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ViewerEnvironment() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had = false;
    QByteArray m_old;
};
} // namespace

Q_DECLARE_METATYPE(HelpMessage)

class TestHelpViewer : public QObject {
    Q_OBJECT

private slots:
    void init() { programFolder = QStringLiteral(KESTRAVO_PROGRAM_DIR "/"); }

    // Every message comes through the line as it was sent: addresses with
    // blanks, sections and non-ASCII letters, and titles with line breaks,
    // which would otherwise cut the line in two.
    void messagesComeThroughTheLine_data() {
        QTest::addColumn<HelpMessage>("sent");
        QTest::addColumn<HelpMessage>("received");
        using Kind = HelpMessage::Kind;
        const QUrl odd = QUrl::fromLocalFile(QStringLiteral("/opt/Hilfe für alle/index.mht"));
        QUrl section = odd;
        section.setFragment(QStringLiteral("dump"));
        QTest::newRow("show") << HelpMessage::show(section) << HelpMessage::show(section);
        QTest::newRow("page") << HelpMessage::page(odd) << HelpMessage::page(odd);
        QTest::newRow("home page") << HelpMessage::page(QUrl("https://www.kestravo.example/"))
                                   << HelpMessage::page(QUrl("https://www.kestravo.example/"));
        QTest::newRow("loaded") << HelpMessage::loaded(true, QStringLiteral("Manual: ü 1 0"))
                                << HelpMessage::loaded(true, QStringLiteral("Manual: ü 1 0"));
        QTest::newRow("failed, no title")
            << HelpMessage::loaded(false, QString()) << HelpMessage::loaded(false, QString());
        QTest::newRow("title with line breaks")
            << HelpMessage::loaded(true, QStringLiteral("a\nb\r\nc"))
            << HelpMessage::loaded(true, QStringLiteral("a b  c"));
        QTest::newRow("geometry") << HelpMessage::geometryOf(QByteArray("\x01\xd9\x00\n", 4))
                                  << HelpMessage::geometryOf(QByteArray("\x01\xd9\x00\n", 4));
        for (Kind kind : {Kind::Raise, Kind::Close, Kind::Ready, Kind::Closed})
            QTest::newRow(helpMessageLine(HelpMessage::plain(kind)).trimmed().constData())
                << HelpMessage::plain(kind) << HelpMessage::plain(kind);
    }
    void messagesComeThroughTheLine() {
        QFETCH(HelpMessage, sent);
        QFETCH(HelpMessage, received);
        const QByteArray line = helpMessageLine(sent);
        QVERIFY(line.endsWith('\n'));
        QCOMPARE(line.count('\n'), 1);
        QList<HelpMessage> read;
        HelpLineBuffer lines;
        // As a pipe may deliver it: in two pieces.
        for (const QByteArray& piece : {line.left(3), line.mid(3)})
            lines.add(piece, [&](QByteArrayView each) { read << parseHelpMessage(each); });
        QCOMPARE(read, QList<HelpMessage>({received}));
    }

    // A line that is not a message is no message, whatever writes it (the
    // engine's libraries may write on the same output).
    void otherLinesAreNoMessage_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("unknown word") << QByteArray("jump 3");
        QTest::newRow("show without address") << QByteArray("show");
        QTest::newRow("show with a relative address") << QByteArray("show index.mht");
        QTest::newRow("show with a broken address") << QByteArray("show http://[::1");
        QTest::newRow("loaded without result") << QByteArray("loaded");
        QTest::newRow("loaded with another result") << QByteArray("loaded 2 Title");
        QTest::newRow("loaded run together") << QByteArray("loaded 1Title");
        QTest::newRow("geometry without data") << QByteArray("geometry");
        QTest::newRow("raise with an argument") << QByteArray("raise now");
        QTest::newRow("word run on") << QByteArray("closedx");
    }
    void otherLinesAreNoMessage() {
        QFETCH(QByteArray, line);
        QCOMPARE(parseHelpMessage(line).kind, HelpMessage::Kind::Unknown);
    }

    // A line without end is not kept without bound: past the limit it is
    // dropped whole, and the lines after it come through.
    void overlongLineIsDropped() {
        HelpLineBuffer lines;
        QList<QByteArray> read;
        const auto keep = [&](QByteArrayView line) { read << line.toByteArray(); };
        lines.add(QByteArray(HelpLineBuffer::MaxLineBytes + 10, 'x'), keep);
        lines.add("\nready\n", keep);
        QCOMPARE(read, QList<QByteArray>({"ready"}));
    }

    // The first help command starts the viewer with its window empty, as no
    // page has been picked yet; the index page is then shown in it.
    void helpCommandStartsTheViewer() {
        ScriptedPrompts prompts;
        HelpViewer viewer;
        QVERIFY(!viewer.isRunning());
        QVERIFY(showsWindow(viewer));
        QCOMPARE(viewersRunning(), QList<qint64>({viewer.processId()}));
        QVERIFY(viewer.lastAddress().isEmpty());
        QCOMPARE(showsPage(viewer, programFileAddress("help/index.mht")),
                 QStringLiteral("KESTRAVO Monitor: Using the Program"));
        QCOMPARE(viewer.lastAddress(), programFileAddress("help/index.mht"));
        QCOMPARE(prompts.shown.size(), 0);
    }

    // Only the viewer runs the web engine: the program neither links it nor
    // has it mapped while a help page is shown.
    void programLinksAndMapsNoWebEngine() {
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {QStringLiteral(KESTRAVO_MONITOR_PATH)});
        QVERIFY(ldd.waitForFinished(30000));
        const QByteArray libraries = ldd.readAllStandardOutput();
        QVERIFY(libraries.contains("libQt6Widgets"));
        QVERIFY2(!libraries.contains("WebEngine"), libraries.constData());

        ScriptedPrompts prompts;
        HelpViewer viewer;
        QVERIFY(showsWindow(viewer));
        QVERIFY(!showsPage(viewer, programFileAddress("help/QVT1TRZb_manual.mht")).isEmpty());
        QVERIFY(mapsWebEngine(viewer.processId()));
        QVERIFY(!mapsWebEngine(getpid()));
    }

    // A second help command brings the same viewer's window to the front;
    // on an X display, over a window put above it.
    void secondHelpCommandRaisesTheSameViewer() {
        ScriptedPrompts prompts;
        HelpViewer viewer;
        QVERIFY(showsWindow(viewer));
        const qint64 pid = viewer.processId();
        QWidget cover;
        xcb_window_t help = 0;
        if (X11::connection()) {
            QTRY_VERIFY((help = X11::helpWindowOf(pid)) != 0);
            cover.setGeometry(X11::geometry(help).adjusted(-20, -20, 20, 20));
            cover.show();
            QVERIFY(QTest::qWaitForWindowExposed(&cover));
            QTRY_VERIFY(X11::stacking().indexOf(xcb_window_t(cover.winId())) >
                        X11::stacking().indexOf(help));
        }
        viewer.showWindow();
        if (X11::connection())
            QTRY_VERIFY_WITH_TIMEOUT(X11::stacking().indexOf(help) >
                                         X11::stacking().indexOf(xcb_window_t(cover.winId())),
                                     20000);
        // It still answers, and no second viewer was started.
        QVERIFY(!showsPage(viewer, programFileAddress("help/index.mht")).isEmpty());
        QCOMPARE(viewer.processId(), pid);
        QCOMPARE(viewersRunning(), QList<qint64>({pid}));
        QCOMPARE(prompts.shown.size(), 0);
    }

    // Closing ends the viewer and all it started; the next help command
    // starts one at the page shown last and, on an X display, where the
    // window was put.
    void reopensAtTheLastPageAndPlace_data() {
        QTest::addColumn<QUrl>("page");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("byCloseButton");
        QTest::newRow("page, closed by the program")
            << programFileAddress("help/QVT1TRZb_manual.mht") << "QVT1TRZb Controller Manual"
            << false;
        QTest::newRow("section, closed by the frame's button")
            << programFileAddress("help/index.mht", "dump") << "KESTRAVO Monitor: Using the Program"
            << true;
    }
    void reopensAtTheLastPageAndPlace() {
        QFETCH(QUrl, page);
        QFETCH(QString, title);
        QFETCH(bool, byCloseButton);
        const bool onX = X11::connection() != nullptr;
        if (byCloseButton && !onX)
            QSKIP("the frame's close button is the X display's");
        ScriptedPrompts prompts;
        HelpViewer viewer;
        QVERIFY(showsWindow(viewer));
        QCOMPARE(showsPage(viewer, page), title);
        const QRect place(140, 110, 560, 420);
        if (onX) {
            xcb_window_t help = 0;
            QTRY_VERIFY((help = X11::helpWindowOf(viewer.processId())) != 0);
            const QByteArray before = viewer.lastGeometry();
            X11::place(help, place);
            QTRY_VERIFY_WITH_TIMEOUT(viewer.lastGeometry() != before, 20000);
        }
        const QByteArray geometry = viewer.lastGeometry();
        QVERIFY(!geometry.isEmpty());
        const QList<qint64> processes = viewerProcesses(viewer.processId());
        QVERIFY(processes.size() > 1); // the engine's own processes
        QSignalSpy closed(&viewer, &HelpViewer::windowClosed);
        if (byCloseButton)
            X11::clickCloseButton(X11::helpWindowOf(viewer.processId()));
        else
            viewer.closeWindow();
        QVERIFY(closed.wait(30000));
        QVERIFY(!viewer.isRunning());
        QCOMPARE(viewersRunning(), QList<qint64>());
        QTRY_COMPARE_WITH_TIMEOUT(runningProcesses(processes), QList<qint64>(), 30000);

        QCOMPARE(reopensAtPage(viewer), title);
        QCOMPARE(viewer.lastAddress(), page);
        // Where the window is, the X server says; the offscreen display only
        // makes up a frame, so the place is judged on X.
        if (onX) {
            xcb_window_t help = 0;
            QTRY_VERIFY((help = X11::helpWindowOf(viewer.processId())) != 0);
            QCOMPARE(X11::geometry(help), place);
            QTRY_COMPARE(viewer.lastGeometry(), geometry);
        }
        QCOMPARE(prompts.shown.size(), 0);
    }

    // A viewer killed while its window is open is reported with the
    // reason; the program goes on, and the next help command starts a new
    // viewer at the page shown last.
    void killedViewerIsReportedAndReplaced() {
        ScriptedPrompts prompts;
        HelpViewer viewer;
        QVERIFY(showsWindow(viewer));
        const QUrl page = programFileAddress("help/QVT1TRZb_manual.mht", "gases");
        QVERIFY(!showsPage(viewer, page).isEmpty());
        const qint64 killed = viewer.processId();
        QSignalSpy failed(&viewer, &HelpViewer::viewerFailed);
        QCOMPARE(::kill(pid_t(killed), SIGKILL), 0);
        QVERIFY(failed.wait(30000));
        QVERIFY(!viewer.isRunning());
        deliverQueuedErrorBoxes();
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown[0].kind, QStringLiteral("error"));
        QCOMPARE(prompts.shown[0].title, QStringLiteral("KESTRAVO Monitor"));
        QVERIFY2(prompts.shown[0].text.startsWith(
                     QStringLiteral("The help window closed unexpectedly: the help viewer %1 "
                                    "was ended by signal 9 (Killed).")
                         .arg(HelpViewer::viewerFile())),
                 qPrintable(prompts.shown[0].text));

        QCOMPARE(reopensAtPage(viewer), QStringLiteral("QVT1TRZb Controller Manual"));
        QVERIFY(viewer.processId() != killed);
        QCOMPARE(viewer.lastAddress(), page);
        QCOMPARE(prompts.shown.size(), 1);
    }

    // The program killed, its viewer ends within 2 s (it asks the system to
    // end it with the program), and what the viewer started ends after it.
    void killedProgramEndsTheViewer() {
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--hold-help-viewer")});
        QVERIFY(program.waitForStarted(30000));
        QByteArray line;
        while (!line.startsWith("viewer ") && program.waitForReadyRead(60000))
            line = program.readLine();
        QVERIFY2(line.startsWith("viewer "), line.constData());
        const qint64 viewer = line.mid(7).trimmed().toLongLong();
        QVERIFY(processRuns(viewer));
        const QList<qint64> processes = viewerProcesses(viewer);
        QVERIFY(processes.size() > 1);

        program.kill();
        QElapsedTimer sinceKill;
        sinceKill.start();
        QVERIFY(program.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!processRuns(viewer), 10000);
        const qint64 ms = sinceKill.elapsed();
        QVERIFY2(ms < 2000, qPrintable(QStringLiteral("the viewer ended %1 ms after").arg(ms)));
        QTRY_COMPARE_WITH_TIMEOUT(runningProcesses(processes), QList<qint64>(), 30000);
    }

    // A viewer that is not there, cannot be started or ends as it starts is
    // reported with the reason, never silently, and the program goes on.
    void viewerThatCannotRunIsReported_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // %1: the viewer's file
        QTest::addColumn<QString>("why");    // the system's words, or the viewer's
        QTest::newRow("missing") << "missing"
                                 << "The help window cannot be shown: the help viewer %1 is "
                                    "missing."
                                 << "";
        QTest::newRow("not a program")
            << "not a program"
            << "The help window cannot be shown: the help viewer %1 could not be started ("
            << "Permission denied).";
        QTest::newRow("no display")
            << "no display"
            << "The help window cannot be shown: the help viewer %1 was ended by signal 6 "
               "(Aborted) as it started.\n\nIt wrote last: \""
            << "no Qt platform plugin could be initialized";
    }
    void viewerThatCannotRunIsReported() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QFETCH(QString, why);
        QTemporaryDir folder;
        QString file = HelpViewer::viewerFile();
        if (kind == "missing") {
            file = folder.filePath(QStringLiteral("kestravo-help"));
        } else if (kind == "not a program") {
            file = folder.filePath(QStringLiteral("kestravo-help"));
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a program\n");
        }
        const ViewerEnvironment chosen("KESTRAVO_HELP_VIEWER", file.toLocal8Bit());
        const ViewerEnvironment platform("QT_QPA_PLATFORM", kind == "no display"
                                                                ? QByteArray("nosuchdisplay")
                                                                : qgetenv("QT_QPA_PLATFORM"));
        ScriptedPrompts prompts;
        HelpViewer viewer;
        QSignalSpy failed(&viewer, &HelpViewer::viewerFailed);
        viewer.showWindow();
        QVERIFY(!failed.isEmpty() || failed.wait(60000));
        QVERIFY(!viewer.isRunning());
        deliverQueuedErrorBoxes();
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown[0].kind, QStringLiteral("error"));
        QVERIFY2(prompts.shown[0].text.startsWith(reason.arg(file)),
                 qPrintable(prompts.shown[0].text));
        QVERIFY2(prompts.shown[0].text.contains(why), qPrintable(prompts.shown[0].text));
    }

    // The web engine refuses to start as root with its sandbox on, and ends
    // its process when it does. The viewer is started here without the
    // setting the test environment brings, as an operator's environment has
    // none: it must show the pages whichever user runs it.
    void showsPagesWithoutTheSandboxSetting() {
        const ViewerEnvironment sandbox("QTWEBENGINE_DISABLE_SANDBOX", QByteArray());
        const ViewerEnvironment flags("QTWEBENGINE_CHROMIUM_FLAGS", QByteArray());
        ScriptedPrompts prompts;
        HelpViewer viewer;
        QVERIFY(showsWindow(viewer));
        QCOMPARE(showsPage(viewer, programFileAddress("help/index.mht")),
                 QStringLiteral("KESTRAVO Monitor: Using the Program"));
        QVERIFY(closes(viewer));
        QCOMPARE(prompts.shown.size(), 0);
    }
};

// Run with --hold-help-viewer, the test is a program that shows a help page
// through its viewer, says the viewer's process id and runs until killed.
int main(int argc, char** argv) {
    MonitorApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (argc > 1 && qstrcmp(argv[1], "--hold-help-viewer") == 0) {
        programFolder = QStringLiteral(KESTRAVO_PROGRAM_DIR "/");
        HelpViewer viewer;
        QObject::connect(&viewer, &HelpViewer::pageFinished, [&viewer] {
            std::printf("viewer %lld\n", static_cast<long long>(viewer.processId()));
            std::fflush(stdout);
        });
        viewer.showPage(programFileAddress("help/index.mht"));
        return app.exec();
    }
    TestHelpViewer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_help_viewer.moc"
