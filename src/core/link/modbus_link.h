#pragma once

#include "core/link/frame_trace.h"
#include "core/link/serial_port.h"

#include <QElapsedTimer>

#include <array>
#include <cstdint>

// The program's one Modbus RTU master link: the serial port extended with the
// frame layer. The controllers append the CRC high byte first (the reverse of
// the Modbus standard) and a reply is accepted on three tests only: slave
// address in 1..247, at least 3 bytes, CRC.
//
// A transaction runs synchronously: startFrame, addByte/addWord, addCrc,
// sendFrame, receiveReply, then the caller decodes replyBuffer. Nothing here
// allocates; every buffer is fixed.
//
// Where a reply ends: by default a read ends as soon as the bytes received are
// a whole frame of the length the request implies (frame_lengths.h) and its
// CRC checks there; every other reply (a length that cannot be known, a CRC
// that does not check at that length, more bytes than that) ends at 20 ms of
// line silence, as with the silence framing, which ends every reply that way.
// The two framings accept and refuse the same replies; the first saves the
// 20 ms of each transaction. Before each request the link keeps the line
// silent for 3.5 characters after the last byte received (1.75 ms from 19200
// bit/s up) and then clears what arrived meanwhile.
// What the link's check makes of a reply. The numbers are the link's result
// codes (there is no 2).
enum class ReplyCheck {
    Ok = 0,         // accepted: slave address 1..247, at least 3 bytes, CRC
    BadAddress = 1, // first byte 0 or above 247 (also an empty read before any reply)
    BadFrame = 3,   // fewer than 3 bytes, or a CRC mismatch
};

enum class ReplyFraming {
    ByLength,  // a whole frame of the implied length ends the read, else silence
    BySilence, // 20 ms of silence ends every read
};

class ModbusLink : public SerialPort, private FrameEnd {
public:
    static constexpr int BufferSize = 256;

    explicit ModbusLink(std::unique_ptr<SerialBackend> backend = {});

    ReplyFraming replyFraming() const { return m_framing; }
    void setReplyFraming(ReplyFraming framing) { m_framing = framing; }

    void startFrame(uint8_t address);
    void addByte(uint8_t value);
    void addWord(int16_t value);
    void addCrc();

    static uint16_t crc16(const uint8_t* data, uint16_t count);
    // The last two of count bytes are the CRC of the others, high byte first.
    static bool crcMatches(const uint8_t* bytes, int count);

    // Waits for the inter-frame silence, clears both port buffers, then
    // writes txBuffer; true when every byte was written.
    bool sendFrame();
    // One read of at most 256 bytes into rxBuffer, copied into replyBuffer
    // (zero beyond rxLength); returns checkReply().
    ReplyCheck receiveReply();
    ReplyCheck checkReply() const;
    // What ended the last read: a whole frame, silence, the time-out.
    ReadEnd lastReadEnd() const { return m_lastReadEnd; }

    int32_t rxLength = 0;
    int32_t txLength = 0;
    std::array<uint8_t, BufferSize> txBuffer{};
    // Never cleared: a read overwrites only as many bytes as it delivers.
    std::array<uint8_t, BufferSize> rxBuffer{};
    std::array<uint8_t, BufferSize> replyBuffer{};

private:
    // The bytes are a whole reply to the request in txBuffer: the length it
    // implies, with the CRC checking at that length.
    bool isWholeFrame(const uint8_t* bytes, int count) const override;
    int expectedLength(const uint8_t* bytes, int count) const override;
    int presumedLength() const override;
    void traceFrame(FrameDirection direction, const uint8_t* bytes, int count,
                    FrameOutcome outcome) const;

    QElapsedTimer m_sinceSent;
    ReplyFraming m_framing = ReplyFraming::ByLength;
    ReadEnd m_lastReadEnd = ReadEnd::TimeOut;
};
