#include "core/session/controller_session.h"

#include "core/device/display_texts.h"
#include "core/link/modbus_link.h"
#include "core/link/port_error.h"
#include "core/session/poll_schedule.h"
#include "core/support/clock.h"
#include "core/support/error_boundary.h"
#include "core/support/prompts.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
const QString ConnectQuestion = QStringLiteral("Do you want to LOAD (YES) Target configuration \n"
                                               " or SEND (NO) Target Configuration?");
} // namespace

ControllerSession::ControllerSession(ModbusLink& link, QObject* parent)
    : QObject(parent), m_link(link) {
    m_pollTimer = new QTimer(this);
    m_pollTimer->setObjectName(QStringLiteral("Timer1"));
    m_pollTimer->setInterval(PollIntervalMs);
    connect(m_pollTimer, &QTimer::timeout, this, &ControllerSession::tickDue);
}

// ---------------------------------------------------------------- state

void ControllerSession::setAddress(uint8_t address) {
    m_address = address;
}

void ControllerSession::setConfig(const ControllerConfig& config) {
    m_config = config;
}

void ControllerSession::setSetpoint(int16_t setpoint) {
    m_config.setSetpoint(setpoint);
}

void ControllerSession::setConfigValid(bool valid) {
    m_configValid = valid;
}

void ControllerSession::setUnsentChanges(bool unsent) {
    m_unsentChanges = unsent;
    emit unsentChangesChanged(unsent);
}

void ControllerSession::setLight(StatusLight light) {
    m_light = light;
    emit lightChanged(light);
}

bool ControllerSession::showOutcome(RequestOutcome outcome) {
    const bool done = outcome == RequestOutcome::Done;
    setLight(done ? StatusLight::Ok : StatusLight::Failed);
    return done;
}

TrendReading ControllerSession::trendReading() const {
    TrendReading reading;
    reading.timeMs = currentClock().msecsSinceEpoch();
    const ControllerConfig& block = m_controllerBlock ? *m_controllerBlock : m_config;
    // In sequence mode the controller sets its own setpoint: not known here.
    // Nor is it while the controller does not answer: a gap in both curves,
    // never a setpoint drawn on as if the controller still held it.
    if (m_readingsValid) {
        if (m_controllerBlock && block.operationMode() != 2)
            reading.setpoint = block.setpoint();
        reading.measured = m_readings.measuredValue;
    }
    reading.scale = ValueScale::of(block);
    reading.unitsMode = unitsModeForDisplay(m_config).value_or(UnitsPercent);
    return reading;
}

// ---------------------------------------------------------------- polling

void ControllerSession::tickDue() {
    // The schedule may put the tick off: another session's tick has just
    // ended, and the interface's input comes first.
    if (m_pollSchedule && !m_pollSchedule->beginTick(m_pollTimer))
        return;
    guarded([this] { poll(); });
}

void ControllerSession::poll() {
    try {
        pollOnce();
    } catch (const PortError&) {
        // The tick ends at the port's error, which goes on to the general
        // error handler; what the session holds meanwhile is the failure, not
        // the values of the tick before, and for a trend its reading failed.
        m_readingsValid = false;
        setLight(StatusLight::Failed);
        emit changed();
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

void ControllerSession::pollOnce() {
    const uint8_t a = m_address;
    DeviceIdentity identity;
    const RequestOutcome identified = readIdentity(m_link, a, identity);
    if (identified == RequestOutcome::Done) {
        m_identity = identity;
        m_running = identity.running;
        setLight(StatusLight::Ok);
    } else {
        m_readingsValid = false;
        setLight(StatusLight::Failed);
    }
    if (identified == RequestOutcome::NoReply) {
        // Nobody answered: the totalizer state and readings requests would
        // only wait out their time-outs too. The tick ends here, and a
        // controller silent tick after tick is asked less often.
        emit changed();
        if (++m_silentTicks == SilentTicksBeforeBackOff)
            setPollPace(BackOffPeriods);
        return;
    }
    if (m_silentTicks >= SilentTicksBeforeBackOff)
        setPollPace(1);
    m_silentTicks = 0;
    bool paused = false;
    if (readTotalizerState(m_link, a, paused) == RequestOutcome::Done) {
        m_totalizerPaused = paused;
        emit totalizerStateRead(paused);
    } else {
        setLight(StatusLight::Failed);
    }
    emit changed();

    if (targetConnected()) {
        m_readingsValid = showOutcome(readReadings(m_link, a, m_readings));
        emit changed();
    }
}

void ControllerSession::startPolling() {
    m_silentTicks = 0;
    if (m_pollSchedule) {
        m_pollSchedule->start(m_pollTimer);
    } else {
        m_pollTimer->setInterval(PollIntervalMs);
        m_pollTimer->start();
    }
}

void ControllerSession::setPollPace(int periods) {
    if (m_pollSchedule)
        m_pollSchedule->setPace(m_pollTimer, periods);
    else
        m_pollTimer->setInterval(periods * PollIntervalMs);
}

// ---------------------------------------------------------------- commands

bool ControllerSession::sendConfiguration() {
    if (!showOutcome(writeConfiguration(m_link, m_address, m_config)))
        return false;
    setUnsentChanges(false);
    m_controllerBlock = m_config;
    return true;
}

bool ControllerSession::loadConfiguration() {
    m_configValid = showOutcome(readConfiguration(m_link, m_address, m_config));
    if (m_configValid) {
        m_controllerBlock = m_config;
        emit blockLoaded();
        setUnsentChanges(false);
    }
    emit changed();
    return m_configValid;
}

bool ControllerSession::sendRunStop(bool run) {
    return showOutcome(::sendRunStop(m_link, m_address, run));
}

bool ControllerSession::sendSetpoint() {
    if (!showOutcome(writeSetpoint(m_link, m_address, m_config.setpoint())))
        return false;
    if (!m_controllerBlock)
        m_controllerBlock = m_config;
    m_controllerBlock->setSetpoint(m_config.setpoint());
    return true;
}

bool ControllerSession::sendTotalizerCommand(TotalizerCommand command) {
    return showOutcome(::sendTotalizerCommand(m_link, m_address, command));
}

bool ControllerSession::cycleDisplayUnits() {
    m_config.setDisplayUnits(nextDisplayUnits(m_config));
    emit changed();
    return sendConfiguration();
}

// ---------------------------------------------------------------- connecting

void ControllerSession::connectToTarget(ConnectAction action) {
    if (m_removed)
        return;
    m_pollTimer->stop();
    m_state = ConnectionState::Connecting;
    const int attempt = ++m_connectAttempt;
    setLight(StatusLight::Connecting);

    // The one point where pending events run: the yellow light is painted and
    // other sessions' ticks may make their transactions. The operator may
    // close this controller's window, close the program or cancel the
    // connect right now.
    QPointer<ControllerSession> self(this);
    QCoreApplication::processEvents();
    if (!self || m_removed || attempt != m_connectAttempt)
        return;
    if (m_state != ConnectionState::Connecting) {
        // Cancelled while waiting: the disconnect has already run.
        setLight(StatusLight::Off);
        emit changed();
        return;
    }

    if (!m_link.connected()) {
        failConnect();
        emit changed();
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
    if (self && !m_removed && attempt == m_connectAttempt)
        emit changed();
}

// A failed connect leaves the session red and disconnected, so that a new
// connect (the box checked again, a connect-all) starts afresh.
void ControllerSession::failConnect() {
    m_readingsValid = false;
    setLight(StatusLight::Failed);
    m_state = ConnectionState::Disconnected;
    emit connectFailed();
}

void ControllerSession::identifyAndBringInLine(ConnectAction action) {
    QPointer<ControllerSession> self(this);
    const int attempt = m_connectAttempt;
    DeviceIdentity identity;
    if (readIdentity(m_link, m_address, identity) != RequestOutcome::Done) {
        failConnect();
        return;
    }
    m_identity = identity;
    m_running = identity.running;
    if (identity.model() == ControllerModel::Unknown) {
        // Unknown device: the connect stands, but nothing polls.
        m_state = ConnectionState::UnknownDevice;
        setLight(StatusLight::Ok);
        return;
    }

    bool load = action == ConnectAction::Load;
    if (action == ConnectAction::Ask) {
        load = prompts().confirm(QStringLiteral("Confirm"), ConnectQuestion);
        // The question is modal: ticks and the operator ran meanwhile.
        if (!self || m_removed || attempt != m_connectAttempt)
            return;
        if (m_state != ConnectionState::Connecting) {
            setLight(StatusLight::Off);
            return;
        }
    }
    if (load) {
        loadConfiguration();
    } else {
        m_configValid = true;
        sendConfiguration();
    }
    startPolling();
    m_state = ConnectionState::Connected;
    setLight(StatusLight::Ok);
}

void ControllerSession::disconnectFromTarget() {
    const bool wasConnected = targetConnected();
    m_state = ConnectionState::Disconnected;
    m_pollTimer->stop();
    if (wasConnected)
        emit pollingEnded();
    emit changed();
}

void ControllerSession::remove() {
    if (m_removed)
        return;
    m_removed = true;
    m_pollTimer->stop();
    m_state = ConnectionState::Disconnected;
    emit removed();
}
