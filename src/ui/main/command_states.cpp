/*
 * Pure rules map a ProgramState to each command's enabled state and to the objectNames of the
 * controls that run it. The main window walks governedCommands, asks commandEnabled for each
 * command and applies the answer to every name that commandControlNames gives. Both switches cover
 * every Command value, so the returns after them are reached only by a value outside the
 * enumeration.
 */
#include "ui/main/command_states.h"

// Built on the first call and returned by reference afterwards; it lists all 22 enumerators, in
// the order they are declared.
const QList<Command>& governedCommands() {
    static const QList<Command> All = {
        Command::NewWorkspace,      Command::OpenWorkspace,
        Command::SaveWorkspace,     Command::SaveWorkspaceAs,
        Command::DumpSettings,      Command::DeleteController,
        Command::FindControllers,   Command::ConnectActiveWindow,
        Command::ConnectAllSending, Command::ConnectAllLoading,
        Command::EditConfiguration, Command::EditSequence,
        Command::LoadConfiguration, Command::SendConfiguration,
        Command::StopController,    Command::RunController,
        Command::StopAll,           Command::RunAll,
        Command::ConnectPort,       Command::DisconnectPort,
        Command::PortParameters,    Command::ShowActiveTrend,
    };
    return All;
}

bool commandEnabled(Command command, const ProgramState& s) {
    switch (command) {
    // These four need at least one controller window open.
    case Command::NewWorkspace:
    case Command::SaveWorkspace:
    case Command::SaveWorkspaceAs:
    case Command::DeleteController:
        return s.hasControllerWindows;
    // Opening a workspace and dumping the settings never depend on the state.
    case Command::OpenWorkspace:
    case Command::DumpSettings:
        return true;
    case Command::FindControllers:
        return s.portOpen;
    // Connecting needs both an open port and an active window: with portOpen true but
    // hasActiveWindow false, all three are disabled.
    case Command::ConnectActiveWindow:
    case Command::ConnectAllSending:
    case Command::ConnectAllLoading:
        return s.portOpen && s.hasActiveWindow;
    case Command::EditConfiguration:
    case Command::EditSequence:
    case Command::ShowActiveTrend:
        return s.hasActiveWindow;
    // These also need the active window to be connected: an active window that does not poll its
    // target leaves all four disabled.
    case Command::LoadConfiguration:
    case Command::SendConfiguration:
    case Command::StopController:
    case Command::RunController:
        return s.hasActiveWindow && s.activeWindowConnected;
    case Command::StopAll:
    // Both need windows and an open port, but no active window.
    case Command::RunAll:
        return s.hasControllerWindows && s.portOpen;
    // Stays enabled while the port is only watched after closing itself, so Disconnect can end the
    // watch: portOpen false with portWatched true gives true.
    case Command::DisconnectPort:
        return s.portOpen || s.portWatched;
    // Offered only while the port is closed, which includes while it is watched.
    case Command::ConnectPort:
    case Command::PortParameters:
        return !s.portOpen;
    }
    return true;
}

// Gives one or two names per command; the main window sets the enabled state of each control
// carrying one of these names.
QList<const char*> commandControlNames(Command command) {
    switch (command) {
    case Command::NewWorkspace:
        return {"FileNewItem", "SBNew"};
    case Command::OpenWorkspace:
        return {"FileOpenItem", "SBLoad"};
    case Command::SaveWorkspace:
        return {"FileSaveItem", "SBSave"};
    case Command::SaveWorkspaceAs:
        return {"FileSaveAsItem"};
    case Command::DumpSettings:
        return {"DumpFileSettings1"};
    case Command::DeleteController:
        return {"Delete1", "SBDelete"};
    case Command::FindControllers:
        return {"SearchNetwork1", "SBSearch"};
    case Command::ConnectActiveWindow:
        return {"ConnecttoTarget1", "SBConToTarget"};
    case Command::ConnectAllSending:
        return {"ConnecttoallSENDConfiguration1"};
    case Command::ConnectAllLoading:
        return {"ConnecttoallLOADConfig1"};
    case Command::EditConfiguration:
        return {"CONFIG1"};
    case Command::EditSequence:
        return {"ProgramSequence1"};
    case Command::LoadConfiguration:
        return {"LOAD1"};
    case Command::SendConfiguration:
        return {"SEND1"};
    case Command::StopController:
        return {"STOP1"};
    case Command::RunController:
        return {"RUN1"};
    case Command::StopAll:
        return {"STOPALL1", "SBStopAll"};
    case Command::RunAll:
        return {"RUNALL1", "SBRunAll"};
    case Command::ConnectPort:
        return {"Connect1", "SBComConnect"};
    case Command::DisconnectPort:
        return {"Disconnect1", "SBComDisconnect"};
    case Command::PortParameters:
        return {"Parameters1"};
    case Command::ShowActiveTrend:
        return {"ActiveTrendItem"};
    }
    return {};
}
