#pragma once

#include "core/link/modbus_link.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

// "01 04 00 00" -> bytes
inline Bytes hexBytes(const char* text) {
    const QByteArray raw = QByteArray::fromHex(QByteArray(text).replace(' ', ""));
    return Bytes(raw.begin(), raw.end());
}

inline QString hexText(const Bytes& bytes) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()))
            .toHex(' ')
            .toUpper());
}

// The frame with its CRC appended as the controllers do: high byte first.
inline Bytes withCrc(Bytes frame) {
    const uint16_t crc = ModbusLink::crc16(frame.data(), static_cast<uint16_t>(frame.size()));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    return frame;
}

// The frame with its CRC in the Modbus standard's order: low byte first.
inline Bytes withStandardCrc(Bytes frame) {
    const uint16_t crc = ModbusLink::crc16(frame.data(), static_cast<uint16_t>(frame.size()));
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

inline Bytes txFrame(const ModbusLink& link) {
    return Bytes(link.txBuffer.begin(), link.txBuffer.begin() + link.txLength);
}
