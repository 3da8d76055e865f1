#pragma once

#include "core/link/serial_backend.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class PortError;

// The serial port as the rest of the program sees it: the settings the
// program gives it and the open, close, clear, write and read operations with
// their timing. Failures are raised as PortError.
class SerialPort {
public:
    static constexpr int ReadIntervalTimeoutMs = 20;
    static constexpr int DefaultReadTotalTimeoutMs = 500;
    static constexpr int SearchReadTotalTimeoutMs = 100;
    static constexpr int QueueSize = 1024;

    // Without a backend the port uses the system's serial ports.
    explicit SerialPort(std::unique_ptr<SerialBackend> backend = {});
    virtual ~SerialPort();

    // The port a link starts on: the first serial port of the platform
    // ("COM1" on Windows, "ttyS0" on Linux).
    static QString defaultPortName();

    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    void open();
    void close();
    bool connected() const;
    // Opens the port again once a device of its name is present (port_list.h)
    // and lets it be opened; true when the port is open afterwards. A failed
    // attempt raises nothing: a device that is just coming back may refuse
    // the first attempts (its access rights not yet set, say).
    bool reopenIfPresent();

    void clearBuffers(bool discardInput, bool discardOutput);
    int write(const uint8_t* data, int count);
    // One read with the port's time-outs; a frameEnd lets a whole frame end
    // it before the line falls silent.
    ReadResult read(uint8_t* buffer, int maxCount, const FrameEnd* frameEnd = nullptr);
    // Waits, if need be, until the line has been silent for the inter-frame
    // gap of the current baud rate since the last byte received, throwing
    // away what arrives meanwhile (never longer than that gap plus the read
    // interval time-out in all).
    void awaitInterFrameSilence();

    QString portName() const { return m_portName; }
    void setPortName(const QString& name);

    // Entry of the baud-rate list.
    int baudIndex() const { return m_baudIndex; }
    void setBaudIndex(int baudIndex);

    int readTotalTimeoutConstant() const { return m_readTotalTimeoutMs; }
    void setReadTotalTimeoutConstant(int ms);

    // Write time-out for a frame of count bytes: 1000 ms plus 100 ms per byte.
    static int writeTimeoutMs(int count) { return 1000 + 100 * count; }
    // The silence that separates two frames: 3.5 characters of 11 bits at
    // the line speed, and a fixed 1.75 ms from 19200 bit/s up.
    static int interFrameSilenceUs(int32_t baudRate);

    SerialBackend& backend() { return *m_backend; }

    // Runs when the port has closed itself because its device is gone (an
    // adapter unplugged, a line's far end closed): an operation on the open
    // port raised error and left the port closed. It runs inside the failing
    // operation, before the error goes on to the caller, so it must not let
    // events run. Not run for close(), nor for a failed open or reopen under
    // a new name.
    using LossHandler = std::function<void(const PortError& error)>;
    void setLossHandler(LossHandler handler) { m_lossHandler = std::move(handler); }

private:
    LineSettings settings() const;
    // Runs an operation of the open backend; a port error that leaves the
    // port closed is a loss.
    template <typename Operation> auto onOpenPort(Operation operation);

    std::unique_ptr<SerialBackend> m_backend;
    QString m_portName;
    int m_baudIndex;
    int m_readTotalTimeoutMs = DefaultReadTotalTimeoutMs;
    LossHandler m_lossHandler;
};
