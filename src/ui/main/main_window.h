#pragma once

#include "core/files/dump_writer.h"
#include "core/files/workspace_file.h"
#include "core/session/poll_schedule.h"
#include "ui/main/command_states.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>

class ControllerSession;
class ControllerWindow;
class LineMonitorWindow;
class ModbusLink;
class QAction;
class QComboBox;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;
class StatusLine;
struct ProgramWindows;

// The main window: a multiple-document frame with one child window per
// controller, the menus, three tool bars and the status bar. It owns the
// program's one serial link and the list of controller windows.
//
// Its code is split by concern: main_window.cpp (start-up and shutdown, the
// controller windows and the commands that reach them), main_menus.cpp (menus
// and tool bars), command_states.* (which commands are enabled),
// window_arrangement.* (tile and arrange geometry), port_commands.cpp (the
// serial port commands), workspace_commands.cpp (the workspace file),
// search_command.cpp (finding the controllers on the line) and
// dump_commands.cpp (the dump).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static const QString Caption;
    static constexpr int MaxControllers = 10;

    // Reads the machine settings and sets up the link. windows holds the
    // dialogs the commands show; they are created after the main window (see
    // ProgramWindows).
    explicit MainWindow(ProgramWindows& windows, QWidget* parent = nullptr);
    // Stores the baud rate in the machine settings.
    ~MainWindow() override;

    ModbusLink& link() { return *m_link; }
    StatusLine* statusLine() const { return m_statusLine; }
    QMdiArea* mdiArea() const { return m_mdiArea; }
    QComboBox* portBox() const { return m_portBox; }

    // The controller windows in creation order: the order of the workspace
    // file's sections, the dump file's columns and RUN ALL / STOP ALL.
    const QList<ControllerWindow*>& controllerWindows() const { return m_controllerWindows; }
    // The sessions of those windows, in the same order.
    const QList<ControllerSession*>& controllerSessions() const { return m_sessions; }
    // The active controller window: the MDI area's current child, which stays
    // current while a menu or a dialog has the focus; null when there is none.
    ControllerWindow* activeControllerWindow() const;
    // Makes w a child window and appends it to the list. A window leaves the
    // list when its close is confirmed.
    void appendControllerWindow(ControllerWindow* w);
    // Places the controller windows' poll ticks apart over the interval.
    PollSchedule& pollSchedule() { return m_pollSchedule; }
    // Creates a controller window on the program's link and dialogs and
    // appends it; the caller fills its address and block and refreshes it.
    ControllerWindow* newControllerWindow();

    // The workspace file last loaded or saved; empty when there is none.
    QString workspaceFileName;

    // workspace_commands.cpp. Writes the workspace into fileName, updating it
    // in place; raises FileWriteError when it cannot, and the file then stays
    // as it was.
    void saveWorkspaceTo(const QString& fileName);
    // Adds the windows of the workspace in fileName and applies its main
    // window geometry, port and baud rate; expects no controller windows.
    // Raises AppError when the file cannot be read and PortError when the
    // port cannot be reopened under the file's name (the load stops there).
    void loadWorkspaceFrom(const QString& fileName);
    // Load Workspace without the file dialog (a file named on the command
    // line): removes the windows after the operator's consent, loads the
    // file and remembers its name. Errors go to the general error handler.
    void openWorkspaceFile(const QString& fileName);
    // The main window's outer frame and state, as a workspace keeps them.
    MainWindowPlacement placement() const;
    void applyPlacement(const MainWindowPlacement& placement);

    // Selects the link's current port name in the port box (no selection
    // when the box does not list it).
    void selectPortInBox();
    // The port box selects the link's port name (none when it does not list
    // it) and the controller windows' titles show it.
    void showPortInUse();
    // True while the port that closed itself is watched for its return.
    bool watchingLostPort() const { return m_portWatchTimer.isActive(); }

    // Removes every controller window after the operator's consent; false
    // when the operator answered No.
    bool removeAllControllers();
    // Puts the long part of a hint ("short|long") into status panel 0.
    void showHint(const QString& hint);

    // The dump (dump_commands.cpp): the settings last confirmed with OK, and
    // the timer that writes a line each interval while the dump is enabled.
    const DumpSettings& dumpSettings() const { return m_dumpSettings; }
    QTimer* dumpTimer() const { return m_dumpTimer; }

public slots:
    // File
    void newWorkspace();
    void openWorkspace();
    void saveWorkspace();
    void saveWorkspaceAs();
    void editDumpSettings();
    void exitProgram();
    // Controllers
    void addController();
    void deleteActiveController();
    void findControllers();
    void toggleConnectToTarget();
    void connectAllSendingConfiguration();
    void connectAllLoadingConfiguration();
    void editActiveConfiguration();
    void loadActiveConfiguration();
    void sendActiveConfiguration();
    void stopActiveController();
    void runActiveController();
    void editActiveSequence();
    void stopAllControllers();
    void runAllControllers();
    void toggleStandardFlowUnits();
    // Serial port (port_commands.cpp)
    void connectPort();
    void disconnectPort();
    void editPortParameters();
    void choosePortFromBox(int index);
    // View
    void toggleLineMonitor();
    void showActiveTrend();
    // Window
    void tileWindows();
    void cascadeWindows();
    void arrangeIcons();
    // Help
    void showHelp();
    void showAbout();
    // Enables and disables the commands by the rules of command_states.h;
    // runs every second and whenever a menu opens.
    void updateCommandStates();
    // One tick of the dump timer: inside the dump's start and finish, one
    // line of every controller window's values is added to the dump file.
    void writeDumpLine();

signals:
    // The window has closed (the close question, if any, was answered Yes).
    void closed();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Brings the port box, the windows' titles and status panel 1 in line
    // with the port once the operator's change of its name or speed is done.
    struct PortChangeFollower {
        MainWindow* window;
        bool wasOpen;
        ~PortChangeFollower();
    };

    void readMachineSettings();
    bool confirmClose();
    void storeMachineSettings();

    // main_menus.cpp
    void createMenus();
    void createToolBars();
    QAction* menuItem(QMenu* menu, const char* name, const QString& caption, const QString& hint,
                      void (MainWindow::*handler)());
    QToolButton* toolButton(QToolBar* bar, const char* name, const QString& hint,
                            void (MainWindow::*handler)());
    // The controls each command appears as (menu item, tool button), looked
    // up once after the menus and tool bars exist.
    void collectCommandControls();
    QAction* action(const char* name) const;

    // True, after telling the operator, when the workspace already holds
    // MaxControllers windows.
    bool warnIfWorkspaceFull();
    // "Maximum number of Controllers (10) exceeded."
    void showWorkspaceFullWarning();
    // search_command.cpp: a window for a controller the search found.
    bool addFoundController(uint8_t address);

    // Runs op on the active controller window, if there is one.
    template <typename Op> void onActiveWindow(Op op);
    // Runs op on every window connected to its target, in list order; with
    // none, the hint panel says so.
    template <typename Op> void onEveryConnectedWindow(Op op);
    void removeFromList(ControllerWindow* w);

    // port_commands.cpp: the port closed itself because its device is gone;
    // once a second, while the operator has neither disconnected nor chosen
    // another port, it is opened again as soon as the device is back.
    void setUpPortWatch();
    void portLost();
    void watchLostPort();

    // workspace_commands.cpp: moves a window loaded from a workspace to the
    // place asked for, or where the operator can reach it.
    void placeLoadedWindow(ControllerWindow* w, QWidget& frame, const QPoint& asked);

    // dump_commands.cpp
    void setUpDump();
    QList<DumpedController> dumpedControllers() const;
    // Shows a failed write in panel 2, and in a box the first time.
    void reportDumpWrite(const DumpWriteResult& result);

    ProgramWindows& m_windows;
    std::unique_ptr<ModbusLink> m_link;
    QList<ControllerWindow*> m_controllerWindows;
    QList<ControllerSession*> m_sessions;
    QMdiArea* m_mdiArea = nullptr;
    StatusLine* m_statusLine = nullptr;
    QComboBox* m_portBox = nullptr;
    QAction* m_connectToTargetItem = nullptr;
    QAction* m_standardFlowItem = nullptr;
    QAction* m_lineMonitorItem = nullptr;
    // Made when first opened; shown and hidden from then on.
    LineMonitorWindow* m_lineMonitor = nullptr;
    QHash<Command, QList<QObject*>> m_commandControls;
    PollSchedule m_pollSchedule;
    QTimer m_commandStateTimer;
    QTimer m_portWatchTimer;
    QString m_lostPortName;
    DumpSettings m_dumpSettings;
    QTimer* m_dumpTimer = nullptr;
    // Set while the dump's error box is open: no second box, no line.
    bool m_dumpErrorShown = false;
    // A failure's box has been shown; no other until a write succeeds or
    // the settings are confirmed again.
    bool m_dumpFailureReported = false;
    // The file could not be started on confirming: the header goes in
    // before the first line.
    bool m_dumpHeaderOwed = false;
    bool m_sized = false;
    // A workspace's frame or window place that was out of reach, and where
    // the window was shown instead. Saved back as the file had it while the
    // window is still there; once the operator has moved it, its new place.
    struct FrameShownInstead {
        MainWindowPlacement asked;
        QRect shown;
    };
    struct PlaceShownInstead {
        QPoint asked;
        QPoint shown;
    };
    std::optional<FrameShownInstead> m_frameShownInstead;
    QHash<const ControllerWindow*, PlaceShownInstead> m_placesShownInstead;
    // The file last chosen in the Load Workspace and the Save Workspace As
    // dialogs during this run: each dialog starts there.
    QString m_lastOpenedWorkspace;
    QString m_lastSavedWorkspace;
};
