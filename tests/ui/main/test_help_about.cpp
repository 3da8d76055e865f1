// The About box: it says what the program is and opens the maker's home
// page in the default browser; the program's own help page names every menu
// command. (The help window is the help viewer's:
// tests/ui/help/test_help_window.cpp and test_help_viewer.cpp.)
#include "common/memory_settings.h"
#include "common/monitor_test_main.h"
#include "core/support/program_folder.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/main/main_window.h"
#include "ui/main/program_windows.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {
// Receives the addresses the program asks the system to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Every URL the handler receives, in order. The link test compares it with a one-element list,
    // so a second open fails that test.
    QList<QUrl> opened;
public slots:
    // QDesktopServices::setUrlHandler calls this method by name, which is why it is a slot taking
    // a const QUrl&.
    void open(const QUrl& url) { opened << url; }
};
} // namespace

class TestHelpAbout : public QObject {
    Q_OBJECT

private slots:
    void aboutBoxSaysWhatTheProgramIs() {
        AboutDialog about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About"));
        // The labels are looked up by object name, so renaming a child of the dialog breaks these
        // checks even if the text stays right.
        QCOMPARE(about.findChild<QLabel*>("StaticText1")->text(), QStringLiteral("KESTRAVO"));
        QVERIFY(about.findChild<QLabel*>("StaticText1")->font().bold());
        QCOMPARE(about.findChild<QLabel*>("StaticText2")->text(),
                 QStringLiteral("Flow/Pressure Monitor"));
        QCOMPARE(about.findChild<QLabel*>("Label1")->text(),
                 QStringLiteral("Version 2.0.1B (2016)"));
        // Checks only that some image is loaded, not which one.
        QVERIFY(!about.findChild<QLabel*>("Image1")->pixmap().isNull());
        auto* ok = about.findChild<QPushButton*>("OKButton");
        // Escape closes a QDialog through reject, whatever the default button is; both rules are
        // checked here.
        QVERIFY(ok->isDefault());
        about.show();
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(!about.isVisible());
    }

    // The program's own help page, as built, names every menu of the main
    // window and every command in them, and the programs beside it.
    void usingProgramNamesEveryMenuCommand() {
        // The help page is read as a MIME HTML archive from the program folder fixed at build
        // time. Only the HTML between the doctype and the last closing html tag is rendered.
        QFile archive(QStringLiteral(KESTRAVO_PROGRAM_DIR "/help/index.mht"));
        QVERIFY(archive.open(QIODevice::ReadOnly));
        const QString packed = QString::fromUtf8(archive.readAll());
        const qsizetype start = packed.indexOf(QStringLiteral("<!DOCTYPE"));
        // lastIndexOf keeps the whole page even if the closing tag also appears earlier in it.
        const qsizetype end = packed.lastIndexOf(QStringLiteral("</html>"));
        QVERIFY(start >= 0 && end > start);
        QTextDocument page;
        page.setHtml(packed.mid(start, end - start));
        // Non-breaking spaces become plain spaces and runs of whitespace collapse to one. A
        // caption such as "Save Workspace As..." then matches even where the page wraps or pads
        // it.
        const QString text = page.toPlainText().replace(QChar::Nbsp, QLatin1Char(' ')).simplified();

        QTemporaryDir folder;
        MemorySettings settings;
        // The windows are created as at start-up, with a one-gas file, so the menus searched are
        // the ones the operator sees.
        prepareProgramFolder(folder.path(), settings, "\"N2\" \"1\"\r\n");
        ProgramWindows windows;
        const std::unique_ptr<MainWindow> main = createProgramWindows(windows);
        QStringList named;
        for (QAction* menu : main->menuBar()->actions()) {
            // Ampersands mark mnemonics in Qt captions and are removed, so "Save Workspace &As..."
            // is searched as "Save Workspace As...".
            named << menu->text().remove(QLatin1Char('&'));
            for (QAction* item : menu->menu()->actions())
                if (!item->isSeparator())
                    named << item->text().remove(QLatin1Char('&'));
        }
        // Guards against an empty menu bar, which would let the search below pass with nothing to
        // find.
        QVERIFY(named.contains(QStringLiteral("View")));
        // The two companion programs are not menu entries, but the page must name them too.
        named << QStringLiteral("kestravo-cli") << QStringLiteral("kestravo-sim");
        QStringList missing;
        for (const QString& name : named)
            if (!text.contains(name))
                missing << name;
        // On failure the message lists every missing name, separated by commas.
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

    void aboutLinkOpensTheHomePageInTheBrowser() {
        UrlRecorder recorder;
        // https URLs go to the recorder instead of the system browser, so clicking the link opens
        // nothing for real.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
        AboutDialog about;
        about.show();
        // The label must be on screen before the mouse click can reach it.
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto* link = about.findChild<QLabel*>("Label3");
        QCOMPARE(link->text(), QStringLiteral("https://www.kestravo.example/"));
        QVERIFY(link->font().underline());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(link, Qt::LeftButton);
        // The handler is removed before the comparison, so it is gone even when the comparison
        // fails.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(recorder.opened,
                 QList<QUrl>({QUrl(QStringLiteral("https://www.kestravo.example/"))}));
    }
};

KESTRAVO_MONITOR_TEST_MAIN(TestHelpAbout)
#include "test_help_about.moc"
