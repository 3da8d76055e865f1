// Port settings, the baud-rate and port lists and PortError texts.
#include "common/scripted_backend.h"
#include "core/link/baud_rates.h"
#include "core/link/port_error.h"
#include "core/link/port_list.h"
#include "core/link/serial_port.h"

#include <QtTest>

// Checks the baud-rate table and its text lookup, port-name sorting and listing, PortError texts,
// and how SerialPort drives a ScriptedBackend whose counters and last settings show what reached
// it.
class TestPortSettings : public QObject {
    Q_OBJECT

private slots:
    void baudList() {
        // Positions count from 0: 0 is "Custom", 7 is "9600", 9 is "19200", 10 is "38400" and 15
        // is "256000".
        const QStringList expected{"Custom", "110",    "300",    "600",   "1200",  "2400",
                                   "4800",   "9600",   "14400",  "19200", "38400", "56000",
                                   "57600",  "115200", "128000", "256000"};
        QCOMPARE(BaudRates::texts(), expected);
        // Custom has no rate of its own and gives 9600, the same rate as index 7.
        QCOMPARE(BaudRates::rate(BaudRates::CustomIndex), 9600);
        QCOMPARE(BaudRates::rate(9), 19200);
        QCOMPARE(BaudRates::rate(15), 256000);
    }

    void textToRate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        // "Custom" is matched in any case.
        QTest::newRow("custom any case") << "custom" << 0;
        QTest::newRow("CUSTOM") << "CUSTOM" << 0;
        QTest::newRow("19200") << "19200" << 9;
        QTest::newRow("38400") << "38400" << 10;
        // Text that names no listed rate, even "19200 " with its trailing blank, gives 7, the
        // index of 9600, rather than an error.
        QTest::newRow("empty") << "" << 7;
        QTest::newRow("trailing blank") << "19200 " << 7;
        QTest::newRow("no such rate") << "12345" << 7;
    }

    void textToRate() {
        QFETCH(QString, text);
        QFETCH(int, index);
        QCOMPARE(BaudRates::indexFromText(text), index);
    }

    void portNamesSortWithoutCase() {
        // The order ignores case but is not numeric: "com10" comes before "COM2" because '1' sorts
        // before '2', and "ttyS0" before "ttyUSB0" because 'S' sorts before 'U'.
        QCOMPARE(sortedPortNames({"COM2", "com10", "COM1", "ttyUSB0", "ttyS0"}),
                 QStringList({"COM1", "com10", "COM2", "ttyS0", "ttyUSB0"}));
    }

    void extraPortNamesAreListed() {
        // A name added by hand is returned by availablePortNames, here a plain path under /tmp.
        addExtraPortName("/tmp/kestravo-line");
        QVERIFY(availablePortNames().contains("/tmp/kestravo-line"));
    }

    void errorTexts_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // Each code has its own fixed text; the message appends the system number as " (win error
        // code: N)".
        QTest::newRow("1") << 1 << "Unable to open com port";
        QTest::newRow("2") << 2 << "WriteFile function failed";
        QTest::newRow("3") << 3 << "ReadFile function failed";
        QTest::newRow("5") << 5 << "PurgeComm function failed";
        QTest::newRow("7") << 7 << "SetCommState function failed";
        QTest::newRow("8") << 8 << "SetCommTimeouts failed";
        QTest::newRow("9") << 9 << "SetupComm function failed";
        QTest::newRow("23") << 23 << "Registry error";
    }

    void errorTexts() {
        QFETCH(int, code);
        QFETCH(QString, text);
        // 13 is the system error number carried beside the program's code.
        const PortError e(code, 13);
        QCOMPARE(e.message(), text + " (win error code: 13)");
        QCOMPARE(e.code(), code);
        QCOMPARE(e.systemError(), 13);
        // The system's reason follows the number.
        const PortError withReason(code, 13, "Permission denied");
        QCOMPARE(withReason.message(), text + " (win error code: 13): Permission denied");
        QCOMPARE(withReason.reason(), QString("Permission denied"));
    }

    void portNameChangeReopensAnOpenPort() {
        auto b = std::make_unique<ScriptedBackend>();
        auto* backend = b.get();
        SerialPort port(std::move(b));
        port.setPortName("ttyA");
        QCOMPARE(backend->openCount, 0);
        port.open();
        port.open(); // already open: nothing
        QCOMPARE(backend->openCount, 1);
        port.setPortName("ttyA"); // same name: nothing
        QCOMPARE(backend->openCount, 1);
        // A new name on an open port closes and reopens it: the backend sees a second open, with
        // the new name in its settings.
        port.setPortName("ttyB");
        QCOMPARE(backend->openCount, 2);
        QCOMPARE(backend->lastSettings.portName, QString("ttyB"));
        QVERIFY(port.connected());
    }

    void failedReopenLeavesThePortClosed() {
        auto b = std::make_unique<ScriptedBackend>();
        auto* backend = b.get();
        SerialPort port(std::move(b));
        port.open();
        backend->failOpen = true;
        // The reopen fails inside setPortName and the PortError reaches the caller, yet the new
        // name is kept and the port stays closed.
        QVERIFY_THROWS_EXCEPTION(PortError, port.setPortName("gone"));
        QVERIFY(!port.connected());
        QCOMPARE(port.portName(), QString("gone"));
    }

    void settingsReachTheOpenPort() {
        auto b = std::make_unique<ScriptedBackend>();
        auto* backend = b.get();
        SerialPort port(std::move(b));
        port.setBaudIndex(9);
        port.open();
        QCOMPARE(backend->lastSettings.baudRate, 19200);
        // The settings not set here keep their defaults: 20, 500 and 1024.
        QCOMPARE(backend->lastSettings.readIntervalTimeoutMs, 20);
        QCOMPARE(backend->lastSettings.readTotalTimeoutMs, 500);
        QCOMPARE(backend->lastSettings.queueSize, 1024);
        // Setting an index on an open port passes the new rate straight to the backend: Custom
        // sends 9600 while baudIndex still reports 0.
        port.setBaudIndex(BaudRates::CustomIndex);
        QCOMPARE(port.baudIndex(), 0);
        QCOMPARE(backend->lastSettings.baudRate, 9600);
        port.setReadTotalTimeoutConstant(100);
        uint8_t buffer[4];
        // The total-timeout constant set just before applies to this read, as lastReadTotalMs
        // shows 100 rather than 500.
        port.read(buffer, 4);
        QCOMPARE(backend->lastReadTotalMs, 100);
    }

    void writeTimeoutGrowsWithTheFrame() {
        // An empty frame waits 1000 ms; a 175-byte frame waits 18500 ms, 17500 ms more, so the
        // time grows with the frame's length.
        QCOMPARE(SerialPort::writeTimeoutMs(0), 1000);
        QCOMPARE(SerialPort::writeTimeoutMs(175), 18500);
    }
};

QTEST_GUILESS_MAIN(TestPortSettings)
#include "test_port_settings.moc"
