#pragma once

#include "core/support/app_error.h"

// A file the program meant to read was refused: "Unable to read " followed
// by the file name, a colon and the reason ("it is a named pipe (FIFO), not
// a file"). Like every AppError it is not caught where it arises; the
// general error handler shows it.
class FileReadError : public AppError {
public:
    FileReadError(const QString& fileName, const QString& reason);

    QString fileName() const { return m_fileName; }
    QString reason() const { return m_reason; }

private:
    QString m_fileName;
    QString m_reason;
};
