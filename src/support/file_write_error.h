#pragma once

#include <QString>

#include <stdexcept>

// A file the program meant to write could not be written. It is not caught
// where it arises: it ends the handler and reaches the general error handler,
// which shows "Unable to write to " followed by the file name.
class FileWriteError : public std::runtime_error {
public:
    explicit FileWriteError(const QString& fileName);

    QString fileName() const { return m_fileName; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    QString m_fileName;
};
