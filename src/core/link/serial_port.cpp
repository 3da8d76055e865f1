/*
 * Puts one SerialBackend (a QtSerialBackend when none is given) behind the open, close, clear,
 * write and read calls, together with the port name, baud index and time-outs the rest of the
 * program sets. settings() gathers these into the LineSettings passed to every open of the
 * backend. Operations on an already open port go through onOpenPort, which reports a PortError
 * that leaves the backend closed to the loss handler and then rethrows it. Renaming an open port
 * closes and reopens it, while a new baud index is applied to the open port in place.
 */
#include "core/link/serial_port.h"

#include "core/link/baud_rates.h"
#include "core/link/port_error.h"
#include "core/link/port_list.h"
#include "core/link/qt_serial_backend.h"

QString SerialPort::defaultPortName() {
#ifdef Q_OS_WIN
    return QStringLiteral("COM1");
#else
    return QStringLiteral("ttyS0");
#endif
}

// A null backend is replaced here, so every later member function can dereference m_backend
// without a check.
SerialPort::SerialPort(std::unique_ptr<SerialBackend> backend)
    : m_backend(backend ? std::move(backend) : std::make_unique<QtSerialBackend>()),
      m_portName(defaultPortName()), m_baudIndex(BaudRates::FallbackIndex) {}

SerialPort::~SerialPort() {
    if (m_backend && m_backend->isOpen())
        m_backend->close();
}

LineSettings SerialPort::settings() const {
    LineSettings s;
    s.portName = m_portName;
    s.baudRate = BaudRates::rate(m_baudIndex);
    s.readIntervalTimeoutMs = ReadIntervalTimeoutMs;
    s.readTotalTimeoutMs = m_readTotalTimeoutMs;
    s.queueSize = QueueSize;
    return s;
}

// The return type follows the operation's own, so one wrapper serves void calls and calls that
// return a count or a ReadResult.
template <typename Operation> auto SerialPort::onOpenPort(Operation operation) {
    try {
        return operation();
    } catch (const PortError& error) {
        // An error after which the backend still reports open goes on to the caller without
        // calling the handler.
        if (!m_backend->isOpen() && m_lossHandler)
            m_lossHandler(error);
        throw;
    }
}

void SerialPort::open() {
    if (m_backend->isOpen())
        return;
    m_backend->open(settings());
}

void SerialPort::close() {
    if (m_backend->isOpen())
        m_backend->close();
}

bool SerialPort::connected() const {
    return m_backend->isOpen();
}

bool SerialPort::reopenIfPresent() {
    if (m_backend->isOpen())
        return true;
    if (!portPresent(m_portName))
        return false;
    try {
        m_backend->open(settings());
    } catch (const PortError&) {
        return false;
    }
    // The result comes from isOpen() rather than being assumed, so an open that returns without
    // raising but leaves the backend closed still gives false.
    return m_backend->isOpen();
}

void SerialPort::clearBuffers(bool discardInput, bool discardOutput) {
    if (!m_backend->isOpen())
        throw PortError(PortError::ClearFailed, 0);
    // The backend's clear() takes no direction, so setting either flag runs the whole clear, and
    // setting neither does nothing on an open port.
    if (discardInput || discardOutput)
        onOpenPort([this] { m_backend->clear(); });
}

int SerialPort::write(const uint8_t* data, int count) {
    if (!m_backend->isOpen())
        throw PortError(PortError::WriteFailed, 0);
    // For example, an 8-byte frame gets 1000 + 8 × 100 = 1800 ms.
    return onOpenPort([&] { return m_backend->write(data, count, writeTimeoutMs(count)); });
}

ReadResult SerialPort::read(uint8_t* buffer, int maxCount, const FrameEnd* frameEnd) {
    if (!m_backend->isOpen())
        throw PortError(PortError::ReadFailed, 0);
    return onOpenPort([&] {
        return m_backend->read(buffer, maxCount, m_readTotalTimeoutMs, ReadIntervalTimeoutMs,
                               frameEnd);
    });
}

void SerialPort::awaitInterFrameSilence() {
    if (!m_backend->isOpen())
        return;
    const int silenceUs = interFrameSilenceUs(BaudRates::rate(m_baudIndex));
    // At 9600 bit/s the silence is 4011 µs, so the wait is bounded by 4011 / 1000 + 1 + 20 = 25
    // ms. The + 1 makes up for the integer division.
    onOpenPort(
        [&] { m_backend->awaitSilence(silenceUs, silenceUs / 1000 + 1 + ReadIntervalTimeoutMs); });
}

int SerialPort::interFrameSilenceUs(int32_t baudRate) {
    // The formula would give 2006 µs at 19200 bit/s, so above this speed the gap stays at the
    // fixed 1750 µs.
    if (baudRate >= 19200)
        return 1750;
    // 3.5 characters of 11 bits (start, 8 data, 2 stop), rounded up.
    return int((38'500'000LL + baudRate - 1) / baudRate);
}

void SerialPort::setPortName(const QString& name) {
    if (name == m_portName)
        return;
    m_portName = name;
    if (m_backend->isOpen()) {
        // The reopen calls the backend directly, not through onOpenPort, so if it fails the
        // PortError reaches the caller without the loss handler running.
        m_backend->close();
        m_backend->open(settings());
    }
}

void SerialPort::setBaudIndex(int baudIndex) {
    // An out-of-range index is ignored without an error. On a closed port the new index only takes
    // effect at the next open, through settings().
    if (baudIndex < 0 || baudIndex >= BaudRates::Count || baudIndex == m_baudIndex)
        return;
    m_baudIndex = baudIndex;
    if (m_backend->isOpen())
        onOpenPort([this] { m_backend->setBaudRate(BaudRates::rate(m_baudIndex)); });
}

void SerialPort::setReadTotalTimeoutConstant(int ms) {
    // The read time-outs are applied per read, so an open port uses the new
    // value from its next read on.
    m_readTotalTimeoutMs = ms;
}
