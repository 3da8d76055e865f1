// The About box: it says what the program is and opens the maker's home
// page in the default browser. (The help window is the help viewer's:
// tests/dialogs/test_help_window.cpp and test_help_viewer.cpp.)
#include "common/monitor_test_main.h"
#include "dialogs/about_dialog.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest>

namespace {
// Receives the addresses the program asks the system to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};
} // namespace

class TestHelpAbout : public QObject {
    Q_OBJECT

private slots:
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
