#pragma once

#include "core/device/controller_config.h"
#include "core/device/requests.h"
#include "core/session/controller_session.h"
#include "ui/controller/controller_panel.h"

#include <QWidget>

#include <cstdint>
#include <functional>

class ModbusLink;
class ControllerConfigDialog;
class SequenceDialog;
struct EditedController;

// The window of one controller: a view of its session (the session holds
// the address, the block, the readings and the connection, and makes the
// transactions) and the panel that shows it. The window puts the session's
// state on the panel and passes the operator's commands to the session;
// every transaction ends on the status light: red for a failure (or a
// closed port), green for success.
//
// The window lives inside an MDI sub-window that it sizes itself: a fixed
// client area of 479 by 262 pixels (217 without the totalizer row), a
// minimise box and no maximise box. It owns its session: the two are made
// and removed together. It is deleted with deleteLater() only, so a handler
// further up the stack (a connect procedure waiting in its pending-events
// point) can find out with a QPointer that it is gone.
class ControllerWindow : public QWidget {
    Q_OBJECT
public:
    // The link is the program's one serial link; the dialogs are the
    // program's configuration and sequence dialogs (CONFIG and SEQ do nothing
    // without them). All must outlive the window.
    explicit ControllerWindow(ModbusLink& link, ControllerConfigDialog* configDialog = nullptr,
                              SequenceDialog* sequenceDialog = nullptr, QWidget* parent = nullptr);

    ControllerSession& session() { return *m_session; }
    const ControllerSession& session() const { return *m_session; }

    // Set while the program itself moves the setpoint arrows, so that their
    // step handler does not count the move as the operator's.
    bool updating = false;

    ControllerPanel* panel;

    // Puts the block, the readings and the connection state on the panel.
    void refreshDisplay();
    // Moves the setpoint arrows to the block's setpoint without counting the
    // move as the operator's.
    void showBlockSetpoint();
    void setStatusLight(StatusLight light);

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

    bool connectToTargetChecked() const;
    // Sets the check box; a change runs connectBoxToggled as a click
    // on the box does.
    void setConnectToTargetChecked(bool checked);

    // Closes the window without the operator's question and without sending
    // anything (removing all windows, the program ending).
    void closeWithoutQuestion();
    // True once the window has left the workspace (its close was confirmed);
    // it is deleted when the event loop next runs.
    bool isRemoved() const { return m_session->isRemoved(); }

signals:
    // The operator confirmed closing the window: it leaves the workspace.
    void removed(ControllerWindow* window);

protected:
    // Asks the operator before the window leaves the workspace.
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setTotalizerLayout(bool withTotalizer);
    void fitSubWindow();
    // Lends the session's block and address to an editor as copies.
    void editBlock(const std::function<void(const EditedController&)>& edit);
    void sendRunStopCommand(bool run);

    ControllerSession* m_session;
    ControllerConfigDialog* m_configDialog;
    SequenceDialog* m_sequenceDialog;
    bool m_closeWithoutQuestion = false;
};
