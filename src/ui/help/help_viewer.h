#pragma once

#include "ui/help/help_viewer_channel.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QUrl>

// The help window as the program has it: the help viewer, kestravo-help, a
// program of its own that shows the window (ui/help/help_window.h) and is
// the only one to run the web engine. The engine's memory goes with the
// viewer when the window closes, and a fault in the engine ends the viewer,
// never the program.
//
// The viewer is started by the help command and ends when its window is
// closed; the next help command starts it again at the page it showed last
// and where the window last was, so to the operator the window was only
// hidden. A viewer that cannot be started, ends as it starts or ends while
// its window is open without having been asked to is reported in the general
// error box with the reason, and the program goes on; the next help command
// starts a new viewer.
//
// The viewer is looked for at KESTRAVO_HELP_VIEWER when that is set (and
// then only there), else beside the program.
class HelpViewer : public QObject {
    Q_OBJECT
public:
    explicit HelpViewer(QObject* parent = nullptr);
    // Ends a running viewer.
    ~HelpViewer() override;

    // The help command: a window not open is opened at the page shown last,
    // where it last was (the first time empty, as the operator has picked no
    // page yet); an open one is brought to the front.
    void showWindow();
    // Shows the page at address in the help window, opening it if needed.
    void showPage(const QUrl& address);
    // Closes the help window, which ends the viewer.
    void closeWindow();

    // Whether a viewer process runs (it may still be starting or ending).
    bool isRunning() const { return m_process != nullptr; }
    // The running viewer's process id, 0 when none runs.
    qint64 processId() const;
    // The page the help window showed last, empty before the first.
    QUrl lastAddress() const { return m_lastAddress; }
    // Where the help window was last (QWidget::saveGeometry()), empty before
    // it was first shown.
    QByteArray lastGeometry() const { return m_lastGeometry; }

    // The viewer's file.
    static QString viewerFile();

signals:
    // The viewer has shown its window.
    void windowShown();
    // A navigation in the window ended (ok false when it failed), with the
    // title of the page shown.
    void pageFinished(bool ok, const QString& title);
    // The viewer ended after its window was closed.
    void windowClosed();
    // The viewer failed as reported to the operator.
    void viewerFailed(const QString& reason);

private:
    void start();
    void send(const HelpMessage& command);
    void readReports();
    void readDiagnostics();
    void takeReport(const HelpMessage& report);
    void processEnded(int exitCode, QProcess::ExitStatus status);
    void processFailedToStart();
    void forgetProcess();
    void fail(const QString& reason);
    // The reason with the last lines the viewer wrote on its error output.
    QString withLastOutput(const QString& reason) const;

    QProcess* m_process = nullptr;
    bool m_shown = false;   // it reported its window shown
    bool m_closing = false; // its window closed, or it was asked to close
    bool m_reopen = false;  // to be started again once it has ended
    HelpLineBuffer m_reports;
    QByteArray m_lastOutput; // the end of what it wrote on its error output since it
                             // started or, once shown, since then
    QUrl m_lastAddress;
    QByteArray m_lastGeometry;
};
