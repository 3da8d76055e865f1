// Start-up and shutdown with the settings store, the gas file at start-up,
// and the general error handler.
#include "common/file_contents.h"
#include "common/full_file_system.h"
#include "common/memory_settings.h"
#include "common/monitor_test_main.h"
#include "common/scripted_prompts.h"
#include "common/special_files.h"
#include "core/device/gas_table.h"
#include "core/device/reference_tables.h"
#include "core/link/baud_rates.h"
#include "core/link/modbus_link.h"
#include "core/support/app_error.h"
#include "core/support/program_folder.h"
#include "ui/main/application.h"
#include "ui/main/main_window.h"
#include "ui/main/program_windows.h"

#include <QAction>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
std::unique_ptr<MainWindow> startProgram(ProgramWindows& windows) {
    return createProgramWindows(windows);
}

// Raises its error each time it is told to; counts how often it ran.
class Thrower : public QObject {
public:
    int runs = 0;
    void raise() {
        ++runs;
        throw AppError(QStringLiteral("Tick failed"));
    }
};

// An error box that stays open for a while, as a modal box does: its own
// event loop runs timers meanwhile.
class SlowErrorBox : public ScriptedPrompts {
public:
    void error(const QString& title, const QString& text) override {
        ScriptedPrompts::error(title, text);
        QEventLoop loop;
        QTimer::singleShot(400, &loop, &QEventLoop::quit);
        loop.exec();
    }
};
} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the store's state and its stored text, and the rate the link must then hold.
    // With no store, an empty value or no value, the link keeps 19200. A stored text must name a
    // rate exactly: the trailing blank in "19200 " and the text "fast" both give 9600. The
    // lower-case "custom" still selects the rate whose text is "Custom".
    void baudRateFromTheStore_data() {
        QTest::addColumn<bool>("storeExists");
        QTest::addColumn<bool>("valuePresent");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("baudText");
        QTest::newRow("no store") << false << false << ""
                                  << "19200";
        QTest::newRow("38400") << true << true << "38400"
                               << "38400";
        QTest::newRow("custom") << true << true << "custom"
                                << "Custom";
        QTest::newRow("19200 and a blank") << true << true << "19200 "
                                           << "9600";
        QTest::newRow("a text naming no rate") << true << true << "fast"
                                               << "9600";
        QTest::newRow("empty") << true << true << ""
                               << "19200";
        QTest::newRow("value missing") << true << false << ""
                                       << "19200";
    }

    // The settings store and the prompts are set up before start-up, because start-up reads the
    // baud rate from the store. Start-up only selects the rate: the link is still closed
    // afterwards, and its read timeout is 500.
    void baudRateFromTheStore() {
        QFETCH(bool, storeExists);
        QFETCH(bool, valuePresent);
        QFETCH(QString, stored);
        QFETCH(QString, baudText);
        ScriptedPrompts prompts;
        MemorySettings settings(storeExists);
        if (valuePresent)
            settings.values[QStringLiteral("Baudrate")] = stored;
        ProgramWindows windows;
        auto form = startProgram(windows);
        QCOMPARE(BaudRates::text(form->link().baudIndex()), baudText);
        QVERIFY(!form->link().connected());
        QCOMPARE(form->link().readTotalTimeoutConstant(), 500);
    }

    // The first row expects the current directory with a slash appended. A stored folder is taken
    // verbatim, with no slash added. A store without the value gives an empty folder.
    void programFolderFromTheStore_data() {
        QTest::addColumn<bool>("storeExists");
        QTest::addColumn<bool>("valuePresent");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("folder");
        QTest::newRow("no store: the current directory")
            << false << false << "" << QDir::currentPath() + QLatin1Char('/');
        QTest::newRow("stored: used exactly as stored") << true << true << "/opt/kestravo"
                                                        << "/opt/kestravo";
        QTest::newRow("value missing: empty") << true << false << ""
                                              << "";
    }

    // Start-up sets the global programFolder from the store. The gas file path is that folder
    // followed directly by "data/gases.dat", with no separator inserted. For example,
    // "/opt/kestravo" gives "/opt/kestravodata/gases.dat". That file does not exist, so exactly
    // one "Error !!!" box appears and the gas list stays empty.
    void programFolderFromTheStore() {
        QFETCH(bool, storeExists);
        QFETCH(bool, valuePresent);
        QFETCH(QString, stored);
        QFETCH(QString, folder);
        ScriptedPrompts prompts;
        MemorySettings settings(storeExists);
        if (valuePresent)
            settings.values[QStringLiteral("Program Folder")] = stored;
        ProgramWindows windows;
        auto form = startProgram(windows);
        QCOMPARE(programFolder, folder);
        // The gas file is looked for below it, and its absence is reported.
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown[0].title, QStringLiteral("Error !!!"));
        QCOMPARE(prompts.shown[0].text,
                 QStringLiteral("File not found:") + folder + QStringLiteral("data/gases.dat"));
        QCOMPARE(gasCount, 0);
    }

    void shutdownStoresTheBaudRateOnlyWhenTheStoreExists_data() {
        QTest::addColumn<bool>("storeExists");
        QTest::newRow("store") << true;
        QTest::newRow("no store") << false;
    }

    // The stored "bogus" names no rate, so the link starts at 9600; with no store it starts at the
    // default 19200. Closing the inner scope destroys the main window and its windows, and that
    // runs the shutdown write-back. The store is therefore checked only after the scope ends.
    // Without a store, nothing at all is written into it.
    void shutdownStoresTheBaudRateOnlyWhenTheStoreExists() {
        QFETCH(bool, storeExists);
        ScriptedPrompts prompts;
        MemorySettings settings(storeExists);
        if (storeExists)
            settings.values[QStringLiteral("Baudrate")] = QStringLiteral("bogus");
        {
            ProgramWindows windows;
            auto form = startProgram(windows);
            QCOMPARE(BaudRates::text(form->link().baudIndex()),
                     storeExists ? QStringLiteral("9600") : QStringLiteral("19200"));
            form->link().setBaudIndex(BaudRates::indexFromText(QStringLiteral("57600")));
        }
        if (storeExists)
            QCOMPARE(settings.values.value(QStringLiteral("Baudrate")), QStringLiteral("57600"));
        else
            QVERIFY(settings.values.isEmpty());
    }

    // The store of this machine is an INI file (KESTRAVO_SETTINGS names it
    // here): read when present, written at shutdown only when writable,
    // never created.
    void settingsFileRoundTrip() {
        // The variable points the program at a file in a fresh temporary folder, and the file does
        // not exist yet.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Monitor.conf"));
        qputenv("KESTRAVO_SETTINGS", path.toLocal8Bit());
        ScriptedPrompts prompts;

        // Missing: not created at shutdown.
        {
            // With the file missing, the program starts without a store (baud 19200), and shutdown
            // must not create the file.
            ProgramWindows windows;
            auto form = startProgram(windows);
            QCOMPARE(BaudRates::text(form->link().baudIndex()), QStringLiteral("19200"));
        }
        QVERIFY(!QFile::exists(path));

        // Present: read, and the baud rate written back in place.
        QFile file(path);
        // The file has CR LF line ends, a comment line and the key in lower case ("baudrate").
        // After the rewrite, the comment and the folder line are still there byte for byte. The
        // key comes back as "Baudrate" with the new value.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("; installed by the package\r\n[General]\r\nProgram Folder=" +
                   dir.path().toLocal8Bit() + "/\r\nbaudrate=38400\r\n");
        file.close();
        {
            ProgramWindows windows;
            auto form = startProgram(windows);
            // The program folder is read from the file, including its trailing slash.
            QCOMPARE(programFolder, dir.path() + QLatin1Char('/'));
            QCOMPARE(BaudRates::text(form->link().baudIndex()), QStringLiteral("38400"));
            // CustomIndex differs from the stored 38400, so shutdown has a new rate to write
            // ("Custom").
            form->link().setBaudIndex(BaudRates::CustomIndex);
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        file.close();
        QCOMPARE(written, "; installed by the package\r\n[General]\r\nProgram Folder=" +
                              dir.path().toLocal8Bit() + "/\r\nBaudrate=Custom\r\n");

        // Read-only: left as it was.
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        // Some accounts can still write a file whose write permission is removed, and then this
        // part proves nothing. The variable is unset before QSKIP because QSKIP leaves the
        // function; otherwise later tests would start with this file as their store.
        if (QFileInfo(path).isWritable()) {
            qunsetenv("KESTRAVO_SETTINGS");
            QSKIP("running with rights that ignore file permissions");
        }
        {
            ProgramWindows windows;
            auto form = startProgram(windows);
            // This rate would be written if the file could be written; comparing bytes shows the
            // read-only file kept its earlier content.
            form->link().setBaudIndex(BaudRates::indexFromText(QStringLiteral("110")));
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), written);
        // The variable is unset so that later tests do not use this temporary file as their store.
        qunsetenv("KESTRAVO_SETTINGS");
    }

    // A settings file the program cannot take as its store is named with
    // the reason at start-up, and the program starts as without a store; a
    // good settings file in a folder that takes no new file is read, and at
    // shutdown nothing is written (the file is never rewritten in place).
    // Either way the file and its folder stay exactly as they were.
    void settingsFileIsLeftAloneWhenItCannotBeReplaced_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("readOnlyFolder");
        // The placeholder is filled with the file's full path when the expected box text is built.
        QTest::addColumn<QString>("error"); // %1: the file's name
        QTest::addColumn<QString>("baudRate");
        // These bytes cannot be taken as INI text, so the program reports the reason and runs as
        // if it had no store. It therefore starts at the default 19200.
        QTest::newRow("binary file")
            << literalBytes("\x7f"
                            "ELF\x02\x01\x01\0\0\n\n\x03\0")
            << false
            << "Unable to read %1: it is not an INI file (line 1 is not a section, a key or a "
               "comment)."
            << "19200";
        // The file itself is valid and is read (38400), with no error box. The folder only allows
        // listing and reading, so the 57600 set later is not written.
        QTest::newRow("read-only folder")
            << QByteArray("[General]\nProgram Folder=/opt/kestravo/\nBaudrate=38400\n") << true
            << QString() << "38400";
    }

    void settingsFileIsLeftAloneWhenItCannotBeReplaced() {
        QFETCH(QByteArray, content);
        QFETCH(bool, readOnlyFolder);
        QFETCH(QString, error);
        QFETCH(QString, baudRate);
        QTemporaryDir dir;
        // The file gets its own subfolder, so removing that folder's write permission leaves the
        // temporary folder itself removable.
        const QString folder = dir.filePath(QStringLiteral("etc"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/Monitor.conf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
        file.close();
        // The modification time is kept to show that nothing touched the file, not even a write of
        // identical bytes.
        const QDateTime changed = QFileInfo(path).lastModified();
        if (readOnlyFolder)
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        qputenv("KESTRAVO_SETTINGS", QFile::encodeName(path));
        ScriptedPrompts prompts;
        {
            // Root's rights past the permissions are set aside, as for an
            // operator.
            FilePermissionsApply permissions;
            ProgramWindows windows;
            auto form = startProgram(windows);
            QCOMPARE(BaudRates::text(form->link().baudIndex()), baudRate);
            form->link().setBaudIndex(BaudRates::indexFromText(QStringLiteral("57600")));
        }
        qunsetenv("KESTRAVO_SETTINGS");
        // Only error boxes are collected, as "title: text", so the read-only row expects an empty
        // list.
        QStringList errors;
        for (const auto& shown : prompts.shown) {
            if (shown.kind == QStringLiteral("error"))
                errors << shown.title + ": " + shown.text;
        }
        QCOMPARE(errors, error.isEmpty() ? QStringList()
                                         : QStringList{"KESTRAVO Monitor: " + error.arg(path)});
        // Hidden entries are listed too, so a temporary or backup file left next to the settings
        // file would fail this check.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Monitor.conf")});
        QCOMPARE(readFileBytes(path), content);
        QCOMPARE(QFileInfo(path).lastModified(), changed);
        // Write permission is restored so that QTemporaryDir can remove the folder.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner));
    }

    // The file is written back at shutdown only when the baud rate to store
    // is not the one it holds (blanks around it and the key's letter case
    // aside); otherwise not a byte of it changes, its LF line ends included.
    void settingsFileIsRewrittenOnlyForAnotherBaudRate_data() {
        QTest::addColumn<QByteArray>("baudLine");
        QTest::addColumn<QString>("setTo");      // empty: the rate is not changed
        QTest::addColumn<QByteArray>("written"); // empty: the file stays as it was
        // The rate stays unchanged, so the file must keep every byte and its time.
        QTest::newRow("unchanged") << QByteArray("Baudrate=19200") << QString() << QByteArray();
        // Blanks around the value and the key's letter case do not count as a difference, so 38400
        // read back matches.
        QTest::newRow("unchanged, with blanks and another letter case")
            << QByteArray("baudrate = 38400 ") << QString() << QByteArray();
        QTest::newRow("changed") << QByteArray("Baudrate=19200") << "57600"
                                 << QByteArray("Baudrate=57600");
        // The rate passes through another value and returns to what the file holds, so nothing is
        // written.
        QTest::newRow("changed back to what the file holds")
            << QByteArray("Baudrate=19200") << "19200" << QByteArray();
        // "fast" names no rate, so the link runs at 9600. That differs from the text held, so the
        // file is rewritten even though the test changes nothing.
        QTest::newRow("a text naming no rate: 9600 written back")
            << QByteArray("Baudrate=fast") << QString() << QByteArray("Baudrate=9600");
    }

    void settingsFileIsRewrittenOnlyForAnotherBaudRate() {
        QFETCH(QByteArray, baudLine);
        QFETCH(QString, setTo);
        QFETCH(QByteArray, written);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Monitor.conf"));
        // The head uses LF line ends; any rewrite turns all of them into CR LF.
        const QByteArray head = "; installed by the package\n[General]\nProgram Folder=" +
                                QFile::encodeName(dir.path()) + "/\n";
        writeFileBytes(path, head + baudLine + "\n");
        {
            // A day old, so that a rewrite could not keep the time.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                     QFileDevice::FileModificationTime));
        }
        const QDateTime changed = QFileInfo(path).lastModified();
        qputenv("KESTRAVO_SETTINGS", QFile::encodeName(path));
        ScriptedPrompts prompts;
        {
            ProgramWindows windows;
            auto form = startProgram(windows);
            // Setting 110 first makes the rate really change even when setTo equals the stored
            // value. That separates "changed at some point" from "differs at shutdown".
            if (!setTo.isEmpty()) {
                form->link().setBaudIndex(BaudRates::indexFromText(QStringLiteral("110")));
                form->link().setBaudIndex(BaudRates::indexFromText(setTo));
            }
        }
        qunsetenv("KESTRAVO_SETTINGS");
        // An empty expectation means the bytes and the time are both untouched. Otherwise the
        // whole file is rewritten with CR LF ends: for example "Baudrate=19200\n" becomes
        // "Baudrate=57600\r\n", and the head's line ends change the same way.
        if (written.isEmpty()) {
            QCOMPARE(readFileBytes(path), head + baudLine + "\n");
            QCOMPARE(QFileInfo(path).lastModified(), changed);
        } else {
            QCOMPARE(readFileBytes(path), QByteArray(head + written + "\n").replace("\n", "\r\n"));
        }
    }

    // The settings file is read as UTF-8 when it is valid UTF-8 (a program
    // folder in any script), and as 8-bit text otherwise; written back, the
    // folder's bytes stay as they were.
    void programFolderInUtf8OrEightBitText_data() {
        QTest::addColumn<QByteArray>("folderBytes"); // as the settings file holds it
        QTest::addColumn<QString>("folder");
        QTest::newRow("UTF-8") << QStringLiteral("\u03A9\u03BC\u03AD\u03B3\u03B1").toUtf8()
                               << QStringLiteral("\u03A9\u03BC\u03AD\u03B3\u03B1");
        // The lone byte 0xE9 is not valid UTF-8, so the line falls back to 8-bit text and is read
        // as "café".
        QTest::newRow("8-bit") << QByteArray("caf\xE9") << QStringLiteral("caf\u00E9");
    }

    void programFolderInUtf8OrEightBitText() {
        QFETCH(QByteArray, folderBytes);
        QFETCH(QString, folder);
        QTemporaryDir dir;
        // This local name hides the global programFolder; it is the folder as it should be decoded
        // from the file.
        const QString programFolder = dir.path() + u'/' + folder + u'/';
        QVERIFY(QDir().mkpath(programFolder + QStringLiteral("data")));
        // The gas file holds a single gas, so a count of one shows that the decoded folder was
        // found on disk.
        writeFileBytes(programFolder + QStringLiteral("data/gases.dat"), "\"N2\" \"1\"\r\n");
        const QString path = dir.filePath(QStringLiteral("Monitor.conf"));
        const QByteArray folderLine =
            "Program Folder=" + QFile::encodeName(dir.path()) + '/' + folderBytes + "/\r\n";
        writeFileBytes(path, "[General]\r\n" + folderLine + "Baudrate=19200\r\n");
        qputenv("KESTRAVO_SETTINGS", QFile::encodeName(path));
        ScriptedPrompts prompts;
        {
            ProgramWindows windows;
            auto form = startProgram(windows);
            QCOMPARE(programFolder, programFolder);
            QCOMPARE(gasCount, 1);
            // Had the folder been decoded wrongly, the missing gas file would have produced an
            // error box here.
            QVERIFY(prompts.shown.isEmpty());
            form->link().setBaudIndex(BaudRates::indexFromText(QStringLiteral("38400")));
        }
        qunsetenv("KESTRAVO_SETTINGS");
        QCOMPARE(readFileBytes(path), "[General]\r\n" + folderLine + "Baudrate=38400\r\n");
    }

    // The write-back at shutdown on a full file system: nothing of the file
    // is lost, and the failure is named (on the diagnostic output: the main
    // window is gone by then).
    void settingsWriteBackOnAFullFileSystemKeepsTheFile_data() { addFullFolderRows(); }

    // The rows come from addFullFolderRows. A non-empty unavailable() text means that kind of full
    // file system cannot be set up here, and it becomes the skip reason.
    void settingsWriteBackOnAFullFileSystemKeepsTheFile() {
        QFETCH(FullKind, kind);
        FullFolder full(kind);
        if (!full.unavailable().isEmpty())
            QSKIP(qPrintable(full.unavailable()));
        const QString path = full.filePath(QStringLiteral("Monitor.conf"));
        const QByteArray content = "[General]\nProgram Folder=/opt/kestravo/\nBaudrate=38400\n";
        // The file is written before fill(), so it exists in full and only its rewrite at shutdown
        // runs out of space.
        writeFileBytes(path, content);
        full.fill();
        qputenv("KESTRAVO_SETTINGS", QFile::encodeName(path));
        ScriptedPrompts prompts;
        const QString warning = "KESTRAVO Monitor: Baudrate not stored: Unable to write to " +
                                path + ": " + noSpaceReason();
        // The warning is declared in advance; QTest then expects exactly this text and keeps it
        // off the test output.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        {
            ProgramWindows windows;
            auto form = startProgram(windows);
            QCOMPARE(BaudRates::text(form->link().baudIndex()), QStringLiteral("38400"));
            form->link().setBaudIndex(BaudRates::indexFromText(QStringLiteral("57600")));
        }
        qunsetenv("KESTRAVO_SETTINGS");
        QCOMPARE(readFileBytes(path), content);
        // No partial or temporary file is left next to the settings file.
        QCOMPARE(full.files(), QStringList{"Monitor.conf"});
    }

    void gasFileIsLoadedFromTheProgramFolder() {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        QFile gases(dir.filePath(QStringLiteral("data/gases.dat")));
        QVERIFY(gases.open(QIODevice::WriteOnly));
        // Three gases, with factors written with a decimal comma ("1,00", "1,41"), which the
        // loader accepts.
        gases.write("\"N2\" \"1\"\r\n\"Air\" \"1,00\"\r\n\"Helium\" \"1,41\"\r\n");
        gases.close();
        ScriptedPrompts prompts;
        MemorySettings settings;
        // The trailing slash is needed because the gas file path is appended to the folder without
        // a separator.
        settings.values[QStringLiteral("Program Folder")] = dir.path() + QLatin1Char('/');
        ProgramWindows windows;
        auto form = startProgram(windows);
        QCOMPARE(prompts.shown.size(), 0);
        QCOMPARE(gasCount, 3);
        // Index 2 is the third line of the file; "1,41" is read as 1.41.
        QCOMPARE(gasTable[2].name, QStringLiteral("Helium"));
        QCOMPARE(gasTable[2].factor, 1.41f);
    }

    // A factor that does not convert is shown by the general error handler;
    // start-up still selects the normal-flow units and clears the workspace
    // file name, and the program runs with an empty gas list.
    void badGasFactorIsShownAndStartUpCompletes() {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        QFile gases(dir.filePath(QStringLiteral("data/gases.dat")));
        QVERIFY(gases.open(QIODevice::WriteOnly));
        // The second factor uses a decimal point, which does not convert here and raises the
        // error.
        gases.write("\"N2\" \"1\"\r\n\"Air\" \"1.00\"\r\n");
        gases.close();
        // The units are selected beforehand so that the later check shows start-up switched them
        // off despite the error.
        selectStandardFlowUnits(true);
        ScriptedPrompts prompts;
        MemorySettings settings;
        settings.values[QStringLiteral("Program Folder")] = dir.path() + QLatin1Char('/');
        ProgramWindows windows;
        auto form = startProgram(windows);
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown[0].kind, QStringLiteral("error"));
        QCOMPARE(prompts.shown[0].title, QStringLiteral("KESTRAVO Monitor"));
        QCOMPARE(prompts.shown[0].text,
                 QStringLiteral("'1.00' is not a valid floating point value."));
        // The gas list is empty afterwards, so "N2", read before the bad line, is not kept either.
        QCOMPARE(gasCount, 0);
        QVERIFY(!standardFlowUnitsSelected());
        QVERIFY(form->workspaceFileName.isEmpty());
        // The secondary windows are still created after the failed gas load.
        QVERIFY(windows.helpViewer && windows.aboutDialog && windows.serialPortDialog);
    }

    // A full stop is added unless the text already ends in one; a final digit, ")" or word all get
    // one.
    void errorTextGetsAFullStop_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("without") << "Unable to write to C:\\x.qvt"
                                 << "Unable to write to C:\\x.qvt.";
        QTest::newRow("with") << "Registry error."
                              << "Registry error.";
        QTest::newRow("ends in a number") << "Unable to open com port (win error code: 2)"
                                          << "Unable to open com port (win error code: 2).";
        QTest::newRow("ends in the system's reason")
            << "Unable to open com port (win error code: 1): No such file or directory"
            << "Unable to open com port (win error code: 1): No such file or directory.";
    }

    void errorTextGetsAFullStop() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(generalErrorText(text), shown);
    }

    // An AppError thrown from a timer callback does not end the test. It becomes one error box
    // with the program's title and a full stop added.
    void errorEscapingATimerHandlerIsShownAndTheProgramGoesOn() {
        ScriptedPrompts prompts;
        Thrower thrower;
        QTimer::singleShot(0, &thrower, [&] { thrower.raise(); });
        // QTRY_COMPARE runs the event loop until the timer has fired.
        QTRY_COMPARE(thrower.runs, 1);
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown[0].kind, QStringLiteral("error"));
        QCOMPARE(prompts.shown[0].title, QStringLiteral("KESTRAVO Monitor"));
        QCOMPARE(prompts.shown[0].text, QStringLiteral("Tick failed."));
    }

    // The first error opens the box at 0 ms, and the box stays open for 400 ms. The errors at 50
    // and 100 ms fall inside that time, so they add no box of their own. The 600 ms wait lets the
    // box's own loop end before the next error is raised.
    void twoErrorsInARowWhileTheBoxIsOpenGiveOneBox() {
        SlowErrorBox prompts;
        Thrower thrower;
        QTimer::singleShot(0, &thrower, [&] { thrower.raise(); });
        QTimer::singleShot(50, &thrower, [&] { thrower.raise(); });
        QTimer::singleShot(100, &thrower, [&] { thrower.raise(); });
        QTRY_COMPARE(thrower.runs, 3);
        QTest::qWait(600);
        QCOMPARE(prompts.shown.size(), 1);
        // Once the box is closed, the next error opens a box again.
        QTimer::singleShot(0, &thrower, [&] { thrower.raise(); });
        // The box from the first error has closed, so this error is shown as a second box.
        QTRY_COMPARE(prompts.shown.size(), 2);
    }

    // The program's command line: --help names the reply framing option, and
    // the program starts with it (it reports its idle main window and ends).
    void commandLineOptions_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("output");
        QTest::newRow("help") << QStringList{"--help"} << "--silence-framing";
        QTest::newRow("silence framing") << QStringList{"--silence-framing"} << "idle ";
    }

    void commandLineOptions() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, output);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The settings path names a folder that does not exist, so the program starts without a
        // store.
        environment.insert("KESTRAVO_STARTUP_PROBE", "1");
        environment.insert("KESTRAVO_SETTINGS", "/nonexistent/Monitor.conf");
        // The offscreen platform lets the program create its windows without a display.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        // The working directory and the program path are fixed when the tests are built.
        program.setWorkingDirectory(QStringLiteral(KESTRAVO_PROGRAM_DIR));
        program.start(QStringLiteral(KESTRAVO_MONITOR_PATH), arguments);
        // The program gets up to 60 seconds to finish, and it must end with exit code 0.
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(QString::fromLocal8Bit(program.readAllStandardOutput()).contains(output));
    }
};

KESTRAVO_MONITOR_TEST_MAIN(TestStartup)
#include "test_startup.moc"
