#pragma once

#include "link/com_port.h"

#include <array>
#include <cstdint>

// The program's one Modbus RTU master link: the serial port extended with the
// frame layer. The controllers append the CRC high byte first (the reverse of
// the Modbus standard) and a reply is accepted on three tests only: slave
// address in 1..247, at least 3 bytes, CRC. The end of a reply is found by
// line silence, not by its byte count.
//
// A transaction runs synchronously: StartFrame, AddByte/AddWord, AddCrc,
// SendFrame, ReceiveReply, then the caller decodes ReplyBuffer. Nothing here
// allocates; every buffer is fixed.
class RSComm : public ComPort {
public:
    static constexpr int BufferSize = 256;

    enum ReplyCheck { ReplyOk = 0, ReplyBadAddress = 1, ReplyBadFrame = 3 };

    explicit RSComm(std::unique_ptr<SerialBackend> backend = {});

    void StartFrame(uint8_t address);
    void AddByte(uint8_t value);
    void AddWord(int16_t value);
    void AddCrc();

    static uint16_t Crc16(const uint8_t* data, uint16_t count);

    // Clears both port buffers, then writes TxBuffer; true when every byte
    // was written.
    bool SendFrame();
    // One read of at most 256 bytes into RxBuffer, copied into ReplyBuffer
    // (zero beyond RxLength); returns CheckReply().
    int ReceiveReply();
    int CheckReply() const;

    int32_t RxLength = 0;
    int32_t TxLength = 0;
    std::array<uint8_t, BufferSize> TxBuffer{};
    // Never cleared: a read overwrites only as many bytes as it delivers.
    std::array<uint8_t, BufferSize> RxBuffer{};
    std::array<uint8_t, BufferSize> ReplyBuffer{};
};
