/*
 * Builds the write-failure error and writes files through QSaveFile, which leaves the old file
 * untouched unless commit succeeds.
 */
#include "support/file_write_error.h"

#include <QSaveFile>

FileWriteError::FileWriteError(const QString& fileName)
    : AppError(QStringLiteral("Unable to write to %1").arg(fileName)), m_fileName(fileName) {}

void writeWholeFile(const QString& fileName, const QByteArray& bytes) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileWriteError(fileName);
}
