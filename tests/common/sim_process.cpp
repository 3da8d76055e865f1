/*
 * Runs the simulator as a child process and learns its port from the first line it prints on
 * standard output; terminate() asks it to stop and falls back to killing it.
 */
#include "common/sim_process.h"

#include <QElapsedTimer>

SimProcess::~SimProcess() {
    if (m_process.state() != QProcess::NotRunning)
        terminate();
}

bool SimProcess::start(const QString& program, const QStringList& arguments) {
    // Separate channels keep standard error out of the line parsed below.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    QElapsedTimer timer;
    timer.start();
    // Waits in 100 ms slices for a complete line, giving up after 10 s or as soon as the process
    // has exited.
    while (!m_process.canReadLine()) {
        if (timer.elapsed() > 10000 || m_process.state() == QProcess::NotRunning)
            return false;
        m_process.waitForReadyRead(100);
    }
    const QString line = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    if (!line.startsWith(QLatin1String("ready ")))
        return false;
    // "ready " is six characters, so "ready /dev/pts/3" gives "/dev/pts/3".
    m_portPath = line.mid(6);
    return true;
}

int SimProcess::terminate() {
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(10000);
        // After a forced kill there is no exit code worth reporting, so -1.
        return -1;
    }
    // A crash also reports -1 rather than whatever exitCode() holds.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}
