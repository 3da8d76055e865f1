#pragma once

#include "common/memory_settings.h"
#include "common/scripted_prompts.h"
#include "common/sim_bridge.h"
#include "core/link/modbus_link.h"
#include "ui/main/main_window.h"
#include "ui/main/program_windows.h"

#include <QTemporaryDir>

#include <memory>

// The whole program on a simulated line, as the system tests drive it: a
// program folder with a small gas table and settings in memory, scripted
// prompts (of the given kind) and file chooser, the simulator on a
// pseudo-terminal, every window created at start-up, the main window shown
// and its port open on the simulator's line. Members are created in this
// order, so the seams are installed before any window exists.
template <typename PromptsKind = ScriptedPrompts> struct ProgramOnSimulator {
    QTemporaryDir folder;
    MemorySettings settings;
    PromptsKind prompts;
    ScriptedFileChooser chooser;
    SimBridge sim;
    ProgramWindows windows;
    std::unique_ptr<MainWindow> form;

    ProgramOnSimulator() {
        prepareProgramFolder(folder.path(), settings, "\"N2\" \"1\"\r\n\"Ar\" \"1,4\"\r\n");
        form = createProgramWindows(windows);
        form->show();
        form->link().setPortName(sim.portPath());
        form->link().open();
    }

    MainWindow& main() { return *form; }
};
