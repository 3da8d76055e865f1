#pragma once

#include "link/frame_trace.h"
#include "link/serial_port.h"

#include <QElapsedTimer>

#include <array>
#include <cstdint>

// The program's one Modbus RTU master link: the serial port extended with the
// frame layer. The controllers append the CRC high byte first (the reverse of
// the Modbus standard) and a reply is accepted on three tests only: slave
// address in 1..247, at least 3 bytes, CRC. The end of a reply is found by
// line silence, not by its byte count.
//
// A transaction runs synchronously: startFrame, addByte/addWord, addCrc,
// sendFrame, receiveReply, then the caller decodes ReplyBuffer. Nothing here
// allocates; every buffer is fixed.
// What the link's check makes of a reply. The numbers are the link's result
// codes (there is no 2).
enum class ReplyCheck {
    Ok = 0,         // accepted: slave address 1..247, at least 3 bytes, CRC
    BadAddress = 1, // first byte 0 or above 247 (also an empty read before any reply)
    BadFrame = 3,   // fewer than 3 bytes, or a CRC mismatch
};

class ModbusLink : public SerialPort {
public:
    static constexpr int BufferSize = 256;

    explicit ModbusLink(std::unique_ptr<SerialBackend> backend = {});

    void startFrame(uint8_t address);
    void addByte(uint8_t value);
    void addWord(int16_t value);
    void addCrc();

    static uint16_t crc16(const uint8_t* data, uint16_t count);

    // Clears both port buffers, then writes TxBuffer; true when every byte
    // was written.
    bool sendFrame();
    // One read of at most 256 bytes into RxBuffer, copied into ReplyBuffer
    // (zero beyond RxLength); returns checkReply().
    ReplyCheck receiveReply();
    ReplyCheck checkReply() const;

    int32_t RxLength = 0;
    int32_t TxLength = 0;
    std::array<uint8_t, BufferSize> TxBuffer{};
    // Never cleared: a read overwrites only as many bytes as it delivers.
    std::array<uint8_t, BufferSize> RxBuffer{};
    std::array<uint8_t, BufferSize> ReplyBuffer{};

private:
    void traceFrame(FrameDirection direction, const uint8_t* bytes, int count,
                    FrameOutcome outcome) const;

    QElapsedTimer m_sinceSent;
};
