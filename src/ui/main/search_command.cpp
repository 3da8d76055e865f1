#include "ui/main/main_window.h"

#include "core/link/modbus_link.h"
#include "ui/controller/controller_window.h"
#include "ui/dialogs/search_dialog.h"
#include "ui/main/program_windows.h"

// Find Active Controllers: the search dialog over the program's link, and
// the controller windows it adds.

void MainWindow::findControllers() {
    SearchDialog* dialog = m_windows.searchDialog;
    if (!dialog)
        return;
    dialog->attach(*m_link, [this](uint8_t address) { return addFoundController(address); });
    // A silent address costs the search at most 100 ms; the controller
    // windows poll with 500 ms again once the dialog is gone, however it was
    // left.
    struct RestoreTimeout {
        ModbusLink& link;
        ~RestoreTimeout() {
            link.setReadTotalTimeoutConstant(SerialPort::DefaultReadTotalTimeoutMs);
        }
    } restore{*m_link};
    m_link->setReadTotalTimeoutConstant(SerialPort::SearchReadTotalTimeoutMs);
    dialog->exec();
}

bool MainWindow::addFoundController(uint8_t address) {
    if (warnIfWorkspaceFull())
        return false;
    ControllerWindow* w = newControllerWindow();
    ControllerSession& session = w->session();
    session.setConfig(ControllerConfig::defaultBlock());
    session.setAddress(address);
    // A LOAD that fails leaves the window with the default block and a red
    // light; the window stays.
    session.loadConfiguration();
    w->refreshDisplay();
    // The controller has just been read: connecting later loads from it
    // again without asking.
    session.setConnectAction(ConnectAction::Load);
    return true;
}
