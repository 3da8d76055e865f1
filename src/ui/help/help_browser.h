#pragma once

#include <QWebEngineView>

#include <memory>

class QWebEngineProfile;

// The help window's browser, on the web engine. Its page follows the help
// archives' links to the archives on this computer (ui/help/help_links.h).
// It has a profile of its own, kept in memory only, so the viewer writes
// nothing of its caches or storage to the disk.
class HelpBrowser final : public QWebEngineView {
public:
    explicit HelpBrowser(QWidget* parent = nullptr);
    ~HelpBrowser() override;

private:
    std::unique_ptr<QWebEngineProfile> m_profile;
    QWebEnginePage* m_page;
};
