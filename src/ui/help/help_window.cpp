/*
 * Every page request goes through showAddress: the menu commands turn a file name under
 * programFolder, or a web address, into an address with addressFor. A local file is checked with
 * checkRegularFile before the browser sees it, and a refused file is replaced by a text label. The
 * browser is made only when first needed and dropped again when a label takes its place. Moves and
 * resizes restart a single-shot 300 ms timer, so geometrySettled fires once after the last of a
 * burst.
 */
#include "ui/help/help_window.h"

#include "core/support/bounded_file.h"
#include "core/support/program_folder.h"
#include "ui/help/help_browser.h"
#include "ui/help/help_pages.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>

HelpWindow::HelpWindow(QWidget* parent) : QMainWindow(parent, Qt::Window) {
    setObjectName(QStringLiteral("TFrm__Help"));
    setWindowTitle(QStringLiteral("KESTRAVO Flow/Pressure Monitor Help"));
    resize(670, 464);

    auto* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Adds one menu-bar action with the given objectName and connects its triggered signal to a
    // HelpWindow slot; it is called only within this constructor.
    const auto command = [&](const char* name, const QString& caption, auto handler) {
        auto* action = bar->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
    };
    command("UsingProgram1", QStringLiteral("Using Program"), &HelpWindow::showUsingProgram);
    command("QVT1TRZbControllerManual1", QStringLiteral("QVT1TRZb Controller Manual"),
            &HelpWindow::showControllerManual);
    command("KESTRAVOHomePage1", QStringLiteral("KESTRAVO Home Page"), &HelpWindow::showHomePage);
    command("Close1", QStringLiteral("Close"), &HelpWindow::hideWindow);

    // Each move or resize restarts the timer: a drag that moves the window every 10 ms keeps it
    // from firing, and geometrySettled comes 300 ms after the last move.
    m_geometrySettles.setSingleShot(true);
    m_geometrySettles.setInterval(300);
    connect(&m_geometrySettles, &QTimer::timeout, this, &HelpWindow::geometrySettled);
}

QUrl HelpWindow::addressFor(const QString& target) {
    const QUrl web(target);
    if (web.scheme() == QLatin1String("http") || web.scheme() == QLatin1String("https"))
        return web;
    return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
}

void HelpWindow::showUsingProgram() {
    showPage(programFilePath(programFolder, HelpPages::IndexPage));
}

void HelpWindow::showControllerManual() {
    showPage(programFilePath(programFolder, HelpPages::ManualPage));
}

void HelpWindow::showHomePage() {
    showPage(HelpPages::HomePage);
}

void HelpWindow::hideWindow() {
    close();
}

void HelpWindow::bringToFront() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// setCentralWidget deletes whatever central widget was there before, so a refusal label shown
// earlier goes when the browser is made.
HelpBrowser* HelpWindow::ensureBrowser() {
    if (m_browser)
        return m_browser;
    m_browser = new HelpBrowser(this);
    m_browser->setObjectName(QStringLiteral("Browser"));
    // A page that fails to load is not reported with a box: the browser's
    // own error display says what happened.
    connect(m_browser, &QWebEngineView::loadFinished, this,
            [this](bool ok) { emit pageFinished(ok, m_browser->title()); });
    // An empty URL is ignored, so it never replaces the address last reported.
    connect(m_browser, &QWebEngineView::urlChanged, this, [this](const QUrl& address) {
        if (!address.isEmpty())
            setLastAddress(address);
    });
    setCentralWidget(m_browser);
    return m_browser;
}

void HelpWindow::showPage(const QString& target) {
    showAddress(addressFor(target));
}

// Equal addresses are dropped: showAddress recording an address and the browser's urlChanged then
// reporting the same one give a single addressChanged.
void HelpWindow::setLastAddress(const QUrl& address) {
    if (address == m_lastAddress)
        return;
    m_lastAddress = address;
    emit addressChanged(address);
}

void HelpWindow::showInPlaceOfPage(const QString& objectName, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMargin(24);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Whatever showed before goes, the browser too: the page is looked at
    // again when it is asked for next.
    setCentralWidget(label);
    // setCentralWidget has deleted the browser, so the pointer is cleared and ensureBrowser builds
    // a new one for the next page.
    m_browser = nullptr;
}

void HelpWindow::showAddress(const QUrl& address) {
    if (address.isLocalFile()) {
        const QString fileName = address.toLocalFile();
        const BoundedFile page = checkRegularFile(fileName, MaxPageBytes);
        // A refused file still counts as shown: its address is recorded, and pageFinished(false)
        // is posted through a zero timer, so it arrives after showAddress returns, as a browser's
        // loadFinished would.
        if (page.isRefused()) {
            showInPlaceOfPage(QStringLiteral("PageRefused"),
                              QStringLiteral("The help page cannot be shown.\n\n%1: %2.")
                                  .arg(QDir::toNativeSeparators(fileName), page.reason));
            setLastAddress(address);
            QTimer::singleShot(0, this, [this] { emit pageFinished(false, QString()); });
            return;
        }
    }
    HelpBrowser* browser = ensureBrowser();
    browser->stop();
    // Recorded before loading, so lastAddress names the requested page while it loads and if it
    // fails.
    setLastAddress(address);
    browser->load(address);
}

void HelpWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // closed is emitted only when the event was accepted, so a close refused by the base class
    // does not end the viewer.
    if (event->isAccepted())
        emit closed();
}

void HelpWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    m_geometrySettles.start();
}

void HelpWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    m_geometrySettles.start();
}
