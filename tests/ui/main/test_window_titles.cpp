// Window titles as the windowing system shows them: the main window and the
// prompt boxes carry exactly their own title, with nothing of the program's
// name added. The title is read back from the X server, so this test runs on
// an X display (tests/common/run-on-xvfb); on any other platform it skips.
#include "common/memory_settings.h"
#include "common/monitor_test_main.h"
#include "ui/main/main_window.h"
#include "ui/main/message_box_prompts.h"
#include "ui/main/program_windows.h"

#include <QDialog>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>

namespace {
xcb_connection_t* xConnection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The title the X server holds for the widget's window (_NET_WM_NAME, the
// title window managers and task bars show).
QString titleOnTheDisplay(const QWidget* widget) {
    xcb_connection_t* connection = xConnection();
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        connection, 0, xcb_window_t(widget->window()->winId()),
        internAtom(connection, "_NET_WM_NAME"), internAtom(connection, "UTF8_STRING"), 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply)
        return QStringLiteral("<no reply>");
    const QString title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                            xcb_get_property_value_length(reply));
    std::free(reply);
    return title;
}

// Runs a prompt of the program's own message boxes and reads the title of
// the box it shows before closing it.
QString promptTitle(const std::function<void()>& prompt) {
    QString title = QStringLiteral("<no box>");
    QTimer::singleShot(0, [&title] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            title = titleOnTheDisplay(box);
            box->done(0);
        }
    });
    prompt();
    return title;
}
} // namespace

class TestWindowTitles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!xConnection())
            QSKIP("the titles are read from an X display");
    }

    void mainWindowShowsItsCaptionOnly() {
        QTemporaryDir folder;
        MemorySettings settings;
        prepareProgramFolder(folder.path(), settings, "\"N2\" \"1\"\r\n");
        ProgramWindows windows;
        const std::unique_ptr<MainWindow> form = createProgramWindows(windows);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(titleOnTheDisplay(form.get()), QStringLiteral("KESTRAVO Flow/Pressure Monitor"));
    }

    void promptBoxShowsItsTitleOnly_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("question") << "question"
                                  << "Warning !!!";
        QTest::newRow("message") << "message"
                                 << "Warning !!!";
        QTest::newRow("file error") << "message"
                                    << "Error !!!";
        QTest::newRow("confirm") << "confirm"
                                 << "Confirm";
        QTest::newRow("general error") << "error"
                                       << "KESTRAVO Monitor";
    }

    void promptBoxShowsItsTitleOnly() {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        MessageBoxPrompts boxes;
        const QString text = QStringLiteral("Text of the box.");
        const QString shown = promptTitle([&] {
            if (kind == "question")
                boxes.question(title, text);
            else if (kind == "message")
                boxes.message(title, text);
            else if (kind == "confirm")
                boxes.confirm(title, text);
            else
                boxes.error(title, text);
        });
        QCOMPARE(shown, title);
    }
};

KESTRAVO_MONITOR_TEST_MAIN(TestWindowTitles)
#include "test_window_titles.moc"
