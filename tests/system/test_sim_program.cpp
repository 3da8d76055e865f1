// kestravo-sim as a program: its ready line, its link, its exit on signals,
// its usage errors, and its register layout as seen by mbpoll, a Modbus tool
// we did not write.
#include "common/program_run.h"
#include "common/sim_process.h"
#include "core/device/requests.h"
#include "core/link/baud_rates.h"
#include "core/link/modbus_link.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {
// The simulator's path comes from the KESTRAVO_SIM_PATH macro, fixed when the test is built.
const QString Sim = QStringLiteral(KESTRAVO_SIM_PATH);

using Run = ProgramRun;

// "[n]: \tvalue" lines of mbpoll's output, by reference number.
QMap<int, QString> mbpollValues(const QString& output) {
    // Each match maps the reference number to the first non-space token after the colon. Lines of
    // any other shape are skipped, and a number seen twice keeps its last value. The expression is
    // static, so it is compiled only once.
    QMap<int, QString> values;
    static const QRegularExpression Line(QStringLiteral(R"(^\[(\d+)\]:\s+(\S+))"),
                                         QRegularExpression::MultilineOption);
    auto it = Line.globalMatch(output);
    while (it.hasNext()) {
        const auto m = it.next();
        values[m.captured(1).toInt()] = m.captured(2);
    }
    return values;
}

// Writes one command to the running simulator and returns its answer line.
QString command(SimProcess& sim, const char* text) {
    // Waits up to 10 s, in steps of 100 ms, for a whole line. If none comes, readLine returns
    // nothing and the caller's comparison fails on an empty answer.
    sim.process().write(QByteArray(text) + '\n');
    QElapsedTimer waited;
    waited.start();
    while (!sim.process().canReadLine() && waited.elapsed() < 10000)
        sim.process().waitForReadyRead(100);
    return QString::fromLocal8Bit(sim.process().readLine()).trimmed();
}

// mbpoll [options] port [values to write]
QStringList mbpollArgs(const QString& port, const QStringList& what,
                       const QStringList& values = {}) {
    // Sets RTU at slave 1, 19200 baud, no parity, two stop bits, references counted from 0, a
    // single poll and a 0.5 s time-out. The data-type options go before the port and the values to
    // write after it.
    return QStringList{"-m",   "rtu", "-a", "1",  "-b", "19200", "-P",
                       "none", "-s",  "2",  "-0", "-1", "-o",    "0.5"} +
           what + QStringList{port} + values;
}
} // namespace

class TestSimProgram : public QObject {
    Q_OBJECT

private slots:
    void readyLineLinkAndCleanExit_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    // Each signal in the data rows must end the simulator normally with exit code 0, and the link
    // it made must be gone afterwards.
    void readyLineLinkAndCleanExit() {
        QFETCH(int, signalNumber);
        QTemporaryDir dir;
        const QString link = dir.filePath("line");
        SimProcess sim;
        // Starts controller 3 of model c2, with the port published as a symbolic link in a
        // temporary directory.
        QVERIFY(sim.start(Sim, {"--controller", "3:c2", "--link", link}));
        QVERIFY(sim.portPath().startsWith("/dev/pts/"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), sim.portPath());

        ::kill(pid_t(sim.process().processId()), signalNumber);
        // The signal went straight to the process id, not through QProcess::terminate, so SIGINT
        // is covered too; ten seconds are allowed for the exit.
        QVERIFY(sim.process().waitForFinished(10000));
        QCOMPARE(sim.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.process().exitCode(), 0);
        // exists() follows the link, so a link left dangling would report not existing; isSymLink
        // catches that case.
        QVERIFY(!QFileInfo(link).exists() && !QFileInfo(link).isSymLink());
    }

    // The simulator replaces a dangling link left at the path. A regular file there makes it exit
    // with 1, and the file is left untouched.
    void staleLinkIsReplacedButAFileIsNot() {
        QTemporaryDir dir;
        const QString link = dir.filePath("line");
        QVERIFY(QFile::link("/nonexistent/pts", link));
        {
            // The inner scope ends the first simulator before the path is turned into a plain
            // file.
            SimProcess sim;
            QVERIFY(sim.start(Sim, {"--link", link}));
            QCOMPARE(QFileInfo(link).symLinkTarget(), sim.portPath());
            QCOMPARE(sim.terminate(), 0);
        }
        QFile file(link);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const Run r = runProgram(Sim, {"--link", link});
        // Exit code 1 marks a failure at run time, distinct from the 2 that usageErrors expects
        // for bad arguments.
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains("not a symbolic link"));
        QVERIFY(QFileInfo(link).isFile());
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        // Addresses 0 and 248 fall just outside 1 to 247, the Modbus slave addresses.
        QTest::newRow("address 0") << QStringList{"--controller", "0"};
        QTest::newRow("address 248") << QStringList{"--controller", "248"};
        QTest::newRow("bad model") << QStringList{"--controller", "1:x"};
        QTest::newRow("bad serial") << QStringList{"--controller", "1:b:70000"};
        QTest::newRow("address twice") << QStringList{"--controller", "1", "--controller", "1:c2"};
        // A fault must name an address that a --controller option added.
        QTest::newRow("fault without controller") << QStringList{"--fault", "3:silent"};
        QTest::newRow("unknown fault") << QStringList{"--controller", "1", "--fault", "1:boom"};
        QTest::newRow("bad delay") << QStringList{"--fault", "1:delay=soon"};
        QTest::newRow("bad pace") << QStringList{"--pace", "fast"};
        QTest::newRow("missing value") << QStringList{"--link"};
        QTest::newRow("unknown option") << QStringList{"--bogus"};
    }

    void usageErrors() {
        QFETCH(QStringList, arguments);
        const Run r = runProgram(Sim, arguments);
        // Every usage error exits with 2, writes nothing to standard output, and writes exactly
        // one line to standard error starting with the program's name.
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.startsWith("kestravo-sim: ") && r.err.count('\n') == 1, qPrintable(r.err));
    }

    // Each option, each fault name, the ready line and SIGTERM must appear in the help text, which
    // goes to standard output with exit code 0.
    void helpNamesEveryOption() {
        const Run r = runProgram(Sim, {"--help"});
        QCOMPARE(r.exitCode, 0);
        for (const char* word : {"--controller", "--fault", "--standard-crc", "--pace", "--link",
                                 "silent", "bad-crc", "standard-crc", "exception", "garbage",
                                 "wrong-address", "delay=MS", "split=MS", "ready PATH", "SIGTERM"})
            QVERIFY2(r.out.contains(word), word);
    }

    // Faults switched on and off while the simulator runs, as a field
    // engineer would pull a cable.
    void faultCommandsOnStandardInput() {
        // Starts two controllers. Faults are set and cleared on controller 2 by command lines on
        // standard input while the link keeps talking, and controller 1 keeps answering
        // throughout.
        SimProcess sim;
        QVERIFY(sim.start(Sim, {"--controller", "1", "--controller", "2"}));
        ModbusLink link;
        link.setBaudIndex(BaudRates::indexFromText(QStringLiteral("19200")));
        link.setPortName(sim.portPath());
        link.open();
        DeviceIdentity identity;
        QCOMPARE(readIdentity(link, 2, identity), RequestOutcome::Done);

        // Each command is answered with exactly one line, which command reads back after writing.
        QCOMPARE(command(sim, "fault 2:silent"), QStringLiteral("ok: address 2 now silent"));
        QCOMPARE(readIdentity(link, 2, identity), RequestOutcome::NoReply);
        QCOMPARE(readIdentity(link, 1, identity), RequestOutcome::Done);
        QCOMPARE(command(sim, "fault 2:exception"), QStringLiteral("ok: address 2 now exception"));
        QCOMPARE(readIdentity(link, 2, identity), RequestOutcome::Exception);
        QCOMPARE(command(sim, "clear 2"), QStringLiteral("ok: address 2 behaves"));
        QCOMPARE(readIdentity(link, 2, identity), RequestOutcome::Done);

        // Errors start with "error:" and are told apart by what follows: an address not on the
        // line, an unknown fault name, an unknown command.
        QVERIFY(command(sim, "fault 9:silent").startsWith(QLatin1String("error: no controller")));
        QVERIFY(command(sim, "fault 2:loud").startsWith(QLatin1String("error: unknown fault")));
        QVERIFY(command(sim, "shout").startsWith(QLatin1String("error: unknown command")));
        QCOMPARE(sim.terminate(), 0);
    }

    void mbpollReadsTheRegisterLayout() {
        // Skipped rather than failed when mbpoll is not found on the path.
        const QString mbpoll = QStandardPaths::findExecutable("mbpoll");
        if (mbpoll.isEmpty())
            QSKIP("mbpoll is not installed (Debian package mbpoll; scripts/install-deps installs "
                  "it)");
        SimProcess sim;
        // mbpoll accepts the replies only with --standard-crc;
        // withoutStandardCrcMbpollGetsNoAnswer shows the other case.
        QVERIFY(sim.start(Sim, {"--standard-crc", "--controller", "1:b:123"}));

        // Reads holding registers (-t 4) 0 to 89 in one request; each register becomes one "[n]:"
        // line of output.
        Run r = runProgram(mbpoll, mbpollArgs(sim.portPath(), {"-t", "4", "-r", "0", "-c", "90"}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
        auto holding = mbpollValues(r.out);
        QCOMPARE(holding.size(), 90);
        QCOMPARE(holding[0], QString("500"));    // setpoint 50.0 %
        QCOMPARE(holding[2], QString("20018"));  // "N2"
        QCOMPARE(holding[10], QString("16256")); // 1.0f, high word first
        QCOMPARE(holding[18], QString("1"));     // beep
        QCOMPARE(holding[19], QString("255"));   // gas index
        // Registers 83 to 89 are only checked to be non-zero, not for their values.
        for (int reg = 83; reg <= 89; ++reg)
            QVERIFY2(holding[reg].toInt() != 0, qPrintable(QString::number(reg)));

        // Reads input registers (-t 3) 0 to 3 of a stopped controller; the first three read 0.
        r = runProgram(mbpoll, mbpollArgs(sim.portPath(), {"-t", "3", "-r", "0", "-c", "4"}));
        QCOMPARE(r.exitCode, 0);
        const auto input = mbpollValues(r.out);
        QCOMPARE(input.size(), 4);
        QCOMPARE(input[0], QString("0")); // stopped
        QCOMPARE(input[1], QString("0"));
        QCOMPARE(input[2], QString("0"));
        QVERIFY(input[3].toInt() >= 2500 && input[3].toInt() <= 7500); // external input

        // Function 16 writes; the values read back.
        r = runProgram(mbpoll, mbpollArgs(sim.portPath(), {"-t", "4", "-r", "0"}, {"300", "2"}));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err + r.out));
        r = runProgram(mbpoll, mbpollArgs(sim.portPath(), {"-t", "4", "-r", "0", "-c", "2"}));
        holding = mbpollValues(r.out);
        // Both written values come back in registers 0 and 1, where they were written.
        QCOMPARE(holding[0], QString("300"));
        QCOMPARE(holding[1], QString("2"));

        // What the controllers do not offer comes back as Modbus exceptions.
        r = runProgram(mbpoll, mbpollArgs(sim.portPath(), {"-t", "4", "-r", "0"}, {"7"}));
        // A single value makes mbpoll use function 6, and the controller's refusal comes back as a
        // Modbus exception that mbpoll reports on standard error.
        QVERIFY2(r.err.contains("Illegal function"), qPrintable(r.err)); // function 6
        // Six registers from 85 would reach register 90, one past the 90 registers 0 to 89 just
        // read, so the controller answers Illegal data address.
        r = runProgram(mbpoll, mbpollArgs(sim.portPath(), {"-t", "4", "-r", "85", "-c", "6"}));
        QVERIFY2(r.err.contains("Illegal data address"), qPrintable(r.err));
    }

    // Started without --standard-crc, the simulator's replies are not accepted by mbpoll, so it
    // exits non-zero and prints no values.
    void withoutStandardCrcMbpollGetsNoAnswer() {
        const QString mbpoll = QStandardPaths::findExecutable("mbpoll");
        if (mbpoll.isEmpty())
            QSKIP("mbpoll is not installed (Debian package mbpoll; scripts/install-deps installs "
                  "it)");
        SimProcess sim;
        QVERIFY(sim.start(Sim, {"--controller", "1"}));
        const Run r =
            runProgram(mbpoll, mbpollArgs(sim.portPath(), {"-t", "3", "-r", "0", "-c", "1"}));
        QVERIFY(r.exitCode != 0);
        QVERIFY(mbpollValues(r.out).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSimProgram)
#include "test_sim_program.moc"
