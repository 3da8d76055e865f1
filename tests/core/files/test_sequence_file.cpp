// Sequence files: the saved text byte for byte, in-place updates of an
// existing file, and what loading makes of values that do not fit.
#include "common/file_contents.h"
#include "common/sequence_steps.h"
#include "core/files/sequence_file.h"
#include "core/support/ini_file.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// Starts from the default block, so every field outside the sequence keeps its default value. It
// sets the count first and then writes step i from list entry i. The count is cast to one byte, so
// it assumes a list far shorter than 256. The helper step() takes kind, value and period in that
// order: step(0, 250, 60) is saved as Kind=0, Value=250, Period=60.
ControllerConfig withSteps(const QList<SequenceStep>& steps) {
    ControllerConfig block = ControllerConfig::defaultBlock();
    block.setStepCount(uint8_t(steps.size()));
    for (int i = 0; i < steps.size(); ++i)
        block.setStep(i, steps[i]);
    return block;
}

// A block whose every byte differs from its neighbours, so any byte that
// loading changes by mistake shows.
ControllerConfig patterned() {
    // Byte i is 0xA0 ^ i, for example 0xA0, 0xA1, 0xA2. Two neighbouring indices always differ, so
    // two neighbouring bytes always differ too.
    ControllerConfig block;
    for (int i = 0; i < ControllerConfig::Size; ++i)
        block.setByteAt(i, uint8_t(0xA0 ^ i));
    return block;
}
} // namespace

// All slots share m_dir, and each test uses its own file name in it. QTemporaryDir removes the
// folder and every file in it when the test object is destroyed.
class TestSequenceFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Pins the exact text: CRLF line endings, and [General] holding File Version before Step
    // Count. Each step section lists Step Kind, Step Period and Value in that order. Only the
    // sections for the counted steps are written.
    void twoStepExampleByteForByte() {
        const QString name = m_dir.filePath("example.psf");
        saveSequenceFile(name, withSteps({step(0, 250, 60), step(1, 1000, 120)}));
        QCOMPARE(readFileBytes(name), QByteArray("[General]\r\n"
                                                 "File Version=1.0.0\r\n"
                                                 "Step Count=2\r\n"
                                                 "[Step0]\r\n"
                                                 "Step Kind=0\r\n"
                                                 "Step Period=60\r\n"
                                                 "Value=250\r\n"
                                                 "[Step1]\r\n"
                                                 "Step Kind=1\r\n"
                                                 "Step Period=120\r\n"
                                                 "Value=1000\r\n"));
    }

    // Twenty steps alternate kind 0 and 1 and carry values 0 to 950. Their periods run down from
    // 65535, so the top of the period range must survive a save and a load unchanged. An unchanged
    // report shows that loading clamped nothing.
    void roundTrip() {
        const QString name = m_dir.filePath("round.psf");
        QList<SequenceStep> steps;
        for (int i = 0; i < 20; ++i)
            steps << step(uint8_t(i % 2), uint16_t(i * 50), uint16_t(65535 - i));
        saveSequenceFile(name, withSteps(steps));
        ControllerConfig loaded;
        const SequenceLoadReport report = loadSequenceFile(name, loaded);
        QVERIFY(!report.changedAnything());
        QCOMPARE(int(loaded.stepCount()), 20);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(loaded.step(i), steps[i]);
    }

    void fewerStepsOverMoreLeavesTheRest() {
        const QString name = m_dir.filePath("eight.psf");
        QList<SequenceStep> eight;
        for (int i = 0; i < 8; ++i)
            eight << step(1, uint16_t(100 + i), uint16_t(10 + i));
        saveSequenceFile(name, withSteps(eight));
        // The second save goes over the existing eight-step file rather than a new one. It updates
        // Step Count in place and does not delete sections beyond the new count.
        saveSequenceFile(name, withSteps({step(0, 1, 2), step(0, 3, 4), step(1, 5, 6)}));

        const IniFile file(name);
        // The fallback of -1 can never be a real count, so a missing key would fail the comparison
        // instead of passing by chance.
        QCOMPARE(file.readInteger("General", "Step Count", -1), 3);
        for (int i = 3; i < 8; ++i)
            QCOMPARE(file.readInteger(QString("Step%1").arg(i), "Value", -1), 100 + i);
        ControllerConfig loaded = ControllerConfig::defaultBlock();
        // Loading follows Step Count, not the sections present, so the leftover Step3 to Step7 are
        // not read back.
        loadSequenceFile(name, loaded);
        QCOMPARE(int(loaded.stepCount()), 3);
        QCOMPARE(loaded.step(2), step(1, 5, 6));
    }

    void foreignSectionSurvivesASave() {
        const QString name = m_dir.filePath("notes.psf");
        // The file starts with a section and a comment line that the sequence code does not know.
        // It also has a [General] holding only a Step Count.
        writeFileBytes(name,
                       "[Notes]\r\nAuthor=shift B\r\n; keep me\r\n[General]\r\nStep Count=9\r\n");
        saveSequenceFile(name, withSteps({step(0, 500, 30)}));
        // [Notes] and its comment come through untouched. The existing Step Count line is
        // rewritten in place, and the missing File Version key is added after it. [Step0] is added
        // at the end.
        QCOMPARE(readFileBytes(name),
                 QByteArray("[Notes]\r\nAuthor=shift B\r\n; keep me\r\n"
                            "[General]\r\nStep Count=1\r\nFile Version=1.0.0\r\n"
                            "[Step0]\r\nStep Kind=0\r\nStep Period=30\r\n"
                            "Value=500\r\n"));
    }

    void otherLetterCaseIsFound() {
        const QString name = m_dir.filePath("case.psf");
        // Section and key names are matched whatever their letter case, and LF-only line endings
        // are read as well as CRLF.
        writeFileBytes(name,
                       "[GENERAL]\nSTEP COUNT=1\n[step0]\nstep kind=1\nSTEP PERIOD=7\nvalue=42\n");
        ControllerConfig loaded;
        loadSequenceFile(name, loaded);
        QCOMPARE(int(loaded.stepCount()), 1);
        QCOMPARE(loaded.step(0), step(1, 42, 7));
    }

    // Each row gives the three texts for Step0, the fields the load should produce, and which
    // fields the report should list. Values count only as whole numbers from 0 to 1000. Periods
    // count only from 1 to 65535. Any kind that fits in a byte is kept, even one such as 7.
    void stepValues_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expectedKind");
        QTest::addColumn<int>("expectedPeriod");
        QTest::addColumn<int>("expectedValue");
        // The names are separated by spaces. An empty text means no field is reported.
        QTest::addColumn<QString>("setTo0"); // the fields the load reports as set to 0
        QTest::newRow("in range") << "1"
                                  << "65535"
                                  << "1000" << 1 << 65535 << 1000 << "";
        QTest::newRow("lowest") << "0"
                                << "1"
                                << "0" << 0 << 1 << 0 << "";
        QTest::newRow("fractional value") << "0"
                                          << "60"
                                          << "50.5" << 0 << 60 << 0 << "value";
        QTest::newRow("comma value") << "0"
                                     << "60"
                                     << "50,5" << 0 << 60 << 0 << "value";
        QTest::newRow("value above 1000") << "0"
                                          << "60"
                                          << "1001" << 0 << 60 << 0 << "value";
        QTest::newRow("negative value") << "0"
                                        << "60"
                                        << "-1" << 0 << 60 << 0 << "value";
        QTest::newRow("period 0") << "0"
                                  << "0"
                                  << "5" << 0 << 0 << 5 << "period";
        QTest::newRow("period above 65535") << "0"
                                            << "65536"
                                            << "5" << 0 << 0 << 5 << "period";
        QTest::newRow("unknown kind kept") << "7"
                                           << "60"
                                           << "5" << 7 << 60 << 5 << "";
        QTest::newRow("kind beyond a byte") << "256"
                                            << "60"
                                            << "5" << 0 << 60 << 5 << "kind";
        QTest::newRow("kind not a number") << "x"
                                           << "60"
                                           << "5" << 0 << 60 << 5 << "kind";
        QTest::newRow("all missing") << "<none>"
                                     << "<none>"
                                     << "<none>" << 0 << 0 << 0 << "kind period value";
    }

    // The file exists only in memory, and readSequence is tested without a save or a load from
    // disk.
    void stepValues() {
        QFETCH(QString, kind);
        QFETCH(QString, period);
        QFETCH(QString, value);
        QFETCH(int, expectedKind);
        QFETCH(int, expectedPeriod);
        QFETCH(int, expectedValue);
        QFETCH(QString, setTo0);
        IniFile file;
        file.writeInteger("General", "Step Count", 1);
        if (kind != "<none>") {
            file.writeString("Step0", "Step Kind", kind);
            file.writeString("Step0", "Step Period", period);
            file.writeString("Step0", "Value", value);
        }
        // The block starts with a step of 1, 999, 999, so any field that loading did not write
        // would show 999 instead of the expected value.
        ControllerConfig block = withSteps({step(1, 999, 999)});
        const SequenceLoadReport report = readSequence(file, block);
        QCOMPARE(int(block.step(0).kind), expectedKind);
        QCOMPARE(int(block.step(0).time), expectedPeriod);
        QCOMPARE(int(block.step(0).level), expectedValue);
        // SkipEmptyParts turns an empty setTo0 into an empty list, so that row expects no field in
        // any report list.
        const QStringList fields = setTo0.split(' ', Qt::SkipEmptyParts);
        const QList<int> none;
        const QList<int> first{0};
        // Each list in the report holds step indices. Only one step is counted here, so a list is
        // either empty or holds just index 0.
        QCOMPARE(report.kindsSetTo0, fields.contains("kind") ? first : none);
        QCOMPARE(report.periodsSetTo0, fields.contains("period") ? first : none);
        QCOMPARE(report.valuesSetTo0, fields.contains("value") ? first : none);
        QCOMPARE(report.changedAnything(), !fields.isEmpty());
        QVERIFY(!report.noStepCount);
        QCOMPARE(report.stepsDropped, 0);
    }

    // Counts above 20 are cut to 20, and the rest are reported as dropped: 100000 keeps 20 and
    // drops 99980. A negative, non-numeric or missing count gives 0 steps and sets noStepCount.
    void stepCount_data() {
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("dropped");
        QTest::addColumn<bool>("noStepCount"); // reported as holding no sequence
        QTest::newRow("twenty") << "20" << 20 << 0 << false;
        QTest::newRow("zero") << "0" << 0 << 0 << false;
        QTest::newRow("above twenty is cut") << "25" << 20 << 5 << false;
        QTest::newRow("far above") << "100000" << 20 << 99980 << false;
        QTest::newRow("negative") << "-3" << 0 << 0 << true;
        QTest::newRow("not a number") << "two" << 0 << 0 << true;
        QTest::newRow("missing") << "<none>" << 0 << 0 << true;
    }

    void stepCount() {
        QFETCH(QString, count);
        QFETCH(int, expected);
        QFETCH(int, dropped);
        QFETCH(bool, noStepCount);
        IniFile file;
        if (count != "<none>")
            file.writeString("General", "Step Count", count);
        // Every step the count names is in the file, whole.
        for (int i = 0; i < 20; ++i) {
            // Every step section is complete and valid, so no field is set to 0. Any change in the
            // report must then come from the count alone.
            file.writeInteger(QString("Step%1").arg(i), "Step Kind", 1);
            file.writeInteger(QString("Step%1").arg(i), "Step Period", 10);
            file.writeInteger(QString("Step%1").arg(i), "Value", 100);
        }
        // The block starts with one step, so loading a count of 0 visibly replaces it.
        ControllerConfig block = withSteps({step(1, 5, 5)});
        const SequenceLoadReport report = readSequence(file, block);
        QCOMPARE(int(block.stepCount()), expected);
        QCOMPARE(report.stepsDropped, dropped);
        QCOMPARE(report.noStepCount, noStepCount);
        // A count of 0 written in the file ("zero") is not reported as a change; only a cut count
        // or an unusable count is.
        QCOMPARE(report.changedAnything(), dropped > 0 || noStepCount);
        QVERIFY(report.periodsSetTo0.isEmpty());
    }

    void loadingChangesOnlyTheSequence() {
        const QString name = m_dir.filePath("two.psf");
        saveSequenceFile(name, withSteps({step(0, 250, 60), step(1, 1000, 120)}));
        // The patterned bytes let the loop below spot any byte outside the sequence that loading
        // overwrote.
        const ControllerConfig before = patterned();
        ControllerConfig block = before;
        loadSequenceFile(name, block);
        for (int i = 0; i < ControllerConfig::Size; ++i) {
            // These are the only indices the test allows loading to change: the step-count byte
            // and bytes 47 to 51 and 53 to 57. Every other byte must keep its patterned value.
            const bool sequenceByte =
                i == ControllerConfig::StepCountAt || (i >= 47 && i <= 51) || (i >= 53 && i <= 57);
            if (!sequenceByte)
                QVERIFY2(block.byteAt(i) == before.byteAt(i), qPrintable(QString::number(i)));
        }
        // Shows that loading really wrote the second step, so the unchanged bytes are not just the
        // result of a load that did nothing.
        QCOMPARE(block.step(1).level, uint16_t(1000));
    }

    void missingFileReadsAsNoSteps() {
        // The block starts with two steps, so a missing file must set the count to 0.
        ControllerConfig block = withSteps({step(1, 5, 5), step(1, 6, 6)});
        const SequenceLoadReport report =
            loadSequenceFile(m_dir.filePath("does not exist.psf"), block);
        // A file that cannot be read counts the same as one with no Step Count key.
        QVERIFY(report.noStepCount);
        QCOMPARE(int(block.stepCount()), 0);
        QCOMPARE(block.step(0), step(1, 5, 5)); // records stay, unused
    }

    void countAboveCapacityIsSavedAsTwenty() {
        // The count is forced past the 20 steps the file format allows.
        ControllerConfig block = withSteps({});
        block.setStepCount(200);
        IniFile file;
        // The in-memory IniFile receives exactly what a save would write.
        writeSequence(file, block);
        QCOMPARE(file.readInteger("General", "Step Count", -1), 20);
        // The count is written as 20, and only sections Step0 to Step19 are written.
        QVERIFY(file.sectionExists("Step19"));
        QVERIFY(!file.sectionExists("Step20"));
    }
};

QTEST_GUILESS_MAIN(TestSequenceFile)
#include "test_sequence_file.moc"
