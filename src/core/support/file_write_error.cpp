#include "core/support/file_write_error.h"

#include "core/support/bounded_file_platform.h"
#include "core/support/file_write_platform.h"
#include "core/support/seam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

FileWriteError::FileWriteError(const QString& fileName, const QString& reason)
    : AppError(reason.isEmpty()
                   ? QStringLiteral("Unable to write to %1").arg(fileName)
                   : QStringLiteral("Unable to write to %1: %2").arg(fileName, reason)),
      m_fileName(fileName), m_reason(reason) {}

bool FileSystemWrites::write(QFile& file, QByteArrayView bytes, QString& reason) {
    qint64 done = 0;
    while (done < bytes.size()) {
        // A write the file system takes only in part is followed by one for
        // the rest, which then says why it fails.
        const qint64 written = file.write(bytes.data() + done, bytes.size() - done);
        if (written <= 0) {
            reason = file.errorString();
            return false;
        }
        done += written;
    }
    return true;
}

namespace {
Seam<FileSystemWrites>& writesSeam() {
    static FileSystemWrites system;
    static Seam<FileSystemWrites> seam(system);
    return seam;
}

const QString TemporaryMark = QStringLiteral(".kestravo-save-");
constexpr int TemporaryTagLength = 6;
// Symbolic links followed before a chain of them counts as a loop.
constexpr int MaxLinks = 40;

QString temporaryPrefix(const QFileInfo& file) {
    return file.absolutePath() + u'/' + file.fileName() + TemporaryMark;
}

QString randomTag() {
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString tag;
    for (int i = 0; i < TemporaryTagLength; ++i)
        tag += QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)]);
    return tag;
}

// The temporary files that saves of file killed before their end left
// beside it.
void removeLeftBehind(const QFileInfo& file) {
    const QString prefix = file.fileName() + TemporaryMark;
    const QDir folder = file.absoluteDir();
    // The name is matched as it stands: a file name may hold '*' or '['.
    for (const QString& name :
         folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (name.size() == prefix.size() + TemporaryTagLength && name.startsWith(prefix))
            FileWritePlatform::removeIfLeftBehind(folder.filePath(name));
    }
}

// The temporary file beside file, created, open for writing without a
// buffer and marked as in use; throws FileWriteError (about fileName) when
// none can be made.
void createTemporary(QFile& temporary, const QFileInfo& file, const QString& fileName) {
    const QString prefix = temporaryPrefix(file);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary.setFileName(prefix + randomTag());
        if (!temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            if (!temporary.exists())
                throw FileWriteError(fileName, temporary.errorString());
            continue; // the name is taken: another one
        }
        // Another save that happened to clear left-behind files between the
        // creation and the mark may have taken this one: then another name.
        if (FileWritePlatform::markInUse(temporary) && temporary.exists())
            return;
        temporary.remove();
    }
    throw FileWriteError(fileName, QStringLiteral("no temporary file could be made beside it"));
}

// Removes the temporary file unless it took the file's place.
struct TemporaryFile {
    QFile file;
    bool placed = false;

    ~TemporaryFile() {
        if (placed)
            return;
        file.close();
        QFile::remove(file.fileName());
    }
};
} // namespace

void setFileSystemWrites(FileSystemWrites* writes) {
    writesSeam().install(writes);
}

void writeWholeFile(const QString& fileName, QByteArrayView bytes) {
    QFileInfo file(fileName);
    for (int links = 0; file.isSymLink(); ++links) {
        if (links == MaxLinks)
            throw FileWriteError(fileName, QStringLiteral("it is a loop of symbolic links"));
        file.setFile(file.symLinkTarget());
    }
    // A file or a folder marked read-only is never written, even by a user
    // (root) whom the system would let do so.
    if (file.exists()) {
        if (file.isDir())
            throw FileWriteError(fileName, QStringLiteral("it is a folder, not a file"));
        if (!file.isFile())
            throw FileWriteError(fileName, BoundedFilePlatform::specialFileReason(file.filePath()));
        if (!(file.permissions() & QFileDevice::WriteOwner) || !file.isWritable())
            throw FileWriteError(fileName, QStringLiteral("it is read-only"));
    }
    const QFileInfo folder(file.absolutePath());
    if (folder.exists() && !(folder.permissions() & QFileDevice::WriteOwner))
        throw FileWriteError(fileName, QStringLiteral("its folder is read-only"));

    removeLeftBehind(file);
    TemporaryFile temporary;
    createTemporary(temporary.file, file, fileName);
    // The owner's, the group's and the others' permissions; those of this
    // program's user are the same ones, seen from here.
    constexpr QFileDevice::Permissions UserPermissions =
        QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    if (file.exists())
        temporary.file.setPermissions(file.permissions() & ~UserPermissions);
    QString reason;
    if (!writesSeam().get().write(temporary.file, bytes, reason))
        throw FileWriteError(fileName, reason);
    if (!temporary.file.flush())
        throw FileWriteError(fileName, temporary.file.errorString());
    if (!FileWritePlatform::syncToDisk(temporary.file, reason))
        throw FileWriteError(fileName, reason);
    if (!FileWritePlatform::replaceWith(temporary.file, file.absoluteFilePath(), reason))
        throw FileWriteError(fileName, reason);
    temporary.placed = true;
}
