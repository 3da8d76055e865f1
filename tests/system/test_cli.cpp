// kestravo-cli against kestravo-sim, both as programs: every command's JSON
// object, the scan's lines, the exit codes and the one-line reasons.
#include "common/sim_process.h"
#include "core/device/requests.h"
#include "core/link/baud_rates.h"
#include "core/link/modbus_link.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cmath>
#include <system_error>

namespace {
// Paths of the two programs, taken from the KESTRAVO_SIM_PATH and KESTRAVO_CLI_PATH macros.
const QString Sim = QStringLiteral(KESTRAVO_SIM_PATH);
const QString Cli = QStringLiteral(KESTRAVO_CLI_PATH);

// exitCode stays -1 when the program ran past the time limit or did not exit normally; err holds
// all of stderr, unsplit, so tests can count its newlines.
struct Run {
    int exitCode = -1;
    QStringList lines; // stdout
    QString err;
};

// Keys are compared as sorted lists, so a check depends only on which keys are present.
QStringList sortedKeys(const QJsonObject& o) {
    QStringList keys = o.keys();
    keys.sort();
    return keys;
}

QStringList sorted(QStringList keys) {
    keys.sort();
    return keys;
}
} // namespace

class TestCli : public QObject {
    Q_OBJECT

    std::unique_ptr<SimProcess> m_sim;

    // Every call goes to the simulator's port at 19200 baud; json false gives the text output
    // instead.
    Run cli(const QStringList& arguments, bool json = true) {
        QStringList all{"--port", m_sim->portPath(), "--baud", "19200"};
        if (json)
            all << "--json";
        return exec(all + arguments);
    }

    // kestravo-cli with exactly these arguments; its standard output goes
    // to stdoutFile when one is given.
    static Run exec(const QStringList& arguments, const QString& stdoutFile = {}) {
        // A run that takes longer than 60 s is killed and returns the default Run, so the checks
        // that follow fail instead of hanging the test.
        QProcess p;
        // With a file as stdout nothing reaches the pipe, and lines stays empty.
        if (!stdoutFile.isEmpty())
            p.setStandardOutputFile(stdoutFile);
        p.start(Cli, arguments);
        Run r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // SkipEmptyParts drops the empty piece after the final newline, so a one-line answer gives
        // exactly one entry.
        r.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // One command on the simulator's standard input, and its answer.
    QString simCommand(const char* text) {
        // The simulator takes one command per line on its standard input and answers with one
        // line; if no line arrives within 10 s, the result is empty.
        QProcess& p = m_sim->process();
        p.write(QByteArray(text) + '\n');
        QElapsedTimer waited;
        waited.start();
        while (!p.canReadLine() && waited.elapsed() < 10000)
            p.waitForReadyRead(100);
        return QString::fromUtf8(p.readLine()).trimmed();
    }

    // The single JSON object a command printed.
    QJsonObject object(const QStringList& arguments, int expectedExit = 0) {
        // Any other exit code or line count logs everything and returns an empty object, so the
        // caller's key checks fail with the details in the log.
        const Run r = cli(arguments);
        if (r.exitCode != expectedExit || r.lines.size() != 1) {
            qWarning() << arguments << r.exitCode << r.lines << r.err;
            return {};
        }
        return QJsonDocument::fromJson(r.lines[0].toUtf8()).object();
    }

private slots:
    void init() {
        // A new simulator for each test; cleanup destroys it.
        m_sim = std::make_unique<SimProcess>();
        // The controllers listen at 19200 baud only, as the real ones start.
        const QStringList lineSpeed{"--baud", "19200"};
        // Replies that fail the link's check; 16 answers in the name of 17.
        const QStringList badReplies{"--controller", "14", "--fault", "14:bad-crc",
                                     "--controller", "15", "--fault", "15:standard-crc",
                                     "--controller", "16", "--fault", "16:wrong-address",
                                     "--controller", "17", "--fault", "17:garbage"};
        // The scan checks below expect 2 as a b controller with serial 123, 5 as a c2 with serial
        // 7 and 7 as unknown model code 42 with serial 99; for 9 and 11, given no serial, they
        // expect 1009 and 1011. 12 never answers and 13 answers with an exception.
        QVERIFY(m_sim->start(
            Sim, lineSpeed + badReplies +
                     QStringList{"--controller", "2:b:123", "--controller", "5:c2:7",
                                 "--controller", "7:42:99", "--controller", "9:b", "--controller",
                                 "11:b", "--controller", "12", "--fault", "12:silent",
                                 "--controller", "13", "--fault", "13:exception"}));
    }

    // Ending the simulator here keeps one test's writes and faults from reaching the next.
    void cleanup() { m_sim.reset(); }

    void scanListsExactlyWhatAnswered() {
        // A wider time-out than the search's 100 ms keeps a loaded machine
        // from losing a reply; the default is used by the next scan.
        Run r = cli({"--timeout", "400", "scan", "1", "10"}, false);
        // The text lines list 2, 5, 7 and 9 in address order; the unknown model at 7 gets a line
        // without a serial.
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines,
                 (QStringList{"QVT1TRZb at address:2, SN:TRZx0123",
                              "QVT1TRZc2 at address:5, SN:TRZx0007", "Unknown device at address:7",
                              "QVT1TRZb at address:9, SN:TRZx1009"}));

        // With --json each line also tells the model and serial number, or
        // why there are none.
        r = cli({"--timeout", "400", "scan", "1", "10"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines.size(), 4);
        // Each entry is an address, a model and a serial; serial_text pads the serial to four
        // digits, so 7 becomes TRZx0007, and only a known model is addable.
        const QList<std::tuple<int, QString, int>> found{
            {2, "QVT1TRZb", 123}, {5, "QVT1TRZc2", 7}, {7, "unknown", 99}, {9, "QVT1TRZb", 1009}};
        for (qsizetype i = 0; i < found.size(); ++i) {
            const auto& [address, model, serial] = found[i];
            const QJsonObject o = QJsonDocument::fromJson(r.lines[i].toUtf8()).object();
            QCOMPARE(sortedKeys(o), sorted({"address", "line", "addable", "model", "serial",
                                            "serial_text", "reason"}));
            QCOMPARE(o["address"].toInt(), address);
            QCOMPARE(o["model"].toString(), model);
            QCOMPARE(o["serial"].toInt(), serial);
            QCOMPARE(o["serial_text"].toString(), QString::asprintf("TRZx%04d", serial));
            QVERIFY(o["reason"].isNull());
            QCOMPARE(o["addable"].toBool(), model != "unknown");
        }

        // The silent controller gives no line; the exception a receive error
        // that names the controller's exception code.
        r = cli({"--timeout", "400", "scan", "11", "13"});
        QCOMPARE(r.exitCode, 0);
        // Three addresses but two lines, because the silent 12 adds none.
        QCOMPARE(r.lines.size(), 2);
        const QJsonObject first = QJsonDocument::fromJson(r.lines[0].toUtf8()).object();
        const QJsonObject second = QJsonDocument::fromJson(r.lines[1].toUtf8()).object();
        QCOMPARE(first["address"].toInt(), 11);
        QCOMPARE(first["line"].toString(), QString("QVT1TRZb at address:11, SN:TRZx1011"));
        QCOMPARE(first["addable"].toBool(), true);
        // Only the exception case adds exception_code to the keys.
        QCOMPARE(sortedKeys(second), sorted({"address", "line", "addable", "model", "serial",
                                             "serial_text", "reason", "exception_code"}));
        QCOMPARE(second["line"].toString(), QString("Receive Error at address:13"));
        QCOMPARE(second["addable"].toBool(), false);
        QVERIFY(second["model"].isNull() && second["serial"].isNull());
        QCOMPARE(second["reason"].toString(), QString("exception reply 4 (slave device failure)"));
        QCOMPARE(second["exception_code"].toInt(), 4);
    }

    // A scan that finds nothing says so, with the range it probed.
    void emptyScanSaysNothingAnswered_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // Addresses 20 to 23 hold no controller; a silent 12 alone counts the same as none.
        QTest::newRow("no controllers") << "20"
                                        << "23";
        QTest::newRow("a silent controller") << "12"
                                             << "12";
    }

    void emptyScanSaysNothingAnswered() {
        QFETCH(QString, first);
        QFETCH(QString, last);
        Run r = cli({"scan", first, last}, false);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines,
                 QStringList{"no controller answered at addresses " + first + ".." + last});
        r = cli({"scan", first, last});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines.size(), 1);
        const QJsonObject o = QJsonDocument::fromJson(r.lines[0].toUtf8()).object();
        // With --json the empty result is a single object with the range and found 0; toInt(-1)
        // makes a missing found fail.
        QCOMPARE(sortedKeys(o), sorted({"first", "last", "found"}));
        QCOMPARE(o["first"].toInt(), first.toInt());
        QCOMPARE(o["last"].toInt(), last.toInt());
        QCOMPARE(o["found"].toInt(-1), 0);
    }

    // A controller whose reply fails the check is reported with what the
    // check found, by identify and by the scan; a silent one is no reply and
    // gets no line in the scan.
    void replyCheckIsReported_data() {
        QTest::addColumn<int>("address");
        // Garbage can trip either check first, so a row lists every reason it accepts.
        QTest::addColumn<QStringList>("reasons"); // any one of them
        QTest::newRow("bad CRC") << 14 << QStringList{"bad frame or CRC"};
        QTest::newRow("standard CRC order") << 15 << QStringList{"bad frame or CRC"};
        QTest::newRow("another slave address") << 16 << QStringList{"reply from another slave"};
        QTest::newRow("garbage") << 17 << QStringList{"bad frame or CRC", "bad slave address"};
        QTest::newRow("silent") << 12 << QStringList{"no reply"};
    }

    void replyCheckIsReported() {
        QFETCH(int, address);
        QFETCH(QStringList, reasons);
        const QString at = QString::number(address);

        Run r = cli({"identify", at});
        // A failed identify still prints its JSON line and exits with 1; stderr repeats the
        // outcome after the command and address.
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.lines.size(), 1);
        const QString outcome =
            QJsonDocument::fromJson(r.lines[0].toUtf8()).object()["outcome"].toString();
        QVERIFY2(reasons.contains(outcome), qPrintable(outcome));
        QCOMPARE(r.err, "kestravo-cli: identify " + at + ": " + outcome + "\n");

        // The scan probes the address after a good reply from address 11.
        r = cli({"--timeout", "400", "scan", "11", at}, false);
        QCOMPARE(r.exitCode, 0);
        QVERIFY(!r.lines.isEmpty());
        QCOMPARE(r.lines.first(), QString("QVT1TRZb at address:11, SN:TRZx1011"));
        // A silent controller adds nothing after the line for 11.
        if (address == 12) {
            QCOMPARE(r.lines.size(), 1);
            return;
        }
        QStringList expected;
        for (const QString& reason : reasons)
            expected << "No valid reply at address:" + at + " (" + reason + ")";
        QVERIFY2(expected.contains(r.lines.last()), qPrintable(r.lines.last()));

        // This address alone, with --json: error holds the check's reason, and reason repeats it.
        r = cli({"--timeout", "400", "scan", at, at});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines.size(), 1);
        const QJsonObject line = QJsonDocument::fromJson(r.lines[0].toUtf8()).object();
        QCOMPARE(sortedKeys(line), sorted({"address", "line", "addable", "model", "serial",
                                           "serial_text", "reason", "error"}));
        QCOMPARE(line["address"].toInt(), address);
        QVERIFY(reasons.contains(line["error"].toString()));
        QCOMPARE(line["reason"].toString(), line["error"].toString());
        QVERIFY(line["model"].isNull() && line["serial"].isNull());
        QCOMPARE(line["line"].toString(),
                 QString("No valid reply at address:%1 (%2)").arg(at, line["error"].toString()));
        QCOMPARE(line["addable"].toBool(), false);
    }

    void identifyOutcomes_data() {
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("modelCode");
        QTest::addColumn<QString>("serialText");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("b") << 2 << "QVT1TRZb" << 16 << "TRZx0123" << 0;
        QTest::newRow("c2") << 5 << "QVT1TRZc2" << 17 << "TRZx0007" << 0;
        QTest::newRow("unknown") << 7 << "unknown" << 42 << "TRZx0099" << 0;
        QTest::newRow("exception") << 13 << "receive error" << -1 << "" << 1;
        // A model code of -1 marks a row without identification.
        QTest::newRow("silent") << 12 << "no reply" << -1 << "" << 1;
    }

    // Why there is no identification: the reason, with the exception code of
    // an exception reply.

    void identifyOutcomes() {
        QFETCH(int, address);
        QFETCH(QString, outcome);
        QFETCH(int, modelCode);
        QFETCH(QString, serialText);
        QFETCH(int, exitCode);
        // object yields an empty object unless the exit code is exitCode.
        const QJsonObject o = object({"identify", QString::number(address)}, exitCode);
        QStringList keys{"address",     "outcome", "model_code", "serial",
                         "serial_text", "running", "reason"};
        // Only the exception row carries exception_code.
        if (address == 13)
            keys << "exception_code";
        QCOMPARE(sortedKeys(o), sorted(keys));
        QCOMPARE(o["address"].toInt(), address);
        QCOMPARE(o["outcome"].toString(), outcome);
        if (address == 13) {
            QCOMPARE(o["reason"].toString(), QString("exception reply 4 (slave device failure)"));
            QCOMPARE(o["exception_code"].toInt(), 4);
            // The text form puts the outcome and the reason together on one stderr line.
            const Run r = cli({"identify", "13"}, false);
            QCOMPARE(r.err, QString("kestravo-cli: identify 13: receive error: exception reply 4 "
                                    "(slave device failure)\n"));
        }
        // Without an identification, model_code and running are null, and for a non-exception
        // failure the reason is the outcome itself.
        if (modelCode < 0) {
            QVERIFY(o["model_code"].isNull() && o["running"].isNull());
            if (address != 13)
                QCOMPARE(o["reason"].toString(), outcome);
            return;
        }
        QVERIFY(o["reason"].isNull());
        QCOMPARE(o["model_code"].toInt(), modelCode);
        QCOMPARE(o["serial_text"].toString(), serialText);
        // Controllers start stopped.
        QCOMPARE(o["running"].toBool(), false);
    }

    void configurationReadChangeAndReadBack() {
        // A fresh simulator's defaults: N2, factor 1, gas index 255 and no steps.
        QJsonObject c = object({"read-config", "2"});
        QCOMPARE(sortedKeys(c),
                 sorted({"address", "setpoint", "operation_mode", "gas_name", "conversion_factor",
                         "rise_time", "range_index", "output_standard", "totalizer_enabled",
                         "initial_calibration", "restore_last_state", "beep_enabled", "gas_index",
                         "display_units", "step_count", "steps"}));
        QCOMPARE(c["gas_name"].toString(), QString("N2"));
        QCOMPARE(c["conversion_factor"].toDouble(), 1.0);
        QCOMPARE(c["gas_index"].toInt(), 255);
        QCOMPARE(c["steps"].toArray().size(), 0);

        // Each stepN value is kind, value and period; step_count=2 makes both listed steps count.
        QJsonObject w =
            object({"write-config", "2", "gas_name=Ar", "conversion_factor=0.72", "range_index=6",
                    "operation_mode=2", "step_count=2", "step1=0,250,60", "step2=1,1000,120"});
        QCOMPARE(sortedKeys(w), sorted({"address", "ok"}));
        QCOMPARE(w["ok"].toBool(), true);

        c = object({"read-config", "2"});
        QCOMPARE(c["gas_name"].toString(), QString("Ar"));
        // The comparison is done in float, so 0.72 only has to survive the round trip to float
        // precision.
        QCOMPARE(float(c["conversion_factor"].toDouble()), 0.72f);
        QCOMPARE(c["range_index"].toInt(), 6);
        QCOMPARE(c["operation_mode"].toInt(), 2);
        QCOMPARE(c["setpoint"].toInt(), 500); // untouched
        const QJsonArray steps = c["steps"].toArray();
        QCOMPARE(steps.size(), 2);
        QCOMPARE(sortedKeys(steps[0].toObject()), sorted({"kind", "value", "period"}));
        QCOMPARE(steps[0].toObject()["value"].toInt(), 250);
        QCOMPARE(steps[1].toObject()["kind"].toInt(), 1);
        QCOMPARE(steps[1].toObject()["period"].toInt(), 120);
    }

    void setpointRunStopAndReadings() {
        // The new setpoint reads back, and identify reports the running state that run set.
        QCOMPARE(object({"setpoint", "9", "1000"})["ok"].toBool(), true);
        QCOMPARE(object({"read-config", "9"})["setpoint"].toInt(), 1000);
        QCOMPARE(object({"run", "9"})["ok"].toBool(), true);
        QCOMPARE(object({"identify", "9"})["running"].toBool(), true);

        const QJsonObject r = object({"readings", "9"});
        // Readings follow soon after run, so only a value above zero is required.
        QVERIFY(r["measured_value"].toInt() > 0);

        QCOMPARE(object({"stop", "9"})["ok"].toBool(), true);
        QCOMPARE(object({"identify", "9"})["running"].toBool(), false);
        // A stopped controller reads exactly 0.
        QCOMPARE(object({"readings", "9"})["measured_value"].toInt(), 0);
    }

    void totalizerCommands() {
        QCOMPARE(object({"setpoint", "11", "1000"})["ok"].toBool(), true);
        QCOMPARE(object({"run", "11"})["ok"].toBool(), true);
        QJsonObject state = object({"totalizer", "11", "state"});
        QCOMPARE(sortedKeys(state), sorted({"address", "paused"}));
        // A fresh controller's totalizer is not paused.
        QCOMPARE(state["paused"].toBool(), false);

        QCOMPARE(object({"totalizer", "11", "pause"})["ok"].toBool(), true);
        QCOMPARE(object({"totalizer", "11", "state"})["paused"].toBool(), true);
        const double paused = object({"readings", "11"})["totalizer"].toDouble();
        // 300 ms lets the simulator's time move on, while a paused total must not.
        QTest::qWait(300);
        QCOMPARE(object({"readings", "11"})["totalizer"].toDouble(), paused);

        QCOMPARE(object({"totalizer", "11", "restart"})["ok"].toBool(), true);
        // restart sets the total to zero at once, before run is given.
        QCOMPARE(object({"readings", "11"})["totalizer"].toDouble(), 0.0);
        QCOMPARE(object({"totalizer", "11", "run"})["ok"].toBool(), true);
        QCOMPARE(object({"totalizer", "11", "state"})["paused"].toBool(), false);
        QTest::qWait(300);
        QVERIFY(object({"readings", "11"})["totalizer"].toDouble() > 0);
    }

    void pollGivesOneObjectPerAddressAndRound() {
        // Two addresses and three rounds give six lines, each round in the order the addresses are
        // given.
        const Run r = cli({"poll", "2", "5", "--interval", "0.1", "--count", "3"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines.size(), 6);
        for (int i = 0; i < 6; ++i) {
            const QJsonObject o = QJsonDocument::fromJson(r.lines[i].toUtf8()).object();
            QCOMPARE(o["address"].toInt(), i % 2 == 0 ? 2 : 5);
            QVERIFY(o.contains("measured_value"));
        }
    }

    void failedTransactionsExitWith1() {
        // An exception reply names the controller's exception code.
        Run r = cli({"read-config", "13"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.lines.size(), 1);
        const QJsonObject o = QJsonDocument::fromJson(r.lines[0].toUtf8()).object();
        // A failed transaction prints ok false with the error text, and only an exception reply
        // adds its code.
        QCOMPARE(sortedKeys(o), sorted({"address", "ok", "error", "exception_code"}));
        QCOMPARE(o["ok"].toBool(), false);
        QCOMPARE(o["error"].toString(), QString("exception reply 4 (slave device failure)"));
        QCOMPARE(o["exception_code"].toInt(), 4);
        QCOMPARE(
            r.err,
            QString("kestravo-cli: read-config 13: exception reply 4 (slave device failure)\n"));

        // Any other failure has no code.
        r = cli({"read-config", "12"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(sortedKeys(QJsonDocument::fromJson(r.lines.value(0).toUtf8()).object()),
                 sorted({"address", "ok", "error"}));

        // A poll with one silent controller still polls the others.
        r = cli({"poll", "2", "12", "--interval", "0", "--count", "1"});
        // One failed address makes the exit status 1, even though the other line is a reading.
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.lines.size(), 2);
        QVERIFY(r.lines[0].contains("measured_value"));
        QVERIFY(r.lines[1].contains("\"ok\":false"));
    }

    // A silent controller is "no reply" every time, whether another one has
    // answered earlier in the same run or not.
    void silenceIsNoReplyWhateverAnsweredBefore() {
        // Address 12 comes before and after 2 in each of two rounds: six lines, four of them for
        // 12, each failure with its own stderr line.
        const Run r = cli({"poll", "12", "2", "12", "--interval", "0", "--count", "2"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.lines.size(), 6);
        for (const QString& line : r.lines) {
            const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
            if (o["address"].toInt() == 12)
                QCOMPARE(o["error"].toString(), QString("no reply"));
            else
                QVERIFY(o.contains("measured_value"));
        }
        QCOMPARE(r.err.count(QStringLiteral("kestravo-cli: poll 12: no reply\n")), 4);
    }

    // Without --baud the line runs at 19200, the speed the controllers start
    // at; at another speed they do not answer.
    void lineSpeedDefaultsTo19200_data() {
        QTest::addColumn<QStringList>("baud");
        QTest::addColumn<int>("exitCode");
        // An empty list leaves --baud out, so the default speed is used.
        QTest::newRow("default") << QStringList{} << 0;
        QTest::newRow("19200") << QStringList{"--baud", "19200"} << 0;
        // At 9600 the controllers stay quiet, which is a failed transaction with exit status 1,
        // not a usage error.
        QTest::newRow("9600") << QStringList{"--baud", "9600"} << 1;
    }

    void lineSpeedDefaultsTo19200() {
        QFETCH(QStringList, baud);
        QFETCH(int, exitCode);
        // exec rather than cli, so that --baud can be left out.
        const Run r =
            exec(QStringList{"--port", m_sim->portPath()} + baud + QStringList{"identify", "2"});
        QVERIFY2(r.exitCode == exitCode, qPrintable(r.err));
        if (exitCode == 0)
            QCOMPARE(r.lines,
                     QStringList{"QVT1TRZb at address:2, SN:TRZx0123 (model code 16, STOP)"});
    }

    void usageAndPortErrorsExitWith2_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no command") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"reboot", "1"};
        // 247 is the highest Modbus slave address, so 248 is refused before any request is sent.
        QTest::newRow("address 248") << QStringList{"identify", "248"};
        QTest::newRow("setpoint above 1000") << QStringList{"setpoint", "2", "1001"};
        QTest::newRow("unknown field") << QStringList{"write-config", "2", "colour=red"};
        QTest::newRow("factor 10") << QStringList{"write-config", "2", "conversion_factor=10"};
        QTest::newRow("step 21") << QStringList{"write-config", "2", "step21=0,1,1"};
        QTest::newRow("totalizer reset") << QStringList{"totalizer", "2", "reset"};
        QTest::newRow("timeout 5") << QStringList{"--timeout", "5", "identify", "2"};
        QTest::newRow("bad baud") << QStringList{"--baud", "19201", "identify", "2"};
        // An interval the range check refuses, NaN included (it compares
        // false with either end of the range).
        for (const char* interval :
             {"nan", "NaN", "inf", "-inf", "-1", "-0.001", "86400.5", "1e9", "", "1,5", "one"})
            QTest::addRow("interval '%s'", interval)
                << QStringList{"poll", "2", "--interval", interval, "--count", "2"};
        // A port that cannot be opened takes exit status 2, the same as a usage error.
        QTest::newRow("no such port") << QStringList{"--port", "/nonexistent/tty", "identify", "2"};
    }

    void usageAndPortErrorsExitWith2() {
        QFETCH(QStringList, arguments);
        // Text mode, so any line on stdout is wrong.
        const Run r = cli(arguments, false);
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.lines.isEmpty());
        // Exactly one stderr line, starting with the program's name.
        QVERIFY2(r.err.startsWith("kestravo-cli: ") && r.err.count('\n') == 1, qPrintable(r.err));
        // Nothing reached the controller: its block is as it was.
        QCOMPARE(object({"read-config", "2"})["setpoint"].toInt(), 500);
    }

    // A port that cannot be opened: the program's text and number, then the
    // system's reason.
    void portErrorNamesTheSystemsReason_data() {
        QTest::addColumn<QString>("port"); // "file": a plain file; "busy": the line in use
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("systemError");
        // Each row pairs the program's own number with the errno whose system text must end the
        // message.
        QTest::newRow("missing device") << "/nonexistent/tty" << 1 << ENOENT;
        QTest::newRow("not a serial port") << "file" << 7 << ENOTTY;
        QTest::newRow("busy") << "busy" << 2 << EBUSY;
    }

    void portErrorNamesTheSystemsReason() {
        QFETCH(QString, port);
        QFETCH(int, number);
        QFETCH(int, systemError);
        // The temporary file is a plain file, so opening it as a serial line fails with ENOTTY.
        QTemporaryFile file;
        QProcess holder; // a poll that keeps the line open
        if (port == "file") {
            QVERIFY(file.open());
            port = file.fileName();
        } else if (port == "busy") {
            port = m_sim->portPath();
            // The holder polls address 2 every 0.05 s without --count, so it keeps running;
            // waiting for its first output makes sure it holds the port before identify starts.
            holder.start(Cli,
                         {"--port", port, "--baud", "19200", "poll", "2", "--interval", "0.05"});
            QVERIFY(holder.waitForReadyRead(10000));
        }
        const Run r = exec({"--port", port, "identify", "2"});
        // Stopped right after identify, so the port is free again for later tests.
        if (holder.state() != QProcess::NotRunning) {
            holder.terminate();
            QVERIFY(holder.waitForFinished(10000));
        }
        QCOMPARE(r.exitCode, 2);
        // generic_category().message gives the system's text for the errno, so the check follows
        // the platform's own wording.
        QCOMPARE(r.err,
                 QString("kestravo-cli: port %1: Unable to open com port (win error code: "
                         "%2): %3\n")
                     .arg(port)
                     .arg(number)
                     .arg(QString::fromStdString(std::generic_category().message(systemError))));
    }

    // An overnight poll survives an unplugged adapter: the loss is reported
    // once, however many rounds pass without the port, and the readings go
    // on when a device is back under the same name.
    void pollSurvivesAVanishedPort_data() {
        QTest::addColumn<bool>("json");
        QTest::newRow("json") << true;
        QTest::newRow("text") << false;
    }

    void pollSurvivesAVanishedPort() {
        QFETCH(bool, json);
        // The link lives at a path in a temporary directory, so a second simulator can offer the
        // same name later.
        QTemporaryDir dir;
        const QString line = dir.filePath("line");
        auto first = std::make_unique<SimProcess>();
        QVERIFY(first->start(Sim, {"--controller", "4", "--link", line}));

        QProcess poll;
        // No --baud, so 19200, and no --count, so the poll runs until it is terminated.
        QStringList arguments{"--port", line, "poll", "4", "--interval", "0.2"};
        if (json)
            arguments << "--json";
        poll.start(Cli, arguments);
        QStringList out;
        // Waits (at most 20 s) until the poll's output holds what `done` wants.
        const auto waitFor = [&](const std::function<bool()>& done) {
            QElapsedTimer timer;
            timer.start();
            while (!done() && timer.elapsed() < 20000) {
                poll.waitForReadyRead(100);
                while (poll.canReadLine())
                    out << QString::fromUtf8(poll.readLine()).trimmed();
            }
            return done();
        };
        // Each counter filters on text that only lines of its kind contain, in the JSON form and
        // in the text form.
        const auto readingLines = [&] {
            return int(out.filter(json ? "\"measured_value\"" : "4: measured_value").size());
        };
        const auto lostLines = [&] { return int(out.filter(json ? "\"lost\"" : "lost:").size()); };
        const auto backLines = [&] {
            return int(out.filter(json ? "\"back\"" : QString("port " + line + " back")).size());
        };

        QVERIFY(waitFor([&] { return readingLines() >= 2; }));
        // Destroying the first simulator removes the port from under the running poll.
        first.reset(); // the simulator ends and takes its link along
        QVERIFY(waitFor([&] { return lostLines() == 1; }));
        const int readingsBeforeLoss = readingLines();
        // Several rounds pass without the port: still one report.
        QTest::qWait(2500);
        // Collects whatever arrived during the wait before counting.
        while (poll.canReadLine())
            out << QString::fromUtf8(poll.readLine()).trimmed();
        QCOMPARE(lostLines(), 1);
        // No reading may appear while the port is gone.
        QCOMPARE(readingLines(), readingsBeforeLoss);
        QCOMPARE(poll.state(), QProcess::Running);

        SimProcess second;
        QVERIFY(second.start(Sim, {"--controller", "4", "--link", line}));
        // Two more readings show that the poll reopened the port under the same name.
        QVERIFY(waitFor([&] { return readingLines() >= readingsBeforeLoss + 2; }));
        poll.terminate();
        QVERIFY(poll.waitForFinished(10000));
        while (poll.canReadLine())
            out << QString::fromUtf8(poll.readLine()).trimmed();

        QCOMPARE(lostLines(), 1);
        QCOMPARE(backLines(), 1);
        // In order: readings, the loss, the return, readings.
        const qsizetype lost = out.indexOf(out.filter(json ? "\"lost\"" : "lost:")[0]);
        const qsizetype back = lost + 1;
        QVERIFY2(back < out.size() && out[back].contains(json ? "\"back\"" : " back"),
                 qPrintable(out.join('\n')));
        // lost equals the number of readings before the loss, so every earlier line is a reading.
        QCOMPARE(lost, qsizetype(readingsBeforeLoss));
        if (json) {
            const QJsonObject o = QJsonDocument::fromJson(out[lost].toUtf8()).object();
            QCOMPARE(sortedKeys(o), sorted({"port", "event", "error"}));
            QCOMPARE(o["port"].toString(), line);
            // The program's words and number, then the system's reason.
            QVERIFY2(o["error"].toString().contains(" (win error code: ") &&
                         o["error"].toString().endsWith(
                             QString::fromStdString(std::generic_category().message(EIO))),
                     qPrintable(o["error"].toString()));
            const QJsonObject b = QJsonDocument::fromJson(out[back].toUtf8()).object();
            QCOMPARE(sortedKeys(b), sorted({"port", "event"}));
            QCOMPARE(b["port"].toString(), line);
        }
        // The loss is a port error: the reason once on stderr, exit status 2.
        QCOMPARE(poll.exitStatus(), QProcess::NormalExit);
        QCOMPARE(poll.exitCode(), 2);
        const QString err = QString::fromUtf8(poll.readAllStandardError());
        // One stderr line, despite many rounds without the port.
        QCOMPARE(err.count('\n'), 1);
        QVERIFY2(err.startsWith("kestravo-cli: port " + line + ": "), qPrintable(err));
    }

    // By default a reply ends at its length, with --silence-framing at the
    // silence after it; the frame trace says which, and both read the same.
    void silenceFramingReadsTheSame() {
        // The same identify runs twice, once with --silence-framing, and the two outputs must
        // match.
        QStringList results;
        for (const char* framing : {"whole frame", "silence"}) {
            QStringList arguments{"--port", m_sim->portPath(), "--json", "identify", "2"};
            if (QByteArray(framing) == "silence")
                arguments.prepend("--silence-framing");
            QProcess p;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // Turns on the frame trace logging category, which writes to stderr.
            environment.insert("QT_LOGGING_RULES", "kestravo.frames.debug=true");
            p.setProcessEnvironment(environment);
            p.start(Cli, arguments);
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitCode(), 0);
            const QString trace = QString::fromUtf8(p.readAllStandardError());
            // A trace entry ends with the time in ms and the framing used, such as " ms,
            // silence)".
            QVERIFY2(trace.contains(QStringLiteral(" ms, %1)").arg(framing)), qPrintable(trace));
            results << QString::fromUtf8(p.readAllStandardOutput());
        }
        QCOMPARE(results[1], results[0]);
        // The reply was really read: address 2's serial 123 appears.
        QVERIFY(results[0].contains(R"("serial":123)"));
    }

    // A command whose standard output does not take its lines ends with the
    // reason on stderr and exit status 1; a poll ends at its first line.
    void lostOutputFailsTheCommand_data() {
        QTest::addColumn<QStringList>("arguments"); // after --port and --baud
        QTest::newRow("identify") << QStringList{"identify", "2"};
        QTest::newRow("scan that finds nothing") << QStringList{"--json", "scan", "20", "21"};
        QTest::newRow("read-config") << QStringList{"read-config", "2"};
        QTest::newRow("failed transaction") << QStringList{"--json", "read-config", "13"};
        QTest::newRow("poll") << QStringList{"--json", "poll", "2", "--interval", "0.1"};
        QTest::newRow("text poll") << QStringList{"poll", "2", "5", "--interval", "0"};
        // --help and --version write to stdout too, so they fail the same way.
        QTest::newRow("help") << QStringList{"--help"};
        QTest::newRow("version") << QStringList{"--version"};
    }

    void lostOutputFailsTheCommand() {
        QFETCH(QStringList, arguments);
        // /dev/full opens, but every write to it fails with ENOSPC.
        const Run r = exec(QStringList{"--port", m_sim->portPath(), "--baud", "19200"} + arguments,
                           "/dev/full");
        QCOMPARE(r.exitCode, 1);
        const QString lost = "kestravo-cli: standard output: " +
                             QString::fromStdString(std::generic_category().message(ENOSPC)) + "\n";
        // A failed transaction tells its own reason first.
        QVERIFY2(r.err == lost || (r.err.endsWith(lost) && r.err.count('\n') == 2),
                 qPrintable(r.err));
    }

    void versionIsTheProgramsVersion() {
        const Run r = exec({"--version"});
        QCOMPARE(r.exitCode, 0);
        // KESTRAVO_VERSION is a string macro, joined to the literals at compile time.
        QCOMPARE(r.lines, QStringList{"kestravo-cli " KESTRAVO_VERSION " (KESTRAVO Monitor)"});
        QVERIFY(r.err.isEmpty());
    }

    // The readings with the time they were taken and the values in the
    // engineering unit of the controller's range, beside the raw counts.
    void readingsCarryTimeAndEngineeringUnits_data() {
        QTest::addColumn<int>("range");
        QTest::addColumn<QString>("rangeName");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("totalUnit");
        QTest::addColumn<double>("fullScale"); // the value at 100 % in the unit
        QTest::newRow("10 NmL/min")
            << 0 << QString("10 NmL/min") << QString("NmL/min") << QString("NmL") << 10.0;
        QTest::newRow("1 NL/min") << 6 << QString("1 NL/min") << QString("NL/min") << QString("NL")
                                  << 1.0;
        QTest::newRow("500 kPa") << 18 << QString("500kPa") << QString("kPa") << QString("kPa")
                                 << 500.0;
        // 1000 counts of the setpoint scale per 750.075 mPa: 1.333 at 100 %.
        QTest::newRow("1 mPa") << 23 << QString("1mPa") << QString("mPa") << QString("mPa")
                               << 1000 / 750.075;
    }

    void readingsCarryTimeAndEngineeringUnits() {
        QFETCH(int, range);
        QFETCH(QString, rangeName);
        QFETCH(QString, unit);
        QFETCH(QString, totalUnit);
        QFETCH(double, fullScale);
        // In SLAVE mode the controller follows its external input, so both
        // values are well above zero.
        QCOMPARE(object({"write-config", "9", "range_index=" + QString::number(range),
                         "operation_mode=1"})["ok"]
                     .toBool(),
                 true);
        // RUN in SLAVE mode; 300 ms lets the value climb before polling.
        QCOMPARE(object({"run", "9"})["ok"].toBool(), true);
        QTest::qWait(300);

        // The wall time taken around the poll bounds each reading's time stamp.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        Run r = cli({"poll", "9", "--interval", "0.2", "--count", "2"});
        const QDateTime after = QDateTime::currentDateTimeUtc();
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines.size(), 2);
        // Full scale is 10000 counts, so a count is fullScale / 10000.
        const auto near = [&](double value, int counts, double within) {
            return std::abs(value - counts * fullScale / 10000) <= within;
        };
        // UTC with exactly three fraction digits and a Z suffix.
        const QRegularExpression iso(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)");
        // Starting 1 ms before the poll lets the first stamp equal before; each later stamp must
        // be strictly later than the one before it.
        QDateTime previous = before.addMSecs(-1);
        for (const QString& line : r.lines) {
            const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
            QCOMPARE(sortedKeys(o),
                     sorted({"time", "address", "measured_value", "measured_value_eng", "unit",
                             "totalizer", "totalizer_unit", "external_input", "external_input_eng",
                             "range"}));
            const QString text = o["time"].toString();
            QVERIFY2(iso.match(text).hasMatch(), qPrintable(text));
            const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
            QCOMPARE(time.timeSpec(), Qt::UTC);
            QVERIFY2(time > previous && time <= after, qPrintable(text));
            previous = time;
            QCOMPARE(o["range"].toString(), rangeName);
            QCOMPARE(o["unit"].toString(), unit);
            QCOMPARE(o["totalizer_unit"].toString(), totalUnit);
            const int measured = o["measured_value"].toInt();
            const int external = o["external_input"].toInt();
            // Both values must be above 1000 of 10000 counts, 10 % of full scale, which shows that
            // SLAVE mode has taken effect.
            QVERIFY2(measured > 1000 && external > 1000, qPrintable(line));
            QVERIFY2(near(o["measured_value_eng"].toDouble(), measured, fullScale * 1e-5),
                     qPrintable(line));
            QVERIFY2(near(o["external_input_eng"].toDouble(), external, fullScale * 1e-5),
                     qPrintable(line));
        }

        // The text line: the time, then each count with its percent and its
        // value in the unit, to the decimals the range shows.
        r = cli({"readings", "9"}, false);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines.size(), 1);
        const QString u = QRegularExpression::escape(unit);
        // Groups: 1 the time, 2 to 4 the measured counts, percent and value, 5 the totalizer, 6 to
        // 8 the external counts, percent and value.
        const QRegularExpression text(
            R"(^(\S+) 9: measured_value (\d+) \(([\d.]+) %, ([\d.]+) )" + u +
            R"(\), totalizer (\S+) )" + QRegularExpression::escape(totalUnit) +
            R"(, external_input (\d+) \(([\d.]+) %, ([\d.]+) )" + u + R"(\)$)");
        const QRegularExpressionMatch m = text.match(r.lines[0]);
        QVERIFY2(m.hasMatch(), qPrintable(r.lines[0]));
        QVERIFY(iso.match(m.captured(1)).hasMatch());
        for (const int at : {2, 6}) {
            const int counts = m.captured(at).toInt();
            // Percent is counts / 100, since 10000 counts is 100 %: 5000 counts gives 50.
            QCOMPARE(m.captured(at + 1).toDouble(), counts / 100.0);
            const QString value = m.captured(at + 2);
            // The tolerance is half a unit of the last decimal shown: "2.50" allows 0.005.
            const int decimals = int(value.size() - value.indexOf('.') - 1);
            QVERIFY2(near(value.toDouble(), counts, 0.5 * std::pow(10, -decimals) + 1e-9),
                     qPrintable(r.lines[0]));
        }
    }

    // A range the program does not know (from a newer controller, say) has no
    // engineering values: they and the units are null, the counts stand.
    void unknownRangeHasNoEngineeringUnits() {
        {
            // The block ends the link before the CLI opens the same port.
            ModbusLink link;
            link.setPortName(m_sim->portPath());
            link.setBaudIndex(BaudRates::indexFromText("19200"));
            link.open();
            ControllerConfig config;
            // The configuration is read first, so the write changes only the range.
            QCOMPARE(readConfiguration(link, 9, config), RequestOutcome::Done);
            config.setRangeIndex(29);
            QCOMPARE(writeConfiguration(link, 9, config), RequestOutcome::Done);
        }
        const QJsonObject o = object({"readings", "9"});
        // An unknown range shows as "?" followed by its number.
        QCOMPARE(o["range"].toString(), QString("?29"));
        for (const char* key :
             {"measured_value_eng", "unit", "totalizer_unit", "external_input_eng"})
            QVERIFY2(o[key].isNull(), key);
        // Counts and totalizer stay numbers.
        QVERIFY(o["measured_value"].isDouble() && o["totalizer"].isDouble());
        const Run r = cli({"readings", "9"}, false);
        QCOMPARE(r.exitCode, 0);
        // The text line drops the engineering values and units but keeps the counts and percents.
        QVERIFY2(QRegularExpression(R"(^\S+ 9: measured_value -?\d+ \([-\d.]+ %\), totalizer \S+, )"
                                    R"(external_input -?\d+ \([-\d.]+ %\)$)")
                     .match(r.lines.value(0))
                     .hasMatch(),
                 qPrintable(r.lines.value(0)));
    }

    // The configuration that gives the units is read with a controller's
    // first readings and again once it answers after a failure (it may have
    // been restarted with another range), not on every round.
    void pollReadsTheUnitsAgainAfterAFailure() {
        QProcess poll;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_LOGGING_RULES", "kestravo.frames.debug=true");
        poll.setProcessEnvironment(environment);
        // A poll of address 2 with the frame trace on stderr, running until it is terminated.
        poll.start(Cli, {"--port", m_sim->portPath(), "--json", "poll", "2", "--interval", "0.1"});
        QStringList out;
        const auto waitFor = [&](const QString& text, int count) {
            QElapsedTimer timer;
            timer.start();
            while (out.filter(text).size() < count && timer.elapsed() < 20000) {
                poll.waitForReadyRead(100);
                while (poll.canReadLine())
                    out << QString::fromUtf8(poll.readLine()).trimmed();
            }
            return out.filter(text).size() >= count;
        };
        QVERIFY(waitFor("\"measured_value\"", 3));
        // The simulator's standard input makes address 2 silent while the poll runs.
        QCOMPARE(simCommand("fault 2:silent"), QString("ok: address 2 now silent"));
        // Waits for a failed round before the fault is cleared.
        QVERIFY(waitFor("\"ok\":false", 1));
        QVERIFY(simCommand("clear 2").startsWith("ok: "));
        const int before = int(out.filter("\"measured_value\"").size());
        // Three readings after recovery; the unit must be the same in every reading.
        QVERIFY(waitFor("\"measured_value\"", before + 3));
        poll.terminate();
        QVERIFY(poll.waitForFinished(10000));
        for (const QString& line : out.filter("\"measured_value\""))
            QCOMPARE(QJsonDocument::fromJson(line.toUtf8()).object()["unit"].toString(),
                     QString("NmL/min"));
        // Function 3 (the configuration read) to address 2: "TX 02 03 ...".
        const QString trace = QString::fromUtf8(poll.readAllStandardError());
        // Two configuration reads, one with the first readings and one after the failure; reading
        // on every round would give many more.
        QCOMPARE(trace.count(QStringLiteral(" TX 02 03 ")), 2);
    }

    void helpNamesEveryCommand() {
        QProcess p;
        p.start(Cli, {"--help"});
        QVERIFY(p.waitForFinished(10000));
        // --help exits with 0 and prints its text to stdout.
        QCOMPARE(p.exitCode(), 0);
        const QString help = QString::fromUtf8(p.readAllStandardOutput());
        for (const char* word :
             {"--port", "--baud", "--json", "--interval", "--count", "--timeout",
              "--silence-framing", "--version", "scan", "identify", "read-config", "write-config",
              "readings", "setpoint", "run ADDR", "stop ADDR", "totalizer", "poll", "Exit status"})
            QVERIFY2(help.contains(word), word);
        // The scan's lines and its result when it lists nothing.
        for (const char* text :
             {"No valid reply at address:", "no controller answered at addresses",
              R"({"first","last","found":0})"})
            QVERIFY2(help.contains(text), text);
    }
};

// Gives the test a main() with a QCoreApplication, which is enough for QProcess and timers.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
