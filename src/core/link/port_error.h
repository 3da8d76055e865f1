#pragma once

#include <QString>

#include <stdexcept>

// A failure of the serial port itself. The code names the operation that
// failed; the system error number is what the operating system (or the port
// library) reported for it, and the reason the system's own words for it
// ("No such file or directory"), when there are any. The message is the
// code's text, " (win error code: N)" and, with a reason, ": " and the reason.
class PortError : public std::runtime_error {
public:
    enum Code {
        OpenFailed = 1,
        WriteFailed = 2,
        ReadFailed = 3,
        ClearFailed = 5,
        SetStateFailed = 7,
        SetTimeoutsFailed = 8,
        SetupFailed = 9,
        RegistryError = 23,
    };

    PortError(int code, int systemError, const QString& reason = QString());

    int code() const { return m_code; }
    int systemError() const { return m_systemError; }
    QString reason() const { return m_reason; }
    QString message() const { return QString::fromUtf8(what()); }

    // The text for a code, without the error-number suffix.
    static QString codeText(int code);

private:
    int m_code;
    int m_systemError;
    QString m_reason;
};
