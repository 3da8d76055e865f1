#pragma once

#include <QMainWindow>
#include <QUrl>

class HelpBrowser;
class QAction;
class QLabel;

// The help window: the local help pages, the controller manual and the
// maker's home page in an embedded browser. Its menu bar holds four commands
// and no drop-down menus. Closing it only hides it; the main window's Help
// command shows it again with the page it showed last.
//
// The browser is created at the first navigation, loading the web engine's
// module then, so the engine does not start with the program (it would more
// than double the start-up time); until then the window is empty, which is
// how it opens the first time anyway. When the module cannot be loaded the
// window says so in place of the page, and every navigation fails quietly.
//
// Closing the window releases the browser, and with it the engine's page
// process; showing the window again creates a browser for the page shown
// last.
//
// A help page is looked at before the browser is sent to it: a page that is
// not a regular file (a folder, a named pipe, a device), or is larger than
// MaxPageBytes, is not loaded; the window says which file and why in place
// of the page. A missing page is loaded as any other, so the browser's own
// error display shows it.
class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    static const QString HomePage;
    static const QString IndexPage;  // relative to ProgramFolder
    static const QString ManualPage; // relative to ProgramFolder
    // A help page with its pictures inside stays far below this.
    static constexpr qint64 MaxPageBytes = 32 * 1024 * 1024;

    explicit HelpWindow(QWidget* parent = nullptr);

    // The browser; null until the first page is asked for, while the window
    // is closed, and when the browser module could not be loaded.
    HelpBrowser* Browser() const { return m_browser; }
    // The address of the last navigation (empty before the first); once the
    // window is closed, the address of the page it showed last.
    QUrl lastAddress() const { return m_lastAddress; }

    // Turns a file name or a web address into the address the browser gets.
    static QUrl addressFor(const QString& target);

public slots:
    void showUsingProgram();
    void showControllerManual();
    void showHomePage();
    void hideWindow();

signals:
    // Each navigation the browser finished or gave up on (ok false).
    void pageFinished(bool ok);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Stops whatever is loading and shows the page at target.
    void showPage(const QString& target);
    void showAddress(const QUrl& address);
    void releaseBrowser();
    // Shows text in place of the page, without a browser.
    QLabel* showInPlaceOfPage(const QString& objectName, const QString& text);
    HelpBrowser* ensureBrowser();

    HelpBrowser* m_browser = nullptr;
    QLabel* m_unavailable = nullptr; // shown instead when the module is missing
    QUrl m_lastAddress;
};
