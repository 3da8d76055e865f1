#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Frame helpers of the simulated slaves. The controllers append the Modbus
// CRC-16 high byte first; ordinary Modbus tools expect the standard order,
// low byte first.
enum class CrcOrder { HighFirst, Standard };

using Frame = std::vector<uint8_t>;

void appendCrc(Frame& frame, CrcOrder order);
// True when the last two bytes of data[0..count) are the CRC of the bytes
// before them in the given order.
bool crcMatches(const uint8_t* data, size_t count, CrcOrder order);

// The length a request of this function has when complete, read from the
// bytes received so far; 0 when it is not known (yet). A configuration
// write of the controllers' dialect announces 180 data bytes but carries 166,
// so the length of function 16 is only an upper bound (see LineServer).
size_t expectedRequestLength(const Frame& partial);

// Modbus exception codes the simulated controllers answer with.
enum ExceptionCode : uint8_t {
    IllegalFunction = 1,
    IllegalDataAddress = 2,
    IllegalDataValue = 3,
    SlaveDeviceFailure = 4,
};
