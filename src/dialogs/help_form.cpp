#include "dialogs/help_form.h"

#include "support/program_folder.h"

#include <QAction>
#include <QFileInfo>
#include <QMenuBar>
#include <QWebEngineView>

const QString TFrm__Help::HomePage = QStringLiteral("https://www.kestravo.example/");
const QString TFrm__Help::IndexPage = QStringLiteral("help\\index.mht");
const QString TFrm__Help::ManualPage = QStringLiteral("help\\QVT1TRZb_manual.mht");

TFrm__Help::TFrm__Help(QWidget* parent) : QMainWindow(parent, Qt::Window) {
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
    command("UsingProgram1", QStringLiteral("Using Program"), &TFrm__Help::UsingProgram1Click);
    command("QVT1TRZbControllerManual1", QStringLiteral("QVT1TRZb Controller Manual"),
            &TFrm__Help::QVT1TRZbControllerManual1Click);
    command("KESTRAVOHomePage1", QStringLiteral("KESTRAVO Home Page"),
            &TFrm__Help::KESTRAVOHomePage1Click);
    command("Close1", QStringLiteral("Close"), &TFrm__Help::Close1Click);
}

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

QWebEngineView* TFrm__Help::ensureBrowser() {
    if (!m_browser) {
        m_browser = new QWebEngineView(this);
        m_browser->setObjectName(QStringLiteral("Browser"));
        connect(m_browser, &QWebEngineView::loadFinished, this, [this](bool ok) {
            if (!ok)
                BrowserNavigateError();
            emit pageFinished(ok);
        });
        setCentralWidget(m_browser);
    }
    return m_browser;
}

void TFrm__Help::showPage(const QString& target) {
    QWebEngineView* browser = ensureBrowser();
    browser->stop();
    m_lastAddress = addressFor(target);
    browser->load(m_lastAddress);
}

void TFrm__Help::BrowserNavigateError() {
    // A missing help file or an unreachable home page is not reported: the
    // browser's own error display says what happened.
}
