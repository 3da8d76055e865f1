#pragma once

#include "device/controller_config.h"
#include "dialogs/block_editors.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>

class RSComm;
class TDlg_ContrConf;
class TDlg_ProgSeq;
class TFrame1;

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
class TFormContr : public QWidget {
    Q_OBJECT
public:
    // FormCreate. The link is the program's one serial link; the dialogs are
    // the program's configuration and sequence dialogs (CONFIG and SEQ do
    // nothing without them). All must outlive the window.
    explicit TFormContr(RSComm& link, TDlg_ContrConf* configDialog = nullptr,
                        TDlg_ProgSeq* sequenceDialog = nullptr, QWidget* parent = nullptr);

    static constexpr int PollIntervalMs = 1500;

    // Window state.
    uint8_t ModbusAddress = 0;
    ControllerConfig Config;
    bool ConfigValid = false;
    ControllerReadings Readings;
    bool ReadingsValid = false;
    bool TargetConnected = false;
    bool Running = false;
    int32_t ConnectAction = 0; // 0 ask, 1 load, 2 send
    bool Updating = false;

    TFrame1* ContrFrame;
    QTimer* Timer1;

    void RefreshDisplay();
    void SetStatusLight(int state);
    void Timer1Timer();

    // Panel commands; the main window runs the same handlers.
    void ContrFrameSend();              // SEND
    void ContrFrameLoad();              // LOAD
    void ContrFrameSpeedButton4Click(); // CONFIG
    void ContrFrameSeqButtonClick();    // SEQ
    void ContrFrameSpeedButton2Click(); // RUN
    void ContrFrameSpeedButton1Click(); // STOP
    void ContrFrameSendNastawa();       // SET:
    void ContrFrameSpeedButton8Click(); // units
    void ContrFrameUpDown1MouseDown();
    void ContrFrameUpDown1ChangingEx();
    void ContrFrameUpDown1MouseUp();
    void ContrFrameLMDSpeedButton1Click(); // totalizer run
    void ContrFrameLMDSpeedButton2Click(); // totalizer back to start
    void ContrFrameLMDSpeedButton3Click(); // totalizer pause
    void ContrFrameCheckBox1Click(bool checked);
    void ConnectToTarget(int action);

    bool connectToTargetChecked() const;
    // Sets the check box; a change runs ContrFrameCheckBox1Click as a click
    // on the box does.
    void setConnectToTargetChecked(bool checked);

    // Closes the window without the operator's question and without sending
    // anything (removing all windows, the program ending).
    void closeWithoutQuestion();
    // True once the window has left the workspace (its close was confirmed);
    // it is deleted when the event loop next runs.
    bool isRemoved() const { return m_removed; }

signals:
    // The operator confirmed closing the window: it leaves ControllerWindows.
    void removed(TFormContr* window);

protected:
    void closeEvent(QCloseEvent* event) override; // FormClose
    bool event(QEvent* event) override;

private:
    void setTotalizerLayout(bool withTotalizer);
    void fitSubWindow();
    EditedController edited();

    RSComm& m_link;
    TDlg_ContrConf* m_configDialog;
    TDlg_ProgSeq* m_sequenceDialog;
    bool m_removed = false;
    bool m_closeWithoutQuestion = false;
};
