/*
 * Plays a scripted device on a pseudo-terminal: a background thread reads each request, stores it
 * and asks the script for an answer, then writes the answer back after an optional delay, whole or
 * in two parts with a pause between them. The script and the stored requests share one mutex, so a
 * test may swap the script or read the requests while the thread runs; hangUp() stops and joins
 * the thread before closing the terminal.
 */
#include "common/pty_responder.h"

#include "core/link/modbus_link.h"

using namespace std::chrono_literals;

PtyResponder::PtyResponder(Script script) : m_script(std::move(script)) {
    if (m_pty.isValid())
        m_thread = std::thread([this] { run(); });
}

PtyResponder::~PtyResponder() {
    hangUp();
}

void PtyResponder::hangUp() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    m_pty.closeSlave();
    m_pty.closeMaster();
    m_pty.removeLink();
}

void PtyResponder::hangUpFromScript() {
    // Meant for the script, which runs on the responder thread: joining that thread here would
    // wait on itself, so this only sets the stop flag and closes the terminal, and the loop ends
    // at its next check.
    m_stop = true;
    m_pty.closeSlave();
    m_pty.closeMaster();
    m_pty.removeLink();
}

bool PtyResponder::linkAs(const QString& linkPath) {
    QString reason;
    return m_pty.makeLink(linkPath, &reason);
}

void PtyResponder::setScript(Script script) {
    std::lock_guard lock(m_mutex);
    m_script = std::move(script);
}

std::vector<std::vector<uint8_t>> PtyResponder::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool PtyResponder::waitForRequests(size_t n, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard lock(m_mutex);
            if (m_requests.size() >= n)
                return true;
        }
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

namespace {
// A request is complete as soon as its last two bytes are its CRC in the
// controllers' order (high byte first); otherwise 10 ms of silence ends it.
bool frameComplete(const std::vector<uint8_t>& f) {
    return f.size() >= 4 && ModbusLink::crcMatches(f.data(), int(f.size()));
}
} // namespace

std::vector<uint8_t> PtyResponder::readRequest() {
    // An empty first read after 50 ms lets run() recheck the stop flag, so a hang-up is noticed
    // within about that time.
    auto frame = m_pty.readSome(50ms);
    while (!frame.empty() && !frameComplete(frame)) {
        auto more = m_pty.readSome(10ms);
        if (more.empty())
            break;
        frame.insert(frame.end(), more.begin(), more.end());
    }
    return frame;
}

void PtyResponder::run() {
    while (!m_stop) {
        auto request = readRequest();
        if (request.empty())
            continue;
        PtyAnswer answer;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
            // The script runs under the lock, so setScript() cannot replace it mid-call; an empty
            // answer sends nothing.
            if (m_script)
                answer = m_script(request);
        }
        if (answer.bytes.empty())
            continue;
        if (answer.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
        // A split point outside the answer's bytes sends the answer in one write.
        if (answer.splitAt >= 0 && answer.splitAt < static_cast<int>(answer.bytes.size())) {
            m_pty.writeAll(answer.bytes.data(), static_cast<size_t>(answer.splitAt));
            std::this_thread::sleep_for(std::chrono::milliseconds(answer.gapMs));
            m_pty.writeAll(answer.bytes.data() + answer.splitAt,
                           answer.bytes.size() - static_cast<size_t>(answer.splitAt));
        } else {
            m_pty.writeAll(answer.bytes);
        }
    }
}
