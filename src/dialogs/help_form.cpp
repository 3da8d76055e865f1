/*
 * A help window whose menu bar holds four commands: the local help index, the controller manual, a
 * web home page, and Close. Each page command passes a file name or web address to showPage.
 * showPage turns it into a URL with addressFor, gets the browser from ensureBrowser and sends the
 * browser there. The browser module is loaded only at the first page asked for. When it cannot be
 * loaded, a label takes the page's place and every later navigation ends with BrowserNavigateError
 * and pageFinished(false), as the browser's own failures do.
 */
#include "dialogs/help_form.h"

#include "dialogs/help_browser.h"
#include "support/program_folder.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>

const QString TFrm__Help::HomePage = QStringLiteral("https://www.kestravo.example/");
const QString TFrm__Help::IndexPage = QStringLiteral("help\\index.mht");
const QString TFrm__Help::ManualPage = QStringLiteral("help\\QVT1TRZb_manual.mht");

TFrm__Help::TFrm__Help(QWidget* parent) : QMainWindow(parent, Qt::Window) {
    setObjectName(QStringLiteral("TFrm__Help"));
    setWindowTitle(QStringLiteral("KESTRAVO Flow/Pressure Monitor Help"));
    resize(670, 464);

    auto* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Adds one action to the menu bar, names it, and connects its triggered signal to the given
    // member slot of this window.
    const auto command = [&](const char* name, const QString& caption, auto handler) {
        auto* action = bar->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
    };
    command("UsingProgram1", QStringLiteral("Using Program"), &TFrm__Help::UsingProgram1Click);
    command("QVT1TRZbControllerManual1", QStringLiteral("QVT1TRZb Controller Manual"),
            &TFrm__Help::QVT1TRZbControllerManual1Click);
    command("KESTRAVOHomePage1", QStringLiteral("KESTRAVO Home Page"),
            &TFrm__Help::KESTRAVOHomePage1Click);
    command("Close1", QStringLiteral("Close"), &TFrm__Help::Close1Click);
}

// Only http and https count as web addresses. Anything else, including a drive-letter path whose
// letter QUrl reads as a scheme, is taken as a file name. A relative name is made absolute against
// the current working directory.
QUrl TFrm__Help::addressFor(const QString& target) {
    const QUrl web(target);
    if (web.scheme() == QLatin1String("http") || web.scheme() == QLatin1String("https"))
        return web;
    return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
}

void TFrm__Help::UsingProgram1Click() {
    showPage(programFilePath(ProgramFolder, IndexPage));
}

void TFrm__Help::QVT1TRZbControllerManual1Click() {
    showPage(programFilePath(ProgramFolder, ManualPage));
}

void TFrm__Help::KESTRAVOHomePage1Click() {
    showPage(HomePage);
}

void TFrm__Help::Close1Click() {
    close();
}

// Tries to create the browser only while neither m_browser nor m_unavailable is set. So after one
// failure the label stays and the module is not looked for again. On success the browser's widget
// becomes the central widget and is owned by the window from then on.
HelpBrowser* TFrm__Help::ensureBrowser() {
    if (m_browser || m_unavailable)
        return m_browser;
    QString error;
    m_browser = createHelpBrowser(this, error);
    if (!m_browser) {
        m_unavailable = new QLabel(
            QStringLiteral("The help pages cannot be shown: the help browser could not be "
                           "loaded.\n\n%1")
                .arg(error),
            this);
        m_unavailable->setObjectName(QStringLiteral("BrowserUnavailable"));
        m_unavailable->setAlignment(Qt::AlignCenter);
        m_unavailable->setWordWrap(true);
        m_unavailable->setMargin(24);
        setCentralWidget(m_unavailable);
        return nullptr;
    }
    m_browser->widget()->setObjectName(QStringLiteral("Browser"));
    // Every finished navigation reaches pageFinished; a failed one passes through
    // BrowserNavigateError first.
    m_browser->setLoadFinishedHandler([this](bool ok) {
        if (!ok)
            BrowserNavigateError();
        emit pageFinished(ok);
    });
    setCentralWidget(m_browser->widget());
    return m_browser;
}

void TFrm__Help::showPage(const QString& target) {
    HelpBrowser* browser = ensureBrowser();
    // Recorded even when there is no browser, so lastAddress always names the page asked for last.
    m_lastAddress = addressFor(target);
    if (!browser) {
        // Without a browser every navigation fails, as quietly as a missing
        // page; the window's text says why.
        QTimer::singleShot(0, this, [this] {
            BrowserNavigateError();
            emit pageFinished(false);
        });
        return;
    }
    // Stopping first ends any load still running before the new navigation starts.
    browser->stop();
    browser->navigate(m_lastAddress);
}

// Runs for each failed navigation, both from the browser's handler and from the path without a
// browser, before pageFinished(false).
void TFrm__Help::BrowserNavigateError() {
    // A missing help file or an unreachable home page is not reported: the
    // browser's own error display says what happened.
}
