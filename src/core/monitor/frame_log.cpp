/*
 * Turns frame outcomes into failure kinds and their names, keeps FrameLog's ring of frames and its
 * counters per address, and builds the texts the monitor shows for a frame. record() first counts
 * a frame and then stores it, either in a free slot or over the oldest one. Each stored frame has
 * a sequence number equal to the number of records before it, and frame() turns that number into a
 * slot through m_head. clear() empties the frames and the counters but keeps m_end, so sequence
 * numbers keep rising across a clear.
 */
#include "core/monitor/frame_log.h"

#include <numeric>

std::optional<FrameFailure> frameFailure(FrameOutcome outcome) {
    switch (outcome) {
    case FrameOutcome::Sent:
    case FrameOutcome::Ok:
        return std::nullopt;
    case FrameOutcome::SendFailed:
        return FrameFailure::SendFailed;
    case FrameOutcome::NoReply:
        return FrameFailure::NoReply;
    case FrameOutcome::Short:
        return FrameFailure::Short;
    case FrameOutcome::BadCrc:
        return FrameFailure::BadCrc;
    case FrameOutcome::ForeignAddress:
        return FrameFailure::ForeignAddress;
    case FrameOutcome::WrongFunction:
        return FrameFailure::WrongFunction;
    case FrameOutcome::Exception:
        return FrameFailure::Exception;
    }
    // This is reached only for a value outside the listed enumerators.
    return std::nullopt;
}

QString failureName(FrameFailure failure) {
    switch (failure) {
    case FrameFailure::NoReply:
        return QStringLiteral("no reply");
    case FrameFailure::Short:
        return QStringLiteral("short");
    case FrameFailure::BadCrc:
        return QStringLiteral("bad CRC");
    case FrameFailure::ForeignAddress:
        return QStringLiteral("foreign address");
    case FrameFailure::WrongFunction:
        return QStringLiteral("wrong function");
    case FrameFailure::Exception:
        return QStringLiteral("exception");
    case FrameFailure::SendFailed:
        return QStringLiteral("send failed");
    }
    return QStringLiteral("?");
}

int AddressCounters::failureTotal() const {
    // This is the sum over all the failure kinds.
    return std::accumulate(failures.begin(), failures.end(), 0);
}

// The capacity is at least 1 (0 becomes 1), so the modulo in record() and frame() never divides by
// zero.
FrameLog::FrameLog(int capacity) : m_capacity(std::max(1, capacity)) {}

void FrameLog::count(const TracedFrame& frame) {
    // operator[] creates zeroed counters the first time an address is seen, so every traced
    // address gets an entry even if it never fails.
    AddressCounters& c = m_counters[frame.address];
    if (frame.direction == FrameDirection::Sent)
        ++c.transactions;
    if (const auto failure = frameFailure(frame.outcome))
        ++c.failures[size_t(*failure)];
    // A reply time means something only when a reply came: a silent slave's
    // "reply time" is the read time-out.
    if (frame.direction == FrameDirection::Received && !frame.bytes.isEmpty() &&
        frame.replyTimeMs >= 0) {
        ++c.replies;
        c.lastReplyMs = frame.replyTimeMs;
        c.worstReplyMs = std::max(c.worstReplyMs, frame.replyTimeMs);
    }
}

void FrameLog::record(const TracedFrame& frame) {
    count(frame);
    // Until the ring is full, frames are appended and m_head stays 0. After that each frame
    // overwrites the oldest. With capacity 3, f3 goes into slot 0 and m_head moves to 1, where f1,
    // now the oldest, sits.
    if (int(m_frames.size()) < m_capacity) {
        m_frames.push_back(frame);
    } else {
        m_frames[m_head] = frame;
        m_head = (m_head + 1) % m_frames.size();
    }
    // count() alone never advances m_end, so frames that are only counted get no sequence number.
    ++m_end;
}

const TracedFrame& FrameLog::frame(uint64_t sequence) const {
    Q_ASSERT(holds(sequence));
    // Continuing the example with m_end = 4: firstSequence() is 1, and frame(2) has offset 1,
    // giving slot (1 + 1) % 3 = 2, which holds f2.
    const size_t offset = size_t(sequence - firstSequence());
    return m_frames[(m_head + offset) % m_frames.size()];
}

void FrameLog::clear() {
    // m_end is kept, so firstSequence() becomes equal to it and holds() is false for every number
    // handed out before the clear.
    m_frames.clear();
    m_head = 0;
    m_counters.clear();
}

QString frameColumnTitle(FrameColumn column) {
    switch (column) {
    case FrameColumn::Time:
        return QStringLiteral("Time");
    case FrameColumn::Direction:
        return QStringLiteral("Dir");
    case FrameColumn::Address:
        return QStringLiteral("Address");
    case FrameColumn::Function:
        return QStringLiteral("Function");
    case FrameColumn::Length:
        return QStringLiteral("Length");
    case FrameColumn::Bytes:
        return QStringLiteral("Bytes");
    case FrameColumn::Outcome:
        return QStringLiteral("Outcome");
    }
    return {};
}

QString functionName(uint8_t function) {
    switch (function) {
    case 3:
        return QStringLiteral("read holding registers");
    case 4:
        return QStringLiteral("read input registers");
    case 16:
        return QStringLiteral("write multiple registers");
    case 17:
        return QStringLiteral("report slave ID");
    case 66:
        return QStringLiteral("run/stop");
    case 67:
        return QStringLiteral("totalizer");
    }
    return QStringLiteral("function %1").arg(function);
}

QString frameOutcomeText(const TracedFrame& frame) {
    const QString text = QString::fromLatin1(FrameTrace::outcomeText(frame.outcome));
    // The size check keeps the index in range. The third byte is the exception code in a Modbus
    // exception reply.
    if (frame.outcome == FrameOutcome::Exception && frame.bytes.size() >= 3)
        return text + QLatin1Char(' ') + QString::number(uint8_t(frame.bytes[2]));
    return text;
}

bool isFailedFrame(const TracedFrame& frame) {
    return frameFailure(frame.outcome).has_value();
}

QString frameColumnText(const TracedFrame& frame, FrameColumn column) {
    switch (column) {
    case FrameColumn::Time:
        return frame.time.toLocalTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case FrameColumn::Direction:
        return frame.direction == FrameDirection::Sent ? QStringLiteral("TX")
                                                       : QStringLiteral("RX");
    case FrameColumn::Address:
        return QString::number(frame.address);
    case FrameColumn::Function:
        return functionName(frame.function);
    case FrameColumn::Length:
        return QString::number(frame.bytes.size());
    case FrameColumn::Bytes:
        // Gives uppercase hex pairs separated by spaces, such as "01 03 00 0A".
        return QString::fromLatin1(frame.bytes.toHex(' ').toUpper());
    case FrameColumn::Outcome:
        return frameOutcomeText(frame);
    }
    return {};
}

QString framesAsText(const std::vector<const TracedFrame*>& frames, const QString& lineEnd) {
    QStringList lines;
    QStringList heading;
    for (int c = 0; c < FrameColumnCount; ++c)
        heading << frameColumnTitle(FrameColumn(c));
    lines << heading.join(QLatin1Char('\t'));
    for (const TracedFrame* frame : frames) {
        QStringList fields;
        for (int c = 0; c < FrameColumnCount; ++c)
            fields << frameColumnText(*frame, FrameColumn(c));
        lines << fields.join(QLatin1Char('\t'));
    }
    // The heading line is written even when there are no frames, and lineEnd also follows the last
    // line.
    return lines.join(lineEnd) + lineEnd;
}
