#pragma once

#include "core/link/serial_backend.h"

#include <QByteArray>
#include <QDateTime>
#include <QLoggingCategory>

#include <cstdint>

// The frame trace: every frame the link sends and every reply it reads, with
// what became of it. It goes to the logging category "kestravo.frames"
// (off by default: QT_LOGGING_RULES="kestravo.frames.debug=true" prints one
// line per frame) and to the observers attached, such as a line monitor.
// With the category off and no observer attached the link only tests two
// flags per frame.

Q_DECLARE_LOGGING_CATEGORY(frameTraceCategory)

enum class FrameDirection { Sent, Received };

enum class FrameOutcome {
    Sent,           // a request the port took whole
    SendFailed,     // a request the port did not take whole
    Ok,             // a reply from the request's slave, function and length
    NoReply,        // nothing arrived before the time-out
    Short,          // too short for a frame, or for what the request asks
    BadCrc,         // the CRC does not check
    ForeignAddress, // a good frame from another slave address
    WrongFunction,  // a good frame with another function code
    Exception,      // a Modbus exception reply
};

struct TracedFrame {
    QDateTime time; // shown in local time (the link records it in UTC)
    FrameDirection direction = FrameDirection::Sent;
    // The request's slave address and function code (a reply is filed under
    // the request it answers, whatever address it carries).
    uint8_t address = 0;
    uint8_t function = 0;
    QByteArray bytes;
    FrameOutcome outcome = FrameOutcome::Sent;
    // Received frames: milliseconds from the end of the request to the end
    // of the read; -1 for sent frames.
    int replyTimeMs = -1;
    // Received frames: what ended the read (a whole frame, silence, the
    // time-out).
    ReadEnd readEnd = ReadEnd::TimeOut;
};

// A view of the line that wants every frame. Called on the thread of the
// transaction (the interface thread), inside it: it must return quickly and
// must not start a transaction.
class FrameObserver {
public:
    virtual ~FrameObserver() = default;
    virtual void frameTraced(const TracedFrame& frame) = 0;
};

namespace FrameTrace {

// Attaches or detaches an observer (not owned).
void attach(FrameObserver* observer);
void detach(FrameObserver* observer);

// True when a frame would go anywhere: an observer is attached or the
// category prints.
bool active();

// Hands a frame to the category and every observer.
void record(const TracedFrame& frame);

// The short word for an outcome: "ok", "no reply", "bad CRC", ...
const char* outcomeText(FrameOutcome outcome);
// What ended a read: "whole frame", "silence", "time-out", "buffer full".
const char* readEndText(ReadEnd end);

// Judges a reply (rxLength bytes) to a request, as the trace reports it.
FrameOutcome judgeReply(const uint8_t* request, int requestLength, const uint8_t* reply,
                        int replyLength);

} // namespace FrameTrace
