// Replacing a file on POSIX systems. A temporary file being written carries
// an exclusive lock (flock) for as long as it is open; one left by a save
// that was killed carries none, since the system drops the locks of a
// process that ends.
#include "core/support/file_write_platform.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

int openWithoutFollowing(const QByteArray& path, int access) {
    return ::open(path.constData(), access | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
}
} // namespace

namespace FileWritePlatform {

bool markInUse(QFile& temporary) {
    if (::flock(temporary.handle(), LOCK_EX | LOCK_NB) == 0)
        return true;
    // Held by another save (one clearing left-behind files): false. A file
    // system without locks takes no mark; the save goes on without one, and
    // no other save removes what it cannot lock either.
    return errno != EWOULDBLOCK;
}

void removeIfLeftBehind(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    int fd = openWithoutFollowing(name, O_RDONLY);
    if (fd < 0)
        fd = openWithoutFollowing(name, O_WRONLY);
    if (fd < 0)
        return;
    struct stat opened {};
    struct stat named {};
    // Only the regular file that is still there under that name, and only
    // when no save holds its lock.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(name.constData(), &named) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        ::unlink(name.constData());
    ::close(fd);
}

bool syncToDisk(QFile& file, QString& reason) {
    if (::fsync(file.handle()) == 0)
        return true;
    const int error = errno;
    // A file system that has nothing to sync (and says so) has lost nothing.
    if (error == EINVAL || error == ENOTSUP)
        return true;
    reason = systemReason(error);
    return false;
}

bool replaceWith(QFile& temporary, const QString& fileName, QString& reason) {
    // Renamed while still open, so the lock holds until the file is in its
    // place.
    if (::rename(QFile::encodeName(temporary.fileName()).constData(),
                 QFile::encodeName(fileName).constData()) != 0) {
        reason = systemReason(errno);
        return false;
    }
    temporary.close();
    return true;
}

} // namespace FileWritePlatform
