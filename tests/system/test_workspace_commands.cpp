// The main window's commands that reach controller windows, with real
// controller windows against simulated controllers over a pseudo-terminal:
// adding by hand, the active-window commands, RUN ALL and STOP ALL, the
// connect commands, deleting, and the limit of ten windows.
#include "common/memory_settings.h"
#include "common/monitor_test_main.h"
#include "common/program_on_simulator.h"
#include "common/scripted_prompts.h"
#include "common/session_probe.h"
#include "common/sim_bridge.h"
#include "core/link/baud_rates.h"
#include "core/link/modbus_link.h"
#include "ui/controller/controller_panel.h"
#include "ui/controller/controller_window.h"
#include "ui/dialogs/controller_config_dialog.h"
#include "ui/main/main_window.h"
#include "ui/main/program_windows.h"
#include "ui/main/status_line.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Helpers on top of the simulator fixture. Every window here is made through form, so it appears
// in controllerWindows() in creation order.
struct Program : ProgramOnSimulator<> {

    // Index i counts windows in the order they were made, as tenWindowsAtMost checks.
    ControllerWindow* window(int i) { return form->controllerWindows()[i]; }
    // A window as the search or a workspace would make it.
    ControllerWindow* addWindow(uint8_t address) {
        // Skips the dialog: the window gets its address and the default block straight into its
        // session, then redraws.
        ControllerWindow* w = form->newControllerWindow();
        w->session().setAddress(address);
        w->session().setConfig(ControllerConfig::defaultBlock());
        w->refreshDisplay();
        return w;
    }
    // Add by hand: the configuration dialog answered with OK (or Cancel).
    void addByHand(const QString& address, bool ok = true) {
        // Queued before addController runs, the timer fires once the dialog is waiting for input,
        // types the address and presses OK or Cancel, so addController returns with the dialog
        // answered.
        ControllerConfigDialog* dialog = windows.configDialog;
        QTimer::singleShot(0, dialog, [dialog, address, ok] {
            dialog->addressEdit->setText(address);
            (ok ? dialog->okButton : dialog->cancelButton)->click();
        });
        form->addController();
    }
    void activate(ControllerWindow* w) {
        // A controller window lives inside a QMdiSubWindow, its parent widget, and it is that
        // sub-window the area makes active.
        form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    }
};

} // namespace

class TestWorkspaceCommands : public QObject {
    Q_OBJECT
private slots:
    void addByHandAndConnect();
    void addCancelledMakesNothing();
    void tenWindowsAtMost();
    void activeWindowCommands();
    void runAllAndStopAllSkipUnconnected();
    void runAllAndStopAllWithNoneConnectedSaySo_data();
    void runAllAndStopAllWithNoneConnectedSaySo();
    void connectAllLoadThenLaterConnectsLoadWithoutAsking();
    void connectAllSendWritesTheWindowsBlocks();
    void connectedWindowsPollOnSlotsApart();
    void deleteAskedNoKeepsTheWindow();
    void enablingFollowsTheActiveWindow();
};

// The simulated controller at 5 has its own gas, range and setpoint, all different from the
// default block, so the panel shows whether the window loaded them.
void TestWorkspaceCommands::addByHandAndConnect() {
    Program p;
    p.sim.add(5);
    ControllerConfig device = ControllerConfig::defaultBlock();
    device.setGasName(QStringLiteral("Ar"));
    device.setRangeIndex(9);
    device.setSetpoint(333);
    p.sim.setConfig(5, device);

    p.addByHand(QStringLiteral("5"));
    QCOMPARE(p.main().controllerWindows().size(), 1);
    ControllerWindow* w = p.window(0);
    QCOMPARE(w->session().address(), uint8_t(5));
    // Adding by hand keeps the default block and leaves the window disconnected; nothing reaches
    // the line before connecting.
    QCOMPARE(w->session().config(), ControllerConfig::defaultBlock());
    QVERIFY(!w->session().targetConnected());
    QVERIFY(w->windowTitle().endsWith(QStringLiteral(":5 DISCONNECTED")));
    QCOMPARE(p.sim.requestCount(), size_t(0)); // adding sends nothing

    // Connect to Target on the active window, asked: LOAD.
    p.prompts.answers << true;
    // The queued true answers the connect question, so the window reads the controller's block;
    // setpoint 333 shows as 33.3 percent.
    p.main().toggleConnectToTarget();
    QVERIFY(w->session().targetConnected());
    QCOMPARE(w->panel->gasNameBox->text(), QStringLiteral("Ar"));
    QCOMPARE(w->panel->rangeNameBox->text(), QStringLiteral("10 NL/min"));
    QCOMPARE(w->panel->setpointPercentBox->text(), QStringLiteral("33.3"));
    p.main().updateCommandStates();
    // The menu action's check mark reflects the active window's connection only after
    // updateCommandStates has run.
    QVERIFY(p.form->findChild<QAction*>("ConnecttoTarget1")->isChecked());

    // Unchecked again from the menu: no more polling.
    p.main().toggleConnectToTarget();
    QVERIFY(!w->session().targetConnected());
    QVERIFY(!w->session().pollTimer()->isActive());
}

void TestWorkspaceCommands::addCancelledMakesNothing() {
    Program p;
    // Cancel leaves neither a controller window nor an empty sub-window behind.
    p.addByHand(QStringLiteral("5"), false);
    QVERIFY(p.main().controllerWindows().isEmpty());
    QVERIFY(p.main().mdiArea()->subWindowList().isEmpty());
}

void TestWorkspaceCommands::tenWindowsAtMost() {
    Program p;
    // Nine windows are made directly and the tenth by hand, so the limit holds for both ways of
    // adding.
    for (int i = 1; i <= 9; ++i)
        p.addWindow(uint8_t(i));
    p.addByHand(QStringLiteral("10"));
    QCOMPARE(p.main().controllerWindows().size(), 10);
    // The eleventh: the warning, and no dialog (nothing answers one).
    p.main().addController();
    // With ten windows the command only warns, and prompts.shown holds that single warning.
    QCOMPARE(p.main().controllerWindows().size(), 10);
    QCOMPARE(p.prompts.shown.size(), 1);
    QCOMPARE(p.prompts.shown[0].title, QStringLiteral("Warning !!!"));
    QCOMPARE(p.prompts.shown[0].text,
             QStringLiteral("Maximum number of Controllers (10) exceeded."));
    // Creation order is list order.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(int(p.window(i)->session().address()), i + 1);
}

void TestWorkspaceCommands::activeWindowCommands() {
    Program p;
    p.sim.add(1);
    p.sim.add(2);
    ControllerWindow* first = p.addWindow(1);
    ControllerWindow* second = p.addWindow(2);
    // Both windows are connected with LOAD, then their poll timers are stopped, so the request log
    // afterwards holds only what the commands send.
    for (ControllerWindow* w : {first, second}) {
        w->session().setConnectAction(ConnectAction::Load);
        w->setConnectToTargetChecked(true);
        w->session().pollTimer()->stop();
    }
    // Each command goes to the window active at the time: run to address 1, then stop, send and
    // load to address 2.
    p.activate(first);
    const size_t before = p.sim.requestCount();
    p.main().runActiveController();
    p.activate(second);
    p.main().stopActiveController();
    p.main().sendActiveConfiguration();
    p.main().loadActiveConfiguration();
    const auto log = p.sim.requests();
    // Four requests, one per command: function 66 for run and for stop, 16 for send, 3 for load.
    QCOMPARE(log.size(), before + 4);
    QCOMPARE(int(log[before].address()), 1);
    QCOMPARE(int(log[before].function()), 66);
    QCOMPARE(int(log[before + 1].address()), 2);
    QCOMPARE(int(log[before + 1].function()), 66);
    QCOMPARE(int(log[before + 2].function()), 16);
    QCOMPARE(int(log[before + 3].function()), 3);
    // CONFIG on the active window opens the dialog on its block.
    ControllerConfigDialog* dialog = p.windows.configDialog;
    // The dialog is answered from a timer, as in addByHand. It must open on the active window's
    // address 2, and OK with 7 readdresses the window without sending its block.
    QString shownAddress;
    QTimer::singleShot(0, dialog, [&] {
        shownAddress = dialog->addressEdit->text();
        dialog->addressEdit->setText(QStringLiteral("7"));
        dialog->okButton->click();
    });
    p.main().editActiveConfiguration();
    QCOMPARE(shownAddress, QStringLiteral("2"));
    QCOMPARE(second->session().address(), uint8_t(7));
    QVERIFY(second->windowTitle().contains(QStringLiteral(":7 CONNECTED")));
    QVERIFY(second->panel->unsentMark());
    QCOMPARE(p.sim.requests().size(), before + 4); // nothing sent
}

void TestWorkspaceCommands::runAllAndStopAllSkipUnconnected() {
    Program p;
    for (uint8_t a : {1, 2, 3})
        p.sim.add(a);
    QList<ControllerWindow*> windows;
    for (uint8_t a : {1, 2, 3})
        windows << p.addWindow(a);
    // Windows 1 and 3 are connected and window 2 is not; RUN ALL and STOP ALL must reach only the
    // connected ones.
    for (ControllerWindow* w : {windows[0], windows[2]}) {
        w->session().setConnectAction(ConnectAction::Load);
        w->setConnectToTargetChecked(true);
        w->session().pollTimer()->stop();
    }
    QVERIFY(!windows[1]->session().targetConnected());
    const size_t before = p.sim.requestCount();
    p.main().runAllControllers();
    // addressesOf(66, before) lists, in order, the addresses of function-66 requests logged since
    // before: 1, then 3.
    QCOMPARE(p.sim.addressesOf(66, before), (std::vector<int>{1, 3}));
    {
        // The simulated controllers are read under the bridge's lock, held until the block ends.
        auto guard = p.sim.lock();
        QVERIFY(p.sim.line.controller(1)->running());
        QVERIFY(!p.sim.line.controller(2)->running());
        QVERIFY(p.sim.line.controller(3)->running());
    }
    const size_t afterRun = p.sim.requestCount();
    p.main().stopAllControllers();
    QCOMPARE(p.sim.addressesOf(66, afterRun), (std::vector<int>{1, 3}));
    // This guard stays held to the end of the function.
    auto guard = p.sim.lock();
    QVERIFY(!p.sim.line.controller(1)->running());
    QVERIFY(!p.sim.line.controller(3)->running());
}

// RUN ALL and STOP ALL that reach no controller send nothing and say so in
// the hint panel; one that reaches a controller does not.
void TestWorkspaceCommands::runAllAndStopAllWithNoneConnectedSaySo_data() {
    // Three cases: no window at all, two windows with none connected, and two windows with the
    // first connected.
    QTest::addColumn<int>("windows");
    QTest::addColumn<bool>("firstConnected");
    QTest::newRow("no window") << 0 << false;
    QTest::newRow("two windows, none connected") << 2 << false;
    QTest::newRow("two windows, the first connected") << 2 << true;
}

void TestWorkspaceCommands::runAllAndStopAllWithNoneConnectedSaySo() {
    QFETCH(int, windows);
    QFETCH(bool, firstConnected);
    const QString noneConnected = QStringLiteral("No controller is connected to its target.");
    Program p;
    for (int i = 0; i < windows; ++i) {
        p.sim.add(uint8_t(i + 1));
        p.addWindow(uint8_t(i + 1));
    }
    if (firstConnected) {
        p.window(0)->session().setConnectAction(ConnectAction::Load);
        p.window(0)->setConnectToTargetChecked(true);
        QVERIFY(p.window(0)->session().targetConnected());
        p.window(0)->session().pollTimer()->stop();
    }
    // Both commands run in turn through member-function pointers. The hint panel is cleared first,
    // so any text belongs to the command just run.
    for (auto command : {&MainWindow::runAllControllers, &MainWindow::stopAllControllers}) {
        p.main().statusLine()->setPanelText(StatusLine::HintPanel, QString());
        const size_t before = p.sim.requestCount();
        (p.main().*command)();
        const QString hint = p.main().statusLine()->panelText(StatusLine::HintPanel);
        if (firstConnected) {
            // With one connected window, each command sends one function-66 request to address 1
            // and leaves the hint empty.
            QCOMPARE(p.sim.addressesOf(66, before), std::vector<int>{1});
            QVERIFY(hint.isEmpty());
        } else {
            QCOMPARE(p.sim.requestCount(), before);
            QCOMPARE(hint, noneConnected);
        }
    }
    // Queued error boxes are delivered before checking that none was shown, so the none-connected
    // case is reported in the hint panel only.
    deliverQueuedErrorBoxes();
    QVERIFY(p.prompts.shown.isEmpty());
}

// CONNECT ALL with loading connects every window without a question, stores LOAD as its connect
// action, and loads He from the simulator.
void TestWorkspaceCommands::connectAllLoadThenLaterConnectsLoadWithoutAsking() {
    Program p;
    ControllerConfig device = ControllerConfig::defaultBlock();
    device.setGasName(QStringLiteral("He"));
    for (uint8_t a : {1, 2}) {
        p.sim.add(a);
        p.sim.setConfig(a, device);
    }
    ControllerWindow* a = p.addWindow(1);
    ControllerWindow* b = p.addWindow(2);
    p.main().connectAllLoadingConfiguration();
    deliverQueuedErrorBoxes();
    QVERIFY(p.prompts.shown.isEmpty());
    for (ControllerWindow* w : {a, b}) {
        QVERIFY(w->session().targetConnected());
        QCOMPARE(w->session().connectAction(), ConnectAction::Load);
        QCOMPARE(w->panel->gasNameBox->text(), QStringLiteral("He"));
    }
    // Later, by hand: loads again without asking.
    a->setConnectToTargetChecked(false);
    // SessionProbe changes the window's block directly, so a later load can be told from no load.
    SessionProbe::config(a->session()).setGasName(QStringLiteral("local"));
    const size_t before = p.sim.requestCount();
    // Clicking the connect box reconnects by the stored LOAD action: no prompt, one function-3
    // read to address 1, and the local gas name replaced by He.
    a->panel->connectBox->click();
    deliverQueuedErrorBoxes();
    QVERIFY(p.prompts.shown.isEmpty());
    QVERIFY(a->session().targetConnected());
    QCOMPARE(a->session().config().gasName(), QStringLiteral("He"));
    QCOMPARE(p.sim.addressesOf(3, before), std::vector<int>{1});
}

void TestWorkspaceCommands::connectAllSendWritesTheWindowsBlocks() {
    Program p;
    p.sim.add(1);
    p.sim.add(2);
    ControllerWindow* a = p.addWindow(1);
    ControllerWindow* b = p.addWindow(2);
    // Each window gets its own gas name, so the controller's block shows which window was sent.
    SessionProbe::config(a->session()).setGasName(QStringLiteral("O2"));
    SessionProbe::config(b->session()).setGasName(QStringLiteral("H2"));
    b->session().setConnectAction(ConnectAction::Load);
    b->setConnectToTargetChecked(true); // already connected: left alone
    const size_t before = p.sim.requestCount();
    // CONNECT ALL with sending writes only the unconnected window a. The result is one function-16
    // request to address 1, a's block valid and its action Send, while b keeps LOAD.
    p.main().connectAllSendingConfiguration();
    deliverQueuedErrorBoxes();
    QVERIFY(p.prompts.shown.isEmpty());
    QVERIFY(a->session().targetConnected());
    QVERIFY(a->session().configValid());
    QCOMPARE(a->session().connectAction(), ConnectAction::Send);
    QCOMPARE(b->session().connectAction(), ConnectAction::Load);
    QCOMPARE(p.sim.addressesOf(16, before), std::vector<int>{1});
    auto guard = p.sim.lock();
    // The simulated controller at 1 now holds a's O2, read under the bridge's lock.
    QCOMPARE(p.sim.line.controller(1)->config().gasName(), QStringLiteral("O2"));
}

// The main window's controller windows poll on the schedule: each connected
// window on a slot of its own, spread over the 1.5 s interval, and each polls.
// A disconnected window gives its slot up.
void TestWorkspaceCommands::connectedWindowsPollOnSlotsApart() {
    Program p;
    QList<ControllerWindow*> windows;
    for (uint8_t a : {1, 2, 3}) {
        p.sim.add(a);
        windows << p.addWindow(a);
    }
    const size_t before = p.sim.requestCount();
    p.main().connectAllLoadingConfiguration();
    PollSchedule& schedule = p.main().pollSchedule();
    // Ten slots over 1500 ms put slots 150 ms apart. The numbers fit picking the free slot whose
    // nearest taken slot, counted round the ring of ten, is farthest, lowest on ties. The first
    // window takes 0, the second 5. For the third, slots 2, 3, 7 and 8 are each two from their
    // nearest, so 2 is taken.
    QCOMPARE(schedule.periodMs(), 1500);
    QCOMPARE(schedule.slotCount(), 10);
    QCOMPARE(schedule.slotOf(windows[0]->session().pollTimer()), 0);
    QCOMPARE(schedule.slotOf(windows[1]->session().pollTimer()), 5);
    QCOMPARE(schedule.slotOf(windows[2]->session().pollTimer()), 2);
    // Each polls: identification, totalizer state, readings.
    QTRY_VERIFY_WITH_TIMEOUT(p.sim.addressesOf(4, before).size() >= 3, 10000);
    // Function 4 is part of each window's poll. The wait ends once three such requests have
    // arrived, and addresses 1, 2 and 3 must each be among them.
    const std::vector<int> polled = p.sim.addressesOf(4, before);
    for (int a : {1, 2, 3})
        QVERIFY(std::find(polled.begin(), polled.end(), a) != polled.end());

    windows[1]->setConnectToTargetChecked(false);
    // Disconnecting frees the slot at once, so slotOf gives -1.
    QCOMPARE(schedule.slotOf(windows[1]->session().pollTimer()), -1);
    // Connected again: the free slot farthest from slots 0 and 2.
    windows[1]->setConnectToTargetChecked(true);
    // With 0 and 2 taken, slot 6 is four away from both round the ring, farther than any other
    // free slot.
    QCOMPARE(schedule.slotOf(windows[1]->session().pollTimer()), 6);
}

void TestWorkspaceCommands::deleteAskedNoKeepsTheWindow() {
    Program p;
    p.sim.add(1);
    ControllerWindow* w = p.addWindow(1);
    w->session().setConnectAction(ConnectAction::Load);
    w->setConnectToTargetChecked(true);
    p.activate(w);
    // The queued false answers the delete question with No.
    p.prompts.answers << false;
    p.main().deleteActiveController();
    QCOMPARE(p.main().controllerWindows().size(), 1);
    // The kept window stays connected: its poll timer still runs, and three more requests arrive
    // within 5 s.
    QVERIFY(w->session().pollTimer()->isActive());
    // Still polling.
    const size_t before = p.sim.requestCount();
    QTRY_VERIFY_WITH_TIMEOUT(p.sim.requestCount() >= before + 3, 5000);

    p.prompts.answers << true;
    // QPointer clears itself when the window is destroyed; QTRY_VERIFY waits because the deletion
    // may happen after the command returns.
    QPointer<ControllerWindow> guard(w);
    p.main().deleteActiveController();
    QTRY_VERIFY(!guard);
    QVERIFY(p.main().controllerWindows().isEmpty());
}

void TestWorkspaceCommands::enablingFollowsTheActiveWindow() {
    Program p;
    p.sim.add(1);
    ControllerWindow* a = p.addWindow(1);
    ControllerWindow* b = p.addWindow(2);
    // Only a is connected. b's address 2 has no simulated controller, and b stays disconnected.
    a->session().setConnectAction(ConnectAction::Load);
    a->setConnectToTargetChecked(true);
    auto enabled = [&](const char* name) {
        return p.form->findChild<QAction*>(QLatin1String(name))->isEnabled();
    };
    p.activate(a);
    // Command states are refreshed after each activation, then read from the actions by object
    // name.
    p.main().updateCommandStates();
    QVERIFY(enabled("RUN1"));
    QVERIFY(enabled("CONFIG1"));
    p.activate(b);
    p.main().updateCommandStates();
    QVERIFY(!enabled("RUN1")); // T: the active window is not connected
    QVERIFY(enabled("CONFIG1"));
    QVERIFY(!p.form->findChild<QAction*>("ConnecttoTarget1")->isChecked());
    // A dialog taking the focus keeps the window current.
    QDialog other(p.form.get());
    // A dialog of the main window taking activation leaves b as the active controller window, so
    // the commands still act on it.
    other.show();
    QApplication::setActiveWindow(&other);
    QCOMPARE(p.main().activeControllerWindow(), b);
}

KESTRAVO_MONITOR_TEST_MAIN(TestWorkspaceCommands)
#include "test_workspace_commands.moc"
