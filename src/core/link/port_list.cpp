/*
 * Keeps the start-up extra names in one process-wide list, so addExtraPortName affects every later
 * availablePortNames call; each list is the system's names sorted case-insensitively, then the
 * extras in the order added, skipping any already there.
 */
#include "core/link/port_list.h"

#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>

namespace {
QStringList& extraNames() {
    static QStringList names;
    return names;
}
} // namespace

QStringList sortedPortNames(QStringList names) {
    // stable_sort keeps names that differ only in case in the order the system gave them.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

QStringList availablePortNames() {
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const auto& info : ports)
        names << info.portName();
    names = sortedPortNames(names);
    for (const auto& extra : extraNames()) {
        // The check is case-sensitive, so an extra differing only in letter case is listed again.
        if (!names.contains(extra))
            names << extra;
    }
    return names;
}

void addExtraPortName(const QString& name) {
    if (!name.isEmpty() && !extraNames().contains(name))
        extraNames() << name;
}

bool portPresent(const QString& name) {
    if (name.isEmpty())
        return false;
#ifdef Q_OS_WIN
    const auto ports = QSerialPortInfo::availablePorts();
    return std::any_of(ports.begin(), ports.end(), [&](const QSerialPortInfo& info) {
        return info.portName().compare(name, Qt::CaseInsensitive) == 0;
    });
#else
    const QString path = name.contains(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
    return QFileInfo::exists(path);
#endif
}
