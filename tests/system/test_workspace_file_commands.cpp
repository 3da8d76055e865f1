// Load Workspace, Save Workspace and Save Workspace As with the real main
// window and controller windows, the link open on simulated controllers over
// a pseudo-terminal: what a save writes, what a load rebuilds (windows,
// places, the main window, the port and its baud rate), the file dialogs and
// the remembered file name, and the failures: a save on a full file system,
// a file that is no workspace.
#include "common/file_contents.h"
#include "common/full_file_system.h"
#include "common/memory_settings.h"
#include "common/monitor_test_main.h"
#include "common/program_on_simulator.h"
#include "common/scripted_prompts.h"
#include "common/sim_bridge.h"
#include "common/workspace_example.h"
#include "core/files/workspace_file.h"
#include "core/link/baud_rates.h"
#include "core/link/modbus_link.h"
#include "core/link/serial_port.h"
#include "core/support/ini_file.h"
#include "ui/controller/controller_panel.h"
#include "ui/controller/controller_window.h"
#include "ui/main/main_window.h"
#include "ui/main/program_windows.h"
#include "ui/main/status_line.h"
#include "ui/main/window_arrangement.h"
#include "ui/widgets/up_down_arrows.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The filter in the dialog's own "name|pattern" form; the chooser records each request as
// "kind:title:filter:suffix", so the tests below compare whole entries built from this text.
const QString Filter = QStringLiteral("QVT Configuration File|*.qvt|All files|*");
// The exact warning text for a file that asks for more controller windows than the program allows;
// loadEdgeCases compares it word for word.
const QString TooMany = QStringLiteral("Maximum number of Controllers (10) exceeded.");
// The question asked before a command replaces windows that exist; the test answers it through
// prompts.answers, taken in the order queued.
const QString RemoveQuestion = QStringLiteral("Do you really want to remove active controllers?");

// The running program on the simulator, plus the few helpers these tests share: the window list,
// paths in the test's own temporary folder, adding a window directly, and emptying the workspace.
struct Program : ProgramOnSimulator<> {

    // The main window's live list in creation order, so index i is the window built from section
    // Controller<i> of a loaded file.
    const QList<ControllerWindow*>& list() const { return form->controllerWindows(); }
    // Every file a test writes lives in the program's temporary folder and goes away with it.
    QString file(const QString& name) const { return folder.filePath(name); }
    // Builds a window without any request to a controller: address, block and place are set
    // straight on the session and on the frame.
    ControllerWindow* addWindow(uint8_t address, const ControllerConfig& block, QPoint at) {
        ControllerWindow* w = form->newControllerWindow();
        w->session().setAddress(address);
        w->session().setConfig(block);
        // The move goes to the sub-window frame, not the controller widget, because the frame's
        // place in the client area is what placeOf reads and what a save writes.
        w->parentWidget()->move(at);
        // Redraws the window from the session so its panel and title match the address and block
        // just set.
        w->refreshDisplay();
        return w;
    }
    // New Workspace, answered Yes, and the removed windows gone.
    void emptyTheWorkspace() {
        // Queued before the call because the scripted prompts hand out answers in order; true
        // answers Yes to the removal question.
        prompts.answers << true;
        form->newWorkspace();
        // Deferred deletions otherwise run only inside an event loop; sending them here frees the
        // removed windows at once, so the checks and loads that follow see none of them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Only prompts of kind "error"; warnings and questions in prompts.shown are left out, so a
    // count of 1 means exactly one error box.
    QList<ScriptedPrompts::Shown> errors() const {
        // Error boxes may be queued rather than shown inside the command; delivering them first
        // lets a check see the errors the last command raised.
        deliverQueuedErrorBoxes();
        QList<ScriptedPrompts::Shown> found;
        for (const auto& shown : prompts.shown)
            if (shown.kind == QLatin1String("error"))
                found << shown;
        return found;
    }
};

// The frame's top left relative to the client area, the value Save writes as Window Left and
// Window Top.
QPoint placeOf(const ControllerWindow* w) {
    return w->parentWidget()->pos();
}

// A block as a controller sends it: every field set, steps included.
ControllerConfig deviceBlock(int i) {
    // Starts from the default block and sets every field from i so that no two windows match; for
    // i = 1: Gas1, factor 1.5, setpoint 150, mode 1, rise time 2, range 4, beep 1, units 1.
    ControllerConfig block = ControllerConfig::defaultBlock();
    block.setGasName(QStringLiteral("Gas%1").arg(i));
    block.setConversionFactor(0.5f + float(i));
    block.setSetpoint(int16_t(100 * i + 50));
    block.setOperationMode(uint8_t(i % 3));
    block.setRiseTime(uint8_t(i + 1));
    block.setRangeIndex(uint8_t(3 + i));
    block.setOutputStandard(1);
    block.setGasIndex(uint8_t(i));
    block.setBeepEnabled(uint8_t(i % 2));
    block.setDisplayUnits(uint8_t(i % 4));
    block.setStepCount(2);
    block.setTotalizerEnabled(1);
    return block;
}

// Builds file text with CRLF line ends: oneWindowFile("Controllers Count=2") gives
// "[General]\r\nControllers Count=2\r\n", and rest follows unchanged, typically further sections.
QByteArray oneWindowFile(const QByteArray& general, const QByteArray& rest = {}) {
    return "[General]\r\n" + general + "\r\n" + rest;
}
} // namespace

// Each slot builds its own Program, so no window, link or remembered name carries from one test to
// the next.
class TestWorkspaceFileCommands : public QObject {
    Q_OBJECT
private slots:
    void exampleFileFromOneWindow();
    void saveAsThenLoadRebuildsThreeWindows();
    void loadedSetpointShownWithoutTheArrowHandler();
    void loadEdgeCases_data();
    void loadEdgeCases();
    void mainWindowGeometryAndState_data();
    void mainWindowGeometryAndState();
    void hugeGeometryIsShownInReachAndSavedAsRead_data();
    void hugeGeometryIsShownInReachAndSavedAsRead();
    void maximisedWindowKeepsTheFrameItReturnsTo();
    void portChangeWhileOpenReopensOnTheFilePort();
    void portThatCannotOpenStopsTheLoad();
    void saveAsksOnceThenWritesSilently();
    void dialogsStartAtTheirLastChoice();
    void openAnsweredNoOrCancelled();
    void failedSaveKeepsTheFileAndTheName_data();
    void failedSaveKeepsTheFileAndTheName();
    void saveOnAFullFileSystemKeepsTheFile_data();
    void saveOnAFullFileSystemKeepsTheFile();
    void fileThatHoldsNoWorkspaceIsRefused_data();
    void fileThatHoldsNoWorkspaceIsRefused();
    void readOnlyFileLoads();
    void fileFromTheCommandLine();
};

void TestWorkspaceFileCommands::exampleFileFromOneWindow() {
    Program p;
    // The link is closed first so its name can be set to a port that need not exist here; the save
    // writes the name and rate as set, without opening anything.
    p.main().link().close();
    p.main().link().setPortName(QStringLiteral("COM1"));
    p.main().link().setBaudIndex(BaudRates::indexFromText(QStringLiteral("19200")));
    // The outer frame at 251,129, 885 by 803 pixels.
    p.main().move(251, 129);
    // resize sets the client size, so the frame margins are taken off: with a frame 10 wider and
    // 30 taller than the client, the call asks for 875 by 773 and the frame comes out 885 by 803.
    p.main().resize(QSize(885, 803) - (p.main().frameGeometry().size() - p.main().size()));
    // A default-constructed block, not defaultBlock(), so only the five fields set below differ
    // from it in the written file.
    ControllerConfig block;
    block.setGasName(QStringLiteral("Air"));
    block.setConversionFactor(1.0f);
    block.setSetpoint(500);
    block.setRangeIndex(3);
    block.setBeepEnabled(1);
    p.addWindow(5, block, QPoint(0, 0));

    const QString name = p.file("example.qvt");
    p.chooser.saveAnswers << name;
    p.main().saveWorkspaceAs();
    // Byte-for-byte, so key order, CRLF line ends and number formats all have to match the
    // example.
    QCOMPARE(readFileBytes(name), ExampleWorkspaceFile);
    QCOMPARE(p.main().workspaceFileName, name);
    // Exactly one dialog was asked for: a save titled Save As, with the workspace filter and
    // suffix.
    QCOMPARE(p.chooser.asked, QStringList{"save:Save As:" + Filter + ":qvt"});
}

void TestWorkspaceFileCommands::saveAsThenLoadRebuildsThreeWindows() {
    Program p;
    // Addresses out of order and distinct places, so a load that sorted the windows or swapped
    // their places would fail the checks below.
    const uint8_t addresses[] = {7, 2, 30};
    const QPoint places[] = {{0, 0}, {120, 40}, {260, 300}};
    for (int i = 0; i < 3; ++i)
        p.addWindow(addresses[i], deviceBlock(i), places[i]);
    // Changed while the link is open; the file must carry 38400 and the simulator's line name for
    // the load to restore them.
    p.main().link().setBaudIndex(BaudRates::indexFromText(QStringLiteral("38400")));
    const QString portName = p.sim.portPath();

    const QString name = p.file("three.qvt");
    p.chooser.saveAnswers << name;
    p.main().saveWorkspaceAs();
    QVERIFY(p.errors().isEmpty());

    // A different set-up meanwhile: no windows, another port and rate.
    p.emptyTheWorkspace();
    QVERIFY(p.list().isEmpty());
    // Emptying the workspace also forgets the file name, which the load must set again.
    QVERIFY(p.main().workspaceFileName.isEmpty());
    // Closed before the change so that the default port and 9600 stand in place of the values
    // saved, and the load has something to undo.
    p.main().link().close();
    p.main().link().setPortName(SerialPort::defaultPortName());
    p.main().link().setBaudIndex(BaudRates::indexFromText(QStringLiteral("9600")));
    // The simulator's request count before the load; the final check proves loading asks nothing
    // of the controllers.
    const size_t requestsBefore = p.sim.requestCount();

    p.chooser.openAnswers << name;
    p.main().openWorkspace();
    QVERIFY(p.errors().isEmpty());
    QCOMPARE(p.main().workspaceFileName, name);
    QCOMPARE(p.list().size(), 3);
    for (int i = 0; i < 3; ++i) {
        const ControllerWindow* w = p.list()[i];
        QCOMPARE(w->session().address(), addresses[i]);
        QCOMPARE(w->session().config(), storedFields(deviceBlock(i)));
        QCOMPARE(placeOf(w), places[i]);
        // Each window holds a usable block from the file but is not connected and does not poll
        // until the operator connects it.
        QVERIFY(w->session().configValid());
        QVERIFY(!w->session().targetConnected());
        QVERIFY(!w->session().pollTimer()->isActive());
        QCOMPARE(w->panel->gasNameBox->text(), QStringLiteral("Gas%1").arg(i));
        QCOMPARE(w->windowTitle(), QStringLiteral("Controller at address %1:%2 DISCONNECTED")
                                       .arg(portName)
                                       .arg(addresses[i]));
    }
    QCOMPARE(p.main().link().portName(), portName);
    QCOMPARE(BaudRates::text(p.main().link().baudIndex()), QStringLiteral("38400"));
    // The box lists the line although the system does not, once.
    QCOMPARE(p.main().portBox()->currentText(), portName);
    // The line is added once, at the end of the box, because the system's own port list does not
    // name it.
    QCOMPARE(p.main().portBox()->findText(portName), p.main().portBox()->count() - 1);
    p.emptyTheWorkspace();
    // A second load of the same file must not add the line again: the count stays as it was.
    const int listed = p.main().portBox()->count();
    p.main().openWorkspaceFile(name);
    QCOMPARE(p.main().portBox()->count(), listed);
    QCOMPARE(p.main().portBox()->currentText(), portName);
    // Loading sends nothing to the controllers.
    QCOMPARE(p.sim.requestCount(), requestsBefore);
}

void TestWorkspaceFileCommands::loadedSetpointShownWithoutTheArrowHandler() {
    Program p;
    const QString name = p.file("levels.qvt");
    // Controller0 has setpoint 500, which the arrows can show; Controller1 has -1, which they
    // cannot.
    writeFileBytes(name,
                   oneWindowFile("Controllers Count=2", "[Controller0]\r\nOutput Level=500\r\n"
                                                        "[Controller1]\r\nOutput Level=-1\r\n"));
    p.main().openWorkspaceFile(name);
    QCOMPARE(p.list().size(), 2);
    const ControllerWindow* first = p.list()[0];
    QCOMPARE(first->panel->setpointArrows->position(), 500);
    // The raw 500 appears in the percent box as 50.0.
    QCOMPARE(first->panel->setpointPercentBox->text(), QStringLiteral("50.0"));
    // The arrows' handler marks a setpoint the operator set as unsent; this
    // one came from the file.
    QVERIFY(!first->panel->unsentMark());
    // Loading leaves the arrows' step at 1.
    QCOMPARE(first->panel->setpointArrows->increment(), 1);

    // -1 stays in the block (the arrows cannot show it) and is saved as -1.
    const ControllerWindow* second = p.list()[1];
    QCOMPARE(second->session().config().setpoint(), int16_t(-1));
    // The arrows clamp the shown value to 0, while the block keeps -1.
    QCOMPARE(second->panel->setpointArrows->position(), 0);
    // The load remembered levels.qvt, so Save writes it again without a dialog, and the check
    // reads back the unclamped -1.
    p.main().saveWorkspace();
    QCOMPARE(IniFile(name).readString("Controller1", "Output Level"), QStringLiteral("-1"));
}

void TestWorkspaceFileCommands::loadEdgeCases_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("windows");
    QTest::addColumn<bool>("warned");
    // Sections Controller0 to Controller11 with addresses 1 to 12, so window i must come up with
    // address i + 1 whatever the count says.
    QByteArray twelve;
    for (int i = 0; i < 12; ++i)
        twelve += "[Controller" + QByteArray::number(i) +
                  "]\r\nModbus Address=" + QByteArray::number(i + 1) + "\r\n";
    // The count decides how many windows are made; sections beyond it are ignored.
    QTest::newRow("count 2") << oneWindowFile("Controllers Count=2", twelve) << 2 << false;
    QTest::newRow("count 0, sections present")
        << oneWindowFile("Controllers Count=0", twelve) << 0 << false;
    // A General section without a count gives no windows, even with controller sections present.
    QTest::newRow("count missing, sections present")
        << oneWindowFile("Project Version=1.0.0", twelve) << 0 << false;
    // A file with only a lower-case controller section makes no window and shows no prompt.
    QTest::newRow("only a controller's section, in lower case")
        << QByteArray("[controller3]\r\nModbus Address=4\r\n") << 0 << false;
    // Past the limit of ten, windows stop at ten with one warning; 2000000000 checks that the
    // count is capped rather than acted on.
    QTest::newRow("count 11: ten windows and one warning")
        << oneWindowFile("Controllers Count=11", twelve) << 10 << true;
    QTest::newRow("count 2000000000: ten windows and one warning")
        << oneWindowFile("Controllers Count=2000000000", twelve) << 10 << true;
}

void TestWorkspaceFileCommands::loadEdgeCases() {
    QFETCH(QByteArray, text);
    QFETCH(int, windows);
    QFETCH(bool, warned);
    Program p;
    const QString name = p.file("edge.qvt");
    writeFileBytes(name, text);
    p.chooser.openAnswers << name;
    p.main().openWorkspace();
    QCOMPARE(p.list().size(), windows);
    for (int i = 0; i < windows; ++i)
        QCOMPARE(p.list()[i]->session().address(), uint8_t(i + 1));
    QCOMPARE(p.prompts.shown.size(), warned ? 1 : 0);
    if (warned) {
        QCOMPARE(p.prompts.shown[0].kind, QStringLiteral("message"));
        QCOMPARE(p.prompts.shown[0].title, QStringLiteral("Warning !!!"));
        QCOMPARE(p.prompts.shown[0].text, TooMany);
    }
    // The file is remembered even when the count was capped.
    QCOMPARE(p.main().workspaceFileName, name);
}

void TestWorkspaceFileCommands::mainWindowGeometryAndState_data() {
    QTest::addColumn<QByteArray>("general");
    // An empty frame in a row means the frame must stay as it was before the load.
    QTest::addColumn<QRect>("frame"); // empty: as it was
    QTest::addColumn<bool>("movedToPrimary");
    QTest::addColumn<int>("state");
    QTest::newRow("as read") << QByteArray("Window Left=40\r\nWindow Top=30\r\nWindow Width=640\r\n"
                                           "Window Height=480\r\nWindow State=0")
                             << QRect(40, 30, 640, 480) << false << int(Qt::WindowNoState);
    QTest::newRow("partly on screen: as read")
        << QByteArray("Window Left=-300\r\nWindow Top=20\r\nWindow Width=640\r\n"
                      "Window Height=480")
        << QRect(-300, 20, 640, 480) << false << int(Qt::WindowNoState);
    // Top -20 would put the title bar above the screen; only the top moves, to 0, while left,
    // width and height stay as read.
    QTest::newRow("title bar above the screen: moved down onto it")
        << QByteArray("Window Left=-300\r\nWindow Top=-20\r\nWindow Width=640\r\n"
                      "Window Height=480")
        << QRect(-300, 0, 640, 480) << false << int(Qt::WindowNoState);
    // A frame on no screen keeps its size and moves to the primary screen's available top left.
    QTest::newRow("outside every screen: onto the primary screen")
        << QByteArray("Window Left=5000\r\nWindow Top=3000\r\nWindow Width=640\r\n"
                      "Window Height=480")
        << QRect(0, 0, 640, 480) << true << int(Qt::WindowNoState);
    QTest::newRow("maximised") << QByteArray("Window State=2") << QRect() << false
                               << int(Qt::WindowMaximized);
    // An unknown state such as 7 is taken as normal, and with no place in the file the frame stays
    // put.
    QTest::newRow("state 7: normal")
        << QByteArray("Window State=7") << QRect() << false << int(Qt::WindowNoState);
}

void TestWorkspaceFileCommands::mainWindowGeometryAndState() {
    QFETCH(QByteArray, general);
    QFETCH(QRect, frame);
    QFETCH(bool, movedToPrimary);
    QFETCH(int, state);
    Program p;
    // A known frame before the load, used as the expected one for rows whose frame is empty.
    p.main().setGeometry(10, 20, 700, 500);
    const QRect before = p.main().frameGeometry();
    const QString name = p.file("geometry.qvt");
    writeFileBytes(name, oneWindowFile(general));
    p.main().openWorkspaceFile(name);
    QVERIFY(p.errors().isEmpty());
    QCOMPARE(int(p.main().windowState()), state);
    // A maximised frame depends on the screen, so only the state is checked for such rows.
    if (state != int(Qt::WindowNoState))
        return;
    QRect expected = frame.isEmpty() ? before : frame;
    if (movedToPrimary)
        expected.moveTopLeft(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
    QCOMPARE(p.main().frameGeometry(), expected);
}

// A workspace whose frame or window places lie far beyond any screen (a
// file edited by hand, or saved on a wall of monitors): the main window comes
// up within the screen's available area, each controller window where its
// title bar is in the client area, and a save before anything is moved
// writes the file's values back unchanged. Once the operator moves a window,
// its new place is saved.
void TestWorkspaceFileCommands::hugeGeometryIsShownInReachAndSavedAsRead_data() {
    QTest::addColumn<QByteArray>("general");
    // Controller0's place from the file; Controller1 sits at -500,-500, and Controller2 at 30,40
    // lies in reach and must stay there.
    QTest::addColumn<QPoint>("firstWindowAt");
    QTest::newRow("width 100000") << QByteArray("Window Left=40\r\nWindow Top=30\r\n"
                                                "Window Width=100000\r\nWindow Height=480")
                                  << QPoint(100000, 20);
    QTest::newRow("every value 2147483647")
        << QByteArray("Window Left=2147483647\r\nWindow Top=2147483647\r\n"
                      "Window Width=2147483647\r\nWindow Height=2147483647")
        << QPoint(2147483647, 2147483647);
    QTest::newRow("far above and to the left")
        << QByteArray("Window Left=-2147483647\r\nWindow Top=-100000\r\n"
                      "Window Width=100000\r\nWindow Height=100000")
        << QPoint(-2147483647, -100000);
}

void TestWorkspaceFileCommands::hugeGeometryIsShownInReachAndSavedAsRead() {
    QFETCH(QByteArray, general);
    QFETCH(QPoint, firstWindowAt);
    Program p;
    const QString name = p.file("huge.qvt");
    const QByteArray controllers =
        "[Controller0]\r\nModbus Address=1\r\nWindow Left=" +
        QByteArray::number(firstWindowAt.x()) +
        "\r\nWindow Top=" + QByteArray::number(firstWindowAt.y()) +
        "\r\n"
        "[Controller1]\r\nModbus Address=2\r\nWindow Left=-500\r\nWindow Top=-500\r\n"
        "[Controller2]\r\nModbus Address=3\r\nWindow Left=30\r\nWindow Top=40\r\n";
    writeFileBytes(name, oneWindowFile(general + "\r\nControllers Count=3", controllers));
    // A snapshot of the file as written, so a later save can be compared value by value.
    const IniFile asRead(name);

    // The time is only logged, never checked; it shows whether huge sizes make showing slow.
    QElapsedTimer loading;
    loading.start();
    p.main().openWorkspaceFile(name);
    // Lets the window system apply the shown frame and sub-window places before they are read.
    QCoreApplication::processEvents();
    qInfo("loaded and shown in %lld ms", static_cast<long long>(loading.elapsed()));
    QVERIFY(p.errors().isEmpty());
    QCOMPARE(p.list().size(), 3);

    // The main window whole on the screen it came to, its size no larger
    // than that screen's available area.
    const QRect frame = p.main().frameGeometry();
    // The screen is looked up from the frame's top left; a frame moved off every screen fails here
    // with its place in the message.
    const QScreen* screen = QGuiApplication::screenAt(frame.topLeft());
    QVERIFY2(
        screen,
        qPrintable(
            QStringLiteral("frame at %1,%2 is on no screen").arg(frame.left()).arg(frame.top())));
    QVERIFY2(screen->availableGeometry().contains(frame),
             qPrintable(QStringLiteral("frame %1,%2 %3x%4 beyond the area %5x%6")
                            .arg(frame.left())
                            .arg(frame.top())
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(screen->availableGeometry().width())
                            .arg(screen->availableGeometry().height())));

    // Each controller window with its top left corner, where its title bar
    // starts, inside the client area; the one that was in reach where the
    // file put it.
    const QRect client = p.main().mdiArea()->viewport()->rect();
    // The client area has to be of real size, or a containment check on it would prove nothing.
    QVERIFY(client.width() > 200 && client.height() > 100);
    for (const ControllerWindow* w : p.list()) {
        const QRect sub = w->parentWidget()->geometry();
        // TitleBarHeight has to fit above the area's last row; QRect::bottom() is top + height -
        // 1, hence the + 1.
        QVERIFY2(client.contains(sub.topLeft()) &&
                     sub.top() + TitleBarHeight <= client.bottom() + 1,
                 qPrintable(QStringLiteral("window %1 at %2,%3 outside %4x%5")
                                .arg(w->session().address())
                                .arg(sub.left())
                                .arg(sub.top())
                                .arg(client.width())
                                .arg(client.height())));
    }
    QCOMPARE(placeOf(p.list()[2]), QPoint(30, 40));

    // Saved before anything moved: every value as the file held it.
    const QString saved = p.file("saved.qvt");
    p.main().saveWorkspaceTo(saved);
    const IniFile first(saved);
    // Compared as strings, so 2147483647 or -2147483647 must be written back exactly, not as the
    // clamped values shown.
    for (const char* key : {"Window Left", "Window Top", "Window Width", "Window Height"})
        QCOMPARE(first.readString("General", key), asRead.readString("General", key));
    for (const char* section : {"Controller0", "Controller1", "Controller2"}) {
        for (const char* key : {"Window Left", "Window Top"})
            QCOMPARE(first.readString(section, key), asRead.readString(section, key));
    }

    // Moved by the operator: the main window and the first controller
    // window are saved where they are now; the second, not moved, still as
    // the file had it.
    p.main().move(frame.topLeft() + QPoint(0, 1));
    QTRY_COMPARE(p.main().frameGeometry().topLeft(), frame.topLeft() + QPoint(0, 1));
    p.list()[0]->parentWidget()->move(10, 20);
    p.main().saveWorkspaceTo(saved);
    const IniFile second(saved);
    // After the move the saved frame is the one on screen, so the top is the new top and the width
    // the shown width, not the file's.
    QCOMPARE(second.readInteger("General", "Window Top", -1), frame.top() + 1);
    QCOMPARE(second.readInteger("General", "Window Width", -1), frame.width());
    QCOMPARE(second.readInteger("Controller0", "Window Left", -1), 10);
    QCOMPARE(second.readInteger("Controller0", "Window Top", -1), 20);
    // Default 0, so a missing key fails; the unmoved window keeps the file's -500.
    QCOMPARE(second.readInteger("Controller1", "Window Left", 0), -500);
}

void TestWorkspaceFileCommands::maximisedWindowKeepsTheFrameItReturnsTo() {
    Program p;
    p.main().setGeometry(40, 30, 640, 480);
    const QRect normal = p.main().frameGeometry();
    p.main().setWindowState(Qt::WindowMaximized);
    // Maximising is applied by the window system later; waiting for the frame to change keeps the
    // save from seeing the normal frame.
    QTRY_VERIFY(p.main().frameGeometry() != normal);
    const QString name = p.file("maximised.qvt");
    p.main().saveWorkspaceTo(name);
    const IniFile saved(name);
    // State 2 in the file stands for maximised, as the "maximised" row of
    // mainWindowGeometryAndState reads it.
    QCOMPARE(saved.readInteger("General", "Window State", -1), 2);
    // The saved frame is the normal one to return to, not the maximised frame on screen.
    QCOMPARE(saved.readInteger("General", "Window Left", -1), normal.left());
    QCOMPARE(saved.readInteger("General", "Window Top", -1), normal.top());
    QCOMPARE(saved.readInteger("General", "Window Width", -1), normal.width());
    QCOMPARE(saved.readInteger("General", "Window Height", -1), normal.height());

    // Loaded elsewhere: maximised, and back to that frame when restored.
    p.main().setWindowState(Qt::WindowNoState);
    // A different frame before loading, so returning to the saved one below has to come from the
    // file.
    p.main().setGeometry(100, 100, 300, 200);
    p.main().openWorkspaceFile(name);
    QCOMPARE(p.main().windowState(), Qt::WindowMaximized);
    p.main().setWindowState(Qt::WindowNoState);
    QTRY_COMPARE(p.main().frameGeometry(), normal);
}

void TestWorkspaceFileCommands::portChangeWhileOpenReopensOnTheFilePort() {
    // A second simulator on its own line with a controller at 9, while p's link is already open on
    // its simulator.
    SimBridge other;
    other.add(9);
    Program p;
    QVERIFY(p.main().link().connected());
    const QString name = p.file("other-port.qvt");
    // The file names the other line at 19200, so the load has to close the open link and reopen it
    // there.
    writeFileBytes(
        name, oneWindowFile("Controllers Count=1", "[Port0]\r\nPort=" + other.portPath().toUtf8() +
                                                       "\r\nBaudRate=19200\r\n"
                                                       "[Controller0]\r\n"
                                                       "Modbus Address=9\r\n"));
    p.chooser.openAnswers << name;
    p.main().openWorkspace();
    QVERIFY(p.errors().isEmpty());
    QVERIFY(p.main().link().connected());
    QCOMPARE(p.main().link().portName(), other.portPath());
    QCOMPARE(p.main().portBox()->currentText(), other.portPath());

    // The window works over the reopened port: connecting reaches the
    // controller on the file's line.
    ControllerWindow* w = p.list()[0];
    // Connecting with the Load action has to reach the controller; a request counted on the other
    // bridge proves the window talks over the reopened line.
    w->session().setConnectAction(ConnectAction::Load);
    w->setConnectToTargetChecked(true);
    QVERIFY(w->session().targetConnected());
    QVERIFY(other.requestCount() > 0);
}

void TestWorkspaceFileCommands::portThatCannotOpenStopsTheLoad() {
    Program p;
    const QString name = p.file("missing-port.qvt");
    // A port path that does not exist, a rate of 300, and two controller sections with no keys.
    writeFileBytes(name, oneWindowFile("Controllers Count=2",
                                       "[Port0]\r\nPort=/dev/kestravo-no-such-port\r\n"
                                       "BaudRate=300\r\n[Controller0]\r\n[Controller1]\r\n"));
    p.chooser.openAnswers << name;
    p.main().openWorkspace();

    // The error may arrive after the command returns, so the check polls until it is shown.
    QTRY_COMPARE(p.errors().size(), 1);
    QCOMPARE(p.errors()[0].title, QStringLiteral("KESTRAVO Monitor"));
    QVERIFY2(p.errors()[0].text.startsWith(QStringLiteral("Unable to open com port")),
             qPrintable(p.errors()[0].text));
    // The windows made before the port stay; the rate is not applied and the
    // file is not remembered.
    QCOMPARE(p.list().size(), 2);
    // 19200 is the rate the link had before; the file's 300 was never applied.
    QCOMPARE(BaudRates::text(p.main().link().baudIndex()), QStringLiteral("19200"));
    QVERIFY(p.main().workspaceFileName.isEmpty());
    // What the program shows is what the link is: closed, on the file's name.
    QVERIFY(!p.main().link().connected());
    QCOMPARE(p.main().statusLine()->panelText(StatusLine::ConnectionPanel),
             StatusLine::ConnectionError);
    // The link takes the file's port name even though opening it failed, and the windows' titles
    // name that port.
    QCOMPARE(p.main().link().portName(), QStringLiteral("/dev/kestravo-no-such-port"));
    QVERIFY(p.list()[0]->windowTitle().contains(QStringLiteral("/dev/kestravo-no-such-port:")));
}

void TestWorkspaceFileCommands::saveAsksOnceThenWritesSilently() {
    Program p;
    p.addWindow(3, deviceBlock(1), QPoint(10, 10));
    const QString name = p.file("saved.qvt");
    p.chooser.saveAnswers << name;
    // No file name yet, so Save asks for one through the Save As dialog.
    p.main().saveWorkspace(); // no name yet: Save As
    QCOMPARE(p.chooser.asked.size(), 1);
    QCOMPARE(p.main().workspaceFileName, name);
    QCOMPARE(IniFile(name).readString("Controller0", "Modbus Address"), QStringLiteral("3"));

    // A changed address makes the second save's write visible in the file.
    p.list()[0]->session().setAddress(4);
    p.main().saveWorkspace(); // the same file, without a dialog
    QCOMPARE(p.chooser.asked.size(), 1);
    QCOMPARE(IniFile(name).readString("Controller0", "Modbus Address"), QStringLiteral("4"));

    // Save As cancelled: nothing written, the name stays.
    p.main().saveWorkspaceAs();
    QCOMPARE(p.chooser.asked.size(), 2);
    QCOMPARE(p.main().workspaceFileName, name);
    // Only the first file exists: the cancelled Save As wrote nothing elsewhere.
    QCOMPARE(QDir(p.folder.path()).entryList({"*.qvt"}), QStringList{"saved.qvt"});
}

void TestWorkspaceFileCommands::dialogsStartAtTheirLastChoice() {
    Program p;
    p.addWindow(1, deviceBlock(0), QPoint(0, 0));
    const QString a = p.file("a.qvt");
    const QString b = p.file("b.qvt");
    // Two answers, taken by the two Save As calls in order.
    p.chooser.saveAnswers << a << b;
    p.main().saveWorkspaceAs();
    p.main().saveWorkspaceAs();
    p.emptyTheWorkspace();
    p.chooser.openAnswers << a;
    p.main().openWorkspace();
    p.emptyTheWorkspace();
    // No open answer queued, so this Open is cancelled after the removal question.
    p.main().openWorkspace(); // cancelled
    p.main().saveWorkspaceAs();
    // Save As, Save As, Open, Open, Save As: each starts at its own last
    // choice (none at first).
    QCOMPARE(p.chooser.startedAt, (QStringList{QString(), a, QString(), a, b}));
}

void TestWorkspaceFileCommands::openAnsweredNoOrCancelled() {
    Program p;
    p.addWindow(1, deviceBlock(0), QPoint(0, 0));
    // Set directly so a change to the remembered name would show.
    p.main().workspaceFileName = p.file("before.qvt");
    const QString name = p.file("other.qvt");
    writeFileBytes(name, oneWindowFile("Controllers Count=3"));
    p.chooser.openAnswers << name;

    // No at the removal question: no dialog, nothing changes.
    p.prompts.answers << false;
    p.main().openWorkspace();
    QCOMPARE(p.prompts.shown.size(), 1);
    QCOMPARE(p.prompts.shown[0].text, RemoveQuestion);
    QVERIFY(p.chooser.asked.isEmpty());
    QCOMPARE(p.list().size(), 1);
    QCOMPARE(p.main().workspaceFileName, p.file("before.qvt"));

    // Yes, then the dialog cancelled: the workspace stays empty.
    p.chooser.openAnswers.clear();
    p.prompts.answers << true;
    p.main().openWorkspace();
    QCOMPARE(p.chooser.asked, QStringList{"open:Open:" + Filter + ":qvt"});
    // Yes had already removed the windows and forgotten the name before the dialog was cancelled.
    QVERIFY(p.list().isEmpty());
    QVERIFY(p.main().workspaceFileName.isEmpty());
}

void TestWorkspaceFileCommands::failedSaveKeepsTheFileAndTheName_data() {
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<bool>("folderReadOnly");
    QTest::addColumn<QString>("reason");
    QTest::newRow("Save over a read-only file") << false << false << "it is read-only";
    // The folder is locked instead of the file, so the expected reason names the folder.
    QTest::newRow("Save As into a read-only folder") << true << true << "its folder is read-only";
    QTest::newRow("Save As over a read-only file") << true << false << "it is read-only";
}

void TestWorkspaceFileCommands::failedSaveKeepsTheFileAndTheName() {
    QFETCH(bool, saveAs);
    QFETCH(bool, folderReadOnly);
    QFETCH(QString, reason);
    Program p;
    p.addWindow(1, deviceBlock(0), QPoint(0, 0));
    // A separate temporary folder whose permissions can be changed without touching p.folder.
    QTemporaryDir locked;
    const QString name = locked.filePath("kept.qvt");
    const QByteArray old = "[General]\r\nControllers Count=0\r\n";
    writeFileBytes(name, old);
    const QString readOnly = folderReadOnly ? locked.path() : name;
    // Kept so the permissions can be restored, which lets QTemporaryDir remove the folder
    // afterwards.
    const QFileDevice::Permissions permissions = QFile::permissions(readOnly);
    // Owner read and execute only: the path can be read and entered but not written.
    QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    const QString remembered = p.file("remembered.qvt");
    if (saveAs) {
        p.main().workspaceFileName = remembered;
        p.chooser.saveAnswers << name;
        p.main().saveWorkspaceAs();
    } else {
        p.main().workspaceFileName = name;
        p.main().saveWorkspace();
    }
    // Restored before the checks, since a failed check returns early and would leave the path
    // locked.
    QVERIFY(QFile::setPermissions(readOnly, permissions));

    QTRY_COMPARE(p.errors().size(), 1);
    QCOMPARE(p.errors()[0].title, QStringLiteral("KESTRAVO Monitor"));
    QCOMPARE(p.errors()[0].text, "Unable to write to " + name + ": " + reason + ".");
    QCOMPARE(readFileBytes(name), old);
    // No temporary or partial file may be left beside the old one.
    QCOMPARE(QDir(locked.path()).entryList(QDir::Files), QStringList{"kept.qvt"});
    // A failed Save As keeps the name remembered before it; a failed Save keeps its own file name.
    QCOMPARE(p.main().workspaceFileName, saveAs ? remembered : name);
}

void TestWorkspaceFileCommands::saveOnAFullFileSystemKeepsTheFile_data() {
    // Two ways FullFolder makes a file system run out of space; each is tried with Save and with
    // Save As.
    QTest::addColumn<FullKind>("kind");
    QTest::addColumn<bool>("saveAs");
    QTest::newRow("tmpfs: Save") << FullKind::Tmpfs << false;
    QTest::newRow("tmpfs: Save As") << FullKind::Tmpfs << true;
    QTest::newRow("seam: Save") << FullKind::Seam << false;
    QTest::newRow("seam: Save As") << FullKind::Seam << true;
}

// A workspace saved before, saved again when its file system is full: the
// operator is told why, the old file stays byte for byte and nothing else is
// left beside it.
void TestWorkspaceFileCommands::saveOnAFullFileSystemKeepsTheFile() {
    QFETCH(FullKind, kind);
    QFETCH(bool, saveAs);
    FullFolder full(kind);
    // Skipped, with the reason, where this machine cannot provide that kind of full file system.
    if (!full.unavailable().isEmpty())
        QSKIP(qPrintable(full.unavailable()));
    Program p;
    for (int i = 0; i < 3; ++i)
        p.addWindow(uint8_t(i + 1), deviceBlock(i), QPoint(40 * i, 30 * i));
    const QString name = full.filePath("ws.qvt");
    p.chooser.saveAnswers << name;
    p.main().saveWorkspaceAs();
    QVERIFY(p.errors().isEmpty());
    const QByteArray old = readFileBytes(name);
    QVERIFY(old.contains("[Controller2]"));

    // A fourth window, so the new save needs more bytes than the old file holds.
    p.addWindow(9, deviceBlock(3), QPoint(10, 10));
    const QString remembered = p.file("remembered.qvt");
    // Filled only after the first save, so the old file exists whole before the failing write.
    full.fill();
    if (saveAs) {
        p.main().workspaceFileName = remembered;
        p.chooser.saveAnswers << name;
        p.main().saveWorkspaceAs();
    } else {
        p.main().saveWorkspace();
    }
    QTRY_COMPARE(p.errors().size(), 1);
    QCOMPARE(p.errors()[0].title, QStringLiteral("KESTRAVO Monitor"));
    // The reason text has to match noSpaceReason() exactly.
    QCOMPARE(p.errors()[0].text, "Unable to write to " + name + ": " + noSpaceReason() + ".");
    QCOMPARE(readFileBytes(name), old);
    QCOMPARE(full.files(), QStringList{"ws.qvt"});
    QCOMPARE(p.main().workspaceFileName, saveAs ? remembered : name);
}

void TestWorkspaceFileCommands::fileThatHoldsNoWorkspaceIsRefused_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("windowsBefore");
    // A readable text file that is no workspace; the check makes sure it was read as expected.
    const QByteArray passwd = readFileBytes(QStringLiteral("/etc/passwd"));
    QVERIFY(passwd.contains("root:"));
    QByteArray noise(64 * 1024, '\0');
    // A fixed seed, so the random bytes are the same on every run.
    QRandomGenerator random(24);
    for (char& c : noise)
        c = char(random.bounded(256));
    QTest::newRow("a copy of /etc/passwd") << passwd << 0;
    // With two windows present, the removal question comes first and is answered Yes.
    QTest::newRow("a copy of /etc/passwd, after the removal of two windows") << passwd << 2;
    QTest::newRow("64 KiB of random bytes") << noise << 0;
    // A file that is a workspace except for a NUL byte in a value is refused as a whole.
    QTest::newRow("a workspace with a NUL byte")
        << literalBytes("[General]\r\nControllers Count=1\r\n[Controller0]\r\nGas Name=N\0\r\n")
        << 0;
    // Sections with other names, ControllerA included, hold no workspace even though keys look
    // familiar.
    QTest::newRow("sections of no workspace")
        << QByteArray("[Other]\r\nProject Version=2\r\n[ControllerA]\r\nModbus Address=3\r\n") << 0;
    QTest::newRow("empty file") << QByteArray() << 0;
}

// Refused before anything is taken from it: no window, the main window and
// the link as they were, and the file is not remembered, so a Save
// afterwards asks for a file name and never writes into it.
void TestWorkspaceFileCommands::fileThatHoldsNoWorkspaceIsRefused() {
    QFETCH(QByteArray, content);
    QFETCH(int, windowsBefore);
    Program p;
    for (int i = 0; i < windowsBefore; ++i)
        p.addWindow(uint8_t(i + 1), deviceBlock(i), QPoint(0, 0));
    // A known frame, which the refused file must not change.
    p.main().setGeometry(10, 20, 700, 500);
    const QRect frame = p.main().frameGeometry();
    const QString name = p.file("not-a-workspace.qvt");
    writeFileBytes(name, content);
    if (windowsBefore > 0)
        p.prompts.answers << true; // the removal question
    p.chooser.openAnswers << name;
    p.main().openWorkspace();

    QTRY_COMPARE(p.errors().size(), 1);
    QCOMPARE(p.errors()[0].text, "Unable to read " + name + ": it holds no workspace.");
    QVERIFY(p.list().isEmpty());
    QVERIFY(p.main().workspaceFileName.isEmpty());
    QCOMPARE(p.main().frameGeometry(), frame);
    QVERIFY(p.main().link().connected());
    QCOMPARE(p.main().link().portName(), p.sim.portPath());

    // No save answer is queued, so this Save is cancelled; the last request being Save As shows no
    // name was remembered.
    p.main().saveWorkspace(); // cancelled
    QCOMPARE(p.chooser.asked.last(), "save:Save As:" + Filter + ":qvt");
    // The refused file stays exactly as written.
    QCOMPARE(readFileBytes(name), content);
}

void TestWorkspaceFileCommands::readOnlyFileLoads() {
    Program p;
    const QString name = p.file("read-only.qvt");
    const QByteArray text =
        oneWindowFile("Controllers Count=1", "[Controller0]\r\nModbus Address=6\r\n");
    writeFileBytes(name, text);
    // Owner read only, so the load succeeds without write access.
    QVERIFY(QFile::setPermissions(name, QFileDevice::ReadOwner));
    p.chooser.openAnswers << name;
    p.main().openWorkspace();
    QVERIFY(p.errors().isEmpty());
    QCOMPARE(p.list().size(), 1);
    QCOMPARE(p.list()[0]->session().address(), uint8_t(6));
    // Loading leaves the file's bytes untouched.
    QCOMPARE(readFileBytes(name), text);
}

void TestWorkspaceFileCommands::fileFromTheCommandLine() {
    Program p;
    const QString name = p.file("given.qvt");
    writeFileBytes(name, oneWindowFile("Controllers Count=1", "[Controller0]\r\nModbus "
                                                              "Address=8\r\n"));
    // Called as for a file given on the command line: no dialog is asked for.
    p.main().openWorkspaceFile(name);
    QVERIFY(p.chooser.asked.isEmpty());
    QCOMPARE(p.list().size(), 1);
    QCOMPARE(p.main().workspaceFileName, name);

    // A file that is not there: said; as after Load Workspace, the windows
    // were removed first, and no file is remembered.
    p.prompts.answers << true; // the removal question
    const QString missing = p.file("gone.qvt");
    p.main().openWorkspaceFile(missing);
    QTRY_COMPARE(p.errors().size(), 1);
    QCOMPARE(p.errors()[0].text, "Unable to read " + missing + ": it does not exist.");
    QVERIFY(p.list().isEmpty());
    QVERIFY(p.main().workspaceFileName.isEmpty());
}

// Runs the slots above with the program's own test start-up.
KESTRAVO_MONITOR_TEST_MAIN(TestWorkspaceFileCommands)
#include "test_workspace_file_commands.moc"
