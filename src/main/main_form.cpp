#include "main/main_form.h"

#include "controller/form_contr.h"
#include "device/gas_table.h"
#include "device/reference_tables.h"
#include "dialogs/about_dialog.h"
#include "dialogs/block_editors.h"
#include "dialogs/help_form.h"
#include "link/baud_rates.h"
#include "link/com_port_error.h"
#include "link/port_list.h"
#include "link/rs_comm.h"
#include "link/ser_param_dialog.h"
#include "main/application.h"
#include "main/program_windows.h"
#include "main/status_line.h"
#include "main/tool_icons.h"
#include "support/machine_settings.h"
#include "support/program_folder.h"
#include "support/prompts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

const QString TMainForm::Caption = QStringLiteral("KESTRAVO Flow/Pressure Monitor");

namespace {
const QString WarningTitle = QStringLiteral("Warning !!!");
const QString NoConnection = QStringLiteral("No connection");

// Navy, the background of the child-window area.
const QColor Navy(0, 0, 128);
// The pale yellow of the tool tips.
const QColor ToolTipYellow(255, 255, 170);
} // namespace

TMainForm::TMainForm(ProgramWindows& windows, QWidget* parent)
    : QMainWindow(parent), m_windows(windows) {
    setObjectName(QStringLiteral("MainForm"));

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("ClientArea"));
    m_mdiArea->setBackground(Navy);
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);

    createMenus();
    createToolBars();

    m_statusLine = new StatusLine(this);
    setStatusBar(m_statusLine);
    m_statusLine->setPanelText(StatusLine::ConnectionPanel, NoConnection);
    m_statusLine->setPanelText(StatusLine::DumpPanel, QStringLiteral("Dump File Disabled"));

    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, ToolTipYellow);
    tips.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(tips);

    // The outer size at start-up; the system places the window.
    resize(885, 803);

    FormCreate();

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
    Timer1.start();
}

TMainForm::~TMainForm() {
    Timer1.stop();
    FormDestroy();
    // The controller windows go first, while the list they leave and the
    // link they use still exist.
    delete m_mdiArea;
    m_mdiArea = nullptr;
}

// ---------------------------------------------------------------------------
// Start-up and shutdown

void TMainForm::FormCreate() {
    // 1. The decimal comma of the general conversions: those conversions
    // (support/decimal_text.h) always use a comma whatever the system locale
    // says, so there is nothing to switch here.

    // 2. to 5. The settings store: opened, never created.
    MachineSettings& store = machineSettings();
    QString baudText;
    if (store.exists()) {
        ProgramFolder = store.value(QStringLiteral("Program Folder"));
        baudText = store.value(QStringLiteral("Baudrate"));
    } else {
        ProgramFolder = defaultProgramFolder();
        baudText = QStringLiteral("19200");
    }

    // 6. ShowHint is the hint handler: see event().
    // 7.
    setWindowTitle(Caption);

    // 8. and 9. The one link: 8 data bits, no parity, 2 stop bits, every
    // byte delivered, no flow control, read time-outs 20 ms interval and
    // 500 ms total (the link's own settings), and the baud rate.
    m_link = std::make_unique<RSComm>();
    m_link->setBaudRate(baudText.isEmpty() ? DefaultBaudIndex : BaudRates::indexFromText(baudText));
    m_link->setReadTotalTimeoutConstant(ComPort::DefaultReadTotalTimeoutMs);

    // 10.
    selectPortInBox();

    // 11.
    ControllerWindows.clear();

    // 12. The gas table. A missing file is reported by the loader; a factor
    // that does not convert is shown by the general error handler, and
    // start-up goes on with an empty gas list.
    try {
        LoadGasTable(ProgramFolder);
    } catch (const std::exception& error) {
        showGeneralError(error);
    }

    // 13. The normal-flow unit table; Standard Flow starts unchecked.
    SelectStandardFlowUnits(false);
    action("StandardFlow1")->setChecked(false);

    // 14.
    WorkspaceFileName.clear();
}

bool TMainForm::FormClose() {
    if (ControllerWindows.isEmpty())
        return true;
    return prompts().question(WarningTitle,
                              QStringLiteral("Closing the program will not automatically turn off "
                                             "the Controllers.\nDo you really want to close?"));
}

void TMainForm::FormDestroy() {
    if (m_link)
        machineSettings().write(QStringLiteral("Baudrate"), BaudRates::text(m_link->baudRate()));
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (FormClose()) {
        event->accept();
        emit closed();
    } else
        event->ignore();
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_sized)
        return;
    m_sized = true;
    // 885 by 803 is the outer size, frame included: once the window system
    // has put its frame around the window, the inside gives up that much.
    const QSize frame = frameGeometry().size() - geometry().size();
    if (!frame.isEmpty())
        resize(QSize(885, 803) - frame);
}

bool TMainForm::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        ShowHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::ShowHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    m_statusLine->setPanelText(StatusLine::HintPanel, bar < 0 ? hint : hint.mid(bar + 1));
}

// ---------------------------------------------------------------------------
// Menus and tool bars

QAction* TMainForm::menuItem(QMenu* menu, const char* name, const QString& caption,
                             const QString& hint, void (TMainForm::*handler)()) {
    auto* item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    item->setStatusTip(hint);
    if (handler)
        connect(item, &QAction::triggered, this, handler);
    return item;
}

void TMainForm::createMenus() {
    const auto separator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QLatin1String(name));
    };
    const auto subMenu = [this](const char* name, const QString& caption) {
        auto* menu = menuBar()->addMenu(caption);
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Item"));
        return menu;
    };
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* file = subMenu("FileSubMenu", QStringLiteral("&File"));
    connect(file, &QMenu::aboutToShow, this, &TMainForm::FileSubMenuClick);
    menuItem(file, "FileNewItem", QStringLiteral("&New Workspace"),
             QStringLiteral("Create a new workspace"), &TMainForm::FileNew);
    menuItem(file, "FileOpenItem", QStringLiteral("&Load Workspace..."),
             QStringLiteral("Open an existing workspace file"), &TMainForm::FileOpen);
    menuItem(file, "FileSaveItem", QStringLiteral("&Save Workspace"),
             QStringLiteral("Save current workspace"), &TMainForm::FileSave);
    menuItem(file, "FileSaveAsItem", QStringLiteral("Save Workspace &As..."),
             QStringLiteral("Save current workspace under a new name"), &TMainForm::FileSaveAs);
    separator(file, "N1");
    menuItem(file, "DumpFileSettings1", QStringLiteral("Dump File Settings..."), {},
             &TMainForm::DumpFileSettings1Click);
    separator(file, "N8");
    menuItem(file, "FileExitItem", QStringLiteral("E&xit"), QStringLiteral("Exit this application"),
             &TMainForm::FileExit);

    QMenu* controllers = subMenu("ControllersSubMenu", QStringLiteral("&Controllers"));
    connect(controllers, &QMenu::aboutToShow, this, &TMainForm::ControllersSubMenuClick);
    menuItem(controllers, "Add1", QStringLiteral("&Add..."),
             QStringLiteral("Add new controller to workspace"), &TMainForm::Add1Click);
    menuItem(controllers, "Delete1", QStringLiteral("&Delete..."), {}, &TMainForm::Delete1Click);
    separator(controllers, "N6");
    menuItem(controllers, "SearchNetwork1", QStringLiteral("&Find Active Controllers ..."), {},
             &TMainForm::SearchNetwork1Click);
    separator(controllers, "N2");
    menuItem(controllers, "ConnecttoTarget1", QStringLiteral("Connect to Target"), {},
             &TMainForm::ConnecttoTarget1Click)
        ->setCheckable(true);
    menuItem(controllers, "ConnecttoallSENDConfiguration1",
             QStringLiteral("Connect to All (SEND Config)"), {},
             &TMainForm::ConnecttoallSENDConfiguration1Click);
    menuItem(controllers, "ConnecttoallLOADConfig1", QStringLiteral("Connect to All (LOAD Config)"),
             {}, &TMainForm::ConnecttoallLOADConfig1Click);
    separator(controllers, "N5");
    menuItem(controllers, "CONFIG1", QStringLiteral("CONFIG"), {}, &TMainForm::CONFIG1Click);
    menuItem(controllers, "LOAD1", QStringLiteral("LOAD"), {}, &TMainForm::LOAD1Click);
    menuItem(controllers, "SEND1", QStringLiteral("SEND"), {}, &TMainForm::SEND1Click);
    menuItem(controllers, "STOP1", QStringLiteral("STOP"), {}, &TMainForm::STOP1Click);
    menuItem(controllers, "RUN1", QStringLiteral("RUN"), {}, &TMainForm::RUN1Click);
    menuItem(controllers, "ProgramSequence1", QStringLiteral("SEQUENCE PROGRAMMING ..."), {},
             &TMainForm::ProgramSequence1Click);
    separator(controllers, "N7");
    menuItem(controllers, "STOPALL1", QStringLiteral("STOP ALL"), {}, &TMainForm::STOPALL1Click);
    menuItem(controllers, "RUNALL1", QStringLiteral("RUN ALL"), {}, &TMainForm::RUNALL1Click);
    separator(controllers, "N9");
    // The check mark toggles on each click before the handler runs.
    menuItem(controllers, "StandardFlow1", QStringLiteral("Standard Flow"), {},
             &TMainForm::StandardFlow1Click)
        ->setCheckable(true);

    QMenu* connection = subMenu("ConnectionSubMenu", QStringLiteral("&Serial Port"));
    connect(connection, &QMenu::aboutToShow, this, &TMainForm::ConnectionSubMenuClick);
    menuItem(connection, "Connect1", QStringLiteral("&Connect..."),
             QStringLiteral("Connect Selected Port"), &TMainForm::Connect1Click);
    menuItem(connection, "Disconnect1", QStringLiteral("&Disconnect"),
             QStringLiteral("Disconnect Selected Port"), &TMainForm::Disconnect1Click);
    separator(connection, "N4");
    menuItem(connection, "Parameters1", QStringLiteral("&Parameters..."), {},
             &TMainForm::Parameters1Click);

    QMenu* window = subMenu("WindowMenu", QStringLiteral("&Window"));
    menuItem(window, "WindowTileItem", QStringLiteral("&Tile"), QStringLiteral("Tile all windows"),
             &TMainForm::WindowTile);
    menuItem(window, "WindowCascadeItem", QStringLiteral("&Cascade"),
             QStringLiteral("Cascade all windows"), &TMainForm::WindowCascade);
    menuItem(window, "WindowArrangeItem", QStringLiteral("&Arrange All"),
             QStringLiteral("Arrange minimized windows"), &TMainForm::WindowArrange);

    QMenu* help = subMenu("HelpMenu", QStringLiteral("&Help"));
    menuItem(help, "HelpContentsItem", QStringLiteral("Using Program"),
             QStringLiteral("Display the help contents screen"), &TMainForm::HelpContents);
    separator(help, "N3");
    menuItem(help, "HelpAboutItem", QStringLiteral("&About..."),
             QStringLiteral("Show program information"), &TMainForm::HelpAbout);
}

QToolButton* TMainForm::toolButton(QToolBar* bar, const char* name, const QString& hint,
                                   void (TMainForm::*handler)()) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    // Of "short|long", the short part is the tool tip and the long part goes
    // to the status bar.
    const qsizetype split = hint.indexOf(QLatin1Char('|'));
    button->setToolTip(split < 0 ? hint : hint.left(split));
    button->setStatusTip(split < 0 ? hint : hint.mid(split + 1));
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, handler);
    bar->addWidget(button);
    return button;
}

void TMainForm::createToolBars() {
    using namespace ToolIcons;
    const auto newBar = [this](const char* name, const QString& title) {
        auto* bar = addToolBar(title);
        bar->setObjectName(QLatin1String(name));
        bar->setIconSize(QSize(24, 24));
        return bar;
    };

    QToolBar* files = newBar("ToolBar1", QStringLiteral("Workspace"));
    toolButton(files, "SBNew", QStringLiteral("New|New"), &TMainForm::FileNew)
        ->setIcon(icon(NewWorkspace));
    toolButton(files, "SBLoad", QStringLiteral("Open|Open"), &TMainForm::FileOpen)
        ->setIcon(icon(OpenWorkspace));
    toolButton(files, "SBSave", QStringLiteral("Save|Save"), &TMainForm::FileSave)
        ->setIcon(icon(SaveWorkspace));
    files->addSeparator();
    toolButton(files, "SpeedButton4", QStringLiteral("Exit|Exit"), &TMainForm::FileExit)
        ->setIcon(icon(Exit));
    files->addSeparator();
    toolButton(files, "SpeedButton5", QStringLiteral("Tile|Tile"), &TMainForm::WindowTile)
        ->setIcon(icon(Tile));

    QToolBar* controllers = newBar("ToolBar2", QStringLiteral("Controllers"));
    toolButton(controllers, "SpeedButton7",
               QStringLiteral("Add Controller Frame|Add Controller Frame"), &TMainForm::Add1Click)
        ->setIcon(icon(AddController));
    toolButton(controllers, "SBDelete",
               QStringLiteral("Delete Controller Frame|Delete Controller Frame"),
               &TMainForm::Delete1Click)
        ->setIcon(icon(DeleteController));
    controllers->addSeparator();
    toolButton(controllers, "SBSearch", QStringLiteral("Search Network|Search Network"),
               &TMainForm::SearchNetwork1Click)
        ->setIcon(icon(Search));
    controllers->addSeparator();
    toolButton(controllers, "SBConToTarget", QStringLiteral("Connect To Target|Connect To Target"),
               &TMainForm::ConnecttoTarget1Click)
        ->setIcon(icon(ConnectToTarget));
    controllers->addSeparator();

    // STOP ALL and RUN ALL are captions, not glyphs: bold narrow type in
    // blue and red.
    const auto captionButton = [&](const char* name, const QString& caption, const QString& hint,
                                   const QColor& colour, void (TMainForm::*handler)()) {
        QToolButton* button = toolButton(controllers, name, hint, handler);
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        QFont font(QStringLiteral("Liberation Sans Narrow"));
        font.setFamilies({QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial Narrow"),
                          QStringLiteral("DejaVu Sans Condensed")});
        font.setStretch(QFont::Condensed);
        font.setBold(true);
        font.setPointSizeF(button->font().pointSizeF() * 1.15);
        button->setFont(font);
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, colour);
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, colour.lighter(170));
        button->setPalette(palette);
        button->setMinimumSize(64, 30);
    };
    captionButton("SBStopAll", QStringLiteral("STOP ALL"),
                  QStringLiteral("Stop All Controllers|Stop All Controllers"), Qt::blue,
                  &TMainForm::STOPALL1Click);
    captionButton("SBRunAll", QStringLiteral("RUN ALL"),
                  QStringLiteral("Run All Controllers|Run All Controllers"), Qt::red,
                  &TMainForm::RUNALL1Click);

    QToolBar* port = newBar("ToolBar3", QStringLiteral("Serial Port"));
    m_cbSelectCom = new QComboBox(port);
    m_cbSelectCom->setObjectName(QStringLiteral("CBSelectCom"));
    m_cbSelectCom->setToolTip(QStringLiteral("Serial port"));
    m_cbSelectCom->setMinimumContentsLength(10);
    m_cbSelectCom->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The port list is taken once, when the window is created.
    m_cbSelectCom->addItems(availablePortNames());
    connect(m_cbSelectCom, &QComboBox::activated, this, &TMainForm::CBSelectComChange);
    port->addWidget(m_cbSelectCom);
    port->addSeparator();
    toolButton(port, "SBComConnect", QStringLiteral("Connect Selected Port|Connect Selected Port"),
               &TMainForm::Connect1Click)
        ->setIcon(icon(PortConnect));
    toolButton(port, "SBComDisconnect",
               QStringLiteral("Disconnect Selected Port|Disconnect Selected Port"),
               &TMainForm::Disconnect1Click)
        ->setIcon(icon(PortDisconnect));

    // Until the first tick of Timer1 these start disabled; the rest enabled.
    for (const char* name :
         {"SBNew", "SBSave", "SBDelete", "SBSearch", "SBConToTarget", "SBComDisconnect"})
        button(name)->setEnabled(false);
}

QAction* TMainForm::action(const char* name) const {
    return findChild<QAction*>(QLatin1String(name));
}

QToolButton* TMainForm::button(const char* name) const {
    return findChild<QToolButton*>(QLatin1String(name));
}

void TMainForm::setEnabled(std::initializer_list<const char*> names, bool enabled) {
    for (const char* name : names) {
        if (QAction* item = action(name))
            item->setEnabled(enabled);
        else if (QToolButton* tool = button(name))
            tool->setEnabled(enabled);
    }
}

// ---------------------------------------------------------------------------
// The enabling rules

void TMainForm::UpdateCommandStates() {
    TFormContr* active = activeControllerWindow();
    const bool W = !ControllerWindows.isEmpty();
    const bool C = m_link->connected();
    const bool A = active != nullptr;
    const bool T = A && active->TargetConnected;

    setEnabled({"FileNewItem", "FileSaveItem", "FileSaveAsItem", "SBNew", "SBSave"}, W);
    setEnabled({"Delete1", "SBDelete"}, W);
    setEnabled({"SearchNetwork1", "SBSearch"}, C);
    setEnabled({"ConnecttoTarget1", "ConnecttoallSENDConfiguration1", "ConnecttoallLOADConfig1",
                "SBConToTarget"},
               C && A);
    setEnabled({"CONFIG1", "ProgramSequence1"}, A);
    setEnabled({"LOAD1", "SEND1", "STOP1", "RUN1"}, A && T);
    setEnabled({"STOPALL1", "RUNALL1", "SBStopAll", "SBRunAll"}, W && C);
    setEnabled({"Disconnect1", "SBComDisconnect"}, C);
    setEnabled({"Connect1", "Parameters1", "SBComConnect"}, !C);

    if (C && A)
        action("ConnecttoTarget1")->setChecked(active->connectToTargetChecked());
}

void TMainForm::Timer1Timer() {
    UpdateCommandStates();
}

void TMainForm::FileSubMenuClick() {
    UpdateCommandStates();
}

void TMainForm::ControllersSubMenuClick() {
    UpdateCommandStates();
}

void TMainForm::ConnectionSubMenuClick() {
    UpdateCommandStates();
}

// ---------------------------------------------------------------------------
// Controller windows

TFormContr* TMainForm::activeControllerWindow() const {
    QMdiSubWindow* current = m_mdiArea->currentSubWindow();
    auto* w = current ? qobject_cast<TFormContr*>(current->widget()) : nullptr;
    // A window whose close was confirmed is no longer part of the workspace.
    return w && !w->isRemoved() ? w : nullptr;
}

void TMainForm::appendControllerWindow(TFormContr* w) {
    ControllerWindows.append(w);
    connect(w, &QObject::destroyed, this, [this, w](QObject*) { ControllerWindows.removeOne(w); });
    m_mdiArea->addSubWindow(w);
    w->show();
}

template <typename Op> void TMainForm::onActiveWindow(Op op) {
    if (TFormContr* w = activeControllerWindow())
        op(*w);
}

bool TMainForm::RemoveAllControllers() {
    if (ControllerWindows.isEmpty())
        return true;
    if (!prompts().question(WarningTitle,
                            QStringLiteral("Do you really want to remove active controllers?")))
        return false;
    // Destroyed without their own close question and without a word to the
    // controllers.
    const QList<TFormContr*> windows = ControllerWindows;
    ControllerWindows.clear();
    for (TFormContr* w : windows)
        w->closeWithoutQuestion();
    WorkspaceFileName.clear();
    return true;
}

void TMainForm::FileNew() {
    RemoveAllControllers();
}

void TMainForm::FileOpen() {
    // The workspace file: loads controller windows and port settings.
}

void TMainForm::FileSave() {
    // The workspace file: saves to WorkspaceFileName, or asks for a name.
}

void TMainForm::FileSaveAs() {
    // The workspace file: asks for a name, then saves.
}

void TMainForm::DumpFileSettings1Click() {
    // The dump settings dialog.
}

void TMainForm::FileExit() {
    close();
}

void TMainForm::Add1Click() {
    if (ControllerWindows.size() >= MaxControllers) {
        prompts().message(WarningTitle,
                          QStringLiteral("Maximum number of Controllers (10) exceeded."));
        return;
    }
    // The configuration dialog with the default block and the address it
    // last held; nothing is created after Cancel.
    if (!m_windows.Dlg_ContrConf)
        return;
    const std::optional<NewController> added = AskNewController(*m_windows.Dlg_ContrConf);
    if (!added)
        return;
    TFormContr* w = newControllerWindow();
    w->Config = added->Config;
    w->ModbusAddress = added->ModbusAddress;
    w->RefreshDisplay();
}

TFormContr* TMainForm::newControllerWindow() {
    auto* w = new TFormContr(*m_link, m_windows.Dlg_ContrConf, m_windows.Dlg_ProgSeq);
    appendControllerWindow(w);
    return w;
}

void TMainForm::Delete1Click() {
    // The window asks its own question; on Yes it leaves ControllerWindows.
    if (TFormContr* w = activeControllerWindow())
        w->close();
    UpdateCommandStates();
}

void TMainForm::SearchNetwork1Click() {
    // The Find Active Controllers dialog.
}

void TMainForm::ConnecttoTarget1Click() {
    onActiveWindow([](TFormContr& w) { w.setConnectToTargetChecked(!w.connectToTargetChecked()); });
}

namespace {
// Connects every window not yet connected to its target with the given
// action. Each connect lets pending events run once, so a window may vanish
// meanwhile: the list is walked through guarded pointers.
void connectAll(const QList<TFormContr*>& windows, int action) {
    QList<QPointer<TFormContr>> guarded;
    for (TFormContr* w : windows)
        guarded << w;
    for (const auto& w : guarded) {
        if (!w || w->TargetConnected || w->isRemoved())
            continue;
        w->ConnectAction = action;
        w->setConnectToTargetChecked(true);
    }
}
} // namespace

void TMainForm::ConnecttoallSENDConfiguration1Click() {
    connectAll(ControllerWindows, 2); // send
}

void TMainForm::ConnecttoallLOADConfig1Click() {
    connectAll(ControllerWindows, 1); // load
}

void TMainForm::CONFIG1Click() {
    onActiveWindow([](TFormContr& w) { w.ContrFrameSpeedButton4Click(); });
}

void TMainForm::LOAD1Click() {
    onActiveWindow([](TFormContr& w) { w.ContrFrameLoad(); });
}

void TMainForm::SEND1Click() {
    onActiveWindow([](TFormContr& w) { w.ContrFrameSend(); });
}

void TMainForm::STOP1Click() {
    onActiveWindow([](TFormContr& w) { w.ContrFrameSpeedButton1Click(); });
}

void TMainForm::RUN1Click() {
    onActiveWindow([](TFormContr& w) { w.ContrFrameSpeedButton2Click(); });
}

void TMainForm::ProgramSequence1Click() {
    onActiveWindow([](TFormContr& w) { w.ContrFrameSeqButtonClick(); });
}

void TMainForm::STOPALL1Click() {
    const QList<TFormContr*> windows = ControllerWindows;
    for (TFormContr* w : windows) {
        if (w->TargetConnected)
            w->ContrFrameSpeedButton1Click();
    }
}

void TMainForm::RUNALL1Click() {
    const QList<TFormContr*> windows = ControllerWindows;
    for (TFormContr* w : windows) {
        if (w->TargetConnected)
            w->ContrFrameSpeedButton2Click();
    }
}

void TMainForm::StandardFlow1Click() {
    // The check mark has just been toggled. Open controller windows show the
    // new unit texts at their next refresh, the dump file from its next line.
    SelectStandardFlowUnits(action("StandardFlow1")->isChecked());
}

// ---------------------------------------------------------------------------
// Serial port

void TMainForm::selectPortInBox() {
    m_cbSelectCom->setCurrentIndex(
        m_cbSelectCom->findText(m_link->portName(), Qt::MatchFixedString));
}

void TMainForm::Connect1Click() {
    try {
        m_link->open();
    } catch (const EComPort&) {
        // The attempt failed; the status bar says so.
    }
    const bool open = m_link->connected();
    m_statusLine->setPanelText(StatusLine::ConnectionPanel,
                               open ? QStringLiteral("Connection OK")
                                    : QStringLiteral("Connection Error"));
    if (!open)
        return;
    // One read-input-registers request to address 1 wakes the line; its reply
    // is not read (the next transaction's buffer clear discards it).
    m_link->StartFrame(1);
    m_link->AddByte(4);
    m_link->AddWord(0);
    m_link->AddWord(1);
    m_link->AddCrc();
    m_link->SendFrame();
}

void TMainForm::Disconnect1Click() {
    m_link->close();
    m_statusLine->setPanelText(StatusLine::ConnectionPanel, NoConnection);
}

void TMainForm::Parameters1Click() {
    TDlg_SerParam* dialog = m_windows.Dlg_SerParam;
    if (!dialog)
        return;
    dialog->attach(*m_link);
    if (dialog->exec() != QDialog::Accepted)
        return;
    // The box follows the link even when reopening under the new name fails
    // (the name is taken before the reopen).
    struct Reselect {
        TMainForm* form;
        ~Reselect() { form->selectPortInBox(); }
    } reselect{this};
    dialog->apply(*m_link);
}

void TMainForm::CBSelectComChange(int index) {
    if (index >= 0)
        m_link->setPortName(m_cbSelectCom->itemText(index));
}

// ---------------------------------------------------------------------------
// Window arrangement

void TMainForm::WindowTile() {
    // Horizontal tiling: the windows stacked top to bottom, each the full
    // width of the area.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (w->isVisible() && !w->isMinimized())
            windows << w;
    }
    if (windows.isEmpty())
        return;
    const QRect area = m_mdiArea->viewport()->rect();
    const int count = int(windows.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* w = windows[i];
        if (w->isMaximized())
            w->showNormal();
        const int top = area.height() * i / count;
        const int bottom = area.height() * (i + 1) / count;
        w->setGeometry(0, top, area.width(), bottom - top);
    }
}

void TMainForm::WindowCascade() {
    m_mdiArea->cascadeSubWindows();
}

void TMainForm::WindowArrange() {
    // The minimised windows in a row along the bottom, from the left,
    // wrapping upwards when a row is full.
    const QRect area = m_mdiArea->viewport()->rect();
    int x = 0;
    int y = area.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* w : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!w->isMinimized())
            continue;
        const QSize size = w->size();
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= rowHeight;
            rowHeight = 0;
        }
        if (rowHeight == 0)
            rowHeight = size.height();
        w->move(x, y - rowHeight);
        x += size.width();
    }
}

// ---------------------------------------------------------------------------
// Help

void TMainForm::HelpContents() {
    if (TFrm__Help* help = m_windows.Frm__Help) {
        help->show();
        help->raise();
        help->activateWindow();
    }
}

void TMainForm::HelpAbout() {
    if (TDlg_About* about = m_windows.Dlg_About)
        about->exec();
}
