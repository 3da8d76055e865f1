#include "core/link/qt_serial_backend.h"

#include "core/link/port_error.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

namespace {
// How often, and how far apart, a port whose read found the end of its input
// is asked whether its device hung up: at most 200 ms, once per loss (a
// loaded machine can take a good part of that to deliver the hang-up).
constexpr int HangUpProbes = 20;
constexpr int HangUpProbeGapMs = 10;
} // namespace

QtSerialBackend::QtSerialBackend() = default;

QtSerialBackend::~QtSerialBackend() {
    if (m_port.isOpen())
        m_port.close();
}

int QtSerialBackend::errorNumber() const {
    // The port library's error code: the system's errno is not kept by it.
    return static_cast<int>(m_port.error());
}

// The system's words for the port's last error, which the port library keeps
// in its error text. The library locks a port for the process that opens it
// and reports another process's lock as a permission error; that port is in
// use, so it is named as the system names a busy device.
QString QtSerialBackend::systemReason() const {
    if (m_port.error() == QSerialPort::NoError)
        return QString();
    if (m_port.error() == QSerialPort::PermissionError &&
        m_port.errorString() == QSerialPort::tr("Permission error while locking the device"))
        return QString::fromStdString(std::generic_category().message(EBUSY));
    return m_port.errorString();
}

void QtSerialBackend::fail(int code) {
    int number = errorNumber();
    QString reason = systemReason();
    const QSerialPort::SerialPortError error = m_port.error();
    bool gone = error == QSerialPort::ResourceError;
    if (!gone && m_port.isOpen() &&
        (error == QSerialPort::ReadError || error == QSerialPort::WriteError)) {
        // A device that hangs up while a read waits (an adapter unplugged, a
        // pseudo-terminal's far end closed) shows as the end of the input,
        // which the port library reports as a read error with no reason of
        // its own. Such a port is of no more use: it is closed as a vanished
        // device is, and opened again when the device is there. The system's
        // reason comes from asking the port to discard its buffers, which a
        // hung-up device refuses; the hang-up may still be on its way when
        // the read returns, so the question is asked a few times.
        gone = true;
        for (int attempt = 0; attempt < HangUpProbes; ++attempt) {
            m_port.clearError();
            if (!m_port.clear(QSerialPort::AllDirections)) {
                if (m_port.error() == QSerialPort::ResourceError) {
                    number = errorNumber();
                    reason = systemReason();
                }
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(HangUpProbeGapMs));
        }
    }
    // A read that found the end of the input, or a wait that found the
    // device hung up, carries no reason of its own: the library then words
    // whatever the system last said, often "try again", which tells the
    // operator nothing. The system's words for a terminal whose device hung
    // up are those of EIO.
    if (gone && (reason == QString::fromStdString(std::generic_category().message(EAGAIN)) ||
                 reason.isEmpty()))
        reason = QString::fromStdString(std::generic_category().message(EIO));
    if (gone && m_port.isOpen())
        m_port.close();
    m_port.clearError();
    throw PortError(code, number, reason);
}

void QtSerialBackend::open(const LineSettings& s) {
    if (m_port.isOpen())
        return;
    m_port.clearError();
    m_port.setPortName(s.portName);
    if (!m_port.open(QIODevice::ReadWrite)) {
        const int number = errorNumber();
        const QString reason = systemReason();
        m_port.clearError();
        throw PortError(PortError::OpenFailed, number, reason);
    }
    m_baudRate = s.baudRate;
    const bool lineOk = m_port.setBaudRate(s.baudRate) && m_port.setDataBits(QSerialPort::Data8) &&
                        m_port.setStopBits(QSerialPort::TwoStop) &&
                        m_port.setParity(QSerialPort::NoParity) &&
                        m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!lineOk) {
        const int number = errorNumber();
        const QString reason = systemReason();
        m_port.close();
        m_port.clearError();
        throw PortError(PortError::SetStateFailed, number, reason);
    }
    // RTS and DTR inactive. A pseudo-terminal has no modem lines and refuses
    // both calls; the line works all the same.
    m_port.setDataTerminalReady(false);
    m_port.setRequestToSend(false);
    m_port.clearError();
    m_port.setReadBufferSize(s.queueSize);
}

void QtSerialBackend::close() {
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
}

bool QtSerialBackend::isOpen() const {
    return m_port.isOpen();
}

void QtSerialBackend::clear() {
    if (!m_port.isOpen())
        throw PortError(PortError::ClearFailed, 0);
    if (!m_port.clear(QSerialPort::AllDirections))
        fail(PortError::ClearFailed);
}

int QtSerialBackend::write(const uint8_t* data, int count, int timeoutMs) {
    if (!m_port.isOpen())
        throw PortError(PortError::WriteFailed, 0);
    const qint64 queued = m_port.write(reinterpret_cast<const char*>(data), count);
    if (queued < 0)
        fail(PortError::WriteFailed);
    QElapsedTimer timer;
    timer.start();
    while (m_port.bytesToWrite() > 0) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            break;
        if (!m_port.waitForBytesWritten(static_cast<int>(left))) {
            if (m_port.error() == QSerialPort::TimeoutError) {
                m_port.clearError();
                break;
            }
            if (m_port.error() != QSerialPort::NoError)
                fail(PortError::WriteFailed);
        }
    }
    return static_cast<int>(queued - m_port.bytesToWrite());
}

bool QtSerialBackend::waitForBytes(int ms, int code) {
    if (m_port.waitForReadyRead(ms))
        return true;
    const auto error = m_port.error();
    if (error != QSerialPort::TimeoutError && error != QSerialPort::NoError)
        fail(code);
    m_port.clearError();
    return false;
}

void QtSerialBackend::awaitSilence(int silenceUs, int limitMs) {
    if (!m_port.isOpen())
        return;
    const qint64 silenceNs = qint64(silenceUs) * 1000;
    // The common case costs no system call: nothing is waiting and the last
    // byte came long ago (or never).
    if (m_port.bytesAvailable() == 0 &&
        (!m_sinceLastByte.isValid() || m_sinceLastByte.nsecsElapsed() >= silenceNs))
        return;
    QElapsedTimer limit;
    limit.start();
    char discard[256];
    for (;;) {
        if (m_port.bytesAvailable() > 0) {
            while (m_port.bytesAvailable() > 0)
                if (m_port.read(discard, sizeof discard) < 0)
                    fail(PortError::ReadFailed);
            m_sinceLastByte.start();
        }
        const qint64 leftNs = silenceNs - m_sinceLastByte.nsecsElapsed();
        const qint64 leftMs = limitMs - limit.elapsed();
        if (leftNs <= 0 || leftMs <= 0)
            return;
        // The rest of the silence is slept (the port would wait in whole
        // milliseconds), then the port is looked at: a byte found counts as
        // just arrived, and the silence starts again.
        std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(leftNs, leftMs * 1000000)));
        if (!waitForBytes(0, PortError::ReadFailed))
            return;
    }
}

qint64 QtSerialBackend::characterNs() const {
    // A character is 11 bits: start, 8 data, 2 stop.
    return m_baudRate > 0 ? qint64(11) * 1'000'000'000 / m_baudRate : 0;
}

bool QtSerialBackend::awaitRestOfFrame(const FrameEnd* frameEnd, const uint8_t* buffer,
                                       int received, qint64 sinceFirstByteNs, qint64 untilTotalMs) {
    // Until the first bytes tell the reply's length, the length the request
    // implies (or the shortest reply's) is slept through: the bytes then
    // come in one wake-up instead of one a byte.
    int expected = frameEnd->expectedLength(buffer, received);
    if (expected == 0)
        expected = frameEnd->presumedLength();
    // A single byte is left to the port, whose wait ends the moment it
    // arrives.
    if (expected - received < 2 || m_baudRate <= 0)
        return false;
    // The bytes follow each other at the line's speed: the last one ends
    // (expected - 1) characters after the first did. Counting from the
    // first byte, not from this wake-up, keeps the lateness of each
    // wake-up from adding up.
    const qint64 leftNs = qint64(expected - 1) * characterNs() - sinceFirstByteNs;
    // Shorter waits are left to the port too: an adapter on a fast line
    // hands its bytes over in bursts anyway.
    if (leftNs < 1'000'000)
        return false;
    std::this_thread::sleep_for(
        std::chrono::nanoseconds(std::min(leftNs, untilTotalMs * 1'000'000)));
    return true;
}

ReadResult QtSerialBackend::read(uint8_t* buffer, int maxCount, int totalMs, int intervalMs,
                                 const FrameEnd* frameEnd) {
    if (!m_port.isOpen())
        throw PortError(PortError::ReadFailed, 0);
    QElapsedTimer timer;
    timer.start();
    int received = 0;
    qint64 firstByteNs = 0; // when the reply's first byte ended, on the timer
    while (received < maxCount) {
        if (m_port.bytesAvailable() > 0) {
            const qint64 n =
                m_port.read(reinterpret_cast<char*>(buffer) + received, maxCount - received);
            if (n < 0)
                fail(PortError::ReadFailed);
            // The first bytes found together are taken to have just come
            // in at the line's speed.
            if (received == 0 && n > 0)
                firstByteNs = timer.nsecsElapsed() - (n - 1) * characterNs();
            received += static_cast<int>(n);
            m_sinceLastByte.start();
            continue;
        }
        // A whole frame ends the read, unless another byte is already on its
        // way in: then the frame was not what it seemed and the silence
        // decides, as for any other reply.
        if (received > 0 && frameEnd && frameEnd->isWholeFrame(buffer, received)) {
            if (!waitForBytes(0, PortError::ReadFailed))
                return {received, ReadEnd::WholeFrame};
            continue;
        }
        const qint64 untilTotal = totalMs - timer.elapsed();
        if (untilTotal <= 0)
            return {received, ReadEnd::TimeOut};
        if (received > 0 && frameEnd &&
            awaitRestOfFrame(frameEnd, buffer, received, timer.nsecsElapsed() - firstByteNs,
                             untilTotal) &&
            waitForBytes(0, PortError::ReadFailed))
            continue;
        // Before the first byte only the total time-out counts; after it a
        // silence of the interval ends the read (the wait itself always runs a
        // little over it, so the silence is "more than" the interval).
        const qint64 wait = received == 0 ? untilTotal : std::min<qint64>(untilTotal, intervalMs);
        if (!waitForBytes(static_cast<int>(wait), PortError::ReadFailed)) {
            if (received > 0 && m_port.bytesAvailable() == 0 && wait == intervalMs)
                return {received, ReadEnd::Silence};
        }
    }
    return {received, ReadEnd::Full};
}

void QtSerialBackend::setBaudRate(int32_t baudRate) {
    if (!m_port.isOpen())
        return;
    if (!m_port.setBaudRate(baudRate))
        fail(PortError::SetStateFailed);
    m_baudRate = baudRate;
}
