#pragma once

#include "sim/modbus_frame.h"
#include "sim/simulated_controller.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>

// How one simulated controller misbehaves, for tests and demonstrations.
struct ControllerFault {
    bool silent = false;       // never answers (and does not act)
    bool badCrc = false;       // the reply's CRC is wrong
    bool standardCrc = false;  // the reply's CRC comes low byte first
    bool exception = false;    // every request is refused with exception 4
    bool garbage = false;      // a few random bytes in place of the reply
    bool wrongAddress = false; // the reply names the next address
    int delayMs = 0;           // before the reply
    int splitMs = -1;          // >= 0: the reply in two halves with this gap
};

// What the line sends back for one request, and how.
struct LineReply {
    Frame bytes;
    int delayMs = 0;
    int splitAt = -1; // >= 0: bytes [0, splitAt) first, the rest after gapMs
    int gapMs = 0;
};

// The controllers on one simulated line. A request with a good CRC (in the
// line's order) for an address present is handled by that controller and
// answered; anything else gets no answer, as on a real line. Address 0 is a
// broadcast: every controller acts on it and none answers.
//
// Each request first brings every controller up to the line's time source.
// The mutex guards the controllers against a test thread looking at them
// while the server answers.
class SimulatedLine {
public:
    explicit SimulatedLine(CrcOrder order = CrcOrder::HighFirst);

    CrcOrder crcOrder() const { return m_order; }
    SimulatedController& addController(uint8_t address, uint8_t modelCode, uint16_t serialNumber);
    SimulatedController* controller(uint8_t address);
    void setFault(uint8_t address, const ControllerFault& fault);

    // Seconds since an arbitrary start; the default is the steady clock.
    void setTimeSource(std::function<double()> now);

    std::optional<LineReply> respond(const Frame& request);

    std::mutex& mutex() { return m_mutex; }

private:
    void catchUp();

    CrcOrder m_order;
    std::map<uint8_t, std::unique_ptr<SimulatedController>> m_controllers;
    std::map<uint8_t, ControllerFault> m_faults;
    std::function<double()> m_now;
    double m_lastTime = 0;
    std::mt19937 m_random{2024};
    std::mutex m_mutex;
};
