// Workspace files: the saved text byte for byte, the values loading makes of
// what a file holds, in-place updates of an existing file and failed saves.
#include "common/file_contents.h"
#include "common/special_files.h"
#include "common/workspace_example.h"
#include "core/files/workspace_file.h"
#include "core/link/baud_rates.h"
#include "core/link/serial_port.h"
#include "core/support/app_error.h"
#include "core/support/file_write_error.h"
#include "core/support/ini_file.h"

#include <QTemporaryDir>
#include <QtTest>

// Registers the struct with Qt's meta-type system, so that mainWindow_data can use it as a column
// type.
Q_DECLARE_METATYPE(MainWindowPlacement)

char* toString(const MainWindowPlacement& p) {
    // QTest calls this overload to print both sides of a failed QCOMPARE on a placement. It shows
    // position, size and the state as its integer value.
    return QTest::toString(QStringLiteral("%1,%2 %3x%4 state %5")
                               .arg(p.left)
                               .arg(p.top)
                               .arg(p.width)
                               .arg(p.height)
                               .arg(int(p.state)));
}

namespace {
// The main window as it stands when a file is loaded: what missing keys keep.
const MainWindowPlacement Current{10, 20, 700, 500, WindowState::Maximised};
// The most controllers readWorkspace loads. With a count of 11, ten are loaded and one is counted
// as left out.
constexpr int Limit = 10;

// The controller of the example file: address 5, "Air", factor 1, output
// level 500, range 3, beep on.
WorkspaceController exampleController() {
    // Only these six values are set, and the rest of config stays as a default-constructed block
    // holds it.
    WorkspaceController c;
    c.modbusAddress = 5;
    c.config.setGasName(QStringLiteral("Air"));
    c.config.setConversionFactor(1.0f);
    c.config.setSetpoint(500);
    c.config.setRangeIndex(3);
    c.config.setBeepEnabled(1);
    return c;
}

// Saving this workspace must give exactly the bytes of ExampleWorkspaceFile. The baud index is
// looked up from its text, so the test does not depend on where 19200 sits in the table.
Workspace exampleWorkspace() {
    Workspace w;
    w.mainWindow = {251, 129, 885, 803, WindowState::Normal};
    w.portName = QStringLiteral("COM1");
    w.baudIndex = BaudRates::indexFromText(QStringLiteral("19200"));
    w.controllers = {exampleController()};
    return w;
}

// Parses the text in memory, using the window placement in Current and the limit of 10
// controllers.
Workspace read(const QByteArray& text) {
    return readWorkspace(IniFile::fromBytes(text), Current, Limit);
}

// A block whose every byte differs from its neighbours, so a byte that the
// workspace should not keep shows when it is kept.
ControllerConfig patterned() {
    // Byte i is 0x5A ^ i, so neighbouring bytes always differ, and a kept byte that should have
    // been cleared does not look like a default.
    ControllerConfig block;
    for (int i = 0; i < ControllerConfig::Size; ++i)
        block.setByteAt(i, uint8_t(0x5A ^ i));
    return block;
}
} // namespace

class TestWorkspaceFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Port and baud rate are not compared after the read-back; the byte comparison above already
    // fixes them.
    void exampleFileByteForByte() {
        const QString name = m_dir.filePath("example.qvt");
        saveWorkspaceFile(name, exampleWorkspace());
        QCOMPARE(readFileBytes(name), ExampleWorkspaceFile);
        // And it reads back as it was written.
        const Workspace back = loadWorkspaceFile(name, Current, Limit);
        QCOMPARE(back.mainWindow, exampleWorkspace().mainWindow);
        QCOMPARE(back.controllers, exampleWorkspace().controllers);
    }

    void threeWindowsReadBackInOrder() {
        Workspace w;
        // A negative left edge and a minimised state must both survive a save and a load.
        w.mainWindow = {-40, 30, 1200, 900, WindowState::Minimised};
        w.portName = QStringLiteral("/dev/pts/7");
        w.baudIndex = BaudRates::indexFromText(QStringLiteral("57600"));
        // The addresses are out of order, so the test can tell whether controllers come back in
        // section order or sorted.
        const uint8_t addresses[] = {12, 3, 247};
        for (int i = 0; i < 3; ++i) {
            WorkspaceController c;
            c.modbusAddress = addresses[i];
            // Everything a controller can hold, of which only the stored
            // fields come back.
            c.config = patterned();
            c.config.setGasName(QStringLiteral("Gas %1").arg(i));
            c.config.setConversionFactor(0.72f + float(i));
            // Gives setpoints of 0, -100 and -200, so negative values must survive as 16-bit
            // signed numbers.
            c.config.setSetpoint(int16_t(-100 * i));
            c.left = 30 * i;
            c.top = 500 - 17 * i;
            w.controllers << c;
        }
        const QString name = m_dir.filePath("three.qvt");
        saveWorkspaceFile(name, w);
        const Workspace back = loadWorkspaceFile(name, Current, Limit);

        QCOMPARE(back.mainWindow, w.mainWindow);
        QCOMPARE(back.portName, w.portName);
        QCOMPARE(back.baudIndex, w.baudIndex);
        QCOMPARE(back.controllersLeftOut, 0);
        QCOMPARE(back.controllers.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const WorkspaceController& c = back.controllers[i];
            QCOMPARE(c.modbusAddress, addresses[i]);
            // storedFields keeps only what the file stores, so any other patterned byte that came
            // back would fail the comparison.
            QCOMPARE(c.config, storedFields(w.controllers[i].config));
            // The float is compared exactly, because the written text must read back to the same
            // single-precision value.
            QCOMPARE(c.config.conversionFactor(), 0.72f + float(i));
            QCOMPARE(c.left, w.controllers[i].left);
            QCOMPARE(c.top, w.controllers[i].top);
        }
        // Only the stored fields are non-zero in a loaded block.
        ControllerConfig others = back.controllers[0].config;
        // Fields that are not stored come back as zero, not as the patterned bytes from before the
        // save.
        QCOMPARE(others.stepCount(), uint8_t(0));
        QCOMPARE(others.totalizerEnabled(), uint8_t(0));
        QCOMPARE(others.byteAt(ControllerConfig::UnsentAt), uint8_t(0));
    }

    // A value as a file holds it, what loading makes of it, and the text a
    // save of the loaded workspace writes back.
    void valueLoadedAndWrittenBack_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("inFile");
        QTest::addColumn<QString>("writtenBack");
        // Only a comma counts as the decimal sign for the factor. A point, a missing key or a
        // value too large for a float all give 1.
        QTest::newRow("factor with a comma") << "Conversion Factor"
                                             << "0,5"
                                             << "0,5";
        QTest::newRow("factor with a point: 1") << "Conversion Factor"
                                                << "0.5"
                                                << "1";
        QTest::newRow("factor missing: 1") << "Conversion Factor"
                                           << ""
                                           << "1";
        QTest::newRow("factor beyond single precision: 1") << "Conversion Factor"
                                                           << "1E39"
                                                           << "1";
        // 0,72 read into a float and written back shows the float's exact value to 15 significant
        // digits: 0,720000028610229.
        QTest::newRow("factor 0.72") << "Conversion Factor"
                                     << "0,72"
                                     << "0,720000028610229";
        // The address keeps only its low 8 bits: 300 - 256 = 44, and -1 becomes 255. A missing or
        // non-numeric address gives 1.
        QTest::newRow("address: low 8 bits") << "Modbus Address"
                                             << "300"
                                             << "44";
        QTest::newRow("address negative") << "Modbus Address"
                                          << "-1"
                                          << "255";
        QTest::newRow("address missing: 1") << "Modbus Address"
                                            << ""
                                            << "1";
        QTest::newRow("address not a number: 1") << "Modbus Address"
                                                 << "5a"
                                                 << "1";
        QTest::newRow("output level -1 kept") << "Output Level"
                                              << "-1"
                                              << "-1";
        // The output level is stored as a signed 16-bit value: 65535 becomes -1, and 70000 - 65536
        // = 4464. A number too large for 32 bits gives 0.
        QTest::newRow("output level: low 16 bits") << "Output Level"
                                                   << "65535"
                                                   << "-1";
        QTest::newRow("output level 70000") << "Output Level"
                                            << "70000"
                                            << "4464";
        QTest::newRow("output level beyond 32 bits: 0") << "Output Level"
                                                        << "99999999999"
                                                        << "0";
        // Mode also keeps its low 8 bits: 258 - 256 = 2.
        QTest::newRow("mode: low 8 bits") << "Mode"
                                          << "258"
                                          << "2";
        // "3,0" is not read as an integer, so the range becomes 0 and not 3.
        QTest::newRow("range not a number: 0") << "Range"
                                               << "3,0"
                                               << "0";
        QTest::newRow("display units") << "Display Units"
                                       << "1"
                                       << "1";
        // A gas name longer than its field is cut when loaded, so only the part that fits is
        // written back.
        QTest::newRow("gas name cut to the field") << "Gas Name"
                                                   << "Carbon Monoxide and more"
                                                   << "Carbon Monoxide";
        // Characters in the 8-bit range, here a superscript two and e-acute, are kept unchanged
        // through a load and a save.
        QTest::newRow("gas name 8-bit") << "Gas Name"
                                        << "N\u00b2 \u00e9"
                                        << "N\u00b2 \u00e9";
        QTest::newRow("window place negative") << "Window Left"
                                               << "-120"
                                               << "-120";
    }

    // An empty inFile leaves the key out, which covers the "missing" rows. The loaded workspace is
    // written into a fresh IniFile, so the result shows only the value as the block holds it.
    void valueLoadedAndWrittenBack() {
        QFETCH(QString, key);
        QFETCH(QString, inFile);
        QFETCH(QString, writtenBack);
        IniFile file;
        file.writeInteger("General", "Controllers Count", 1);
        if (!inFile.isEmpty())
            file.writeString("Controller0", key, inFile);
        const Workspace loaded = readWorkspace(file, Current, Limit);
        QCOMPARE(loaded.controllers.size(), 1);

        IniFile saved;
        writeWorkspace(saved, loaded);
        QCOMPARE(saved.readString("Controller0", key), writtenBack);
    }

    void valuesAsTheBlockHoldsThem() {
        // Names are matched whatever their case, including the lowercase section name. The spaces
        // around "0,5" are ignored.
        const Workspace w = read("[General]\r\nControllers Count=1\r\n[controller0]\r\n"
                                 "Conversion Factor = 0,5 \r\nOutput Level=-1\r\n"
                                 "MODBUS ADDRESS=300\r\n");
        QCOMPARE(w.controllers.size(), 1);
        QCOMPARE(w.controllers[0].config.conversionFactor(), 0.5f);
        QCOMPARE(w.controllers[0].config.setpoint(), int16_t(-1));
        QCOMPARE(w.controllers[0].modbusAddress, uint8_t(44));
    }

    // Only Controllers Count decides how many windows are loaded. Sections present in the file are
    // not counted when the key is missing, 0 or unusable. Above the limit, the first 10 are loaded
    // and the rest are counted as left out: 2000000000 leaves out 1999999990.
    void controllersCount_data() {
        QTest::addColumn<QByteArray>("general");
        QTest::addColumn<int>("windows");
        QTest::addColumn<int>("leftOut");
        QTest::newRow("2") << QByteArray("Controllers Count=2") << 2 << 0;
        QTest::newRow("0 with sections present") << QByteArray("Controllers Count=0") << 0 << 0;
        QTest::newRow("missing with sections present")
            << QByteArray("Project Version=1.0.0") << 0 << 0;
        QTest::newRow("not a number") << QByteArray("Controllers Count=two") << 0 << 0;
        QTest::newRow("negative") << QByteArray("Controllers Count=-3") << 0 << 0;
        QTest::newRow("11: ten windows, one left out")
            << QByteArray("Controllers Count=11") << 10 << 1;
        QTest::newRow("2000000000")
            << QByteArray("Controllers Count=2000000000") << 10 << 2000000000 - 10;
    }

    void controllersCount() {
        QFETCH(QByteArray, general);
        QFETCH(int, windows);
        QFETCH(int, leftOut);
        QByteArray text = "[General]\r\n" + general + "\r\n";
        // Twelve sections each give Modbus Address i + 1, so each loaded window shows which
        // section it came from.
        for (int i = 0; i < 12; ++i)
            text += "[Controller" + QByteArray::number(i) +
                    "]\r\nModbus Address=" + QByteArray::number(i + 1) + "\r\n";
        const Workspace w = read(text);
        QCOMPARE(w.controllers.size(), windows);
        QCOMPARE(w.controllersLeftOut, leftOut);
        for (int i = 0; i < windows; ++i)
            QCOMPARE(w.controllers[i].modbusAddress, uint8_t(i + 1));
    }

    void missingSectionsAndKeys_data() {
        QTest::addColumn<QByteArray>("text");
        // None of these texts holds a [General] or [Port0] section, so every value keeps its
        // fallback.
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("no known section")
            << QByteArray("[Other]\r\nWindow Left=5\r\nPort=COM9\r\n");
        QTest::newRow("keys before any section") << QByteArray("Window Left=5\r\nBaudRate=300\r\n");
    }

    void missingSectionsAndKeys() {
        QFETCH(QByteArray, text);
        // The fallbacks are the current window placement, the platform's default port and 19200
        // baud.
        const Workspace w = read(text);
        QVERIFY(w.controllers.isEmpty());
        QCOMPARE(w.mainWindow, Current);
        QCOMPARE(w.portName, SerialPort::defaultPortName());
        QCOMPARE(BaudRates::text(w.baudIndex), QStringLiteral("19200"));
    }

    void portAndBaudRate_data() {
        QTest::addColumn<QByteArray>("port0");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("baud");
        QTest::newRow("as written")
            << QByteArray("Port=/dev/ttyUSB1\r\nBaudRate=38400") << "/dev/ttyUSB1"
            << "38400";
        // The baud-rate text is matched whatever its case, and "Custom" is one of the choices.
        QTest::newRow("custom in any case") << QByteArray("Port=COM3\r\nBaudRate=cUsToM") << "COM3"
                                            << "Custom";
        // An unknown or empty rate gives 9600 when [Port0] exists, whereas a missing section gives
        // 19200.
        QTest::newRow("a text naming no rate: 9600")
            << QByteArray("Port=COM3\r\nBaudRate=fast") << "COM3"
            << "9600";
        QTest::newRow("empty baud rate: 9600") << QByteArray("Port=COM3\r\nBaudRate=") << "COM3"
                                               << "9600";
        // An empty port name also falls back to the platform default.
        QTest::newRow("empty port: the default")
            << QByteArray("Port=\r\nBaudRate=300") << SerialPort::defaultPortName() << "300";
    }

    void portAndBaudRate() {
        QFETCH(QByteArray, port0);
        QFETCH(QString, port);
        QFETCH(QString, baud);
        const Workspace w = read("[Port0]\r\n" + port0 + "\r\n");
        QCOMPARE(w.portName, port);
        QCOMPARE(BaudRates::text(w.baudIndex), baud);
    }

    void mainWindow_data() {
        QTest::addColumn<QByteArray>("general");
        QTest::addColumn<MainWindowPlacement>("placement");
        QTest::newRow("all keys") << QByteArray("Window Left=-8\r\nWindow Top=4\r\nWindow "
                                                "Width=885\r\nWindow Height=803\r\nWindow State=0")
                                  << MainWindowPlacement{-8, 4, 885, 803, WindowState::Normal};
        // A missing key and a non-numeric height ("x") both keep the values from Current.
        QTest::newRow("missing keys keep the current values")
            << QByteArray("Window Top=4\r\nWindow Height=x")
            << MainWindowPlacement{10, 4, 700, 500, WindowState::Maximised};
        QTest::newRow("minimised") << QByteArray("Window State=1")
                                   << MainWindowPlacement{10, 20, 700, 500, WindowState::Minimised};
        // A state of 0 is normal, 1 is minimised and 2 is maximised; any other number reads as
        // normal.
        QTest::newRow("a state other than 0, 1, 2: normal")
            << QByteArray("Window State=3")
            << MainWindowPlacement{10, 20, 700, 500, WindowState::Normal};
        // A different Project Version is not checked, and the other keys still load.
        QTest::newRow("another project version changes nothing")
            << QByteArray("Project Version=9.9\r\nWindow State=2")
            << MainWindowPlacement{10, 20, 700, 500, WindowState::Maximised};
    }

    void mainWindow() {
        QFETCH(QByteArray, general);
        QFETCH(MainWindowPlacement, placement);
        QCOMPARE(read("[General]\r\n" + general + "\r\n").mainWindow, placement);
    }

    void shorterSaveLeavesTheRestOfTheFile() {
        // Five windows, with a line of the operator's own in one section.
        Workspace five = exampleWorkspace();
        // Four more copies of the example controller, with addresses 11 to 14.
        for (int i = 1; i < 5; ++i) {
            WorkspaceController c = exampleController();
            c.modbusAddress = uint8_t(10 + i);
            five.controllers << c;
        }
        const QString name = m_dir.filePath("five.qvt");
        saveWorkspaceFile(name, five);
        IniFile edited(name);
        // Writes a line of the operator's own into Controller0 and saves it back to the file.
        edited.writeString("Controller0", "Note", "by hand");
        edited.save();
        const QByteArray before = readFileBytes(name);

        Workspace two = five;
        two.controllers.resize(2);
        // The second window is changed, so the test can see its keys replaced in place.
        two.controllers[1].modbusAddress = 99;
        two.controllers[1].config.setGasName(QStringLiteral("Ar"));
        saveWorkspaceFile(name, two);
        const QByteArray after = readFileBytes(name);

        // Controller2 to Controller4 are left as they were, at the end.
        const qsizetype tail = before.indexOf("[Controller2]");
        // The search must find the section after the start of the file, or the tail check below
        // would prove nothing.
        QVERIFY(tail > 0);
        // The new file ends with the same bytes from [Controller2] on, so sections beyond the new
        // count stay as they were.
        QVERIFY(after.endsWith(before.mid(tail)));
        // The keys written replaced their lines in place; the operator's
        // line stays.
        QCOMPARE(after.size(), before.size() - 1); // "Air" became "Ar"
        // The count and the new address replaced their lines where they stood, and the one-byte
        // shorter file shows that no other line was added or removed.
        QVERIFY(after.contains("Controllers Count=2\r\n"));
        QVERIFY(after.contains("Modbus Address=99\r\n"));
        // The hand-written Note line stays after Window Top, the last line of Controller0, and
        // before [Controller1].
        QVERIFY(after.contains("Window Top=0\r\nNote=by hand\r\n[Controller1]"));

        const Workspace back = loadWorkspaceFile(name, Current, Limit);
        QCOMPARE(back.controllers.size(), 2);
        QCOMPARE(back.controllers[1].modbusAddress, uint8_t(99));
    }

    void readOnlyFileLoads() {
        const QString name = m_dir.filePath("read-only.qvt");
        writeFileBytes(name, ExampleWorkspaceFile);
        // Only read permission is given, so a load that opened the file for writing would fail
        // here.
        QVERIFY(QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        const Workspace w = loadWorkspaceFile(name, Current, Limit);
        QCOMPARE(w.controllers, exampleWorkspace().controllers);
        QCOMPARE(readFileBytes(name), ExampleWorkspaceFile); // loading writes nothing
    }

    void failedSaveKeepsTheOldFile_data() {
        QTest::addColumn<bool>("folderReadOnly");
        QTest::addColumn<QString>("reason");
        // Either the file itself or its folder is locked before the save.
        QTest::newRow("read-only file") << false << "it is read-only";
        QTest::newRow("read-only folder") << true << "its folder is read-only";
    }

    void failedSaveKeepsTheOldFile() {
        QFETCH(bool, folderReadOnly);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString name = folder.filePath("kept.qvt");
        const QByteArray old = "[General]\r\nControllers Count=7\r\n; by hand\r\n";
        writeFileBytes(name, old);
        const QString locked = folderReadOnly ? folder.path() : name;
        const QFileDevice::Permissions permissions = QFile::permissions(locked);
        // ExeOwner keeps a locked folder searchable, so the old file can still be read afterwards.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QString message;
        try {
            saveWorkspaceFile(name, exampleWorkspace());
        } catch (const FileWriteError& error) {
            message = error.text();
        }
        // Permissions are restored before any comparison, because a failed QCOMPARE returns at
        // once and would otherwise leave the temporary folder locked and unremovable.
        QVERIFY(QFile::setPermissions(locked, permissions));
        QCOMPARE(message, "Unable to write to " + name + ": " + reason);
        QCOMPARE(readFileBytes(name), old);
        // No temporary or partial file is left beside the kept one.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"kept.qvt"});
    }

    void unreadableFileRaises_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << "missing.qvt"
                                      << "it does not exist";
        // An empty path makes the test load the temporary folder itself.
        QTest::newRow("a folder") << ""
                                  << "folder";
        QTest::newRow("a named pipe") << "pipe.qvt"
                                      << "named pipe";
        QTest::newRow("UTF-16 text") << "wide.qvt"
                                     << "UTF-16";
        QTest::newRow("no workspace section") << "passwd.qvt"
                                              << "it holds no workspace";
        QTest::newRow("a NUL byte") << "nul.qvt"
                                    << "it holds no workspace";
    }

    // Each row must raise an AppError whose text starts with "Unable to read <name>: " and
    // contains that row's reason.
    void unreadableFileRaises() {
        QFETCH(QString, relative);
        QFETCH(QString, reason);
        const QString name = relative.isEmpty() ? m_dir.path() : m_dir.filePath(relative);
        // A named pipe is made for the pipe row.
        if (relative == QLatin1String("pipe.qvt"))
            QVERIFY(makeNamedPipe(name));
        if (relative == QLatin1String("wide.qvt")) {
            QFile wide(name);
            QVERIFY(wide.open(QIODevice::WriteOnly));
            // FF FE is the UTF-16 little-endian byte order mark, followed by "[Gen]" in UTF-16.
            // The explicit length of 10 keeps the embedded NUL bytes, which would otherwise end
            // the string.
            wide.write(QByteArray("\xFF\xFE[\0G\0e\0n\0]\0", 10));
        }
        // Text that is not INI at all, with only a bracket line that is never closed, so no
        // section is found.
        if (relative == QLatin1String("passwd.qvt"))
            writeFileBytes(name, "root:x:0:0:root:/root:/bin/bash\n[not a section\n");
        // literalBytes keeps the NUL in the middle of the text, which a plain string literal would
        // cut off there.
        if (relative == QLatin1String("nul.qvt"))
            writeFileBytes(name, literalBytes("[General]\r\nControllers Count=0\0\r\n"));
        try {
            loadWorkspaceFile(name, Current, Limit);
            // Reached only if the load returned without raising an error.
            QFAIL("no error");
        } catch (const AppError& error) {
            QVERIFY2(error.text().startsWith("Unable to read " + name + ": "),
                     qPrintable(error.text()));
            QVERIFY2(error.text().contains(reason), qPrintable(error.text()));
        }
    }
};

QTEST_GUILESS_MAIN(TestWorkspaceFile)
#include "test_workspace_file.moc"
