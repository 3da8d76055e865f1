/*
 * Holds simulated controllers keyed by bus address, each with optional faults, and answers framed
 * requests for them. respond() checks the CRC, calls catchUp() to advance every controller by the
 * time passed since the last request, hands the PDU to the addressed controller (or, for address
 * 0, to every controller), then shapes the reply through that address's fault settings.
 */
#include "sim/simulated_line.h"

#include <chrono>

SimulatedLine::SimulatedLine(CrcOrder order) : m_order(order) {
    const auto start = std::chrono::steady_clock::now();
    // Default clock: seconds since construction, matching m_lastTime starting at 0.
    m_now = [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
}

SimulatedController& SimulatedLine::addController(uint8_t address, uint8_t modelCode,
                                                  uint16_t serialNumber) {
    // Replaces any controller already at this address.
    auto& slot = m_controllers[address];
    // Seed 1000 + address gives each address its own repeatable noise; advancing to m_lastTime
    // puts the newcomer on the line's clock.
    slot = std::make_unique<SimulatedController>(modelCode, serialNumber, 1000u + address);
    slot->advance(m_lastTime);
    return *slot;
}

SimulatedController* SimulatedLine::controller(uint8_t address) {
    const auto it = m_controllers.find(address);
    return it == m_controllers.end() ? nullptr : it->second.get();
}

void SimulatedLine::setFault(uint8_t address, const ControllerFault& fault) {
    m_faults[address] = fault;
}

void SimulatedLine::setTimeSource(std::function<double()> now) {
    m_now = std::move(now);
    // Restarts the reference at the new source's reading, so time before the switch is never
    // replayed.
    m_lastTime = m_now();
}

void SimulatedLine::catchUp() {
    const double now = m_now();
    // A clock that stands still or goes back advances nothing.
    if (now > m_lastTime) {
        for (auto& [address, c] : m_controllers)
            c->advance(now - m_lastTime);
        m_lastTime = now;
    }
}

std::optional<LineReply> SimulatedLine::respond(const Frame& request) {
    // Address, function and two CRC bytes at least.
    if (request.size() < 4 || !crcMatches(request.data(), request.size(), m_order))
        return std::nullopt;
    catchUp();
    const uint8_t address = request[0];
    const uint8_t* pdu = request.data() + 1;
    // Drops the address byte and the two CRC bytes.
    const size_t pduLength = request.size() - 3;

    if (address == 0) {
        for (auto& [a, c] : m_controllers) {
            const auto f = m_faults.find(a);
            // Silent and exception faults keep a controller from acting on a broadcast.
            if (f == m_faults.end() || !(f->second.silent || f->second.exception))
                c->handle(pdu, pduLength);
        }
        return std::nullopt;
    }
    SimulatedController* c = controller(address);
    if (!c)
        return std::nullopt;
    const auto found = m_faults.find(address);
    const ControllerFault fault = found == m_faults.end() ? ControllerFault{} : found->second;
    if (fault.silent)
        return std::nullopt;

    LineReply reply;
    // Address 247 becomes 1; any other address becomes the next one.
    reply.bytes.push_back(fault.wrongAddress ? uint8_t(address % 247 + 1) : address);
    if (fault.exception) {
        reply.bytes.push_back(uint8_t(pdu[0] | 0x80));
        reply.bytes.push_back(SlaveDeviceFailure);
    } else {
        const Frame answer = c->handle(pdu, pduLength);
        reply.bytes.insert(reply.bytes.end(), answer.begin(), answer.end());
    }
    appendCrc(reply.bytes, fault.standardCrc ? CrcOrder::Standard : m_order);
    if (fault.badCrc) {
        reply.bytes[reply.bytes.size() - 2] ^= 0xFF;
        reply.bytes[reply.bytes.size() - 1] ^= 0xFF;
    }
    if (fault.garbage) {
        std::uniform_int_distribution<int> length(3, 6);
        std::uniform_int_distribution<int> value(0, 255);
        reply.bytes.resize(size_t(length(m_random)));
        for (auto& b : reply.bytes)
            b = uint8_t(value(m_random));
        // Noise never forms a valid frame by chance.
        if (crcMatches(reply.bytes.data(), reply.bytes.size(), m_order))
            reply.bytes.back() ^= 0xFF;
    }
    reply.delayMs = fault.delayMs;
    if (fault.splitMs >= 0) {
        // A 7-byte reply goes out as 3 bytes, then 4.
        reply.splitAt = int(reply.bytes.size() / 2);
        reply.gapMs = fault.splitMs;
    }
    return reply;
}
