#pragma once

#include "core/device/controller_config.h"

#include <QList>
#include <QString>

#include <cstdint>

class IniFile;

// Workspace files (.qvt): the open controller windows with each controller's
// address and the main fields of its configuration block, the window
// positions, the main window's geometry and the serial port with its baud
// rate, as an INI file (core/support/ini_file.h). Keys in the order they are
// written:
//
//   [General]
//   Project Version=1.0.0       always; never read
//   Controllers Count=1         the number of [ControllerN] sections to read
//   Window Left=251             the main window's outer frame, in pixels
//   Window Top=129
//   Window Width=885
//   Window Height=803
//   Window State=0              0 normal, 1 minimised, 2 maximised
//   [Port0]
//   Port=COM1                   the link's port name
//   BaudRate=19200              one of the baud-rate texts
//   [Controller0]               one section per window, in list order
//   Modbus Address=5            low 8 bits kept
//   Gas Name=Air                at most 15 characters kept
//   Conversion Factor=1         comma number, up to 15 significant digits
//   Output Level=500            the setpoint, signed 16-bit, low 16 bits kept
//   Mode=0                      these seven: low 8 bits kept
//   Rise Time=0
//   Range=3
//   Output Standard=0
//   Gas Index=0
//   Enable Beep=1
//   Display Units=0
//   Window Left=0               the window's place inside the main window
//   Window Top=0
//
// Saving updates the file in place: the keys written replace their lines and
// everything else stays, so saving two windows over a file of five leaves
// Controller2 to Controller4 behind; they are not read back, because loading
// reads only as many sections as "Controllers Count" says.
//
// A key that is missing or does not read as its kind of value gives its
// default: the main window's current geometry and state, address 1, factor 1,
// port "COM1" (the platform's first serial port), baud rate "19200", 0 for
// everything else.

inline const QString WorkspaceFileFilter =
    QStringLiteral("QVT Configuration File|*.qvt|All files|*");
inline const QString WorkspaceFileExtension = QStringLiteral("qvt");

enum class WindowState { Normal = 0, Minimised = 1, Maximised = 2 };

// The main window's outer frame and state.
struct MainWindowPlacement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    WindowState state = WindowState::Normal;

    bool operator==(const MainWindowPlacement&) const = default;
};

// One controller window. The block holds the stored fields only: every other
// byte is 0, as in a window that has not yet loaded its controller's block.
struct WorkspaceController {
    uint8_t modbusAddress = 1;
    ControllerConfig config;
    int left = 0; // the window's place inside the main window
    int top = 0;

    bool operator==(const WorkspaceController&) const = default;
};

struct Workspace {
    MainWindowPlacement mainWindow;
    QString portName;
    int baudIndex = 0; // entry of the baud-rate list (core/link/baud_rates.h)
    QList<WorkspaceController> controllers;
    // Reading only: how many windows "Controllers Count" asked for beyond
    // the limit the reader was given.
    int controllersLeftOut = 0;
};

// The part of a block that a workspace keeps, in a zero-filled block: address
// aside, what a window holds after a save and a load of the block.
ControllerConfig storedFields(const ControllerConfig& block);

// Writes every key of workspace into file, in order (controllersLeftOut is
// not written).
void writeWorkspace(IniFile& file, const Workspace& workspace);

// Reads a workspace from file. current gives the defaults of the main
// window's keys; a "Window State" other than 0, 1 or 2 reads as normal. At
// most controllerLimit windows are read; the rest of "Controllers Count" is
// counted in controllersLeftOut. A missing or negative count reads no window.
Workspace readWorkspace(const IniFile& file, const MainWindowPlacement& current,
                        int controllerLimit);

// Reads fileName once, writes the workspace into it and saves it in one step.
// Raises FileWriteError ("Unable to write to <file name>: <reason>") when
// the file cannot be written; the old file then stays exactly as it was.
void saveWorkspaceFile(const QString& fileName, const Workspace& workspace);

// Reads the workspace in fileName (as readWorkspace). Raises FileReadError
// ("Unable to read <file name>: <reason>") when it is not a file that can be
// read, and "...: it holds no workspace" when it holds NUL bytes or none of
// the sections General, Port0 and ControllerN (any other file would read as
// a workspace without windows). A General section without a count still
// reads as no windows.
Workspace loadWorkspaceFile(const QString& fileName, const MainWindowPlacement& current,
                            int controllerLimit);
