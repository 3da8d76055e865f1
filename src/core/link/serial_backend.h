#pragma once

#include <QString>

#include <cstdint>

// The line settings the link always uses: 8 data bits, 2 stop bits, no
// parity, no flow control (RTS and DTR inactive), every byte value delivered.
struct LineSettings {
    QString portName;
    int32_t baudRate = 9600;
    int readIntervalTimeoutMs = 20;
    int readTotalTimeoutMs = 500;
    int queueSize = 1024;
};

// Tells a read whether the bytes received so far form a whole reply, so that
// it can end without waiting for the line to fall silent, and how long the
// reply will be (or at least will be), so that it can wait for the rest in
// one go instead of waking for every byte.
class FrameEnd {
public:
    virtual ~FrameEnd() = default;
    virtual bool isWholeFrame(const uint8_t* bytes, int count) const = 0;
    // The reply's full length as far as the bytes so far tell it; 0 when
    // they do not.
    virtual int expectedLength(const uint8_t* bytes, int count) const {
        (void)bytes;
        (void)count;
        return 0;
    }
    // The length to wait for while the first bytes do not tell it yet: the
    // normal reply's when the request implies it, else the shortest reply's.
    // A reply that turns out shorter (an exception) is then taken in a
    // little late, never cut. 0: not known.
    virtual int presumedLength() const { return 0; }
};

// What ended a read.
enum class ReadEnd {
    WholeFrame, // the bytes formed a whole reply and no further byte was waiting
    Silence,    // more than the interval time-out passed after the last byte
    TimeOut,    // the total time-out ran out (with nothing received, or mid-reply)
    Full,       // the buffer's maximum count was reached
};

struct ReadResult {
    int count = 0;
    ReadEnd end = ReadEnd::TimeOut;
};

// The operating system's serial port as the link needs it. Every failure is
// raised as PortError with the code of the operation. A backend that finds its
// device gone (unplugged adapter, closed pseudo-terminal), or its port made
// useless by a failed read or write, closes itself before raising, so later
// senders find the port closed instead of failing again.
class SerialBackend {
public:
    virtual ~SerialBackend() = default;

    // Opens the named port exclusively and applies all settings.
    virtual void open(const LineSettings& settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Discards received-but-unread input and queued-but-unsent output.
    virtual void clear() = 0;

    // Waits until no byte has arrived for silenceUs since the last one
    // received, throwing away what arrives meanwhile; gives up limitMs after
    // the call began. Returns at once when the line has long been quiet.
    virtual void awaitSilence(int silenceUs, int limitMs) = 0;

    // Writes and waits until written or timeoutMs passed; returns bytes written.
    virtual int write(const uint8_t* data, int count, int timeoutMs) = 0;

    // Reads at most maxCount bytes. Ends at maxCount, at more than intervalMs
    // of silence once a byte has arrived, or totalMs after the call began;
    // with a frameEnd also as soon as it finds the bytes a whole frame while
    // no further byte is waiting.
    virtual ReadResult read(uint8_t* buffer, int maxCount, int totalMs, int intervalMs,
                            const FrameEnd* frameEnd) = 0;

    // Applies a new line speed to the open port.
    virtual void setBaudRate(int32_t baudRate) = 0;
};
