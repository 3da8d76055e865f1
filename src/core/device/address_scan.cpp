/*
 * Turns one address's identification into the line the search lists and the address a window can
 * be made for. scanAddress runs the identification, and scanResultFor does the wording.
 */
#include "core/device/address_scan.h"

QString serialNumberText(uint16_t serialNumber) {
    // The precision 4 pads the number with zeros to at least four digits: 7 gives TRZx0007.
    return QString::asprintf("TRZx%.4d", int(serialNumber));
}

AddressScanResult scanResultFor(const IdentifyResult& identification, uint8_t address) {
    AddressScanResult result;
    result.identification = identification;
    const QString at = QString::number(address);
    const auto model = [&](const char* name) {
        result.line = QLatin1String(name) + QStringLiteral(" at address:") + at +
                      QStringLiteral(", SN:") + serialNumberText(identification.serialNumber);
        // Only the two known models set this field. Every other outcome keeps 0.
        result.addableAddress = address;
    };
    switch (identification.outcome) {
    case IdentifyResult::ModelQVT1TRZb:
        model("QVT1TRZb");
        break;
    case IdentifyResult::ModelQVT1TRZc2:
        model("QVT1TRZc2");
        break;
    case IdentifyResult::UnknownDevice:
        result.line = QStringLiteral("Unknown device at address:") + at;
        break;
    case IdentifyResult::ShortReply:
        // A good frame too short for an identification: a Modbus exception
        // reply, for one.
        result.line = QStringLiteral("Receive Error at address:") + at;
        break;
    case IdentifyResult::NotConnected:
    // Both outcomes leave the line empty, so listed() is false and the address is not shown.
    case IdentifyResult::CheckFailed:
        break;
    }
    return result;
}

AddressScanResult scanAddress(ModbusLink& link, uint8_t address) {
    return scanResultFor(identifyController(link, address), address);
}
