#pragma once

#include "common/pty_responder.h"
#include "sim/simulated_line.h"

#include <QString>

#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

// A simulated line behind a pseudo-terminal that records every request with
// its arrival time. Tests open the link on portPath() and look at the
// controllers with lock() held; deafTo() makes one address ignore one
// function only (a controller that answers identification but not the
// readings, say).
class SimBridge {
public:
    struct Request {
        std::vector<uint8_t> bytes;
        std::chrono::steady_clock::time_point at;
        uint8_t address() const { return bytes.empty() ? 0 : bytes[0]; }
        uint8_t function() const { return bytes.size() < 2 ? 0 : bytes[1]; }
    };

    SimBridge();

    SimulatedLine line;
    QString portPath() const { return m_peer.portPath(); }
    bool isValid() const { return m_peer.isValid(); }
    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(line.mutex()); }
    SimulatedController& add(uint8_t address, uint8_t model = 16, uint16_t serial = 1);
    // Puts a block into a simulated controller's registers 0..82.
    void setConfig(uint8_t address, const ControllerConfig& config);

    void deafTo(uint8_t address, uint8_t function);
    // The line vanishes (hangUp()) when the next request of that function
    // arrives, before it is answered: an adapter unplugged in the middle of
    // a transaction.
    void vanishOn(uint8_t function);
    std::vector<Request> requests() const;
    size_t requestCount() const;
    // Function codes of the requests from index `from` on.
    std::vector<int> functionsFrom(size_t from) const;
    // Addresses of the requests of one function from index `from` on.
    std::vector<int> addressesOf(int function, size_t from = 0) const;
    // Waits until at least n requests arrived.
    bool waitForRequests(size_t n, std::chrono::milliseconds timeout) const;
    // The line at linkPath too, and gone from there with hangUp().
    bool linkAs(const QString& linkPath) { return m_peer.linkAs(linkPath); }
    void hangUp() { m_peer.hangUp(); }
    // Runs on the line's thread for each request as it arrives, before it is
    // answered: the program is then inside that transaction, so whatever the
    // hook posts to the program's thread is delivered after it. An empty
    // hook removes it.
    void onRequest(std::function<void(const Request&)> hook);

private:
    PtyAnswer answer(const std::vector<uint8_t>& request);

    mutable std::mutex m_logMutex;
    std::vector<Request> m_log;
    std::function<void(const Request&)> m_hook;
    std::set<std::pair<uint8_t, uint8_t>> m_deaf;
    int m_vanishOn = -1;
    PtyResponder m_peer;
};
