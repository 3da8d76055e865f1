#pragma once

#include "controller/controller_panel.h"
#include "device/controller_config.h"
#include "device/requests.h"
#include "device/trend_series.h"
#include "dialogs/block_editors.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <optional>

class ModbusLink;
class ControllerConfigDialog;
class PollSchedule;
class SequenceDialog;

// One controller's window: its Modbus address, its copy of the configuration
// block, its last readings, and the panel that shows them. Once connected to
// its target it polls the controller every 1500 ms. Every transaction ends
// by setting the status light: red for a failure (or a closed port), green
// for success.
//
// The window lives inside an MDI sub-window that it sizes itself: a fixed
// client area of 479 by 262 pixels (217 without the totalizer row), a
// minimise box and no maximise box. It is deleted with deleteLater() only,
// so a handler further up the stack (a connect procedure waiting in its
// pending-events point) can find out with a QPointer that it is gone.
// What "Connect to Target" does with the configuration once the controller
// has answered: ask the operator, load the controller's block into the
// window, or send the window's block to the controller.
enum class ConnectAction { Ask = 0, Load = 1, Send = 2 };

class ControllerWindow : public QWidget {
    Q_OBJECT
public:
    // The link is the program's one serial link; the dialogs are the
    // program's configuration and sequence dialogs (CONFIG and SEQ do nothing
    // without them). All must outlive the window.
    explicit ControllerWindow(ModbusLink& link, ControllerConfigDialog* configDialog = nullptr,
                              SequenceDialog* sequenceDialog = nullptr, QWidget* parent = nullptr);

    static constexpr int PollIntervalMs = 1500;

    // Window state.
    uint8_t ModbusAddress = 0;
    ControllerConfig Config;
    bool ConfigValid = false;
    ControllerReadings Readings;
    bool ReadingsValid = false;
    bool TargetConnected = false;
    bool Running = false;
    ConnectAction connectAction = ConnectAction::Ask;
    // Set while the program itself moves the setpoint arrows, so that their
    // step handler does not count the move as the operator's.
    bool Updating = false;

    ControllerPanel* panel;
    QTimer* pollTimer;

    // The schedule that places this window's poll ticks among the other
    // windows' (not owned; the main window's). Without one the window polls
    // every 1500 ms from the moment it connects.
    void setPollSchedule(PollSchedule* schedule) { m_pollSchedule = schedule; }

    // Puts the block, the readings and the connection state on the panel.
    void refreshDisplay();
    // Moves the setpoint arrows to the block's setpoint without counting the
    // move as the operator's.
    void showBlockSetpoint();
    void setStatusLight(StatusLight light);
    // One tick of the poll: identification, totalizer state and, once
    // connected to the target, the readings; each refreshes the display.
    void pollController();

    // The panel's commands; the main window's menus run the same ones.
    void sendConfiguration();
    void loadConfiguration();
    void editConfiguration();
    void editSequence();
    void runController();
    void stopController();
    void sendSetpoint();
    void cycleDisplayUnits();
    // The setpoint arrows: pressed, each step while held (speeding up after
    // 48 steps), released (the setpoint is marked unsent).
    void setpointArrowsPressed();
    void setpointArrowsStepping();
    void setpointArrowsReleased();
    void commandTotalizer(TotalizerCommand command);
    // "Connect to Target" checked or unchecked.
    void connectBoxToggled(bool checked);
    void connectToTarget(ConnectAction action);

    bool connectToTargetChecked() const;
    // Sets the check box; a change runs connectBoxToggled as a click
    // on the box does.
    void setConnectToTargetChecked(bool checked);

    // Closes the window without the operator's question and without sending
    // anything (removing all windows, the program ending).
    void closeWithoutQuestion();
    // True once the window has left the workspace (its close was confirmed);
    // it is deleted when the event loop next runs.
    bool isRemoved() const { return m_removed; }

    // What the display shows of the controller now, as a trend records it:
    // the setpoint the controller was last given or read back from it (not
    // one edited but not sent yet), the reading of the last poll, in the
    // units mode of the window's display.
    TrendReading trendReading() const;

signals:
    // The operator confirmed closing the window: it leaves the workspace.
    void removed(ControllerWindow* window);
    // A poll tick ended (also one a port error cut short); the reading is
    // what the display shows after it.
    void polled(const TrendReading& reading);
    // The window stopped polling (disconnected from its target).
    void pollingEnded();

protected:
    // Asks the operator before the window leaves the workspace.
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void pollOnce();
    void setTotalizerLayout(bool withTotalizer);
    void fitSubWindow();
    EditedController edited();
    // Shows a command's outcome on the status light; true when it was done.
    bool showOutcome(RequestOutcome outcome);
    void sendRunStopCommand(bool run);
    void startPolling();

    ModbusLink& m_link;
    ControllerConfigDialog* m_configDialog;
    SequenceDialog* m_sequenceDialog;
    PollSchedule* m_pollSchedule = nullptr;
    bool m_removed = false;
    bool m_closeWithoutQuestion = false;
    // The block as the controller holds it, as far as this window knows: the
    // last one loaded from it or sent to it, with the setpoint last set.
    std::optional<ControllerConfig> m_controllerBlock;
};
