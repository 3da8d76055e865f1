#pragma once

#include "support/app_error.h"

// A file the program meant to write could not be written: "Unable to write
// to " followed by the file name. Like every AppError it is not caught where
// it arises; the general error handler shows it.
class FileWriteError : public AppError {
public:
    explicit FileWriteError(const QString& fileName);

    QString fileName() const { return m_fileName; }

private:
    QString m_fileName;
};

// Replaces the file's contents with bytes as a whole (a new file, or nothing
// changed when writing fails); throws FileWriteError when it cannot.
void writeWholeFile(const QString& fileName, const QByteArray& bytes);
