/*
 * A fake serial line for tests: each write is recorded and each read hands out the next queued
 * reply, and the ending that read reports depends on its length and the frame end it was given.
 * Every call except open and awaitSilence throws while the backend is closed, so a test must open
 * it first; openScriptedLink does that.
 */
#include "common/scripted_backend.h"

#include "core/link/port_error.h"

#include <algorithm>

void ScriptedBackend::open(const LineSettings& settings) {
    // The throw comes before any state changes, so a failed open leaves opened false and openCount
    // as it was.
    if (failOpen)
        throw PortError(PortError::OpenFailed, 2);
    lastSettings = settings;
    opened = true;
    ++openCount;
}

void ScriptedBackend::clear() {
    if (!opened)
        throw PortError(PortError::ClearFailed, 0);
    ++clearCount;
}

void ScriptedBackend::awaitSilence(int silenceUs, int /*limitMs*/) {
    ++silenceWaits;
    lastSilenceUs = silenceUs;
}

int ScriptedBackend::write(const uint8_t* data, int count, int /*timeoutMs*/) {
    if (!opened)
        throw PortError(PortError::WriteFailed, 0);
    written.emplace_back(data, data + count);
    // The whole frame is still recorded in written even when shortWrite makes the write report
    // fewer bytes.
    return shortWrite >= 0 ? shortWrite : count;
}

ReadResult ScriptedBackend::read(uint8_t* buffer, int maxCount, int totalMs, int /*intervalMs*/,
                                 const FrameEnd* frameEnd) {
    if (!opened)
        throw PortError(PortError::ReadFailed, 0);
    lastReadTotalMs = totalMs;
    if (replies.empty())
        return {0, ReadEnd::TimeOut};
    Bytes reply = std::move(replies.front());
    replies.pop_front();
    // A reply longer than the buffer is cut to maxCount, and the rest is dropped with the popped
    // entry rather than kept for the next read: 7 queued bytes and maxCount 5 give 5 bytes and
    // Full.
    const int n = std::min<int>(maxCount, static_cast<int>(reply.size()));
    std::copy_n(reply.begin(), n, buffer);
    // An empty queued reply is used up and reads as a timeout with nothing read.
    if (n == 0)
        return {0, ReadEnd::TimeOut};
    // Full is tested before WholeFrame, so a whole frame that exactly fills the buffer is reported
    // as Full.
    if (n == maxCount)
        return {n, ReadEnd::Full};
    if (frameEnd && frameEnd->isWholeFrame(buffer, n))
        return {n, ReadEnd::WholeFrame};
    return {n, ReadEnd::Silence};
}
