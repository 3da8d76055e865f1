/*
 * Ties one controller's panel to its ControllerSession. Session signals drive the panel's lamps,
 * marks and totalizer state and trigger a refresh of every text, and each panel command runs a
 * session call inside the error boundary. The updating flag is raised while the window itself
 * writes controls, so the setpoint arrows' stepping handler can tell those writes from the user's.
 * The window takes its size from the totalizer layout and keeps its MDI sub-window fitted to it.
 * Closing asks first, then removes the session and schedules deletion instead of deleting at once.
 */
#include "ui/controller/controller_window.h"

#include "core/device/display_texts.h"
#include "core/device/reference_tables.h"
#include "core/device/requests.h"
#include "core/link/modbus_link.h"
#include "core/link/port_error.h"
#include "core/session/poll_schedule.h"
#include "core/support/clock.h"
#include "core/support/error_boundary.h"
#include "core/support/prompts.h"
#include "ui/controller/controller_panel.h"
#include "ui/dialogs/block_editors.h"
#include "ui/widgets/up_down_arrows.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

const QString CloseQuestion =
    QStringLiteral("Closing the Controller's Frame will not turn off a Controller.\n"
                   "Do you really want to close?");

} // namespace

ControllerWindow::ControllerWindow(ModbusLink& link, ControllerConfigDialog* configDialog,
                                   SequenceDialog* sequenceDialog, QWidget* parent)
    : QWidget(parent), m_session(new ControllerSession(link, this)), m_configDialog(configDialog),
      m_sequenceDialog(sequenceDialog) {
    setObjectName(QStringLiteral("FormContr"));
    // Deletion is left to closeEvent, which schedules it after the session is removed.
    setAttribute(Qt::WA_DeleteOnClose, false);

    panel = new ControllerPanel(this);
    // The window is exactly the panel's size, at first the taller layout with the totalizer row.
    setFixedSize(panel->size());

    // The panel follows the session.
    connect(m_session, &ControllerSession::lightChanged, this, &ControllerWindow::setStatusLight);
    connect(m_session, &ControllerSession::changed, this, &ControllerWindow::refreshDisplay);
    connect(m_session, &ControllerSession::totalizerStateRead, panel,
            &ControllerPanel::setTotalizerPaused);
    connect(m_session, &ControllerSession::blockLoaded, this, &ControllerWindow::showBlockSetpoint);
    connect(m_session, &ControllerSession::unsentChangesChanged, panel,
            &ControllerPanel::setUnsentMark);
    // A failed connect unchecks the box, which disconnects the session.
    connect(m_session, &ControllerSession::connectFailed, this,
            [this] { setConnectToTargetChecked(false); });

    // Every command runs inside the error boundary: a port failure ends the
    // command and goes to the general error handler.
    const auto command = [this](QToolButton* button, void (ControllerWindow::*handler)()) {
        // The handler is a member-function pointer called on this inside the guarded lambda, so
        // one helper serves all eight commands.
        connect(button, &QToolButton::clicked, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    ControllerPanel* f = panel;
    command(f->sendButton, &ControllerWindow::sendConfiguration);
    command(f->loadButton, &ControllerWindow::loadConfiguration);
    command(f->configButton, &ControllerWindow::editConfiguration);
    command(f->sequenceButton, &ControllerWindow::editSequence);
    command(f->runButton, &ControllerWindow::runController);
    command(f->stopButton, &ControllerWindow::stopController);
    command(f->setButton, &ControllerWindow::sendSetpoint);
    command(f->unitsButton, &ControllerWindow::cycleDisplayUnits);
    const auto totalizer = [this](QToolButton* button, TotalizerCommand which) {
        connect(button, &QToolButton::clicked, this,
                [this, which] { guarded([this, which] { commandTotalizer(which); }); });
    };
    totalizer(f->totalizerRunButton, TotalizerCommand::Run);
    totalizer(f->totalizerRestartButton, TotalizerCommand::BackToStart);
    totalizer(f->totalizerPauseButton, TotalizerCommand::Pause);
    // The arrows bypass the error boundary: pressing, stepping and releasing only change the
    // session's setpoint and the display.
    connect(f->setpointArrows, &UpDownArrows::mouseDown, this,
            &ControllerWindow::setpointArrowsPressed);
    connect(f->setpointArrows, &UpDownArrows::changing, this,
            &ControllerWindow::setpointArrowsStepping);
    connect(f->setpointArrows, &UpDownArrows::mouseUp, this,
            &ControllerWindow::setpointArrowsReleased);
    // Checking or unchecking the box from code, as the connect-failed handler does, also reaches
    // this handler, so unchecking it always disconnects.
    connect(f->connectBox, &QCheckBox::toggled, this,
            [this](bool checked) { guarded([this, checked] { connectBoxToggled(checked); }); });
}

// ---------------------------------------------------------------- display

void ControllerWindow::setStatusLight(StatusLight light) {
    panel->setStatusLight(light);
}

void ControllerWindow::refreshDisplay() {
    ControllerPanel* f = panel;
    const ControllerSession& c = *m_session;
    const ControllerConfig& config = c.config();
    // While this is set, setpointArrowsStepping ignores any change signal.
    updating = true;

    // The seven controls that need a connected target; the others (CONFIG,
    // SEQ, the totalizer buttons, the check box) are never disabled.
    for (QWidget* w : {static_cast<QWidget*>(f->sendButton), static_cast<QWidget*>(f->loadButton),
                       static_cast<QWidget*>(f->runButton), static_cast<QWidget*>(f->stopButton),
                       static_cast<QWidget*>(f->setpointArrows),
                       static_cast<QWidget*>(f->setButton), static_cast<QWidget*>(f->unitsButton)})
        w->setEnabled(c.targetConnected());
    // The title is the port name, a colon, the address, then " CONNECTED" or " DISCONNECTED";
    // address 5 on a connected target ends in ":5 CONNECTED".
    setWindowTitle(QStringLiteral("Controller at address %1:%2%3")
                       .arg(c.link().portName(), QString::number(c.address()),
                            c.targetConnected() ? QStringLiteral(" CONNECTED")
                                                : QStringLiteral(" DISCONNECTED")));

    if (c.running())
        f->showRunLook();
    else
        f->showStopLook();

    f->rangeNameBox->setText(rangeName(config.rangeIndex()));
    f->showGasName(config.gasName());
    f->addressBox->setText(QString::number(c.address()));
    f->modeNameBox->setText(operationModeName(config.operationMode()));

    // The texts are the device model's; a field it gives no text for keeps
    // what it shows.
    const ControllerDisplayTexts texts =
        controllerWindowTexts({config, c.configValid(), c.readings(), c.readingsValid()});
    if (texts.unitCaption)
        f->unitsButton->setText(*texts.unitCaption);
    f->setpointPercentBox->setText(texts.setpointPercent);
    f->setpointValueBox->setText(texts.setpointValue);
    f->readingPercentBox->setText(texts.readingPercent);
    if (texts.externalInput)
        f->externalInputBox->setText(*texts.externalInput);
    f->readingValueBox->setText(texts.readingValue);
    f->totalizerBox->setText(texts.totalizer);

    // The layout follows the totalizer only while the readings are valid:
    // until the first good poll the window keeps its creation layout.
    if (c.readingsValid())
        setTotalizerLayout(totalizerShown(config));

    updating = false;
}

void ControllerWindow::setTotalizerLayout(bool withTotalizer) {
    ControllerPanel* f = panel;
    // The bottom row's y values differ by 45 pixels between the layouts, the height of the
    // totalizer row: the buttons go to 221 or 176, runStopPanel to 217 or 172, and the check box
    // to 239 or 194.
    if (withTotalizer)
        f->placeBottomRow(221, 217, 239);
    else
        f->placeBottomRow(176, 172, 194);
    f->setTotalizerRowShown(withTotalizer);
    // The window is resized only when the panel's height changed, so repeated refreshes do not
    // refit the sub-window.
    if (size() != f->size()) {
        setFixedSize(f->size());
        fitSubWindow();
    }
}

// ---------------------------------------------------------------- commands

void ControllerWindow::sendConfiguration() {
    m_session->sendConfiguration();
}

void ControllerWindow::loadConfiguration() {
    m_session->loadConfiguration();
}

void ControllerWindow::showBlockSetpoint() {
    updating = true;
    // If setPosition raises the arrows' change signal, updating keeps it from writing the setpoint
    // back and refreshing.
    panel->setpointArrows->setPosition(m_session->config().setpoint());
    updating = false;
}

// CONFIG and SEQ work on copies through the editors' calling protocol; the
// session's block and address change only after OK, then the display.
void ControllerWindow::editBlock(const std::function<void(const EditedController&)>& edit) {
    // The editor works on these copies; the session is untouched unless the commit callback runs.
    ControllerConfig block = m_session->config();
    uint8_t address = m_session->address();
    // The commit callback refers to the local block and address, so the editor has to call it
    // before edit returns. The other callback only sets the unsent mark.
    edit({block, address, [this] { m_session->setUnsentChanges(true); },
          [this, &block, &address] {
              m_session->setConfig(block);
              m_session->setAddress(address);
              refreshDisplay();
          }});
}

void ControllerWindow::editConfiguration() {
    // Without a dialog the command does nothing.
    if (ControllerConfigDialog* dialog = m_configDialog)
        editBlock([dialog](const EditedController& e) { editControllerConfiguration(*dialog, e); });
}

void ControllerWindow::editSequence() {
    if (SequenceDialog* dialog = m_sequenceDialog)
        editBlock([dialog](const EditedController& e) { editControllerSequence(*dialog, e); });
}

void ControllerWindow::runController() {
    sendRunStopCommand(true);
}

void ControllerWindow::stopController() {
    sendRunStopCommand(false);
}

void ControllerWindow::sendRunStopCommand(bool run) {
    // The look follows the command at once when it can be sent; the poll
    // brings the controller's own state.
    if (m_session->link().connected()) {
        // With the link down the look is left to the next refresh, which follows the session's
        // running state.
        if (run)
            panel->showRunLook();
        else
            panel->showStopLook();
    }
    m_session->sendRunStop(run);
}

void ControllerWindow::sendSetpoint() {
    m_session->sendSetpoint();
}

void ControllerWindow::cycleDisplayUnits() {
    m_session->cycleDisplayUnits();
}

void ControllerWindow::setpointArrowsPressed() {
    panel->arrowRepeatCount = 0;
    m_session->setSetpoint(static_cast<int16_t>(panel->setpointArrows->position()));
    refreshDisplay();
}

void ControllerWindow::setpointArrowsStepping() {
    if (updating)
        return;
    ControllerPanel* f = panel;
    // The count grows with each step while the arrows are held; from the 49th step on, they move
    // by 10.
    ++f->arrowRepeatCount;
    if (f->arrowRepeatCount > 48)
        f->setpointArrows->setIncrement(10);
    m_session->setSetpoint(static_cast<int16_t>(f->setpointArrows->position()));
    refreshDisplay();
}

void ControllerWindow::setpointArrowsReleased() {
    ControllerPanel* f = panel;
    // Only the release sets the unsent mark. It also restores steps of 1 and a zero count for the
    // next press.
    m_session->setUnsentChanges(true);
    f->setpointArrows->setIncrement(1);
    f->arrowRepeatCount = 0;
    m_session->setSetpoint(static_cast<int16_t>(f->setpointArrows->position()));
    refreshDisplay();
}

void ControllerWindow::commandTotalizer(TotalizerCommand command) {
    m_session->sendTotalizerCommand(command);
}

// ---------------------------------------------------------------- connecting

bool ControllerWindow::connectToTargetChecked() const {
    return panel->connectBox->isChecked();
}

void ControllerWindow::setConnectToTargetChecked(bool checked) {
    panel->connectBox->setChecked(checked);
}

void ControllerWindow::connectBoxToggled(bool checked) {
    // The session refreshes the display once the connect or disconnect is
    // done (the connect lets pending events run: the window may be closed
    // meanwhile).
    if (isRemoved())
        return;
    if (checked)
        m_session->connectToTarget(m_session->connectAction());
    else
        m_session->disconnectFromTarget();
}

// ---------------------------------------------------------------- closing

void ControllerWindow::closeEvent(QCloseEvent* event) {
    // A window already removed closes without the question.
    if (isRemoved()) {
        event->accept();
        return;
    }
    // A no answer keeps the window open, and so does the silent prompts' default answer when no
    // prompts are installed.
    if (!m_closeWithoutQuestion &&
        !prompts().question(QStringLiteral("Warning !!!"), CloseQuestion)) {
        event->ignore();
        return;
    }
    // Gone from the workspace from now on, though deleted only later: no
    // more polling, and RUN ALL or a connect-all passes it by.
    m_session->remove();
    event->accept();
    // removed is emitted before deletion is scheduled, so receivers still get a live window.
    emit removed(this);
    // The window goes with its sub-window, never at once: a handler further
    // up the stack may still hold it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->deleteLater();
    else
        deleteLater();
}

void ControllerWindow::closeWithoutQuestion() {
    // The flag makes the close event skip the question. When there is a sub-window, the close goes
    // through it so that the frame closes with its content.
    m_closeWithoutQuestion = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

// ---------------------------------------------------------------- sub-window

bool ControllerWindow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The sub-window is refitted after the base handling, on a parent change and on show, once the
    // window has its sub-window as parent.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        fitSubWindow();
    return handled;
}

void ControllerWindow::fitSubWindow() {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub)
        return;
    // There is no maximize button, since the window has a fixed size.
    const Qt::WindowFlags flags = Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    // The flags are compared first because Qt's setWindowFlags re-parents the widget and hides it.
    if (sub->windowFlags() != flags)
        sub->setWindowFlags(flags);
    sub->setOption(QMdiSubWindow::RubberBandResize, false);
    const QMargins m = sub->contentsMargins();
    // The outer size is the client size plus the sub-window's frame margins, for example 479
    // pixels plus its left and right margins in width.
    const QSize outer(width() + m.left() + m.right(), height() + m.top() + m.bottom());
    // A minimized sub-window keeps its minimized size.
    if (!sub->isMinimized() && sub->size() != outer)
        sub->setFixedSize(outer);
}
