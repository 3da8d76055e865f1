// The configuration block and its registers as they travel.
#include "common/frames.h"
#include "core/device/config_registers.h"

#include <QtTest>

namespace {
// Converts the whole block to its register form and copies count bytes starting at first. The
// iterators are not checked, so first + count must stay within the register array.
Bytes registerBytes(const ControllerConfig& c, int first, int count) {
    const ConfigRegisters r = registersFromConfig(c);
    return Bytes(r.begin() + first, r.begin() + first + count);
}
} // namespace

class TestConfigRegisters : public QObject {
    Q_OBJECT

private slots:
    void defaultBlockOnTheWire() {
        const ControllerConfig c = ControllerConfig::defaultBlock();
        QCOMPARE(hexText(registerBytes(c, 0, 2)), QString("00 00"));
        // Bytes 4 and 5 are the default gas name N2, and byte 6 is the zero after it.
        QCOMPARE(hexText(registerBytes(c, 4, 3)), QString("4E 32 00"));
        // The register form sends 1.0 as 3F 80 00 00, most significant byte first.
        // ControllerConfig holds the same four bytes in the other order (see
        // test_controller_config).
        QCOMPARE(hexText(registerBytes(c, 20, 4)), QString("3F 80 00 00"));
    }

    void wideFieldsTravelMostSignificantByteFirst() {
        ControllerConfig c;
        // As an int16, -2 is 0xFFFE, so the first register pair reads FF FE.
        c.setSetpoint(-2);
        c.setStep(0, SequenceStep{0x12, 1, 1000, 0x0102});
        c.setStep(19, SequenceStep{0, 0, 5, 65535});
        QCOMPARE(hexText(registerBytes(c, 0, 2)), QString("FF FE"));
        // Step 0 starts at byte 46 and takes six bytes: two single-byte fields, then 1000 (0x03E8)
        // and 0x0102, each sent high byte first.
        QCOMPARE(hexText(registerBytes(c, 46, 6)), QString("12 01 03 E8 01 02"));
        // Step 19 starts at 46 + 6 * 19 = 160.
        QCOMPARE(hexText(registerBytes(c, 160, 6)), QString("00 00 00 05 FF FF"));
    }

    void factorFromRegisters() {
        ConfigRegisters r{};
        r[20] = 0x3F;
        r[21] = 0x59;
        r[22] = 0x99;
        r[23] = 0x9A;
        // Bytes 20 to 23, read most significant first, make 3F 59 99 9A, which is 0.85f.
        QCOMPARE(configFromRegisters(r.data()).conversionFactor(), 0.85f);
    }

    void everyOtherByteAsItTravelsAndBack() {
        ConfigRegisters r;
        // i * 7 + 3 cut to a byte makes the bytes differ from their neighbours, so any misplaced
        // or unswapped byte breaks a comparison.
        for (size_t i = 0; i < r.size(); ++i)
            r[i] = uint8_t(i * 7 + 3);
        const ControllerConfig c = configFromRegisters(r.data());
        // Single-byte fields and the first byte of step 0 arrive unchanged. Wide fields are
        // checked as big-endian values. The last comparison requires the round trip to reproduce
        // every register.
        QCOMPARE(c.byteAt(3), r[3]);
        QCOMPARE(c.byteAt(45), r[45]);
        QCOMPARE(c.byteAt(46), r[46]);
        QCOMPARE(c.byteAt(179), r[179]);
        QCOMPARE(c.setpoint(), int16_t(r[0] << 8 | r[1]));
        QCOMPARE(c.step(0).level, uint16_t(r[48] << 8 | r[49]));
        QCOMPARE(registersFromConfig(c), r);
    }
};

QTEST_GUILESS_MAIN(TestConfigRegisters)
#include "test_config_registers.moc"
