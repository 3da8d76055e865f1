// The main window's commands that reach controller windows, with real
// controller windows against simulated controllers over a pseudo-terminal:
// adding by hand, the active-window commands, RUN ALL and STOP ALL, the
// connect commands, deleting, and the limit of ten windows.
#include "common/memory_settings.h"
#include "common/monitor_test_main.h"
#include "common/scripted_prompts.h"
#include "common/sim_bridge.h"
#include "controller/contr_frame.h"
#include "controller/form_contr.h"
#include "dialogs/controller_config_dialog.h"
#include "link/baud_rates.h"
#include "link/rs_comm.h"
#include "main/main_form.h"
#include "main/program_windows.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Program {
    QTemporaryDir folder;
    MemorySettings settings;
    ScriptedPrompts prompts;
    SimBridge sim;
    ProgramWindows windows;
    std::unique_ptr<TMainForm> form;

    Program() {
        prepareProgramFolder(folder.path(), settings, "\"N2\" \"1\"\r\n\"Ar\" \"1,4\"\r\n");
        form = createProgramWindows(windows);
        form->show();
        form->link().setPortName(sim.portPath());
        form->link().open();
    }

    TMainForm& main() { return *form; }
    TFormContr* window(int i) { return form->controllerWindows()[i]; }
    // A window as the search or a workspace would make it.
    TFormContr* addWindow(uint8_t address) {
        TFormContr* w = form->newControllerWindow();
        w->ModbusAddress = address;
        w->Config = ControllerConfig::Default();
        w->RefreshDisplay();
        return w;
    }
    // Add by hand: the configuration dialog answered with OK (or Cancel).
    void addByHand(const QString& address, bool ok = true) {
        TDlg_ContrConf* dialog = windows.Dlg_ContrConf;
        QTimer::singleShot(0, dialog, [dialog, address, ok] {
            dialog->Edit1->setText(address);
            (ok ? dialog->OKBtn : dialog->CancelBtn)->click();
        });
        form->Add1Click();
    }
    void activate(TFormContr* w) {
        form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    }
};

// Addresses of the requests of one function from index `from` on.
std::vector<int> addressesOf(const SimBridge& sim, int function, size_t from = 0) {
    std::vector<int> addresses;
    const auto log = sim.requests();
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].function() == function)
            addresses.push_back(log[i].address());
    return addresses;
}

} // namespace

class TestWorkspaceCommands : public QObject {
    Q_OBJECT
private slots:
    void addByHandAndConnect();
    void addCancelledMakesNothing();
    void tenWindowsAtMost();
    void activeWindowCommands();
    void runAllAndStopAllSkipUnconnected();
    void connectAllLoadThenLaterConnectsLoadWithoutAsking();
    void connectAllSendWritesTheWindowsBlocks();
    void deleteAskedNoKeepsTheWindow();
    void enablingFollowsTheActiveWindow();
};

void TestWorkspaceCommands::addByHandAndConnect() {
    Program p;
    p.sim.add(5);
    ControllerConfig device = ControllerConfig::Default();
    device.setGasName(QStringLiteral("Ar"));
    device.setRangeIndex(9);
    device.setSetpoint(333);
    p.sim.setConfig(5, device);

    p.addByHand(QStringLiteral("5"));
    QCOMPARE(p.main().controllerWindows().size(), 1);
    TFormContr* w = p.window(0);
    QCOMPARE(w->ModbusAddress, uint8_t(5));
    QCOMPARE(w->Config, ControllerConfig::Default());
    QVERIFY(!w->TargetConnected);
    QVERIFY(w->windowTitle().endsWith(QStringLiteral(":5 DISCONNECTED")));
    QCOMPARE(p.sim.requestCount(), size_t(0)); // adding sends nothing

    // Connect to Target on the active window, asked: LOAD.
    p.prompts.answers << true;
    p.main().ConnecttoTarget1Click();
    QVERIFY(w->TargetConnected);
    QCOMPARE(w->ContrFrame->StaticText3->text(), QStringLiteral("Ar"));
    QCOMPARE(w->ContrFrame->StaticText8->text(), QStringLiteral("10 NL/min"));
    QCOMPARE(w->ContrFrame->StaticText7->text(), QStringLiteral("33.3"));
    p.main().UpdateCommandStates();
    QVERIFY(p.form->findChild<QAction*>("ConnecttoTarget1")->isChecked());

    // Unchecked again from the menu: no more polling.
    p.main().ConnecttoTarget1Click();
    QVERIFY(!w->TargetConnected);
    QVERIFY(!w->Timer1->isActive());
}

void TestWorkspaceCommands::addCancelledMakesNothing() {
    Program p;
    p.addByHand(QStringLiteral("5"), false);
    QVERIFY(p.main().controllerWindows().isEmpty());
    QVERIFY(p.main().mdiArea()->subWindowList().isEmpty());
}

void TestWorkspaceCommands::tenWindowsAtMost() {
    Program p;
    for (int i = 1; i <= 9; ++i)
        p.addWindow(uint8_t(i));
    p.addByHand(QStringLiteral("10"));
    QCOMPARE(p.main().controllerWindows().size(), 10);
    // The eleventh: the warning, and no dialog (nothing answers one).
    p.main().Add1Click();
    QCOMPARE(p.main().controllerWindows().size(), 10);
    QCOMPARE(p.prompts.shown.size(), 1);
    QCOMPARE(p.prompts.shown[0].title, QStringLiteral("Warning !!!"));
    QCOMPARE(p.prompts.shown[0].text,
             QStringLiteral("Maximum number of Controllers (10) exceeded."));
    // Creation order is list order.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(int(p.window(i)->ModbusAddress), i + 1);
}

void TestWorkspaceCommands::activeWindowCommands() {
    Program p;
    p.sim.add(1);
    p.sim.add(2);
    TFormContr* first = p.addWindow(1);
    TFormContr* second = p.addWindow(2);
    for (TFormContr* w : {first, second}) {
        w->ConnectAction = 1;
        w->setConnectToTargetChecked(true);
        w->Timer1->stop();
    }
    p.activate(first);
    const size_t before = p.sim.requestCount();
    p.main().RUN1Click();
    p.activate(second);
    p.main().STOP1Click();
    p.main().SEND1Click();
    p.main().LOAD1Click();
    const auto log = p.sim.requests();
    QCOMPARE(log.size(), before + 4);
    QCOMPARE(int(log[before].address()), 1);
    QCOMPARE(int(log[before].function()), 66);
    QCOMPARE(int(log[before + 1].address()), 2);
    QCOMPARE(int(log[before + 1].function()), 66);
    QCOMPARE(int(log[before + 2].function()), 16);
    QCOMPARE(int(log[before + 3].function()), 3);
    // CONFIG on the active window opens the dialog on its block.
    TDlg_ContrConf* dialog = p.windows.Dlg_ContrConf;
    QString shownAddress;
    QTimer::singleShot(0, dialog, [&] {
        shownAddress = dialog->Edit1->text();
        dialog->Edit1->setText(QStringLiteral("7"));
        dialog->OKBtn->click();
    });
    p.main().CONFIG1Click();
    QCOMPARE(shownAddress, QStringLiteral("2"));
    QCOMPARE(second->ModbusAddress, uint8_t(7));
    QVERIFY(second->windowTitle().contains(QStringLiteral(":7 CONNECTED")));
    QVERIFY(second->ContrFrame->unsentMark());
    QCOMPARE(p.sim.requests().size(), before + 4); // nothing sent
}

void TestWorkspaceCommands::runAllAndStopAllSkipUnconnected() {
    Program p;
    for (uint8_t a : {1, 2, 3})
        p.sim.add(a);
    QList<TFormContr*> windows;
    for (uint8_t a : {1, 2, 3})
        windows << p.addWindow(a);
    for (TFormContr* w : {windows[0], windows[2]}) {
        w->ConnectAction = 1;
        w->setConnectToTargetChecked(true);
        w->Timer1->stop();
    }
    QVERIFY(!windows[1]->TargetConnected);
    const size_t before = p.sim.requestCount();
    p.main().RUNALL1Click();
    QCOMPARE(addressesOf(p.sim, 66, before), (std::vector<int>{1, 3}));
    {
        auto guard = p.sim.lock();
        QVERIFY(p.sim.line.controller(1)->running());
        QVERIFY(!p.sim.line.controller(2)->running());
        QVERIFY(p.sim.line.controller(3)->running());
    }
    const size_t afterRun = p.sim.requestCount();
    p.main().STOPALL1Click();
    QCOMPARE(addressesOf(p.sim, 66, afterRun), (std::vector<int>{1, 3}));
    auto guard = p.sim.lock();
    QVERIFY(!p.sim.line.controller(1)->running());
    QVERIFY(!p.sim.line.controller(3)->running());
}

void TestWorkspaceCommands::connectAllLoadThenLaterConnectsLoadWithoutAsking() {
    Program p;
    ControllerConfig device = ControllerConfig::Default();
    device.setGasName(QStringLiteral("He"));
    for (uint8_t a : {1, 2}) {
        p.sim.add(a);
        p.sim.setConfig(a, device);
    }
    TFormContr* a = p.addWindow(1);
    TFormContr* b = p.addWindow(2);
    p.main().ConnecttoallLOADConfig1Click();
    QVERIFY(p.prompts.shown.isEmpty());
    for (TFormContr* w : {a, b}) {
        QVERIFY(w->TargetConnected);
        QCOMPARE(w->ConnectAction, 1);
        QCOMPARE(w->ContrFrame->StaticText3->text(), QStringLiteral("He"));
    }
    // Later, by hand: loads again without asking.
    a->setConnectToTargetChecked(false);
    a->Config.setGasName(QStringLiteral("local"));
    const size_t before = p.sim.requestCount();
    a->ContrFrame->CheckBox1->click();
    QVERIFY(p.prompts.shown.isEmpty());
    QVERIFY(a->TargetConnected);
    QCOMPARE(a->Config.GasName(), QStringLiteral("He"));
    QCOMPARE(addressesOf(p.sim, 3, before), std::vector<int>{1});
}

void TestWorkspaceCommands::connectAllSendWritesTheWindowsBlocks() {
    Program p;
    p.sim.add(1);
    p.sim.add(2);
    TFormContr* a = p.addWindow(1);
    TFormContr* b = p.addWindow(2);
    a->Config.setGasName(QStringLiteral("O2"));
    b->Config.setGasName(QStringLiteral("H2"));
    b->ConnectAction = 1;
    b->setConnectToTargetChecked(true); // already connected: left alone
    const size_t before = p.sim.requestCount();
    p.main().ConnecttoallSENDConfiguration1Click();
    QVERIFY(p.prompts.shown.isEmpty());
    QVERIFY(a->TargetConnected);
    QVERIFY(a->ConfigValid);
    QCOMPARE(a->ConnectAction, 2);
    QCOMPARE(b->ConnectAction, 1);
    QCOMPARE(addressesOf(p.sim, 16, before), std::vector<int>{1});
    auto guard = p.sim.lock();
    QCOMPARE(p.sim.line.controller(1)->config().GasName(), QStringLiteral("O2"));
}

void TestWorkspaceCommands::deleteAskedNoKeepsTheWindow() {
    Program p;
    p.sim.add(1);
    TFormContr* w = p.addWindow(1);
    w->ConnectAction = 1;
    w->setConnectToTargetChecked(true);
    p.activate(w);
    p.prompts.answers << false;
    p.main().Delete1Click();
    QCOMPARE(p.main().controllerWindows().size(), 1);
    QVERIFY(w->Timer1->isActive());
    // Still polling.
    const size_t before = p.sim.requestCount();
    QTRY_VERIFY_WITH_TIMEOUT(p.sim.requestCount() >= before + 3, 5000);

    p.prompts.answers << true;
    QPointer<TFormContr> guard(w);
    p.main().Delete1Click();
    QTRY_VERIFY(!guard);
    QVERIFY(p.main().controllerWindows().isEmpty());
}

void TestWorkspaceCommands::enablingFollowsTheActiveWindow() {
    Program p;
    p.sim.add(1);
    TFormContr* a = p.addWindow(1);
    TFormContr* b = p.addWindow(2);
    a->ConnectAction = 1;
    a->setConnectToTargetChecked(true);
    auto enabled = [&](const char* name) {
        return p.form->findChild<QAction*>(QLatin1String(name))->isEnabled();
    };
    p.activate(a);
    p.main().UpdateCommandStates();
    QVERIFY(enabled("RUN1"));
    QVERIFY(enabled("CONFIG1"));
    p.activate(b);
    p.main().UpdateCommandStates();
    QVERIFY(!enabled("RUN1")); // T: the active window is not connected
    QVERIFY(enabled("CONFIG1"));
    QVERIFY(!p.form->findChild<QAction*>("ConnecttoTarget1")->isChecked());
    // A dialog taking the focus keeps the window current.
    QDialog other(p.form.get());
    other.show();
    QApplication::setActiveWindow(&other);
    QCOMPARE(p.main().activeControllerWindow(), b);
}

KESTRAVO_MONITOR_TEST_MAIN(TestWorkspaceCommands)
#include "test_workspace_commands.moc"
