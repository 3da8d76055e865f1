// The dump file: the header and the data lines byte for byte, which columns
// and tabs each setting gives, the start and finish bounds, and writing the
// file (a new file per confirmation, appending, the failures).
#include "common/file_contents.h"
#include "common/hang_guard.h"
#include "common/special_files.h"
#include "core/device/reference_tables.h"
#include "core/files/dump_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Fixed regional settings: short date dd.MM.yy, long time HH:mm:ss.
const QLocale German(QLocale::German, QLocale::Germany);

// Builds dump headers and lines for fixed settings and two controller windows under the German
// locale, and compares them byte for byte. It then checks insideDumpWindow's bounds, the locale
// text forms and the file routines. dumpHeader and dumpLine only produce bytes. startDumpFile
// writes a header to a fresh file, and appendToDumpFile adds a line, putting the header first when
// the file is missing or empty. Both return a DumpWriteResult whose outcome tells written,
// CannotOpen and CannotWrite apart; dumpWriteErrorText turns that result into the operator's
// message. Banner and DateLines are the header parts that most expected texts share.
const QByteArray Banner = "********************************************\r\n"
                          "* KESTRAVO Flow/Pressure Monitor Dump File *\r\n"
                          "********************************************\r\n"
                          "\r\n";
// The four date and time lines for allChecked's bounds, in the German short date and long time
// forms, closed by an empty line.
const QByteArray DateLines = "Start Date=05.03.24\r\n"
                             "Start Time=08:00:00\r\n"
                             "Finish Date=05.03.24\r\n"
                             "Finish Time=17:30:00\r\n"
                             "\r\n";

DumpSettings allChecked() {
    // Only the file name and the two bounds are set. The header boxes, body boxes and units mode
    // stay at DumpSettings' defaults, which the expected texts treat as every box checked and mode
    // 0.
    DumpSettings s;
    s.fileName = QStringLiteral("dump.txt");
    s.startAt = QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0));
    s.finishAt = QDateTime(QDate(2024, 3, 5), QTime(17, 30, 0));
    return s;
}

// The worked example's two windows: address 1 on "10 NmL/min", address 2 on
// "1 NL/min", both N2, with known block and readings.
QList<DumpedController> twoWindows() {
    // On the default range, setpoint 500 shows as 5.00 NmL/min and 50.0 %, while measured 4870
    // shows as 4.87 and 48.7 %. So the setpoint counts tenths of a percent and the measured value
    // hundredths.
    DumpedController first;
    first.modbusAddress = 1;
    first.values.config = ControllerConfig::defaultBlock();
    first.values.config.setSetpoint(500);
    first.values.configValid = true;
    first.values.readings.measuredValue = 4870;
    first.values.readings.totalizer = 1234.56f;
    first.values.readingsValid = true;

    DumpedController second;
    second.modbusAddress = 2;
    second.values.config = ControllerConfig::defaultBlock();
    // Index 6 is the range the header names 1 NL/min. There, setpoint 250 shows as 0.250 and
    // measured 2512 as 0.251.
    second.values.config.setRangeIndex(6);
    second.values.config.setSetpoint(250);
    second.values.configValid = true;
    second.values.readings.measuredValue = 2512;
    second.values.readings.totalizer = 12.5f;
    // Both validity flags are true. line() clears them to get the dashed line.
    second.values.readingsValid = true;
    return {first, second};
}

// Only the columns a row of a table changes; the rest as in allChecked().
struct Columns {
    // withColumns copies each flag into the matching body box; the defaults keep all three
    // columns.
    bool time = true;
    bool set = true;
    bool totalizer = true;
};

// mode goes to bodyUnits. As the expected headers show, 0 gives engineering units, 1 the k* units,
// 2 percent and 3 volts.
DumpSettings withColumns(const Columns& c, int mode) {
    DumpSettings s = allChecked();
    s.bodyTime = c.time;
    s.bodySet = c.set;
    s.bodyTotalizer = c.totalizer;
    s.bodyUnits = mode;
    return s;
}
} // namespace

// Lets Columns be a QTest data column in header_data and line_data.
Q_DECLARE_METATYPE(Columns)

class TestDumpWriter : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // The standard flow unit choice is global, so every test ends with normal units again, even
    // after a failed check.
    void cleanup() { selectStandardFlowUnits(false); }

    // Two windows, every box checked, mode 0, normal flow units: the header
    // written on confirming and two lines one interval apart.
    void workedExampleByteForByte() {
        const QString name = m_dir.filePath("example.txt");
        const DumpSettings s = allChecked();
        const DumpTextForms forms(German);
        QList<DumpedController> windows = twoWindows();

        // The same header goes to startDumpFile and to every append. An append writes it only into
        // a missing or empty file.
        const QByteArray header = dumpHeader(s, windows, forms);
        QVERIFY(startDumpFile(name, header).written());
        QVERIFY(appendToDumpFile(name, dumpLine(s, QTime(9, 15, 30), windows, forms), header)
                    .written());
        // The second line reads the windows afresh: 4870 becomes 4912, shown as 4.91, and the
        // total 12.5 becomes 12.75.
        windows[0].values.readings.measuredValue = 4912;
        windows[1].values.readings.totalizer = 12.75f;
        QVERIFY(appendToDumpFile(name, dumpLine(s, QTime(9, 15, 31), windows, forms), header)
                    .written());

        // Totals are right-aligned in seven characters: 1234.56 shows with one decimal as '
        // 1234.6' on the NmL range, and 12.5 with two decimals as ' 12.50' on the NL range.
        QCOMPARE(
            readFileBytes(name),
            QByteArray("********************************************\r\n"
                       "* KESTRAVO Flow/Pressure Monitor Dump File *\r\n"
                       "********************************************\r\n"
                       "\r\n"
                       "Start Date=05.03.24\r\n"
                       "Start Time=08:00:00\r\n"
                       "Finish Date=05.03.24\r\n"
                       "Finish Time=17:30:00\r\n"
                       "\r\n"
                       "MBAddr: \t\t\t1 10 NmL/min\t\t\t2 1 NL/min\t\r\n"
                       "Gas   :\t\t\t\tN2\t\t\t\tN2\t\r\n"
                       "Time [s]\tSet [NmL/min]\tRead [NmL/min]\tTot [NmL]\t"
                       "Set [NL/min]\tRead [NL/min]\tTot [NL]\t\r\n"
                       "09:15:30\t5.00\t\t4.87\t\t 1234.6\t\t0.250\t\t0.251\t\t 12.50\t\t\r\n"
                       "09:15:31\t5.00\t\t4.91\t\t 1234.6\t\t0.250\t\t0.251\t\t 12.75\t\t\r\n"));
    }

    // Each expected text holds only the three column lines; header() puts Banner and DateLines in
    // front.
    void header_data() {
        QTest::addColumn<Columns>("columns");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("columnLines");

        QTest::newRow("mode 1: the k* units")
            << Columns{} << 1
            << QByteArray("MBAddr: \t\t\t1 10 NmL/min\t\t\t2 1 NL/min\t\r\n"
                          "Gas   :\t\t\t\tN2\t\t\t\tN2\t\r\n"
                          "Time [s]\tSet [k*mL/min]\tRead [k*mL/min]\tTot [k*mL]\t"
                          "Set [k*L/min]\tRead [k*L/min]\tTot [k*L]\t\r\n");
        // In modes 2 and 3 the short labels such as Set [%] get a second tab, and the total,
        // having no unit there, is labelled Tot [?].
        QTest::newRow("mode 2: a second tab after set and total")
            << Columns{} << 2
            << QByteArray("MBAddr: \t\t\t1 10 NmL/min\t\t\t2 1 NL/min\t\r\n"
                          "Gas   :\t\t\t\tN2\t\t\t\tN2\t\r\n"
                          "Time [s]\tSet [%]\t\tRead [%]\tTot [?]\t\t"
                          "Set [%]\t\tRead [%]\tTot [?]\t\t\r\n");
        QTest::newRow("mode 3: volts")
            << Columns{} << 3
            << QByteArray("MBAddr: \t\t\t1 10 NmL/min\t\t\t2 1 NL/min\t\r\n"
                          "Gas   :\t\t\t\tN2\t\t\t\tN2\t\r\n"
                          "Time [s]\tSet [V]\t\tRead [V]\tTot [?]\t\t"
                          "Set [V]\t\tRead [V]\tTot [?]\t\t\r\n");
        // Without the set column, the address line puts one tab before each window instead of
        // three, and the gas line two instead of four.
        QTest::newRow("set value cleared: no leading tabs per window")
            << Columns{true, false, true} << 0
            << QByteArray("MBAddr: \t1 10 NmL/min\t2 1 NL/min\t\r\n"
                          "Gas   :\t\tN2\t\tN2\t\r\n"
                          "Time [s]\tRead [NmL/min]\tTot [NmL]\tRead [NL/min]\tTot [NL]\t\r\n");
        // Each leading text is dropped together with its tab, while every window keeps its own
        // tabs.
        QTest::newRow("time cleared: no leading texts")
            << Columns{false, true, true} << 0
            << QByteArray("\t\t1 10 NmL/min\t\t\t2 1 NL/min\t\r\n"
                          "\t\t\tN2\t\t\t\tN2\t\r\n"
                          "Set [NmL/min]\tRead [NmL/min]\tTot [NmL]\t"
                          "Set [NL/min]\tRead [NL/min]\tTot [NL]\t\r\n");
        QTest::newRow("totalizer cleared in mode 2")
            << Columns{true, true, false} << 2
            << QByteArray("MBAddr: \t\t\t1 10 NmL/min\t\t\t2 1 NL/min\t\r\n"
                          "Gas   :\t\t\t\tN2\t\t\t\tN2\t\r\n"
                          "Time [s]\tSet [%]\t\tRead [%]\tSet [%]\t\tRead [%]\t\r\n");
    }

    void header() {
        QFETCH(Columns, columns);
        QFETCH(int, mode);
        QFETCH(QByteArray, columnLines);
        QCOMPARE(dumpHeader(withColumns(columns, mode), twoWindows(), DumpTextForms(German)),
                 Banner + DateLines + columnLines);
    }

    void headerWithoutUnitsEndsAfterTheEmptyLine() {
        DumpSettings s = allChecked();
        // Without units the three column lines go, but the empty line closing the date block
        // stays.
        s.headUnits = false;
        QCOMPARE(dumpHeader(s, twoWindows(), DumpTextForms(German)), Banner + DateLines);
        // The date and time lines each follow their own box.
        s.headStartDate = false;
        s.headFinishTime = false;
        // Only Start Time and Finish Date remain, and the empty line still follows them.
        QCOMPARE(dumpHeader(s, twoWindows(), DumpTextForms(German)),
                 Banner + "Start Time=08:00:00\r\nFinish Date=05.03.24\r\n\r\n");
    }

    void noWindowsLeaveTheLeadingTextsOnly() {
        const DumpSettings s = allChecked();
        // With no windows, each leading text keeps its tab, and a data line is just the time and a
        // tab before CR LF.
        QCOMPARE(dumpHeader(s, {}, DumpTextForms(German)),
                 Banner + DateLines + "MBAddr: \t\r\nGas   :\t\r\nTime [s]\t\r\n");
        QCOMPARE(dumpLine(s, QTime(10, 0, 1), {}, DumpTextForms(German)),
                 QByteArray("10:00:01\t\r\n"));
    }

    void standardFlowUnitsNameTheColumns() {
        // Standard units change N to S in the column labels only.
        selectStandardFlowUnits(true);
        const QByteArray header = dumpHeader(allChecked(), twoWindows(), DumpTextForms(German));
        QVERIFY(header.endsWith("Time [s]\tSet [SmL/min]\tRead [SmL/min]\tTot [SmL]\t"
                                "Set [SL/min]\tRead [SL/min]\tTot [SL]\t\r\n"));
        // The range names stay as the range table has them.
        QVERIFY(header.contains("MBAddr: \t\t\t1 10 NmL/min\t\t\t2 1 NL/min\t\r\n"));
    }

    void line_data() {
        QTest::addColumn<Columns>("columns");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("line");

        // Factor 0.72 scales all three values of the first window: 5.00 becomes 3.60, 4.87 becomes
        // 3.5064 shown as 3.51, and 1234.56 becomes 888.88 shown as '  888.9'. The second window
        // is untouched.
        QTest::newRow("mode 1, k = 0.72 on the first window")
            << Columns{} << 1 << "factor"
            << QByteArray("09:15:30\t3.60\t\t3.51\t\t  888.9\t\t0.250\t\t0.251\t\t 12.50\t\t\r\n");
        // Percent has one decimal, and the totals become N/A.
        QTest::newRow("mode 2: percent, no totalizer")
            << Columns{} << 2 << ""
            << QByteArray("09:15:30\t50.0\t\t48.7\t\tN/A\t\t25.0\t\t25.1\t\tN/A\t\t\r\n");
        // Volts are the percentage of a 5 V span with three decimals: 50.0 % is 2.500 V and 25.12
        // % is 1.256 V.
        QTest::newRow("mode 3: volts of the 5 V output")
            << Columns{} << 3 << ""
            << QByteArray("09:15:30\t2.500\t\t2.435\t\tN/A\t\t1.250\t\t1.256\t\tN/A\t\t\r\n");
        // With both validity flags false, set and read show four dashes and a total seven, the
        // width of ' 1234.6'.
        QTest::newRow("nothing read yet")
            << Columns{} << 0 << "unknown"
            << QByteArray("09:15:30\t----\t\t----\t\t-------\t\t----\t\t----\t\t-------\t\t\r\n");
        // Operation mode 2 puts AUTO in the set column of both windows; read and total are
        // unaffected.
        QTest::newRow("PROGRAM mode sets AUTO")
            << Columns{} << 0 << "program"
            << QByteArray("09:15:30\tAUTO\t\t4.87\t\t 1234.6\t\tAUTO\t\t0.251\t\t 12.50\t\t\r\n");
        QTest::newRow("set value cleared")
            << Columns{true, false, true} << 0 << ""
            << QByteArray("09:15:30\t4.87\t\t 1234.6\t\t0.251\t\t 12.50\t\t\r\n");
        QTest::newRow("totalizer cleared")
            << Columns{true, true, false} << 0 << ""
            << QByteArray("09:15:30\t5.00\t\t4.87\t\t0.250\t\t0.251\t\t\r\n");
        QTest::newRow("time cleared")
            << Columns{false, true, true} << 0 << ""
            << QByteArray("5.00\t\t4.87\t\t 1234.6\t\t0.250\t\t0.251\t\t 12.50\t\t\r\n");
    }

    void line() {
        QFETCH(Columns, columns);
        QFETCH(int, mode);
        QFETCH(QString, change);
        QFETCH(QByteArray, line);
        QList<DumpedController> windows = twoWindows();
        // Each change other than factor is applied to both windows.
        for (DumpedController& w : windows) {
            if (change == "unknown") {
                w.values.configValid = false;
                w.values.readingsValid = false;
            } else if (change == "program") {
                w.values.config.setOperationMode(2);
            }
        }
        if (change == "factor")
            windows[0].values.config.setConversionFactor(0.72f);
        QCOMPARE(
            dumpLine(withColumns(columns, mode), QTime(9, 15, 30), windows, DumpTextForms(German)),
            line);
    }

    // Strictly after the start and strictly before the finish; instants
    // within a millisecond of a bound count as the bound.
    void window_data() {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("finish");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("inside");

        const QDateTime start(QDate(2024, 3, 5), QTime(8, 0, 0));
        const QDateTime finish(QDate(2024, 3, 5), QTime(17, 30, 0));
        QTest::newRow("before the start") << start << finish << start.addSecs(-1) << false;
        QTest::newRow("at the start") << start << finish << start << false;
        // 1 ms after the start still counts as the start, so the first inside instant is 2 ms
        // after it; the finish side mirrors this.
        QTest::newRow("1 ms after the start") << start << finish << start.addMSecs(1) << false;
        QTest::newRow("2 ms after the start") << start << finish << start.addMSecs(2) << true;
        QTest::newRow("midway") << start << finish << start.addSecs(3600) << true;
        QTest::newRow("2 ms before the finish") << start << finish << finish.addMSecs(-2) << true;
        QTest::newRow("1 ms before the finish") << start << finish << finish.addMSecs(-1) << false;
        QTest::newRow("at the finish") << start << finish << finish << false;
        QTest::newRow("after the finish") << start << finish << finish.addDays(1) << false;
        // With the bounds swapped, no instant is inside, not even one between them.
        QTest::newRow("finish before start") << finish << start << start.addSecs(3600) << false;
        QTest::newRow("start equals finish") << start << start << start << false;
    }

    void window() {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, finish);
        QFETCH(QDateTime, now);
        QFETCH(bool, inside);
        DumpSettings s;
        // Only the two bounds matter to insideDumpWindow here; the rest of DumpSettings stays
        // default.
        s.startAt = start;
        s.finishAt = finish;
        QCOMPARE(insideDumpWindow(s, now), inside);
    }

    void timeFormsLeaveOutTheZone_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("kept");
        // withoutTimeZone drops each unquoted run of t together with the blank beside it, at
        // either end. Quoted text is kept even when it holds t.
        QTest::newRow("zone last") << "HH:mm:ss t"
                                   << "HH:mm:ss";
        QTest::newRow("with AM/PM") << "h:mm:ss AP t"
                                    << "h:mm:ss AP";
        QTest::newRow("zone first") << "t HH:mm:ss"
                                    << "HH:mm:ss";
        QTest::newRow("long zone name") << "HH:mm:ss tttt"
                                        << "HH:mm:ss";
        QTest::newRow("quoted t stays") << "H 'h' mm 'tt' ss t"
                                        << "H 'h' mm 'tt' ss";
        QTest::newRow("no zone") << "HH:mm:ss"
                                 << "HH:mm:ss";
    }

    void timeFormsLeaveOutTheZone() {
        QFETCH(QString, format);
        QFETCH(QString, kept);
        QCOMPARE(DumpTextForms::withoutTimeZone(format), kept);
    }

    void textFormsFollowTheLocale() {
        const DumpTextForms american(QLocale(QLocale::English, QLocale::UnitedStates));
        // The US short date has no leading zeros and a two-digit year.
        QCOMPARE(american.date(QDate(2024, 3, 5)), QStringLiteral("3/5/24"));
        // Seconds and AM/PM, no zone (the blank before PM differs between
        // locale data versions).
        const QString afternoon = american.time(QTime(13, 5, 7));
        QVERIFY2(afternoon.startsWith(QStringLiteral("1:05:07")), qPrintable(afternoon));
        QVERIFY2(afternoon.endsWith(QStringLiteral("PM")), qPrintable(afternoon));
        // '1:05:07' is 7 characters, plus one blank and PM makes 10, whichever blank the locale
        // data uses.
        QCOMPARE(afternoon.size(), 10);
        const DumpTextForms german(German);
        QCOMPARE(german.date(QDate(2024, 3, 5)), QStringLiteral("05.03.24"));
        QCOMPARE(german.time(QTime(13, 5, 7)), QStringLiteral("13:05:07"));
    }

    void fileTextIsLatin1() {
        // The file text is Latin-1: é becomes the byte 0xE9, the narrow no-break space U+202F
        // becomes a plain space, and a character outside Latin-1 becomes a question mark.
        QCOMPARE(dumpFileText(QStringLiteral("Gas \u00e9\t1:05:07\u202fPM \u4e0b")),
                 QByteArray("Gas \xe9\t1:05:07 PM ?"));
    }

    // Confirming again starts the file anew: only the second header is left.
    void startingAgainEmptiesTheFile() {
        const QString name = m_dir.filePath("again.txt");
        const DumpTextForms forms(German);
        DumpSettings s = allChecked();
        const QByteArray header = dumpHeader(s, twoWindows(), forms);
        QVERIFY(startDumpFile(name, header).written());
        QVERIFY(appendToDumpFile(name, dumpLine(s, QTime(9, 0, 0), twoWindows(), forms), header)
                    .written());
        s.headUnits = false;
        // The second start truncates the file. The first header and the data line are gone,
        // leaving only the header without column lines.
        QVERIFY(startDumpFile(name, dumpHeader(s, twoWindows(), forms)).written());
        QCOMPARE(readFileBytes(name), Banner + DateLines);
    }

    // A line for a file that is gone (deleted while dumping) or empty comes
    // after the header; a file with lines in it only gets the line.
    void appendingStartsAMissingOrEmptyFileWithTheHeader_data() {
        QTest::addColumn<QByteArray>("before"); // "-": no file
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("deleted") << QByteArray("-") << QByteArray("HEADER\r\nline\r\n");
        QTest::newRow("emptied") << QByteArray() << QByteArray("HEADER\r\nline\r\n");
        QTest::newRow("with lines")
            << QByteArray("HEADER\r\nfirst\r\n") << QByteArray("HEADER\r\nfirst\r\nline\r\n");
    }

    void appendingStartsAMissingOrEmptyFileWithTheHeader() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QString name = m_dir.filePath("appended.txt");
        // Removing the file first keeps each row from seeing what the previous row left behind.
        QFile::remove(name);
        // An empty QByteArray makes an empty file; '-' makes no file at all.
        if (before != "-")
            writeFileBytes(name, before);
        QVERIFY(appendToDumpFile(name, "line\r\n", "HEADER\r\n").written());
        QCOMPARE(readFileBytes(name), after);
    }

    void aMissingFolderCannotBeOpened() {
        const QString name = m_dir.filePath("no-such-folder/dump.txt");
        // When the folder does not exist, start and append both fail to open. Nothing is created,
        // and the message ends with the system's reason.
        const DumpWriteResult started = startDumpFile(name, "header\r\n");
        QCOMPARE(started.outcome, DumpWrite::CannotOpen);
        QCOMPARE(appendToDumpFile(name, "line\r\n", "header\r\n").outcome, DumpWrite::CannotOpen);
        QVERIFY(!QFileInfo::exists(name));
        QCOMPARE(dumpWriteErrorText(started, name),
                 QStringLiteral("Cannot open file:") + name +
                     QStringLiteral("\nIt cannot be opened: No such file or directory."));
    }

    // Anything but a regular file in the file's place is refused as a file
    // that cannot be opened, at once: a named pipe without a reader is not
    // waited on, a device is not written to, and each is left as it was.
    void aPlaceThatIsNoFileIsRefusedAtOnce_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("named pipe") << "pipe"
                                    << "It is a named pipe (FIFO), not a file.";
        QTest::newRow("device") << "device"
                                << "It is a device, not a file.";
        QTest::newRow("folder") << "folder"
                                << "It is a folder, not a file.";
    }

    void aPlaceThatIsNoFileIsRefusedAtOnce() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // A fresh folder per row keeps the pipe, device or folder out of m_dir, where later tests
        // write.
        QTemporaryDir place;
        const QString name = place.filePath("dump.txt");
        if (kind == "pipe")
            QVERIFY(makeNamedPipe(name));
        else if (kind == "device")
            QVERIFY(makeEndlessDevice(name, "/dev/full"));
        else
            QVERIFY(QDir().mkpath(name));
        const QFileInfo before(name);
        {
            // The guard fails the test by time-out if opening blocks; it covers both calls inside
            // the braces.
            const HangGuard guard("opening a " + kind.toLatin1() + " as the dump file",
                                  std::chrono::seconds(20));
            const DumpWriteResult started = startDumpFile(name, "header\r\n");
            QCOMPARE(started.outcome, DumpWrite::CannotOpen);
            QCOMPARE(dumpWriteErrorText(started, name),
                     QStringLiteral("Cannot open file:") + name + u'\n' + reason);
            const DumpWriteResult appended = appendToDumpFile(name, "line\r\n", "header\r\n");
            QCOMPARE(appended.outcome, DumpWrite::CannotOpen);
            // Start and append report the same reason for the same place.
            QCOMPARE(appended.reason, started.reason);
        }
        const QFileInfo after(name);
        // The place keeps its kind: a folder stays a folder, and nothing is turned into a regular
        // file.
        QCOMPARE(after.isDir(), before.isDir());
        QCOMPARE(after.isFile(), false);
    }

    // A medium that takes no more bytes: the failure is reported with the
    // system's reason, not counted as written, and the file is cut back to
    // what it held, never left with part of a line.
    void aFileThatTakesNoMoreBytesIsAFailedWrite() {
        const QString name = m_dir.filePath("limited.txt");
        writeFileBytes(name, "HEADER\r\n");
        DumpWriteResult appended;
        DumpWriteResult started;
        {
            // The limit holds only inside the braces, so the checks below run without it. 12 bytes
            // admit the 8-byte HEADER\r\n but not 15 more bytes, and not the 25-byte new header.
            const FileSizeLimit limit(12);
            if (!limit.active())
                QSKIP("the file size limit cannot be set here");
            appended = appendToDumpFile(name, "a longer line\r\n", "HEADER\r\n");
            started = startDumpFile(m_dir.filePath("new.txt"), "a header of some length\r\n");
        }
        QCOMPARE(appended.outcome, DumpWrite::CannotWrite);
        // The failed append leaves the file at its 8 bytes, with no part of the line.
        QCOMPARE(readFileBytes(name), QByteArray("HEADER\r\n"));
        QCOMPARE(dumpWriteErrorText(appended, name),
                 QStringLiteral("Unable to write to ") + name +
                     QStringLiteral("\nIt cannot be written: File too large."));
        QCOMPARE(started.outcome, DumpWrite::CannotWrite);
        // A new file that could not take its header is left empty.
        QCOMPARE(readFileBytes(m_dir.filePath("new.txt")), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestDumpWriter)
#include "test_dump_writer.moc"
