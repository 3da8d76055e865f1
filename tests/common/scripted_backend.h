#pragma once

#include "core/link/modbus_link.h"
#include "core/link/serial_backend.h"

#include <QList>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// A serial backend for byte-exact tests: records every frame written and
// answers each read with the next scripted reply (nothing when none is left).
// A scripted reply arrives in one piece, as a reply all of whose bytes are
// waiting when the read looks: a whole frame ends the read at once (when the
// read was given a frame end), anything else at the silence after it.
class ScriptedBackend : public SerialBackend {
public:
    using Bytes = std::vector<uint8_t>;

    // Queue the bytes the next read delivers; an empty reply is silence.
    void queueReply(Bytes reply) { replies.push_back(std::move(reply)); }

    void open(const LineSettings& settings) override;
    void close() override { opened = false; }
    bool isOpen() const override { return opened; }
    void clear() override;
    void awaitSilence(int silenceUs, int limitMs) override;
    int write(const uint8_t* data, int count, int timeoutMs) override;
    ReadResult read(uint8_t* buffer, int maxCount, int totalMs, int intervalMs,
                    const FrameEnd* frameEnd) override;
    void setBaudRate(int32_t baudRate) override { lastSettings.baudRate = baudRate; }

    bool opened = false;
    bool failOpen = false;
    // When >= 0, a write reports this many bytes written.
    int shortWrite = -1;
    std::deque<Bytes> replies;
    std::vector<Bytes> written;
    int clearCount = 0;
    // The calls to awaitSilence, and the silence the last one asked for.
    int silenceWaits = 0;
    int lastSilenceUs = 0;
    int openCount = 0;
    int lastReadTotalMs = 0;
    LineSettings lastSettings;
};

// A link opened on a new scripted backend, which backend is set to (the link
// owns it).
inline std::unique_ptr<ModbusLink> openScriptedLink(ScriptedBackend*& backend) {
    auto owned = std::make_unique<ScriptedBackend>();
    backend = owned.get();
    auto link = std::make_unique<ModbusLink>(std::move(owned));
    link->open();
    return link;
}
