// Replacing a file whole (writeWholeFile), which every save of the program
// uses: a full file system (a real tmpfs, and the seam where mounting is not
// allowed) leaves the old file exactly as it was and says why; the new file
// keeps the old one's permissions and links; what is no file is never
// replaced; a save killed before its end leaves a temporary file that the
// next save removes, while the one of a save still running is left alone.
#include "common/file_contents.h"
#include "common/full_file_system.h"
#include "common/special_files.h"
#include "core/support/file_write_error.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

namespace {
const QString TemporaryMark = QStringLiteral(".kestravo-save-");

// As a save of another run of the program: the test starts this executable
// again with one of these as its first argument, the file and the text.
const char* const SaveThenDie = "--save-then-die";
const char* const SaveWhenTold = "--save-when-told";

// Writes all the bytes, then the process is killed before the temporary
// file takes the file's place.
class DyingWrites : public FileSystemWrites {
public:
    bool write(QFile& file, QByteArrayView bytes, QString& reason) override {
        if (FileSystemWrites::write(file, bytes, reason))
            std::raise(SIGKILL);
        return false;
    }
};

// Writes all the bytes, says "written" and goes on when a line comes.
class WaitingWrites : public FileSystemWrites {
public:
    bool write(QFile& file, QByteArrayView bytes, QString& reason) override {
        if (!FileSystemWrites::write(file, bytes, reason))
            return false;
        std::cout << "written" << std::endl;
        std::string line;
        std::getline(std::cin, line);
        return true;
    }
};

int runChildSave(const char* mode, const char* fileName, const char* text) {
    DyingWrites dying;
    WaitingWrites waiting;
    setFileSystemWrites(std::string(mode) == SaveThenDie ? static_cast<FileSystemWrites*>(&dying)
                                                         : &waiting);
    try {
        writeWholeFile(QString::fromLocal8Bit(fileName), QByteArray(text));
    } catch (const FileWriteError& error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
    return 0;
}

struct ChildSave {
    QProcess process;

    ChildSave(const char* mode, const QString& fileName, const QByteArray& text) {
        process.start(QCoreApplication::applicationFilePath(),
                      {QString::fromLatin1(mode), fileName, QString::fromLatin1(text)});
    }
    ~ChildSave() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

QString saveError(const QString& fileName, const QByteArray& bytes) {
    try {
        writeWholeFile(fileName, bytes);
    } catch (const FileWriteError& error) {
        return error.text();
    }
    return {};
}

} // namespace

class TestFileReplace : public QObject {
    Q_OBJECT

private slots:
    // A small file goes to the system in one write, at the flush; a large
    // one in several, of which the system may take a part.
    void fullFileSystemKeepsTheOldFile_data() {
        QTest::addColumn<FullKind>("kind");
        QTest::addColumn<qint64>("room");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("oldFile");
        for (FullKind kind : {FullKind::Tmpfs, FullKind::Seam}) {
            const char* name = kind == FullKind::Tmpfs ? "tmpfs" : "seam";
            QTest::addRow("%s: no room, small file", name) << kind << qint64(0) << 1256 << true;
            QTest::addRow("%s: no room, large file", name) << kind << qint64(0) << 65536 << true;
            QTest::addRow("%s: room for a part", name) << kind << qint64(8192) << 65536 << true;
            QTest::addRow("%s: new file", name) << kind << qint64(0) << 1256 << false;
        }
    }

    void fullFileSystemKeepsTheOldFile() {
        QFETCH(FullKind, kind);
        QFETCH(qint64, room);
        QFETCH(int, size);
        QFETCH(bool, oldFile);
        FullFolder folder(kind);
        if (!folder.unavailable().isEmpty())
            QSKIP(qPrintable(folder.unavailable()));
        const QString name = folder.filePath(QStringLiteral("kept.csv"));
        const QByteArray old = "time;value\r\n1;2\r\n";
        if (oldFile)
            writeFileBytes(name, old);
        folder.fill(room);

        QCOMPARE(saveError(name, QByteArray(size, 'x')),
                 "Unable to write to " + name + ": " + noSpaceReason());
        QCOMPARE(folder.files(), oldFile ? QStringList{"kept.csv"} : QStringList());
        if (oldFile)
            QCOMPARE(readFileBytes(name), old);
    }

    void newFileKeepsPermissionsAndLinks() {
        QTemporaryDir dir;
        // A file of the operator's, readable by the group only.
        const QString kept = dir.filePath(QStringLiteral("kept.qvt"));
        writeFileBytes(kept, "old");
        const QFileDevice::Permissions groupOnly =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(kept, groupOnly));
        writeWholeFile(kept, "new");
        QCOMPARE(readFileBytes(kept), QByteArray("new"));
        const QFileDevice::Permissions seenByThisUser =
            QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
        QCOMPARE(QFile::permissions(kept) & ~seenByThisUser, groupOnly);

        // A link stays a link; the file it leads to is replaced.
        const QString target = dir.filePath(QStringLiteral("target.psf"));
        const QString link = dir.filePath(QStringLiteral("link.psf"));
        writeFileBytes(target, "old");
        QVERIFY(QFile::link(target, link));
        writeWholeFile(link, "through the link");
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readFileBytes(target), QByteArray("through the link"));

        // A new file gets the permissions any new file gets.
        const QString made = dir.filePath(QStringLiteral("made.txt"));
        writeFileBytes(made, "");
        const QString fresh = dir.filePath(QStringLiteral("fresh.txt"));
        writeWholeFile(fresh, "fresh");
        QCOMPARE(QFile::permissions(fresh), QFile::permissions(made));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 (QStringList{"fresh.txt", "kept.qvt", "link.psf", "made.txt", "target.psf"}));
    }

    void whatIsNoFileIsNeverReplaced_data() {
        QTest::addColumn<QString>("thing");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder") << "folder"
                                << "it is a folder, not a file";
        QTest::newRow("named pipe") << "pipe"
                                    << "it is a named pipe (FIFO), not a file";
        QTest::newRow("device") << "device"
                                << "it is a device, not a file";
        QTest::newRow("read-only file") << "read-only file"
                                        << "it is read-only";
        QTest::newRow("read-only folder") << "read-only folder"
                                          << "its folder is read-only";
    }

    void whatIsNoFileIsNeverReplaced() {
        QFETCH(QString, thing);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("thing"));
        if (thing == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(name));
        else if (thing == QLatin1String("pipe"))
            QVERIFY(makeNamedPipe(name));
        else if (thing == QLatin1String("device")) {
            if (!makeEndlessDevice(name, "/dev/full"))
                QSKIP("no /dev/full here");
        } else {
            writeFileBytes(name, "old");
            QVERIFY(
                QFile::setPermissions(thing == QLatin1String("read-only file") ? name : dir.path(),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        const QFileInfo before(name);
        const QString error = saveError(name, "new");
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        QCOMPARE(error, "Unable to write to " + name + ": " + reason);
        const QFileInfo after(name);
        QCOMPARE(after.isFile(), before.isFile());
        QCOMPARE(after.isDir(), before.isDir());
        QCOMPARE(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"thing"});
        if (before.isFile())
            QCOMPARE(readFileBytes(name), QByteArray("old"));
    }

    // A save killed after it wrote the whole temporary file and before that
    // file took the old one's place: the old file is whole, the temporary
    // file is left, and the next save removes it.
    void killedSaveLeavesATemporaryTheNextSaveRemoves() {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("kept.qvt"));
        writeFileBytes(name, "old");
        {
            ChildSave child(SaveThenDie, name, "from the killed save");
            QVERIFY(child.process.waitForFinished(20000));
            QCOMPARE(child.process.exitStatus(), QProcess::CrashExit);
        }
        QCOMPARE(readFileBytes(name), QByteArray("old"));
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left.size(), 2);
        QVERIFY2(left[1].startsWith("kept.qvt" + TemporaryMark), qPrintable(left[1]));
        QCOMPARE(readFileBytes(dir.filePath(left[1])), QByteArray("from the killed save"));

        // A file of the operator's named like one is not touched.
        const QString operatorsFile = dir.filePath("kept.qvt" + TemporaryMark + "notes.txt");
        writeFileBytes(operatorsFile, "mine");
        writeWholeFile(name, "new");
        QCOMPARE(readFileBytes(name), QByteArray("new"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"kept.qvt", QFileInfo(operatorsFile).fileName()}));
    }

    // Two saves of the same file at once (two runs of the program): the
    // second does not take the first one's temporary file for a left-behind
    // one, and each save is whole.
    void temporaryOfARunningSaveIsLeftAlone() {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("kept.qvt"));
        writeFileBytes(name, "old");
        ChildSave child(SaveWhenTold, name, "from the other run");
        QVERIFY(child.process.waitForReadyRead(20000));
        QCOMPARE(child.process.readLine().trimmed(), QByteArray("written"));

        writeWholeFile(name, "from this run");
        QCOMPARE(readFileBytes(name), QByteArray("from this run"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

        child.process.write("go\n");
        QVERIFY(child.process.waitForFinished(20000));
        QCOMPARE(child.process.exitCode(), 0);
        QCOMPARE(readFileBytes(name), QByteArray("from the other run"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.qvt"});
    }
};

int main(int argc, char** argv) {
    if (argc == 4 && (std::string(argv[1]) == SaveThenDie || std::string(argv[1]) == SaveWhenTold))
        return runChildSave(argv[1], argv[2], argv[3]);
    QCoreApplication app(argc, argv);
    TestFileReplace test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_file_replace.moc"
