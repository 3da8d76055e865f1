#pragma once

#include "link/serial_backend.h"

#include <QSerialPort>

// The system's serial ports through QSerialPort, used in blocking mode on the
// calling thread. Works on real serial devices and on pseudo-terminals (which
// refuse the modem-line calls; that is not an open failure).
class QtSerialBackend : public SerialBackend {
public:
    QtSerialBackend();
    ~QtSerialBackend() override;

    void open(const LineSettings& settings) override;
    void close() override;
    bool isOpen() const override;
    void clear() override;
    int write(const uint8_t* data, int count, int timeoutMs) override;
    int read(uint8_t* buffer, int maxCount, int totalMs, int intervalMs) override;
    void setBaudRate(int32_t baudRate) override;

private:
    // Raises PortError with the code; a device that is gone is closed first.
    [[noreturn]] void fail(int code);
    int errorNumber() const;
    QString systemReason() const;

    QSerialPort m_port;
};
