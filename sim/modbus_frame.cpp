/*
 * Frames Modbus RTU requests and replies for the simulator. It appends and checks the CRC-16 in
 * either byte order. It also computes the length a request should reach, which LineServer uses to
 * tell when a request is complete.
 */
#include "sim/modbus_frame.h"

#include "core/link/modbus_link.h"

void appendCrc(Frame& frame, CrcOrder order) {
    const uint16_t crc = ModbusLink::crc16(frame.data(), static_cast<uint16_t>(frame.size()));
    const auto hi = static_cast<uint8_t>(crc >> 8);
    const auto lo = static_cast<uint8_t>(crc & 0xFF);
    if (order == CrcOrder::HighFirst) {
        frame.push_back(hi);
        frame.push_back(lo);
    } else {
        frame.push_back(lo);
        frame.push_back(hi);
    }
}

bool crcMatches(const uint8_t* data, size_t count, CrcOrder order) {
    // Four bytes is the shortest frame (address, function, two CRC bytes). The upper limit keeps
    // count - 2 within crc16's 16-bit length.
    if (count < 4 || count > 0xFFFF)
        return false;
    const uint16_t crc = ModbusLink::crc16(data, static_cast<uint16_t>(count - 2));
    const auto hi = static_cast<uint8_t>(crc >> 8);
    const auto lo = static_cast<uint8_t>(crc & 0xFF);
    const uint8_t first = data[count - 2];
    const uint8_t second = data[count - 1];
    return order == CrcOrder::HighFirst ? (first == hi && second == lo)
                                        : (first == lo && second == hi);
}

size_t expectedRequestLength(const Frame& partial) {
    if (partial.size() < 2)
        return 0;
    switch (partial[1]) {
    case 3:
    case 4:
        return 8; // address, function, start, quantity, CRC
    // Byte 6 is the data byte count. A count of 4 gives 7 header bytes + 4 data bytes + 2 CRC
    // bytes = 13.
    case 16:
        // address, function, start, quantity, byte count, data, CRC
        return partial.size() < 7 ? 0 : 9 + size_t(partial[6]);
    case 17:
        return 4;
    case 66:
    case 67:
        return 5;
    default:
        return 0;
    }
}
