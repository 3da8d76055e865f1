// checkReply and every reply decoder on any reply bytes. The first input byte
// picks the request, the second the slave address; the rest is what the line
// delivers. Checks: never a crash, a failed request leaves its block,
// readings or identity untouched, a decoded reply answers the request, and a
// decoded block written back sends exactly the wire bytes it was read from.
#include "core/device/requests.h"
#include "core/link/modbus_link.h"
#include "core/link/serial_backend.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
void check(bool condition) {
    if (!condition)
        std::abort();
}

// Delivers the fuzz bytes to the first read, nothing afterwards, and asks the
// read's frame end about them; keeps what was written.
class ReplayBackend : public SerialBackend {
public:
    std::vector<uint8_t> reply;
    std::vector<uint8_t> written;

    void open(const LineSettings&) override { m_opened = true; }
    void close() override { m_opened = false; }
    bool isOpen() const override { return m_opened; }
    void clear() override {}
    void awaitSilence(int, int) override {}
    int write(const uint8_t* data, int count, int) override {
        written.assign(data, data + count);
        return count;
    }
    ReadResult read(uint8_t* buffer, int maxCount, int, int, const FrameEnd* frameEnd) override {
        const int n = std::min<int>(maxCount, static_cast<int>(reply.size()));
        std::copy_n(reply.begin(), n, buffer);
        reply.clear();
        if (n == 0)
            return {0, ReadEnd::TimeOut};
        // The frame end judges every reply the fuzzer makes up.
        if (frameEnd && frameEnd->isWholeFrame(buffer, n))
            return {n, ReadEnd::WholeFrame};
        return {n, ReadEnd::Silence};
    }
    void setBaudRate(int32_t) override {}

private:
    bool m_opened = false;
};

ControllerConfig sentinelConfig() {
    ControllerConfig c;
    c.bytes().fill(0x5A);
    return c;
}

// The reply passed the link check and answers a request of `function`.
void checkAnswered(const ModbusLink& link, uint8_t address, uint8_t function) {
    check(link.checkReply() == ReplyCheck::Ok);
    check(link.replyBuffer[0] == address);
    check(link.replyBuffer[1] == function);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const uint8_t request = data[0] % 9;
    const uint8_t address = data[1];
    auto owned = std::make_unique<ReplayBackend>();
    ReplayBackend* backend = owned.get();
    backend->reply.assign(data + 2, data + size);
    ModbusLink link(std::move(owned));
    link.open();

    ControllerConfig config = sentinelConfig();
    ControllerReadings readings{111, 2.5f, 333};
    DeviceIdentity identity{16, 254, true, 4321};
    bool paused = true;
    RequestOutcome outcome = RequestOutcome::Done;

    switch (request) {
    case 0:
        outcome = readConfiguration(link, address, config);
        if (outcome == RequestOutcome::Done) {
            checkAnswered(link, address, FunctionReadHolding);
            check(link.rxLength == ConfigReplyLength);
            // Written back, the block sends the 166 wire bytes it came from.
            const std::vector<uint8_t> wire(link.replyBuffer.begin() + 3,
                                            link.replyBuffer.begin() + 3 + 166);
            writeConfiguration(link, address, config);
            check(backend->written.size() == 175);
            check(std::equal(wire.begin(), wire.end(), backend->written.begin() + 7));
        }
        break;
    case 1:
        outcome = readReadings(link, address, readings);
        if (outcome == RequestOutcome::Done) {
            checkAnswered(link, address, FunctionReadInput);
            check(link.rxLength == ReadingsReplyLength);
        }
        break;
    case 2:
        outcome = readIdentity(link, address, identity);
        if (outcome == RequestOutcome::Done) {
            checkAnswered(link, address, FunctionReportSlaveId);
            check(link.rxLength >= IdentityReplyMinLength);
        }
        break;
    case 3:
        outcome = readTotalizerState(link, address, paused);
        if (outcome == RequestOutcome::Done) {
            checkAnswered(link, address, FunctionTotalizer);
            check(link.rxLength >= TotalizerStateReplyMinLength);
            check(paused == (link.replyBuffer[2] == 1));
        }
        break;
    case 4: {
        const IdentifyResult r = identifyController(link, address);
        switch (r.outcome) {
        case IdentifyResult::CheckFailed:
            check(r.checkCode == ReplyCheck::BadAddress || r.checkCode == ReplyCheck::BadFrame);
            break;
        case IdentifyResult::ShortReply:
            check(link.rxLength < IdentityReplyMinLength && link.replyBuffer[0] == address);
            break;
        case IdentifyResult::ModelQVT1TRZb:
        case IdentifyResult::ModelQVT1TRZc2:
        case IdentifyResult::UnknownDevice:
            checkAnswered(link, address, FunctionReportSlaveId);
            check(link.rxLength >= IdentityReplyMinLength);
            break;
        case IdentifyResult::NotConnected:
            check(false);
        }
        break;
    }
    case 5:
        outcome = writeSetpoint(link, address, static_cast<int16_t>(size));
        break;
    case 6:
        outcome = writeConfiguration(link, address, config);
        break;
    case 7:
        outcome = sendRunStop(link, address, size % 2 == 0);
        break;
    case 8:
        outcome = sendTotalizerCommand(link, address, TotalizerCommand::Pause);
        break;
    }

    if (request != 0 || outcome != RequestOutcome::Done)
        check(config == sentinelConfig());
    if (request != 1 || outcome != RequestOutcome::Done)
        check(readings == (ControllerReadings{111, 2.5f, 333}));
    if (request != 2 || outcome != RequestOutcome::Done)
        check(identity == (DeviceIdentity{16, 254, true, 4321}));
    if (request != 3 || outcome != RequestOutcome::Done)
        check(paused);
    // A read ended early by the frame end holds a frame whose CRC checks.
    if (link.lastReadEnd() == ReadEnd::WholeFrame)
        check(link.checkReply() != ReplyCheck::BadFrame);
    // The reply buffer holds the reply and zeros beyond it.
    for (int i = link.rxLength; i < ModbusLink::BufferSize; ++i)
        check(link.replyBuffer[static_cast<size_t>(i)] == 0);
    return 0;
}
