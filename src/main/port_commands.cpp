#include "main/main_window.h"

#include "device/requests.h"
#include "dialogs/serial_port_dialog.h"
#include "link/modbus_link.h"
#include "link/port_error.h"
#include "main/program_windows.h"
#include "main/status_line.h"

#include <QComboBox>

// The Serial Port commands: connect, disconnect, the parameters dialog and
// the tool bar's port box.

void MainWindow::selectPortInBox() {
    m_portBox->setCurrentIndex(m_portBox->findText(m_link->portName(), Qt::MatchFixedString));
}

void MainWindow::connectPort() {
    try {
        m_link->open();
    } catch (const PortError&) {
        // The attempt failed; the status bar says so.
    }
    const bool open = m_link->connected();
    m_statusLine->setPanelText(StatusLine::ConnectionPanel,
                               open ? StatusLine::ConnectionOk : StatusLine::ConnectionError);
    if (!open)
        return;
    // One read-input-registers request to address 1 wakes the line; its reply
    // is not read (the next transaction's buffer clear discards it).
    sendPortConnectRequest(*m_link);
}

void MainWindow::disconnectPort() {
    m_link->close();
    m_statusLine->setPanelText(StatusLine::ConnectionPanel, StatusLine::NoConnection);
}

void MainWindow::editPortParameters() {
    SerialPortDialog* dialog = m_windows.serialPortDialog;
    if (!dialog)
        return;
    dialog->attach(*m_link);
    if (dialog->exec() != QDialog::Accepted)
        return;
    // The box follows the link even when reopening under the new name fails
    // (the name is taken before the reopen).
    struct Reselect {
        MainWindow* window;
        ~Reselect() { window->selectPortInBox(); }
    } reselect{this};
    dialog->apply(*m_link);
}

void MainWindow::choosePortFromBox(int index) {
    if (index >= 0)
        m_link->setPortName(m_portBox->itemText(index));
}
