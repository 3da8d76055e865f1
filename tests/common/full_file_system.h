#pragma once

// A folder on a full file system, for the tests of the saves that replace a
// file. Two kinds:
//
// - Tmpfs: a small tmpfs mounted by the test on a folder of its own, seen
//   only by the test's thread (a mount namespace of its own, so nothing of it
//   reaches the rest of the machine and it goes with the process). Mounting
//   needs root's rights; where the system refuses, the folder is unavailable
//   and says why (for QSKIP).
// - Seam: an ordinary folder, and writeWholeFile()'s writes through its seam
//   (core/support/file_write_error.h) run out of space as a full file system's
//   do, with the system's words for it. So the behaviour is covered where
//   mounting is not allowed.
//
// The folder is full once fill() is called: the old file is written first.
// POSIX (Linux) only.

#include "core/support/file_write_error.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QMetaType>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

enum class FullKind { Tmpfs, Seam };
Q_DECLARE_METATYPE(FullKind)

// What the system says when a file system is full: "No space left on
// device".
inline QString noSpaceReason() {
    return QString::fromLocal8Bit(std::strerror(ENOSPC));
}

// writeWholeFile()'s writes into a file system with room bytes left; the
// first write that finds no more room fails with noSpaceReason(). Installs
// itself for its lifetime.
class FileSystemWithRoom : public FileSystemWrites {
public:
    explicit FileSystemWithRoom(qint64 room) : m_room(room) { setFileSystemWrites(this); }
    ~FileSystemWithRoom() override { setFileSystemWrites(nullptr); }
    FileSystemWithRoom(const FileSystemWithRoom&) = delete;
    FileSystemWithRoom& operator=(const FileSystemWithRoom&) = delete;

    bool write(QFile& file, QByteArrayView bytes, QString& reason) override {
        const qint64 taken = std::min<qint64>(m_room, bytes.size());
        m_room -= taken;
        if (!FileSystemWrites::write(file, bytes.first(taken), reason))
            return false;
        if (taken == bytes.size())
            return true;
        reason = noSpaceReason();
        return false;
    }

private:
    qint64 m_room;
};

class FullFolder {
public:
    // The tmpfs's size: a few pages for the old files.
    static constexpr qint64 TmpfsBytes = 256 * 1024;

    explicit FullFolder(FullKind kind) : m_kind(kind) {
        if (!m_dir.isValid()) {
            m_unavailable = QStringLiteral("no temporary folder");
            return;
        }
        if (kind == FullKind::Tmpfs)
            mountTmpfs();
    }
    ~FullFolder() {
        m_seam.reset();
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;

    // Why the folder cannot be had here; empty when it can.
    QString unavailable() const { return m_unavailable; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // From now on the file system has no more than room bytes free (on the
    // tmpfs, whole pages: room rounded up to them).
    void fill(qint64 room = 0) {
        if (m_kind == FullKind::Seam) {
            m_seam = std::make_unique<FileSystemWithRoom>(room);
            return;
        }
        QFile filler(filePath(FillerName));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray chunk(64 * 1024, 'f');
        while (filler.write(chunk) > 0) {
        }
        const qint64 page = ::sysconf(_SC_PAGESIZE);
        filler.resize(std::max<qint64>(0, filler.size() - (room + page - 1) / page * page));
    }

    // The names of the files in the folder (hidden ones too), the filler
    // aside.
    QStringList files() const {
        QStringList names =
            QDir(path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        names.removeAll(FillerName);
        return names;
    }

private:
    inline static const QString FillerName = QStringLiteral("filler");

    // Mounts made from now on in this thread are its own: no other process
    // sees them, and none outlives the process.
    static bool ownMounts(QString& reason) {
        thread_local int error = -1;
        if (error < 0) {
            error = 0;
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                error = errno;
        }
        if (error != 0)
            reason = QString::fromLocal8Bit(std::strerror(error));
        return error == 0;
    }

    void mountTmpfs() {
        QString reason;
        if (ownMounts(reason)) {
            const QByteArray options = "size=" + QByteArray::number(TmpfsBytes);
            m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                                MS_NOSUID | MS_NODEV, options.constData()) == 0;
            if (!m_mounted)
                reason = QString::fromLocal8Bit(std::strerror(errno));
        }
        if (!m_mounted)
            m_unavailable = QStringLiteral("the system does not let the test mount a tmpfs (%1); "
                                           "the seam rows cover a full file system")
                                .arg(reason);
    }

    QTemporaryDir m_dir; // first made, last removed: after the unmount
    FullKind m_kind;
    bool m_mounted = false;
    QString m_unavailable;
    std::unique_ptr<FileSystemWithRoom> m_seam;
};

// A "kind" column with a row for each kind of full folder, for a test with
// no other columns.
inline void addFullFolderRows() {
    QTest::addColumn<FullKind>("kind");
    QTest::newRow("tmpfs") << FullKind::Tmpfs;
    QTest::newRow("seam") << FullKind::Seam;
}
