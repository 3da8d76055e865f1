#pragma once

#include <QString>

#include <stdexcept>

// A failure of the serial port itself. The code names the operation that
// failed; the system error number is what the operating system (or the port
// library) reported for it.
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

    PortError(int code, int systemError);

    int code() const { return m_code; }
    int systemError() const { return m_systemError; }
    QString message() const { return QString::fromUtf8(what()); }

    // The text for a code, without the error-number suffix.
    static QString codeText(int code);

private:
    int m_code;
    int m_systemError;
};
