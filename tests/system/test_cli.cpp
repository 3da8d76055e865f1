// kestravo-cli against kestravo-sim, both as programs: every command's JSON
// object, the scan's lines, the exit codes and the one-line reasons.
#include "common/sim_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cerrno>
#include <system_error>

namespace {
const QString Sim = QStringLiteral(KESTRAVO_SIM_PATH);
const QString Cli = QStringLiteral(KESTRAVO_CLI_PATH);

struct Run {
    int exitCode = -1;
    QStringList lines; // stdout
    QString err;
};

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

    std::unique_ptr<SimProcess> sim;

    Run cli(const QStringList& arguments, bool json = true) {
        QStringList all{"--port", sim->portPath(), "--baud", "19200"};
        if (json)
            all << "--json";
        return exec(all + arguments);
    }

    // kestravo-cli with exactly these arguments.
    static Run exec(const QStringList& arguments) {
        QProcess p;
        p.start(Cli, arguments);
        Run r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // The single JSON object a command printed.
    QJsonObject object(const QStringList& arguments, int expectedExit = 0) {
        const Run r = cli(arguments);
        if (r.exitCode != expectedExit || r.lines.size() != 1) {
            qWarning() << arguments << r.exitCode << r.lines << r.err;
            return {};
        }
        return QJsonDocument::fromJson(r.lines[0].toUtf8()).object();
    }

private slots:
    void init() {
        sim = std::make_unique<SimProcess>();
        // The controllers listen at 19200 baud only, as the real ones start.
        const QStringList lineSpeed{"--baud", "19200"};
        // Replies that fail the link's check; 16 answers in the name of 17.
        const QStringList badReplies{"--controller", "14", "--fault", "14:bad-crc",
                                     "--controller", "15", "--fault", "15:standard-crc",
                                     "--controller", "16", "--fault", "16:wrong-address",
                                     "--controller", "17", "--fault", "17:garbage"};
        QVERIFY(sim->start(Sim, lineSpeed + badReplies +
                                    QStringList{"--controller", "2:b:123", "--controller", "5:c2:7",
                                                "--controller", "7:42:99", "--controller", "9:b",
                                                "--controller", "11:b", "--controller", "12",
                                                "--fault", "12:silent", "--controller", "13",
                                                "--fault", "13:exception"}));
    }

    void cleanup() { sim.reset(); }

    void scanListsExactlyWhatAnswered() {
        // A wider time-out than the search's 100 ms keeps a loaded machine
        // from losing a reply; the default is used by the next scan.
        Run r = cli({"--timeout", "400", "scan", "1", "10"}, false);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines,
                 (QStringList{"QVT1TRZb at address:2, SN:TRZx0123",
                              "QVT1TRZc2 at address:5, SN:TRZx0007", "Unknown device at address:7",
                              "QVT1TRZb at address:9, SN:TRZx1009"}));

        // The silent controller gives no line; the exception a receive error.
        r = cli({"--timeout", "400", "scan", "11", "13"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines.size(), 2);
        const QJsonObject first = QJsonDocument::fromJson(r.lines[0].toUtf8()).object();
        const QJsonObject second = QJsonDocument::fromJson(r.lines[1].toUtf8()).object();
        QCOMPARE(sortedKeys(first), sorted({"address", "line", "addable"}));
        QCOMPARE(first["address"].toInt(), 11);
        QCOMPARE(first["line"].toString(), QString("QVT1TRZb at address:11, SN:TRZx1011"));
        QCOMPARE(first["addable"].toBool(), true);
        QCOMPARE(second["line"].toString(), QString("Receive Error at address:13"));
        QCOMPARE(second["addable"].toBool(), false);
    }

    // A scan that finds nothing says so, with the range it probed.
    void emptyScanSaysNothingAnswered_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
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
        if (address == 12) {
            QCOMPARE(r.lines.size(), 1);
            return;
        }
        QStringList expected;
        for (const QString& reason : reasons)
            expected << "No valid reply at address:" + at + " (" + reason + ")";
        QVERIFY2(expected.contains(r.lines.last()), qPrintable(r.lines.last()));

        r = cli({"--timeout", "400", "scan", at, at});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines.size(), 1);
        const QJsonObject line = QJsonDocument::fromJson(r.lines[0].toUtf8()).object();
        QCOMPARE(sortedKeys(line), sorted({"address", "line", "addable", "error"}));
        QCOMPARE(line["address"].toInt(), address);
        QVERIFY(reasons.contains(line["error"].toString()));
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
        QTest::newRow("silent") << 12 << "no reply" << -1 << "" << 1;
    }

    void identifyOutcomes() {
        QFETCH(int, address);
        QFETCH(QString, outcome);
        QFETCH(int, modelCode);
        QFETCH(QString, serialText);
        QFETCH(int, exitCode);
        const QJsonObject o = object({"identify", QString::number(address)}, exitCode);
        QCOMPARE(sortedKeys(o),
                 sorted({"address", "outcome", "model_code", "serial", "serial_text", "running"}));
        QCOMPARE(o["address"].toInt(), address);
        QCOMPARE(o["outcome"].toString(), outcome);
        if (modelCode < 0) {
            QVERIFY(o["model_code"].isNull() && o["running"].isNull());
            return;
        }
        QCOMPARE(o["model_code"].toInt(), modelCode);
        QCOMPARE(o["serial_text"].toString(), serialText);
        QCOMPARE(o["running"].toBool(), false);
    }

    void configurationReadChangeAndReadBack() {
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

        QJsonObject w =
            object({"write-config", "2", "gas_name=Ar", "conversion_factor=0.72", "range_index=6",
                    "operation_mode=2", "step_count=2", "step1=0,250,60", "step2=1,1000,120"});
        QCOMPARE(sortedKeys(w), sorted({"address", "ok"}));
        QCOMPARE(w["ok"].toBool(), true);

        c = object({"read-config", "2"});
        QCOMPARE(c["gas_name"].toString(), QString("Ar"));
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
        QCOMPARE(object({"setpoint", "9", "1000"})["ok"].toBool(), true);
        QCOMPARE(object({"read-config", "9"})["setpoint"].toInt(), 1000);
        QCOMPARE(object({"run", "9"})["ok"].toBool(), true);
        QCOMPARE(object({"identify", "9"})["running"].toBool(), true);

        const QJsonObject r = object({"readings", "9"});
        QCOMPARE(sortedKeys(r),
                 sorted({"address", "measured_value", "totalizer", "external_input"}));
        QVERIFY(r["measured_value"].toInt() > 0);

        QCOMPARE(object({"stop", "9"})["ok"].toBool(), true);
        QCOMPARE(object({"identify", "9"})["running"].toBool(), false);
        QCOMPARE(object({"readings", "9"})["measured_value"].toInt(), 0);
    }

    void totalizerCommands() {
        QCOMPARE(object({"setpoint", "11", "1000"})["ok"].toBool(), true);
        QCOMPARE(object({"run", "11"})["ok"].toBool(), true);
        QJsonObject state = object({"totalizer", "11", "state"});
        QCOMPARE(sortedKeys(state), sorted({"address", "paused"}));
        QCOMPARE(state["paused"].toBool(), false);

        QCOMPARE(object({"totalizer", "11", "pause"})["ok"].toBool(), true);
        QCOMPARE(object({"totalizer", "11", "state"})["paused"].toBool(), true);
        const double paused = object({"readings", "11"})["totalizer"].toDouble();
        QTest::qWait(300);
        QCOMPARE(object({"readings", "11"})["totalizer"].toDouble(), paused);

        QCOMPARE(object({"totalizer", "11", "restart"})["ok"].toBool(), true);
        QCOMPARE(object({"readings", "11"})["totalizer"].toDouble(), 0.0);
        QCOMPARE(object({"totalizer", "11", "run"})["ok"].toBool(), true);
        QCOMPARE(object({"totalizer", "11", "state"})["paused"].toBool(), false);
        QTest::qWait(300);
        QVERIFY(object({"readings", "11"})["totalizer"].toDouble() > 0);
    }

    void pollGivesOneObjectPerAddressAndRound() {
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
        Run r = cli({"read-config", "13"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.lines.size(), 1);
        const QJsonObject o = QJsonDocument::fromJson(r.lines[0].toUtf8()).object();
        QCOMPARE(sortedKeys(o), sorted({"address", "ok", "error"}));
        QCOMPARE(o["ok"].toBool(), false);
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(r.err.startsWith("kestravo-cli: read-config 13: "));

        // A poll with one silent controller still polls the others.
        r = cli({"poll", "2", "12", "--interval", "0", "--count", "1"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.lines.size(), 2);
        QVERIFY(r.lines[0].contains("measured_value"));
        QVERIFY(r.lines[1].contains("\"ok\":false"));
    }

    // A silent controller is "no reply" every time, whether another one has
    // answered earlier in the same run or not.
    void silenceIsNoReplyWhateverAnsweredBefore() {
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
        QTest::newRow("default") << QStringList{} << 0;
        QTest::newRow("19200") << QStringList{"--baud", "19200"} << 0;
        QTest::newRow("9600") << QStringList{"--baud", "9600"} << 1;
    }

    void lineSpeedDefaultsTo19200() {
        QFETCH(QStringList, baud);
        QFETCH(int, exitCode);
        const Run r =
            exec(QStringList{"--port", sim->portPath()} + baud + QStringList{"identify", "2"});
        QVERIFY2(r.exitCode == exitCode, qPrintable(r.err));
        if (exitCode == 0)
            QCOMPARE(r.lines,
                     QStringList{"QVT1TRZb at address:2, SN:TRZx0123 (model code 16, STOP)"});
    }

    void usageAndPortErrorsExitWith2_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no command") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"reboot", "1"};
        QTest::newRow("address 248") << QStringList{"identify", "248"};
        QTest::newRow("setpoint above 1000") << QStringList{"setpoint", "2", "1001"};
        QTest::newRow("unknown field") << QStringList{"write-config", "2", "colour=red"};
        QTest::newRow("factor 10") << QStringList{"write-config", "2", "conversion_factor=10"};
        QTest::newRow("step 21") << QStringList{"write-config", "2", "step21=0,1,1"};
        QTest::newRow("totalizer reset") << QStringList{"totalizer", "2", "reset"};
        QTest::newRow("timeout 5") << QStringList{"--timeout", "5", "identify", "2"};
        QTest::newRow("bad baud") << QStringList{"--baud", "19201", "identify", "2"};
        QTest::newRow("no such port") << QStringList{"--port", "/nonexistent/tty", "identify", "2"};
    }

    void usageAndPortErrorsExitWith2() {
        QFETCH(QStringList, arguments);
        const Run r = cli(arguments, false);
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.lines.isEmpty());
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
        QTest::newRow("missing device") << "/nonexistent/tty" << 1 << ENOENT;
        QTest::newRow("not a serial port") << "file" << 7 << ENOTTY;
        QTest::newRow("busy") << "busy" << 2 << EBUSY;
    }

    void portErrorNamesTheSystemsReason() {
        QFETCH(QString, port);
        QFETCH(int, number);
        QFETCH(int, systemError);
        QTemporaryFile file;
        QProcess holder; // a poll that keeps the line open
        if (port == "file") {
            QVERIFY(file.open());
            port = file.fileName();
        } else if (port == "busy") {
            port = sim->portPath();
            holder.start(Cli,
                         {"--port", port, "--baud", "19200", "poll", "2", "--interval", "0.05"});
            QVERIFY(holder.waitForReadyRead(10000));
        }
        const Run r = exec({"--port", port, "identify", "2"});
        if (holder.state() != QProcess::NotRunning) {
            holder.terminate();
            QVERIFY(holder.waitForFinished(10000));
        }
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err,
                 QString("kestravo-cli: port %1: Unable to open com port (win error code: "
                         "%2): %3\n")
                     .arg(port)
                     .arg(number)
                     .arg(QString::fromStdString(std::generic_category().message(systemError))));
    }

    // By default a reply ends at its length, with --silence-framing at the
    // silence after it; the frame trace says which, and both read the same.
    void silenceFramingReadsTheSame() {
        QStringList results;
        for (const char* framing : {"whole frame", "silence"}) {
            QStringList arguments{"--port", sim->portPath(), "--json", "identify", "2"};
            if (QByteArray(framing) == "silence")
                arguments.prepend("--silence-framing");
            QProcess p;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("QT_LOGGING_RULES", "kestravo.frames.debug=true");
            p.setProcessEnvironment(environment);
            p.start(Cli, arguments);
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitCode(), 0);
            const QString trace = QString::fromUtf8(p.readAllStandardError());
            QVERIFY2(trace.contains(QStringLiteral(" ms, %1)").arg(framing)), qPrintable(trace));
            results << QString::fromUtf8(p.readAllStandardOutput());
        }
        QCOMPARE(results[1], results[0]);
        QVERIFY(results[0].contains(R"("serial":123)"));
    }

    void helpNamesEveryCommand() {
        QProcess p;
        p.start(Cli, {"--help"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        const QString help = QString::fromUtf8(p.readAllStandardOutput());
        for (const char* word :
             {"--port", "--baud", "--json", "--interval", "--count", "--timeout",
              "--silence-framing", "scan", "identify", "read-config", "write-config", "readings",
              "setpoint", "run ADDR", "stop ADDR", "totalizer", "poll", "Exit status"})
            QVERIFY2(help.contains(word), word);
        // The scan's lines and its result when it lists nothing.
        for (const char* text :
             {"No valid reply at address:", "no controller answered at addresses",
              R"({"first","last","found":0})"})
            QVERIFY2(help.contains(text), text);
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
