// The program started from outside: a workspace file named on the command
// line, --help, and the desktop entry and file type that let a file manager
// open a workspace with the program.
#include "common/file_contents.h"
#include "common/program_run.h"

#include <QMimeDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {
const QString Monitor = QStringLiteral(KESTRAVO_MONITOR_PATH);
const QString Resources = QStringLiteral(KESTRAVO_RESOURCES_DIR);
const QString WorkspaceType = QStringLiteral("application/x-kestravo-workspace");
} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void helpNamesTheWorkspaceFile() {
        const ProgramRun r = runProgram(Monitor, {"--help"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("[options] [FILE.qvt]")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("A workspace file to load")), qPrintable(r.out));
    }

    void twoFilesAreAUsageError() {
        const ProgramRun r = runProgram(Monitor, {"a.qvt", "b.qvt"});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("one workspace file at most")), qPrintable(r.err));
    }

    // The program started with a file loads it: its baud rate is the one
    // the program stores in the settings at the end of the run. The name is
    // relative to the folder the program was started in.
    void aFileOnTheCommandLineIsLoaded() {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        writeFileBytes(dir.filePath("data/gases.dat"), "\"N2\" \"1\"\r\n");
        const QString settings = dir.filePath("Monitor.conf");
        writeFileBytes(settings, "[General]\r\nProgram Folder=" + dir.path().toUtf8() +
                                     "/\r\nBaudrate=19200\r\n");
        QDir(dir.path()).mkpath(QStringLiteral("sets"));
        writeFileBytes(dir.filePath("sets/line.qvt"),
                       "[General]\r\nControllers Count=1\r\n[Port0]\r\nPort=ttyS0\r\n"
                       "BaudRate=57600\r\n[Controller0]\r\nModbus Address=3\r\n");

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KESTRAVO_SETTINGS"), settings);
        // The program ends by itself once it has started and is idle.
        environment.insert(QStringLiteral("KESTRAVO_STARTUP_PROBE"), QStringLiteral("1"));
        const ProgramRun r = runProgram(Monitor, {"sets/line.qvt"}, environment, dir.path());
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("idle ")), qPrintable(r.out + r.err));
        QVERIFY2(readFileBytes(settings).contains("Baudrate=57600"),
                 readFileBytes(settings).constData());
    }

    void desktopEntryOpensWorkspaces() {
        const QList<QByteArray> lines =
            readFileBytes(Resources + QStringLiteral("/kestravo-monitor.desktop")).split('\n');
        // %f: the file manager passes the one file opened.
        QVERIFY(lines.contains("Exec=kestravo-monitor %f"));
        QVERIFY(lines.contains("MimeType=" + WorkspaceType.toUtf8() + ';'));

        const QString validate =
            QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validate.isEmpty())
            QSKIP("desktop-file-validate is not installed (scripts/install-deps installs it)");
        QProcess p;
        p.start(validate, {Resources + QStringLiteral("/kestravo-monitor.desktop")});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(p.readAll(), QByteArray());
    }

    // The file type as the desktop's MIME database knows it once the package
    // file is installed.
    void workspaceFileTypeMatchesQvt() {
        const QString update =
            QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        if (update.isEmpty())
            QSKIP("update-mime-database is not installed (scripts/install-deps installs it)");
        QTemporaryDir share;
        const QString packages = share.filePath(QStringLiteral("mime/packages"));
        QVERIFY(QDir().mkpath(packages));
        QVERIFY(QFile::copy(Resources + QStringLiteral("/kestravo-monitor-mime.xml"),
                            packages + QStringLiteral("/kestravo-monitor.xml")));
        QProcess p;
        p.start(update, {share.filePath(QStringLiteral("mime"))});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);

        // Another process, so that the database reads this folder beside the
        // system's.
        QProcess query;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_DIRS"),
                           share.path() + QStringLiteral(":/usr/local/share:/usr/share"));
        environment.insert(QStringLiteral("KESTRAVO_MIME_QUERY"), QStringLiteral("set-up.qvt"));
        query.setProcessEnvironment(environment);
        query.start(QCoreApplication::applicationFilePath());
        QVERIFY(query.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(query.readAllStandardOutput()),
                 WorkspaceType + QStringLiteral(" QVT Configuration File\n"));
    }
};

// With KESTRAVO_MIME_QUERY set, prints the type and comment the MIME database
// gives that file name, for workspaceFileTypeMatchesQvt.
int main(int argc, char** argv) {
    const QString name = qEnvironmentVariable("KESTRAVO_MIME_QUERY");
    if (!name.isEmpty()) {
        QCoreApplication app(argc, argv);
        const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
        std::printf("%s %s\n", qPrintable(type.name()), qPrintable(type.comment()));
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestCommandLine test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_command_line.moc"
