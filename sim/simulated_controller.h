#pragma once

#include "core/device/controller_config.h"
#include "sim/modbus_frame.h"

#include <array>
#include <cstdint>
#include <random>

// One simulated gas flow or pressure controller: its 90 holding registers
// (the configuration block as it travels), its four input registers, RUN and
// STOP, the measured value, the totalizer, the sequence of the PROGRAM mode
// and the external input of the SLAVE mode.
//
// Time is the model's own: advance() moves it on by a number of seconds, so
// tests drive it by hand and the line server drives it from a real clock.
//
// Behaviour chosen for the simulation (the real devices document none of it):
// - The measured value moves towards its target at the rate the rise time
//   sets: "minimum" 20 V/s, then 1, 0.5 and 0.33 V/s of the analogue output,
//   whose full scale is 5 V (output standard 0) or 10 V. A rise-time index
//   outside the table counts as "minimum".
// - Targets: NORMAL the setpoint register (clamped to 0..100 %), SLAVE the
//   external input, PROGRAM the sequence level. STOP closes the valve: the
//   measured value is 0 at once and carries no noise.
// - The external input drifts slowly: 50 % +/- 25 % as a sine of 120 s.
// - The sequence starts at RUN and again whenever the operation mode or the
//   steps are written. A switch step sets its level at once and holds it for
//   its time; a linear step ramps from the previous step's level (0 before
//   the first step) to its own over its time. After the last step the last
//   level is held. Kinds other than 1 switch.
// - The totalizer integrates the noiseless flow while the totalizer is
//   enabled (byte exactly 1) and counting, in the range's total unit (mL on
//   millilitre ranges, L on litre ranges). Pressure ranges and range indices
//   outside the table do not totalize. Restart sets it to 0 and leaves it
//   counting or paused as it was.
// - Registers 83 to 89 hold fixed non-zero values; writes to them are ignored.
class SimulatedController {
public:
    static constexpr int HoldingRegisterCount = 90;
    static constexpr int InputRegisterCount = 4;
    static constexpr int FirstFixedRegister = 83;
    static constexpr uint8_t Marker = 254;

    SimulatedController(uint8_t modelCode, uint16_t serialNumber, uint32_t seed = 1);

    // Answers one request PDU (function code and data, without address and
    // CRC) with the reply PDU, or an exception PDU (function | 0x80, code).
    Frame handle(const uint8_t* pdu, size_t count);

    // Moves the model's time on by `seconds` (>= 0).
    void advance(double seconds);
    double time() const { return m_time; }

    uint8_t modelCode() const { return m_modelCode; }
    uint16_t serialNumber() const { return m_serialNumber; }

    bool running() const { return m_running; }
    void setRunning(bool run);
    bool totalizerPaused() const { return m_paused; }
    double totalizer() const { return m_total; }
    // Input register 0 (with noise) and 3, hundredths of a percent.
    int16_t measuredValue() const;
    int16_t externalInput() const;
    // The target the measured value follows now, hundredths of a percent.
    double target() const;

    uint16_t holdingRegister(int index) const { return m_holding[size_t(index)]; }
    // The configuration block registers 0..89 make.
    const ControllerConfig& config() const { return m_config; }
    // Writes one holding register as a Modbus write would (fixed ones stay).
    void setHoldingRegister(int index, uint16_t value);
    uint16_t inputRegister(int index) const;

    // Noise of the measured value in hundredths of a percent (default 3).
    void setNoise(int amplitude) { m_noiseAmplitude = amplitude; }

private:
    double targetAt(double t) const;
    double sequenceLevel(double sinceStart) const; // tenths of a percent
    double riseRate() const;                       // hundredths per second
    double flowPerSecond(double value) const;      // total units per second
    void step(double h);
    void writeRegisters(int start, const uint8_t* data, int count);
    void syncConfig();

    Frame readRegisters(uint8_t function, const uint8_t* pdu, size_t count);
    Frame writeMultiple(const uint8_t* pdu, size_t count);

    uint8_t m_modelCode;
    uint16_t m_serialNumber;
    std::array<uint16_t, HoldingRegisterCount> m_holding{};
    ControllerConfig m_config;
    double m_time = 0;
    double m_sequenceStart = 0;
    double m_value = 0; // noiseless measured value, hundredths
    double m_total = 0;
    bool m_running = false;
    bool m_paused = false;
    int m_noiseAmplitude = 3;
    int m_noise = 0;
    std::mt19937 m_random;
};
