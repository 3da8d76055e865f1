#pragma once

#include <memory>

class AboutDialog;
class ControllerConfigDialog;
class DumpDialog;
class SearchDialog;
class SequenceDialog;
class SerialPortDialog;
class HelpViewer;
class MainWindow;

// The program's windows. Each is created once, at start-up, in the order of
// the fields below, and lives until the program ends: dialogs are shown and
// hidden, never re-created. The order carries dependencies: the main window
// comes first because its creation sets programFolder, configures the link
// and loads the gas table, which the configuration dialog (its gas list) and
// the dump dialog (its default file name) read when they are created.
//
// Every window after the main one is a child of it and is destroyed with it.
struct ProgramWindows {
    MainWindow* mainWindow = nullptr;
    ControllerConfigDialog* configDialog = nullptr; // "Configure Controller Parameters"
    SerialPortDialog* serialPortDialog = nullptr;   // "Serial Port Parameters"
    AboutDialog* aboutDialog = nullptr;
    SearchDialog* searchDialog = nullptr;     // "Find Active Controllers"
    HelpViewer* helpViewer = nullptr;         // the help window, in a program of its own
    DumpDialog* dumpDialog = nullptr;         // "Dump to file settings", reads programFolder
    SequenceDialog* sequenceDialog = nullptr; // "Sequence Programming", with its step dialog
};

// Creates every window in the order above; the caller owns the main window.
std::unique_ptr<MainWindow> createProgramWindows(ProgramWindows& windows);
