// Opening and telling apart the kinds of files on POSIX systems.
#include "core/support/bounded_file_platform.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString kindReason(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a named pipe (FIFO), not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a file");
    return QStringLiteral("it is not a regular file");
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Hands fd, opened without waiting, to file when it is a regular file, which
// is used as usual from then on; closes it otherwise.
bool adoptRegularFile(QFile& file, int fd, QIODevice::OpenMode mode, QString& reason) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        reason = kindReason(status.st_mode);
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        // The descriptor is left to the file object, which may own it now.
        reason = QStringLiteral("it cannot be opened: %1").arg(file.errorString());
        return false;
    }
    return true;
}
} // namespace

namespace BoundedFilePlatform {

QString specialFileReason(const QString& fileName) {
    struct stat status {};
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0)
        return QStringLiteral("it is not a regular file");
    return kindReason(status.st_mode);
}

bool openRegularFile(QFile& file, bool& missing, QString& reason) {
    missing = false;
    // Without waiting: opening a named pipe for reading would wait for a
    // writer. Never as the controlling terminal of the program.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        missing = error == ENOENT;
        reason = QStringLiteral("it cannot be opened: %1").arg(systemReason(error));
        return false;
    }
    return adoptRegularFile(file, fd, QIODevice::ReadOnly, reason);
}

bool openRegularFileForWriting(QFile& file, bool truncate, QString& reason) {
    const QByteArray name = QFile::encodeName(file.fileName());
    // Looked at first: opening a named pipe for writing without a reader
    // would wait, or fail with words that do not name the pipe, and a device
    // is not opened at all.
    struct stat status {};
    if (::stat(name.constData(), &status) == 0 && !S_ISREG(status.st_mode)) {
        reason = kindReason(status.st_mode);
        return false;
    }
    // The name may lead elsewhere by the time it is opened: the opening does
    // not wait, and what it opened is looked at again.
    const int fd = ::open(name.constData(),
                          O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                              (truncate ? O_TRUNC : O_APPEND),
                          0666);
    if (fd < 0) {
        const int error = errno;
        if (::stat(name.constData(), &status) == 0 && !S_ISREG(status.st_mode))
            reason = kindReason(status.st_mode);
        else
            reason = QStringLiteral("it cannot be opened: %1").arg(systemReason(error));
        return false;
    }
    return adoptRegularFile(file, fd,
                            QIODevice::WriteOnly | QIODevice::Unbuffered |
                                (truncate ? QIODevice::Truncate : QIODevice::Append),
                            reason);
}

} // namespace BoundedFilePlatform
