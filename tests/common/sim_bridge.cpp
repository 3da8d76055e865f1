/*
 * Serves a SimulatedLine through a PtyResponder. Each request frame arrives on the responder's
 * thread in answer(), which logs it with its arrival time and runs the hook under m_logMutex,
 * then, under the line's mutex, applies the vanish and deaf rules before asking the line for a
 * reply. The log mutex is released before the line's mutex is taken. The query methods copy from
 * the log under m_logMutex, so tests can poll them while requests keep arriving.
 */
#include "common/sim_bridge.h"

#include "core/device/config_registers.h"

#include <thread>

// m_peer is declared last, so it is constructed after the log, the mutexes and the deaf set that
// answer() uses, and destroyed before them.
SimBridge::SimBridge() : m_peer([this](const std::vector<uint8_t>& r) { return answer(r); }) {}

SimulatedController& SimBridge::add(uint8_t address, uint8_t model, uint16_t serial) {
    auto guard = lock();
    return line.addController(address, model, serial);
}

void SimBridge::setConfig(uint8_t address, const ControllerConfig& config) {
    const ConfigRegisters registers = registersFromConfig(config);
    auto guard = lock();
    SimulatedController* c = line.controller(address);
    // The block holds two bytes per register, high byte first: bytes 0x01 and 0xF4 at 2r and 2r+1
    // put 500 into register r. Only registers below FirstFixedRegister are written.
    for (int r = 0; r < SimulatedController::FirstFixedRegister; ++r)
        c->setHoldingRegister(
            r, uint16_t(registers[size_t(2 * r)] << 8 | registers[size_t(2 * r + 1)]));
}

void SimBridge::deafTo(uint8_t address, uint8_t function) {
    auto guard = lock();
    m_deaf.insert({address, function});
}

void SimBridge::vanishOn(uint8_t function) {
    auto guard = lock();
    m_vanishOn = function;
}

void SimBridge::onRequest(std::function<void(const Request&)> hook) {
    std::lock_guard<std::mutex> log(m_logMutex);
    m_hook = std::move(hook);
}

PtyAnswer SimBridge::answer(const std::vector<uint8_t>& request) {
    {
        std::lock_guard<std::mutex> log(m_logMutex);
        m_log.push_back({request, std::chrono::steady_clock::now()});
        if (m_hook)
            m_hook(m_log.back());
    }
    auto guard = lock();
    // m_vanishOn starts at -1, which no function byte can equal, so nothing vanishes until
    // vanishOn() is called. This test comes before the deaf test and the line, so the request is
    // logged but never answered.
    if (request.size() >= 2 && request[1] == m_vanishOn) {
        m_peer.hangUpFromScript();
        return {};
    }
    // The key is the pair of address and function bytes, so other functions of that address, and
    // that function at other addresses, are still answered.
    if (request.size() >= 2 && m_deaf.count({request[0], request[1]}))
        return {};
    const std::optional<LineReply> reply = line.respond(request);
    // When the line gives no reply, an empty PtyAnswer keeps the responder silent.
    if (!reply)
        return {};
    // The line's timing fields pass through unchanged, so delayed and split replies reach the
    // pseudo-terminal as the line shaped them.
    return {reply->bytes, reply->delayMs, reply->splitAt, reply->gapMs};
}

std::vector<SimBridge::Request> SimBridge::requests() const {
    std::lock_guard<std::mutex> log(m_logMutex);
    // A copy, so the caller reads it without the lock while the responder keeps appending.
    return m_log;
}

size_t SimBridge::requestCount() const {
    std::lock_guard<std::mutex> log(m_logMutex);
    return m_log.size();
}

std::vector<int> SimBridge::functionsFrom(size_t from) const {
    std::lock_guard<std::mutex> log(m_logMutex);
    std::vector<int> functions;
    // A from at or past the end of the log gives an empty list.
    for (size_t i = from; i < m_log.size(); ++i)
        functions.push_back(m_log[i].function());
    return functions;
}

std::vector<int> SimBridge::addressesOf(int function, size_t from) const {
    std::lock_guard<std::mutex> log(m_logMutex);
    std::vector<int> addresses;
    for (size_t i = from; i < m_log.size(); ++i)
        if (m_log[i].function() == function)
            addresses.push_back(m_log[i].address());
    return addresses;
}

bool SimBridge::waitForRequests(size_t n, std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // Polls every 5 ms; the deadline is tested only while fewer than n requests have arrived, so
    // reaching n on the last poll still returns true.
    while (requestCount() < n) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
