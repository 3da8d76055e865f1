#include "support/file_write_error.h"

FileWriteError::FileWriteError(const QString& fileName)
    : AppError(QStringLiteral("Unable to write to %1").arg(fileName)), m_fileName(fileName) {}
