// The simulated controller's behaviour over time, driven by hand: the rise
// time, the totalizer, the PROGRAM sequence and the SLAVE input.
#include "sim/simulated_controller.h"

#include <QtTest>

#include <cmath>

namespace {
// Holding register numbers the tests write; the step table that setStep fills starts at 23, right
// after the step count at 22.
constexpr int RegSetpoint = 0;
constexpr int RegMode = 1;
constexpr int RegRiseTime = 12;
constexpr int RegRange = 13;
constexpr int RegOutputStandard = 14;
constexpr int RegTotalizerEnabled = 15;
constexpr int RegStepCount = 22;

// Writes step k as kind, level and duration in seconds into three consecutive registers from 23 +
// 3k; for k = 2 these are 29, 30 and 31.
void setStep(SimulatedController& c, int k, int kind, int level, int seconds) {
    c.setHoldingRegister(23 + 3 * k, uint16_t(kind));
    c.setHoldingRegister(24 + 3 * k, uint16_t(level));
    c.setHoldingRegister(25 + 3 * k, uint16_t(seconds));
}

// Advances in 0.1 s ticks, as a polling line would.
void run(SimulatedController& c, double seconds) {
    // lround keeps a duration such as 5.5 s at exactly 55 ticks, where a plain int cast of a
    // product landing just under a whole number would drop a tick.
    for (int i = 0; i < int(std::lround(seconds * 10)); ++i)
        c.advance(0.1);
}

// Hands the request's bytes to handle and returns its reply, so a whole exchange is compared in
// one expression.
Frame call(SimulatedController& c, const Frame& pdu) {
    return c.handle(pdu.data(), pdu.size());
}
} // namespace

class TestSimulatedController : public QObject {
    Q_OBJECT

private slots:
    void measuredValueRisesAtTheRiseTimeRate_data() {
        QTest::addColumn<int>("riseTime");
        QTest::addColumn<int>("outputStandard");
        QTest::addColumn<double>("secondsToHalfScale");
        // 50 % of full scale is 2.5 V on the 5 V output, 5 V on the 10 V one.
        QTest::newRow("1 V/s, 10 V") << 1 << 1 << 5.0;
        QTest::newRow("1 V/s, 5 V") << 1 << 0 << 2.5;
        QTest::newRow("0.5 V/s, 10 V") << 2 << 1 << 10.0;
        QTest::newRow("0.33 V/s, 10 V") << 3 << 1 << 5.0 / 0.33;
        QTest::newRow("minimum, 10 V") << 0 << 1 << 0.25;
    }

    void measuredValueRisesAtTheRiseTimeRate() {
        QFETCH(int, riseTime);
        QFETCH(int, outputStandard);
        QFETCH(double, secondsToHalfScale);
        SimulatedController c(16, 1);
        // Noise off, so the measured value can be compared in exact counts.
        c.setNoise(0);
        c.setHoldingRegister(RegRiseTime, uint16_t(riseTime));
        c.setHoldingRegister(RegOutputStandard, uint16_t(outputStandard));
        // Setpoint 500 of 1000 is half scale, which the measured value shows as 5000 of 10000
        // counts.
        c.setHoldingRegister(RegSetpoint, 500);
        c.setRunning(true);
        // A single advance call covers the whole stretch; at 60 % of the time to half scale a
        // linear rise stands at 3000 counts.
        c.advance(secondsToHalfScale * 0.6);
        QVERIFY2(std::abs(c.measuredValue() - 3000) <= 2,
                 qPrintable(QString::number(c.measuredValue())));
        // 1.1 times the time to half scale in all, past the setpoint, so the value must stop at
        // exactly 5000 without overshoot.
        c.advance(secondsToHalfScale * 0.5);
        QCOMPARE(c.measuredValue(), int16_t(5000));
    }

    // The default noise stays on here, yet a stopped controller must still read exactly zero.
    void stoppedControllerReadsZeroWithoutNoise() {
        SimulatedController c(16, 1);
        c.advance(5);
        QCOMPARE(c.measuredValue(), int16_t(0));
        c.setRunning(true);
        // With no registers written, the default setpoint and rise time bring the value near 5000
        // within 3 s.
        run(c, 3);
        QVERIFY(std::abs(c.measuredValue() - 5000) <= 3); // default noise
        c.setRunning(false);
        c.advance(1);
        QCOMPARE(c.measuredValue(), int16_t(0));
    }

    void totalizerIntegratesFlow_data() {
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("setpoint");
        QTest::addColumn<double>("perMinute");
        // Range 0 is 10 NmL/min full scale and setpoint 500 is 50 %, so one minute adds 5.
        QTest::newRow("10 NmL/min at 50 %") << 0 << 500 << 5.0;
        QTest::newRow("500 NmL/min at 100 %") << 5 << 1000 << 500.0;
        QTest::newRow("1 NL/min at 100 %") << 6 << 1000 << 1.0;
        QTest::newRow("5 NmL/min at 20 %") << 22 << 200 << 1.0;
        QTest::newRow("10kPa: pressure does not totalize") << 13 << 1000 << 0.0;
    }

    void totalizerIntegratesFlow() {
        QFETCH(int, range);
        QFETCH(int, setpoint);
        QFETCH(double, perMinute);
        SimulatedController c(16, 1);
        c.setHoldingRegister(RegRange, uint16_t(range));
        c.setHoldingRegister(RegSetpoint, uint16_t(setpoint));
        c.setRunning(true);
        run(c, 2);                        // settled
        // Function 67 with sub-code 3 sets the total back to zero; size 2 passes only the function
        // code and the sub-code.
        c.handle(Frame{67, 3}.data(), 2); // back to zero
        QCOMPARE(c.totalizer(), 0.0);
        run(c, 60);
        // The tolerance is 0.1 % of the expected total plus 1e-9, so the pressure row, which
        // expects 0, must stay at 0 up to rounding.
        QVERIFY2(std::abs(c.totalizer() - perMinute) <= perMinute * 1e-3 + 1e-9,
                 qPrintable(QString::number(c.totalizer())));

        // Paused: the total stands still; run again: it grows again.
        c.handle(Frame{67, 1}.data(), 2);
        // Sub-code 1 above pauses the total; sub-code 2 further down lets it run again.
        const double paused = c.totalizer();
        run(c, 30);
        QCOMPARE(c.totalizer(), paused);
        c.handle(Frame{67, 2}.data(), 2);
        run(c, 30);
        // 30 s of running after the pause adds half a minute's worth on top of the paused total.
        QVERIFY(std::abs(c.totalizer() - paused - perMinute / 2) <= perMinute * 1e-3 + 1e-9);
    }

    void totalizerDisabledOrStoppedDoesNotCount() {
        SimulatedController c(16, 1);
        c.setRunning(true);
        // Register 15 at 0 disables the totalizer even while the controller runs; after it is
        // enabled again, a stopped controller must not count either.
        c.setHoldingRegister(RegTotalizerEnabled, 0);
        run(c, 10);
        QCOMPARE(c.totalizer(), 0.0);
        c.setHoldingRegister(RegTotalizerEnabled, 1);
        c.setRunning(false);
        run(c, 10);
        QCOMPARE(c.totalizer(), 0.0);
    }

    void twoStepSequenceSwitchesThenRamps() {
        SimulatedController c(17, 1);
        c.setNoise(0);
        // Mode 2 selects the step sequence.
        c.setHoldingRegister(RegMode, 2);
        setStep(c, 0, 0, 250, 10); // switch to 25 % for 10 s
        setStep(c, 1, 1, 750, 20); // then ramp to 75 % over 20 s
        setStep(c, 2, 0, 1000, 5); // beyond the step count: ignored
        c.setHoldingRegister(RegStepCount, 2);
        c.setRunning(true);
        run(c, 5);
        // A kind-0 step switches straight to its level: 25 % shows as 2500 counts.
        QCOMPARE(c.measuredValue(), int16_t(2500));
        // Now at t = 10.5 s. The ramp runs from 2500 to 7500 over 20 s, 250 counts per second, so
        // 0.5 s in gives 2625; the 15-count tolerance is less than the 25 counts a single 0.1 s
        // tick adds.
        run(c, 5.5); // 0.5 s into the ramp
        QVERIFY(std::abs(c.measuredValue() - 2625) <= 15);
        // t = 20 s, which is 10 s into the ramp: 2500 + 2500 = 5000.
        run(c, 9.5); // halfway
        QVERIFY2(std::abs(c.measuredValue() - 5000) <= 15,
                 qPrintable(QString::number(c.measuredValue())));
        run(c, 15); // past the end: the last level holds
        // 7500 and not 10000: the third step lies beyond the step count of 2.
        QCOMPARE(c.measuredValue(), int16_t(7500));

        // STOP and RUN start the sequence again from its first step.
        c.setRunning(false);
        // The restart resets the step clock, so 1 s later the first step's 2500 shows instead of
        // the held 7500.
        c.setRunning(true);
        run(c, 1);
        QCOMPARE(c.measuredValue(), int16_t(2500));
    }

    void slaveModeFollowsTheExternalInput() {
        SimulatedController c(16, 1);
        c.setNoise(0);
        // Mode 1 makes the measured value follow the external input.
        c.setHoldingRegister(RegMode, 1);
        c.setRunning(true);
        // 17 checks, 7 s apart, over 119 s: the input stays between 25 % and 75 % and the measured
        // value within 5 counts of it.
        for (int second = 1; second <= 120; second += 7) {
            run(c, 7);
            QVERIFY(c.externalInput() >= 2500 && c.externalInput() <= 7500);
            QVERIFY(std::abs(c.measuredValue() - c.externalInput()) <= 5);
        }
    }

    void requests_data() {
        // Requests and replies start at the function code; an exception reply is the function code
        // with 0x80 set, followed by a one-byte exception code.
        QTest::addColumn<Frame>("request");
        QTest::addColumn<Frame>("reply");
        QTest::newRow("identification")
            << Frame{17} << Frame{17, 8, 17, 254, 0x00, 0, 0, 0, 0x01, 0xC8};
        QTest::newRow("run") << Frame{66, 1} << Frame{66, 1};
        // Function 66 accepts 1; the value 2 is refused with exception 3.
        QTest::newRow("run/stop value 2") << Frame{66, 2} << Frame{0xC2, 3};
        QTest::newRow("totalizer state") << Frame{67, 0} << Frame{67, 0};
        QTest::newRow("totalizer sub-code 4") << Frame{67, 4} << Frame{0xC3, 3};
        QTest::newRow("unknown function 5") << Frame{5, 0, 1, 0xFF, 0} << Frame{0x85, 1};
        // Start 89 with quantity 2 asks for registers 89 and 90, but the holding registers end at
        // 89, so the request is refused with exception 2.
        QTest::newRow("holding beyond 90") << Frame{3, 0, 89, 0, 2} << Frame{0x83, 2};
        // Five input registers from 0 are more than the four there are.
        QTest::newRow("input beyond 4") << Frame{4, 0, 0, 0, 5} << Frame{0x84, 2};
        QTest::newRow("quantity 0") << Frame{3, 0, 0, 0, 0} << Frame{0x83, 3};
        // Writes 0x012C, which is 300, to register 0; the reply echoes the start address and the
        // quantity.
        QTest::newRow("setpoint write")
            << Frame{16, 0, 0, 0, 1, 2, 0x01, 0x2C} << Frame{16, 0, 0, 0, 1};
        // Quantity 1 needs a byte count of 2; a count of 4 is refused even though the bytes are
        // present.
        QTest::newRow("byte count not twice the quantity")
            << Frame{16, 0, 0, 0, 1, 4, 0x01, 0x2C, 0, 0} << Frame{0x90, 3};
        // Registers 83 to 89 are compared byte for byte with fixed contents.
        QTest::newRow("fixed registers")
            << Frame{3, 0, 83, 0, 7} << Frame{3,    14,   0x4B, 0x53, 0x02, 0x01, 0x01, 0x11,
                                              0x00, 0x03, 0x00, 0xFE, 0x00, 0x01, 0x5A, 0x5A};
    }

    void requests() {
        QFETCH(Frame, request);
        QFETCH(Frame, reply);
        // Each row gets a fresh controller, so earlier rows cannot change later replies.
        SimulatedController c(17, 456);
        QCOMPARE(call(c, request), reply);
    }

    // The controllers' configuration write announces 90 registers and 180
    // bytes but carries 166: registers 0 to 82 change, 83 to 89 keep their
    // fixed values.
    void configurationWriteOf166BytesWritesRegisters0To82() {
        SimulatedController c(16, 1);
        // The fixed registers are read first so they can be compared after each write.
        const Frame fixed = call(c, Frame{3, 0, 83, 0, 7});
        // The header announces 90 registers and 180 bytes, but only 166 data bytes follow, which
        // is 83 registers.
        Frame write{16, 0, 0, 0, 90, 180};
        for (int i = 0; i < 166; ++i)
            write.push_back(uint8_t(i + 1));
        // The reply still echoes a quantity of 90.
        QCOMPARE(call(c, write), (Frame{16, 0, 0, 0, 90}));
        // Register values are big-endian byte pairs: bytes 1 and 2 make 0x0102 in register 0, and
        // bytes 165 and 166 land in register 82.
        QCOMPARE(c.holdingRegister(0), uint16_t(0x0102));
        QCOMPARE(c.holdingRegister(82), uint16_t(165 << 8 | 166));
        QCOMPARE(call(c, Frame{3, 0, 83, 0, 7}), fixed);

        // A full 180-byte write cannot change them either.
        Frame full{16, 0, 0, 0, 90, 180};
        // 6 header bytes plus 180 data bytes, all 0xEE.
        full.resize(6 + 180, 0xEE);
        QCOMPARE(call(c, full), (Frame{16, 0, 0, 0, 90}));
        // Register 82 takes the new bytes, while 83 to 89 read as before.
        QCOMPARE(c.holdingRegister(82), uint16_t(0xEEEE));
        QCOMPARE(call(c, Frame{3, 0, 83, 0, 7}), fixed);
    }
};

// Gives the test a main() with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestSimulatedController)
#include "test_simulated_controller.moc"
