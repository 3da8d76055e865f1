// The kestravo-help-browser module: the help window's browser on the web
// engine. It is loaded by the program at the first help page it shows.
#include "dialogs/help_browser.h"
#include "dialogs/help_links.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>

namespace {
// A page that follows the help archives' links to the archives on this
// computer instead of the address they declare.
class HelpPage final : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& address, NavigationType type,
                                 bool isMainFrame) override {
        if (type == NavigationTypeLinkClicked && isMainFrame) {
            const QUrl local = localHelpLink(address, url());
            if (!local.isEmpty()) {
                // Loaded after this request is refused, not inside it.
                QMetaObject::invokeMethod(
                    this, [this, local] { load(local); }, Qt::QueuedConnection);
                return false;
            }
        }
        return QWebEnginePage::acceptNavigationRequest(address, type, isMainFrame);
    }
};

// The browser has a profile of its own, kept in memory only as the engine's
// default profile is, and deleted with the browser: its caches and storage go
// with it, where the default profile would keep them until the program ends.
// The engine's page process for the browser ends as the page goes.
class WebHelpBrowser final : public QWebEngineView, public HelpBrowser {
public:
    explicit WebHelpBrowser(QWidget* parent)
        : QWebEngineView(parent), m_profile(std::make_unique<QWebEngineProfile>()),
          m_page(new HelpPage(m_profile.get(), this)) {
        setPage(m_page);
        connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
            if (m_loadFinished)
                m_loadFinished(ok);
        });
    }
    // A page must go before its profile.
    ~WebHelpBrowser() override { delete m_page; }

    QWidget* widget() override { return this; }
    void stop() override { QWebEngineView::stop(); }
    void navigate(const QUrl& address) override { load(address); }
    QString title() const override { return QWebEngineView::title(); }
    QUrl address() const override { return url(); }
    void setLoadFinishedHandler(std::function<void(bool)> handler) override {
        m_loadFinished = std::move(handler);
    }

private:
    std::unique_ptr<QWebEngineProfile> m_profile;
    QWebEnginePage* m_page;
    std::function<void(bool)> m_loadFinished;
};
} // namespace

extern "C" Q_DECL_EXPORT HelpBrowser* kestravoCreateHelpBrowserV2(QWidget* parent) {
    return new WebHelpBrowser(parent);
}
