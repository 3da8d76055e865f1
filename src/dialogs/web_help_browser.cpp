// The kestravo-help-browser module: the help window's browser on the web
// engine. It is loaded by the program at the first help page it shows.
#include "dialogs/help_browser.h"

#include <QWebEngineView>

namespace {
class WebHelpBrowser final : public QWebEngineView, public HelpBrowser {
public:
    explicit WebHelpBrowser(QWidget* parent) : QWebEngineView(parent) {
        connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
            if (m_loadFinished)
                m_loadFinished(ok);
        });
    }

    QWidget* widget() override { return this; }
    void stop() override { QWebEngineView::stop(); }
    void navigate(const QUrl& address) override { load(address); }
    QString title() const override { return QWebEngineView::title(); }
    void setLoadFinishedHandler(std::function<void(bool)> handler) override {
        m_loadFinished = std::move(handler);
    }

private:
    std::function<void(bool)> m_loadFinished;
};
} // namespace

extern "C" Q_DECL_EXPORT HelpBrowser* kestravoCreateHelpBrowserV1(QWidget* parent) {
    return new WebHelpBrowser(parent);
}
