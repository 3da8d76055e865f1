#include "ui/main/main_window.h"

#include "core/device/gas_table.h"
#include "core/device/reference_tables.h"
#include "core/link/baud_rates.h"
#include "core/link/modbus_link.h"
#include "core/link/port_error.h"
#include "core/link/port_list.h"
#include "core/support/machine_settings.h"
#include "core/support/program_folder.h"
#include "core/support/prompts.h"
#include "ui/controller/controller_window.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/block_editors.h"
#include "ui/dialogs/serial_port_dialog.h"
#include "ui/help/help_viewer.h"
#include "ui/main/application.h"
#include "ui/main/program_windows.h"
#include "ui/main/status_line.h"
#include "ui/main/window_arrangement.h"
#include "ui/views/line_monitor_window.h"
#include "ui/views/trend_window.h"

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

const QString MainWindow::Caption = QStringLiteral("KESTRAVO Flow/Pressure Monitor");

namespace {
const QString WarningTitle = QStringLiteral("Warning !!!");

// Navy, the background of the child-window area.
const QColor Navy(0, 0, 128);
// The pale yellow of the tool tips.
const QColor ToolTipYellow(255, 255, 170);
} // namespace

MainWindow::MainWindow(ProgramWindows& windows, QWidget* parent)
    : QMainWindow(parent), m_windows(windows),
      m_pollSchedule(ControllerSession::PollIntervalMs, MaxControllers) {
    setObjectName(QStringLiteral("MainForm"));

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("ClientArea"));
    m_mdiArea->setBackground(Navy);
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);

    createMenus();
    createToolBars();
    collectCommandControls();

    m_statusLine = new StatusLine(this);
    setStatusBar(m_statusLine);
    m_statusLine->setPanelText(StatusLine::ConnectionPanel, StatusLine::NoConnection);
    m_statusLine->fitPanelTo(
        StatusLine::ConnectionPanel,
        {StatusLine::NoConnection, StatusLine::ConnectionOk, StatusLine::ConnectionError});
    setUpDump();

    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, ToolTipYellow);
    tips.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(tips);

    // The outer size at start-up; the system places the window.
    resize(885, 803);

    readMachineSettings();

    m_commandStateTimer.setObjectName(QStringLiteral("Timer1"));
    m_commandStateTimer.setInterval(1000);
    connect(&m_commandStateTimer, &QTimer::timeout, this, &MainWindow::updateCommandStates);
    m_commandStateTimer.start();
}

MainWindow::~MainWindow() {
    m_commandStateTimer.stop();
    storeMachineSettings();
    // The controller windows go first, while the list they leave and the
    // link they use still exist.
    delete m_mdiArea;
    m_mdiArea = nullptr;
}

// ---------------------------------------------------------------------------
// Start-up and shutdown

void MainWindow::readMachineSettings() {
    // The general number conversions (core/support/decimal_text.h) always use a
    // decimal comma whatever the system locale says: nothing to switch here.

    // The settings store is opened, never created. A store that is there but
    // cannot be used (a settings file that is no INI file) is named with the
    // reason, and the program starts as without a store.
    MachineSettings& store = machineSettings();
    if (const QString problem = store.problem(); !problem.isEmpty())
        showGeneralError(problem);
    QString baudText;
    if (store.exists()) {
        programFolder = store.value(QStringLiteral("Program Folder"));
        baudText = store.value(QStringLiteral("Baudrate"));
    } else {
        programFolder = defaultProgramFolder();
        baudText = QStringLiteral("19200");
    }

    // Hints reach showHint() through event().
    setWindowTitle(Caption);

    // The one link: 8 data bits, no parity, 2 stop bits, every byte
    // delivered, no flow control and the read time-outs are the link's own
    // settings; the baud rate comes from the store. A store without a baud
    // rate starts the line at 19200; a text naming no rate gives 9600.
    m_link = std::make_unique<ModbusLink>();
    m_link->setBaudIndex(baudText.isEmpty() ? BaudRates::StartIndex
                                            : BaudRates::indexFromText(baudText));
    m_link->setReadTotalTimeoutConstant(SerialPort::DefaultReadTotalTimeoutMs);
    setUpPortWatch();

    selectPortInBox();
    m_controllerWindows.clear();

    // The gas table. A missing file is reported by the loader; a factor that
    // does not convert is shown by the general error handler, and start-up
    // goes on with an empty gas list.
    try {
        loadGasTable(programFolder);
    } catch (const std::exception& error) {
        showGeneralError(error);
    }

    // The normal-flow unit table; Standard Flow starts unchecked.
    selectStandardFlowUnits(false);
    m_standardFlowItem->setChecked(false);

    workspaceFileName.clear();
}

bool MainWindow::confirmClose() {
    if (m_controllerWindows.isEmpty())
        return true;
    return prompts().question(WarningTitle,
                              QStringLiteral("Closing the program will not automatically turn off "
                                             "the Controllers.\nDo you really want to close?"));
}

void MainWindow::storeMachineSettings() {
    if (m_link)
        machineSettings().write(QStringLiteral("Baudrate"), BaudRates::text(m_link->baudIndex()));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (confirmClose()) {
        event->accept();
        emit closed();
    } else
        event->ignore();
}

void MainWindow::showEvent(QShowEvent* event) {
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

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        showHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void MainWindow::showHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    m_statusLine->setPanelText(StatusLine::HintPanel, bar < 0 ? hint : hint.mid(bar + 1));
}

// ---------------------------------------------------------------------------
// The enabling rules

void MainWindow::collectCommandControls() {
    for (Command command : governedCommands()) {
        QList<QObject*>& controls = m_commandControls[command];
        for (const char* name : commandControlNames(command)) {
            if (QAction* item = action(name))
                controls << item;
            else if (auto* tool = findChild<QToolButton*>(QLatin1String(name)))
                controls << tool;
        }
    }
    m_connectToTargetItem = action("ConnecttoTarget1");
    m_standardFlowItem = action("StandardFlow1");
}

void MainWindow::updateCommandStates() {
    ControllerWindow* active = activeControllerWindow();
    ProgramState state;
    state.hasControllerWindows = !m_controllerWindows.isEmpty();
    state.portOpen = m_link->connected();
    state.portWatched = watchingLostPort();
    state.hasActiveWindow = active != nullptr;
    state.activeWindowConnected = active && active->session().targetConnected();

    for (auto it = m_commandControls.cbegin(); it != m_commandControls.cend(); ++it) {
        const bool enabled = commandEnabled(it.key(), state);
        for (QObject* control : it.value()) {
            if (auto* item = qobject_cast<QAction*>(control))
                item->setEnabled(enabled);
            else if (auto* tool = qobject_cast<QToolButton*>(control))
                tool->setEnabled(enabled);
        }
    }
    if (state.portOpen && active)
        m_connectToTargetItem->setChecked(active->connectToTargetChecked());
}

// ---------------------------------------------------------------------------
// Controller windows

ControllerWindow* MainWindow::activeControllerWindow() const {
    QMdiSubWindow* current = m_mdiArea->currentSubWindow();
    auto* w = current ? qobject_cast<ControllerWindow*>(current->widget()) : nullptr;
    // A window whose close was confirmed is no longer part of the workspace.
    return w && !w->isRemoved() ? w : nullptr;
}

void MainWindow::appendControllerWindow(ControllerWindow* w) {
    m_controllerWindows.append(w);
    m_sessions.append(&w->session());
    w->session().setPollSchedule(&m_pollSchedule);
    // The window leaves the list as soon as its close is confirmed, though it
    // is deleted only later: from then on it no longer counts towards the
    // limit of ten nor for the enabling rules, and no command reaches it.
    connect(w, &ControllerWindow::removed, this, &MainWindow::removeFromList);
    connect(w, &QObject::destroyed, this, [this, w](QObject*) { removeFromList(w); });
    m_mdiArea->addSubWindow(w);
    w->show();
}

void MainWindow::removeFromList(ControllerWindow* w) {
    const qsizetype at = m_controllerWindows.indexOf(w);
    if (at < 0)
        return;
    m_controllerWindows.removeAt(at);
    m_sessions.removeAt(at);
    m_placesShownInstead.remove(w);
}

template <typename Op> void MainWindow::onActiveWindow(Op op) {
    if (ControllerWindow* w = activeControllerWindow())
        op(*w);
}

bool MainWindow::removeAllControllers() {
    if (m_controllerWindows.isEmpty())
        return true;
    if (!prompts().question(WarningTitle,
                            QStringLiteral("Do you really want to remove active controllers?")))
        return false;
    // Destroyed without their own close question and without a word to the
    // controllers.
    const QList<ControllerWindow*> windows = m_controllerWindows;
    m_controllerWindows.clear();
    m_sessions.clear();
    for (ControllerWindow* w : windows)
        w->closeWithoutQuestion();
    workspaceFileName.clear();
    return true;
}

void MainWindow::newWorkspace() {
    removeAllControllers();
}

void MainWindow::exitProgram() {
    close();
}

bool MainWindow::warnIfWorkspaceFull() {
    if (m_controllerWindows.size() < MaxControllers)
        return false;
    showWorkspaceFullWarning();
    return true;
}

void MainWindow::showWorkspaceFullWarning() {
    prompts().message(WarningTitle, QStringLiteral("Maximum number of Controllers (10) exceeded."));
}

void MainWindow::addController() {
    if (warnIfWorkspaceFull())
        return;
    // The configuration dialog with the default block and the address it
    // last held; nothing is created after Cancel.
    if (!m_windows.configDialog)
        return;
    const std::optional<NewController> added = askNewController(*m_windows.configDialog);
    if (!added)
        return;
    ControllerWindow* w = newControllerWindow();
    w->session().setConfig(added->config);
    w->session().setAddress(added->modbusAddress);
    w->refreshDisplay();
}

ControllerWindow* MainWindow::newControllerWindow() {
    auto* w = new ControllerWindow(*m_link, m_windows.configDialog, m_windows.sequenceDialog);
    appendControllerWindow(w);
    return w;
}

void MainWindow::deleteActiveController() {
    // The window asks its own question; on Yes it leaves m_controllerWindows.
    if (ControllerWindow* w = activeControllerWindow())
        w->close();
    updateCommandStates();
}

void MainWindow::toggleConnectToTarget() {
    onActiveWindow(
        [](ControllerWindow& w) { w.setConnectToTargetChecked(!w.connectToTargetChecked()); });
}

namespace {
// Connects every window not yet connected to its target with the given
// action. Each connect lets pending events run once, so a window may vanish
// meanwhile: the list is walked through guarded pointers.
void connectAll(const QList<ControllerWindow*>& windows, ConnectAction action) {
    QList<QPointer<ControllerWindow>> guarded;
    for (ControllerWindow* w : windows)
        guarded << w;
    for (const auto& w : guarded) {
        if (!w || w->session().targetConnected() || w->isRemoved())
            continue;
        w->session().setConnectAction(action);
        w->setConnectToTargetChecked(true);
    }
}
} // namespace

void MainWindow::connectAllSendingConfiguration() {
    connectAll(m_controllerWindows, ConnectAction::Send);
}

void MainWindow::connectAllLoadingConfiguration() {
    connectAll(m_controllerWindows, ConnectAction::Load);
}

void MainWindow::editActiveConfiguration() {
    onActiveWindow([](ControllerWindow& w) { w.editConfiguration(); });
}

void MainWindow::loadActiveConfiguration() {
    onActiveWindow([](ControllerWindow& w) { w.loadConfiguration(); });
}

void MainWindow::sendActiveConfiguration() {
    onActiveWindow([](ControllerWindow& w) { w.sendConfiguration(); });
}

void MainWindow::stopActiveController() {
    onActiveWindow([](ControllerWindow& w) { w.stopController(); });
}

void MainWindow::runActiveController() {
    onActiveWindow([](ControllerWindow& w) { w.runController(); });
}

void MainWindow::editActiveSequence() {
    onActiveWindow([](ControllerWindow& w) { w.editSequence(); });
}

template <typename Op> void MainWindow::onEveryConnectedWindow(Op op) {
    const QList<ControllerWindow*> windows = m_controllerWindows;
    bool reached = false;
    for (ControllerWindow* w : windows) {
        if (w->session().targetConnected()) {
            reached = true;
            op(*w);
        }
    }
    // A command that reaches no controller says so instead of passing as
    // done.
    if (!reached)
        showHint(QStringLiteral("No controller is connected to its target."));
}

void MainWindow::stopAllControllers() {
    onEveryConnectedWindow([](ControllerWindow& w) { w.stopController(); });
}

void MainWindow::runAllControllers() {
    onEveryConnectedWindow([](ControllerWindow& w) { w.runController(); });
}

void MainWindow::toggleStandardFlowUnits() {
    // The check mark has just been toggled. Open controller windows show the
    // new unit texts at their next refresh, the dump file from its next line.
    selectStandardFlowUnits(m_standardFlowItem->isChecked());
}

// ---------------------------------------------------------------------------
// The line monitor and the trends

void MainWindow::toggleLineMonitor() {
    // The check mark has just been toggled.
    if (!m_lineMonitor) {
        m_lineMonitor = new LineMonitorWindow(this);
        addDockWidget(Qt::BottomDockWidgetArea, m_lineMonitor);
        connect(m_lineMonitor, &QDockWidget::visibilityChanged, this,
                [this](bool) { m_lineMonitorItem->setChecked(!m_lineMonitor->isHidden()); });
    }
    m_lineMonitor->setVisible(m_lineMonitorItem->isChecked());
}

void MainWindow::showActiveTrend() {
    onActiveWindow([this](ControllerWindow& w) { TrendWindow::showFor(&w.session(), this); });
}

// ---------------------------------------------------------------------------
// Window arrangement

void MainWindow::tileWindows() {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (w->isVisible() && !w->isMinimized())
            windows << w;
    }
    const QList<QRect> places = tiledGeometries(m_mdiArea->viewport()->rect(), int(windows.size()));
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (windows[i]->isMaximized())
            windows[i]->showNormal();
        windows[i]->setGeometry(places[i]);
    }
}

void MainWindow::cascadeWindows() {
    m_mdiArea->cascadeSubWindows();
}

void MainWindow::arrangeIcons() {
    QList<QMdiSubWindow*> minimised;
    QList<QSize> sizes;
    for (QMdiSubWindow* w : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (w->isMinimized()) {
            minimised << w;
            sizes << w->size();
        }
    }
    const QList<QPoint> places = iconPositions(m_mdiArea->viewport()->rect(), sizes);
    for (qsizetype i = 0; i < minimised.size(); ++i)
        minimised[i]->move(places[i]);
}

// ---------------------------------------------------------------------------
// Help

void MainWindow::showHelp() {
    if (HelpViewer* help = m_windows.helpViewer)
        help->showWindow();
}

void MainWindow::showAbout() {
    if (AboutDialog* about = m_windows.aboutDialog)
        about->exec();
}
