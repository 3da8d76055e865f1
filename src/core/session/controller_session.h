#pragma once

#include "core/device/controller_config.h"
#include "core/device/requests.h"
#include "core/session/status_light.h"
#include "core/trends/trend_series.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <optional>

class ModbusLink;
class PollSchedule;

// What "Connect to Target" does with the configuration once the controller
// has answered: ask the operator, load the controller's block, or send the
// session's block to the controller.
enum class ConnectAction { Ask = 0, Load = 1, Send = 2 };

// Where a session stands with its controller.
enum class ConnectionState {
    Disconnected,  // not polling
    Connecting,    // the connect procedure runs
    Connected,     // polling every interval
    UnknownDevice, // the address answered as no known model: not polling
};

// One controller on the line, as the program knows it: its Modbus address,
// its copy of the configuration block, its identity and last readings, and
// whether it is connected to its target and polled. Every transaction it
// makes ends on its status light: red for a failure (or a closed port),
// green for success; a failed transaction is never retried.
//
// Once connected it polls its controller every 1500 ms (every 7.5 s while
// the controller does not answer at all): identification, totalizer state
// and readings. A window shows one session and passes the operator's
// commands to it; the dump, the trends and the command-line gateway read
// sessions. Its state changes are signals; the session knows nothing of
// widgets.
//
// A session lets pending events run at one point only: in the connect
// procedure, before its first request. The session may be removed there
// (its window closed); the procedure re-checks after that point and after
// the operator's question.
class ControllerSession : public QObject {
    Q_OBJECT
public:
    static constexpr int PollIntervalMs = 1500;
    // A controller whose identification got no reply in this many ticks in a
    // row is polled every BackOffPeriods poll intervals instead (7.5 s), until
    // it answers again: each of its ticks costs the interface a whole reply
    // time-out.
    static constexpr int SilentTicksBeforeBackOff = 3;
    static constexpr int BackOffPeriods = 5;

    // The link is the program's one serial link; it must outlive the session.
    explicit ControllerSession(ModbusLink& link, QObject* parent = nullptr);

    ModbusLink& link() const { return m_link; }

    uint8_t address() const { return m_address; }
    // A new address takes effect for the next transaction.
    void setAddress(uint8_t address);

    // The configuration block as the session knows it, with the operator's
    // edits that are not sent yet.
    const ControllerConfig& config() const { return m_config; }
    void setConfig(const ControllerConfig& config);
    // An edit of the block's setpoint (the setpoint arrows); nothing is sent.
    void setSetpoint(int16_t setpoint);
    // The block's setpoint is shown only while the block is valid: loaded
    // from the controller, about to be sent to it, or taken from a workspace.
    bool configValid() const { return m_configValid; }
    void setConfigValid(bool valid);

    // The block as the controller holds it, as far as the session knows: the
    // last one loaded from it or sent to it, with the setpoint last set.
    const std::optional<ControllerConfig>& controllerBlock() const { return m_controllerBlock; }

    // The block was changed here and not sent yet. Set by the operator's
    // edits, cleared by a successful SEND or LOAD.
    bool hasUnsentChanges() const { return m_unsentChanges; }
    void setUnsentChanges(bool unsent);

    const ControllerReadings& readings() const { return m_readings; }
    // The last readings read succeeded.
    bool readingsValid() const { return m_readingsValid; }
    // The identity of the last identification that was answered; nothing
    // before the first.
    const std::optional<DeviceIdentity>& identity() const { return m_identity; }
    // The run state as the controller last reported it.
    bool running() const { return m_running; }
    // The totalizer state the last poll read (true: paused); nothing before
    // the first.
    std::optional<bool> totalizerPaused() const { return m_totalizerPaused; }

    StatusLight light() const { return m_light; }
    ConnectionState connectionState() const { return m_state; }
    // Connected to the target: polling its readings.
    bool targetConnected() const { return m_state == ConnectionState::Connected; }
    // Identifications in a row that got no reply at all.
    int silentTicks() const { return m_silentTicks; }

    ConnectAction connectAction() const { return m_connectAction; }
    // Kept for every later connect: a session once connected by a
    // connect-all command or added by the search loads or sends without
    // asking.
    void setConnectAction(ConnectAction action) { m_connectAction = action; }

    // The timer that runs the poll ticks while connected ("Timer1").
    QTimer* pollTimer() const { return m_pollTimer; }
    // The schedule that places this session's ticks among the others' (not
    // owned). Without one the session polls every 1500 ms from the moment it
    // connects.
    void setPollSchedule(PollSchedule* schedule) { m_pollSchedule = schedule; }

    // What the session knows of the controller now, as a trend records it:
    // the setpoint the controller was last given or read back from it (not
    // one edited but not sent yet), the reading of the last poll, in the
    // units mode of the block's display unit.
    TrendReading trendReading() const;

    // One tick of the poll: identification, totalizer state and, once
    // connected to the target, the readings. A tick whose identification got
    // no reply at all ends there; a controller silent tick after tick is
    // polled at the back-off pace. A port error ends the tick as a failed
    // one and is passed on.
    void poll();

    // The commands; each returns true when the controller took it.
    // Writes the whole block.
    bool sendConfiguration();
    // Reads the whole block; a failed read makes the block invalid.
    bool loadConfiguration();
    bool sendRunStop(bool run);
    // Writes the block's setpoint only.
    bool sendSetpoint();
    bool sendTotalizerCommand(TotalizerCommand command);
    // The display unit's next choice (engineering units, percent, volts),
    // then the whole block is sent.
    bool cycleDisplayUnits();

    // The connect procedure: the yellow light, pending events run once, then
    // the identification and the block brought in line by the action (the
    // operator is asked through the prompts when it is Ask). A controller
    // that answers as no known model leaves the session in UnknownDevice.
    // A connect that fails ends disconnected (connectFailed).
    void connectToTarget(ConnectAction action);
    // Stops polling; the connect procedure, if it waits in its pending
    // events, gives up.
    void disconnectFromTarget();

    // The session leaves the program (its window's close was confirmed, the
    // workspace is cleared): it stops polling and no command reaches it any
    // more. It is deleted later.
    void remove();
    bool isRemoved() const { return m_removed; }

signals:
    void lightChanged(StatusLight light);
    // The state a view shows changed: address, block, readings, run state,
    // connection. Emitted where the display is to follow, once per step.
    void changed();
    // The poll read the totalizer state.
    void totalizerStateRead(bool paused);
    // A LOAD brought the controller's block in; its setpoint is the block's.
    void blockLoaded();
    void unsentChangesChanged(bool unsent);
    // The connect procedure failed: the session is disconnected.
    void connectFailed();
    // A poll tick ended (also one a port error cut short); the reading is
    // what the session knows after it.
    void polled(const TrendReading& reading);
    // The session stopped polling (disconnected from its target).
    void pollingEnded();
    // The session left the program.
    void removed();

private:
    friend struct SessionProbe; // the tests' way to set up what a view shows

    void pollOnce();
    void identifyAndBringInLine(ConnectAction action);
    void failConnect();
    void setLight(StatusLight light);
    // Shows a command's outcome on the light; true when it was done.
    bool showOutcome(RequestOutcome outcome);
    void startPolling();
    // Polls every `periods` poll intervals from the next tick on.
    void setPollPace(int periods);
    void tickDue();

    ModbusLink& m_link;
    uint8_t m_address = 0;
    ControllerConfig m_config;
    bool m_configValid = false;
    std::optional<ControllerConfig> m_controllerBlock;
    bool m_unsentChanges = false;
    ControllerReadings m_readings;
    bool m_readingsValid = false;
    std::optional<DeviceIdentity> m_identity;
    bool m_running = false;
    std::optional<bool> m_totalizerPaused;
    StatusLight m_light = StatusLight::Off;
    ConnectionState m_state = ConnectionState::Disconnected;
    ConnectAction m_connectAction = ConnectAction::Ask;
    QTimer* m_pollTimer;
    PollSchedule* m_pollSchedule = nullptr;
    int m_silentTicks = 0;
    // Counts the connect procedures begun: one that finds a newer one begun
    // while it waited leaves the session to that one.
    int m_connectAttempt = 0;
    bool m_removed = false;
};
