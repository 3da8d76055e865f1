#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

// One step of a controller's setpoint sequence. In the configuration block a
// step takes 6 bytes: the carried high half of its first register, the kind,
// the level and the time.
struct SequenceStep {
    uint8_t carried = 0; // high half of the step's first register, kept as read
    uint8_t kind = 0;    // 0 switch to value, 1 linear rise/fall to value
    uint16_t level = 0;  // tenths of a percent of full scale (1000 = 100 %)
    uint16_t time = 0;   // seconds

    bool operator==(const SequenceStep&) const = default;
};

// A controller's configuration: its 90 holding registers, kept as the block
// of 180 bytes that the dialogs, the workspace file and the configuration
// read and write exchange.
//
// Layout of the block (byte-sized settings sit at the odd positions, the low
// halves of their registers; the even positions before them are the
// registers' high halves, carried as the controller sent them):
//
//   0-1      Setpoint            signed 16-bit, host order (little-endian)
//   3        OperationMode       0 NORMAL, 1 SLAVE, 2 PROGRAM
//   4-19     GasName             text ended by a zero byte (at most 15 chars)
//   20-23    ConversionFactor    IEEE-754 single, host order (little-endian)
//   25       RiseTime            index into RiseTimeNames
//   27       RangeIndex          index into RangeTable
//   29       OutputStandard      0: 0-5 V, anything else: 0-10 V
//   31       TotalizerEnabled    1: the controller totalizes
//   33       InitialCalibration  non-zero: on
//   35       RestoreLastState    non-zero: on
//   37       BeepEnabled         non-zero: on
//   39       GasIndex            gas index
//   41       DisplayUnits        the window's display unit index
//   42-43                        carried
//   45       StepCount           number of sequence steps, 0 to 20
//   46+6k .. 51+6k               step k (k = 0..19): carried, kind, level
//                                and time (the two 16-bit fields in host
//                                order, little-endian)
//   166-179                      registers 83-89: read and kept, never sent
//
// Every byte without a named field is held exactly as it travels. The block
// is kept little-endian whatever the host, so 180 bytes mean the same thing
// on every machine.
class ControllerConfig {
public:
    static constexpr int Size = 180;
    static constexpr int StepCapacity = 20;
    static constexpr int GasNameSize = 16; // including the ending zero byte

    // Block positions of the fields.
    static constexpr int SetpointAt = 0;
    static constexpr int OperationModeAt = 3;
    static constexpr int GasNameAt = 4;
    static constexpr int ConversionFactorAt = 20;
    static constexpr int RiseTimeAt = 25;
    static constexpr int RangeIndexAt = 27;
    static constexpr int OutputStandardAt = 29;
    static constexpr int TotalizerEnabledAt = 31;
    static constexpr int InitialCalibrationAt = 33;
    static constexpr int RestoreLastStateAt = 35;
    static constexpr int BeepEnabledAt = 37;
    static constexpr int GasIndexAt = 39;
    static constexpr int DisplayUnitsAt = 41;
    static constexpr int StepCountAt = 45;
    static constexpr int StepsAt = 46;
    static constexpr int StepSize = 6;
    static constexpr int UnsentAt = 166; // registers 83-89, never sent

    // Every byte 0.
    ControllerConfig() = default;

    // The block a new controller window starts from: Setpoint 0, GasName
    // "N2", ConversionFactor 1.0, RiseTime 0, RangeIndex 0, OutputStandard 0,
    // BeepEnabled 1, GasIndex 255, DisplayUnits 0, StepCount 0. Every other
    // byte is 0 (operation mode NORMAL, totalizer, calibration and last state
    // off, no steps).
    static ControllerConfig defaultBlock();

    // The block from 180 bytes as the dialogs and files exchange it; a
    // shorter array fills the front and leaves the rest 0, a longer one is cut.
    static ControllerConfig fromBytes(const QByteArray& bytes);
    QByteArray toBytes() const;

    std::array<uint8_t, Size>& bytes() { return m_bytes; }
    const std::array<uint8_t, Size>& bytes() const { return m_bytes; }
    uint8_t byteAt(int position) const { return m_bytes[static_cast<size_t>(position)]; }
    void setByteAt(int position, uint8_t value) { m_bytes[static_cast<size_t>(position)] = value; }

    int16_t setpoint() const;
    void setSetpoint(int16_t value);

    uint8_t operationMode() const { return byteAt(OperationModeAt); }
    void setOperationMode(uint8_t v) { setByteAt(OperationModeAt, v); }

    // The name up to its zero byte (all 16 bytes when none is there), one
    // character per byte (Latin-1).
    QString gasName() const;
    // Stores at most 15 characters, the zero byte after them and zeros up to
    // the end of the field; a character without a Latin-1 byte becomes '?'.
    void setGasName(const QString& name);

    float conversionFactor() const;
    void setConversionFactor(float value);

    uint8_t riseTime() const { return byteAt(RiseTimeAt); }
    void setRiseTime(uint8_t v) { setByteAt(RiseTimeAt, v); }
    uint8_t rangeIndex() const { return byteAt(RangeIndexAt); }
    void setRangeIndex(uint8_t v) { setByteAt(RangeIndexAt, v); }
    uint8_t outputStandard() const { return byteAt(OutputStandardAt); }
    void setOutputStandard(uint8_t v) { setByteAt(OutputStandardAt, v); }
    uint8_t totalizerEnabled() const { return byteAt(TotalizerEnabledAt); }
    void setTotalizerEnabled(uint8_t v) { setByteAt(TotalizerEnabledAt, v); }
    uint8_t initialCalibration() const { return byteAt(InitialCalibrationAt); }
    void setInitialCalibration(uint8_t v) { setByteAt(InitialCalibrationAt, v); }
    uint8_t restoreLastState() const { return byteAt(RestoreLastStateAt); }
    void setRestoreLastState(uint8_t v) { setByteAt(RestoreLastStateAt, v); }
    uint8_t beepEnabled() const { return byteAt(BeepEnabledAt); }
    void setBeepEnabled(uint8_t v) { setByteAt(BeepEnabledAt, v); }
    uint8_t gasIndex() const { return byteAt(GasIndexAt); }
    void setGasIndex(uint8_t v) { setByteAt(GasIndexAt, v); }
    uint8_t displayUnits() const { return byteAt(DisplayUnitsAt); }
    void setDisplayUnits(uint8_t v) { setByteAt(DisplayUnitsAt, v); }
    uint8_t stepCount() const { return byteAt(StepCountAt); }
    void setStepCount(uint8_t v) { setByteAt(StepCountAt, v); }

    // Step k, 0 to 19 (an index outside gives an empty step / changes nothing).
    SequenceStep step(int k) const;
    void setStep(int k, const SequenceStep& step);

    bool operator==(const ControllerConfig&) const = default;

private:
    uint16_t word(int position) const;
    void setWord(int position, uint16_t value);

    std::array<uint8_t, Size> m_bytes{};
};

// The live values of a controller, input registers 0 to 3.
struct ControllerReadings {
    int16_t measuredValue = 0; // hundredths of a percent of full scale
    float totalizer = 0;       // total unit of the range, before the factor
    int16_t externalInput = 0; // hundredths of a percent of full scale

    bool operator==(const ControllerReadings&) const = default;
};

// The models the program knows. The numbers are the identification's own
// outcome codes, which the search and the command-line tool report.
enum class ControllerModel { QVT1TRZb = 1, QVT1TRZc2 = 2, Unknown = 255 };

// What a controller tells about itself in its identification reply.
struct DeviceIdentity {
    static constexpr uint8_t ModelQVT1TRZb = 16;
    static constexpr uint8_t ModelQVT1TRZc2 = 17;
    static constexpr uint8_t KnownMarker = 254;

    uint8_t modelCode = 0;
    uint8_t marker = 0;   // 254 for both known models
    bool running = false; // the running byte was 0xFF
    uint16_t serialNumber = 0;

    // The model the identification names: a known marker with a known model
    // code, anything else is an unknown device.
    ControllerModel model() const;

    bool operator==(const DeviceIdentity&) const = default;
};
