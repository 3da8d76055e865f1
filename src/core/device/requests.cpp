/*
 * Runs one Modbus transaction per public function. startRequest puts the address and function code
 * in the link's transmit buffer, the caller appends data, and exchange adds the CRC, sends,
 * receives and hands the link's check to judgeReply. judgeReply adds address, exception, function
 * and length tests on top of the link's own check, and callers decode replyBuffer into the given
 * block, readings, identity or flag only on Done. identifyController repeats these tests in its
 * own order so it can also report the raw check code.
 */
#include "core/device/requests.h"

#include "core/device/config_registers.h"

#include "core/link/modbus_link.h"

#include <cstring>

namespace {
// The link's own check (result `check`) as an outcome. The link judges a read
// that delivered nothing by the bytes an earlier reply left in its receive
// buffer (1 before any reply ever came, 3 after); whatever it says, a read of
// no byte at all is no reply.
RequestOutcome linkCheckOutcome(const ModbusLink& link, ReplyCheck check) {
    // Ok maps to Done. Any other check with an empty read becomes NoReply, even when the link
    // reported BadAddress from an older buffer. A non-empty bad reply keeps BadAddress, and every
    // other check becomes BadFrame.
    if (check == ReplyCheck::Ok)
        return RequestOutcome::Done;
    if (link.rxLength == 0)
        return RequestOutcome::NoReply;
    return check == ReplyCheck::BadAddress ? RequestOutcome::BadAddress : RequestOutcome::BadFrame;
}

// Judges the reply in link.replyBuffer to a request of `function` sent to
// `address`, after the link's own check (result `check`). minLength and
// maxLength bound the reply length (with its CRC); 0 means no bound.
RequestOutcome judgeReply(const ModbusLink& link, ReplyCheck check, uint8_t address,
                          uint8_t function, int minLength = 0, int maxLength = 0) {
    if (const RequestOutcome outcome = linkCheckOutcome(link, check);
        outcome != RequestOutcome::Done)
        return outcome;
    // The address is tested before the function code, so a reply from another slave is WrongSlave
    // whatever its function.
    if (link.replyBuffer[0] != address)
        return RequestOutcome::WrongSlave;
    // An exception reply carries the function code with its top bit set, e.g. 0x83 for a function
    // 3 request, and is caught before the plain function mismatch.
    if (link.replyBuffer[1] == (function | 0x80))
        return RequestOutcome::Exception;
    if (link.replyBuffer[1] != function)
        return RequestOutcome::WrongFunction;
    // Length comes last, so a short exception reply is reported as Exception, not WrongLength;
    // equal bounds demand an exact length, e.g. 185 for the configuration read.
    if ((minLength > 0 && link.rxLength < minLength) ||
        (maxLength > 0 && link.rxLength > maxLength))
        return RequestOutcome::WrongLength;
    return RequestOutcome::Done;
}

// Sends the frame built in the link's transmit buffer and judges the reply.
RequestOutcome exchange(ModbusLink& link, uint8_t address, uint8_t function, int minLength = 0,
                        int maxLength = 0) {
    // The CRC must follow the last data byte; anything added after it would lie outside the
    // checked frame.
    link.addCrc();
    if (!link.sendFrame())
        return RequestOutcome::SendFailed;
    const ReplyCheck check = link.receiveReply();
    return judgeReply(link, check, address, function, minLength, maxLength);
}

void startRequest(ModbusLink& link, uint8_t address, uint8_t function) {
    link.startFrame(address);
    link.addByte(function);
}

uint16_t replyWord(const ModbusLink& link, int position) {
    const auto at = static_cast<size_t>(position);
    // High byte first: bytes 0x01 0x2C give 300.
    return static_cast<uint16_t>(link.replyBuffer[at] << 8 | link.replyBuffer[at + 1]);
}

} // namespace

QString requestOutcomeText(RequestOutcome outcome) {
    switch (outcome) {
    case RequestOutcome::Done:
        return QStringLiteral("done");
    case RequestOutcome::NotConnected:
        return QStringLiteral("port not open");
    case RequestOutcome::SendFailed:
        return QStringLiteral("send failed");
    case RequestOutcome::NoReply:
        return QStringLiteral("no reply");
    case RequestOutcome::BadAddress:
        return QStringLiteral("bad slave address");
    case RequestOutcome::BadFrame:
        return QStringLiteral("bad frame or CRC");
    case RequestOutcome::WrongSlave:
        return QStringLiteral("reply from another slave");
    case RequestOutcome::WrongFunction:
        return QStringLiteral("reply to another function");
    case RequestOutcome::Exception:
        return QStringLiteral("exception reply");
    case RequestOutcome::WrongLength:
        return QStringLiteral("reply of the wrong length");
    }
    // Reached only for a value outside the enumerators, e.g. one cast from an integer.
    return QStringLiteral("unknown outcome");
}

uint8_t exceptionCode(const ModbusLink& link) {
    // Meaningful only right after an Exception outcome; otherwise it is whatever byte 2 of the
    // last reply held.
    return link.replyBuffer[2];
}

QString exceptionReplyText(uint8_t code) {
    const char* name = nullptr;
    switch (code) {
    case 1:
        name = "illegal function";
        break;
    case 2:
        name = "illegal data address";
        break;
    case 3:
        name = "illegal data value";
        break;
    case 4:
        name = "slave device failure";
        break;
    case 5:
        name = "acknowledge";
        break;
    case 6:
        name = "slave device busy";
        break;
    case 8:
        name = "memory parity error";
        break;
    case 10:
        name = "gateway path unavailable";
        break;
    case 11:
        name = "gateway target device failed to respond";
        break;
    }
    const QString text = QStringLiteral("exception reply %1").arg(code);
    // Codes without a standard name, e.g. 7 or 9, get the bare form "exception reply 7".
    return name ? text + QStringLiteral(" (") + QLatin1String(name) + ')' : text;
}

RequestOutcome readConfiguration(ModbusLink& link, uint8_t address, ControllerConfig& config) {
    if (!link.connected())
        return RequestOutcome::NotConnected;
    startRequest(link, address, FunctionReadHolding);
    // Start register 0, quantity 90: the reply is 3 header bytes, 180 data bytes and 2 CRC bytes,
    // which is ConfigReplyLength 185.
    link.addWord(0);
    link.addWord(90);
    const RequestOutcome outcome =
        exchange(link, address, FunctionReadHolding, ConfigReplyLength, ConfigReplyLength);
    if (outcome == RequestOutcome::Done)
        config = configFromRegisters(link.replyBuffer.data() + 3);
    return outcome;
}

RequestOutcome writeConfiguration(ModbusLink& link, uint8_t address,
                                  const ControllerConfig& config) {
    if (!link.connected())
        return RequestOutcome::NotConnected;
    // Registers 0..82 only: the 14 bytes of registers 83..89 are never sent.
    const ConfigRegisters wire = registersFromConfig(config);
    startRequest(link, address, FunctionWriteMultiple);
    link.addWord(0);
    link.addWord(90);
    link.addByte(180);
    // Bytes are copied in the order registersFromConfig already arranged them for the wire.
    for (int i = 0; i < ControllerConfig::UnsentAt; ++i)
        link.addByte(wire[static_cast<size_t>(i)]);
    // No length bound: any reply with the right address and function counts as Done.
    return exchange(link, address, FunctionWriteMultiple);
}

RequestOutcome writeSetpoint(ModbusLink& link, uint8_t address, int16_t setpoint) {
    if (!link.connected())
        return RequestOutcome::NotConnected;
    startRequest(link, address, FunctionWriteMultiple);
    link.addWord(0);
    link.addWord(1);
    // Byte count 2 for the single register, then its value.
    link.addByte(2);
    link.addWord(setpoint);
    return exchange(link, address, FunctionWriteMultiple);
}

RequestOutcome readReadings(ModbusLink& link, uint8_t address, ControllerReadings& readings) {
    if (!link.connected())
        return RequestOutcome::NotConnected;
    startRequest(link, address, FunctionReadInput);
    link.addWord(0);
    // Four input registers make 8 data bytes: 3 + 8 + 2 = 13, ReadingsReplyLength.
    link.addWord(4);
    const RequestOutcome outcome =
        exchange(link, address, FunctionReadInput, ReadingsReplyLength, ReadingsReplyLength);
    if (outcome != RequestOutcome::Done)
        return outcome;
    // Filled in a local, so readings is assigned whole only once every field is decoded.
    ControllerReadings r;
    r.measuredValue = static_cast<int16_t>(replyWord(link, 3));
    // The totalizer spans input registers 1 and 2, high word first, and its 32 bits are copied
    // into the field bit for bit without conversion.
    const uint32_t bits = static_cast<uint32_t>(replyWord(link, 5)) << 16 | replyWord(link, 7);
    std::memcpy(&r.totalizer, &bits, sizeof bits);
    r.externalInput = static_cast<int16_t>(replyWord(link, 9));
    readings = r;
    return outcome;
}

bool sendPortConnectRequest(ModbusLink& link) {
    if (!link.connected())
        return false;
    // Always addressed to slave 1, whichever controller is selected; no reply is awaited here.
    startRequest(link, 1, FunctionReadInput);
    link.addWord(0);
    link.addWord(1);
    link.addCrc();
    return link.sendFrame();
}

namespace {
DeviceIdentity decodeIdentity(const ModbusLink& link) {
    DeviceIdentity id;
    id.modelCode = link.replyBuffer[3];
    id.marker = link.replyBuffer[4];
    // Only 0xFF counts as running; any other byte gives running false.
    id.running = link.replyBuffer[5] == 0xFF;
    id.serialNumber = replyWord(link, 9);
    return id;
}
} // namespace

RequestOutcome readIdentity(ModbusLink& link, uint8_t address, DeviceIdentity& identity) {
    if (!link.connected())
        return RequestOutcome::NotConnected;
    startRequest(link, address, FunctionReportSlaveId);
    const RequestOutcome outcome =
        exchange(link, address, FunctionReportSlaveId, IdentityReplyMinLength);
    if (outcome == RequestOutcome::Done)
        identity = decodeIdentity(link);
    return outcome;
}

RequestOutcome sendRunStop(ModbusLink& link, uint8_t address, bool run) {
    if (!link.connected())
        return RequestOutcome::NotConnected;
    startRequest(link, address, FunctionRunStop);
    link.addByte(run ? 1 : 0);
    return exchange(link, address, FunctionRunStop);
}

RequestOutcome readTotalizerState(ModbusLink& link, uint8_t address, bool& paused) {
    if (!link.connected())
        return RequestOutcome::NotConnected;
    startRequest(link, address, FunctionTotalizer);
    link.addByte(0);
    const RequestOutcome outcome =
        exchange(link, address, FunctionTotalizer, TotalizerStateReplyMinLength);
    if (outcome == RequestOutcome::Done)
        paused = link.replyBuffer[2] == 1;
    return outcome;
}

RequestOutcome sendTotalizerCommand(ModbusLink& link, uint8_t address, TotalizerCommand command) {
    if (!link.connected())
        return RequestOutcome::NotConnected;
    startRequest(link, address, FunctionTotalizer);
    link.addByte(static_cast<uint8_t>(command));
    return exchange(link, address, FunctionTotalizer);
}

IdentifyResult identifyController(ModbusLink& link, uint8_t address) {
    IdentifyResult result;
    // With the port closed, the defaults stand: outcome NotConnected and failure NotConnected.
    if (!link.connected())
        return result;
    // Does exchange's steps by hand so it can record the link's raw check code. Length is tested
    // before the function code, so a short exception reply becomes ShortReply with failure
    // Exception. A wrong address is recorded as check code BadAddress with failure WrongSlave.
    startRequest(link, address, FunctionReportSlaveId);
    link.addCrc();
    if (!link.sendFrame()) {
        result.failure = RequestOutcome::SendFailed;
        return result;
    }
    const ReplyCheck check = link.receiveReply();
    if (check != ReplyCheck::Ok) {
        result.outcome = IdentifyResult::CheckFailed;
        result.checkCode = check;
        // Mapped the same way as for the other requests, so an empty read gives failure NoReply
        // while checkCode keeps the link's raw result.
        result.failure = linkCheckOutcome(link, check);
        return result;
    }
    if (link.replyBuffer[0] != address) {
        result.outcome = IdentifyResult::CheckFailed;
        result.checkCode = ReplyCheck::BadAddress;
        result.failure = RequestOutcome::WrongSlave;
        return result;
    }
    if (link.rxLength < IdentityReplyMinLength) {
        result.outcome = IdentifyResult::ShortReply;
        result.failure = link.replyBuffer[1] == (FunctionReportSlaveId | 0x80)
                             ? RequestOutcome::Exception
                             : RequestOutcome::WrongLength;
        return result;
    }
    if (link.replyBuffer[1] != FunctionReportSlaveId) {
        result.outcome = IdentifyResult::CheckFailed;
        result.checkCode = ReplyCheck::BadFrame;
        result.failure = RequestOutcome::WrongFunction;
        return result;
    }
    result.failure = RequestOutcome::Done;
    const DeviceIdentity id = decodeIdentity(link);
    result.serialNumber = id.serialNumber;
    result.identity = id;
    // The model value becomes the outcome as a number, so it has to equal an Outcome enumerator,
    // e.g. 2 for ModelQVT1TRZc2.
    result.outcome = static_cast<IdentifyResult::Outcome>(id.model());
    return result;
}
