#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// The browser inside the help window. The web engine behind it is large
// (loading it takes longer than starting the whole program), so it lives in
// a module of its own, kestravo-help-browser, which the program loads at the
// first help page it shows. Only this interface crosses into the module.
class HelpBrowser {
public:
    virtual ~HelpBrowser() = default;

    // The browser's widget; its parent owns it (and through it this object).
    virtual QWidget* widget() = 0;
    // Stops whatever is loading.
    virtual void stop() = 0;
    virtual void navigate(const QUrl& address) = 0;
    // The title of the page shown (empty while none is).
    virtual QString title() const = 0;
    // The address of the page shown, or of the one loading (empty while none
    // is); a link followed in a page changes it.
    virtual QUrl address() const = 0;
    // Called once at the end of each navigation; ok is false when it failed.
    virtual void setLoadFinishedHandler(std::function<void(bool ok)> handler) = 0;
};

// The module's one entry point. The name carries the interface's version: a
// module built against another version of HelpBrowser is not loaded.
#define KESTRAVO_HELP_BROWSER_ENTRY "kestravoCreateHelpBrowserV2"
using CreateHelpBrowserFunction = HelpBrowser* (*)(QWidget* parent);

// Loads the module (once) and creates a browser under parent. On failure it
// returns null and says why in error. The module is looked for, in order: at
// KESTRAVO_HELP_BROWSER when that is set (and then only there), beside the
// program, and in the folder it is installed to, found from the program's
// own folder.
HelpBrowser* createHelpBrowser(QWidget* parent, QString& error);
