#include "core/support/bounded_file.h"

#include "core/support/bounded_file_platform.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
BoundedFile refused(const QString& reason) {
    BoundedFile result;
    result.outcome = BoundedFile::Outcome::Refused;
    result.reason = reason;
    return result;
}

BoundedFile missing() {
    BoundedFile result;
    result.outcome = BoundedFile::Outcome::Missing;
    result.reason = QStringLiteral("it does not exist");
    return result;
}

QString tooLarge(qint64 maxBytes) {
    return QStringLiteral("it is larger than %1, more than any such file holds")
        .arg(byteCountText(maxBytes));
}
} // namespace

QString byteCountText(qint64 bytes) {
    if (bytes > 0 && bytes % MiB == 0)
        return QStringLiteral("%1 MiB").arg(bytes / MiB);
    if (bytes > 0 && bytes % KiB == 0)
        return QStringLiteral("%1 KiB").arg(bytes / KiB);
    return QStringLiteral("%1 bytes").arg(bytes);
}

BoundedFile checkRegularFile(const QString& fileName, qint64 maxBytes) {
    // Looking at the file never opens it: a named pipe is not waited on and a
    // device is not touched. A symbolic link counts as what it leads to.
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists())
        return missing();
    if (info.isDir())
        return refused(QStringLiteral("it is a folder, not a file"));
    if (!info.isFile())
        return refused(BoundedFilePlatform::specialFileReason(fileName));
    if (info.size() > maxBytes)
        return refused(tooLarge(maxBytes));
    BoundedFile result;
    result.outcome = BoundedFile::Outcome::Read;
    return result;
}

BoundedFile readRegularFile(const QString& fileName, qint64 maxBytes) {
    BoundedFile result = checkRegularFile(fileName, maxBytes);
    if (!result.wasRead())
        return result;

    // The name may lead somewhere else by now: the opening checks again.
    QFile file(fileName);
    bool gone = false;
    QString reason;
    if (!BoundedFilePlatform::openRegularFile(file, gone, reason))
        return gone ? missing() : refused(reason);

    // Never more than one byte past the bound, whatever the size the file
    // claims: it may grow while it is read.
    QByteArray content(qsizetype(std::min<qint64>(file.size(), maxBytes) + 1), Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (total == content.size()) {
            if (total > maxBytes)
                return refused(tooLarge(maxBytes));
            content.resize(qsizetype(std::min<qint64>(maxBytes + 1, 2 * total + 4096)));
        }
        const qint64 got = file.read(content.data() + total, content.size() - total);
        if (got < 0)
            return refused(QStringLiteral("it cannot be read: %1").arg(file.errorString()));
        if (got == 0)
            break;
        total += got;
    }
    if (total > maxBytes)
        return refused(tooLarge(maxBytes));
    content.truncate(qsizetype(total));
    result.content = content;
    return result;
}
