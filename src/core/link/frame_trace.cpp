/*
 * Hands each traced Modbus frame to a process-wide list of observers and, when debug output of the
 * "kestravo.frames" logging category is on, logs it as one text line. active lets a caller skip
 * building a TracedFrame when neither would see it. judgeReply sorts a received reply by checking
 * its length, CRC, address, function and expected length, in that order.
 */
#include "core/link/frame_trace.h"

#include "core/link/frame_lengths.h"
#include "core/link/modbus_link.h"

#include <algorithm>
#include <vector>

// The category's threshold is info, so its debug lines show only when logging rules turn them on.
Q_LOGGING_CATEGORY(frameTraceCategory, "kestravo.frames", QtInfoMsg)

namespace {
std::vector<FrameObserver*>& observers() {
    // The list lives in a function-local static, built on first use.
    static std::vector<FrameObserver*> list;
    return list;
}
} // namespace

namespace FrameTrace {

void attach(FrameObserver* observer) {
    // A null pointer and a second attach of the same observer are ignored, so each observer is
    // told once per frame.
    if (observer &&
        std::find(observers().begin(), observers().end(), observer) == observers().end())
        observers().push_back(observer);
}

void detach(FrameObserver* observer) {
    auto& list = observers();
    // Detaching an observer that is not in the list changes nothing.
    list.erase(std::remove(list.begin(), list.end(), observer), list.end());
}

bool active() {
    return !observers().empty() || frameTraceCategory().isDebugEnabled();
}

void record(const TracedFrame& frame) {
    if (frameTraceCategory().isDebugEnabled()) {
        QByteArray line =
            frame.time.toLocalTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
        line += frame.direction == FrameDirection::Sent ? " TX " : " RX ";
        line += frame.bytes.isEmpty() ? QByteArray("-") : frame.bytes.toHex(' ').toUpper();
        line += "  ";
        line += outcomeText(frame.outcome);
        if (frame.direction == FrameDirection::Received)
            line += " (" + QByteArray::number(frame.replyTimeMs) + " ms, " +
                    readEndText(frame.readEnd) + ")";
        qCDebug(frameTraceCategory).noquote() << line;
    }
    // An observer may detach itself while it is told.
    const std::vector<FrameObserver*> list = observers();
    for (FrameObserver* observer : list)
        observer->frameTraced(frame);
}

const char* outcomeText(FrameOutcome outcome) {
    switch (outcome) {
    case FrameOutcome::Sent:
        return "sent";
    case FrameOutcome::SendFailed:
        return "send failed";
    case FrameOutcome::Ok:
        return "ok";
    case FrameOutcome::NoReply:
        return "no reply";
    case FrameOutcome::Short:
        return "short";
    case FrameOutcome::BadCrc:
        return "bad CRC";
    case FrameOutcome::ForeignAddress:
        return "foreign address";
    case FrameOutcome::WrongFunction:
        return "wrong function";
    case FrameOutcome::Exception:
        return "exception";
    }
    // Reached only for a value that is none of the named outcomes.
    return "?";
}

const char* readEndText(ReadEnd end) {
    switch (end) {
    case ReadEnd::WholeFrame:
        return "whole frame";
    case ReadEnd::Silence:
        return "silence";
    case ReadEnd::TimeOut:
        return "time-out";
    case ReadEnd::Full:
        return "buffer full";
    }
    return "?";
}

FrameOutcome judgeReply(const uint8_t* request, int requestLength, const uint8_t* reply,
                        int replyLength) {
    // CRC is checked before address and function, so a frame damaged in those bytes reads as bad
    // CRC.
    if (replyLength <= 0)
        return FrameOutcome::NoReply;
    if (replyLength < 3)
        return FrameOutcome::Short;
    if (!ModbusLink::crcMatches(reply, replyLength))
        return FrameOutcome::BadCrc;
    // Without a request of at least two bytes, nothing further can be compared, so a reply with a
    // matching CRC counts as Ok.
    if (requestLength < 2)
        return FrameOutcome::Ok;
    if (reply[0] != request[0])
        return FrameOutcome::ForeignAddress;
    if (reply[1] == (request[1] | 0x80))
        return FrameOutcome::Exception;
    if (reply[1] != request[1])
        return FrameOutcome::WrongFunction;
    const int expected = expectedReplyLength(request, requestLength, reply, replyLength);
    // An expected length of 0 (an unknown function) accepts any length.
    if (expected > 0 && replyLength < expected)
        return FrameOutcome::Short;
    return FrameOutcome::Ok;
}

} // namespace FrameTrace
