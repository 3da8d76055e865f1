// The main window's part of the dump: the dump settings command, the dump
// timer and status panel 2. The file itself is written by files/dump_writer.
#include "core/link/modbus_link.h"
#include "core/session/controller_session.h"
#include "core/support/clock.h"
#include "core/support/error_boundary.h"
#include "core/support/prompts.h"
#include "ui/dialogs/dump_dialog.h"
#include "ui/main/main_window.h"
#include "ui/main/program_windows.h"
#include "ui/main/status_line.h"

namespace {
const QString DumpDisabled = QStringLiteral("Dump File Disabled");
const QString DumpEnabled = QStringLiteral("Dump File Enabled");
const QString DumpWriting = QStringLiteral("Dump File Enabled - Writing");
const QString DumpWriteError = QStringLiteral("Dump File Enabled - Write Error");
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
    controllers.reserve(m_sessions.size());
    // A controller that is not polled (disconnected from its target, or its
    // port closed) holds readings of the past: they are written as a failed
    // read is, never under a new time as if fresh.
    const bool portOpen = m_link->connected();
    for (const ControllerSession* s : m_sessions) {
        const bool polling = portOpen && s->targetConnected();
        controllers.append(
            {s->address(),
             {s->config(), s->configValid(), s->readings(), s->readingsValid() && polling}});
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
        // Confirmed again: a failure from now on is a new one, with its box.
        m_dumpFailureReported = false;
        if (!m_dumpTimer->isActive()) {
            // The file stays as it is.
            m_statusLine->setPanelText(StatusLine::DumpPanel, DumpDisabled);
            return;
        }
        m_statusLine->setPanelText(StatusLine::DumpPanel, DumpEnabled);
        // Each confirmation starts the file anew. When it cannot be written
        // the dump stays enabled: its ticks try the file again, and the
        // header goes in with the first line that gets in.
        const DumpWriteResult result =
            startDumpFile(m_dumpSettings.fileName,
                          dumpHeader(m_dumpSettings, dumpedControllers(), DumpTextForms()));
        m_dumpHeaderOwed = !result.written();
        reportDumpWrite(result);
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
        const QByteArray header = dumpHeader(m_dumpSettings, controllers, forms);
        DumpWriteResult result;
        if (m_dumpHeaderOwed) {
            result = startDumpFile(m_dumpSettings.fileName, header + line);
            m_dumpHeaderOwed = !result.written();
        } else {
            // A file deleted meanwhile is started again with its header.
            result = appendToDumpFile(m_dumpSettings.fileName, line, header);
        }
        reportDumpWrite(result);
    });
}

// A failure is told in a box once: until a write succeeds or the settings
// are confirmed again, each further failed tick only keeps panel 2 on the
// error (its tool tip says why), so that a dump that fails every second
// leaves the operator free to turn it off.
void MainWindow::reportDumpWrite(const DumpWriteResult& result) {
    if (result.written()) {
        m_dumpFailureReported = false;
        return;
    }
    const QString text = dumpWriteErrorText(result, m_dumpSettings.fileName);
    m_statusLine->setPanelText(StatusLine::DumpPanel, DumpWriteError, text);
    if (m_dumpFailureReported || m_dumpErrorShown)
        return;
    m_dumpFailureReported = true;
    m_dumpErrorShown = true;
    try {
        prompts().message(QStringLiteral("Error !!!"), text);
    } catch (...) {
        m_dumpErrorShown = false;
        throw;
    }
    m_dumpErrorShown = false;
}
