// The configuration block: field positions, host-order fields, the default
// block, and the identity's model test.
#include "common/frames.h"
#include "core/device/controller_config.h"

#include <QtTest>

#include <map>

class TestControllerConfig : public QObject {
    Q_OBJECT

private slots:
    // The default block is checked through its getters and then byte for byte against a hand-built
    // array.
    void defaultBlockHoldsTheDefaultsAndZerosElsewhere() {
        const ControllerConfig c = ControllerConfig::defaultBlock();
        QCOMPARE(c.setpoint(), int16_t(0));
        QCOMPARE(c.gasName(), QString("N2"));
        QCOMPARE(c.conversionFactor(), 1.0f);
        QCOMPARE(c.riseTime(), uint8_t(0));
        QCOMPARE(c.rangeIndex(), uint8_t(0));
        QCOMPARE(c.outputStandard(), uint8_t(0));
        QCOMPARE(c.beepEnabled(), uint8_t(1));
        // The default gas index is 255, not 0.
        QCOMPARE(c.gasIndex(), uint8_t(255));
        QCOMPARE(c.displayUnits(), uint8_t(0));
        QCOMPARE(c.stepCount(), uint8_t(0));

        // Every byte the defaults do not set is 0: the block is exactly this.
        std::array<uint8_t, ControllerConfig::Size> expected{};
        expected[4] = 'N';
        expected[5] = '2';
        expected[22] = 0x80; // 1.0 = 3F 80 00 00, held least significant first
        expected[23] = 0x3F;
        expected[37] = 1;
        expected[39] = 255;
        // Both sides go through hexText, so a failing comparison prints both blocks as hex.
        QCOMPARE(hexText(Bytes(c.bytes().begin(), c.bytes().end())),
                 hexText(Bytes(expected.begin(), expected.end())));
    }

    // Each row names a one-byte field and its offset in the block. Apart from 3, the offsets are
    // the odd numbers from 25 to 45.
    void fieldsSitAtTheirBlockPositions_data() {
        QTest::addColumn<int>("position");
        for (auto [name, pos] : {std::pair{"OperationMode", 3},
                                 {"RiseTime", 25},
                                 {"RangeIndex", 27},
                                 {"OutputStandard", 29},
                                 {"TotalizerEnabled", 31},
                                 {"InitialCalibration", 33},
                                 {"RestoreLastState", 35},
                                 {"BeepEnabled", 37},
                                 {"GasIndex", 39},
                                 {"DisplayUnits", 41},
                                 {"StepCount", 45}})
            QTest::newRow(name) << pos;
    }
    void fieldsSitAtTheirBlockPositions() {
        QFETCH(int, position);
        ControllerConfig c;
        using Setter = void (ControllerConfig::*)(uint8_t);
        using Getter = uint8_t (ControllerConfig::*)() const;
        // The table keys the setter and getter pair by position, so a data row needs only the
        // offset. fields.at throws std::out_of_range for a row whose position has no entry here.
        const std::map<int, std::pair<Setter, Getter>> fields = {
            {3, {&ControllerConfig::setOperationMode, &ControllerConfig::operationMode}},
            {25, {&ControllerConfig::setRiseTime, &ControllerConfig::riseTime}},
            {27, {&ControllerConfig::setRangeIndex, &ControllerConfig::rangeIndex}},
            {29, {&ControllerConfig::setOutputStandard, &ControllerConfig::outputStandard}},
            {31, {&ControllerConfig::setTotalizerEnabled, &ControllerConfig::totalizerEnabled}},
            {33, {&ControllerConfig::setInitialCalibration, &ControllerConfig::initialCalibration}},
            {35, {&ControllerConfig::setRestoreLastState, &ControllerConfig::restoreLastState}},
            {37, {&ControllerConfig::setBeepEnabled, &ControllerConfig::beepEnabled}},
            {39, {&ControllerConfig::setGasIndex, &ControllerConfig::gasIndex}},
            {41, {&ControllerConfig::setDisplayUnits, &ControllerConfig::displayUnits}},
            {45, {&ControllerConfig::setStepCount, &ControllerConfig::stepCount}},
        };
        const auto [set, get] = fields.at(position);
        (c.*set)(0xA7);
        QCOMPARE(c.byteAt(position), uint8_t(0xA7));
        QCOMPARE((c.*get)(), uint8_t(0xA7));
        // Every other byte of a default-constructed block must still be 0, proving the setter
        // writes exactly one byte.
        for (int n = 0; n < ControllerConfig::Size; ++n)
            if (n != position)
                QCOMPARE(c.byteAt(n), uint8_t(0));
    }

    void hostOrderFields() {
        ControllerConfig c;
        // In bytes(), wide fields are held least significant byte first: -2 is 0xFFFE, stored as
        // FE FF.
        c.setSetpoint(-2);
        QCOMPARE(c.byteAt(0), uint8_t(0xFE));
        QCOMPARE(c.byteAt(1), uint8_t(0xFF));
        QCOMPARE(c.setpoint(), int16_t(-2));

        c.setConversionFactor(0.85f); // 3F 59 99 9A, held least significant first
        QCOMPARE(hexText(Bytes(c.bytes().begin() + 20, c.bytes().begin() + 24)),
                 QString("9A 99 59 3F"));
        QCOMPARE(c.conversionFactor(), 0.85f);

        // The step's 16-bit fields are also held low byte first: 1000 (0x03E8) becomes E8 03 and
        // 0x1234 becomes 34 12.
        c.setStep(19, {0x11, 1, 1000, 0x1234});
        // Steps are six bytes each from byte 46, so step 19 starts at 160.
        const int at = 46 + 6 * 19;
        QCOMPARE(hexText(Bytes(c.bytes().begin() + at, c.bytes().begin() + at + 6)),
                 QString("11 01 E8 03 34 12"));
        QCOMPARE(c.step(19), (SequenceStep{0x11, 1, 1000, 0x1234}));
        // Twenty steps end at 46 + 6 * 20 = 166, the value of ControllerConfig::UnsentAt.
        QCOMPARE(at + 6, ControllerConfig::UnsentAt);
    }

    // setStep ignores an index outside 0 to 19 and leaves the block unchanged. step() returns a
    // default SequenceStep for such an index.
    void stepIndexOutsideTheBlockTouchesNothing() {
        ControllerConfig c;
        c.setStep(20, {1, 1, 1, 1});
        c.setStep(-1, {1, 1, 1, 1});
        QCOMPARE(c, ControllerConfig());
        QCOMPARE(c.step(20), SequenceStep());
    }

    // The name field is bytes 4 to 19, 16 bytes in all. It holds at most 15 characters, so a zero
    // always follows, and the rest is zero-filled. Characters are stored as Latin-1, and a
    // character with no Latin-1 byte becomes '?'.
    void gasName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("fieldHex");
        QTest::newRow("short") << "Air"
                               << "Air"
                               << "41 69 72 00 00 00 00 00 00 00 00 00 00 00 00 00";
        QTest::newRow("fifteen") << "ABCDEFGHIJKLMNO"
                                 << "ABCDEFGHIJKLMNO"
                                 << "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 00";
        QTest::newRow("cut to fifteen") << "ABCDEFGHIJKLMNOPQ"
                                        << "ABCDEFGHIJKLMNO"
                                        << "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 00";
        QTest::newRow("latin-1") << QString::fromUtf8("C\u00f6") << QString::fromUtf8("C\u00f6")
                                 << "43 F6 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
        QTest::newRow("no latin-1 byte") << QString::fromUtf8("\u0141") << "?"
                                         << "3F 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
    }
    void gasName() {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(QString, fieldHex);
        ControllerConfig c;
        c.bytes().fill(0x55); // a shorter name must not leave old characters behind
        c.setGasName(name);
        QCOMPARE(c.gasName(), stored);
        QCOMPARE(hexText(Bytes(c.bytes().begin() + 4, c.bytes().begin() + 20)), fieldHex);
        // Bytes 3 and 20 lie on either side of the name field and must keep the 0x55 fill.
        QCOMPARE(c.byteAt(3), uint8_t(0x55));
        QCOMPARE(c.byteAt(20), uint8_t(0x55));
    }

    // With no zero byte in the field, the reader takes all 16 bytes and stops there rather than
    // running into byte 20.
    void gasNameWithoutZeroByteStopsAtItsField() {
        ControllerConfig c;
        c.bytes().fill('A');
        QCOMPARE(c.gasName(), QString(16, 'A'));
    }

    // Every byte gets a distinct value, so the serialized form and the parsed block can be
    // compared byte for byte.
    void bytesRoundTrip() {
        ControllerConfig c;
        for (int n = 0; n < ControllerConfig::Size; ++n)
            c.setByteAt(n, uint8_t(n * 7 + 3));
        const QByteArray raw = c.toBytes();
        // 180 is ControllerConfig::Size.
        QCOMPARE(raw.size(), 180);
        QCOMPARE(ControllerConfig::fromBytes(raw), c);
        // A short array fills the front; a long one is cut.
        QCOMPARE(ControllerConfig::fromBytes(raw.left(10)).byteAt(9), c.byteAt(9));
        // Bytes beyond a short input are 0, not left undefined.
        QCOMPARE(ControllerConfig::fromBytes(raw.left(10)).byteAt(10), uint8_t(0));
        // Bytes past 180 are dropped.
        QCOMPARE(ControllerConfig::fromBytes(raw + QByteArray(5, 'x')), c);
    }

    // Only model code 16 or 17 together with marker 254 gives model 1 or 2. Any other code or
    // marker gives 255.
    void identityModel_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("marker");
        QTest::addColumn<int>("model");
        QTest::newRow("QVT1TRZb") << 16 << 254 << 1;
        QTest::newRow("QVT1TRZc2") << 17 << 254 << 2;
        QTest::newRow("wrong marker") << 17 << 253 << 255;
        QTest::newRow("other code") << 18 << 254 << 255;
    }
    void identityModel() {
        QFETCH(int, code);
        QFETCH(int, marker);
        QFETCH(int, model);
        DeviceIdentity id;
        id.modelCode = uint8_t(code);
        id.marker = uint8_t(marker);
        QCOMPARE(int(id.model()), model);
    }
};

QTEST_APPLESS_MAIN(TestControllerConfig)
#include "test_controller_config.moc"
