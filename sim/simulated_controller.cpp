/*
 * Simulates one controller: its Modbus side and a small time model. The holding registers keep the
 * configuration block in wire form, and every change to them is decoded again into m_config. Input
 * registers are computed on demand from the noiseless value, the totalizer and the external sine.
 * handle() sends each request PDU by function code to register reads, multi-register writes, an
 * identification reply, RUN/STOP or the totalizer commands. advance() moves the model clock in
 * slices of at most MaxStep; each slice moves the value towards the target the operation mode
 * picks and integrates flow, and one noise sample is drawn per call.
 */
#include "sim/simulated_controller.h"

#include "core/device/config_registers.h"
#include "core/device/reference_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {
// Holding-register indices: a write to the operation mode, or to any register from the step count
// on, restarts the sequence.
constexpr int RegOperationMode = 1;
constexpr int RegStepCount = 22;

// Operation-mode values targetAt() tells apart; any other value follows the setpoint.
constexpr int ModeSlave = 1;
constexpr int ModeProgram = 2;

// Largest integration step: ramps and totals stay exact to well below a count.
constexpr double MaxStep = 0.05;

// The request's function code with its high bit set, then the exception code: function 3 with code
// 2 gives {0x83, 0x02}.
Frame exception(uint8_t function, uint8_t code) {
    return Frame{uint8_t(function | 0x80), code};
}

// Big-endian word: bytes 0x01, 0xF4 give 500.
uint16_t word(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

// Appends high byte first, the order word() reads.
void putWord(Frame& f, uint16_t w) {
    f.push_back(uint8_t(w >> 8));
    f.push_back(uint8_t(w & 0xFF));
}
} // namespace

SimulatedController::SimulatedController(uint8_t modelCode, uint16_t serialNumber, uint32_t seed)
    : m_modelCode(modelCode), m_serialNumber(serialNumber), m_random(seed) {
    // A fresh controller: the program's default block with a setpoint of
    // 50 % and the totalizer enabled, so that a demo shows something at RUN.
    ControllerConfig fresh = ControllerConfig::defaultBlock();
    fresh.setSetpoint(500);
    fresh.setTotalizerEnabled(1);
    // Only registers 0..82 come from the encoded default block; the fixed words below overwrite
    // the rest.
    const ConfigRegisters wire = registersFromConfig(fresh);
    for (int r = 0; r < FirstFixedRegister; ++r)
        m_holding[size_t(r)] = word(wire.data() + 2 * r);
    // Registers 83..89: fixed identification words of the device.
    const std::array<uint16_t, HoldingRegisterCount - FirstFixedRegister> fixed = {
        0x4B53, 0x0201, uint16_t(0x0100 | modelCode), 0x0003, 0x00FE, 0x0001, 0x5A5A};
    std::copy(fixed.begin(), fixed.end(), m_holding.begin() + FirstFixedRegister);
    // m_config must be decoded before any target, rate or flow is computed from it.
    syncConfig();
}

// Re-encodes all 90 registers high byte first and decodes the block, so m_config always mirrors
// m_holding; every change to m_holding ends here.
void SimulatedController::syncConfig() {
    ConfigRegisters wire;
    for (int r = 0; r < HoldingRegisterCount; ++r) {
        wire[size_t(2 * r)] = uint8_t(m_holding[size_t(r)] >> 8);
        wire[size_t(2 * r + 1)] = uint8_t(m_holding[size_t(r)] & 0xFF);
    }
    m_config = configFromRegisters(wire.data());
}

void SimulatedController::setRunning(bool run) {
    // Only a STOP-to-RUN change restarts the sequence at the current model time; a repeated RUN
    // keeps the running sequence.
    if (run && !m_running)
        m_sequenceStart = m_time;
    m_running = run;
    if (!run)
        m_value = 0;
}

void SimulatedController::setHoldingRegister(int index, uint16_t value) {
    // Goes through writeRegisters so that fixed registers are skipped and the sequence restart
    // applies as for a Modbus write.
    const uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value & 0xFF)};
    writeRegisters(index, bytes, 1);
}

void SimulatedController::writeRegisters(int start, const uint8_t* data, int count) {
    bool sequenceChanged = false;
    for (int i = 0; i < count; ++i) {
        const int reg = start + i;
        // A register from 83 on is skipped without error; the other registers of the same write
        // still apply.
        if (reg >= FirstFixedRegister)
            continue;
        m_holding[size_t(reg)] = word(data + 2 * i);
        if (reg == RegOperationMode || reg >= RegStepCount)
            sequenceChanged = true;
    }
    // Decoded once after the whole write, so a field spread over several registers is read in its
    // new state.
    syncConfig();
    if (sequenceChanged)
        m_sequenceStart = m_time;
}

uint16_t SimulatedController::inputRegister(int index) const {
    // Registers 1 and 2 carry the bit pattern of the total narrowed to float, high word first.
    // Indices outside 0..3 read as 0.
    uint32_t total = 0;
    const float t = float(m_total);
    std::memcpy(&total, &t, sizeof total);
    switch (index) {
    case 0:
        return uint16_t(measuredValue());
    case 1:
        return uint16_t(total >> 16);
    case 2:
        return uint16_t(total & 0xFFFF);
    case 3:
        return uint16_t(externalInput());
    default:
        return 0;
    }
}

int16_t SimulatedController::measuredValue() const {
    if (!m_running)
        return 0;
    // The rounded noiseless value plus the last noise sample, clamped to int16: m_value 4999.6
    // with noise -3 gives 4997.
    return int16_t(std::clamp(std::lround(m_value) + m_noise, -32768L, 32767L));
}

int16_t SimulatedController::externalInput() const {
    // Period 120 s: model time 0 gives 5000, 30 s gives 7500, 90 s gives 2500.
    return int16_t(std::lround(5000 + 2500 * std::sin(2 * std::numbers::pi * m_time / 120)));
}

double SimulatedController::target() const {
    return targetAt(m_time);
}

// Result in hundredths of a percent; setpoint and sequence levels are tenths, hence the factor 10:
// setpoint 500 gives 5000.
double SimulatedController::targetAt(double t) const {
    switch (m_config.operationMode()) {
    case ModeSlave:
        return externalInput();
    case ModeProgram:
        return 10 * sequenceLevel(t - m_sequenceStart);
    default:
        return 10 * std::clamp(double(m_config.setpoint()), 0.0, 1000.0);
    }
}

double SimulatedController::sequenceLevel(double sinceStart) const {
    // Subtracts each step's time until the elapsed time falls inside a step. Steps (switch 200, 10
    // s) and (linear 600, 20 s), 15 s after the start: the first is used up, 5 s into the second
    // gives 200 + 400 * 5 / 20 = 300. The step count is capped at StepCapacity.
    const int count = std::min<int>(m_config.stepCount(), ControllerConfig::StepCapacity);
    double previous = 0;
    for (int k = 0; k < count; ++k) {
        const SequenceStep step = m_config.step(k);
        const double level = std::min<double>(step.level, 1000);
        const double period = step.time;
        if (sinceStart < period) {
            if (step.kind == 1)
                return previous + (level - previous) * sinceStart / period;
            return level;
        }
        sinceStart -= period;
        previous = level;
    }
    return previous;
}

double SimulatedController::riseRate() const {
    // Index 1 (1 V/s) with a 10 V output gives 1 / 10 * 10000 = 1000 hundredths per second, 10 %
    // per second; with a 5 V output it is 2000.
    static constexpr double VoltsPerSecond[] = {20.0, 1.0, 0.5, 0.33};
    const uint8_t index = m_config.riseTime();
    const double rate = index < 4 ? VoltsPerSecond[index] : VoltsPerSecond[0];
    const double fullScaleVolts = m_config.outputStandard() == 0 ? 5.0 : 10.0;
    return rate / fullScaleVolts * 10000;
}

double SimulatedController::flowPerSecond(double value) const {
    // Flow ranges (unit sets 0 and 1) count in their own volume unit.
    const RangeRow* range = rangeAt(m_config.rangeIndex());
    // rangeAt() returning nullptr and unit sets above 1 give no flow, so nothing is totalized.
    if (!range || range->unitSet > 1)
        return 0;
    // value is in hundredths of a percent; tenths / divisor = units per minute.
    return value * 0.1 / double(range->divisor) / 60.0;
}

void SimulatedController::step(double h) {
    const double before = m_value;
    // The goal is taken at the slice's end time; the value moves by at most rate times h and stops
    // at the goal rather than overshooting.
    m_time += h;
    if (m_running) {
        const double goal = targetAt(m_time);
        const double reach = riseRate() * h;
        m_value =
            goal > m_value ? std::min(goal, m_value + reach) : std::max(goal, m_value - reach);
    } else {
        m_value = 0;
    }
    // Trapezoid rule over the flow before and after the slice; nothing accrues while paused,
    // stopped, or with the enabled byte anything but 1.
    if (!m_paused && m_running && m_config.totalizerEnabled() == 1)
        m_total += (flowPerSecond(before) + flowPerSecond(m_value)) / 2 * h;
}

void SimulatedController::advance(double seconds) {
    // Zero, negative and NaN durations change nothing, not even the noise sample.
    if (!(seconds > 0))
        return;
    // 0.12 s runs as slices of 0.05, 0.05 and 0.02.
    while (seconds > 0) {
        const double h = std::min(seconds, MaxStep);
        step(h);
        seconds -= h;
    }
    // One uniform sample in -amplitude..amplitude per call; measuredValue() shows it until the
    // next advance().
    if (m_noiseAmplitude > 0) {
        std::uniform_int_distribution<int> d(-m_noiseAmplitude, m_noiseAmplitude);
        m_noise = d(m_random);
    } else {
        m_noise = 0;
    }
}

Frame SimulatedController::handle(const uint8_t* pdu, size_t count) {
    // An empty PDU gets an empty Frame, not an exception.
    if (count < 1)
        return {};
    const uint8_t function = pdu[0];
    switch (function) {
    case 3:
    case 4:
        return readRegisters(function, pdu, count);
    case 16:
        return writeMultiple(pdu, count);
    case 17: {
        // Count byte 8, then model code, Marker, 0xFF when running else 0x00, three zero bytes and
        // the serial number word: 6 + 2 data bytes.
        Frame reply{17, 8, m_modelCode, Marker, uint8_t(m_running ? 0xFF : 0x00), 0, 0, 0};
        putWord(reply, m_serialNumber);
        return reply;
    }
    case 66:
        // Data byte 1 runs, 0 stops; the reply echoes it.
        if (count < 2 || pdu[1] > 1)
            return exception(function, IllegalDataValue);
        setRunning(pdu[1] == 1);
        return Frame{66, pdu[1]};
    case 67:
        // Action 0 answers the pause state (1 when paused); 1 pauses, 2 resumes, 3 zeroes the
        // total and keeps the pause state; those echo the action byte.
        if (count < 2 || pdu[1] > 3)
            return exception(function, IllegalDataValue);
        switch (pdu[1]) {
        case 0:
            return Frame{67, uint8_t(m_paused ? 1 : 0)};
        case 1:
            m_paused = true;
            break;
        case 2:
            m_paused = false;
            break;
        case 3:
            m_total = 0;
            break;
        }
        return Frame{67, pdu[1]};
    default:
        return exception(function, IllegalFunction);
    }
}

Frame SimulatedController::readRegisters(uint8_t function, const uint8_t* pdu, size_t count) {
    // Function byte plus start and quantity words. Start 88, quantity 3 on holding registers fails
    // with IllegalDataAddress since 91 > 90.
    if (count < 5)
        return exception(function, IllegalDataValue);
    const int start = word(pdu + 1);
    const int quantity = word(pdu + 3);
    const int available = function == 3 ? HoldingRegisterCount : InputRegisterCount;
    if (quantity < 1 || quantity > 125)
        return exception(function, IllegalDataValue);
    if (start + quantity > available)
        return exception(function, IllegalDataAddress);
    Frame reply{function, uint8_t(2 * quantity)};
    for (int r = start; r < start + quantity; ++r)
        putWord(reply, function == 3 ? m_holding[size_t(r)] : inputRegister(r));
    return reply;
}

// Write multiple registers. The controllers' own configuration write announces
// 90 registers and 180 data bytes but carries 166 (registers 0 to 82): the
// registers the data reaches are written, the others keep their values. A
// request whose byte count is not twice its quantity, or that carries more
// data than it announces or an odd number of bytes, is refused.
Frame SimulatedController::writeMultiple(const uint8_t* pdu, size_t count) {
    if (count < 6)
        return exception(16, IllegalDataValue);
    const int start = word(pdu + 1);
    const int quantity = word(pdu + 3);
    const int byteCount = pdu[5];
    // Data bytes actually present after the six-byte header.
    const int carried = int(count) - 6;
    if (quantity < 1 || quantity > 123 || byteCount != 2 * quantity || carried < 2 ||
        carried > byteCount || carried % 2 != 0)
        return exception(16, IllegalDataValue);
    if (start + quantity > HoldingRegisterCount)
        return exception(16, IllegalDataAddress);
    // Only the words carried are written; the rest of the announced range keeps its values.
    writeRegisters(start, pdu + 6, carried / 2);
    // The reply echoes the announced start and quantity, not the number of registers written.
    Frame reply{16};
    putWord(reply, uint16_t(start));
    putWord(reply, uint16_t(quantity));
    return reply;
}
