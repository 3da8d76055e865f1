// Find Active Controllers as the operator has it: the real dialog, opened
// from the main window, searching a simulated line over a pseudo-terminal;
// what it lists, stopping, closing during a search, a port that vanishes,
// keeping and clearing results, and adding the found controllers as windows.
#include "common/memory_settings.h"
#include "common/monitor_test_main.h"
#include "common/program_on_simulator.h"
#include "common/scripted_prompts.h"
#include "common/sim_bridge.h"
#include "core/link/modbus_link.h"
#include "ui/controller/controller_panel.h"
#include "ui/controller/controller_window.h"
#include "ui/dialogs/search_dialog.h"
#include "ui/main/main_window.h"
#include "ui/main/program_windows.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

constexpr int Identify = 17;

// What the operator sees of the dialog at one moment.
struct DialogLook {
    QString progressText;
    QString startCaption;
    bool closeEnabled = false;
    bool addEnabled = false;
    bool searching = false;
    int progressMinimum = 0;
    int progressMaximum = 0;
    int progress = 0;
    QStringList lines;

    static DialogLook of(const SearchDialog& d) {
        DialogLook look;
        look.progressText = d.progressText->text();
        look.startCaption = d.startButton->text();
        look.closeEnabled = d.closeButton->isEnabled();
        look.addEnabled = d.addButton->isEnabled();
        look.searching = d.isSearching();
        look.progressMinimum = d.progressBar->minimum();
        look.progressMaximum = d.progressBar->maximum();
        look.progress = d.progressBar->value();
        for (int i = 0; i < d.foundList->count(); ++i)
            look.lines << d.foundList->item(i)->text();
        return look;
    }
};

// Prompts that also let a test see the dialog when the error box comes up.
class WatchingPrompts : public ScriptedPrompts {
public:
    std::function<void()> onError;
    void error(const QString& title, const QString& text) override {
        if (onError)
            onError();
        ScriptedPrompts::error(title, text);
    }
};

struct Program : ProgramOnSimulator<WatchingPrompts> {
    ~Program() { sim.onRequest({}); }

    SearchDialog& dialog() { return *windows.searchDialog; }
    const QList<ControllerWindow*>& controllerWindows() { return form->controllerWindows(); }

    // Opens the dialog with the Find Active Controllers command and runs
    // `inside` while it is shown (modal, as the operator has it); Close ends
    // it if it is still open. The dialog's look and the link's read time-out
    // are taken just before `inside` runs.
    DialogLook openDialog(const std::function<void(SearchDialog&)>& inside,
                          int* timeoutWhileOpen = nullptr) {
        SearchDialog* d = windows.searchDialog;
        DialogLook opened;
        QTimer::singleShot(0, d, [&, d] {
            opened = DialogLook::of(*d);
            if (timeoutWhileOpen)
                *timeoutWhileOpen = form->link().readTotalTimeoutConstant();
            inside(*d);
            // A dialog left searching (a fault) cannot be closed by its own
            // controls; the test ends anyway.
            if (d->isVisible() && !d->isSearching())
                d->closeButton->click();
            if (d->isVisible())
                d->done(QDialog::Rejected);
        });
        form->findControllers();
        return opened;
    }
    // Opens the dialog and runs one search in it.
    void search() {
        openDialog([](SearchDialog& d) { d.startButton->click(); });
    }

    // When the identification of `address` arrives on the line (the program
    // is inside that transaction), `action` is posted to the program's
    // thread: it runs at the search's next pending-events point.
    void whileProbing(int address, std::function<void()> action) {
        sim.onRequest([this, address, action](const SimBridge::Request& r) {
            if (r.function() == Identify && r.address() == address)
                QMetaObject::invokeMethod(windows.searchDialog, action, Qt::QueuedConnection);
        });
    }
    // Stops the search while `address` is being probed.
    void stopWhileProbing(int address) {
        whileProbing(address, [this] { dialog().startButton->click(); });
    }

    // The controller at the address answers every request with an exception.
    void refuseEverything(uint8_t address) {
        auto guard = sim.lock();
        ControllerFault refuses;
        refuses.exception = true;
        sim.line.setFault(address, refuses);
    }

    // Addresses of the identification requests from request `from` on.
    std::vector<int> probed(size_t from = 0) const { return sim.addressesOf(Identify, from); }

    void select(const QList<int>& rows) {
        QListWidget* list = dialog().foundList;
        list->clearSelection();
        for (int row : rows)
            list->item(row)->setSelected(true);
    }
    // Selects the rows and presses Add in the open dialog.
    void add(const QList<int>& rows) {
        openDialog([this, rows](SearchDialog& d) {
            select(rows);
            d.addButton->click();
        });
    }
};

std::vector<int> range(int first, int last) {
    std::vector<int> all;
    for (int a = first; a <= last; ++a)
        all.push_back(a);
    return all;
}

ControllerConfig deviceConfig(const char* gas, int rangeIndex, int setpoint) {
    ControllerConfig c = ControllerConfig::defaultBlock();
    c.setGasName(QString::fromLatin1(gas));
    c.setRangeIndex(uint8_t(rangeIndex));
    c.setSetpoint(int16_t(setpoint));
    return c;
}

// The idle state after a search that ran to its end or was stopped.
void verifyEndState(const DialogLook& look) {
    QCOMPARE(look.progressText, QStringLiteral("Searching ... Completed"));
    QCOMPARE(look.startCaption, QStringLiteral("Start >>>"));
    QVERIFY(look.closeEnabled);
    QVERIFY(!look.searching);
}

} // namespace

class TestSearch : public QObject {
    Q_OBJECT
private slots:
    void fullSearchListsWhatAnswered();
    void stopFinishesTheAddressInHand();
    void reopeningKeepsResultsAndANewSearchClearsThem();
    void closedPortRunsThroughWithoutWaiting();
    void closingDuringASearchStopsItFirst_data();
    void closingDuringASearchStopsItFirst();
    void portGoneDuringASearch();
    void addedWindowsLoadFromTheirControllers();
    void fullWorkspaceAddsOneAndWarnsOnce();
    void unaddableLinesAddNothing();
};

void TestSearch::fullSearchListsWhatAnswered() {
    Program p;
    p.sim.add(5, 16, 123);
    p.sim.add(7, 17, 65535);
    p.sim.add(9, 42, 9);
    p.sim.add(11, 16, 11);
    p.refuseEverything(11);

    DialogLook during;
    int timeoutWhileOpen = 0;
    p.whileProbing(100, [&] { during = DialogLook::of(p.dialog()); });
    const DialogLook before =
        p.openDialog([&](SearchDialog& d) { d.startButton->click(); }, &timeoutWhileOpen);

    // Before the first search.
    QCOMPARE(before.startCaption, QStringLiteral("New Search >>>"));
    QVERIFY(before.progressText.isEmpty());
    QCOMPARE(before.progressMinimum, 0);
    QCOMPARE(before.progressMaximum, 100);
    QVERIFY(before.closeEnabled);
    QVERIFY(!before.addEnabled);
    QVERIFY(before.lines.isEmpty());

    // While it runs (taken right after address 100 was probed).
    QVERIFY(during.searching);
    QCOMPARE(during.startCaption, QStringLiteral("Stop"));
    QVERIFY(!during.closeEnabled);
    QVERIFY(!during.addEnabled);
    QCOMPARE(during.progressText, QStringLiteral("Searching ... 100"));
    QCOMPARE(during.progress, 100);
    QCOMPARE(during.progressMinimum, 1);
    QCOMPARE(during.progressMaximum, 247);

    const DialogLook after = DialogLook::of(p.dialog());
    verifyEndState(after);
    QVERIFY(!after.addEnabled);
    QCOMPARE(after.progress, 247);
    QCOMPARE(
        after.lines,
        QStringList({"QVT1TRZb at address:5, SN:TRZx0123", "QVT1TRZc2 at address:7, SN:TRZx65535",
                     "Unknown device at address:9", "Receive Error at address:11"}));
    QCOMPARE(p.dialog().foundAddresses(), QList<uint8_t>({5, 7, 0, 0}));
    // Every address once, in order, and nothing else on the line.
    QCOMPARE(p.probed(), range(1, 247));
    QCOMPARE(p.sim.requestCount(), size_t(247));
    // The short reply time-out while the dialog is open, the normal one after.
    QCOMPARE(timeoutWhileOpen, SerialPort::SearchReadTotalTimeoutMs);
    QCOMPARE(p.main().link().readTotalTimeoutConstant(), SerialPort::DefaultReadTotalTimeoutMs);
    deliverQueuedErrorBoxes();
    QVERIFY(p.prompts.shown.isEmpty());
}

void TestSearch::stopFinishesTheAddressInHand() {
    Program p;
    p.sim.add(3, 16, 3);
    p.sim.add(4, 17, 4);
    p.sim.add(5, 16, 5);
    DialogLook atStop;
    p.whileProbing(4, [&] {
        // A line selected during the search does not enable Add.
        p.select({0});
        atStop = DialogLook::of(p.dialog());
        p.dialog().startButton->click();
    });
    p.search();

    QVERIFY(!atStop.addEnabled);
    QCOMPARE(atStop.startCaption, QStringLiteral("Stop"));
    const DialogLook after = DialogLook::of(p.dialog());
    // Address 4 was in hand: it is finished and listed; 5 is never probed.
    QCOMPARE(p.probed(), range(1, 4));
    QCOMPARE(after.lines, QStringList({"QVT1TRZb at address:3, SN:TRZx0003",
                                       "QVT1TRZc2 at address:4, SN:TRZx0004"}));
    QCOMPARE(after.progress, 4);
    verifyEndState(after);
}

void TestSearch::reopeningKeepsResultsAndANewSearchClearsThem() {
    Program p;
    p.sim.add(2, 16, 2);
    p.stopWhileProbing(3);
    p.search();
    const DialogLook first = DialogLook::of(p.dialog());
    QCOMPARE(first.lines, QStringList({"QVT1TRZb at address:2, SN:TRZx0002"}));

    // Reopened: the results, the progress and the captions as they were.
    const DialogLook reopened = p.openDialog([](SearchDialog&) {});
    QCOMPARE(reopened.lines, first.lines);
    QCOMPARE(reopened.progressText, first.progressText);
    QCOMPARE(reopened.startCaption, QStringLiteral("Start >>>"));
    QCOMPARE(reopened.progress, first.progress);
    QCOMPARE(p.dialog().foundAddresses(), QList<uint8_t>({2}));

    // A new search has cleared the list by the time it probes address 1.
    const size_t before = p.sim.requestCount();
    DialogLook atFirstProbe;
    int entriesAtFirstProbe = -1;
    p.whileProbing(1, [&] {
        atFirstProbe = DialogLook::of(p.dialog());
        entriesAtFirstProbe = int(p.dialog().foundAddresses().size());
        p.dialog().startButton->click();
    });
    p.search();
    QVERIFY(atFirstProbe.lines.isEmpty());
    QCOMPARE(entriesAtFirstProbe, 0);
    QCOMPARE(p.probed(before), range(1, 1));
    QVERIFY(DialogLook::of(p.dialog()).lines.isEmpty());
}

void TestSearch::closedPortRunsThroughWithoutWaiting() {
    Program p;
    p.sim.add(1);
    p.main().disconnectPort();
    QElapsedTimer clock;
    clock.start();
    p.search();
    // Waiting at each address would take 247 x 100 ms.
    QVERIFY2(clock.elapsed() < 12000, qPrintable(QString::number(clock.elapsed())));
    const DialogLook after = DialogLook::of(p.dialog());
    verifyEndState(after);
    QVERIFY(after.lines.isEmpty());
    QCOMPARE(after.progress, 247);
    QCOMPARE(p.sim.requestCount(), size_t(0));
    deliverQueuedErrorBoxes();
    QVERIFY(p.prompts.shown.isEmpty());
}

void TestSearch::closingDuringASearchStopsItFirst_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Esc") << true;
    QTest::newRow("window frame's close") << false;
}

void TestSearch::closingDuringASearchStopsItFirst() {
    QFETCH(bool, escape);
    Program p;
    p.sim.add(2, 17, 2);
    QPointer<SearchDialog> dialog(p.windows.searchDialog);
    bool stillShownAfterClose = false;
    p.whileProbing(3, [&] {
        if (escape)
            QTest::keyClick(&p.dialog(), Qt::Key_Escape);
        else
            p.dialog().close();
        // The search is still on the stack: the dialog waits for it.
        stillShownAfterClose = p.dialog().isVisible();
    });
    p.openDialog([](SearchDialog& d) { d.startButton->click(); });

    QVERIFY(stillShownAfterClose);
    QVERIFY(dialog);
    QVERIFY(!p.dialog().isVisible());
    QCOMPARE(p.dialog().result(), int(QDialog::Rejected));
    QCOMPARE(p.probed(), range(1, 3));
    const DialogLook after = DialogLook::of(p.dialog());
    verifyEndState(after);
    QCOMPARE(after.lines, QStringList({"QVT1TRZc2 at address:2, SN:TRZx0002"}));
    QCOMPARE(p.main().link().readTotalTimeoutConstant(), SerialPort::DefaultReadTotalTimeoutMs);

    // Opened again, the dialog is idle and a search runs as usual.
    p.stopWhileProbing(2);
    const size_t before = p.sim.requestCount();
    p.search();
    QCOMPARE(p.probed(before), range(1, 2));
    verifyEndState(DialogLook::of(p.dialog()));
}

void TestSearch::portGoneDuringASearch() {
    Program p;
    p.sim.add(1, 16, 1);
    DialogLook whenErrorShown;
    bool openWhenErrorShown = false;
    p.prompts.onError = [&] {
        whenErrorShown = DialogLook::of(p.dialog());
        openWhenErrorShown = p.dialog().isVisible();
    };
    // The adapter is unplugged while address 2 is probed: address 3 fails.
    p.whileProbing(2, [&] { p.sim.hangUp(); });
    p.openDialog([](SearchDialog& d) {
        d.startButton->click();
        // The box comes once the search's handler has returned, over the
        // dialog that is still open.
        deliverQueuedErrorBoxes();
    });

    QCOMPARE(p.prompts.shown.size(), 1);
    QCOMPARE(p.prompts.shown[0].kind, QStringLiteral("error"));
    QCOMPARE(p.prompts.shown[0].title, QStringLiteral("KESTRAVO Monitor"));
    // The search had ended before the error was shown, and it stopped at 3.
    QVERIFY(openWhenErrorShown);
    QVERIFY(!whenErrorShown.searching);
    QCOMPARE(whenErrorShown.startCaption, QStringLiteral("Start >>>"));
    QVERIFY(whenErrorShown.closeEnabled);
    QCOMPARE(whenErrorShown.progressText, QStringLiteral("Searching ... 3"));
    QCOMPARE(whenErrorShown.progress, 2);
    QCOMPARE(whenErrorShown.lines, QStringList({"QVT1TRZb at address:1, SN:TRZx0001"}));
    QVERIFY(!p.main().link().connected());
    QCOMPARE(p.main().link().readTotalTimeoutConstant(), SerialPort::DefaultReadTotalTimeoutMs);
}

void TestSearch::addedWindowsLoadFromTheirControllers() {
    Program p;
    const ControllerConfig argon = deviceConfig("Ar", 9, 333);
    const ControllerConfig nitrogen = deviceConfig("N2", 6, 500);
    p.sim.add(3, 16, 3);
    p.sim.add(4, 42, 4);
    p.sim.add(5, 17, 5);
    p.sim.add(6, 16, 6);
    p.sim.setConfig(3, argon);
    p.sim.setConfig(5, nitrogen);
    p.sim.deafTo(6, 3); // answers the search, not the LOAD
    p.stopWhileProbing(6);
    p.search();
    QCOMPARE(p.dialog().foundAddresses(), QList<uint8_t>({3, 0, 5, 6}));

    // Clicking in the list enables Add only with a selection.
    p.openDialog([&](SearchDialog& d) {
        QVERIFY(!d.addButton->isEnabled());
        p.select({0});
        QVERIFY(d.addButton->isEnabled());
        p.select({});
        QVERIFY(!d.addButton->isEnabled());
    });

    const size_t before = p.sim.requestCount();
    p.add({0, 1, 2, 3});
    const QList<ControllerWindow*>& windows = p.controllerWindows();
    QCOMPARE(windows.size(), 3);
    QCOMPARE(p.sim.addressesOf(3, before), (std::vector<int>{3, 5, 6}));
    const int loaded[] = {3, 5};
    for (int i = 0; i < 2; ++i) {
        ControllerWindow* w = windows[i];
        QCOMPARE(int(w->session().address()), loaded[i]);
        {
            auto guard = p.sim.lock();
            QCOMPARE(w->session().config(), p.sim.line.controller(uint8_t(loaded[i]))->config());
        }
        QVERIFY(w->session().configValid());
        QCOMPARE(w->panel->statusLight(), StatusLight::Ok);
        QCOMPARE(w->session().connectAction(), ConnectAction::Load);
        QVERIFY(!w->session().targetConnected());
    }
    QCOMPARE(windows[0]->panel->gasNameBox->text(), QStringLiteral("Ar"));
    QCOMPARE(windows[1]->panel->gasNameBox->text(), QStringLiteral("N2"));
    // The LOAD that failed: the window stays, with the default block and a
    // red light.
    QCOMPARE(int(windows[2]->session().address()), 6);
    QVERIFY(!windows[2]->session().configValid());
    QCOMPARE(windows[2]->session().config(), ControllerConfig::defaultBlock());
    QCOMPARE(windows[2]->panel->statusLight(), StatusLight::Failed);
    // The dialog keeps its list and selection.
    QCOMPARE(int(p.dialog().foundList->selectedItems().size()), 4);
    deliverQueuedErrorBoxes();
    QVERIFY(p.prompts.shown.isEmpty());

    // Connecting later loads from the controller without asking.
    {
        auto guard = p.sim.lock();
        p.sim.line.controller(3)->setHoldingRegister(0, 777);
    }
    windows[0]->setConnectToTargetChecked(true);
    QVERIFY(windows[0]->session().targetConnected());
    QCOMPARE(windows[0]->session().config().setpoint(), int16_t(777));
    deliverQueuedErrorBoxes();
    QVERIFY(p.prompts.shown.isEmpty());

    // No duplicate check: the same line adds a second window.
    p.add({0});
    QCOMPARE(windows.size(), 4);
    QCOMPARE(int(windows[3]->session().address()), 3);
}

void TestSearch::fullWorkspaceAddsOneAndWarnsOnce() {
    Program p;
    for (int a = 2; a <= 4; ++a)
        p.sim.add(uint8_t(a), 16, uint16_t(a));
    p.stopWhileProbing(4);
    p.search();
    for (int i = 0; i < 9; ++i) {
        ControllerWindow* w = p.main().newControllerWindow();
        w->session().setAddress(uint8_t(100 + i));
    }
    const size_t before = p.sim.requestCount();
    p.add({0, 1, 2});

    QCOMPARE(p.controllerWindows().size(), 10);
    QCOMPARE(int(p.controllerWindows().last()->session().address()), 2);
    QCOMPARE(p.sim.addressesOf(3, before), (std::vector<int>{2}));
    QCOMPARE(p.prompts.shown.size(), 1);
    QCOMPARE(p.prompts.shown[0].kind, QStringLiteral("message"));
    QCOMPARE(p.prompts.shown[0].title, QStringLiteral("Warning !!!"));
    QCOMPARE(p.prompts.shown[0].text,
             QStringLiteral("Maximum number of Controllers (10) exceeded."));
}

void TestSearch::unaddableLinesAddNothing() {
    Program p;
    p.sim.add(1, 42, 1);
    p.sim.add(2, 16, 2);
    p.refuseEverything(2);
    p.stopWhileProbing(2);
    p.search();
    QCOMPARE(p.dialog().foundAddresses(), QList<uint8_t>({0, 0}));
    const size_t before = p.sim.requestCount();
    p.add({0, 1});
    QVERIFY(p.controllerWindows().isEmpty());
    deliverQueuedErrorBoxes();
    QVERIFY(p.prompts.shown.isEmpty());
    QCOMPARE(p.sim.requestCount(), before);
}

KESTRAVO_MONITOR_TEST_MAIN(TestSearch)
#include "test_search.moc"
