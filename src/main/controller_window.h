#pragma once

#include <QWidget>

// The main window's view of a controller window. The controller window
// (TFormContr) derives from this; the main window keeps these windows in
// ControllerWindows and reaches them only through what its commands and its
// enabling rules need. The operations carry the names of the window's own
// panel-button handlers, which the main window's menu commands call.
class ControllerWindow : public QWidget {
public:
    using QWidget::QWidget;

    // Connect-to-target actions (ConnectAction): ask, load, send.
    enum { ConnectAsk = 0, ConnectLoad = 1, ConnectSend = 2 };

    // Whether the window is connected to its target and polling.
    virtual bool connectedToTarget() const = 0;
    // The state of its "Connect to Target" check box.
    virtual bool connectToTargetChecked() const = 0;
    // Sets the check box; a change runs the window's connect or disconnect
    // handling exactly as a click on the box does.
    virtual void setConnectToTargetChecked(bool checked) = 0;
    virtual void setConnectAction(int action) = 0;

    virtual void ContrFrameSpeedButton4Click() = 0; // CONFIG
    virtual void ContrFrameLoad() = 0;              // LOAD
    virtual void ContrFrameSend() = 0;              // SEND
    virtual void ContrFrameSpeedButton1Click() = 0; // STOP
    virtual void ContrFrameSpeedButton2Click() = 0; // RUN
    virtual void ContrFrameSeqButtonClick() = 0;    // SEQ
};
