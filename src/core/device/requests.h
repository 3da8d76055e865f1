#pragma once

#include "core/device/controller_config.h"
#include "core/link/modbus_link.h"

#include <QString>

#include <cstdint>

// The requests the program sends to a controller, each one transaction of the
// link: build, send, receive, check, decode. Each function first tests that
// the port is open and returns its outcome; on any outcome but Done the
// block, readings or identity given to it are left untouched. Failures of the
// port itself (PortError) are not caught here.
//
// The link accepts any reply with a good CRC from any address 1..247. On top
// of that check a reply counts only when it answers this request:
//   - its slave address is the request's,
//   - its function code is the request's (an exception reply, function code
//     + 0x80, is a failure),
//   - a reply that is decoded has its full length: configuration read 185
//     bytes, readings read 13, identification at least 8, totalizer state at
//     least 5.
// So a reply from the wrong controller, an exception or a cut-off reply never
// turns into a block of zeros the operator could send back.

enum class RequestOutcome {
    Done,
    NotConnected,  // the port is not open; nothing was sent
    SendFailed,    // the port did not take the whole frame
    NoReply,       // the read delivered no byte at all
    BadAddress,    // link check 1: first byte 0 or above 247
    BadFrame,      // link check 3: too short for a frame, or CRC mismatch
    WrongSlave,    // a good frame from another slave address
    WrongFunction, // a good frame with another function code
    Exception,     // a Modbus exception reply (function code + 0x80)
    WrongLength,   // a good frame too short (or too long) for what is decoded
};

// A short English text of the outcome, e.g. for the command-line tool.
QString requestOutcomeText(RequestOutcome outcome);

// The exception code of the last reply (its byte 2): what the controller
// gave as the reason, right after a request whose outcome was Exception.
uint8_t exceptionCode(const ModbusLink& link);
// An exception reply with its code and, for the standard codes, the
// standard's name: "exception reply 4 (slave device failure)".
QString exceptionReplyText(uint8_t code);

// Function codes.
inline constexpr uint8_t FunctionReadHolding = 3;
inline constexpr uint8_t FunctionReadInput = 4;
inline constexpr uint8_t FunctionWriteMultiple = 16;
inline constexpr uint8_t FunctionReportSlaveId = 17;
inline constexpr uint8_t FunctionRunStop = 66;
inline constexpr uint8_t FunctionTotalizer = 67;

// Full reply lengths (with the CRC).
inline constexpr int ConfigReplyLength = 185;
inline constexpr int ReadingsReplyLength = 13;
inline constexpr int IdentityReplyMinLength = 8;
inline constexpr int TotalizerStateReplyMinLength = 5;

// Function 3, registers 0..89 (00 00 00 5A). The reply's positions 3..182
// become the block: Setpoint from its two bytes (high first), the factor and
// the step fields turned into host order, every other byte as it travels.
RequestOutcome readConfiguration(ModbusLink& link, uint8_t address, ControllerConfig& config);

// Function 16, registers 0..89, byte count 180 (00 00 00 5A B4), then 166
// data bytes: Setpoint, block bytes 2..19, the factor most significant byte
// first, block bytes 24..45, and the steps with their level and time high
// byte first. Block bytes 166..179 (registers 83..89) are never sent, though
// the quantity says 90 and the byte count 180: that is what the controllers
// expect. The frame is 175 bytes with its CRC.
RequestOutcome writeConfiguration(ModbusLink& link, uint8_t address,
                                  const ControllerConfig& config);

// Function 16, register 0 only (00 00 00 01 02 hi lo).
RequestOutcome writeSetpoint(ModbusLink& link, uint8_t address, int16_t setpoint);

// Function 4, input registers 0..3 (00 00 00 04).
RequestOutcome readReadings(ModbusLink& link, uint8_t address, ControllerReadings& readings);

// The one request sent right after the port opens: function 4, register 0,
// quantity 1, to slave address 1. Its reply is never read (the next
// transaction's buffer clear throws it away). True when the frame was sent;
// false when the port is not open or did not take the frame.
bool sendPortConnectRequest(ModbusLink& link);

// Function 17 (report slave ID), for polling and connecting: ModelCode,
// Marker, Running and SerialNumber from reply positions 3, 4, 5 and 9-10
// (positions a reply of 8 to 10 bytes does not reach read as 0).
RequestOutcome readIdentity(ModbusLink& link, uint8_t address, DeviceIdentity& identity);

// Function 66 with one byte: 1 RUN, 0 STOP.
RequestOutcome sendRunStop(ModbusLink& link, uint8_t address, bool run);

// The totalizer commands of function 67 (sub-code 0 reads the state).
enum class TotalizerCommand : uint8_t { Pause = 1, Run = 2, BackToStart = 3 };

// Function 67 with 0: paused is set from reply position 2 (1 = paused, any
// other value = counting).
RequestOutcome readTotalizerState(ModbusLink& link, uint8_t address, bool& paused);
// Function 67 with 1 (pause), 2 (run) or 3 (back to start).
RequestOutcome sendTotalizerCommand(ModbusLink& link, uint8_t address, TotalizerCommand command);

// The identification of one address as the search needs it.
struct IdentifyResult {
    enum Outcome : int {
        NotConnected = -2, // port not open, or the frame was not sent
        ShortReply = -1,   // a reply shorter than 8 bytes ("Receive Error")
        CheckFailed = -3,  // no usable reply; checkCode says why
        ModelQVT1TRZb = 1,
        ModelQVT1TRZc2 = 2,
        UnknownDevice = 255,
    };
    Outcome outcome = NotConnected;
    // With CheckFailed: what the link's check found (BadAddress or BadFrame).
    // A good frame from another slave address counts as BadAddress,
    // one of 8 bytes or more with another function code as BadFrame.
    ReplyCheck checkCode = ReplyCheck::Ok;
    // Why no usable reply came, as the other requests tell it: NotConnected,
    // SendFailed, NoReply, BadAddress, BadFrame, WrongSlave or WrongFunction
    // with the outcomes NotConnected and CheckFailed, Exception or
    // WrongLength with ShortReply; Done with the model outcomes and
    // UnknownDevice.
    RequestOutcome failure = RequestOutcome::NotConnected;
    // With the model outcomes and UnknownDevice: positions 9-10 of the reply
    // (0 from positions an 8- to 10-byte reply does not reach).
    uint16_t serialNumber = 0;
    // With the model outcomes and UnknownDevice: the whole identity decoded
    // from the same reply (model code, marker, running byte, serial number).
    DeviceIdentity identity;
};

IdentifyResult identifyController(ModbusLink& link, uint8_t address);
