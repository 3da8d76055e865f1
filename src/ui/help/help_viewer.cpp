/*
 * Runs the help viewer as a child process and talks to it in text lines: commands go to its
 * standard input, its reports come from its standard output, and its error output is passed on to
 * the program's. m_process is null whenever no viewer runs. start creates it and forgetProcess
 * drops it, and m_shown, m_closing and m_reopen follow one run. The last page and window geometry
 * reported are kept across runs and handed to the next start as arguments. Failures go through
 * fail, which reports them and emits viewerFailed.
 */
#include "ui/help/help_viewer.h"

#include "core/support/error_boundary.h"
#include "core/support/program_folder.h"
#include "ui/help/help_viewer_platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace {
// As much of the viewer's error output as is kept to say why it ended.
constexpr qsizetype KeptOutputBytes = 4096;
// The lines of it that the error box shows.
constexpr int ShownOutputLines = 3;
// How long the program's end waits for the viewer to end by itself.
constexpr int EndWaitMs = 1500;

QString nativeName(const QString& file) {
    return QDir::toNativeSeparators(file);
}
} // namespace

HelpViewer::HelpViewer(QObject* parent) : QObject(parent) {}

HelpViewer::~HelpViewer() {
    if (!m_process)
        return;
    // Disconnected first, so the finished signal during the wait below does not run processEnded
    // for an end the program asked for.
    m_process->disconnect(this);
    // The end of its input tells the viewer the program is going.
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(EndWaitMs))
        m_process->kill();
}

QString HelpViewer::viewerFile() {
    // A set variable is returned as it is, even with no file there; start then reports that file
    // as missing.
    const QString chosen = qEnvironmentVariable("KESTRAVO_HELP_VIEWER");
    if (!chosen.isEmpty())
        return chosen;
    const QString folder = QCoreApplication::applicationDirPath();
    const QString found = QStandardPaths::findExecutable(QStringLiteral("kestravo-help"), {folder});
    // With nothing found, the path beside the program is returned, so the error names where the
    // viewer was looked for.
    return found.isEmpty() ? folder + QStringLiteral("/kestravo-help") : found;
}

qint64 HelpViewer::processId() const {
    return m_process ? m_process->processId() : 0;
}

void HelpViewer::showWindow() {
    // A viewer that is ending is left to end; m_reopen makes processEnded start a new one after a
    // clean exit.
    if (!m_process)
        start();
    else if (m_closing)
        m_reopen = true;
    else
        send(HelpMessage::plain(HelpMessage::Kind::Raise));
}

void HelpViewer::showPage(const QUrl& address) {
    // With no viewer running or one ending, the address is kept so that the next start opens at it
    // through --page.
    if (m_process && !m_closing) {
        send(HelpMessage::show(address));
        return;
    }
    m_lastAddress = address;
    showWindow();
}

void HelpViewer::closeWindow() {
    if (!m_process || m_closing)
        return;
    // Clears any reopen asked for earlier, so this close really ends the window.
    m_closing = true;
    m_reopen = false;
    send(HelpMessage::plain(HelpMessage::Kind::Close));
}

void HelpViewer::start() {
    const QString file = viewerFile();
    if (!QFileInfo(file).isFile()) {
        fail(QStringLiteral("The help window cannot be shown: the help viewer %1 is missing.")
                 .arg(nativeName(file)));
        return;
    }
    QStringList arguments{QStringLiteral("--program-folder"), programFolder};
    // The address goes in its percent-encoded form and the geometry in hexadecimal, the same forms
    // the channel uses.
    if (!m_lastAddress.isEmpty())
        arguments << QStringLiteral("--page") << QString::fromUtf8(m_lastAddress.toEncoded());
    if (!m_lastGeometry.isEmpty())
        arguments << QStringLiteral("--saved-geometry")
                  << QString::fromLatin1(m_lastGeometry.toHex());

    m_process = new QProcess(this);
    m_shown = m_closing = m_reopen = false;
    m_reports = {};
    m_lastOutput.clear();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &HelpViewer::readReports);
    connect(m_process, &QProcess::readyReadStandardError, this, &HelpViewer::readDiagnostics);
    connect(m_process, &QProcess::finished, this, &HelpViewer::processEnded);
    // Only FailedToStart is handled here; a viewer that crashes still sends finished, which
    // processEnded handles.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            processFailedToStart();
    });
    m_process->start(file, arguments);
}

void HelpViewer::send(const HelpMessage& command) {
    if (m_process)
        m_process->write(helpMessageLine(command));
}

void HelpViewer::readReports() {
    if (!m_process)
        return;
    const QByteArray bytes = m_process->readAllStandardOutput();
    // A read may end in the middle of a line; the buffer keeps the part until its newline comes in
    // a later read.
    m_reports.add(bytes, [this](QByteArrayView line) { takeReport(parseHelpMessage(line)); });
}

void HelpViewer::takeReport(const HelpMessage& report) {
    switch (report.kind) {
    case HelpMessage::Kind::Ready:
        m_shown = true;
        // What it wrote while starting (the engine's notes) does not say
        // why it might end later.
        m_lastOutput.clear();
        emit windowShown();
        break;
    case HelpMessage::Kind::Page:
        m_lastAddress = report.address;
        break;
    case HelpMessage::Kind::Loaded:
        emit pageFinished(report.ok, report.title);
        break;
    case HelpMessage::Kind::Geometry:
        m_lastGeometry = report.geometry;
        break;
    case HelpMessage::Kind::Closed:
        // Makes the viewer's later exit count as asked for and not as a failure.
        m_closing = true;
        break;
    default: // not a report, or one a later viewer makes
        break;
    }
}

// What the viewer writes on its error output goes on to the program's own,
// and its end is kept to say why the viewer ended, should it end early.
void HelpViewer::readDiagnostics() {
    if (!m_process)
        return;
    const QByteArray bytes = m_process->readAllStandardError();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    m_lastOutput += bytes;
    // Only the last KeptOutputBytes are kept.
    if (m_lastOutput.size() > KeptOutputBytes)
        m_lastOutput = m_lastOutput.right(KeptOutputBytes);
}

QString HelpViewer::withLastOutput(const QString& reason) const {
    QStringList lines;
    for (const QByteArray& line : m_lastOutput.split('\n'))
        if (!line.trimmed().isEmpty())
            lines << QString::fromLocal8Bit(line.trimmed());
    if (lines.isEmpty())
        return reason;
    return reason +
           QStringLiteral("\n\nIt wrote last: \"%1\"")
               .arg(lines.mid(lines.size() - std::min<qsizetype>(lines.size(), ShownOutputLines))
                        .join(QLatin1Char('\n')));
}

void HelpViewer::processEnded(int exitCode, QProcess::ExitStatus status) {
    // Reads what is still waiting first, so a final closed report and the last error lines are
    // taken before the end is judged.
    readReports();
    readDiagnostics();
    const bool asked = m_closing;
    const bool shown = m_shown;
    const QString file = nativeName(m_process->program());
    forgetProcess();
    // Only an end after a close with exit code 0 counts as normal; any other end is reported,
    // worded by whether the window had been shown.
    if (asked && status == QProcess::NormalExit && exitCode == 0) {
        emit windowClosed();
        if (std::exchange(m_reopen, false))
            start();
        return;
    }
    const QString how = status == QProcess::CrashExit
                            ? HelpViewerPlatform::crashDescription(exitCode)
                            : QStringLiteral("ended with exit code %1").arg(exitCode);
    fail(withLastOutput(
        shown ? QStringLiteral("The help window closed unexpectedly: the help viewer %1 %2.")
                    .arg(file, how)
              : QStringLiteral("The help window cannot be shown: the help viewer %1 %2 as it "
                               "started.")
                    .arg(file, how)));
}

void HelpViewer::processFailedToStart() {
    const QString reason =
        QStringLiteral("The help window cannot be shown: the help viewer %1 could not be "
                       "started (%2).")
            .arg(nativeName(m_process->program()), m_process->errorString());
    // The reason is built before forgetProcess, because it reads the process's program and error
    // string.
    forgetProcess();
    fail(reason);
}

void HelpViewer::forgetProcess() {
    m_process->disconnect(this);
    // deleteLater is used because this runs inside the process's own signals.
    m_process->deleteLater();
    m_process = nullptr;
    m_shown = m_closing = false;
}

void HelpViewer::fail(const QString& reason) {
    // A failure cancels a pending reopen, so the viewer starts again only on the next help
    // command.
    m_reopen = false;
    reportError(reason);
    emit viewerFailed(reason);
}
