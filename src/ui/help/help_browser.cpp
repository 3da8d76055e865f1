#include "ui/help/help_browser.h"

#include "ui/help/help_links.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>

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
} // namespace

HelpBrowser::HelpBrowser(QWidget* parent)
    : QWebEngineView(parent), m_profile(std::make_unique<QWebEngineProfile>()),
      m_page(new HelpPage(m_profile.get(), this)) {
    setPage(m_page);
}

// A page must go before its profile.
HelpBrowser::~HelpBrowser() {
    delete m_page;
}
