#pragma once

#include <QList>

// The main window's commands whose enabled state follows the program's
// state, and the rules that decide it. Pure: the main window gathers the
// state, asks the rules and applies the answers to every control a command
// appears as (menu item, tool button).
enum class Command {
    NewWorkspace,
    OpenWorkspace,
    SaveWorkspace,
    SaveWorkspaceAs,
    DumpSettings,
    DeleteController,
    FindControllers,
    ConnectActiveWindow,
    ConnectAllSending,
    ConnectAllLoading,
    EditConfiguration,
    EditSequence,
    LoadConfiguration,
    SendConfiguration,
    StopController,
    RunController,
    StopAll,
    RunAll,
    ConnectPort,
    DisconnectPort,
    PortParameters,
    ShowActiveTrend,
};

// Every command the rules govern, in a fixed order.
const QList<Command>& governedCommands();

// What the rules look at.
struct ProgramState {
    bool hasControllerWindows = false;
    bool portOpen = false;
    // The port closed itself (its device vanished) and the program watches
    // for its return: Disconnect ends that.
    bool portWatched = false;
    bool hasActiveWindow = false;
    bool activeWindowConnected = false; // the active window polls its target
};

bool commandEnabled(Command command, const ProgramState& state);

// The objectNames of the menu items and tool buttons that run the command.
QList<const char*> commandControlNames(Command command);
