#include "ui/main/main_window.h"

#include "core/device/requests.h"
#include "core/link/modbus_link.h"
#include "core/link/port_access.h"
#include "core/link/port_error.h"
#include "ui/controller/controller_window.h"
#include "ui/dialogs/serial_port_dialog.h"
#include "ui/main/program_windows.h"
#include "ui/main/status_line.h"

#include <QComboBox>
#include <QSignalBlocker>

// The Serial Port commands: connect, disconnect, the parameters dialog and
// the tool bar's port box; and the watch for a lost port's return.

void MainWindow::selectPortInBox() {
    m_portBox->setCurrentIndex(m_portBox->findText(m_link->portName(), Qt::MatchFixedString));
}

namespace {
// Why the port did not open, as the operator reads it in the status bar:
// the system's words, and what to do when the port's rights are the reason
// ("Permission denied: add the user to the dialout group").
QString openFailureReason(const PortError& error, const QString& portName) {
    QString reason = error.reason().isEmpty() ? error.message() : error.reason();
    if (const QString advice = portAccessAdvice(portName); !advice.isEmpty())
        reason += QStringLiteral(": ") + advice;
    return reason;
}
} // namespace

void MainWindow::connectPort() {
    QString failure;
    try {
        m_link->open();
    } catch (const PortError& error) {
        // The attempt failed: no box. Panel 1 says so, and its tool tip and
        // the hint panel say why, once.
        failure = openFailureReason(error, m_link->portName());
    }
    const bool open = m_link->connected();
    if (!open) {
        m_statusLine->setPanelText(StatusLine::ConnectionPanel, StatusLine::ConnectionError,
                                   failure);
        m_statusLine->setPanelText(StatusLine::HintPanel, failure);
        return;
    }
    m_statusLine->setPanelText(StatusLine::ConnectionPanel, StatusLine::ConnectionOk);
    // One read-input-registers request to address 1 wakes the line; its reply
    // is not read (the next transaction's buffer clear discards it).
    sendPortConnectRequest(*m_link);
}

void MainWindow::disconnectPort() {
    m_portWatchTimer.stop();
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
    const PortChangeFollower follow{this, m_link->connected()};
    dialog->apply(*m_link);
}

void MainWindow::choosePortFromBox(int index) {
    if (index < 0)
        return;
    const PortChangeFollower follow{this, m_link->connected()};
    m_link->setPortName(m_portBox->itemText(index));
}

// Runs when the change is done, also when it failed: the name is taken before
// an open port is reopened under it, and a reopen or a new speed that fails
// leaves the port closed.
MainWindow::PortChangeFollower::~PortChangeFollower() {
    window->showPortInUse();
    if (wasOpen && !window->m_link->connected()) {
        window->m_statusLine->setPanelText(StatusLine::ConnectionPanel,
                                           StatusLine::ConnectionError);
        // Not a lost device: the port is not watched for a return.
        window->m_portWatchTimer.stop();
    }
}

void MainWindow::showPortInUse() {
    {
        const QSignalBlocker quiet(m_portBox);
        selectPortInBox();
    }
    for (ControllerWindow* w : m_controllerWindows)
        w->refreshDisplay();
}

namespace {
constexpr int PortWatchIntervalMs = 1000;
} // namespace

void MainWindow::setUpPortWatch() {
    m_portWatchTimer.setObjectName(QStringLiteral("PortWatchTimer"));
    m_portWatchTimer.setInterval(PortWatchIntervalMs);
    connect(&m_portWatchTimer, &QTimer::timeout, this, &MainWindow::watchLostPort);
    m_link->setLossHandler([this](const PortError&) { portLost(); });
}

// Runs inside the transaction that found the device gone, before its error
// reaches the general error handler: the status bar tells the truth at once.
// The controller windows keep polling; they find the port closed and show
// it (red light, "__.__") until it is open again.
void MainWindow::portLost() {
    m_statusLine->setPanelText(StatusLine::ConnectionPanel, StatusLine::ConnectionError);
    m_lostPortName = m_link->portName();
    m_portWatchTimer.start();
}

// Opens the same port with the same settings once its device is back (a USB
// adapter plugged in again under the same name). Nothing is sent: the
// connected windows' next ticks are the first frames on the line. Another
// port chosen meanwhile, or the port opened by the operator, ends the watch
// (Disconnect ends it at once).
void MainWindow::watchLostPort() {
    if (m_link->connected() || m_link->portName() != m_lostPortName) {
        m_portWatchTimer.stop();
        return;
    }
    if (!m_link->reopenIfPresent())
        return;
    m_portWatchTimer.stop();
    m_statusLine->setPanelText(StatusLine::ConnectionPanel, StatusLine::ConnectionOk);
}
