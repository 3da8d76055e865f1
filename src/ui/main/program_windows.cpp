#include "ui/main/program_windows.h"

#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/controller_config_dialog.h"
#include "ui/dialogs/dump_dialog.h"
#include "ui/dialogs/search_dialog.h"
#include "ui/dialogs/sequence_dialog.h"
#include "ui/dialogs/serial_port_dialog.h"
#include "ui/help/help_viewer.h"
#include "ui/main/main_window.h"

std::unique_ptr<MainWindow> createProgramWindows(ProgramWindows& windows) {
    // The main window reads the machine settings, sets up the link and loads
    // the gas table.
    auto mainWindow = std::make_unique<MainWindow>(windows);
    windows.mainWindow = mainWindow.get();
    QWidget* owner = mainWindow.get();

    // Fills its gas list from the gas table loaded above.
    windows.configDialog = new ControllerConfigDialog(owner);
    windows.serialPortDialog = new SerialPortDialog(owner);
    windows.aboutDialog = new AboutDialog(owner);
    windows.searchDialog = new SearchDialog(owner);
    // The help window's viewer starts at the first help command.
    windows.helpViewer = new HelpViewer(owner);
    // Its file name starts as programFolder followed by "dump.txt".
    windows.dumpDialog = new DumpDialog(owner);
    // Creates its own Step Parameters dialog.
    windows.sequenceDialog = new SequenceDialog(owner);
    return mainWindow;
}
