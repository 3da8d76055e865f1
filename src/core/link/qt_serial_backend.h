#pragma once

#include "core/link/serial_backend.h"

#include <QElapsedTimer>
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
    void awaitSilence(int silenceUs, int limitMs) override;
    int write(const uint8_t* data, int count, int timeoutMs) override;
    ReadResult read(uint8_t* buffer, int maxCount, int totalMs, int intervalMs,
                    const FrameEnd* frameEnd) override;
    void setBaudRate(int32_t baudRate) override;

private:
    // Raises PortError with the code; a device that is gone is closed first.
    [[noreturn]] void fail(int code);
    int errorNumber() const;
    QString systemReason() const;
    // Waits up to ms for bytes; true when some arrived. A time-out is not an
    // error; anything else is raised with the code.
    bool waitForBytes(int ms, int code);

    // A character's time on the wire at the line's speed.
    qint64 characterNs() const;
    // Sleeps through the wire time of the bytes still to come of a reply (to
    // its length once known, else to the presumed one), so that a reply
    // on a slow line wakes the thread twice or so instead of once a byte.
    // True when it slept.
    bool awaitRestOfFrame(const FrameEnd* frameEnd, const uint8_t* buffer, int received,
                          qint64 sinceFirstByteNs, qint64 untilTotalMs);

    QSerialPort m_port;
    // The line's speed, for the wire time of a byte.
    int32_t m_baudRate = 9600;
    // Runs from the last byte received; invalid before the first.
    QElapsedTimer m_sinceLastByte;
};
