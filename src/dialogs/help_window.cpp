#include "dialogs/help_window.h"

#include "dialogs/help_browser.h"
#include "support/bounded_file.h"
#include "support/program_folder.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>

const QString HelpWindow::HomePage = QStringLiteral("https://www.kestravo.example/");
const QString HelpWindow::IndexPage = QStringLiteral("help\\index.mht");
const QString HelpWindow::ManualPage = QStringLiteral("help\\QVT1TRZb_manual.mht");

HelpWindow::HelpWindow(QWidget* parent) : QMainWindow(parent, Qt::Window) {
    setObjectName(QStringLiteral("TFrm__Help"));
    setWindowTitle(QStringLiteral("KESTRAVO Flow/Pressure Monitor Help"));
    resize(670, 464);

    auto* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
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
}

QUrl HelpWindow::addressFor(const QString& target) {
    const QUrl web(target);
    if (web.scheme() == QLatin1String("http") || web.scheme() == QLatin1String("https"))
        return web;
    return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
}

void HelpWindow::showUsingProgram() {
    showPage(programFilePath(ProgramFolder, IndexPage));
}

void HelpWindow::showControllerManual() {
    showPage(programFilePath(ProgramFolder, ManualPage));
}

void HelpWindow::showHomePage() {
    showPage(HomePage);
}

void HelpWindow::hideWindow() {
    close();
}

HelpBrowser* HelpWindow::ensureBrowser() {
    if (m_browser || m_unavailable)
        return m_browser;
    QString error;
    m_browser = createHelpBrowser(this, error);
    if (!m_browser) {
        m_unavailable = showInPlaceOfPage(
            QStringLiteral("BrowserUnavailable"),
            QStringLiteral("The help pages cannot be shown: the help browser could not be "
                           "loaded.\n\n%1")
                .arg(error));
        return nullptr;
    }
    m_browser->widget()->setObjectName(QStringLiteral("Browser"));
    // A page that fails to load is not reported with a box: the browser's
    // own error display says what happened.
    m_browser->setLoadFinishedHandler([this](bool ok) { emit pageFinished(ok); });
    setCentralWidget(m_browser->widget());
    return m_browser;
}

void HelpWindow::showPage(const QString& target) {
    showAddress(addressFor(target));
}

QLabel* HelpWindow::showInPlaceOfPage(const QString& objectName, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMargin(24);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setCentralWidget(label);
    return label;
}

void HelpWindow::showAddress(const QUrl& address) {
    if (address.isLocalFile() && !m_unavailable) {
        const QString fileName = address.toLocalFile();
        const BoundedFile page = checkRegularFile(fileName, MaxPageBytes);
        if (page.isRefused()) {
            // Whatever showed before goes; the page is looked at again when
            // it is asked for next, or the window is shown again.
            releaseBrowser();
            m_lastAddress = address;
            showInPlaceOfPage(QStringLiteral("PageRefused"),
                              QStringLiteral("The help page cannot be shown.\n\n%1: %2.")
                                  .arg(QDir::toNativeSeparators(fileName), page.reason));
            QTimer::singleShot(0, this, [this] { emit pageFinished(false); });
            return;
        }
    }
    HelpBrowser* browser = ensureBrowser();
    m_lastAddress = address;
    if (!browser) {
        // Without a browser every navigation fails, as quietly as a missing
        // page; the window's text says why.
        QTimer::singleShot(0, this, [this] { emit pageFinished(false); });
        return;
    }
    browser->stop();
    browser->navigate(m_lastAddress);
}

void HelpWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Shown again after a close released the browser: a new one shows the
    // page shown last.
    if (!m_browser && !m_unavailable && !m_lastAddress.isEmpty())
        showAddress(m_lastAddress);
}

void HelpWindow::closeEvent(QCloseEvent* event) {
    releaseBrowser();
    QMainWindow::closeEvent(event);
}

// The browser, its profile and the engine's page process go. The engine
// itself stays loaded and running in the program: it cannot be shut down and
// started again in one process.
void HelpWindow::releaseBrowser() {
    if (!m_browser)
        return;
    // The page on screen, which differs from the last navigation asked for
    // once a link in it was followed.
    const QUrl shown = m_browser->address();
    if (!shown.isEmpty())
        m_lastAddress = shown;
    m_browser = nullptr;
    // Hides the browser and deletes it once the event that closed the window
    // has been handled.
    setCentralWidget(nullptr);
}
