#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// kestravo-sim run as a separate process: start() waits for its "ready PATH"
// line (never a fixed sleep) and the destructor ends it with SIGTERM.
class SimProcess {
public:
    SimProcess() = default;
    ~SimProcess();

    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // True once the simulator announced its port (within 10 s).
    bool start(const QString& program, const QStringList& arguments);
    QString portPath() const { return m_portPath; }
    QProcess& process() { return m_process; }
    // SIGTERM, then the exit code (-1 when it did not end within 10 s).
    int terminate();

private:
    QProcess m_process;
    QString m_portPath;
};
