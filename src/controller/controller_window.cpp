#include "controller/controller_window.h"

#include "controller/controller_panel.h"
#include "controller/poll_schedule.h"
#include "controller/up_down_arrows.h"
#include "device/display_texts.h"
#include "device/reference_tables.h"
#include "device/requests.h"
#include "link/modbus_link.h"
#include "link/port_error.h"
#include "support/clock.h"
#include "support/error_boundary.h"
#include "support/prompts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

const QString CloseQuestion =
    QStringLiteral("Closing the Controller's Frame will not turn off a Controller.\n"
                   "Do you really want to close?");
const QString ConnectQuestion = QStringLiteral("Do you want to LOAD (YES) Target configuration \n"
                                               " or SEND (NO) Target Configuration?");

} // namespace

ControllerWindow::ControllerWindow(ModbusLink& link, ControllerConfigDialog* configDialog,
                                   SequenceDialog* sequenceDialog, QWidget* parent)
    : QWidget(parent), m_link(link), m_configDialog(configDialog),
      m_sequenceDialog(sequenceDialog) {
    setObjectName(QStringLiteral("FormContr"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    panel = new ControllerPanel(this);
    setFixedSize(panel->size());

    pollTimer = new QTimer(this);
    pollTimer->setObjectName(QStringLiteral("Timer1"));
    pollTimer->setInterval(PollIntervalMs);
    connect(pollTimer, &QTimer::timeout, this, [this] {
        // The schedule may put the tick off: another window's tick has just
        // ended, and input comes first.
        if (m_pollSchedule && !m_pollSchedule->beginTick(pollTimer))
            return;
        guarded([this] { pollController(); });
    });

    // Every command runs inside the error boundary: a port failure ends the
    // command and goes to the general error handler.
    const auto command = [this](QToolButton* button, void (ControllerWindow::*handler)()) {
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
    connect(f->setpointArrows, &UpDownArrows::mouseDown, this,
            &ControllerWindow::setpointArrowsPressed);
    connect(f->setpointArrows, &UpDownArrows::changing, this,
            &ControllerWindow::setpointArrowsStepping);
    connect(f->setpointArrows, &UpDownArrows::mouseUp, this,
            &ControllerWindow::setpointArrowsReleased);
    connect(f->connectBox, &QCheckBox::toggled, this,
            [this](bool checked) { guarded([this, checked] { connectBoxToggled(checked); }); });
}

// ---------------------------------------------------------------- display

void ControllerWindow::setStatusLight(StatusLight light) {
    panel->setStatusLight(light);
}

void ControllerWindow::refreshDisplay() {
    ControllerPanel* f = panel;
    Updating = true;

    // The seven controls that need a connected target; the others (CONFIG,
    // SEQ, the totalizer buttons, the check box) are never disabled.
    for (QWidget* w : {static_cast<QWidget*>(f->sendButton), static_cast<QWidget*>(f->loadButton),
                       static_cast<QWidget*>(f->runButton), static_cast<QWidget*>(f->stopButton),
                       static_cast<QWidget*>(f->setpointArrows),
                       static_cast<QWidget*>(f->setButton), static_cast<QWidget*>(f->unitsButton)})
        w->setEnabled(TargetConnected);
    setWindowTitle(
        QStringLiteral("Controller at address %1:%2%3")
            .arg(m_link.portName(), QString::number(ModbusAddress),
                 TargetConnected ? QStringLiteral(" CONNECTED") : QStringLiteral(" DISCONNECTED")));

    if (Running)
        f->showRunLook();
    else
        f->showStopLook();

    f->rangeNameBox->setText(rangeName(Config.RangeIndex()));
    f->showGasName(Config.GasName());
    f->addressBox->setText(QString::number(ModbusAddress));
    f->modeNameBox->setText(operationModeName(Config.OperationMode()));

    // The texts are the device model's; a field it gives no text for keeps
    // what it shows.
    const ControllerDisplayTexts texts =
        controllerWindowTexts({Config, ConfigValid, Readings, ReadingsValid});
    if (texts.UnitCaption)
        f->unitsButton->setText(*texts.UnitCaption);
    f->setpointPercentBox->setText(texts.SetpointPercent);
    f->setpointValueBox->setText(texts.SetpointValue);
    f->readingPercentBox->setText(texts.ReadingPercent);
    if (texts.ExternalInput)
        f->externalInputBox->setText(*texts.ExternalInput);
    f->readingValueBox->setText(texts.ReadingValue);
    f->totalizerBox->setText(texts.Totalizer);

    // The layout follows the totalizer only while the readings are valid:
    // until the first good poll the window keeps its creation layout.
    if (ReadingsValid)
        setTotalizerLayout(totalizerShown(Config));

    Updating = false;
}

void ControllerWindow::setTotalizerLayout(bool withTotalizer) {
    ControllerPanel* f = panel;
    if (withTotalizer)
        f->placeBottomRow(221, 217, 239);
    else
        f->placeBottomRow(176, 172, 194);
    f->setTotalizerRowShown(withTotalizer);
    if (size() != f->size()) {
        setFixedSize(f->size());
        fitSubWindow();
    }
}

// ---------------------------------------------------------------- polling

void ControllerWindow::pollController() {
    try {
        pollOnce();
    } catch (const PortError&) {
        // The tick ends at the port's error, which goes on to the general
        // error handler; what it shows meanwhile is the failure, not the
        // values of the tick before, and for a trend its reading failed.
        ReadingsValid = false;
        setStatusLight(StatusLight::Failed);
        refreshDisplay();
        emit polled(trendReading());
        throw;
    } catch (...) {
        TrendReading failed = trendReading();
        failed.setpoint.reset();
        failed.measured.reset();
        emit polled(failed);
        throw;
    }
    emit polled(trendReading());
}

void ControllerWindow::pollOnce() {
    const uint8_t a = ModbusAddress;
    DeviceIdentity identity;
    const RequestOutcome identified = readIdentity(m_link, a, identity);
    if (identified == RequestOutcome::Done) {
        Running = identity.Running;
        setStatusLight(StatusLight::Ok);
    } else {
        ReadingsValid = false;
        setStatusLight(StatusLight::Failed);
    }
    if (identified == RequestOutcome::NoReply) {
        // Nobody answered: the totalizer state and readings requests would
        // only wait out their time-outs too. The tick ends here, and a
        // controller silent tick after tick is asked less often.
        refreshDisplay();
        if (++m_silentTicks == SilentTicksBeforeBackOff)
            setPollPace(BackOffPeriods);
        return;
    }
    if (m_silentTicks >= SilentTicksBeforeBackOff)
        setPollPace(1);
    m_silentTicks = 0;
    bool paused = false;
    if (readTotalizerState(m_link, a, paused) == RequestOutcome::Done)
        panel->setTotalizerPaused(paused);
    else
        setStatusLight(StatusLight::Failed);
    refreshDisplay();

    if (TargetConnected) {
        ReadingsValid = showOutcome(readReadings(m_link, a, Readings));
        refreshDisplay();
    }
}

TrendReading ControllerWindow::trendReading() const {
    TrendReading reading;
    reading.timeMs = currentClock().msecsSinceEpoch();
    const ControllerConfig& block = m_controllerBlock ? *m_controllerBlock : Config;
    // In sequence mode the controller sets its own setpoint: not known here.
    // Nor is it while the controller does not answer: a gap in both curves,
    // never a setpoint drawn on as if the controller still held it.
    if (ReadingsValid) {
        if (m_controllerBlock && block.OperationMode() != 2)
            reading.setpoint = block.Setpoint();
        reading.measured = Readings.MeasuredValue;
    }
    reading.scale = ValueScale::of(block);
    reading.unitsMode = unitsModeForDisplay(Config).value_or(UnitsPercent);
    return reading;
}

// ---------------------------------------------------------------- commands

bool ControllerWindow::showOutcome(RequestOutcome outcome) {
    const bool done = outcome == RequestOutcome::Done;
    setStatusLight(done ? StatusLight::Ok : StatusLight::Failed);
    return done;
}

void ControllerWindow::sendConfiguration() {
    if (showOutcome(writeConfiguration(m_link, ModbusAddress, Config))) {
        panel->setUnsentMark(false);
        m_controllerBlock = Config;
    }
}

void ControllerWindow::loadConfiguration() {
    ConfigValid = showOutcome(readConfiguration(m_link, ModbusAddress, Config));
    if (ConfigValid) {
        m_controllerBlock = Config;
        showBlockSetpoint();
        panel->setUnsentMark(false);
    }
    refreshDisplay();
}

void ControllerWindow::showBlockSetpoint() {
    Updating = true;
    panel->setpointArrows->setPosition(Config.Setpoint());
    Updating = false;
}

// CONFIG and SEQ work on copies through the editors' calling protocol; the
// window's state changes only after OK.
EditedController ControllerWindow::edited() {
    return {Config, ModbusAddress, [this] { panel->setUnsentMark(true); },
            [this] { refreshDisplay(); }};
}

void ControllerWindow::editConfiguration() {
    if (m_configDialog)
        editControllerConfiguration(*m_configDialog, edited());
}

void ControllerWindow::editSequence() {
    if (m_sequenceDialog)
        editControllerSequence(*m_sequenceDialog, edited());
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
    if (m_link.connected()) {
        if (run)
            panel->showRunLook();
        else
            panel->showStopLook();
    }
    showOutcome(sendRunStop(m_link, ModbusAddress, run));
}

void ControllerWindow::sendSetpoint() {
    if (showOutcome(writeSetpoint(m_link, ModbusAddress, Config.Setpoint()))) {
        if (!m_controllerBlock)
            m_controllerBlock = Config;
        m_controllerBlock->setSetpoint(Config.Setpoint());
    }
}

void ControllerWindow::cycleDisplayUnits() {
    Config.setDisplayUnits(nextDisplayUnits(Config));
    refreshDisplay();
    sendConfiguration();
}

void ControllerWindow::setpointArrowsPressed() {
    panel->arrowRepeatCount = 0;
    Config.setSetpoint(static_cast<int16_t>(panel->setpointArrows->position()));
    refreshDisplay();
}

void ControllerWindow::setpointArrowsStepping() {
    if (Updating)
        return;
    ControllerPanel* f = panel;
    ++f->arrowRepeatCount;
    if (f->arrowRepeatCount > 48)
        f->setpointArrows->setIncrement(10);
    Config.setSetpoint(static_cast<int16_t>(f->setpointArrows->position()));
    refreshDisplay();
}

void ControllerWindow::setpointArrowsReleased() {
    ControllerPanel* f = panel;
    f->setUnsentMark(true);
    f->setpointArrows->setIncrement(1);
    f->arrowRepeatCount = 0;
    Config.setSetpoint(static_cast<int16_t>(f->setpointArrows->position()));
    refreshDisplay();
}

void ControllerWindow::commandTotalizer(TotalizerCommand command) {
    showOutcome(sendTotalizerCommand(m_link, ModbusAddress, command));
}

// ---------------------------------------------------------------- connecting

bool ControllerWindow::connectToTargetChecked() const {
    return panel->connectBox->isChecked();
}

void ControllerWindow::setConnectToTargetChecked(bool checked) {
    panel->connectBox->setChecked(checked);
}

void ControllerWindow::connectBoxToggled(bool checked) {
    if (m_removed)
        return;
    QPointer<ControllerWindow> self(this);
    if (checked) {
        connectToTarget(connectAction);
        // The connect procedure lets pending events run: the window may have
        // been closed meanwhile.
        if (!self || m_removed)
            return;
    } else {
        const bool wasConnected = TargetConnected;
        TargetConnected = false;
        pollTimer->stop();
        if (wasConnected)
            emit pollingEnded();
    }
    refreshDisplay();
}

void ControllerWindow::connectToTarget(ConnectAction action) {
    pollTimer->stop();
    setStatusLight(StatusLight::Connecting);

    // The one point where pending events run: the yellow light is painted and
    // other windows' ticks may make their transactions. The operator may
    // close this window, close the program or uncheck the box right now.
    QPointer<ControllerWindow> self(this);
    QCoreApplication::processEvents();
    if (!self || m_removed)
        return;
    if (!connectToTargetChecked()) {
        // Unchecked while waiting: the disconnect has already run.
        setStatusLight(StatusLight::Off);
        return;
    }

    if (!m_link.connected()) {
        failConnect();
        return;
    }
    try {
        identifyAndBringInLine(action);
    } catch (const PortError&) {
        // The port itself failed (its device gone, say): the connect ends as
        // a failed identification does, and the error goes on to the general
        // error handler.
        if (self && !m_removed)
            failConnect();
        throw;
    }
}

// A failed connect leaves the window red and its box unchecked (which
// disconnects it), so that checking the box again, or a connect-all, starts
// a new connect.
void ControllerWindow::failConnect() {
    ReadingsValid = false;
    setStatusLight(StatusLight::Failed);
    setConnectToTargetChecked(false);
}

void ControllerWindow::identifyAndBringInLine(ConnectAction action) {
    QPointer<ControllerWindow> self(this);
    DeviceIdentity identity;
    if (readIdentity(m_link, ModbusAddress, identity) != RequestOutcome::Done) {
        failConnect();
        return;
    }
    Running = identity.Running;
    if (identity.model() == ControllerModel::Unknown) {
        // Unknown device: the box stays checked but nothing polls.
        setStatusLight(StatusLight::Ok);
        return;
    }

    bool load = action == ConnectAction::Load;
    if (action == ConnectAction::Ask) {
        load = prompts().confirm(QStringLiteral("Confirm"), ConnectQuestion);
        // The question is modal: ticks and the operator ran meanwhile.
        if (!self || m_removed)
            return;
        if (!connectToTargetChecked()) {
            setStatusLight(StatusLight::Off);
            return;
        }
    }
    if (load) {
        loadConfiguration();
    } else {
        ConfigValid = true;
        sendConfiguration();
    }
    startPolling();
    TargetConnected = true;
    setStatusLight(StatusLight::Ok);
}

void ControllerWindow::startPolling() {
    m_silentTicks = 0;
    if (m_pollSchedule) {
        m_pollSchedule->start(pollTimer);
    } else {
        pollTimer->setInterval(PollIntervalMs);
        pollTimer->start();
    }
}

void ControllerWindow::setPollPace(int periods) {
    if (m_pollSchedule)
        m_pollSchedule->setPace(pollTimer, periods);
    else
        pollTimer->setInterval(periods * PollIntervalMs);
}

// ---------------------------------------------------------------- closing

void ControllerWindow::closeEvent(QCloseEvent* event) {
    if (m_removed) {
        event->accept();
        return;
    }
    if (!m_closeWithoutQuestion &&
        !prompts().question(QStringLiteral("Warning !!!"), CloseQuestion)) {
        event->ignore();
        return;
    }
    // Gone from the workspace from now on, though deleted only later: no
    // more polling, and RUN ALL or a connect-all passes it by.
    m_removed = true;
    pollTimer->stop();
    TargetConnected = false;
    event->accept();
    emit removed(this);
    // The window goes with its sub-window, never at once: a handler further
    // up the stack may still hold it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->deleteLater();
    else
        deleteLater();
}

void ControllerWindow::closeWithoutQuestion() {
    m_closeWithoutQuestion = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

// ---------------------------------------------------------------- sub-window

bool ControllerWindow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        fitSubWindow();
    return handled;
}

void ControllerWindow::fitSubWindow() {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub)
        return;
    const Qt::WindowFlags flags = Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    if (sub->windowFlags() != flags)
        sub->setWindowFlags(flags);
    sub->setOption(QMdiSubWindow::RubberBandResize, false);
    const QMargins m = sub->contentsMargins();
    const QSize outer(width() + m.left() + m.right(), height() + m.top() + m.bottom());
    if (!sub->isMinimized() && sub->size() != outer)
        sub->setFixedSize(outer);
}
