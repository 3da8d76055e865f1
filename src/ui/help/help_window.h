#pragma once

#include <QMainWindow>
#include <QTimer>
#include <QUrl>

class HelpBrowser;
class QLabel;

// The help window, in the help viewer (kestravo-help): the local help pages,
// the controller manual and the maker's home page in a browser on the web
// engine. Its menu bar holds four commands and no drop-down menus. Closing
// the window ends the viewer; the program starts it again at the page shown
// last, where the window last was (ui/help/help_viewer.h).
//
// The browser is created at the first page asked for, so a window opened
// without a page starts no part of the engine.
//
// A help page is looked at before the browser is sent to it: a page that is
// not a regular file (a folder, a named pipe, a device), or is larger than
// MaxPageBytes, is not loaded; the window says which file and why in place
// of the page. A missing page is loaded as any other, so the browser's own
// error display shows it.
class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    // A help page with its pictures inside stays far below this.
    static constexpr qint64 MaxPageBytes = 32 * 1024 * 1024;

    explicit HelpWindow(QWidget* parent = nullptr);

    // The browser; null until the first page is asked for.
    HelpBrowser* browser() const { return m_browser; }
    // The address of the page shown, or asked for last (empty before the
    // first); a link followed in a page changes it.
    QUrl lastAddress() const { return m_lastAddress; }

    // Turns a file name or a web address into the address the browser gets.
    static QUrl addressFor(const QString& target);

    // Stops whatever is loading and shows the page at address.
    void showAddress(const QUrl& address);
    // Shows the window, in front of the others and with the focus.
    void bringToFront();

public slots:
    void showUsingProgram();
    void showControllerManual();
    void showHomePage();
    void hideWindow();

signals:
    // The page shown changed: a command, a link followed, a page refused.
    void addressChanged(const QUrl& address);
    // Each navigation the browser finished or gave up on (ok false), with
    // the title of the page then shown.
    void pageFinished(bool ok, const QString& title);
    // The window stopped moving or changing its size.
    void geometrySettled();
    // The operator closed the window (its Close command or the frame's
    // close button alike).
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPage(const QString& target);
    void setLastAddress(const QUrl& address);
    // Shows text in place of the page, without a browser.
    void showInPlaceOfPage(const QString& objectName, const QString& text);
    HelpBrowser* ensureBrowser();

    HelpBrowser* m_browser = nullptr;
    QUrl m_lastAddress;
    QTimer m_geometrySettles;
};
