// Which group a port device admits, on POSIX systems.
#include "core/link/port_access.h"

#include <QFile>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {
bool inGroup(gid_t group) {
    if (::getegid() == group)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) {
        if (groups[static_cast<size_t>(i)] == group)
            return true;
    }
    return false;
}

QString groupName(gid_t group) {
    if (const struct group* entry = ::getgrgid(group))
        return QString::fromLocal8Bit(entry->gr_name);
    return QString::number(group);
}
} // namespace

QString portAccessAdvice(const QString& portName) {
    // A name without a folder lives under /dev, as the serial port library
    // takes it.
    const QString path =
        portName.contains(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISCHR(status.st_mode))
        return {};
    // The rights are the reason only when this process may not read and
    // write the device (as the process is now, not as it was started).
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), R_OK | W_OK, AT_EACCESS) == 0)
        return {};
    // The group's rights help only someone who neither owns the device nor
    // belongs to its group, and only when they allow reading and writing.
    constexpr mode_t GroupReadWrite = S_IRGRP | S_IWGRP;
    if ((status.st_mode & GroupReadWrite) != GroupReadWrite || status.st_uid == ::geteuid() ||
        inGroup(status.st_gid))
        return {};
    return QStringLiteral("add the user to the %1 group").arg(groupName(status.st_gid));
}
