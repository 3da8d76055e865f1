// The help window and the About box: each help command loads its page, a
// missing page or an unreachable home page shows no box, and the About box
// says what the program is and opens the home page in the default browser.
#include "common/hang_guard.h"
#include "common/memory_settings.h"
#include "common/monitor_test_main.h"
#include "common/process_memory.h"
#include "common/scripted_prompts.h"
#include "common/special_files.h"
#include "dialogs/about_dialog.h"
#include "dialogs/help_browser.h"
#include "dialogs/help_links.h"
#include "dialogs/help_window.h"
#include "main/main_window.h"
#include "main/program_windows.h"
#include "support/program_folder.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <functional>

namespace {
// Receives the addresses the program asks the system to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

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
// Shows the closed help window again and waits for the page it brings back.
bool reopen(HelpWindow& help) {
    return finishesPage(help, [&] { help.show(); });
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
} // namespace

class TestHelpAbout : public QObject {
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

    // Runs first: once the browser module is loaded it stays loaded.
    void missingBrowserModuleSaysSoInTheWindow() {
        ScriptedPrompts prompts;
        ProgramFolder = QStringLiteral(KESTRAVO_PROGRAM_DIR "/");
        const QByteArray module = qgetenv("KESTRAVO_HELP_BROWSER");
        qputenv("KESTRAVO_HELP_BROWSER", "/nonexistent/kestravo-help-browser.so");
        HelpWindow help;
        help.show();
        const bool loaded = runCommand(help, "UsingProgram1");
        qputenv("KESTRAVO_HELP_BROWSER", module);
        QVERIFY(!loaded);
        QVERIFY(!help.Browser());
        auto* text = help.findChild<QLabel*>("BrowserUnavailable");
        QVERIFY(text);
        QVERIFY(text->isVisible());
        QVERIFY(text->text().startsWith(QStringLiteral("The help pages cannot be shown")));
        QVERIFY(text->text().contains(QStringLiteral("/nonexistent/kestravo-help-browser.so")));
        QCOMPARE(prompts.shown.size(), 0);
    }

    void menuCommandLoadsItsPage_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        QTest::newRow("Using Program") << "UsingProgram1"
                                       << "KESTRAVO Monitor: Using the Program";
        QTest::newRow("Controller Manual") << "QVT1TRZbControllerManual1"
                                           << "QVT1TRZb Controller Manual";
    }

    void menuCommandLoadsItsPage() {
        QFETCH(QString, item);
        QFETCH(QString, title);
        ScriptedPrompts prompts;
        ProgramFolder = QStringLiteral(KESTRAVO_PROGRAM_DIR "/");
        HelpWindow help;
        QCOMPARE(help.windowTitle(), QStringLiteral("KESTRAVO Flow/Pressure Monitor Help"));
        QVERIFY(!help.Browser()); // the web engine starts at the first page
        help.show();
        QVERIFY(runCommand(help, qPrintable(item)));
        QCOMPARE(help.Browser()->title(), title);
        // The page is drawn, not only loaded: its header is navy.
        QTRY_VERIFY_WITH_TIMEOUT(isDrawnInNavy(help.Browser()->widget()), 20000);
        QCOMPARE(prompts.shown.size(), 0);
    }

    void missingPageShowsNoBox() {
        QTemporaryDir empty;
        ScriptedPrompts prompts;
        ProgramFolder = empty.path() + QLatin1Char('/');
        HelpWindow help;
        help.show();
        QVERIFY(!runCommand(help, "UsingProgram1"));
        QCOMPARE(help.lastAddress(),
                 QUrl::fromLocalFile(empty.path() + QStringLiteral("/help/index.mht")));
        QCOMPARE(prompts.shown.size(), 0);
        // Closing only hides the window (releasing its browser), and showing
        // it again tries the same page again, as quietly.
        help.findChild<QAction*>("Close1")->trigger();
        QVERIFY(!help.isVisible());
        QVERIFY(!help.Browser());
        QVERIFY(!reopen(help));
        QCOMPARE(help.lastAddress(),
                 QUrl::fromLocalFile(empty.path() + QStringLiteral("/help/index.mht")));
        QCOMPARE(prompts.shown.size(), 0);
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
        ScriptedPrompts prompts;
        ProgramFolder = folder.path() + QLatin1Char('/');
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
        QVERIFY(!help.Browser());
        auto* text = help.findChild<QLabel*>("PageRefused");
        QVERIFY(text);
        QVERIFY(text->isVisible());
        QCOMPARE(text->text(),
                 QStringLiteral("The help page cannot be shown.\n\n%1: %2.").arg(page, reason));
        QCOMPARE(help.lastAddress(), QUrl::fromLocalFile(page));
        QCOMPARE(prompts.shown.size(), 0);

        // Put right, the page is shown at the next command.
        QVERIFY(thing == "folder" ? QDir().rmdir(page) : QFile::remove(page));
        QVERIFY(QFile::copy(QStringLiteral(KESTRAVO_PROGRAM_DIR "/help/index.mht"), page));
        QVERIFY(runCommand(help, "UsingProgram1"));
        QVERIFY(help.Browser());
        QTRY_VERIFY(!help.findChild<QLabel*>("PageRefused"));
    }

    // Closing the window releases the browser and the engine's page process,
    // every time; showing it again brings the page back.
    void closingReleasesTheWebEngine() {
        ScriptedPrompts prompts;
        ProgramFolder = QStringLiteral(KESTRAVO_PROGRAM_DIR "/");
        HelpWindow help;
        help.show();
        QVERIFY(runCommand(help, "QVT1TRZbControllerManual1"));
        for (int cycle = 1; cycle <= 3; ++cycle) {
            QTRY_VERIFY_WITH_TIMEOUT(isDrawnInNavy(help.Browser()->widget()), 20000);
            QVERIFY(!workingEngineHelpers().isEmpty());
            help.findChild<QAction*>("Close1")->trigger();
            QVERIFY(!help.isVisible());
            QVERIFY(!help.Browser());
            QTRY_VERIFY_WITH_TIMEOUT(!help.findChild<QWidget*>("Browser"), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(workingEngineHelpers().isEmpty(), 30000);
            // Without its sandbox the engine runs no zygote either.
            if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
                QTRY_COMPARE_WITH_TIMEOUT(childProcesses().size(), 0, 30000);
            QVERIFY(reopen(help));
            QCOMPARE(help.Browser()->title(), QStringLiteral("QVT1TRZb Controller Manual"));
        }
        QCOMPARE(prompts.shown.size(), 0);
    }

    void reopensAtThePageShownLast_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QUrl>("followed"); // a link followed in the page
        QTest::addColumn<QUrl>("shownLast");
        QTest::newRow("menu command") << "QVT1TRZbControllerManual1" << QUrl()
                                      << programFileAddress("help/QVT1TRZb_manual.mht");
        QTest::newRow("link followed")
            << "UsingProgram1" << programFileAddress("help/QVT1TRZb_manual.mht", "gases")
            << programFileAddress("help/QVT1TRZb_manual.mht", "gases");
    }

    void reopensAtThePageShownLast() {
        QFETCH(QString, item);
        QFETCH(QUrl, followed);
        QFETCH(QUrl, shownLast);
        ProgramFolder = QStringLiteral(KESTRAVO_PROGRAM_DIR "/");
        HelpWindow help;
        help.show();
        QVERIFY(runCommand(help, qPrintable(item)));
        if (!followed.isEmpty()) // as a link in the page would
            QVERIFY(finishesPage(help, [&] { help.Browser()->navigate(followed); }));
        help.findChild<QAction*>("Close1")->trigger();
        QVERIFY(!help.Browser());
        QCOMPARE(help.lastAddress(), shownLast);
        QVERIFY(reopen(help));
        QCOMPARE(help.Browser()->address(), shownLast);
        QCOMPARE(help.Browser()->title(), QStringLiteral("QVT1TRZb Controller Manual"));
    }

    // The web engine refuses to start as root with its sandbox on, and ends
    // the whole process when it does. This runs the page test above again in
    // a process of its own, without the setting the test environment brings
    // (as an operator's environment has none): the process must show the
    // pages and end normally, whichever user runs it.
    void helpShowsPagesWithoutTheSandboxSetting() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
        environment.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
        QProcess run;
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("menuCommandLoadsItsPage")});
        QVERIFY(run.waitForFinished(180000));
        const QByteArray output = run.readAll();
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
                 output.constData());
        QVERIFY2(output.contains("PASS   : TestHelpAbout::menuCommandLoadsItsPage("),
                 output.constData());
    }

    void homePageIsTheMakersAddress() {
        ScriptedPrompts prompts;
        HelpWindow help;
        help.findChild<QAction*>("KESTRAVOHomePage1")->trigger();
        QCOMPARE(help.lastAddress(), QUrl(QStringLiteral("https://www.kestravo.example/")));
        QCOMPARE(prompts.shown.size(), 0);
    }

    void aboutBoxSaysWhatTheProgramIs() {
        AboutDialog about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About"));
        QCOMPARE(about.findChild<QLabel*>("StaticText1")->text(), QStringLiteral("KESTRAVO"));
        QVERIFY(about.findChild<QLabel*>("StaticText1")->font().bold());
        QCOMPARE(about.findChild<QLabel*>("StaticText2")->text(),
                 QStringLiteral("Flow/Pressure Monitor"));
        QCOMPARE(about.findChild<QLabel*>("Label1")->text(),
                 QStringLiteral("Version 2.0.1B (2016)"));
        QVERIFY(!about.findChild<QLabel*>("Image1")->pixmap().isNull());
        auto* ok = about.findChild<QPushButton*>("OKButton");
        QVERIFY(ok->isDefault());
        about.show();
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(!about.isVisible());
    }

    // The program's own help page, as built, names every menu of the main
    // window and every command in them, and the programs beside it.
    void usingProgramNamesEveryMenuCommand() {
        QFile archive(QStringLiteral(KESTRAVO_PROGRAM_DIR "/help/index.mht"));
        QVERIFY(archive.open(QIODevice::ReadOnly));
        const QString packed = QString::fromUtf8(archive.readAll());
        const qsizetype start = packed.indexOf(QStringLiteral("<!DOCTYPE"));
        const qsizetype end = packed.lastIndexOf(QStringLiteral("</html>"));
        QVERIFY(start >= 0 && end > start);
        QTextDocument page;
        page.setHtml(packed.mid(start, end - start));
        const QString text = page.toPlainText().replace(QChar::Nbsp, QLatin1Char(' ')).simplified();

        QTemporaryDir folder;
        MemorySettings settings;
        prepareProgramFolder(folder.path(), settings, "\"N2\" \"1\"\r\n");
        ProgramWindows windows;
        const std::unique_ptr<MainWindow> main = createProgramWindows(windows);
        QStringList named;
        for (QAction* menu : main->menuBar()->actions()) {
            named << menu->text().remove(QLatin1Char('&'));
            for (QAction* item : menu->menu()->actions())
                if (!item->isSeparator())
                    named << item->text().remove(QLatin1Char('&'));
        }
        QVERIFY(named.contains(QStringLiteral("View")));
        named << QStringLiteral("kestravo-cli") << QStringLiteral("kestravo-sim");
        QStringList missing;
        for (const QString& name : named)
            if (!text.contains(name))
                missing << name;
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

    void aboutLinkOpensTheHomePageInTheBrowser() {
        UrlRecorder recorder;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
        AboutDialog about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto* link = about.findChild<QLabel*>("Label3");
        QCOMPARE(link->text(), QStringLiteral("https://www.kestravo.example/"));
        QVERIFY(link->font().underline());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(link, Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(recorder.opened,
                 QList<QUrl>({QUrl(QStringLiteral("https://www.kestravo.example/"))}));
    }
};

KESTRAVO_MONITOR_TEST_MAIN(TestHelpAbout)
#include "test_help_about.moc"
