#pragma once

// Things in place of a file, for the tests of the readers of outside files:
// named pipes, endless devices and folders the program may not write into.
// POSIX only (the tests run on Linux).

#include <QByteArray>
#include <QFile>
#include <QString>

#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// A named pipe at path, with no writer: opening it for reading the usual way
// waits for good.
inline bool makeNamedPipe(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

// An endless character device at path: /dev/zero (reads never end) or
// /dev/full (reads never end, writes fail). As root it is a device node of
// its own in the test's folder, so that a program that wrongly replaced it
// would replace only that node; otherwise it is a symbolic link to the
// system's device, which such a program could not replace anyway.
inline bool makeEndlessDevice(const QString& path, const char* systemDevice) {
    const QByteArray device(systemDevice);
    struct stat status {};
    if (::stat(device.constData(), &status) != 0 || !S_ISCHR(status.st_mode))
        return false;
    if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, status.st_rdev) == 0)
        return true;
    return QFile::link(QString::fromLatin1(device), path);
}

// While it lives, the file permissions count for this thread even when it
// runs as root: root's rights to read, write and search past them are set
// aside, so a folder without write permission takes no new file, as it does
// for an operator. Does nothing for other users.
class FilePermissionsApply {
public:
    FilePermissionsApply() {
        if (::geteuid() != 0 || !get(m_saved))
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[0].effective &= ~(1u << capability);
        m_active = set(reduced);
    }
    ~FilePermissionsApply() {
        if (m_active)
            set(m_saved);
    }

    FilePermissionsApply(const FilePermissionsApply&) = delete;
    FilePermissionsApply& operator=(const FilePermissionsApply&) = delete;

private:
    static bool get(__user_cap_data_struct* data) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, data) == 0;
    }
    static bool set(__user_cap_data_struct* data) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    __user_cap_data_struct m_saved[2] = {};
    bool m_active = false;
};

// While it lives, no file of this process grows past the given size: a
// write beyond it fails with EFBIG ("File too large") as a write to a full
// medium fails, and takes nothing of the bytes past the limit. The signal
// the system sends for such a write is ignored meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        if (::getrlimit(RLIMIT_FSIZE, &m_saved) != 0)
            return;
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        if (m_active)
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }
    bool active() const { return m_active; }

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_signal)(int) = SIG_DFL;
    bool m_active = false;
};
