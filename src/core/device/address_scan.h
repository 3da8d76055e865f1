#pragma once

#include "core/device/requests.h"

#include <QString>

#include <cstdint>

// The search of the line, one address at a time: the identification of the
// address and what the search lists for it. The program's search dialog and
// the command-line tool's scan both list through here, so the two can never
// word the same answer differently.

// What identifying one address gives the search.
struct AddressScanResult {
    // The line the search lists: "QVT1TRZb at address:5, SN:TRZx0123",
    // "QVT1TRZc2 at address:7, SN:TRZx65535", "Unknown device at address:9"
    // or "Receive Error at address:11". Empty when nothing usable came back
    // (port closed, send failed, no reply, a reply that failed the check):
    // such an address is not listed.
    QString line;
    // The address a controller window can be made for: the address itself
    // for the two known models, 0 for every other outcome (an unknown device
    // or a receive error is listed but cannot be added).
    uint8_t addableAddress = 0;
    // The identification the line was made from.
    IdentifyResult identification;

    bool listed() const { return !line.isEmpty(); }
};

// A serial number as the controllers print it: "TRZx" and at least four
// digits, zero-padded (123 gives TRZx0123, 12345 gives TRZx12345).
QString serialNumberText(uint16_t serialNumber);

// The line and the addable address for an identification of the address.
AddressScanResult scanResultFor(const IdentifyResult& identification, uint8_t address);

// Identifies the address (function 17) and makes its line. One transaction,
// or none when the port is not open; port failures (PortError) are not
// caught here.
AddressScanResult scanAddress(ModbusLink& link, uint8_t address);
