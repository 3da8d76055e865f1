/*
 * Builds the main window's menu bar, its three tool bars and the serial port box through two
 * helpers, menuItem and toolButton, which name each control, set its hints and wire its click to a
 * MainWindow member through guarded. The menus and bars are built first; collectCommandControls
 * then finds the governed controls by these objectNames through action() and findChild, so
 * renaming a control here detaches it from its enabling rule. Only the item pointers the window
 * keeps or chains on (checkable items, icons, the line monitor item) are used from the return
 * values.
 */
#include "ui/main/main_window.h"

#include "core/link/port_list.h"
#include "core/support/error_boundary.h"
#include "ui/widgets/tool_icons.h"

#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

// The menus and the three tool bars of the main window. Every command is a
// menu item, a tool button or both; their objectNames are what the enabling
// rules (command_states.h) name. Every command runs inside the error
// boundary: a port or file error ends it and goes to the error box.

QAction* MainWindow::menuItem(QMenu* menu, const char* name, const QString& caption,
                              const QString& hint, void (MainWindow::*handler)()) {
    // addAction appends, so items appear in the order of the calls below.
    auto* item = menu->addAction(caption);
    // This name is what action() and collectCommandControls look up; two items with one name would
    // leave the second unreachable by name.
    item->setObjectName(QLatin1String(name));
    // The hint reaches the status bar through MainWindow::event and showHint, which keeps only the
    // text after a '|'; menu hints carry none, so they show whole.
    item->setStatusTip(hint);
    // With a null handler the item gets no connection; the lambda copies this and the member
    // pointer, so each item calls its own handler.
    if (handler)
        connect(item, &QAction::triggered, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    // Returned so callers can make the item checkable or keep it.
    return item;
}

// The sub menus appear on the menu bar in the order they are created here.
void MainWindow::createMenus() {
    // Separators are named too, like every other item.
    const auto separator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QLatin1String(name));
    };
    // Both the menu and its entry on the bar get names: "FileSubMenu" gives the menu action
    // "FileSubMenuItem".
    const auto subMenu = [this](const char* name, const QString& caption) {
        auto* menu = menuBar()->addMenu(caption);
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Item"));
        return menu;
    };
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* file = subMenu("FileSubMenu", QStringLiteral("&File"));
    // The enabling rules are recomputed each time the menu opens, so its items match the state at
    // that moment instead of waiting for the one-second command state timer.
    connect(file, &QMenu::aboutToShow, this, &MainWindow::updateCommandStates);
    menuItem(file, "FileNewItem", QStringLiteral("&New Workspace"),
             QStringLiteral("Create a new workspace"), &MainWindow::newWorkspace);
    menuItem(file, "FileOpenItem", QStringLiteral("&Load Workspace..."),
             QStringLiteral("Open an existing workspace file"), &MainWindow::openWorkspace);
    menuItem(file, "FileSaveItem", QStringLiteral("&Save Workspace"),
             QStringLiteral("Save current workspace"), &MainWindow::saveWorkspace);
    menuItem(file, "FileSaveAsItem", QStringLiteral("Save Workspace &As..."),
             QStringLiteral("Save current workspace under a new name"),
             &MainWindow::saveWorkspaceAs);
    separator(file, "N1");
    menuItem(file, "DumpFileSettings1", QStringLiteral("Dump File Settings..."), {},
             &MainWindow::editDumpSettings);
    separator(file, "N8");
    // Goes through close(), so closeEvent still asks before quitting when controller windows are
    // open.
    menuItem(file, "FileExitItem", QStringLiteral("E&xit"), QStringLiteral("Exit this application"),
             &MainWindow::exitProgram);

    QMenu* controllers = subMenu("ControllersSubMenu", QStringLiteral("&Controllers"));
    // Same refresh on opening as the File menu.
    connect(controllers, &QMenu::aboutToShow, this, &MainWindow::updateCommandStates);
    menuItem(controllers, "Add1", QStringLiteral("&Add..."),
             QStringLiteral("Add new controller to workspace"), &MainWindow::addController);
    menuItem(controllers, "Delete1", QStringLiteral("&Delete..."), {},
             &MainWindow::deleteActiveController);
    separator(controllers, "N6");
    menuItem(controllers, "SearchNetwork1", QStringLiteral("&Find Active Controllers ..."), {},
             &MainWindow::findControllers);
    separator(controllers, "N2");
    // The handler flips the active window's own flag; updateCommandStates sets this check mark
    // from that window while the port is open.
    menuItem(controllers, "ConnecttoTarget1", QStringLiteral("Connect to Target"), {},
             &MainWindow::toggleConnectToTarget)
        ->setCheckable(true);
    // Only windows not yet connected to their target are touched; each is set to send its
    // configuration on connecting.
    menuItem(controllers, "ConnecttoallSENDConfiguration1",
             QStringLiteral("Connect to All (SEND Config)"), {},
             &MainWindow::connectAllSendingConfiguration);
    // As above, but each window loads the controller's configuration on connecting.
    menuItem(controllers, "ConnecttoallLOADConfig1", QStringLiteral("Connect to All (LOAD Config)"),
             {}, &MainWindow::connectAllLoadingConfiguration);
    separator(controllers, "N5");
    menuItem(controllers, "CONFIG1", QStringLiteral("CONFIG"), {},
             &MainWindow::editActiveConfiguration);
    menuItem(controllers, "LOAD1", QStringLiteral("LOAD"), {},
             &MainWindow::loadActiveConfiguration);
    menuItem(controllers, "SEND1", QStringLiteral("SEND"), {},
             &MainWindow::sendActiveConfiguration);
    menuItem(controllers, "STOP1", QStringLiteral("STOP"), {}, &MainWindow::stopActiveController);
    menuItem(controllers, "RUN1", QStringLiteral("RUN"), {}, &MainWindow::runActiveController);
    menuItem(controllers, "ProgramSequence1", QStringLiteral("SEQUENCE PROGRAMMING ..."), {},
             &MainWindow::editActiveSequence);
    separator(controllers, "N7");
    // Reaches only windows connected to their target; when there are none a hint says so.
    menuItem(controllers, "STOPALL1", QStringLiteral("STOP ALL"), {},
             &MainWindow::stopAllControllers);
    menuItem(controllers, "RUNALL1", QStringLiteral("RUN ALL"), {}, &MainWindow::runAllControllers);
    separator(controllers, "N9");
    // The check mark toggles on each click before the handler runs.
    menuItem(controllers, "StandardFlow1", QStringLiteral("Standard Flow"), {},
             &MainWindow::toggleStandardFlowUnits)
        ->setCheckable(true);

    QMenu* connection = subMenu("ConnectionSubMenu", QStringLiteral("&Serial Port"));
    // Same refresh on opening as the File menu.
    connect(connection, &QMenu::aboutToShow, this, &MainWindow::updateCommandStates);
    menuItem(connection, "Connect1", QStringLiteral("&Connect..."),
             QStringLiteral("Connect Selected Port"), &MainWindow::connectPort);
    menuItem(connection, "Disconnect1", QStringLiteral("&Disconnect"),
             QStringLiteral("Disconnect Selected Port"), &MainWindow::disconnectPort);
    separator(connection, "N4");
    // Opens the serial port parameters.
    menuItem(connection, "Parameters1", QStringLiteral("&Parameters..."), {},
             &MainWindow::editPortParameters);

    // The views of the line and of the process, beyond the controllers' own
    // windows.
    QMenu* view = subMenu("ViewMenu", QStringLiteral("&View"));
    // Same refresh on opening as the File menu.
    connect(view, &QMenu::aboutToShow, this, &MainWindow::updateCommandStates);
    // Kept so the dock's visibility signal can put the check mark right when the dock is closed by
    // its own button.
    m_lineMonitorItem = menuItem(view, "LineMonitorItem", QStringLiteral("Line Monitor"),
                                 QStringLiteral("Show the frames on the line and the failures "
                                                "of each address"),
                                 &MainWindow::toggleLineMonitor);
    // toggleLineMonitor reads this check mark after Qt has flipped it, so it must stay checkable.
    m_lineMonitorItem->setCheckable(true);
    menuItem(view, "ActiveTrendItem", QStringLiteral("Trend of Active Controller"),
             QStringLiteral("Plot the setpoint and the measured value of the active controller"),
             &MainWindow::showActiveTrend);

    QMenu* window = subMenu("WindowMenu", QStringLiteral("&Window"));
    menuItem(window, "WindowTileItem", QStringLiteral("&Tile"), QStringLiteral("Tile all windows"),
             &MainWindow::tileWindows);
    menuItem(window, "WindowCascadeItem", QStringLiteral("&Cascade"),
             QStringLiteral("Cascade all windows"), &MainWindow::cascadeWindows);
    menuItem(window, "WindowArrangeItem", QStringLiteral("&Arrange All"),
             QStringLiteral("Arrange minimized windows"), &MainWindow::arrangeIcons);

    QMenu* help = subMenu("HelpMenu", QStringLiteral("&Help"));
    menuItem(help, "HelpContentsItem", QStringLiteral("Using Program"),
             QStringLiteral("Display the help contents screen"), &MainWindow::showHelp);
    separator(help, "N3");
    menuItem(help, "HelpAboutItem", QStringLiteral("&About..."),
             QStringLiteral("Show program information"), &MainWindow::showAbout);
}

// Same naming and guarded wiring as menuItem, but for a button placed on a tool bar.
QToolButton* MainWindow::toolButton(QToolBar* bar, const char* name, const QString& hint,
                                    void (MainWindow::*handler)()) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    // Of "short|long", the short part is the tool tip and the long part goes
    // to the status bar.
    const qsizetype split = hint.indexOf(QLatin1Char('|'));
    // "Stop All Controllers|Stop All Controllers" gives the tip "Stop All Controllers"; a hint
    // without '|' serves whole for both.
    button->setToolTip(split < 0 ? hint : hint.left(split));
    button->setStatusTip(split < 0 ? hint : hint.mid(split + 1));
    // Flat until hovered.
    button->setAutoRaise(true);
    // Buttons react to clicked, menu items to triggered; both end in the same guarded call.
    connect(button, &QToolButton::clicked, this,
            [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    // The action addWidget returns is not kept; the button itself is returned.
    bar->addWidget(button);
    return button;
}

void MainWindow::createToolBars() {
    using namespace ToolIcons;
    // addToolBar places the bars in creation order; all share 24 by 24 icons.
    const auto newBar = [this](const char* name, const QString& title) {
        auto* bar = addToolBar(title);
        bar->setObjectName(QLatin1String(name));
        bar->setIconSize(QSize(24, 24));
        return bar;
    };

    QToolBar* files = newBar("ToolBar1", QStringLiteral("Workspace"));
    toolButton(files, "SBNew", QStringLiteral("New|New"), &MainWindow::newWorkspace)
        ->setIcon(icon(NewWorkspace));
    toolButton(files, "SBLoad", QStringLiteral("Open|Open"), &MainWindow::openWorkspace)
        ->setIcon(icon(OpenWorkspace));
    toolButton(files, "SBSave", QStringLiteral("Save|Save"), &MainWindow::saveWorkspace)
        ->setIcon(icon(SaveWorkspace));
    files->addSeparator();
    toolButton(files, "SpeedButton4", QStringLiteral("Exit|Exit"), &MainWindow::exitProgram)
        ->setIcon(icon(Exit));
    files->addSeparator();
    toolButton(files, "SpeedButton5", QStringLiteral("Tile|Tile"), &MainWindow::tileWindows)
        ->setIcon(icon(Tile));

    QToolBar* controllers = newBar("ToolBar2", QStringLiteral("Controllers"));
    toolButton(controllers, "SpeedButton7",
               QStringLiteral("Add Controller Frame|Add Controller Frame"),
               &MainWindow::addController)
        ->setIcon(icon(AddController));
    toolButton(controllers, "SBDelete",
               QStringLiteral("Delete Controller Frame|Delete Controller Frame"),
               &MainWindow::deleteActiveController)
        ->setIcon(icon(DeleteController));
    controllers->addSeparator();
    toolButton(controllers, "SBSearch", QStringLiteral("Search Network|Search Network"),
               &MainWindow::findControllers)
        ->setIcon(icon(Search));
    controllers->addSeparator();
    // Unlike its menu item, this button is not checkable, so it shows no connected state.
    toolButton(controllers, "SBConToTarget", QStringLiteral("Connect To Target|Connect To Target"),
               &MainWindow::toggleConnectToTarget)
        ->setIcon(icon(ConnectToTarget));
    controllers->addSeparator();

    // STOP ALL and RUN ALL are captions, not glyphs: bold narrow type in
    // blue and red.
    const auto captionButton = [&](const char* name, const QString& caption, const QString& hint,
                                   const QColor& colour, void (MainWindow::*handler)()) {
        // Built on the controllers bar captured by reference, after the separator just added.
        QToolButton* button = toolButton(controllers, name, hint, handler);
        button->setText(caption);
        // Text only, so the caption stands where an icon would.
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        QFont font(QStringLiteral("Liberation Sans Narrow"));
        // The first of these families found on the system is used.
        font.setFamilies({QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial Narrow"),
                          QStringLiteral("DejaVu Sans Condensed")});
        // Asks for a condensed width as well, for families that offer one.
        font.setStretch(QFont::Condensed);
        font.setBold(true);
        // Fifteen percent above the button's default size: a 9 pt default gives 10.35 pt.
        font.setPointSizeF(button->font().pointSizeF() * 1.15);
        button->setFont(font);
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, colour);
        // A disabled caption keeps its hue at 170 percent lightness instead of the style's grey,
        // so pale blue and pale red still tell STOP from RUN.
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, colour.lighter(170));
        button->setPalette(palette);
        // Keeps the bold caption from being clipped.
        button->setMinimumSize(64, 30);
    };
    captionButton("SBStopAll", QStringLiteral("STOP ALL"),
                  QStringLiteral("Stop All Controllers|Stop All Controllers"), Qt::blue,
                  &MainWindow::stopAllControllers);
    captionButton("SBRunAll", QStringLiteral("RUN ALL"),
                  QStringLiteral("Run All Controllers|Run All Controllers"), Qt::red,
                  &MainWindow::runAllControllers);

    QToolBar* port = newBar("ToolBar3", QStringLiteral("Serial Port"));
    m_portBox = new QComboBox(port);
    m_portBox->setObjectName(QStringLiteral("CBSelectCom"));
    m_portBox->setToolTip(QStringLiteral("Serial port"));
    // At least ten characters wide, growing to the longest port name.
    m_portBox->setMinimumContentsLength(10);
    m_portBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The port list is taken once, when the window is created.
    m_portBox->addItems(availablePortNames());
    // activated fires only on a user's choice, so setting the index from code does not call
    // choosePortFromBox.
    connect(m_portBox, &QComboBox::activated, this,
            [this](int index) { guarded([this, index] { choosePortFromBox(index); }); });
    port->addWidget(m_portBox);
    port->addSeparator();
    // Same command as the Connect... menu item.
    toolButton(port, "SBComConnect", QStringLiteral("Connect Selected Port|Connect Selected Port"),
               &MainWindow::connectPort)
        ->setIcon(icon(PortConnect));
    toolButton(port, "SBComDisconnect",
               QStringLiteral("Disconnect Selected Port|Disconnect Selected Port"),
               &MainWindow::disconnectPort)
        ->setIcon(icon(PortDisconnect));

    // Until the first refresh of the command states these start disabled;
    // the rest enabled.
    for (const char* name :
         {"SBNew", "SBSave", "SBDelete", "SBSearch", "SBConToTarget", "SBComDisconnect"})
        findChild<QToolButton*>(QLatin1String(name))->setEnabled(false);
}

// findChild searches all descendants, so actions inside menus are found; it gives null when no
// QAction has the name, which is what lets collectCommandControls fall back to tool buttons.
QAction* MainWindow::action(const char* name) const {
    return findChild<QAction*>(QLatin1String(name));
}
