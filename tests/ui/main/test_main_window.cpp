// The main window as the operator meets it: caption, menus, tool bars, status
// bar, the enabling rules, the serial port commands and the general error
// handler. Runs offscreen; prompts are answered through the seam.
#include "common/frames.h"
#include "common/memory_settings.h"
#include "common/monitor_test_main.h"
#include "common/pty_responder.h"
#include "common/scripted_prompts.h"
#include "common/session_probe.h"
#include "common/special_files.h"
#include "core/device/reference_tables.h"
#include "core/device/requests.h"
#include "core/link/baud_rates.h"
#include "core/link/modbus_link.h"
#include "core/link/port_error.h"
#include "core/link/port_list.h"
#include "ui/controller/controller_panel.h"
#include "ui/controller/controller_window.h"
#include "ui/dialogs/serial_port_dialog.h"
#include "ui/main/dialog_file_chooser.h"
#include "ui/main/main_window.h"
#include "ui/main/program_windows.h"
#include "ui/main/status_line.h"
#include "ui/views/line_monitor_window.h"
#include "ui/views/trend_window.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include <cerrno>
#include <grp.h>
#include <system_error>

using namespace std::chrono_literals;

namespace {
// initTestCase adds this device path to the port list, so the port box can select it, but no such
// file exists; every connect to it fails with no such file.
const char* const MissingPort = "/dev/kestravo-no-such-port";

// The program's windows created as at start-up, with a settings store whose
// program folder holds a small gas file.
struct Program {
    // Each Program gets its own temporary folder, so every test starts from freshly written files.
    QTemporaryDir folder;
    MemorySettings settings;
    // Tests queue replies in answers and read what was asked from shown.
    ScriptedPrompts prompts;
    // Declared before form, so the main window is destroyed first, before the windows it was
    // created with.
    ProgramWindows windows;
    std::unique_ptr<MainWindow> form;

    Program() {
        // Two gas entries, the second with a decimal comma, each line ending in CR LF.
        prepareProgramFolder(folder.path(), settings, "\"N2\" \"1\"\r\n\"Air\" \"1,00\"\r\n");
        form = createProgramWindows(windows);
    }

    MainWindow& main() { return *form; }
    QAction* action(const char* name) const {
        return form->findChild<QAction*>(QLatin1String(name));
    }
    QToolButton* button(const char* name) const {
        return form->findChild<QToolButton*>(QLatin1String(name));
    }
    // The name is looked up first as an action, then as any widget, so one list can hold menu
    // items, tool buttons and the port box. An unknown name ends the whole run through qFatal.
    bool enabled(const QString& name) const {
        if (auto* a = form->findChild<QAction*>(name))
            return a->isEnabled();
        if (auto* w = form->findChild<QWidget*>(name))
            return w->isEnabled();
        qFatal("no control %s", qPrintable(name));
    }
    // As the start-up test shows, panel 0 holds the hint, 1 the connection state and 2 the dump
    // file state.
    QString panel(int i) const { return form->statusLine()->panelText(i); }
    // Appends a controller window on the main window's link without going through addController,
    // whose limit check the eleventh-window test exercises.
    ControllerWindow* addWindow() {
        auto* w = new ControllerWindow(form->link());
        form->appendControllerWindow(w);
        return w;
    }
};

// One menu entry: its object name, its caption with the mnemonic ampersand, and its status tip.
// Separators have the caption "-" and an empty hint.
struct MenuItem {
    const char* name;
    const char* caption;
    const char* hint;
};

// Every item of the six menus in order, separators included ("-").
const MenuItem MenuItems[] = {
    {"FileNewItem", "&New Workspace", "Create a new workspace"},
    {"FileOpenItem", "&Load Workspace...", "Open an existing workspace file"},
    {"FileSaveItem", "&Save Workspace", "Save current workspace"},
    {"FileSaveAsItem", "Save Workspace &As...", "Save current workspace under a new name"},
    {"N1", "-", ""},
    {"DumpFileSettings1", "Dump File Settings...", ""},
    {"N8", "-", ""},
    {"FileExitItem", "E&xit", "Exit this application"},
    {"Add1", "&Add...", "Add new controller to workspace"},
    {"Delete1", "&Delete...", ""},
    {"N6", "-", ""},
    {"SearchNetwork1", "&Find Active Controllers ...", ""},
    {"N2", "-", ""},
    {"ConnecttoTarget1", "Connect to Target", ""},
    {"ConnecttoallSENDConfiguration1", "Connect to All (SEND Config)", ""},
    {"ConnecttoallLOADConfig1", "Connect to All (LOAD Config)", ""},
    {"N5", "-", ""},
    {"CONFIG1", "CONFIG", ""},
    {"LOAD1", "LOAD", ""},
    {"SEND1", "SEND", ""},
    {"STOP1", "STOP", ""},
    {"RUN1", "RUN", ""},
    {"ProgramSequence1", "SEQUENCE PROGRAMMING ...", ""},
    {"N7", "-", ""},
    {"STOPALL1", "STOP ALL", ""},
    {"RUNALL1", "RUN ALL", ""},
    {"N9", "-", ""},
    {"StandardFlow1", "Standard Flow", ""},
    {"Connect1", "&Connect...", "Connect Selected Port"},
    {"Disconnect1", "&Disconnect", "Disconnect Selected Port"},
    {"N4", "-", ""},
    {"Parameters1", "&Parameters...", ""},
    {"LineMonitorItem", "Line Monitor",
     "Show the frames on the line and the failures of each address"},
    {"ActiveTrendItem", "Trend of Active Controller",
     "Plot the setpoint and the measured value of the active controller"},
    {"WindowTileItem", "&Tile", "Tile all windows"},
    {"WindowCascadeItem", "&Cascade", "Cascade all windows"},
    {"WindowArrangeItem", "&Arrange All", "Arrange minimized windows"},
    {"HelpContentsItem", "Using Program", "Display the help contents screen"},
    {"N3", "-", ""},
    {"HelpAboutItem", "&About...", "Show program information"},
};

// Controls the enabling rules never touch.
const QStringList AlwaysEnabled{"LineMonitorItem",
                                "FileOpenItem",
                                "SBLoad",
                                "DumpFileSettings1",
                                "FileExitItem",
                                "SpeedButton4",
                                "Add1",
                                "SpeedButton7",
                                "StandardFlow1",
                                "WindowTileItem",
                                "WindowCascadeItem",
                                "WindowArrangeItem",
                                "HelpContentsItem",
                                "HelpAboutItem",
                                "SpeedButton5",
                                "CBSelectCom"};

// Controls the enabling rules govern.
const QStringList Governed{"FileNewItem",
                           "FileSaveItem",
                           "FileSaveAsItem",
                           "SBNew",
                           "SBSave",
                           "Delete1",
                           "SBDelete",
                           "SearchNetwork1",
                           "SBSearch",
                           "ConnecttoTarget1",
                           "ConnecttoallSENDConfiguration1",
                           "ConnecttoallLOADConfig1",
                           "SBConToTarget",
                           "CONFIG1",
                           "ProgramSequence1",
                           "LOAD1",
                           "SEND1",
                           "STOP1",
                           "RUN1",
                           "STOPALL1",
                           "RUNALL1",
                           "SBStopAll",
                           "SBRunAll",
                           "Disconnect1",
                           "SBComDisconnect",
                           "Connect1",
                           "Parameters1",
                           "SBComConnect",
                           "ActiveTrendItem"};

// Splits a space-separated list of control names. Empty pieces are dropped, so doubled spaces do
// no harm.
QStringList words(const char* text) {
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// connectPort opens whatever port the link names, so the name is set first. A failed QVERIFY
// returns only from this helper, and the caller goes on.
void openOn(Program& p, const QString& port) {
    p.main().link().setPortName(port);
    p.main().connectPort();
    QVERIFY(p.main().link().connected());
}

// The modal dialog currently open, waited for from inside its event loop.
template <typename Fn> void whenModal(Fn fn) {
    // A zero timer fires once the dialog's own exec loop runs, so fn sees the dialog opened by the
    // call made after whenModal. whenModal must therefore be called before that call.
    QTimer::singleShot(0, [fn] {
        QWidget* modal = QApplication::activeModalWidget();
        // If no modal widget is active, the check returns from the lambda and fn is not called.
        QVERIFY(modal);
        fn(modal);
    });
}
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // The filters of the program's files as the system's file dialogs take
    // them; "All files" must show every file, also one without a dot.
    void fileDialogFilters_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("dialogFilter");
        // Each pair of description and pattern, separated by "|", becomes "Description
        // (patterns)", and the pairs are joined by ";;". The pattern "*.*" becomes "*".
        QTest::newRow("workspace") << "QVT Configuration File|*.qvt|All files|*.*"
                                   << "QVT Configuration File (*.qvt);;All files (*)";
        QTest::newRow("sequence") << "Program Sequence File|*.psf|All Files|*.*"
                                  << "Program Sequence File (*.psf);;All Files (*)";
        // Semicolons between patterns become spaces inside the parentheses.
        QTest::newRow("several patterns") << "Text|*.txt;*.log"
                                          << "Text (*.txt *.log)";
        // Only the exact pattern "*.*" is widened; "gas.*" stays as written.
        QTest::newRow("a name with a dot kept") << "Gas file|gas.*"
                                                << "Gas file (gas.*)";
    }
    void fileDialogFilters() {
        QFETCH(QString, filter);
        QFETCH(QString, dialogFilter);
        QCOMPARE(DialogFileChooser::dialogFilter(filter), dialogFilter);
    }

    // Runs once for the whole class, so the missing port is listed in every test's port box.
    void initTestCase() { addExtraPortName(QString::fromLatin1(MissingPort)); }

    void captionSizeAndStatusAtStartUp() {
        Program p;
        QCOMPARE(p.main().windowTitle(), QStringLiteral("KESTRAVO Flow/Pressure Monitor"));
        p.main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.main()));
        // frameGeometry includes the title bar and borders, not just the client area.
        QCOMPARE(p.main().frameGeometry().size(), QSize(885, 803));
        QCOMPARE(p.panel(0), QString());
        QCOMPARE(p.panel(1), QStringLiteral("No connection"));
        QCOMPARE(p.panel(2), QStringLiteral("Dump File Disabled"));
        // The MDI area's background is dark blue.
        QCOMPARE(p.main().mdiArea()->background().color(), QColor(0, 0, 128));
        QVERIFY(!p.main().link().connected());
        // At start-up there is no workspace file and no controller window.
        QVERIFY(p.main().workspaceFileName.isEmpty());
        QVERIFY(p.main().controllerWindows().isEmpty());
        QVERIFY(!p.action("StandardFlow1")->isChecked());
        // Standard Flow is off at start-up, so the first entry of the current unit table has the
        // normal unit.
        QCOMPARE(QString::fromLatin1(currentUnitTable()[0].valueUnit), QStringLiteral("NmL/min"));
    }

    void menusHoldEveryItemInOrder() {
        Program p;
        QStringList expected;
        for (const MenuItem& item : MenuItems)
            expected << QString::fromLatin1(item.name);
        QStringList shown;
        QStringList titles;
        // The object names from all six menus go into one list, so an item moved between menus
        // fails even when each menu's count stays the same.
        for (QAction* top : p.main().menuBar()->actions()) {
            titles << top->text();
            for (QAction* item : top->menu()->actions())
                shown << item->objectName();
        }
        QCOMPARE(titles, QStringList({"&File", "&Controllers", "&Serial Port", "&View", "&Window",
                                      "&Help"}));
        QCOMPARE(shown, expected);
    }

    void menuItemCaptionAndHint_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        // The rows are named after the object names, so a failing row names its item.
        for (const MenuItem& item : MenuItems)
            QTest::newRow(item.name) << item.name << item.caption << item.hint;
    }

    void menuItemCaptionAndHint() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        Program p;
        QAction* item = p.main().findChild<QAction*>(name);
        QVERIFY(item);
        // Separators are QActions too; their separator flag is all there is to check.
        if (caption == QLatin1String("-")) {
            QVERIFY(item->isSeparator());
            return;
        }
        // The caption is compared with its ampersand, so the mnemonic letter is checked as well.
        QCOMPARE(item->text(), caption);
        QCOMPARE(item->statusTip(), hint);
        // These three items, and only these, carry a check mark; every other item must not be
        // checkable.
        const bool checkItem = name == QLatin1String("StandardFlow1") ||
                               name == QLatin1String("ConnecttoTarget1") ||
                               name == QLatin1String("LineMonitorItem");
        QCOMPARE(item->isCheckable(), checkItem);
    }

    void hoveringPutsTheLongHintIntoPanel0() {
        Program p;
        // showHint takes "short|long", and panel 0 gets the part after the bar.
        p.main().showHint(QStringLiteral("New|Create it"));
        QCOMPARE(p.panel(0), QStringLiteral("Create it"));
        // Qt delivers a hint as a status tip event; the main window takes it.
        QStatusTipEvent tip(QStringLiteral("Exit this application"));
        // A status tip event sent to a tool button propagates to the main window, which puts its
        // text in panel 0. The text need not match the button's own tip.
        QApplication::sendEvent(p.button("SBNew"), &tip);
        QCOMPARE(p.panel(0), QStringLiteral("Exit this application"));
        // An empty tip clears the panel, as when the mouse leaves a control.
        QStatusTipEvent none{QString()};
        QApplication::sendEvent(p.button("SBNew"), &none);
        QCOMPARE(p.panel(0), QString());
    }

    void toolButtons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("statusTip");
        QTest::addColumn<bool>("enabledAtStartUp");
        // Each row gives the tool tip and the status tip the same text.
        const auto row = [](const char* name, const char* tip, bool enabled) {
            QTest::newRow(name) << name << tip << tip << enabled;
        };
        row("SBNew", "New", false);
        row("SBLoad", "Open", true);
        row("SBSave", "Save", false);
        row("SpeedButton4", "Exit", true);
        row("SpeedButton5", "Tile", true);
        row("SpeedButton7", "Add Controller Frame", true);
        row("SBDelete", "Delete Controller Frame", false);
        row("SBSearch", "Search Network", false);
        row("SBConToTarget", "Connect To Target", false);
        row("SBStopAll", "Stop All Controllers", true);
        row("SBRunAll", "Run All Controllers", true);
        row("SBComConnect", "Connect Selected Port", true);
        row("SBComDisconnect", "Disconnect Selected Port", false);
    }

    void toolButtons() {
        QFETCH(QString, name);
        QFETCH(QString, toolTip);
        QFETCH(QString, statusTip);
        QFETCH(bool, enabledAtStartUp);
        Program p;
        QToolButton* b = p.main().findChild<QToolButton*>(name);
        QVERIFY(b);
        QCOMPARE(b->toolTip(), toolTip);
        QCOMPARE(b->statusTip(), statusTip);
        QCOMPARE(b->isEnabled(), enabledAtStartUp);
        // These two show words instead of an icon: bold, blue for stop and red for run.
        if (name == QLatin1String("SBStopAll") || name == QLatin1String("SBRunAll")) {
            QCOMPARE(b->text(), name == QLatin1String("SBStopAll") ? QStringLiteral("STOP ALL")
                                                                   : QStringLiteral("RUN ALL"));
            QVERIFY(b->font().bold());
            QCOMPARE(b->palette().color(QPalette::Active, QPalette::ButtonText),
                     name == QLatin1String("SBStopAll") ? QColor(Qt::blue) : QColor(Qt::red));
        } else {
            // Every other button must show an icon.
            QVERIFY(!b->icon().isNull());
        }
    }

    void toolTipsArePaleYellow() {
        Program p;
        // The tool tip palette is global; creating the program is what sets it.
        QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase), QColor(255, 255, 170));
    }

    void enablingRules_data() {
        QTest::addColumn<bool>("portOpen");
        QTest::addColumn<bool>("portLost"); // opened, then its device vanished
        QTest::addColumn<int>("windows");
        QTest::addColumn<bool>("activeConnected");
        QTest::addColumn<QStringList>("enabled");
        // enabled lists only the governed controls expected to be on; every governed control not
        // listed must be off.
        QTest::newRow("closed, no windows")
            << false << false << 0 << false << words("Connect1 Parameters1 SBComConnect");
        QTest::newRow("open, no windows")
            << true << false << 0 << false
            << words("SearchNetwork1 SBSearch Disconnect1 SBComDisconnect");
        // Disconnect stays: it ends the watch for the device's return.
        QTest::newRow("closed by its vanished device, no windows")
            << true << true << 0 << false
            << words("Connect1 Parameters1 SBComConnect Disconnect1 SBComDisconnect");
        // With one window, the workspace commands and the all-controller commands come on. LOAD,
        // SEND, STOP and RUN stay off while the window's target is not connected.
        QTest::newRow("open, one window not connected")
            << true << false << 1 << false
            << words("FileNewItem FileSaveItem FileSaveAsItem SBNew SBSave Delete1 SBDelete "
                     "SearchNetwork1 SBSearch ConnecttoTarget1 ConnecttoallSENDConfiguration1 "
                     "ConnecttoallLOADConfig1 SBConToTarget CONFIG1 ProgramSequence1 STOPALL1 "
                     "RUNALL1 SBStopAll SBRunAll Disconnect1 SBComDisconnect ActiveTrendItem");
        // With the port closed, the connect commands return and the network commands go, while the
        // connected target turns on its own four commands.
        QTest::newRow("closed, one window connected to its target")
            << false << false << 1 << true
            << words("FileNewItem FileSaveItem FileSaveAsItem SBNew SBSave Delete1 SBDelete "
                     "CONFIG1 ProgramSequence1 LOAD1 SEND1 STOP1 RUN1 Connect1 Parameters1 "
                     "SBComConnect ActiveTrendItem");
    }

    void enablingRules() {
        QFETCH(bool, portOpen);
        QFETCH(bool, portLost);
        QFETCH(int, windows);
        QFETCH(bool, activeConnected);
        QFETCH(QStringList, enabled);
        // The link opens this pseudo-terminal's path as its serial port.
        PtyResponder line;
        Program p;
        if (portOpen)
            openOn(p, line.portPath());
        if (portLost) {
            // After the hang-up the next read on the link throws PortError.
            line.hangUp();
            DeviceIdentity identity;
            // The failed read must also close the link and start the watch for the device's
            // return, as the next two checks require.
            QVERIFY_THROWS_EXCEPTION(PortError, readIdentity(p.main().link(), 1, identity));
            QVERIFY(!p.main().link().connected());
            QVERIFY(p.main().watchingLostPort());
        }
        for (int i = 0; i < windows; ++i)
            SessionProbe::setTargetConnected(p.addWindow()->session(), activeConnected);
        // Called directly instead of waiting for the timer, so the states are current before they
        // are read.
        p.main().updateCommandStates();
        for (const QString& name : Governed)
            QVERIFY2(p.enabled(name) == enabled.contains(name), qPrintable(name));
        for (const QString& name : AlwaysEnabled)
            QVERIFY2(p.enabled(name), qPrintable(name));
    }

    void timerAndMenuOpeningApplyTheRules() {
        PtyResponder line;
        Program p;
        openOn(p, line.portPath());
        // The tool buttons follow at the next tick of m_commandStateTimer (1 s).
        QVERIFY(!p.button("SBComDisconnect")->isEnabled());
        // The check before this one runs before any tick, so it shows the button did not follow
        // the connect at once; this one waits up to five seconds for it.
        QTRY_VERIFY_WITH_TIMEOUT(p.button("SBComDisconnect")->isEnabled(), 5000);
        p.main().disconnectPort();
        // disconnectPort leaves the menu item as it was until the rules are applied again.
        QVERIFY(p.action("Disconnect1")->isEnabled());
        // Opening the Serial Port menu brings its items up to date at once.
        emit p.main().findChild<QMenu*>("ConnectionSubMenu")->aboutToShow();
        // The item is checked right after the emit, with no wait, so the update must happen inside
        // the aboutToShow handler.
        QVERIFY(!p.action("Disconnect1")->isEnabled());
        QVERIFY(p.action("Connect1")->isEnabled());
    }

    void viewMenuOpensTheMonitorAndOneTrendPerWindow() {
        Program p;
        p.main().show();
        QAction* monitorItem = p.action("LineMonitorItem");
        // Triggering the checkable item opens the monitor and turns frame tracing on; closing the
        // monitor must undo both.
        monitorItem->trigger();
        auto* monitor = p.main().findChild<LineMonitorWindow*>();
        QVERIFY(monitor && monitor->isVisible());
        QVERIFY(monitorItem->isChecked());
        QVERIFY(FrameTrace::active());
        monitor->close();
        QVERIFY(!monitorItem->isChecked());
        QVERIFY(!FrameTrace::active());

        ControllerWindow* w = p.addWindow();
        // Activating the sub-window is what makes the new window the active controller window.
        p.main().mdiArea()->setActiveSubWindow(p.main().mdiArea()->subWindowList().first());
        QCOMPARE(p.main().activeControllerWindow(), w);
        p.action("ActiveTrendItem")->trigger();
        // Triggered twice: the second request for the same window must not open a second trend.
        p.action("ActiveTrendItem")->trigger();
        const auto trends = p.main().findChildren<TrendWindow*>();
        QCOMPARE(trends.size(), 1);
        // The trend plots the active window's session.
        QCOMPARE(trends.first()->source(), &w->session());
        QVERIFY(trends.first()->isVisible());
    }

    void connectTargetCheckMarkFollowsTheActiveWindow() {
        PtyResponder line;
        Program p;
        openOn(p, line.portPath());
        ControllerWindow* w = p.addWindow();
        {
            // Signals are blocked so the box's own handler does not run; only the check mark rule
            // is under test.
            const QSignalBlocker quiet(w->panel->connectBox);
            w->panel->connectBox->setChecked(true);
        }
        p.main().updateCommandStates();
        QVERIFY(p.action("ConnecttoTarget1")->isChecked());
        {
            const QSignalBlocker quiet(w->panel->connectBox);
            w->panel->connectBox->setChecked(false);
        }
        p.main().updateCommandStates();
        QVERIFY(!p.action("ConnecttoTarget1")->isChecked());
    }

    // A connect that fails: "Connection Error" and no box; the reason once
    // in panel 1's tool tip and in the hint panel. A port the operator may
    // not open says what would let them (a device whose group may read and
    // write it, owned by someone else); one nobody may open says only why.
    // Until the next connect succeeds: the tool tip goes with the text.
    void connectThatFailsSaysWhyWithoutABox_data() {
        QTest::addColumn<QString>("device");
        QTest::newRow("no such port") << "missing";
        QTest::newRow("nobody may open it") << "closed";
        QTest::newRow("its group may open it") << "group";
    }

    void connectThatFailsSaysWhyWithoutABox() {
        QFETCH(QString, device);
        PtyResponder line;
        Program p;
        // The case starts from the working pseudo-terminal and the permission reason; the branches
        // change the port or its mode.
        QString port = line.portPath();
        QString reason = QStringLiteral("Permission denied");
        const QByteArray path = QFile::encodeName(port);
        if (device == "missing") {
            port = QString::fromLatin1(MissingPort);
            reason = QStringLiteral("No such file or directory");
        } else if (device == "closed") {
            // Mode 0 gives read and write to no one.
            QVERIFY(::chmod(path.constData(), 0) == 0);
        } else {
            // The group hint can be tested only with a dialout group this process does not already
            // run as; otherwise the case is skipped.
            const struct group* dialout = ::getgrnam("dialout");
            if (!dialout || ::getegid() == dialout->gr_gid)
                QSKIP("no dialout group outside this process's own");
            const gid_t group = dialout->gr_gid;
            // Changing a file's owner needs privilege, so where chown fails the case is skipped,
            // not failed.
            if (::chown(path.constData(), 65534, group) != 0)
                QSKIP("the device's owner cannot be changed here (root can)");
            // Read and write for owner and group only, so the operator can open it only through
            // the group.
            QVERIFY(::chmod(path.constData(), 0660) == 0);
            reason += QStringLiteral(": add the user to the dialout group");
        }
        {
            // As the operator, whose rights the file's permissions limit.
            const FilePermissionsApply asTheOperator;
            p.main().link().setPortName(port);
            p.main().connectPort();
        }
        // Panel 1 shows only the state. The reason goes to its tool tip and to the hint panel,
        // since no box is shown.
        QCOMPARE(p.panel(1), QStringLiteral("Connection Error"));
        QCOMPARE(p.main().statusLine()->panelToolTip(StatusLine::ConnectionPanel), reason);
        QCOMPARE(p.panel(0), reason);
        QVERIFY(!p.main().link().connected());
        // Any error box queued by the failed connect would be delivered here; none may reach the
        // prompts.
        deliverQueuedErrorBoxes();
        QCOMPARE(p.prompts.shown.size(), 0);

        p.main().link().setPortName(line.portPath());
        // Owner read-write again, so the retry succeeds whatever mode the branch left behind.
        QVERIFY(::chmod(QFile::encodeName(line.portPath()).constData(), 0620) == 0);
        p.main().connectPort();
        QCOMPARE(p.panel(1), QStringLiteral("Connection OK"));
        // The successful connect clears the reason along with the text.
        QCOMPARE(p.main().statusLine()->panelToolTip(StatusLine::ConnectionPanel), QString());
    }

    void connectionPanelShowsEachTextWhole_data() {
        QTest::addColumn<QString>("text");
        for (const char* text : {"No connection", "Connection OK", "Connection Error"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }

    void connectionPanelShowsEachTextWhole() {
        QFETCH(QString, text);
        Program p;
        p.main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.main()));
        // Each row sets one of the three texts the panel shows, then checks its width.
        p.main().statusLine()->setPanelText(StatusLine::ConnectionPanel, text);
        auto* panel = p.main().statusLine()->findChild<QLabel*>("StatusLinePanel1");
        auto* dumpPanel = p.main().statusLine()->findChild<QLabel*>("StatusLinePanel2");
        // The label's size hint is the room it needs to show its text whole.
        QVERIFY2(panel->width() >= panel->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 of %2 pixels")
                                .arg(panel->width())
                                .arg(panel->sizeHint().width())));
        // The three panels stay in order from left to right, and the dump panel starts after the
        // connection panel ends.
        QVERIFY(panel->x() > p.main().statusLine()->findChild<QLabel*>("StatusLinePanel0")->x());
        QVERIFY(dumpPanel->x() > panel->geometry().right());
    }

    void aboutBoxOpensInTheMiddleOfTheScreen() {
        Program p;
        p.main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.main()));
        // The main window away from the middle of the screen.
        p.main().setGeometry(0, 0, 500, 400);
        const QPoint middle = p.main().screen()->availableGeometry().center();
        QVERIFY((p.main().frameGeometry().center() - middle).manhattanLength() > 100);
        // Opened twice, the second time after moving the main window, so a position kept from the
        // first opening would be caught.
        for (int shown = 0; shown < 2; ++shown) {
            QRect about;
            // The lambda runs inside the About box's exec loop. It records the frame and accepts
            // the box, so trigger returns.
            whenModal([&about](QWidget* modal) {
                QCOMPARE(modal->windowTitle(), QStringLiteral("About"));
                about = modal->frameGeometry();
                static_cast<QDialog*>(modal)->accept();
            });
            p.action("HelpAboutItem")->trigger();
            // Four pixels of slack allow for rounding when a size is odd.
            QVERIFY2((about.center() - middle).manhattanLength() <= 4,
                     qPrintable(QStringLiteral("About box centred at %1,%2, screen at %3,%4")
                                    .arg(about.center().x())
                                    .arg(about.center().y())
                                    .arg(middle.x())
                                    .arg(middle.y())));
            p.main().move(40, 30);
        }
    }

    void connectSendsOneReadRequestToAddress1() {
        PtyResponder line;
        Program p;
        p.main().link().setPortName(line.portPath());
        p.main().connectPort();
        QCOMPARE(p.panel(1), QStringLiteral("Connection OK"));
        // The connect itself sends exactly one request, received within three seconds.
        QVERIFY(line.waitForRequests(1, 3s));
        // The exact bytes of the request, checksum included, as the responder received them.
        QCOMPARE(hexText(line.requests().at(0)), QStringLiteral("01 04 00 00 00 01 CA 31"));
        // No reply is awaited, and nothing else is sent.
        QTest::qWait(200);
        QCOMPARE(line.requests().size(), size_t(1));

        p.main().disconnectPort();
        QCOMPARE(p.panel(1), QStringLiteral("No connection"));
        QVERIFY(!p.main().link().connected());
    }

    void parametersDialogAppliesOnOkOnly_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void parametersDialogAppliesOnOkOnly() {
        QFETCH(bool, ok);
        PtyResponder line;
        addExtraPortName(line.portPath());
        Program p;
        p.main().link().setPortName(QString::fromLatin1(MissingPort));
        // A window that does not poll shows the port in its title too.
        ControllerWindow* window = p.addWindow();
        // Refreshes the title now, since a window that does not poll would not update it by
        // itself.
        window->refreshDisplay();
        whenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<SerialPortDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Serial Port Parameters"));
            // The dialog opens on the link's current settings, even a port that cannot be opened.
            QCOMPARE(dialog->portBox()->currentText(), QString::fromLatin1(MissingPort));
            QCOMPARE(dialog->baudBox()->currentText(), QStringLiteral("19200"));
            // The baud box offers every entry of BaudRates, the custom one included.
            QCOMPARE(dialog->baudBox()->count(), BaudRates::Count);
            QCOMPARE(dialog->parityBox()->currentText(), QStringLiteral("None"));
            dialog->portBox()->setCurrentText(line.portPath());
            dialog->baudBox()->setCurrentText(QStringLiteral("Custom"));
            dialog->parityBox()->setCurrentText(QStringLiteral("Even"));
            // The buttons are found by object name; the click closes the dialog and lets
            // editPortParameters return.
            dialog->findChild<QPushButton*>(ok ? "OKBtn" : "CancelBtn")->click();
        });
        p.main().editPortParameters();
        if (ok) {
            QCOMPARE(p.main().link().portName(), line.portPath());
            QCOMPARE(BaudRates::text(p.main().link().baudIndex()), QStringLiteral("Custom"));
            // On OK the main window's port box follows the new port.
            QCOMPARE(p.main().portBox()->currentText(), line.portPath());
        } else {
            QCOMPARE(p.main().link().portName(), QString::fromLatin1(MissingPort));
            QCOMPARE(BaudRates::text(p.main().link().baudIndex()), QStringLiteral("19200"));
        }
        // In both rows the title reads "Controller at address ", the port name in use and a colon,
        // so Cancel must leave the old name there.
        QVERIFY2(window->windowTitle().startsWith(QStringLiteral("Controller at address ") +
                                                  p.main().link().portName() + ':'),
                 qPrintable(window->windowTitle()));
    }

    // An open port moved by the operator to one that cannot be opened is
    // closed: panel 1 says so (it went on saying "Connection OK"), the box and
    // the titles show the name in use, and the port is not watched as a lost
    // one.
    void portThatCannotBeReopenedShowsTheError_data() {
        QTest::addColumn<bool>("byParameters");
        QTest::newRow("Parameters dialog") << true;
        QTest::newRow("port box") << false;
    }
    void portThatCannotBeReopenedShowsTheError() {
        QFETCH(bool, byParameters);
        PtyResponder line;
        addExtraPortName(line.portPath());
        Program p;
        openOn(p, line.portPath());
        ControllerWindow* window = p.addWindow();
        window->refreshDisplay();
        QCOMPARE(p.panel(1), QStringLiteral("Connection OK"));
        // The port is moved one of two ways: OK in the Parameters dialog, or a choice in the main
        // window's port box.
        if (byParameters) {
            whenModal([&](QWidget* modal) {
                auto* dialog = qobject_cast<SerialPortDialog*>(modal);
                QVERIFY(dialog);
                dialog->portBox()->setCurrentText(QString::fromLatin1(MissingPort));
                dialog->findChild<QPushButton*>("OKBtn")->click();
            });
            p.action("Parameters1")->trigger();
        } else {
            QComboBox* box = p.main().portBox();
            box->setCurrentIndex(box->findText(QString::fromLatin1(MissingPort)));
            // setCurrentIndex emits currentIndexChanged but not activated, which a combo box emits
            // only for a user's choice; hence the explicit emit.
            emit box->activated(box->currentIndex());
        }
        // The failed reopen queues an error box; delivering it lets the prompts record it.
        deliverQueuedErrorBoxes();
        QVERIFY(!p.main().link().connected());
        QCOMPARE(p.panel(1), QStringLiteral("Connection Error"));
        QCOMPARE(p.main().portBox()->currentText(), QString::fromLatin1(MissingPort));
        QVERIFY2(window->windowTitle().contains(QString::fromLatin1(MissingPort)),
                 qPrintable(window->windowTitle()));
        // A port the operator chose is not a lost one, so no watch for its return starts.
        QVERIFY(!p.main().watchingLostPort());
        // Exactly one error prompt, unlike a failed connect from the closed state, which shows
        // none.
        QCOMPARE(p.prompts.shown.size(), 1);
        QCOMPARE(p.prompts.shown[0].kind, QStringLiteral("error"));
    }

    void parametersOkWithNoPortChosenKeepsThePort() {
        Program p;
        // A name not in the port list, so the dialog's port box opens with nothing selected.
        p.main().link().setPortName(QStringLiteral("ttyKESTRAVO-unlisted"));
        whenModal([](QWidget* modal) {
            auto* dialog = qobject_cast<SerialPortDialog*>(modal);
            // Index -1 means no entry is chosen; OK must then keep the old name, not take an empty
            // one.
            QCOMPARE(dialog->portBox()->currentIndex(), -1);
            dialog->baudBox()->setCurrentText(QStringLiteral("38400"));
            dialog->findChild<QPushButton*>("OKBtn")->click();
        });
        p.main().editPortParameters();
        QCOMPARE(p.main().link().portName(), QStringLiteral("ttyKESTRAVO-unlisted"));
        QCOMPARE(BaudRates::text(p.main().link().baudIndex()), QStringLiteral("38400"));
        // The main window's port box stays unselected as well.
        QCOMPARE(p.main().portBox()->currentIndex(), -1);
    }

    void choosingAPortMovesAnOpenConnection() {
        PtyResponder first;
        PtyResponder second;
        addExtraPortName(first.portPath());
        addExtraPortName(second.portPath());
        Program p;
        QComboBox* box = p.main().portBox();
        // The port is chosen through the box, not the link, so the box's handler is what sets the
        // link's name.
        box->setCurrentIndex(box->findText(first.portPath()));
        emit box->activated(box->currentIndex());
        QCOMPARE(p.main().link().portName(), first.portPath());
        p.main().connectPort();
        // The connect's read request on the first line shows that the first port is open.
        QVERIFY(first.waitForRequests(1, 3s));
        box->setCurrentIndex(box->findText(second.portPath()));
        emit box->activated(box->currentIndex());
        QCOMPARE(p.main().link().portName(), second.portPath());
        // Still connected after the move, so the link was reopened on the second port rather than
        // closed.
        QVERIFY(p.main().link().connected());
        // The moved connection talks on the second line.
        p.main().link().startFrame(1);
        p.main().link().addByte(4);
        p.main().link().addWord(0);
        p.main().link().addWord(1);
        p.main().link().addCrc();
        QVERIFY(p.main().link().sendFrame());
        QVERIFY(second.waitForRequests(1, 3s));
    }

    void portErrorOfAHandlerReachesTheErrorBox() {
        PtyResponder line;
        addExtraPortName(line.portPath());
        Program p;
        p.main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.main()));
        openOn(p, line.portPath());
        QComboBox* box = p.main().portBox();
        box->setCurrentIndex(box->findText(line.portPath()));
        const int missing = box->findText(QString::fromLatin1(MissingPort));
        QVERIFY(missing >= 0);
        // The operator picks the missing port with the keyboard: the reopen
        // fails inside the key handler, and the error box says why. The box
        // starts next to it, so that no other port (one another program may
        // hold) is tried on the way.
        const int next = missing + 1 < box->count() ? missing + 1 : missing - 1;
        {
            // Signals are blocked so setting the start index does not itself reopen the port.
            const QSignalBlocker quiet(box);
            box->setCurrentIndex(next);
        }
        box->setFocus();
        // Example: with the missing port at index 3 of 6 entries, the box starts at 4 and Up moves
        // to 3. If the missing port is last, the box starts one before it and Down moves onto it.
        QTest::keyClick(box, next > missing ? Qt::Key_Up : Qt::Key_Down);
        QCOMPARE(box->currentIndex(), missing);
        // The error box reaches the prompts only after the key handler returns, so the count is
        // polled.
        QTRY_COMPARE(p.prompts.shown.size(), 1);
        QCOMPARE(p.prompts.shown[0].kind, QStringLiteral("error"));
        QCOMPARE(p.prompts.shown[0].title, QStringLiteral("KESTRAVO Monitor"));
        // The text ends with the C library's message for ENOENT, so it matches however the system
        // words it.
        QCOMPARE(p.prompts.shown[0].text,
                 QStringLiteral("Unable to open com port (win error code: 1): ") +
                     QString::fromStdString(std::generic_category().message(ENOENT)) + '.');
        QVERIFY(!p.main().link().connected());
        QCOMPARE(p.panel(1), QStringLiteral("Connection Error"));
    }

    void closeAsksOnlyWithControllerWindows_data() {
        QTest::addColumn<int>("windows");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        QTest::newRow("no windows") << 0 << false << false << true;
        QTest::newRow("two windows, Yes") << 2 << true << true << true;
        QTest::newRow("two windows, No") << 2 << false << true << false;
    }

    void closeAsksOnlyWithControllerWindows() {
        QFETCH(int, windows);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        Program p;
        p.main().show();
        for (int i = 0; i < windows; ++i)
            p.addWindow();
        // One answer is queued; it goes unused when no question is asked.
        p.prompts.answers << answer;
        // The closed signal counts real closes; visibility is checked as well.
        QSignalSpy closedSpy(&p.main(), &MainWindow::closed);
        p.main().exitProgram();
        QCOMPARE(closedSpy.size(), closed ? 1 : 0);
        QCOMPARE(p.main().isVisible(), !closed);
        QCOMPARE(p.prompts.shown.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(p.prompts.shown[0].kind, QStringLiteral("question"));
            QCOMPARE(p.prompts.shown[0].title, QStringLiteral("Warning !!!"));
            QCOMPARE(p.prompts.shown[0].text,
                     QStringLiteral("Closing the program will not automatically turn off the "
                                    "Controllers.\nDo you really want to close?"));
        }
        // In every row, exiting leaves the list of controller windows as it was.
        QCOMPARE(p.main().controllerWindows().size(), windows);
    }

    void newWorkspaceRemovesWindowsAfterConsent() {
        Program p;
        p.main().newWorkspace(); // nothing to remove: no question
        QCOMPARE(p.prompts.shown.size(), 0);

        // The QPointer becomes null when the window is deleted, so its deletion can be waited for.
        QPointer<ControllerWindow> a = p.addWindow();
        p.addWindow();
        // The file name must survive a refused new workspace and be cleared by an accepted one.
        p.main().workspaceFileName = QStringLiteral("/tmp/lab.qvt");
        p.prompts.answers << false;
        p.main().newWorkspace();
        // A No leaves both windows and the workspace file name.
        QCOMPARE(p.main().controllerWindows().size(), 2);
        QCOMPARE(p.main().workspaceFileName, QStringLiteral("/tmp/lab.qvt"));

        p.prompts.answers << true;
        p.main().newWorkspace();
        // Two questions in all, for the refused and the accepted attempt; the first call, with no
        // windows, asked nothing.
        QCOMPARE(p.prompts.shown.size(), 2);
        QCOMPARE(p.prompts.shown[1].text,
                 QStringLiteral("Do you really want to remove active controllers?"));
        QVERIFY(p.main().controllerWindows().isEmpty());
        QVERIFY(p.main().workspaceFileName.isEmpty());
        // The window and its sub-window go only after the call returns, so both are polled.
        QTRY_VERIFY(a.isNull());
        QTRY_VERIFY(p.main().mdiArea()->subWindowList().isEmpty());
    }

    void addRefusesAnEleventhWindow() {
        Program p;
        // Ten windows are added through the helper; the eleventh request goes through
        // addController, the Add command's own path.
        for (int i = 0; i < 10; ++i)
            p.addWindow();
        p.main().addController();
        QCOMPARE(p.prompts.shown.size(), 1);
        QCOMPARE(p.prompts.shown[0].kind, QStringLiteral("message"));
        QCOMPARE(p.prompts.shown[0].title, QStringLiteral("Warning !!!"));
        QCOMPARE(p.prompts.shown[0].text,
                 QStringLiteral("Maximum number of Controllers (10) exceeded."));
        QCOMPARE(p.main().controllerWindows().size(), 10);
    }

    void aConfirmedCloseLeavesTheListAtOnce() {
        Program p;
        for (int i = 0; i < 10; ++i)
            p.addWindow();
        QPointer<ControllerWindow> closing = p.main().controllerWindows().first();
        p.prompts.answers << true; // the window's own close question
        // Closing the sub-window frame raises the window's close question, answered yes above.
        closing->parentWidget()->close();
        // Not deleted yet, but no longer part of the workspace: the limit of
        // ten and the enabling rules count it out.
        QVERIFY(closing);
        QCOMPARE(p.main().controllerWindows().size(), 9);
        QVERIFY(!p.main().controllerWindows().contains(closing.data()));
        // The deletion comes later, and the list stays at nine after it, so the window is not
        // counted out twice.
        QTRY_VERIFY(closing.isNull());
        QCOMPARE(p.main().controllerWindows().size(), 9);
    }

    void standardFlowSwitchesTheUnitTable() {
        Program p;
        QAction* item = p.action("StandardFlow1");
        // Each trigger toggles the check mark and switches the global unit table with it.
        item->trigger();
        QVERIFY(item->isChecked());
        QCOMPARE(QString::fromLatin1(currentUnitTable()[0].valueUnit), QStringLiteral("SmL/min"));
        item->trigger();
        // The second trigger brings back the normal unit of the start-up table.
        QCOMPARE(QString::fromLatin1(currentUnitTable()[0].valueUnit), QStringLiteral("NmL/min"));
    }

    void tileStacksWindowsAtFullWidth() {
        Program p;
        p.main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.main()));
        // Plain widgets in sub-windows, so tiling is checked without any controller window.
        for (int i = 0; i < 3; ++i)
            p.main().mdiArea()->addSubWindow(new QWidget)->show();
        // Tiling stacks the frames top to bottom at full width in creation order, each starting
        // where the previous one ended.
        p.main().tileWindows();
        const QRect area = p.main().mdiArea()->viewport()->rect();
        const auto frames = p.main().mdiArea()->subWindowList(QMdiArea::CreationOrder);
        QCOMPARE(frames.size(), 3);
        int top = 0;
        for (QMdiSubWindow* frame : frames) {
            QCOMPARE(frame->geometry().left(), 0);
            QCOMPARE(frame->geometry().width(), area.width());
            QCOMPARE(frame->geometry().top(), top);
            // QRect::bottom() is inclusive, hence the + 1 to reach the next frame's top.
            top = frame->geometry().bottom() + 1;
        }
        // Together the frames fill the viewport's height exactly.
        QCOMPARE(top, area.height());
    }

    void arrangeLinesMinimisedWindowsAlongTheBottom() {
        Program p;
        p.main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.main()));
        for (int i = 0; i < 3; ++i)
            p.main().mdiArea()->addSubWindow(new QWidget)->show();
        const auto frames = p.main().mdiArea()->subWindowList(QMdiArea::CreationOrder);
        frames[0]->showMinimized();
        frames[2]->showMinimized();
        // The two frames are moved away from the bottom first, so it is the arrangement, not where
        // they started, that puts them there.
        frames[0]->move(200, 100);
        frames[2]->move(50, 20);
        p.main().arrangeIcons();
        const int bottom = p.main().mdiArea()->viewport()->rect().bottom();
        QCOMPARE(frames[0]->geometry().bottom(), bottom);
        QCOMPARE(frames[2]->geometry().bottom(), bottom);
        QCOMPARE(frames[0]->x(), 0);
        // The second minimised frame follows right after the first; the middle frame, which is not
        // minimised, takes no place in the row.
        QCOMPARE(frames[2]->x(), frames[0]->width());
    }
};

KESTRAVO_MONITOR_TEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
