/*
 * Builds the refusal message and keeps the file name and the reason apart.
 */
#include "core/support/file_read_error.h"

FileReadError::FileReadError(const QString& fileName, const QString& reason)
    : AppError(QStringLiteral("Unable to read %1: %2").arg(fileName, reason)), m_fileName(fileName),
      m_reason(reason) {}
