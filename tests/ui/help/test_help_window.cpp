// The help window as the help viewer shows it: its four commands, each help
// command loads its page, links in the pages lead to the archives here, a
// missing page shows no box, a page that is not a file is named in the
// window, and closing it says so once.
#include "common/hang_guard.h"
#include "common/special_files.h"
#include "core/support/program_folder.h"
#include "ui/help/help_browser.h"
#include "ui/help/help_links.h"
#include "ui/help/help_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QtTest>

#include <functional>

namespace {
// Does something and waits for the browser to finish a page (or give up).
bool finishesPage(HelpWindow& help, const std::function<void()>& action) {
    QSignalSpy finished(&help, &HelpWindow::pageFinished);
    action();
    if (!finished.wait(60000))
        return false;
    return finished.constLast().at(0).toBool();
}
// Runs a help command and waits for the browser to finish (or give up).
bool runCommand(HelpWindow& help, const char* item) {
    return finishesPage(help, [&] { help.findChild<QAction*>(QLatin1String(item))->trigger(); });
}
QUrl programFileAddress(const char* name, const char* fragment = "") {
    QUrl address = QUrl::fromLocalFile(QStringLiteral(KESTRAVO_PROGRAM_DIR "/") + name);
    if (*fragment)
        address.setFragment(QLatin1String(fragment));
    return address;
}
// Whether the top left of the widget, where each help page has its header,
// shows the header's navy.
bool isDrawnInNavy(QWidget* widget) {
    const QImage shot = widget->grab(QRect(0, 0, 40, 20)).toImage();
    return !shot.isNull() && shot.pixelColor(20, 10) == QColor(0x00, 0x00, 0x80);
}
// The result of a script run in the page shown. The help archives run no
// scripts of their own (the engine does not run scripts in a web archive),
// so the test's run in a world of their own.
QVariant runInPage(HelpWindow& help, const QString& script) {
    QVariant result;
    bool done = false;
    help.browser()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                          [&](const QVariant& value) {
                                              result = value;
                                              done = true;
                                          });
    if (!QTest::qWaitFor([&] { return done; }, 20000))
        return QStringLiteral("<no answer>");
    return result;
}
// The windows shown besides the help window: a box would be one.
QStringList otherWindowsShown(const HelpWindow& help) {
    QStringList shown;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != &help && window->isVisible())
            shown << window->metaObject()->className();
    return shown;
}
} // namespace

class TestHelpWindow : public QObject {
    Q_OBJECT

private slots:
    // Links of the help archives point at the address the archives declare,
    // which is never on the network; they are followed to the archives here.
    void helpLinksLeadToTheArchivesHere_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("followed"); // relative to the folder, or empty
        const QString home = QStringLiteral("https://help.kestravo.example/");
        QTest::newRow("section of the same page") << home + "manual.html#gases"
                                                  << "manual.mht"
                                                  << "manual.mht#gases";
        QTest::newRow("another page") << home + "index.html"
                                      << "manual.mht"
                                      << "index.mht";
        QTest::newRow("another page's section") << home + "index.html#dump"
                                                << "manual.mht"
                                                << "index.mht#dump";
        QTest::newRow("no archive of that name") << home + "other.html#x"
                                                 << "manual.mht"
                                                 << "";
        QTest::newRow("another site") << "https://example.org/manual.html#gases"
                                      << "manual.mht"
                                      << "";
        QTest::newRow("plain http") << "http://help.kestravo.example/manual.html"
                                    << "manual.mht"
                                    << "";
        QTest::newRow("home itself") << home << "manual.mht"
                                     << "";
    }
    void helpLinksLeadToTheArchivesHere() {
        QFETCH(QString, link);
        QFETCH(QString, shown);
        QFETCH(QString, followed);
        QTemporaryDir folder;
        for (const char* name : {"manual.mht", "index.mht"}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QUrl shownAddress = QUrl::fromLocalFile(folder.filePath(shown));
        QUrl expected;
        if (!followed.isEmpty()) {
            const QStringList parts = followed.split(QLatin1Char('#'));
            expected = QUrl::fromLocalFile(folder.filePath(parts[0]));
            if (parts.size() > 1)
                expected.setFragment(parts[1]);
        }
        QCOMPARE(localHelpLink(QUrl(link), shownAddress), expected);
        // A page not shown from a file has no folder to look in.
        QCOMPARE(localHelpLink(QUrl(link), QUrl(QStringLiteral("https://example.org/x"))), QUrl());
    }

    void windowHasItsFourCommands() {
        HelpWindow help;
        QCOMPARE(help.objectName(), QStringLiteral("TFrm__Help"));
        QCOMPARE(help.windowTitle(), QStringLiteral("KESTRAVO Flow/Pressure Monitor Help"));
        QCOMPARE(help.size(), QSize(670, 464));
        QCOMPARE(help.menuBar()->objectName(), QStringLiteral("MainMenu1"));
        QStringList items;
        for (QAction* action : help.menuBar()->actions()) {
            QVERIFY(!action->menu()); // commands themselves, no drop-down menus
            items << action->objectName() + QLatin1Char('=') + action->text();
        }
        QCOMPARE(items, QStringList({"UsingProgram1=Using Program",
                                     "QVT1TRZbControllerManual1=QVT1TRZb Controller Manual",
                                     "KESTRAVOHomePage1=KESTRAVO Home Page", "Close1=Close"}));
    }

    void menuCommandLoadsItsPage_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QUrl>("address");
        QTest::newRow("Using Program")
            << "UsingProgram1"
            << "KESTRAVO Monitor: Using the Program" << programFileAddress("help/index.mht");
        QTest::newRow("Controller Manual")
            << "QVT1TRZbControllerManual1"
            << "QVT1TRZb Controller Manual" << programFileAddress("help/QVT1TRZb_manual.mht");
    }

    void menuCommandLoadsItsPage() {
        QFETCH(QString, item);
        QFETCH(QString, title);
        QFETCH(QUrl, address);
        programFolder = QStringLiteral(KESTRAVO_PROGRAM_DIR "/");
        HelpWindow help;
        QVERIFY(!help.browser()); // the web engine starts at the first page
        help.show();
        QSignalSpy finished(&help, &HelpWindow::pageFinished);
        QVERIFY(runCommand(help, qPrintable(item)));
        QCOMPARE(finished.constLast().at(1).toString(), title);
        QCOMPARE(help.browser()->title(), title);
        QCOMPARE(help.lastAddress(), address);
        QCOMPARE(help.browser()->objectName(), QStringLiteral("Browser"));
        QCOMPARE(help.centralWidget(), help.browser());
        // The page is drawn, not only loaded: its header is navy.
        QTRY_VERIFY_WITH_TIMEOUT(isDrawnInNavy(help.browser()), 20000);
        QCOMPARE(otherWindowsShown(help), QStringList());
    }

    // A contents link of the index page leads to its section: the address
    // shown is the archive here with the section, and the page has scrolled
    // to it.
    void contentsLinkLeadsToItsSection() {
        programFolder = QStringLiteral(KESTRAVO_PROGRAM_DIR "/");
        HelpWindow help;
        help.show();
        QVERIFY(runCommand(help, "UsingProgram1"));
        QSignalSpy moved(&help, &HelpWindow::addressChanged);
        runInPage(help, QStringLiteral("document.querySelector('a[href=\"#dump\"]').click()"));
        const QUrl section = programFileAddress("help/index.mht", "dump");
        QTRY_COMPARE_WITH_TIMEOUT(help.lastAddress(), section, 20000);
        QCOMPARE(moved.constLast().at(0).toUrl(), section);
        QTRY_VERIFY_WITH_TIMEOUT(runInPage(help, QStringLiteral("window.scrollY")).toInt() > 0,
                                 20000);
        QCOMPARE(help.browser()->title(), QStringLiteral("KESTRAVO Monitor: Using the Program"));
    }

    void missingPageShowsNoBox() {
        QTemporaryDir empty;
        programFolder = empty.path() + QLatin1Char('/');
        HelpWindow help;
        help.show();
        QVERIFY(!runCommand(help, "UsingProgram1"));
        QCOMPARE(help.lastAddress(),
                 QUrl::fromLocalFile(empty.path() + QStringLiteral("/help/index.mht")));
        // The browser's own error display stays.
        QCOMPARE(help.centralWidget(), help.browser());
        QCOMPARE(otherWindowsShown(help), QStringList());
    }

    // A help page that is not a regular file, or is far too large, is not
    // given to the browser (the engine would wait on a named pipe for good):
    // the window names the file and the reason, promptly and without a box.
    // The page is looked at afresh when it is asked for again.
    void refusedPageIsNamedInTheWindow_data() {
        QTest::addColumn<QString>("thing");
        QTest::addColumn<QString>("reason");
        QTest::newRow("named pipe") << "pipe"
                                    << "it is a named pipe (FIFO), not a file";
        QTest::newRow("folder") << "folder"
                                << "it is a folder, not a file";
        QTest::newRow("33 MiB") << "large"
                                << "it is larger than 32 MiB, more than any such file holds";
    }

    void refusedPageIsNamedInTheWindow() {
        QFETCH(QString, thing);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        programFolder = folder.path() + QLatin1Char('/');
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("help")));
        const QString page = folder.filePath(QStringLiteral("help/index.mht"));
        if (thing == "pipe")
            QVERIFY(makeNamedPipe(page));
        else if (thing == "folder")
            QVERIFY(QDir().mkdir(page));
        else {
            QFile large(page); // sparse: no disk space taken
            QVERIFY(large.open(QIODevice::WriteOnly));
            QVERIFY(large.resize(HelpWindow::MaxPageBytes + 1));
        }
        HelpWindow help;
        help.show();
        {
            const HangGuard guard(QTest::currentDataTag(), std::chrono::seconds(20));
            QVERIFY(!runCommand(help, "UsingProgram1"));
        }
        QVERIFY(!help.browser());
        auto* text = help.findChild<QLabel*>("PageRefused");
        QVERIFY(text);
        QVERIFY(text->isVisible());
        QCOMPARE(text->text(),
                 QStringLiteral("The help page cannot be shown.\n\n%1: %2.").arg(page, reason));
        QCOMPARE(help.lastAddress(), QUrl::fromLocalFile(page));
        QCOMPARE(otherWindowsShown(help), QStringList());

        // Put right, the page is shown at the next command.
        QVERIFY(thing == "folder" ? QDir().rmdir(page) : QFile::remove(page));
        QVERIFY(QFile::copy(QStringLiteral(KESTRAVO_PROGRAM_DIR "/help/index.mht"), page));
        QVERIFY(runCommand(help, "UsingProgram1"));
        QVERIFY(help.browser());
        QTRY_VERIFY(!help.findChild<QLabel*>("PageRefused"));
    }

    void homePageIsTheMakersAddress() {
        HelpWindow help;
        help.findChild<QAction*>("KESTRAVOHomePage1")->trigger();
        QCOMPARE(help.lastAddress(), QUrl(QStringLiteral("https://www.kestravo.example/")));
    }

    // The Close command and the frame's close button alike close the window
    // and say so, once; the viewer ends on it.
    void closingSaysSoOnce_data() {
        QTest::addColumn<bool>("byCommand");
        QTest::newRow("Close command") << true;
        QTest::newRow("frame's close button") << false;
    }
    void closingSaysSoOnce() {
        QFETCH(bool, byCommand);
        HelpWindow help;
        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        QSignalSpy closed(&help, &HelpWindow::closed);
        if (byCommand)
            help.findChild<QAction*>("Close1")->trigger();
        else
            QVERIFY(help.windowHandle()->close());
        QCOMPARE(closed.size(), 1);
        QVERIFY(!help.isVisible());
    }
};

// The web engine draws with OpenGL contexts shared with Qt's global one,
// which the application object makes when asked before it is created.
int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TestHelpWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_help_window.moc"
