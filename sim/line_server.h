#pragma once

#include "sim/pseudo_terminal.h"
#include "sim/simulated_line.h"

#include <atomic>
#include <thread>

// Serves a simulated line on a pseudo-terminal from a thread of its own: reads
// each request the program writes, lets the line answer it and writes the
// reply, with the faults' delays and gaps and, when a baud rate is given, at
// that rate's wire speed (11 bits a byte: 8 data bits, 2 stop bits).
//
// The paced line takes the wire's time in both directions: a pseudo-terminal
// hands the request over at once, so the reply starts only when the request
// would have finished arriving (its byte count after its first byte came),
// and each reply byte arrives when its last bit would, one byte time after
// the one before.
//
// A request ends when it has the full length its function announces and a
// good CRC, or at 10 ms of silence (the controllers' configuration write
// carries fewer bytes than it announces). A reply (or the second part of a
// split one) held back by a delay or gap is dropped when the program speaks
// again before it is due, as a transceiver that finds the line busy.
// A pseudo-terminal carries bytes at any speed; with a line speed set, the
// server judges a request by the speed the program's port was set to.
class LineServer {
public:
    explicit LineServer(SimulatedLine& line, int paceBaud = 0);
    ~LineServer();

    LineServer(const LineServer&) = delete;
    LineServer& operator=(const LineServer&) = delete;

    bool isValid() const { return m_pty.isValid(); }
    QString portPath() const { return m_pty.slavePath(); }
    PseudoTerminal& terminal() { return m_pty; }

    // The controllers listen at this line speed (bit/s) only: a request the
    // program writes while its port runs at another speed is noise to them
    // and gets no answer. 0, the default: every speed is understood.
    void setLineBaud(int baud) { m_lineBaud = baud; }

    void start();
    void stop();

private:
    void run();
    Frame readRequest();
    bool heardAtLineSpeed() const;
    void send(const LineReply& reply, size_t requestLength);
    void writePaced(const uint8_t* data, size_t count);

    SimulatedLine& m_line;
    int m_paceBaud;
    // When the first byte of the request in hand was read.
    std::chrono::steady_clock::time_point m_requestStart;
    std::atomic<int> m_lineBaud{0};
    PseudoTerminal m_pty;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
