// The fixed tables: the rows that matter for scaling, the single-precision
// divisors, the unit-table switch, and indices outside a table.
#include "core/device/reference_tables.h"

#include <QtTest>

// Checks the range, unit and text tables against fixed expected rows. The flow-unit choice is
// process-wide state that one test function changes, so it has to be reset between functions.
class TestReferenceTables : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs cleanup after each test function. Switching back to the normal table here keeps
    // the opening check of unitTableSwitchChangesOnlyFlowRows true, whatever order the functions
    // run in and even if an earlier function stopped midway.
    void cleanup() { selectStandardFlowUnits(false); }

    // unitSet is the row of the unit tables a range uses. The shown flow rows 0, 5, 21 and 22
    // share set 0, rows 6 and 9 share set 1, and the rows from 23 up split between sets 4 and 5.
    void rangeRows_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("unitSet");
        QTest::addColumn<float>("divisor");
        QTest::newRow("0") << 0 << "10 NmL/min"
                           << "%3.2f" << 0 << 100.0f;
        QTest::newRow("5") << 5 << "500 NmL/min"
                           << "%4.1f" << 0 << 2.0f;
        QTest::newRow("6") << 6 << "1 NL/min"
                           << "%2.3f" << 1 << 1000.0f;
        QTest::newRow("9") << 9 << "10 NL/min"
                           << "%3.2f" << 1 << 100.0f;
        QTest::newRow("10") << 10 << "1kPa"
                            << "%2.3f" << 2 << 1000.0f;
        QTest::newRow("18") << 18 << "500kPa"
                            << "%4.1f" << 2 << 2.0f;
        QTest::newRow("19") << 19 << "1MPa"
                            << "%2.3f" << 3 << 1000.0f;
        QTest::newRow("20") << 20 << "10MPa"
                            << "%3.2f" << 3 << 100.0f;
        QTest::newRow("21") << 21 << "2 NmL/min"
                            << "%2.3f" << 0 << 500.0f;
        QTest::newRow("22") << 22 << "5 NmL/min"
                            << "%2.3f" << 0 << 200.0f;
        QTest::newRow("23") << 23 << "1mPa"
                            << "%2.3f" << 4 << 750.075f;
        QTest::newRow("25") << 25 << "100mPa"
                            << "%4.1f" << 4 << 7.50075f;
        QTest::newRow("26") << 26 << "1Pa"
                            << "%2.3f" << 5 << 750.075f;
        QTest::newRow("28") << 28 << "100Pa"
                            << "%4.1f" << 5 << 7.50075f;
    }
    void rangeRows() {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QString, format);
        QFETCH(int, unitSet);
        QFETCH(float, divisor);
        // rangeName is checked on the same index as the raw table, so the lookup function and the
        // table cannot drift apart.
        const RangeRow& r = RangeTable[size_t(index)];
        QCOMPARE(QString(r.name), name);
        QCOMPARE(QString(r.format), format);
        QCOMPARE(int(r.unitSet), unitSet);
        QCOMPARE(r.divisor, divisor);
        QCOMPARE(rangeName(index), name);
    }

    // Every row's full scale (1000 counts), written with its format, is the
    // range's nominal value, except the pressure rows in mPa and Pa.
    void fullScaleOfEveryRow() {
        // There is one string per row, 29 in all. Each is 1000 divided by the row's divisor,
        // printed with the row's format. For example, row 5 gives 1000 / 2 = 500 under "%4.1f",
        // which is "500.0", and row 23 gives 1000 / 750.075 ≈ 1.3332 under "%2.3f", which is
        // "1.333".
        const char* expected[RangeCount] = {"10.00", "20.00", "50.00", "100.0", "200.0", "500.0",
                                            "1.000", "2.000", "5.000", "10.00", "1.000", "2.000",
                                            "5.000", "10.00", "20.00", "50.00", "100.0", "200.0",
                                            "500.0", "1.000", "10.00", "2.000", "5.000", "1.333",
                                            "13.33", "133.3", "1.333", "13.33", "133.3"};
        for (int i = 0; i < RangeCount; ++i) {
            const RangeRow& r = RangeTable[size_t(i)];
            // The division runs in double on the widened float divisor, so the printed text
            // depends on the stored single rather than on any decimal written in the source.
            QCOMPARE(QString::asprintf(r.format, 1000.0 / double(r.divisor)), QString(expected[i]));
            // Names stay within 13 characters, and every row's unit set indexes an existing row of
            // the unit tables.
            QVERIFY(qstrlen(r.name) <= 13);
            QVERIFY(r.unitSet >= 0 && r.unitSet < UnitSetCount);
        }
    }

    void pressureDivisorsAreTheNearestSingles() {
        // Comparing as double keeps the float's exact value. The next check then proves the stored
        // divisor is not the decimal 750.075, so any comparison against it has to go through
        // float.
        QCOMPARE(double(RangeTable[23].divisor), double(float(750.075)));
        QVERIFY(double(RangeTable[23].divisor) != 750.075);
        QCOMPARE(double(RangeTable[27].divisor), double(float(75.0075)));
        QCOMPARE(double(RangeTable[28].divisor), double(float(7.50075)));
    }

    void unitTableSwitchChangesOnlyFlowRows() {
        // Starts from the normal table, which cleanup restores after every function.
        QVERIFY(!standardFlowUnitsSelected());
        QCOMPARE(&currentUnitTable(), &NormalUnitTable);
        // Range 0 uses unit set 0 and range 6 uses set 1, so both lookups follow the switch.
        QCOMPARE(QString(unitsForRange(0)->valueUnit), QString("NmL/min"));
        selectStandardFlowUnits(true);
        QVERIFY(standardFlowUnitsSelected());
        QCOMPARE(QString(unitsForRange(0)->valueUnit), QString("SmL/min"));
        QCOMPARE(QString(unitsForRange(0)->totalUnit), QString("SmL"));
        QCOMPARE(QString(unitsForRange(6)->valueUnit), QString("SL/min"));
        QCOMPARE(rangeName(0), QString("10 NmL/min")); // range names stay fixed
        for (int row = 0; row < UnitSetCount; ++row) {
            const UnitRow& n = NormalUnitTable[size_t(row)];
            const UnitRow& s = StandardUnitTable[size_t(row)];
            const bool same = QString(n.valueUnit) == s.valueUnit &&
                              QString(n.factorValueUnit) == s.factorValueUnit &&
                              QString(n.totalUnit) == s.totalUnit &&
                              QString(n.factorTotalUnit) == s.factorTotalUnit;
            // Only sets 0 and 1 differ between the two tables, and only they offer two unit
            // choices. Every set from 2 upward has one choice and the same texts in both tables.
            QCOMPARE(same, row >= 2);
            QCOMPARE(n.unitChoices, s.unitChoices);
            QCOMPARE(int(n.unitChoices), row < 2 ? 2 : 1);
        }
    }

    void textTables_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        // Each text table answers an index past its end, or a negative one, with "?" followed by
        // the number. Ranges 29, 255 and -1 check this for the range table.
        QTest::newRow("rise 0") << 0 << 0 << "minimum";
        QTest::newRow("rise 3") << 0 << 3 << "0.33 V/s";
        QTest::newRow("rise 4") << 0 << 4 << "?4";
        QTest::newRow("mode 0") << 1 << 0 << "NORMAL";
        QTest::newRow("mode 2") << 1 << 2 << "PROGRAM";
        QTest::newRow("mode 3") << 1 << 3 << "?3";
        QTest::newRow("step 1") << 2 << 1 << "LINEAR RISE/FALL TO VALUE";
        QTest::newRow("step 2") << 2 << 2 << "?2";
        QTest::newRow("output 0") << 3 << 0 << QString::fromUtf8("0 \u2026 5 Vdc");
        QTest::newRow("output 1") << 3 << 1 << QString::fromUtf8("0 \u2026 10 Vdc");
        QTest::newRow("output 7") << 3 << 7 << "?7";
        QTest::newRow("range 29") << 4 << 29 << "?29";
        QTest::newRow("range 255") << 4 << 255 << "?255";
        QTest::newRow("range -1") << 4 << -1 << "?-1";
    }
    void textTables() {
        QFETCH(int, table);
        QFETCH(int, index);
        QFETCH(QString, text);
        // Any table number other than 0 to 3 falls through to rangeName.
        const QString shown = table == 0   ? riseTimeName(index)
                              : table == 1 ? operationModeName(index)
                              : table == 2 ? stepModeName(index)
                              : table == 3 ? outputStandardName(index)
                                           : rangeName(index);
        QCOMPARE(shown, text);
    }

    void rangeOutsideTheTableHasNoRow() {
        // 28 is the last range row. unitsForRange shares the same bound and also gives nullptr for
        // 29.
        QVERIFY(rangeAt(28) != nullptr);
        QVERIFY(rangeAt(29) == nullptr);
        QVERIFY(rangeAt(-1) == nullptr);
        QVERIFY(unitsForRange(29) == nullptr);
    }
};

// The APPLESS main runs the test functions without creating an application object.
QTEST_APPLESS_MAIN(TestReferenceTables)
#include "test_reference_tables.moc"
