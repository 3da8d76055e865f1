#pragma once

#include "core/link/frame_trace.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// What the line monitor keeps of the line: the last frames in a ring of fixed
// capacity, and per slave address the count of transactions, of failures by
// kind and the reply times. Frames are filed under the request's address,
// so a reply from a foreign address counts against the slave that was asked.

// The ways a transaction can fail, as the monitor counts them.
enum class FrameFailure {
    NoReply,
    Short,
    BadCrc,
    ForeignAddress,
    WrongFunction,
    Exception,
    SendFailed,
};
inline constexpr int FrameFailureCount = 7;

// The failure an outcome stands for; nothing for "sent" and "ok".
std::optional<FrameFailure> frameFailure(FrameOutcome outcome);
// "no reply", "short", "bad CRC", ...
QString failureName(FrameFailure failure);

struct AddressCounters {
    int transactions = 0; // requests sent to the address (also those not taken whole)
    std::array<int, FrameFailureCount> failures{};
    int replies = 0;       // replies that brought at least one byte
    int lastReplyMs = -1;  // of the latest such reply; -1 before any
    int worstReplyMs = -1; // the longest of them; -1 before any

    int failureTotal() const;
    int failuresOf(FrameFailure failure) const { return failures[size_t(failure)]; }
    bool operator==(const AddressCounters&) const = default;
};

class FrameLog {
public:
    static constexpr int DefaultCapacity = 5000;

    explicit FrameLog(int capacity = DefaultCapacity);

    // Counts the frame and keeps it in the ring (the oldest frame goes when
    // the ring is full).
    void record(const TracedFrame& frame);
    // Counts the frame without keeping it.
    void count(const TracedFrame& frame);

    int capacity() const { return m_capacity; }
    // The frames kept, oldest first: sequence numbers firstSequence() to
    // endSequence() - 1. A frame's sequence number never changes, so a view
    // can hold on to it and find out when the frame has left the ring.
    int size() const { return int(m_frames.size()); }
    uint64_t firstSequence() const { return m_end - uint64_t(m_frames.size()); }
    uint64_t endSequence() const { return m_end; }
    bool holds(uint64_t sequence) const { return sequence >= firstSequence() && sequence < m_end; }
    const TracedFrame& frame(uint64_t sequence) const;

    const std::map<uint8_t, AddressCounters>& counters() const { return m_counters; }

    // Forgets the frames and the counters. Sequence numbers go on.
    void clear();

private:
    int m_capacity;
    std::vector<TracedFrame> m_frames; // ring; m_head is the oldest once full
    size_t m_head = 0;
    uint64_t m_end = 0;
    std::map<uint8_t, AddressCounters> m_counters;
};

// The texts of a frame as the monitor lists it.
enum class FrameColumn { Time, Direction, Address, Function, Length, Bytes, Outcome };
inline constexpr int FrameColumnCount = 7;

QString frameColumnTitle(FrameColumn column);
// The dialect's function names: 3 read holding registers, 4 read input
// registers, 16 write multiple registers, 17 report slave ID, 66 run/stop,
// 67 totalizer; any other "function N".
QString functionName(uint8_t function);
// "ok", "no reply", ..., with the exception code for an exception reply
// ("exception 4").
QString frameOutcomeText(const TracedFrame& frame);
// A request that was not taken whole or a reply that was not accepted.
bool isFailedFrame(const TracedFrame& frame);
QString frameColumnText(const TracedFrame& frame, FrameColumn column);
// One line per frame, the columns separated by tabs, after a heading line:
// what "copy" and "save" write. Every line ends with lineEnd.
QString framesAsText(const std::vector<const TracedFrame*>& frames,
                     const QString& lineEnd = QStringLiteral("\n"));
