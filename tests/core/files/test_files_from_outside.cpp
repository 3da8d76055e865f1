// Files from outside, as a careless or hostile hand leaves them, in place of
// the gas file, a sequence file the operator loads or saves over, and the
// settings file: each case says what the operator sees and what the program
// made of the file, and shows that nothing in the file's folder changed.
// Every case runs under a hang guard: a read that blocks (a named pipe, an
// endless device) fails the test by time-out instead of hanging it.
#include "common/file_contents.h"
#include "common/hang_guard.h"
#include "common/scripted_prompts.h"
#include "common/sequence_steps.h"
#include "common/special_files.h"
#include "core/device/gas_table.h"
#include "core/files/sequence_file.h"
#include "core/support/app_error.h"
#include "core/support/machine_settings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Creates one file per data row that no reader should trust, at the place one of four readers
// uses, and runs that reader once under a hang guard. It then compares what the operator would see
// and what the reader produced with the row's expectations. makeThing builds the file from
// goodText and the Thing. readGasFile, loadSequence, saveSequence and useSettings each drive one
// reader and return a Seen. stateOf records the file's folder before and after the reader runs, so
// eachCase can check that the folder stayed as it was, or changed for the rows where a save is
// meant to happen. The slowest row is logged once all rows have run.
enum class Reader {
    GasFile,      // start-up: data/gases.dat under the program folder
    SequenceLoad, // the sequence dialog's Load
    SequenceSave, // the sequence dialog's Save, over a file that is there
    Settings,     // start-up reads the settings file, shutdown writes it back
};

// The kinds of file planted at the reader's path. eachCase_data decides which reader each kind is
// tried with.
enum class Thing {
    OversizedQuotedFactor, // a 5 MB quoted factor
    LongQuotedFactor,      // a quoted factor longer than any, in a file of normal size
    ManyGases,             // 150 entries, then a text without closing quote
    NamedPipe,
    EndlessDevice, // /dev/zero
    FullDevice,    // /dev/full
    Folder,
    CrOnly,
    ByteOrderMark,
    Utf16,            // UTF-16LE with its byte-order mark
    Utf16WithoutMark, // UTF-16BE, no byte-order mark
    Binary,           // a program's bytes
    OversizedText,    // INI text of 2 MB
    ReadOnlyFolder,   // a good file in a folder that takes no new file
};
} // namespace

Q_DECLARE_METATYPE(Reader)
Q_DECLARE_METATYPE(Thing)

namespace {
// A good file of each kind, LF line ends.
QByteArray goodText(Reader reader) {
    // Every text-based kind starts from this good text. A reader that copes with CR line ends or a
    // UTF-8 mark reads the same values, for example the two steps 0/60/250 and 1/120/1000.
    switch (reader) {
    case Reader::GasFile:
        return "\"N2\" \"1\"\n\"Air\" \"1,00\"\n";
    case Reader::SequenceLoad:
    case Reader::SequenceSave:
        return "[General]\nFile Version=1.0.0\nStep Count=2\n"
               "[Step0]\nStep Kind=0\nStep Period=60\nValue=250\n"
               "[Step1]\nStep Kind=1\nStep Period=120\nValue=1000\n";
    case Reader::Settings:
        // The settings rows expect to read this baud rate back as 'store, baud 38400'.
        return "; installed by the package\n[General]\nProgram Folder=/opt/kestravo/\n"
               "Baudrate=38400\n";
    }
    return {};
}

QByteArray utf16(const QByteArray& latin1, bool littleEndian) {
    // Pairs each byte with a zero byte: zero second for little-endian, zero first for big-endian.
    // This yields UTF-16 only for ASCII input, which every good text is.
    QByteArray out;
    for (char c : latin1) {
        if (littleEndian)
            out.append(c).append('\0');
        else
            out.append('\0').append(c);
    }
    return out;
}

// The bytes of an executable's start: NUL bytes, control characters and
// line feeds that a text reader would rewrite.
QByteArray binaryBytes() {
    QByteArray bytes = literalBytes("\x7f"
                                    "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3e\0");
    // 37 is odd, so i*37+11 modulo 256 runs through all 256 byte values once for every 256 steps
    // of i. The 512 bytes therefore hold each value, NUL and line feed included, twice.
    for (int i = 0; i < 512; ++i)
        bytes += char((i * 37 + 11) % 256);
    return bytes;
}

// Makes thing at path; false when the system does not let the test do so.
bool makeThing(Thing thing, Reader reader, const QString& path) {
    const QByteArray good = goodText(reader);
    QByteArray bytes;
    // The pipe, the devices and the folder are made and returned from directly; every other kind
    // falls through and writes its bytes to a regular file.
    switch (thing) {
    case Thing::NamedPipe:
        return makeNamedPipe(path);
    case Thing::EndlessDevice:
        return makeEndlessDevice(path, "/dev/zero");
    case Thing::FullDevice:
        return makeEndlessDevice(path, "/dev/full");
    case Thing::Folder:
        return QDir().mkpath(path);
    case Thing::OversizedQuotedFactor:
        // 5 MiB of digits puts the file past the 1 MiB limit that the gas reader reports.
        bytes = "\"N2\" \"" + QByteArray(5 * 1024 * 1024, '1') + "\"\n";
        break;
    case Thing::LongQuotedFactor:
        // 200 KiB keeps the file under 1 MiB, so the 100-character limit on one quoted text is
        // what stops the read. The row expects gases 0, so the good first entry is not kept
        // either.
        bytes = "\"N2\" \"1\"\n\"Ar\" \"1," + QByteArray(200 * 1024, '4') + "\"\n";
        break;
    case Thing::ManyGases:
        for (int n = 0; n < 150; ++n)
            bytes += "\"Gas " + QByteArray::number(n) + "\" \"1\"\n";
        // The row expects the gas reader to keep 100 of the 150 gases and to say nothing about the
        // unclosed last text.
        bytes += "\"never closed " + QByteArray(4096, 'x');
        break;
    case Thing::CrOnly:
        // Bare CR line ends, with no LF left.
        bytes = QByteArray(good).replace('\n', '\r');
        break;
    case Thing::ByteOrderMark:
        // A UTF-8 byte-order mark and CR LF line ends.
        bytes = "\xEF\xBB\xBF" + QByteArray(good).replace("\n", "\r\n");
        break;
    case Thing::Utf16:
        // FF FE is the little-endian byte-order mark.
        bytes = "\xFF\xFE" + utf16(QByteArray(good).replace("\n", "\r\n"), true);
        break;
    case Thing::Utf16WithoutMark:
        bytes = utf16(QByteArray(good).replace("\n", "\r\n"), false);
        break;
    case Thing::Binary:
        bytes = binaryBytes();
        break;
    case Thing::OversizedText:
        bytes = good;
        // Comment lines are appended until the text passes 2 MiB, twice the 1 MiB the readers
        // accept.
        while (bytes.size() <= 2 * 1024 * 1024)
            bytes += "; a comment line to make the file large\n";
        break;
    case Thing::ReadOnlyFolder:
        bytes = good;
        break;
    }
    QFile file(path);
    // If fewer bytes are stored than asked, that counts as failure, and eachCase skips the row.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    if (thing == Thing::ReadOnlyFolder)
        return QFile::setPermissions(QFileInfo(path).absolutePath(),
                                     QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return true;
}

// What can be seen of a file and its folder without reading anything that
// could block: the folder's entries with their kind, size and time of last
// change, and the bytes of each regular file.
QStringList stateOf(const QString& folder) {
    QStringList state;
    const QDir dir(folder);
    // Hidden and system entries are listed too, so any entry a reader leaves behind shows up as a
    // difference.
    for (const QFileInfo& entry : dir.entryInfoList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        QString line = entry.fileName() + u' ';
        if (entry.isSymLink())
            line += "link to " + entry.symLinkTarget() + u' ';
        // Anything that is neither folder nor file, such as the pipe or a device, is listed as
        // 'special'.
        line += entry.isDir() ? "folder" : entry.isFile() ? "file" : "special";
        line += QStringLiteral(" %1 bytes, changed %2")
                    .arg(entry.size())
                    .arg(entry.lastModified().toString(Qt::ISODateWithMs));
        // Only regular files that are not links are hashed, so the pipe and devices are never
        // read; size and change time cover them.
        if (entry.isFile() && !entry.isSymLink())
            line += " md5 " + QCryptographicHash::hash(readFileBytes(entry.filePath()),
                                                       QCryptographicHash::Md5)
                                  .toHex();
        state << line;
    }
    return state;
}

QString stepsText(const ControllerConfig& block) {
    QStringList steps;
    // sequenceLength gives how many steps are listed; each shows as kind/time/level.
    for (int i = 0; i < sequenceLength(block); ++i) {
        const SequenceStep s = block.step(i);
        steps << QStringLiteral("%1/%2/%3").arg(s.kind).arg(s.time).arg(s.level);
    }
    return "steps " + steps.join(u' ');
}

struct Seen {
    QString operatorSees; // "" when nothing is shown
    QString result;
};

Seen readGasFile(const QString& programFolder) {
    // ScriptedPrompts collects the prompts shown while it lives; their titles and texts follow any
    // error box in operatorSees.
    ScriptedPrompts prompts;
    Seen seen;
    try {
        loadGasTable(programFolder);
    } catch (const AppError& error) {
        seen.operatorSees = "error box: " + error.text();
    }
    for (const auto& shown : prompts.shown)
        seen.operatorSees += shown.title + ": " + shown.text;
    // gasCount is read whether or not loading threw, so a refused file shows as gases 0.
    seen.result = QStringLiteral("gases %1").arg(gasCount);
    return seen;
}

Seen loadSequence(const QString& path) {
    ControllerConfig block = ControllerConfig::defaultBlock();
    block.setStepCount(1);
    // Starting with the single step 1/7/7 means a refused load shows as 'steps 1/7/7', with the
    // block unchanged.
    block.setStep(0, step(1, 7, 7));
    Seen seen;
    try {
        // A load that went through but changed values is reported as the load warning.
        if (loadSequenceFile(path, block).changedAnything())
            seen.operatorSees = "load warning";
    } catch (const AppError& error) {
        seen.operatorSees = "error box: " + error.text();
    }
    seen.result = stepsText(block);
    return seen;
}

Seen saveSequence(const QString& path) {
    ControllerConfig block = ControllerConfig::defaultBlock();
    block.setStepCount(1);
    block.setStep(0, step(0, 500, 30));
    // The result stays 'saved' unless saveSequenceFile throws.
    Seen seen{{}, QStringLiteral("saved")};
    try {
        saveSequenceFile(path, block);
    } catch (const AppError& error) {
        seen.operatorSees = "error box: " + error.text();
        seen.result = QStringLiteral("not saved");
    }
    return seen;
}

// Start-up then shutdown with the baud rate changed, as the main window uses
// the store.
Seen useSettings(const QString& path) {
    // KESTRAVO_SETTINGS is set before the store is made, so the store uses the test's path. It is
    // cleared before returning, so no later row inherits it.
    qputenv("KESTRAVO_SETTINGS", QFile::encodeName(path));
    SystemMachineSettings store;
    Seen seen;
    if (const QString problem = store.problem(); !problem.isEmpty())
        seen.operatorSees = "error box: " + problem;
    // An existing store reports the baud rate it read. Every row then tries to write 57600 back,
    // as shutdown would.
    seen.result = store.exists() ? "store, baud " + store.value(QStringLiteral("Baudrate"))
                                 : QStringLiteral("no store");
    seen.result += store.write(QStringLiteral("Baudrate"), QStringLiteral("57600"))
                       ? QStringLiteral(", written back")
                       : QStringLiteral(", not written back");
    qunsetenv("KESTRAVO_SETTINGS");
    return seen;
}
} // namespace

class TestFilesFromOutside : public QObject {
    Q_OBJECT

    qint64 m_slowestMs = 0;
    QByteArray m_slowestCase;

private slots:
    void cleanupTestCase() {
        // Logs the slowest row and its time once all rows have run.
        qInfo("slowest case: %s, %lld ms", m_slowestCase.constData(),
              static_cast<long long>(m_slowestMs));
    }

    void eachCase_data() {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<Thing>("thing");
        QTest::addColumn<QString>("operatorSees"); // %1: the file's name
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("fileStays"); // false: the file is meant to change

        // %1 stands for the path; eachCase fills it in before comparing.
        const QString unableToRead = QStringLiteral("error box: Unable to read %1: ");
        const QString utf16Refused = unableToRead +
                                     "it is UTF-16 (Unicode) text, and the program reads 8-bit "
                                     "text only: save it as ANSI or UTF-8 text";
        // Gas file refusals carry their own prompt text before the reason.
        const QString gasRefused = QStringLiteral("Error !!!: File not found:%1\n");
        QTest::newRow("gas file: 5 MB quoted factor")
            << Reader::GasFile << Thing::OversizedQuotedFactor
            << gasRefused + "It is larger than 1 MiB, more than any such file holds."
            << "gases 0" << true;
        QTest::newRow("gas file: 200 KB quoted factor")
            << Reader::GasFile << Thing::LongQuotedFactor
            << "error box: '1,444444444444444444444444444444...' is longer than any gas name or "
               "factor (a quoted text of the gas file holds at most 100 characters)"
            << "gases 0" << true;
        // A long list with an unclosed text at its end still gives 100 gases and no message.
        QTest::newRow("gas file: 150 entries and a text never closed")
            << Reader::GasFile << Thing::ManyGases << ""
            << "gases 100" << true;
        QTest::newRow("gas file: named pipe")
            << Reader::GasFile << Thing::NamedPipe
            << gasRefused + "It is a named pipe (FIFO), not a file."
            << "gases 0" << true;
        QTest::newRow("gas file: /dev/zero")
            << Reader::GasFile << Thing::EndlessDevice << gasRefused + "It is a device, not a file."
            << "gases 0" << true;
        QTest::newRow("gas file: folder")
            << Reader::GasFile << Thing::Folder << gasRefused + "It is a folder, not a file."
            << "gases 0" << true;
        QTest::newRow("gas file: UTF-16")
            << Reader::GasFile << Thing::Utf16 << utf16Refused << "gases 0" << true;
        QTest::newRow("gas file: UTF-16 without byte-order mark")
            << Reader::GasFile << Thing::Utf16WithoutMark << utf16Refused << "gases 0" << true;

        // before is loadSequence's starting block, which a refused load leaves as it is; twoSteps
        // is the good sequence text read in full.
        const QString before = QStringLiteral("steps 1/7/7");
        const QString twoSteps = QStringLiteral("steps 0/60/250 1/120/1000");
        QTest::newRow("sequence load: named pipe")
            << Reader::SequenceLoad << Thing::NamedPipe
            << unableToRead + "it is a named pipe (FIFO), not a file" << before << true;
        QTest::newRow("sequence load: /dev/zero")
            << Reader::SequenceLoad << Thing::EndlessDevice
            << unableToRead + "it is a device, not a file" << before << true;
        QTest::newRow("sequence load: folder")
            << Reader::SequenceLoad << Thing::Folder << unableToRead + "it is a folder, not a file"
            << before << true;
        QTest::newRow("sequence load: 2 MB of text")
            << Reader::SequenceLoad << Thing::OversizedText
            << unableToRead + "it is larger than 1 MiB, more than any such file holds" << before
            << true;
        QTest::newRow("sequence load: UTF-16")
            << Reader::SequenceLoad << Thing::Utf16 << utf16Refused << before << true;
        QTest::newRow("sequence load: UTF-16 without byte-order mark")
            << Reader::SequenceLoad << Thing::Utf16WithoutMark << utf16Refused << before << true;
        // CR line ends and a UTF-8 mark are read as the good text, with no message.
        QTest::newRow("sequence load: CR line ends")
            << Reader::SequenceLoad << Thing::CrOnly << "" << twoSteps << true;
        QTest::newRow("sequence load: UTF-8 byte-order mark")
            << Reader::SequenceLoad << Thing::ByteOrderMark << "" << twoSteps << true;

        // A save over something that is not a regular file is refused with the same reasons a read
        // gives.
        QTest::newRow("sequence save over /dev/full") << Reader::SequenceSave << Thing::FullDevice
                                                      << unableToRead + "it is a device, not a file"
                                                      << "not saved" << true;
        QTest::newRow("sequence save over a named pipe")
            << Reader::SequenceSave << Thing::NamedPipe
            << unableToRead + "it is a named pipe (FIFO), not a file"
            << "not saved" << true;
        QTest::newRow("sequence save over a folder")
            << Reader::SequenceSave << Thing::Folder << unableToRead + "it is a folder, not a file"
            << "not saved" << true;
        QTest::newRow("sequence save over UTF-16")
            << Reader::SequenceSave << Thing::Utf16 << utf16Refused << "not saved" << true;
        QTest::newRow("sequence save in a read-only folder")
            << Reader::SequenceSave << Thing::ReadOnlyFolder
            << QStringLiteral("error box: Unable to write to %1: its folder is read-only")
            << "not saved" << true;
        // fileStays is false because the save rewrites the CR file, so the folder's state must
        // differ.
        QTest::newRow("sequence save over CR line ends")
            << Reader::SequenceSave << Thing::CrOnly << ""
            << "saved" << false;

        const QString noStore = QStringLiteral("no store, not written back");
        // A binary file is not taken as INI text. The store then counts as absent, and nothing is
        // written back.
        QTest::newRow("settings: binary file")
            << Reader::Settings << Thing::Binary
            << unableToRead + "it is not an INI file (line 1 is not a section, a key or a comment)"
            << noStore << true;
        QTest::newRow("settings: named pipe")
            << Reader::Settings << Thing::NamedPipe
            << unableToRead + "it is a named pipe (FIFO), not a file" << noStore << true;
        QTest::newRow("settings: /dev/zero")
            << Reader::Settings << Thing::EndlessDevice
            << unableToRead + "it is a device, not a file" << noStore << true;
        QTest::newRow("settings: folder")
            << Reader::Settings << Thing::Folder << unableToRead + "it is a folder, not a file"
            << noStore << true;
        QTest::newRow("settings: UTF-16")
            << Reader::Settings << Thing::Utf16 << utf16Refused << noStore << true;
        // In a read-only folder the settings are still read, but the new baud rate is not written
        // back, and no message is shown.
        QTest::newRow("settings: read-only folder")
            << Reader::Settings << Thing::ReadOnlyFolder << ""
            << "store, baud 38400, not written back" << true;
        // The file is read with these line ends or this mark, and the new baud rate is written, so
        // the folder's state changes.
        QTest::newRow("settings: CR line ends") << Reader::Settings << Thing::CrOnly << ""
                                                << "store, baud 38400, written back" << false;
        QTest::newRow("settings: UTF-8 byte-order mark")
            << Reader::Settings << Thing::ByteOrderMark << ""
            << "store, baud 38400, written back" << false;
    }

    void eachCase() {
        QFETCH(Reader, reader);
        QFETCH(Thing, thing);
        QFETCH(QString, operatorSees);
        QFETCH(QString, result);
        QFETCH(bool, fileStays);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("files"));
        QVERIFY(QDir().mkpath(folder));
        // The gas file sits under data/ in folder, which readGasFile is given as the program
        // folder.
        const QString name = reader == Reader::GasFile    ? QStringLiteral("data/gases.dat")
                             : reader == Reader::Settings ? QStringLiteral("Monitor.conf")
                                                          : QStringLiteral("sequence.psf");
        const QString path = folder + u'/' + name;
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        // The row is skipped when the system refuses to make the file, for example a device node
        // made without the rights.
        if (!makeThing(thing, reader, path))
            QSKIP("the system does not let the test make this file");
        const QString fileFolder = QFileInfo(path).absolutePath();
        // The before state is taken after the file is made, so only what the reader does can
        // differ.
        const QStringList before = stateOf(fileFolder);

        Seen seen;
        {
            // Root's rights past the permissions are set aside, as for an
            // operator: a read-only folder is one for the program too.
            FilePermissionsApply permissions;
            // The guard is named after the row, so a row that blocks is identified when the guard
            // fails the test.
            const HangGuard guard(QTest::currentDataTag(), std::chrono::seconds(20));
            switch (reader) {
            case Reader::GasFile:
                seen = readGasFile(folder + u'/');
                break;
            case Reader::SequenceLoad:
                seen = loadSequence(path);
                break;
            case Reader::SequenceSave:
                seen = saveSequence(path);
                break;
            case Reader::Settings:
                seen = useSettings(path);
                break;
            }
            // With >=, a later row with an equal time replaces the earlier one.
            if (guard.elapsedMs() >= m_slowestMs) {
                m_slowestMs = guard.elapsedMs();
                m_slowestCase = QTest::currentDataTag();
            }
            qInfo("%lld ms", static_cast<long long>(guard.elapsedMs()));
        }
        // The after state is taken while a read-only folder is still read-only.
        const QStringList after = stateOf(fileFolder);
        if (thing == Thing::ReadOnlyFolder)
            QVERIFY(QFile::setPermissions(fileFolder, QFileDevice::ReadOwner |
                                                          QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner));

        QCOMPARE(seen.operatorSees,
                 operatorSees.contains(u'%') ? operatorSees.arg(path) : operatorSees);
        QCOMPARE(seen.result, result);
        // Rows meant to save need only some difference; the new bytes are not checked here.
        if (fileStays)
            QCOMPARE(after, before);
        else
            QCOMPARE_NE(after, before);
    }
};

QTEST_GUILESS_MAIN(TestFilesFromOutside)
#include "test_files_from_outside.moc"
