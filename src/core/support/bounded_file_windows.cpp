// Opening and telling apart the kinds of files on Windows. Named pipes and
// devices live outside the folders of the file system there (\\.\pipe\...,
// \\.\COM1), so the type check made before opening is the one that counts.
#include "core/support/bounded_file_platform.h"

#include <QFile>
#include <QFileInfo>

namespace BoundedFilePlatform {

QString specialFileReason(const QString&) {
    return QStringLiteral("it is not a regular file");
}

bool openRegularFile(QFile& file, bool& missing, QString& reason) {
    missing = false;
    if (file.open(QIODevice::ReadOnly))
        return true;
    missing = !file.exists();
    reason = QStringLiteral("it cannot be opened: %1").arg(file.errorString());
    return false;
}

bool openRegularFileForWriting(QFile& file, bool truncate, QString& reason) {
    const QFileInfo info(file.fileName());
    if (info.exists() && !info.isFile()) {
        reason = info.isDir() ? QStringLiteral("it is a folder, not a file")
                              : QStringLiteral("it is not a regular file");
        return false;
    }
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered |
                                     (truncate ? QIODevice::Truncate : QIODevice::Append);
    if (file.open(mode))
        return true;
    reason = QStringLiteral("it cannot be opened: %1").arg(file.errorString());
    return false;
}

} // namespace BoundedFilePlatform
