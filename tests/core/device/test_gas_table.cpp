// The gas file reader and loadGasTable: the quote-pair format, entries cut
// off by the end of the file, the 100-entry capacity, factors that do not
// convert and a missing file.
#include "common/scripted_prompts.h"
#include "core/device/gas_table.h"
#include "core/support/app_error.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// Reads the shared gasTable up to gasCount, as loadGasTable left it.
QStringList names() {
    QStringList out;
    for (int n = 0; n < gasCount; ++n)
        out << gasTable[size_t(n)].name;
    return out;
}

QList<float> factors() {
    QList<float> out;
    for (int n = 0; n < gasCount; ++n)
        out << gasTable[size_t(n)].factor;
    return out;
}
} // namespace

class TestGasTable : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // The trailing slash is needed because gasFileName appends the file name with no separator.
    QString folder() const { return m_dir->path() + "/"; }

    // mkpath creates data/ first. Truncate makes each write replace the earlier file, since
    // factorThatDoesNotConvert writes twice in one directory.
    void writeGasFile(const QByteArray& content) {
        QDir(m_dir->path()).mkpath("data");
        QFile f(m_dir->filePath("data/gases.dat"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

private slots:
    // init runs before each test function and each data row, so every row gets its own empty
    // directory.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // An entry is a quoted name followed by a quoted factor, and text outside quotes is ignored. A
    // pair may span lines or share one. Factors use a comma as the decimal separator. An entry cut
    // off by the end of the file is dropped. Both Latin-1 and UTF-8 files decode to the same kind
    // of name.
    void reads_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<float>>("factors");
        QTest::newRow("empty file") << QByteArray() << QStringList() << QList<float>();
        QTest::newRow("no quotes")
            << QByteArray("Gas table\r\nnone yet\r\n") << QStringList() << QList<float>();
        QTest::newRow("two lines, CR LF") << QByteArray("\"N2\" \"1\"\r\n\"Air\" \"1,00\"\r\n")
                                          << QStringList{"N2", "Air"} << QList<float>{1, 1};
        QTest::newRow("heading and commas outside quotes")
            << QByteArray("GASES, name and factor\n\"CO2\",\"0,74\"\n\"He\"\t\"1,45\"\n")
            << QStringList{"CO2", "He"} << QList<float>{0.74f, 1.45f};
        QTest::newRow("name with blanks") << QByteArray("\"Natural gas\" \"0,8\"\n")
                                          << QStringList{"Natural gas"} << QList<float>{0.8f};
        QTest::newRow("pairs across lines") << QByteArray("\"Ar\"\n\n\"1,4\"\"Ne\"\"1,46\"")
                                            << QStringList{"Ar", "Ne"} << QList<float>{1.4f, 1.46f};
        QTest::newRow("factor 12 kept")
            << QByteArray("\"X\" \"12\"\n") << QStringList{"X"} << QList<float>{12};
        QTest::newRow("last entry ends at the last character")
            << QByteArray("\"N2\" \"1\"\n\"Air\" \"1,00\"") << QStringList{"N2", "Air"}
            << QList<float>{1, 1};
        QTest::newRow("name without factor dropped")
            << QByteArray("\"N2\" \"1\"\n\"Air\"\n") << QStringList{"N2"} << QList<float>{1};
        QTest::newRow("factor without closing quote dropped")
            << QByteArray("\"N2\" \"1\"\n\"Air\" \"1,0") << QStringList{"N2"} << QList<float>{1};
        QTest::newRow("name without closing quote dropped")
            << QByteArray("\"N2\" \"1\"\n\"Ai") << QStringList{"N2"} << QList<float>{1};
        QTest::newRow("empty name")
            << QByteArray("\"\" \"1\"") << QStringList{""} << QList<float>{1};
        QTest::newRow("latin-1 file")
            << QByteArray("\"Tlenek w\xEAgla\" \"1\"")
            << QStringList{QString::fromLatin1("Tlenek w\xEAgla")} << QList<float>{1};
        QTest::newRow("utf-8 file")
            << QByteArray("\"Tlenek w\xC4\x99gla\" \"1\"")
            << QStringList{QString::fromUtf8("Tlenek w\u0119gla")} << QList<float>{1};
    }
    void reads() {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, names);
        QFETCH(QList<float>, factors);
        writeGasFile(content);
        // ScriptedPrompts records any prompt, and a readable file must raise none.
        ScriptedPrompts prompts;
        loadGasTable(folder());
        QCOMPARE(::names(), names);
        QCOMPARE(::factors(), factors);
        QVERIFY(prompts.shown.isEmpty());
        // Slots past gasCount must be empty, so a load leaves nothing of the slots it did not
        // fill.
        for (int n = gasCount; n < GasCapacity; ++n)
            QVERIFY(gasTable[size_t(n)].name.isEmpty());
    }

    // Entries 101 to 120 are ignored. The 100th is G99, with factor 99 + 1 = 100.
    void holdsAtMostOneHundredEntries() {
        QByteArray content;
        for (int n = 0; n < 120; ++n)
            content += QStringLiteral("\"G%1\" \"%2\"\r\n").arg(n).arg(n + 1).toLatin1();
        // A point in a factor raises an error (see factorThatDoesNotConvert), so reaching the end
        // without one shows that entries past the capacity are never converted.
        content += "\"Bad\" \"1.5\"\r\n"; // beyond the capacity: never converted
        writeGasFile(content);
        loadGasTable(folder());
        QCOMPARE(gasCount, 100);
        QCOMPARE(gasTable[99].name, QString("G99"));
        QCOMPARE(gasTable[99].factor, 100.0f);
    }

    // The error quotes the failing text in full when it is short. A longer text is cut to 32
    // characters followed by "...". A quoted text over 100 characters gives a separate message,
    // whether it is a name or a factor.
    void factorThatDoesNotConvert_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        QTest::newRow("point") << QByteArray("\"N2\" \"1\"\n\"Air\" \"0.72\"\n")
                               << "'0.72' is not a valid floating point value";
        QTest::newRow("empty") << QByteArray("\"N2\" \"\"\n")
                               << "'' is not a valid floating point value";
        QTest::newRow("text") << QByteArray("\"N2\" \"one\"\n")
                              << "'one' is not a valid floating point value";
        QTest::newRow("long text, quoted in part")
            << "\"N2\" \"" + QByteArray(60, 'x') + "\"\n"
            << "'" + QString(32, 'x') + "...' is not a valid floating point value";
        const QString tooLong = "' is longer than any gas name or factor (a quoted text of the "
                                "gas file holds at most 100 characters)";
        QTest::newRow("name of 101 characters") << "\"" + QByteArray(101, 'n') + "\" \"1\"\n"
                                                << "'" + QString(32, 'n') + "..." + tooLong;
        // "1," plus 99 zeros is 101 characters; the quoted part is "1," plus 30 zeros, 32 in all.
        QTest::newRow("factor of 101 characters") << "\"N2\" \"1," + QByteArray(99, '0') + "\"\n"
                                                  << "'1," + QString(30, '0') + "..." + tooLong;
        // A "%0" in the file's text must not take the place of the message's
        // own number (found by the fuzz target).
        QTest::newRow("factor with a per cent sign, too long")
            << "\"N2\" \"1%0" + QByteArray(99, '0') + "\"\n"
            << "'1%0" + QString(29, '0') + "..." + tooLong;
        // An unclosed quote at the end of the file is dropped only while it is within 100
        // characters. Past that, it raises the too-long error.
        QTest::newRow("unclosed text past 100 characters at the end")
            << "\"N2\" \"1\"\n\"" + QByteArray(101, 'n')
            << "'" + QString(32, 'n') + "..." + tooLong;
    }

    // Up to 100 characters between quotes are a name or a factor; a text cut
    // off by the end of the file within them is an entry cut off, as ever.
    void quotedTextsUpToTheLimit() {
        // The name of exactly 100 characters and the factor "1," plus 98 fives (100 characters)
        // are accepted, giving 1.5555556f. The unclosed "Cut" entry of 99 characters is dropped as
        // a cut-off entry.
        writeGasFile("\"" + QByteArray(100, 'n') + "\" \"1," + QByteArray(98, '5') +
                     "\"\n\"Cut\" \"" + QByteArray(99, '1'));
        loadGasTable(folder());
        QCOMPARE(gasCount, 1);
        QCOMPARE(gasTable[0].name, QString(100, 'n'));
        QCOMPARE(gasTable[0].factor, 1.5555556f);
    }
    void factorThatDoesNotConvert() {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        // A one-entry table is loaded first so the test can show that a failing load empties it.
        writeGasFile("\"Old\" \"1\"");
        loadGasTable(folder());
        QCOMPARE(gasCount, 1);

        writeGasFile(content);
        // loadGasTable reports the bad factor by throwing AppError, whose text() is the message
        // checked here.
        try {
            loadGasTable(folder());
            QFAIL("no error raised");
        } catch (const AppError& e) {
            QCOMPARE(e.text(), error);
        }
        QCOMPARE(gasCount, 0);
        QVERIFY(gasTable[0].name.isEmpty()); // nothing of an earlier load is left
    }

    // A missing file empties the table and shows one message titled "Error !!!" naming the full
    // path built from the folder.
    void missingFileIsReportedWithItsFullName() {
        writeGasFile("\"Old\" \"1\"");
        loadGasTable(folder());
        QCOMPARE(gasCount, 1);

        ScriptedPrompts prompts;
        const QString other = m_dir->path() + "/nowhere/";
        loadGasTable(other);
        QCOMPARE(gasCount, 0);
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown[0].kind, QString("message"));
        QCOMPARE(prompts.shown[0].title, QString("Error !!!"));
        QCOMPARE(prompts.shown[0].text, "File not found:" + other + "data/gases.dat");
    }

    void fileNameIsTheFolderFollowedDirectly() {
        // gasFileName joins the folder and "data/gases.dat" with no separator, so an empty folder
        // gives a relative name.
        QCOMPARE(gasFileName(""), QString("data/gases.dat"));
        QCOMPARE(gasFileName("/opt/k/"), QString("/opt/k/data/gases.dat"));
    }
};

QTEST_GUILESS_MAIN(TestGasTable)
#include "test_gas_table.moc"
