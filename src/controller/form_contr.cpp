/*
 * The window for one controller on the serial link. It builds the panel, wires its buttons to the
 * command handlers, and keeps the controller's configuration block, last readings and run state in
 * public fields that RefreshDisplay turns into panel text. Connecting goes through
 * ConnectToTarget: it checks the link and the identity, then loads or sends the configuration, and
 * only then starts the poll timer and sets TargetConnected. Every request ends by setting the
 * status light. Closing sets m_removed, and handlers resumed after pending events check it and
 * return.
 */
#include "controller/form_contr.h"

#include "controller/contr_frame.h"
#include "controller/up_down_arrows.h"
#include "device/display_texts.h"
#include "device/reference_tables.h"
#include "device/requests.h"
#include "link/rs_comm.h"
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

// The values are what TFrame1::SetStatusLight receives. LightConnecting is shown only while
// ConnectToTarget lets pending events run.
enum Light { LightsOff = 0, LightFailed = 1, LightConnecting = 2, LightOk = 3 };

Light outcomeLight(RequestOutcome outcome) {
    // Every outcome other than Done lights LightFailed, so a timeout and a refused request look
    // the same to the operator.
    return outcome == RequestOutcome::Done ? LightOk : LightFailed;
}

} // namespace

TFormContr::TFormContr(RSComm& link, TDlg_ContrConf* configDialog, TDlg_ProgSeq* sequenceDialog,
                       QWidget* parent)
    : QWidget(parent), m_link(link), m_configDialog(configDialog),
      m_sequenceDialog(sequenceDialog) {
    setObjectName(QStringLiteral("FormContr"));
    // Closing never deletes the window automatically. closeEvent schedules the deletion itself,
    // and only after the question is confirmed; an ignored close leaves the window intact.
    setAttribute(Qt::WA_DeleteOnClose, false);

    ContrFrame = new TFrame1(this);
    // The window takes its size from the frame, and setTotalizerLayout keeps the two equal
    // afterwards.
    setFixedSize(ContrFrame->size());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer is only configured here. It starts in ConnectToTarget and stops on disconnect or
    // close.
    Timer1->setInterval(PollIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &TFormContr::Timer1Timer);

    TFrame1* f = ContrFrame;
    connect(f->SendButton, &QToolButton::clicked, this, &TFormContr::ContrFrameSend);
    connect(f->LoadButton, &QToolButton::clicked, this, &TFormContr::ContrFrameLoad);
    connect(f->ConfigButton, &QToolButton::clicked, this, &TFormContr::ContrFrameSpeedButton4Click);
    connect(f->SeqButton, &QToolButton::clicked, this, &TFormContr::ContrFrameSeqButtonClick);
    connect(f->RunButton, &QToolButton::clicked, this, &TFormContr::ContrFrameSpeedButton2Click);
    connect(f->StopButton, &QToolButton::clicked, this, &TFormContr::ContrFrameSpeedButton1Click);
    connect(f->SBSet, &QToolButton::clicked, this, &TFormContr::ContrFrameSendNastawa);
    connect(f->SBUnits, &QToolButton::clicked, this, &TFormContr::ContrFrameSpeedButton8Click);
    connect(f->UpDown1, &UpDownArrows::mouseDown, this, &TFormContr::ContrFrameUpDown1MouseDown);
    connect(f->UpDown1, &UpDownArrows::changing, this, &TFormContr::ContrFrameUpDown1ChangingEx);
    connect(f->UpDown1, &UpDownArrows::mouseUp, this, &TFormContr::ContrFrameUpDown1MouseUp);
    connect(f->LMDSpeedButton1, &QToolButton::clicked, this,
            &TFormContr::ContrFrameLMDSpeedButton1Click);
    connect(f->LMDSpeedButton2, &QToolButton::clicked, this,
            &TFormContr::ContrFrameLMDSpeedButton2Click);
    connect(f->LMDSpeedButton3, &QToolButton::clicked, this,
            &TFormContr::ContrFrameLMDSpeedButton3Click);
    connect(f->CheckBox1, &QCheckBox::toggled, this, &TFormContr::ContrFrameCheckBox1Click);
}

// ---------------------------------------------------------------- display

void TFormContr::SetStatusLight(int state) {
    ContrFrame->SetStatusLight(state);
}

void TFormContr::RefreshDisplay() {
    TFrame1* f = ContrFrame;
    // Updating stays true for the whole refresh, so ContrFrameUpDown1ChangingEx ignores any change
    // signal raised while the panel is being rewritten.
    Updating = true;

    // The seven controls that need a connected target; the others (CONFIG,
    // SEQ, the totalizer buttons, the check box) are never disabled.
    for (QWidget* w : {static_cast<QWidget*>(f->SendButton), static_cast<QWidget*>(f->LoadButton),
                       static_cast<QWidget*>(f->RunButton), static_cast<QWidget*>(f->StopButton),
                       static_cast<QWidget*>(f->UpDown1), static_cast<QWidget*>(f->SBSet),
                       static_cast<QWidget*>(f->SBUnits)})
        w->setEnabled(TargetConnected);
    setWindowTitle(
        QStringLiteral("Controller at address %1:%2%3")
            .arg(m_link.portName())
            .arg(ModbusAddress)
            .arg(TargetConnected ? QStringLiteral(" CONNECTED") : QStringLiteral(" DISCONNECTED")));

    // These are the frame's own methods, not this window's RUN and STOP handlers, so no request is
    // sent. The buttons show Running as the last identity read reported it.
    if (Running)
        f->RunButtonClick();
    else
        f->StopButtonClick();

    // The names come from Config even while ConfigValid is false.
    f->StaticText8->setText(RangeName(Config.RangeIndex()));
    f->StaticText3->setText(Config.GasName());
    f->StaticText1->setText(QString::number(ModbusAddress));
    f->StaticText11->setText(OperationModeName(Config.OperationMode()));

    // The texts are the device model's; a field it gives no text for keeps
    // what it shows.
    const ControllerDisplayTexts texts =
        ControllerWindowTexts({Config, ConfigValid, Readings, ReadingsValid});
    if (texts.UnitCaption)
        f->SBUnits->setText(*texts.UnitCaption);
    f->StaticText7->setText(texts.SetpointPercent);
    f->StaticText12->setText(texts.SetpointValue);
    f->StaticText2->setText(texts.ReadingPercent);
    if (texts.ExternalInput)
        f->StaticText14->setText(*texts.ExternalInput);
    f->StaticText13->setText(texts.ReadingValue);
    f->StaticText9->setText(texts.Totalizer);

    // The layout follows the totalizer only while the readings are valid:
    // until the first good poll the window keeps its creation layout.
    if (ReadingsValid)
        setTotalizerLayout(TotalizerShown(Config));

    Updating = false;
}

void TFormContr::setTotalizerLayout(bool withTotalizer) {
    TFrame1* f = ContrFrame;
    // The two layouts differ by 45 pixels in every row position (221 against 176), which is the
    // height of the totalizer row.
    if (withTotalizer)
        f->placeBottomRow(221, 217, 239);
    else
        f->placeBottomRow(176, 172, 194);
    f->setTotalizerRowShown(withTotalizer);
    // Geometry changes only when the size actually changed, so calling this on every poll does not
    // touch the sub-window.
    if (size() != f->size()) {
        setFixedSize(f->size());
        fitSubWindow();
    }
}

// ---------------------------------------------------------------- polling

void TFormContr::Timer1Timer() {
    // A tick has two phases. The identity and totalizer state are read whenever the port is open;
    // the readings are read only while TargetConnected.
    const uint8_t a = ModbusAddress;
    if (!m_link.connected()) {
        SetStatusLight(LightFailed);
        ReadingsValid = false;
    } else {
        DeviceIdentity identity;
        // A failed identity read does not skip the totalizer read that follows.
        if (ReadIdentity(m_link, a, identity) == RequestOutcome::Done) {
            Running = identity.Running;
            SetStatusLight(LightOk);
        } else {
            ReadingsValid = false;
            SetStatusLight(LightFailed);
        }

        bool paused = false;
        if (ReadTotalizerState(m_link, a, paused) == RequestOutcome::Done)
            ContrFrame->setTotalizerPaused(paused);
        else
            SetStatusLight(LightFailed);
    }
    // This refresh shows the new run state and the failed light before the readings transaction,
    // which can take a while.
    RefreshDisplay();

    if (TargetConnected) {
        if (!m_link.connected()) {
            SetStatusLight(LightFailed);
            ReadingsValid = false;
        } else if (ReadReadings(m_link, a, Readings) == RequestOutcome::Done) {
            ReadingsValid = true;
            SetStatusLight(LightOk);
        } else {
            ReadingsValid = false;
            SetStatusLight(LightFailed);
        }
        RefreshDisplay();
    }
}

// ---------------------------------------------------------------- commands

void TFormContr::ContrFrameSend() {
    if (!m_link.connected()) {
        SetStatusLight(LightFailed);
        return;
    }
    // On failure the unsent mark stays, so the operator can still see that the block differs from
    // the controller.
    if (WriteConfig(m_link, ModbusAddress, Config) != RequestOutcome::Done) {
        SetStatusLight(LightFailed);
        return;
    }
    ContrFrame->setUnsentMark(false);
    SetStatusLight(LightOk);
}

void TFormContr::ContrFrameLoad() {
    if (!m_link.connected()) {
        SetStatusLight(LightFailed);
        ConfigValid = false;
    } else if (ReadConfig(m_link, ModbusAddress, Config) != RequestOutcome::Done) {
        SetStatusLight(LightFailed);
        ConfigValid = false;
    } else {
        ConfigValid = true;
        // Updating keeps the setPosition change from counting as an operator step in
        // ContrFrameUpDown1ChangingEx.
        Updating = true;
        ContrFrame->UpDown1->setPosition(Config.Setpoint());
        Updating = false;
        SetStatusLight(LightOk);
        ContrFrame->setUnsentMark(false);
    }
    // The panel is refreshed on every branch, so a failed load also shows as invalid
    // configuration.
    RefreshDisplay();
}

// CONFIG and SEQ work on copies through the editors' calling protocol; the
// window's state changes only after OK.
EditedController TFormContr::edited() {
    // The callbacks let the editors mark the block as unsent and redraw the panel once their OK is
    // accepted.
    return {Config, ModbusAddress, [this] { ContrFrame->setUnsentMark(true); },
            [this] { RefreshDisplay(); }};
}

void TFormContr::ContrFrameSpeedButton4Click() {
    // If no dialog was passed to the constructor, CONFIG does nothing.
    if (m_configDialog)
        EditControllerConfiguration(*m_configDialog, edited());
}

void TFormContr::ContrFrameSeqButtonClick() {
    if (m_sequenceDialog)
        EditControllerSequence(*m_sequenceDialog, edited());
}

void TFormContr::ContrFrameSpeedButton2Click() {
    if (!m_link.connected()) {
        SetStatusLight(LightFailed);
        return;
    }
    // The panel shows the run state before the request goes out. If the request fails, the next
    // refresh puts back what Running says.
    ContrFrame->RunButtonClick();
    SetStatusLight(outcomeLight(RunStop(m_link, ModbusAddress, true)));
}

void TFormContr::ContrFrameSpeedButton1Click() {
    if (!m_link.connected()) {
        SetStatusLight(LightFailed);
        return;
    }
    ContrFrame->StopButtonClick();
    SetStatusLight(outcomeLight(RunStop(m_link, ModbusAddress, false)));
}

void TFormContr::ContrFrameSendNastawa() {
    if (!m_link.connected()) {
        SetStatusLight(LightFailed);
        return;
    }
    SetStatusLight(outcomeLight(WriteSetpoint(m_link, ModbusAddress, Config.Setpoint())));
}

void TFormContr::ContrFrameSpeedButton8Click() {
    // The new units are kept in Config first and then sent with the whole block. With the port
    // closed, the change stays local and only the light turns red.
    Config.setDisplayUnits(NextDisplayUnits(Config));
    RefreshDisplay();
    ContrFrameSend();
}

void TFormContr::ContrFrameUpDown1MouseDown() {
    // The count restarts on each press, so acceleration always begins at single steps.
    ContrFrame->RepeatCount = 0;
    Config.setSetpoint(static_cast<int16_t>(ContrFrame->UpDown1->position()));
    RefreshDisplay();
}

void TFormContr::ContrFrameUpDown1ChangingEx() {
    // Changes caused by code (for example the setPosition in ContrFrameLoad) are ignored here.
    if (Updating)
        return;
    TFrame1* f = ContrFrame;
    ++f->RepeatCount;
    // From the 49th change of one press, each step moves the setpoint by 10. MouseUp puts the step
    // back to 1.
    if (f->RepeatCount > 48)
        f->UpDown1->setIncrement(10);
    Config.setSetpoint(static_cast<int16_t>(f->UpDown1->position()));
    RefreshDisplay();
}

void TFormContr::ContrFrameUpDown1MouseUp() {
    TFrame1* f = ContrFrame;
    // Releasing marks the block as unsent. The new setpoint reaches the controller only through
    // SET or SEND.
    f->setUnsentMark(true);
    f->UpDown1->setIncrement(1);
    f->RepeatCount = 0;
    Config.setSetpoint(static_cast<int16_t>(f->UpDown1->position()));
    RefreshDisplay();
}

void TFormContr::ContrFrameLMDSpeedButton1Click() {
    if (!m_link.connected()) {
        SetStatusLight(LightFailed);
        return;
    }
    SetStatusLight(
        outcomeLight(SendTotalizerCommand(m_link, ModbusAddress, TotalizerCommand::Run)));
}

void TFormContr::ContrFrameLMDSpeedButton2Click() {
    if (!m_link.connected()) {
        SetStatusLight(LightFailed);
        return;
    }
    SetStatusLight(
        outcomeLight(SendTotalizerCommand(m_link, ModbusAddress, TotalizerCommand::BackToStart)));
}

void TFormContr::ContrFrameLMDSpeedButton3Click() {
    if (!m_link.connected()) {
        SetStatusLight(LightFailed);
        return;
    }
    SetStatusLight(
        outcomeLight(SendTotalizerCommand(m_link, ModbusAddress, TotalizerCommand::Pause)));
}

// ---------------------------------------------------------------- connecting

bool TFormContr::connectToTargetChecked() const {
    return ContrFrame->CheckBox1->isChecked();
}

void TFormContr::setConnectToTargetChecked(bool checked) {
    ContrFrame->CheckBox1->setChecked(checked);
}

void TFormContr::ContrFrameCheckBox1Click(bool checked) {
    // After the close is confirmed, toggles are ignored, for example the uncheck made by a failed
    // connect still on the stack.
    if (m_removed)
        return;
    QPointer<TFormContr> self(this);
    if (checked) {
        ConnectToTarget(ConnectAction);
        // The connect procedure lets pending events run: the window may have
        // been closed meanwhile.
        if (!self || m_removed)
            return;
    } else {
        // Unchecking leaves the light as it was; only polling and the connected state end.
        TargetConnected = false;
        Timer1->stop();
    }
    RefreshDisplay();
}

void TFormContr::ConnectToTarget(int action) {
    // Stopping the timer first keeps a tick of this window from running a transaction in the
    // middle of the connect.
    Timer1->stop();
    SetStatusLight(LightConnecting);

    // The one point where pending events run: the yellow light is painted and
    // other windows' ticks may make their transactions. The operator may
    // close this window, close the program or uncheck the box right now.
    QPointer<TFormContr> self(this);
    QCoreApplication::processEvents();
    if (!self || m_removed)
        return;
    if (!connectToTargetChecked()) {
        // Unchecked while waiting: the disconnect has already run.
        SetStatusLight(LightsOff);
        return;
    }

    if (!m_link.connected()) {
        SetStatusLight(LightFailed);
        ReadingsValid = false;
        // Unchecking runs ContrFrameCheckBox1Click(false), which stops the timer and refreshes the
        // panel.
        setConnectToTargetChecked(false);
        return;
    }
    DeviceIdentity identity;
    if (ReadIdentity(m_link, ModbusAddress, identity) != RequestOutcome::Done) {
        ReadingsValid = false;
        SetStatusLight(LightFailed);
        setConnectToTargetChecked(false);
        return;
    }
    Running = identity.Running;
    if (identity.model() == 255) {
        // Unknown device: the box stays checked but nothing polls.
        SetStatusLight(LightOk);
        return;
    }

    // Action 1 loads and action 0 asks. Any other value, such as 2, sends.
    bool load = action == 1;
    if (action == 0) {
        load = prompts().confirm(QStringLiteral("Confirm"), ConnectQuestion);
        // The question is modal: ticks and the operator ran meanwhile.
        if (!self || m_removed)
            return;
        if (!connectToTargetChecked()) {
            SetStatusLight(LightsOff);
            return;
        }
    }
    if (load) {
        ContrFrameLoad();
    } else {
        // The window's own block is treated as valid here because it is about to become the
        // controller's configuration.
        ConfigValid = true;
        ContrFrameSend();
    }
    // Polling starts only after the load or send, so the first tick finds the configuration
    // already exchanged.
    Timer1->start();
    TargetConnected = true;
    SetStatusLight(LightOk);
}

// ---------------------------------------------------------------- closing

void TFormContr::closeEvent(QCloseEvent* event) {
    // A second close after removal, such as the sub-window's deleteLater close, goes through
    // without asking.
    if (m_removed) {
        event->accept();
        return;
    }
    // closeWithoutQuestion sets this flag so that removing all windows and ending the program skip
    // the question.
    if (!m_closeWithoutQuestion &&
        !prompts().question(QStringLiteral("Warning !!!"), CloseQuestion)) {
        event->ignore();
        return;
    }
    // Gone from the workspace from now on, though deleted only later: no
    // more polling, and RUN ALL or a connect-all passes it by.
    m_removed = true;
    Timer1->stop();
    TargetConnected = false;
    event->accept();
    // The signal comes after the timer has stopped and TargetConnected is cleared, so receivers
    // see a window that no longer polls.
    emit removed(this);
    // The window goes with its sub-window, never at once: a handler further
    // up the stack may still hold it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->deleteLater();
    else
        deleteLater();
}

void TFormContr::closeWithoutQuestion() {
    m_closeWithoutQuestion = true;
    // Closing the sub-window rather than this widget makes the frame around it go as well.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

// ---------------------------------------------------------------- sub-window

bool TFormContr::event(QEvent* event) {
    // The base class handles the event first. ParentChange comes when the window is put into a
    // sub-window, and Show when it appears.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        fitSubWindow();
    return handled;
}

void TFormContr::fitSubWindow() {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub)
        return;
    // The flags contain no maximise hint, so the sub-window has no maximise button. They are set
    // only when they differ, because setWindowFlags hides the window.
    const Qt::WindowFlags flags = Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    if (sub->windowFlags() != flags)
        sub->setWindowFlags(flags);
    // Resizing by dragging is turned off together with the fixed size.
    sub->setOption(QMdiSubWindow::RubberBandResize, false);
    const QMargins m = sub->contentsMargins();
    // The outer size is the client area plus the frame margins. For example, 479 by 262 with
    // margins of 4 on every side gives 487 by 270.
    const QSize outer(width() + m.left() + m.right(), height() + m.top() + m.bottom());
    // A minimised sub-window is left alone, so it is not stretched back to full size.
    if (!sub->isMinimized() && sub->size() != outer)
        sub->setFixedSize(outer);
}
