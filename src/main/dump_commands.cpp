// The main window's part of the dump: the dump settings command, the dump
// timer and status panel 2. The file itself is written by files/dump_writer.
#include "controller/controller_window.h"
#include "dialogs/dump_dialog.h"
#include "link/modbus_link.h"
#include "main/main_window.h"
#include "main/program_windows.h"
#include "main/status_line.h"
#include "support/clock.h"
#include "support/error_boundary.h"
#include "support/prompts.h"

namespace {
const QString DumpDisabled = QStringLiteral("Dump File Disabled");
const QString DumpEnabled = QStringLiteral("Dump File Enabled");
const QString DumpWriting = QStringLiteral("Dump File Enabled - Writing");
} // namespace

void MainWindow::setUpDump() {
    m_dumpTimer = new QTimer(this);
    m_dumpTimer->setObjectName(QStringLiteral("DumpTimer"));
    m_dumpTimer->setInterval(1000);
    // Precise, so that the times of consecutive lines are one interval apart
    // and do not skip or repeat a second at a 1 s interval.
    m_dumpTimer->setTimerType(Qt::PreciseTimer);
    connect(m_dumpTimer, &QTimer::timeout, this, &MainWindow::writeDumpLine);
    // Every run starts with the dump disabled: its settings are kept nowhere.
    m_statusLine->setPanelText(StatusLine::DumpPanel, DumpDisabled);
}

QList<DumpedController> MainWindow::dumpedControllers() const {
    QList<DumpedController> controllers;
    controllers.reserve(m_controllerWindows.size());
    // A window that does not poll (disconnected from its target, or its port
    // closed) holds readings of the past: they are written as a failed read
    // is, never under a new time as if fresh.
    const bool portOpen = m_link->connected();
    for (const ControllerWindow* w : m_controllerWindows) {
        const bool polling = portOpen && w->TargetConnected;
        controllers.append({w->ModbusAddress,
                            {w->Config, w->ConfigValid, w->Readings, w->ReadingsValid && polling}});
    }
    return controllers;
}

void MainWindow::editDumpSettings() {
    DumpDialog* dialog = m_windows.dumpDialog;
    // Cancel leaves the settings, the timer, the status and the file alone.
    if (!dialog || dialog->exec() != QDialog::Accepted)
        return;
    guarded([this, dialog] {
        m_dumpTimer->setInterval(dialog->intervalSeconds() * 1000);
        if (dialog->dumpEnabled())
            m_dumpTimer->start();
        else
            m_dumpTimer->stop();
        m_dumpSettings = dialog->settings();
        if (!m_dumpTimer->isActive()) {
            // The file stays as it is.
            m_statusLine->setPanelText(StatusLine::DumpPanel, DumpDisabled);
            return;
        }
        m_statusLine->setPanelText(StatusLine::DumpPanel, DumpEnabled);
        // Each confirmation starts the file anew. When it cannot be written
        // the dump stays enabled: its ticks try the file again, and the
        // header goes in with the first line that gets in.
        const DumpWrite outcome =
            startDumpFile(m_dumpSettings.FileName,
                          dumpHeader(m_dumpSettings, dumpedControllers(), DumpTextForms()));
        m_dumpHeaderOwed = outcome != DumpWrite::Written;
        showDumpWriteError(outcome);
    });
}

void MainWindow::writeDumpLine() {
    guarded([this] {
        // Ticks go on under the error box; they neither stack a second box
        // nor write until the operator has closed it.
        if (m_dumpErrorShown)
            return;
        const QDateTime now = currentClock().now();
        if (!insideDumpWindow(m_dumpSettings, now)) {
            m_statusLine->setPanelText(StatusLine::DumpPanel, DumpEnabled);
            return;
        }
        m_statusLine->setPanelText(StatusLine::DumpPanel, DumpWriting);
        const DumpTextForms forms;
        const QList<DumpedController> controllers = dumpedControllers();
        const QByteArray line = dumpLine(m_dumpSettings, now.time(), controllers, forms);
        DumpWrite outcome;
        if (m_dumpHeaderOwed) {
            outcome = startDumpFile(m_dumpSettings.FileName,
                                    dumpHeader(m_dumpSettings, controllers, forms) + line);
            m_dumpHeaderOwed = outcome != DumpWrite::Written;
        } else {
            outcome = appendToDumpFile(m_dumpSettings.FileName, line);
        }
        showDumpWriteError(outcome);
    });
}

void MainWindow::showDumpWriteError(DumpWrite outcome) {
    if (outcome == DumpWrite::Written || m_dumpErrorShown)
        return;
    m_dumpErrorShown = true;
    const QString text = dumpWriteErrorText(outcome, m_dumpSettings.FileName);
    try {
        prompts().message(QStringLiteral("Error !!!"), text);
    } catch (...) {
        m_dumpErrorShown = false;
        throw;
    }
    m_dumpErrorShown = false;
}
