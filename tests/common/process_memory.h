#pragma once

// The memory of this process and of the processes it started (the web
// engine's helpers), read from /proc (Linux).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>

#include <unistd.h>

struct ChildProcess {
    qint64 pid = 0;
    // The web engine's --type= (zygote, gpu-process, ...), else empty. The
    // engine's page processes are forked from its zygote and keep the
    // zygote's command line, so they read "zygote" too.
    QByteArray type;
    // A zygote runs one thread (it could not fork safely with more); the
    // processes that do the work run many.
    int threads = 0;
    qint64 residentKiB = 0; // VmRSS
};

namespace ProcessMemory {

inline QByteArray readProcFile(qint64 pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The number of a "Key:   123 kB" line of a /proc file, 0 without it.
inline qint64 numberField(const QByteArray& text, const QByteArray& key) {
    for (const QByteArray& line : text.split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

inline qint64 parentOf(qint64 pid) {
    // "pid (name) state ppid ...": the name may hold blanks and brackets.
    const QByteArray stat = readProcFile(pid, "stat");
    const qsizetype end = stat.lastIndexOf(')');
    return end < 0 ? 0 : stat.mid(end + 2).split(' ').value(1).toLongLong();
}

inline QByteArray engineType(qint64 pid) {
    for (const QByteArray& argument : readProcFile(pid, "cmdline").split('\0'))
        if (argument.startsWith("--type="))
            return argument.mid(7);
    return {};
}

} // namespace ProcessMemory

// The resident set of a process in KiB (0 once it is gone).
inline qint64 residentKiB(qint64 pid = getpid()) {
    return ProcessMemory::numberField(ProcessMemory::readProcFile(pid, "status"), "VmRSS");
}

// The proportional set of a process in KiB: its resident pages, each page it
// shares divided among the processes sharing it (0 once it is gone).
inline qint64 proportionalKiB(qint64 pid = getpid()) {
    return ProcessMemory::numberField(ProcessMemory::readProcFile(pid, "smaps_rollup"), "Pss");
}

// Every process below pid: its children, their children and so on.
inline QList<ChildProcess> childProcesses(qint64 pid = getpid()) {
    QHash<qint64, qint64> parents;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 each = entry.toLongLong(&number);
        if (number)
            parents.insert(each, ProcessMemory::parentOf(each));
    }
    QList<ChildProcess> below;
    QList<qint64> open{pid};
    while (!open.isEmpty()) {
        const qint64 parent = open.takeFirst();
        for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
            if (it.value() != parent)
                continue;
            open << it.key();
            const QByteArray status = ProcessMemory::readProcFile(it.key(), "status");
            below << ChildProcess{it.key(), ProcessMemory::engineType(it.key()),
                                  int(ProcessMemory::numberField(status, "Threads")),
                                  ProcessMemory::numberField(status, "VmRSS")};
        }
    }
    return below;
}

// Whether the process runs: one gone, or ended and not yet reaped (a
// zombie), does not.
inline bool processRuns(qint64 pid) {
    const QByteArray stat = ProcessMemory::readProcFile(pid, "stat");
    const qsizetype end = stat.lastIndexOf(')');
    return end >= 0 && stat.mid(end + 2, 1) != "Z";
}

// Those of the processes that still run.
inline QList<qint64> runningProcesses(const QList<qint64>& pids) {
    QList<qint64> running;
    for (qint64 pid : pids)
        if (processRuns(pid))
            running << pid;
    return running;
}

// The web engine's helper processes that do work (pages, graphics, network),
// leaving out its zygotes.
inline QList<ChildProcess> workingEngineHelpers(qint64 pid = getpid()) {
    QList<ChildProcess> working;
    for (const ChildProcess& child : childProcesses(pid))
        if (!child.type.isEmpty() && child.threads > 1)
            working << child;
    return working;
}
