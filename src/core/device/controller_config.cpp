/*
 * Keeps a controller's settings as a raw 180-byte register block in m_bytes and reads or writes
 * its named fields in place. Every 16-bit field goes through word/setWord, which join two bytes
 * low byte first, and the float is two such words, so the block reads the same on any host.
 * defaultBlock builds on an all-zero block, and fromBytes/toBytes copy the raw block in and out
 * unchanged. DeviceIdentity::model maps an identification reply to a known model.
 */
#include "core/device/controller_config.h"

#include <algorithm>
#include <cstring>

uint16_t ControllerConfig::word(int position) const {
    // The low byte is at position and the high byte follows it. For example, bytes 0x34, 0x12 give
    // 0x1234.
    return static_cast<uint16_t>(byteAt(position) | byteAt(position + 1) << 8);
}

void ControllerConfig::setWord(int position, uint16_t value) {
    setByteAt(position, static_cast<uint8_t>(value & 0xFF));
    setByteAt(position + 1, static_cast<uint8_t>(value >> 8));
}

ControllerConfig ControllerConfig::defaultBlock() {
    ControllerConfig c;
    c.setSetpoint(0);
    c.setGasName(QStringLiteral("N2"));
    c.setConversionFactor(1.0f);
    c.setRiseTime(0);
    c.setRangeIndex(0);
    c.setOutputStandard(0);
    c.setBeepEnabled(1);
    c.setGasIndex(255);
    c.setDisplayUnits(0);
    c.setStepCount(0);
    return c;
}

ControllerConfig ControllerConfig::fromBytes(const QByteArray& bytes) {
    ControllerConfig c;
    // Copies at most Size bytes. Positions the input does not reach keep the zeros of the
    // default-constructed block.
    std::memcpy(c.m_bytes.data(), bytes.constData(),
                static_cast<size_t>(std::min<qsizetype>(bytes.size(), Size)));
    return c;
}

QByteArray ControllerConfig::toBytes() const {
    return QByteArray(reinterpret_cast<const char*>(m_bytes.data()), Size);
}

int16_t ControllerConfig::setpoint() const {
    // Reinterprets the stored word as two's complement, so 0xFFFF reads as -1.
    return static_cast<int16_t>(word(SetpointAt));
}

void ControllerConfig::setSetpoint(int16_t value) {
    setWord(SetpointAt, static_cast<uint16_t>(value));
}

QString ControllerConfig::gasName() const {
    const auto* first = reinterpret_cast<const char*>(m_bytes.data() + GasNameAt);
    // The search is limited to the 16 field bytes, so a name with no zero byte stops at the end of
    // the field rather than running into the conversion factor.
    const auto* end = static_cast<const char*>(std::memchr(first, 0, GasNameSize));
    return QString::fromLatin1(first, end ? end - first : GasNameSize);
}

void ControllerConfig::setGasName(const QString& name) {
    const QString kept = name.left(GasNameSize - 1);
    for (int n = 0; n < GasNameSize; ++n) {
        uint8_t b = 0;
        if (n < kept.size()) {
            const char16_t c = kept[n].unicode();
            // A U+0000 character is also written as '?', so it cannot end the stored name early.
            // Positions past the kept text stay 0, so at least the last field byte is always 0.
            b = c > 0 && c <= 0xFF ? static_cast<uint8_t>(c) : uint8_t('?');
        }
        setByteAt(GasNameAt + n, b);
    }
}

float ControllerConfig::conversionFactor() const {
    // The low word is at 20 and the high word at 22. For example, 1.0f (bits 0x3F800000) is stored
    // as bytes 00 00 80 3F. memcpy moves the bits into the float without changing them.
    const uint32_t bits = static_cast<uint32_t>(word(ConversionFactorAt)) |
                          static_cast<uint32_t>(word(ConversionFactorAt + 2)) << 16;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void ControllerConfig::setConversionFactor(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    setWord(ConversionFactorAt, static_cast<uint16_t>(bits & 0xFFFF));
    setWord(ConversionFactorAt + 2, static_cast<uint16_t>(bits >> 16));
}

SequenceStep ControllerConfig::step(int k) const {
    if (k < 0 || k >= StepCapacity)
        return {};
    // Step k begins at 46 + 6k. Step 19 starts at 160 and ends at 165, just before UnsentAt.
    const int at = StepsAt + StepSize * k;
    return {byteAt(at), byteAt(at + 1), word(at + 2), word(at + 4)};
}

void ControllerConfig::setStep(int k, const SequenceStep& step) {
    if (k < 0 || k >= StepCapacity)
        return;
    const int at = StepsAt + StepSize * k;
    setByteAt(at, step.carried);
    setByteAt(at + 1, step.kind);
    setWord(at + 2, step.level);
    setWord(at + 4, step.time);
}

ControllerModel DeviceIdentity::model() const {
    // The marker and the model code must both match. A known code with any other marker gives
    // Unknown.
    if (marker == KnownMarker && modelCode == ModelQVT1TRZb)
        return ControllerModel::QVT1TRZb;
    if (marker == KnownMarker && modelCode == ModelQVT1TRZc2)
        return ControllerModel::QVT1TRZc2;
    return ControllerModel::Unknown;
}
