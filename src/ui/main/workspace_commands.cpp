#include "ui/main/main_window.h"

#include "core/files/workspace_file.h"
#include "core/link/modbus_link.h"
#include "core/link/port_error.h"
#include "core/support/error_boundary.h"
#include "core/support/file_chooser.h"
#include "ui/controller/controller_window.h"
#include "ui/main/status_line.h"
#include "ui/main/window_arrangement.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>

// The workspace file: Load Workspace, Save Workspace and Save Workspace As,
// and what they write and rebuild (core/files/workspace_file.h).

namespace {
constexpr Qt::WindowStates MinimisedOrMaximised = Qt::WindowMinimized | Qt::WindowMaximized;

// The widths of the frame the window system puts around a top-level window
// (none before the window is shown, and none off-screen).
QMargins frameMargins(const QWidget& window) {
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

QList<QRect> screenAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}
} // namespace

// ---------------------------------------------------------------------------
// The File menu's commands

void MainWindow::openWorkspace() {
    guarded([this] {
        if (!removeAllControllers())
            return;
        const QString name =
            fileChooser().openFileName(QStringLiteral("Open"), WorkspaceFileFilter,
                                       WorkspaceFileExtension, m_lastOpenedWorkspace);
        if (name.isEmpty())
            return;
        m_lastOpenedWorkspace = name;
        loadWorkspaceFrom(name);
        workspaceFileName = name;
    });
}

void MainWindow::openWorkspaceFile(const QString& fileName) {
    guarded([this, &fileName] {
        if (!removeAllControllers())
            return;
        loadWorkspaceFrom(fileName);
        workspaceFileName = fileName;
    });
}

void MainWindow::saveWorkspace() {
    if (workspaceFileName.isEmpty()) {
        saveWorkspaceAs();
        return;
    }
    guarded([this] { saveWorkspaceTo(workspaceFileName); });
}

void MainWindow::saveWorkspaceAs() {
    guarded([this] {
        const QString name =
            fileChooser().saveFileName(QStringLiteral("Save As"), WorkspaceFileFilter,
                                       WorkspaceFileExtension, m_lastSavedWorkspace);
        if (name.isEmpty())
            return;
        m_lastSavedWorkspace = name;
        // A failed save leaves the remembered name as it was.
        saveWorkspaceTo(name);
        workspaceFileName = name;
    });
}

// ---------------------------------------------------------------------------
// Saving and loading

void MainWindow::saveWorkspaceTo(const QString& fileName) {
    Workspace workspace;
    workspace.mainWindow = placement();
    workspace.portName = m_link->portName();
    workspace.baudIndex = m_link->baudIndex();
    for (const ControllerWindow* w : m_controllerWindows) {
        const QWidget* frame = w->parentWidget();
        QPoint at = frame ? frame->pos() : w->pos();
        // Where the file put it, unless the operator has moved it since.
        if (const auto kept = m_placesShownInstead.constFind(w);
            kept != m_placesShownInstead.cend() && kept->shown == at)
            at = kept->asked;
        const ControllerSession& s = w->session();
        workspace.controllers.append({s.address(), s.config(), at.x(), at.y()});
    }
    saveWorkspaceFile(fileName, workspace);
}

void MainWindow::loadWorkspaceFrom(const QString& fileName) {
    const Workspace workspace = loadWorkspaceFile(
        fileName, placement(), MaxControllers - static_cast<int>(m_controllerWindows.size()));

    applyPlacement(workspace.mainWindow);

    for (const WorkspaceController& c : workspace.controllers) {
        ControllerWindow* w = newControllerWindow();
        ControllerSession& s = w->session();
        s.setAddress(c.modbusAddress);
        s.setConfig(c.config);
        // Shown as a block loaded from the controller is; the window stays
        // disconnected and silent until the operator connects it.
        w->showBlockSetpoint();
        s.setConfigValid(true);
        w->refreshDisplay();
        if (QWidget* frame = w->parentWidget())
            placeLoadedWindow(w, *frame, QPoint(c.left, c.top));
    }
    if (workspace.controllersLeftOut > 0)
        showWorkspaceFullWarning();

    // The port box and the windows' titles follow the link's port name even
    // when reopening under the new name fails (the name is taken first). A
    // name the system does not list (a /dev/serial/by-id path, a
    // pseudo-terminal) joins the box, as one named on the command line does.
    struct FollowPortName {
        MainWindow* window;
        ~FollowPortName() {
            const QString name = window->m_link->portName();
            if (window->m_portBox->findText(name, Qt::MatchFixedString) < 0)
                window->m_portBox->addItem(name);
            window->showPortInUse();
        }
    } follow{this};
    try {
        m_link->setPortName(workspace.portName);
    } catch (const PortError&) {
        // The port was closed to reopen it under the new name, and did not
        // reopen: the load stops here and the baud rate is not applied.
        m_statusLine->setPanelText(StatusLine::ConnectionPanel, StatusLine::ConnectionError);
        throw;
    }
    m_link->setBaudIndex(workspace.baudIndex);
}

// ---------------------------------------------------------------------------
// The main window's geometry

MainWindowPlacement MainWindow::placement() const {
    MainWindowPlacement p;
    const Qt::WindowStates states = windowState();
    p.state = states & Qt::WindowMinimized   ? WindowState::Minimised
              : states & Qt::WindowMaximized ? WindowState::Maximised
                                             : WindowState::Normal;
    // A minimised or maximised window keeps the frame it returns to: that is
    // the one stored, and the state on top of it.
    QRect frame = frameGeometry();
    if (states & MinimisedOrMaximised && normalGeometry().isValid())
        frame = normalGeometry().marginsAdded(frameMargins(*this));
    // A frame from a workspace that had to be shown smaller or elsewhere is
    // stored as the file gave it while the window stays where it was shown.
    if (m_frameShownInstead && m_frameShownInstead->shown == frame) {
        const MainWindowPlacement& asked = m_frameShownInstead->asked;
        p.left = asked.left;
        p.top = asked.top;
        p.width = asked.width;
        p.height = asked.height;
        return p;
    }
    p.left = frame.left();
    p.top = frame.top();
    p.width = frame.width();
    p.height = frame.height();
    return p;
}

void MainWindow::applyPlacement(const MainWindowPlacement& p) {
    // The frame is placed in the normal state, so that a window that is then
    // minimised or maximised returns to it.
    if (windowState() & MinimisedOrMaximised)
        setWindowState(windowState() & ~MinimisedOrMaximised);
    // Shown where the operator can reach it: no larger than the screen's
    // available area and with its title bar on it. A frame saved on a larger
    // or a second monitor comes onto this screen. The file's frame is kept
    // for the next save.
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect frame = reachableFrame(p.left, p.top, p.width, p.height, screenAreas(),
                                       primary ? primary->availableGeometry() : QRect());
    m_frameShownInstead.reset();
    if (frame.left() != p.left || frame.top() != p.top || frame.width() != p.width ||
        frame.height() != p.height)
        m_frameShownInstead = FrameShownInstead{p, frame};
    move(frame.topLeft());
    const QMargins margins = frameMargins(*this);
    resize(frame.width() - margins.left() - margins.right(),
           frame.height() - margins.top() - margins.bottom());
    if (m_frameShownInstead)
        m_frameShownInstead->shown = frameGeometry();
    switch (p.state) {
    case WindowState::Normal:
        break;
    case WindowState::Minimised:
        setWindowState(windowState() | Qt::WindowMinimized);
        break;
    case WindowState::Maximised:
        setWindowState(windowState() | Qt::WindowMaximized);
        break;
    }
}

void MainWindow::placeLoadedWindow(ControllerWindow* w, QWidget& frame, const QPoint& asked) {
    // Where the operator can reach it in the client area as it is now; the
    // file's place is kept for the next save.
    const QPoint at =
        reachablePlace(asked.x(), asked.y(), frame.size(), m_mdiArea->viewport()->size());
    frame.move(at);
    if (at != asked)
        m_placesShownInstead.insert(w, {asked, frame.pos()});
}
