// The INI file layer: profile semantics, in-place writing, safe saving.
#include "common/file_contents.h"
#include "core/support/file_read_error.h"
#include "core/support/file_write_error.h"
#include "core/support/ini_file.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// A file as people leave them: comments, blank lines, odd spacing and case,
// a key before any section, a section the program does not know.
const QByteArray HandEdited = "; written by hand\r\n"
                              "orphan=1\r\n"
                              "[General]\r\n"
                              "  File Version = 1.0.0  \r\n"
                              "step count=2\r\n"
                              "\r\n"
                              "[ Step0 ]\r\n"
                              "Step Kind=0\r\n"
                              ";Value=77\r\n"
                              "VALUE\t=\t250\r\n"
                              "Value=999\r\n"
                              "\r\n"
                              "[Notes]\r\n"
                              "Operator=J. Doe\r\n";
} // namespace

// Qt Test fixture: each private slot is one test, and a slot ending in _data supplies the rows
// that QFETCH pulls into the slot of the same name without the suffix.
class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    // Each row names a section and key as a caller would spell them and the text expected from
    // HandEdited. The rows show that names match regardless of case and of blanks inside the
    // brackets, that blanks and tabs around keys and values are dropped, and that comment lines
    // and keys of other sections are never found.
    void reads_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // "<missing>" when not there
        QTest::newRow("blanks around key and value") << "General"
                                                     << "File Version"
                                                     << "1.0.0";
        QTest::newRow("key in other case") << "GENERAL"
                                           << "Step Count"
                                           << "2";
        QTest::newRow("section with blanks inside brackets") << "step0"
                                                             << "Step Kind"
                                                             << "0";
        // HandEdited has VALUE=250 and later Value=999 in Step0; the first one is read, so 250 and
        // not 999.
        QTest::newRow("tabs around, first of two keys") << "Step0"
                                                        << "Value"
                                                        << "250";
        QTest::newRow("comment is no key") << "Step0"
                                           << ";Value"
                                           << "<missing>";
        // The orphan=1 line comes before any header, and even an empty section name does not reach
        // it.
        QTest::newRow("key before any section") << ""
                                                << "orphan"
                                                << "<missing>";
        QTest::newRow("key of another section") << "General"
                                                << "Operator"
                                                << "<missing>";
        QTest::newRow("value with blank inside") << "notes"
                                                 << "operator"
                                                 << "J. Doe";
        QTest::newRow("missing section") << "Step1"
                                         << "Value"
                                         << "<missing>";
    }

    void reads() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const IniFile ini = IniFile::fromBytes(HandEdited);
        // The "<missing>" default comes back only when the key is absent, so it also tells
        // valueExists what to answer in the next check.
        QCOMPARE(ini.readString(section, key, "<missing>"), value);
        QCOMPARE(ini.valueExists(section, key), value != "<missing>");
    }

    // LF, CR LF and a lone CR each end a line, and toBytes writes every line with CR LF, including
    // a last line that had no line end.
    void lineEndsOfAnyKindRead_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("LF and CR LF, no end at the end")
            << QByteArray("[A]\nx=1\r\ny=2") << QByteArray("[A]\r\nx=1\r\ny=2\r\n");
        QTest::newRow("lone CR") << QByteArray("[A]\rx=1\ry=2\r")
                                 << QByteArray("[A]\r\nx=1\r\ny=2\r\n");
        QTest::newRow("all three mixed")
            << QByteArray("[A]\rx=1\r\ny=2\n") << QByteArray("[A]\r\nx=1\r\ny=2\r\n");
        // An LF followed by a CR is not taken as one pair: the LF ends a line and the CR ends an
        // empty one, so each LF CR becomes a blank line when saved.
        QTest::newRow("LF CR is two line ends")
            << QByteArray("[A]\n\rx=1\n\ry=2") << QByteArray("[A]\r\n\r\nx=1\r\n\r\ny=2\r\n");
    }

    void lineEndsOfAnyKindRead() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, saved);
        const IniFile ini = IniFile::fromBytes(bytes);
        QCOMPARE(ini.readString("a", "x"), QString("1"));
        QCOMPARE(ini.readString("a", "y"), QString("2"));
        QCOMPARE(ini.toBytes(), saved);
    }

    // The mark is not part of the first line, so the first section is found;
    // it is saved again in front of the text.
    void utf8ByteOrderMarkIsSkippedAndKept() {
        // The first three bytes are the UTF-8 mark in front of [General].
        const QByteArray bytes = "\xEF\xBB\xBF[General]\r\nStep Count=2\r\n";
        IniFile ini = IniFile::fromBytes(bytes);
        QCOMPARE(ini.readInteger("General", "Step Count", -1), 2);
        // Unchanged, the text saves byte for byte, mark included.
        QCOMPARE(ini.toBytes(), bytes);
        ini.writeInteger("General", "Step Count", 3);
        // A write replaces only the key line, and the mark stays in front.
        QCOMPARE(ini.toBytes(), QByteArray("\xEF\xBB\xBF[General]\r\nStep Count=3\r\n"));
        QVERIFY(IniFile::textProblem(bytes).isEmpty());
    }

    // 8-bit text unless UTF-8 is asked for and every byte after the mark is
    // valid UTF-8; either way a value written keeps every other byte.
    void textIsUtf8OnlyWhenAskedAndValid_data() {
        // A folder path whose Greek letters take two UTF-8 bytes each, so reading it as 8-bit text
        // gives one character per byte.
        QTest::addColumn<QByteArray>("value"); // the bytes of "Program Folder"
        QTest::addColumn<bool>("utf8Asked");
        QTest::addColumn<QString>("read");
        const QByteArray omega =
            QStringLiteral("/home/lab/\u03A9\u03BC\u03AD\u03B3\u03B1/").toUtf8();
        QTest::newRow("UTF-8, read as 8-bit") << omega << false << QString::fromLatin1(omega);
        QTest::newRow("UTF-8, read as UTF-8")
            << omega << true << QStringLiteral("/home/lab/\u03A9\u03BC\u03AD\u03B3\u03B1/");
        // Byte E9 alone is not valid UTF-8, so the text falls back to 8-bit even though UTF-8 was
        // asked for and reads as e with acute.
        QTest::newRow("8-bit, UTF-8 asked")
            << QByteArray("/opt/caf\xE9/") << true << QStringLiteral("/opt/caf\u00E9/");
        // One invalid byte is enough for the whole text to be read as 8-bit, including the valid
        // Greek bytes before it.
        QTest::newRow("UTF-8 with one stray 8-bit byte, UTF-8 asked")
            << omega + "\xE9" << true << QString::fromLatin1(omega + "\xE9");
    }

    void textIsUtf8OnlyWhenAskedAndValid() {
        QFETCH(QByteArray, value);
        QFETCH(bool, utf8Asked);
        QFETCH(QString, read);
        // Each row runs once without the mark and once with it, so the mark does not decide how
        // the text is read.
        for (const QByteArray& mark : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
            const QByteArray bytes = mark + "[General]\r\nProgram Folder=" + value + "\r\n";
            IniFile ini = IniFile::fromBytes(bytes, utf8Asked ? IniFile::Text::Utf8WhenValid
                                                              : IniFile::Text::EightBit);
            QCOMPARE(ini.readString("General", "Program Folder"), read);
            ini.writeString("General", "Baudrate", "38400");
            // The new key is appended after the last line of General, and every earlier byte, the
            // value included, is saved as it came in.
            QCOMPARE(ini.toBytes(), bytes + "Baudrate=38400\r\n");
        }
    }

    // The UTF-16 forms are built by pairing each ASCII byte with a NUL, low byte first for
    // little-endian and high byte first for big-endian. They are named as UTF-16 with or without a
    // leading mark.
    void utf16TextIsNamed_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf16");
        const QByteArray text = "[General]\r\nStep Count=2\r\n";
        QByteArray little, big;
        for (char c : text) {
            little.append(c).append('\0');
            big.append('\0').append(c);
        }
        QTest::newRow("little-endian with mark") << "\xFF\xFE" + little << true;
        QTest::newRow("big-endian with mark") << "\xFE\xFF" + big << true;
        QTest::newRow("little-endian without mark") << little << true;
        QTest::newRow("big-endian without mark") << big << true;
        QTest::newRow("8-bit text") << text << false;
        // One NUL inside 8-bit text, or a lone NUL, is not enough to call the text UTF-16.
        QTest::newRow("8-bit text with a NUL in a value")
            << literalBytes("[General]\r\nGas Name=N\0 2\r\n") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("one NUL") << QByteArray(1, '\0') << false;
    }

    void utf16TextIsNamed() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf16);
        QCOMPARE(IniFile::textProblem(bytes).contains("UTF-16"), utf16);
    }

    // 0 means no foreign line; otherwise lines count from 1. Comment lines starting with ; or #,
    // blank lines and lines of only whitespace are not foreign. A line with no = or one holding a
    // control byte such as NUL or ESC is foreign.
    void firstForeignLine_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("line");
        QTest::newRow("hand-edited INI file") << HandEdited << 0;
        QTest::newRow("hash comment and blanks")
            << QByteArray("# settings\r\n\t\r\n[General]\r\nBaudrate=19200\r\n") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("text line") << QByteArray("[General]\r\nBaudrate 19200\r\n") << 2;
        QTest::newRow("NUL in a key line")
            << literalBytes("[General]\r\nBaudrate=19\0 200\r\n") << 2;
        QTest::newRow("escape character") << QByteArray("\x1b[0m[General]\r\n") << 1;
    }

    void firstForeignLine() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        QCOMPARE(IniFile::fromBytes(bytes).firstForeignLine(), line);
    }

    // Only a whole decimal integer within 32 bits, with optional blanks around it and one optional
    // sign, is read. Fractions, exponents, hex, inner blanks, trailing letters, overflow and a
    // superscript digit all give the -99 default.
    void readInteger_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "250" << 250;
        QTest::newRow("blanks around") << "  42 " << 42;
        QTest::newRow("plus") << "+7" << 7;
        QTest::newRow("minus") << "-1" << -1;
        QTest::newRow("leading zeros") << "007" << 7;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        // Written as a long long literal cast to int, because 2147483648 as a plain int literal
        // does not fit.
        QTest::newRow("smallest") << "-2147483648" << int(-2147483648LL);
        QTest::newRow("too large") << "2147483648" << -99;
        QTest::newRow("far too large") << "99999999999999999999999" << -99;
        QTest::newRow("fraction") << "50.5" << -99;
        QTest::newRow("comma fraction") << "50,5" << -99;
        QTest::newRow("exponent") << "1e3" << -99;
        QTest::newRow("hex") << "0x10" << -99;
        QTest::newRow("trailing letter") << "12a" << -99;
        QTest::newRow("blank inside") << "1 2" << -99;
        QTest::newRow("sign only") << "-" << -99;
        QTest::newRow("empty") << "" << -99;
        QTest::newRow("superscript digit") << QString::fromLatin1("\xB2") << -99;
    }

    void readInteger() {
        QFETCH(QString, text);
        QFETCH(int, value);
        IniFile ini;
        // Written as S/K and read back as s/k, so every row also checks that names match
        // regardless of case.
        ini.writeString("S", "K", text);
        QCOMPARE(ini.readInteger("s", "k", -99), value);
        QCOMPARE(ini.readInteger("s", "missing", -99), -99);
    }

    // A replaced key line is rewritten as the name spelled as in the write call, then =, then the
    // value. Its old spacing and tabs are gone, while the duplicate Value=999 and every other line
    // stay byte for byte.
    void replacingKeepsEveryOtherLine() {
        IniFile ini = IniFile::fromBytes(HandEdited);
        ini.writeInteger("general", "STEP COUNT", 3);
        ini.writeString("Step0", "Value", "500");
        QByteArray expected = HandEdited;
        expected.replace("step count=2", "STEP COUNT=3");
        expected.replace("VALUE\t=\t250", "Value=500");
        QCOMPARE(ini.toBytes(), expected);
    }

    // A new key goes after the last key line of its section, which puts it before the blank line
    // that separates Step0 from Notes, not after it.
    void newKeyGoesAtTheEndOfItsSection() {
        IniFile ini = IniFile::fromBytes(HandEdited);
        ini.writeString("Step0", "Step Period", "60");
        QByteArray expected = HandEdited;
        expected.replace("Value=999\r\n", "Value=999\r\nStep Period=60\r\n");
        QCOMPARE(ini.toBytes(), expected);
        // The last section of the file: after its last line.
        ini.writeString("NOTES", "Shift", "night");
        QVERIFY(ini.toBytes().endsWith("Operator=J. Doe\r\nShift=night\r\n"));
    }

    // An unknown section is appended at the end of the file with its header spelled as given, and
    // later keys for it follow in write order.
    void newSectionGoesAtTheEnd() {
        IniFile ini = IniFile::fromBytes(HandEdited);
        ini.writeInteger("Step1", "Step Kind", 1);
        ini.writeInteger("Step1", "Value", 1000);
        QCOMPARE(ini.toBytes(), HandEdited + "[Step1]\r\nStep Kind=1\r\nValue=1000\r\n");
    }

    void textWithLineBreaksCannotAddLines() {
        IniFile ini;
        ini.writeString("Controller0", "Gas Name",
                        QString::fromLatin1("N2\r\n[General]\r\nStep Count=20\0x", 30));
        ini.writeString("Controller0", "Window Top", "0");
        const QByteArray bytes = ini.toBytes();
        // CR, LF and NUL in a value are each turned into a blank. The file therefore keeps exactly
        // three lines: the header, Gas Name and Window Top, and the text can add no [General]
        // section.
        QCOMPARE(bytes.count("\r\n"), 3);
        QCOMPARE(bytes.count('\n'), 3);
        QVERIFY(!bytes.contains('\0'));
        QVERIFY(!ini.sectionExists("General"));
        QCOMPARE(ini.readString("Controller0", "Gas Name"),
                 QString("N2  [General]  Step Count=20 x"));
        QCOMPARE(ini.readString("controller0", "window top"), QString("0"));
    }

    // The raw line holds every byte from 1 to 255 except CR and LF. An unedited file must save
    // unchanged, and the value read from it must survive a write and a read as the same Latin-1
    // text.
    void everyByteSurvives() {
        QByteArray line = "raw=";
        for (int b = 1; b < 256; ++b) {
            if (b != '\r' && b != '\n')
                line += char(b);
        }
        const QByteArray file = "[Bytes]\r\n" + line + "\r\n";
        IniFile ini = IniFile::fromBytes(file);
        QCOMPARE(ini.toBytes(), file);
        // A value read and written back is the same bytes.
        const QString value = ini.readString("bytes", "raw");
        ini.writeString("Bytes", "copy", value);
        QCOMPARE(ini.readString("Bytes", "copy"), value);
        // mid(4) skips "raw=", so the value is the exact bytes after the =.
        QCOMPARE(value.toLatin1(), line.mid(4));
    }

    // A path that does not exist gives an empty file without an exception, and reads return their
    // defaults.
    void missingFileReadsEmpty() {
        QTemporaryDir dir;
        const IniFile missing(dir.filePath("none.psf"));
        QCOMPARE(missing.toBytes(), QByteArray());
        QCOMPARE(missing.readInteger("General", "Step Count", 0), 0);
    }

    // A file that is there but cannot be taken as an INI file is never read
    // as an empty one (the other kinds: tests/core/files/test_files_from_outside).
    void refusedFileRaises_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // empty: the name is a folder
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder") << "folder.psf" << QByteArray() << "it is a folder, not a file";
        // MaxFileBytes + 1 bytes is one over the bound and is refused; the reason text states the
        // bound as 1 MiB.
        QTest::newRow("one byte beyond the bound")
            << "large.psf" << QByteArray(IniFile::MaxFileBytes + 1, ';')
            << "it is larger than 1 MiB, more than any such file holds";
        // The reason is taken from textProblem on the mark alone, so the UTF-16 message must not
        // depend on what follows the mark.
        QTest::newRow("UTF-16") << "utf16.psf" << literalBytes("\xFF\xFE[\0A\0]\0")
                                << IniFile::textProblem("\xFF\xFE");
    }

    void refusedFileRaises() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // An empty bytes column means a folder of that name is made in place of a file.
        if (bytes.isEmpty())
            QVERIFY(QDir(dir.path()).mkdir(name));
        else
            writeFileBytes(path, bytes);
        try {
            IniFile ini(path);
            QFAIL("a refused file was read");
        } catch (const FileReadError& e) {
            // The error text is "Unable to read <path>: " followed by the reason, and reason()
            // returns that reason on its own.
            QCOMPARE(e.text(), "Unable to read " + path + ": " + reason);
            QCOMPARE(e.reason(), reason);
        }
    }

    void fileAtTheBoundIsRead() {
        QTemporaryDir dir;
        const QString path = dir.filePath("full.psf");
        QByteArray bytes = "[General]\r\nStep Count=4\r\n";
        // The padding is a ; comment with no line end that brings the file to exactly
        // MaxFileBytes, the largest size still read.
        bytes += QByteArray(IniFile::MaxFileBytes - bytes.size(), ';');
        writeFileBytes(path, bytes);
        QCOMPARE(IniFile(path).readInteger("General", "Step Count", 0), 4);
    }

    void saveWritesCrLfAndReplacesTheFile() {
        QTemporaryDir dir;
        const QString name = dir.filePath("a.ini");
        writeFileBytes(name, "[General]\nkeep=me\nx=1\n");
        IniFile ini(name);
        ini.writeInteger("General", "x", 2);
        ini.save();
        // Saving rewrites every LF-only line with CR LF and keeps the untouched key.
        QCOMPARE(readFileBytes(name), QByteArray("[General]\r\nkeep=me\r\nx=2\r\n"));
        // Nothing else is left behind in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.ini"});
        // A new file is created.
        IniFile fresh(dir.filePath("b.ini"));
        fresh.writeString("General", "File Version", "1.0.0");
        fresh.save();
        QCOMPARE(readFileBytes(dir.filePath("b.ini")),
                 QByteArray("[General]\r\nFile Version=1.0.0\r\n"));
    }

    void unwritableFileRaisesAndKeepsTheOldFile() {
        QTemporaryDir dir;
        const QString name = dir.filePath("locked.qvt");
        const QByteArray old = "[General]\nProject Version=1.0.0\n";
        writeFileBytes(name, old);
        // Owner and group may only read, so save has to fail without touching the old contents.
        QVERIFY(QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        IniFile ini(name);
        ini.writeString("General", "Project Version", "2");
        try {
            ini.save();
            QFAIL("save of a read-only file did not raise");
        } catch (const FileWriteError& e) {
            // The reason given for a write-protected file is "it is read-only".
            QCOMPARE(e.text(), "Unable to write to " + name + ": it is read-only");
        }
        QCOMPARE(readFileBytes(name), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"locked.qvt"});
    }

    void readOnlyFolderRaisesAndKeepsTheOldFile() {
        QTemporaryDir dir;
        const QString name = dir.filePath("kept.qvt");
        const QByteArray old = "[General]\nProject Version=1.0.0\n";
        writeFileBytes(name, old);
        const QFileDevice::Permissions before = QFile::permissions(dir.path());
        // With only read and search rights on the folder, no file can be created in it. Both
        // replacing kept.qvt and creating new.qvt must therefore throw FileWriteError.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        IniFile ini(name);
        ini.writeString("General", "Project Version", "2");
        QVERIFY_THROWS_EXCEPTION(FileWriteError, ini.save());
        IniFile fresh(dir.filePath("new.qvt"));
        fresh.writeString("General", "Project Version", "2");
        QVERIFY_THROWS_EXCEPTION(FileWriteError, fresh.save());
        // The old permissions come back before the checks, so the folder can be listed and
        // QTemporaryDir can remove it afterwards.
        QVERIFY(QFile::setPermissions(dir.path(), before));
        QCOMPARE(readFileBytes(name), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.qvt"});
    }

    void unreachableFolderRaises() {
        QTemporaryDir dir;
        const QString name = dir.filePath("no such folder/seq.psf");
        IniFile ini(name);
        ini.writeInteger("General", "Step Count", 0);
        // save does not create a missing parent folder; it throws FileWriteError.
        QVERIFY_THROWS_EXCEPTION(FileWriteError, ini.save());
        // A folder in place of the file is refused when it is read.
        QVERIFY_THROWS_EXCEPTION(FileReadError, IniFile{dir.path()});
        // A failed read leaves the folder in place.
        QVERIFY(QFileInfo(dir.path()).isDir());
    }
};

// Runs the slots with no GUI application object; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestIniFile)
#include "test_ini_file.moc"
