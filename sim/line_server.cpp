/*
 * Runs the server loop on its own thread. readRequest gathers a request from the master side, and
 * run drops it when the port is at the wrong speed. Otherwise run asks the line for a reply under
 * the line's mutex. send then waits out the pacing, the delay and the split gap, and writePaced
 * writes the bytes. start and stop bracket the thread, and m_requestStart carries the request's
 * arrival time from readRequest to send.
 */
#include "sim/line_server.h"

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

namespace {
constexpr auto RequestSilence = 10ms;
constexpr size_t MaxRequest = 256;
} // namespace

LineServer::LineServer(SimulatedLine& line, int paceBaud) : m_line(line), m_paceBaud(paceBaud) {}

// Joining here keeps the thread from outliving the members it uses; a std::thread destroyed while
// still joinable ends the program.
LineServer::~LineServer() {
    stop();
}

void LineServer::start() {
    if (!m_pty.isValid() || m_thread.joinable())
        return;
    // Reset so that a server stopped earlier can be started again.
    m_stop = false;
    m_thread = std::thread([this] { run(); });
}

void LineServer::stop() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

Frame LineServer::readRequest() {
    // The 50 ms first wait bounds how long run() takes to notice m_stop.
    Frame frame = m_pty.readSome(50ms);
    m_requestStart = SteadyClock::now();
    while (!frame.empty() && frame.size() < MaxRequest) {
        // Ends at once on a complete request with a good CRC. Function 16's announced length is
        // only an upper bound, so a shorter one ends on the 10 ms silence instead.
        const size_t expected = expectedRequestLength(frame);
        if (expected != 0 && frame.size() >= expected &&
            crcMatches(frame.data(), frame.size(), m_line.crcOrder()))
            break;
        const Frame more = m_pty.readSome(RequestSilence);
        if (more.empty())
            break;
        frame.insert(frame.end(), more.begin(), more.end());
    }
    return frame;
}

bool LineServer::heardAtLineSpeed() const {
    const int baud = m_lineBaud;
    return baud == 0 || m_pty.lineSpeed() == baud;
}

void LineServer::run() {
    while (!m_stop) {
        const Frame request = readRequest();
        if (request.empty() || !heardAtLineSpeed())
            continue;
        std::optional<LineReply> reply;
        {
            // The lock keeps the standard-input command thread from changing faults while the line
            // builds this reply.
            std::lock_guard lock(m_line.mutex());
            reply = m_line.respond(request);
        }
        if (reply)
            send(*reply, request.size());
    }
}

void LineServer::send(const LineReply& reply, size_t requestLength) {
    if (m_paceBaud > 0) {
        // The request is on the wire until its last byte has arrived.
        const auto requestTime =
            std::chrono::duration<double>(11.0 * double(requestLength) / m_paceBaud);
        // For example, an 8-byte request at 19200 baud takes 88/19200 s, about 4.6 ms, counted
        // from m_requestStart.
        std::this_thread::sleep_until(
            m_requestStart + std::chrono::duration_cast<SteadyClock::duration>(requestTime));
    }
    if (reply.delayMs > 0 && m_pty.waitReadable(std::chrono::milliseconds(reply.delayMs)))
        return; // the program has moved on
    if (reply.splitAt >= 0 && size_t(reply.splitAt) < reply.bytes.size()) {
        writePaced(reply.bytes.data(), size_t(reply.splitAt));
        if (m_pty.waitReadable(std::chrono::milliseconds(reply.gapMs)))
            return;
        writePaced(reply.bytes.data() + reply.splitAt, reply.bytes.size() - size_t(reply.splitAt));
    } else {
        writePaced(reply.bytes.data(), reply.bytes.size());
    }
}

void LineServer::writePaced(const uint8_t* data, size_t count) {
    if (m_paceBaud <= 0) {
        m_pty.writeAll(data, count);
        return;
    }
    // Byte i arrives i + 1 byte times after the first one's start bit.
    const auto byteTime = std::chrono::duration<double>(11.0 / m_paceBaud);
    const auto start = SteadyClock::now();
    size_t sent = 0;
    while (sent < count) {
        const auto elapsed = std::chrono::duration<double>(SteadyClock::now() - start);
        // Bytes due so far. At 19200 baud a byte time is about 0.57 ms, so 2 ms after start three
        // bytes are due.
        const size_t due = std::min(count, size_t(elapsed / byteTime));
        if (due > sent) {
            m_pty.writeAll(data + sent, due - sent);
            sent = due;
        } else {
            std::this_thread::sleep_until(start + std::chrono::duration_cast<SteadyClock::duration>(
                                                      byteTime * double(sent + 1)));
        }
    }
}
