#pragma once

#include "sim/pseudo_terminal.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// How the responder answers one request.
struct PtyAnswer {
    std::vector<uint8_t> bytes; // empty: stay silent
    int delayMs = 0;            // before the first byte
    int splitAt = -1;           // when >= 0, send bytes [0, splitAt) then the rest...
    int gapMs = 0;              // ...after this gap
};

// A peer on the master side of a pseudo-terminal, running on its own thread:
// every request frame (ended by 10 ms of silence) is recorded and answered by
// the script. Tests open the slave path with the real serial backend.
class PtyResponder {
public:
    using Script = std::function<PtyAnswer(const std::vector<uint8_t>& request)>;

    explicit PtyResponder(Script script = {});
    ~PtyResponder();

    QString portPath() const { return m_pty.slavePath(); }
    bool isValid() const { return m_pty.isValid(); }
    void setScript(Script script);
    std::vector<std::vector<uint8_t>> requests() const;
    // Waits until at least n requests were recorded (or timeout); true if so.
    bool waitForRequests(size_t n, std::chrono::milliseconds timeout) const;
    // Also serves the line at linkPath, a symbolic link to it (as the system
    // names an adapter under /dev/serial/by-id).
    bool linkAs(const QString& linkPath);
    // Ends the thread and closes both sides of the line; its link goes too,
    // as an unplugged adapter's name does.
    void hangUp();
    // hangUp() from inside the script, on the responder's own thread: the
    // line vanishes while the program waits for the reply to that request.
    void hangUpFromScript();

private:
    void run();
    std::vector<uint8_t> readRequest();

    PseudoTerminal m_pty;
    mutable std::mutex m_mutex;
    Script m_script;
    std::vector<std::vector<uint8_t>> m_requests;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
