// The comma number texts: what is read as a number, and the two general
// formats (the workspace file's and the configuration dialog's).
#include "core/support/app_error.h"
#include "core/support/decimal_text.h"

#include <QtTest>

#include <cmath>
#include <limits>

// Each slot named with a _data suffix fills the rows for the slot of the same name without it,
// which reads the row's columns with QFETCH and runs once per row.
class TestDecimalText : public QObject {
    Q_OBJECT

private slots:
    // Accepted texts use a comma as the only decimal separator, an optional sign, digits on at
    // least one side of the comma, blanks only around the number, and an E or e exponent with an
    // optional sign.
    void parses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("integer") << "1" << 1.0;
        QTest::newRow("comma fraction") << "0,72" << 0.72;
        QTest::newRow("two decimals") << "1,00" << 1.0;
        QTest::newRow("negative") << "-2,5" << -2.5;
        QTest::newRow("plus sign") << "+3" << 3.0;
        QTest::newRow("no leading digit") << ",5" << 0.5;
        QTest::newRow("no trailing digit") << "5," << 5.0;
        QTest::newRow("blanks around") << "  0,5\t " << 0.5;
        QTest::newRow("exponent") << "1,5E3" << 1500.0;
        QTest::newRow("small exponent") << "2e-4" << 0.0002;
        QTest::newRow("exponent with plus") << "1E+2" << 100.0;
        QTest::newRow("zero") << "0" << 0.0;
        // This is the text doubleToCommaText writes for 0.72f, so reading it has to give back
        // exactly that double.
        QTest::newRow("15 digits") << "0,720000028610229" << 0.720000028610229;
    }
    void parses() {
        QFETCH(QString, text);
        QFETCH(double, value);
        // The parse returns an empty optional for refused text, so has_value() is checked before
        // the value is dereferenced.
        const auto parsed = commaTextToDouble(text);
        QVERIFY(parsed.has_value());
        QCOMPARE(*parsed, value);
    }

    // Each row here has to be refused. A point separator is refused as well, and so are values
    // beyond the double range at either end: 1E400 is too large and 1E-400 is too small.
    void refuses_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks only") << "   ";
        QTest::newRow("point separator") << "0.72";
        QTest::newRow("two commas") << "1,2,3";
        QTest::newRow("comma only") << ",";
        QTest::newRow("sign only") << "-";
        QTest::newRow("text after") << "1,5 kg";
        QTest::newRow("blank inside") << "1 000";
        QTest::newRow("letters") << "abc";
        QTest::newRow("exponent without digits") << "1E";
        QTest::newRow("exponent sign only") << "1E-";
        QTest::newRow("inf") << "inf";
        QTest::newRow("nan") << "nan";
        QTest::newRow("hex") << "0x10";
        QTest::newRow("overflow") << "1E400";
        QTest::newRow("underflow") << "1E-400";
    }
    void refuses() {
        QFETCH(QString, text);
        QVERIFY(!commaTextToDouble(text).has_value());
        // Every text refused as a double is also refused by the single-precision reader.
        QVERIFY(!commaTextToFloat(text).has_value());
    }

    // 1E39 fits a double but lies above the largest float, about 3,4E38. commaTextToFloat
    // therefore refuses it, at either sign, where narrowing would give infinity.
    void singlePrecisionNarrowsAndRefusesWhatWouldBeInfinite() {
        QCOMPARE(*commaTextToFloat(u"0,85"), 0.85f);
        QVERIFY(commaTextToDouble(u"1E39").has_value());
        QVERIFY(!commaTextToFloat(u"1E39").has_value());
        QVERIFY(!commaTextToFloat(u"-1E39").has_value());
    }

    // The throwing form takes the text directly. AppError's text() quotes that input, and what()
    // returns the same message.
    void orThrowNamesTheTextInTheError() {
        QCOMPARE(commaTextToFloatOrThrow("1,5"), 1.5f);
        try {
            commaTextToFloatOrThrow("0.72");
            QFAIL("no error raised");
        } catch (const AppError& e) {
            QCOMPARE(e.text(), QString("'0.72' is not a valid floating point value"));
            QCOMPARE(QString::fromStdString(e.what()), e.text());
        }
    }

    // Output has at most 15 significant digits and no trailing zeros. Fixed notation covers the
    // range from 0,00001 up to 15 integer digits; anything outside it uses an E form with no plus
    // sign and no leading zeros in the exponent.
    void general15_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1.0 << "1";
        QTest::newRow("one half") << 0.5 << "0,5";
        QTest::newRow("single 0.72") << double(0.72f) << "0,720000028610229";
        QTest::newRow("single 0.85") << double(0.85f) << "0,850000023841858";
        QTest::newRow("negative") << -12.25 << "-12,25";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("large integer") << 123456789012345.0 << "123456789012345";
        QTest::newRow("beyond 15 digits") << 1e20 << "1E20";
        QTest::newRow("smallest fixed") << 0.00001 << "0,00001";
        QTest::newRow("below fixed") << 0.000001 << "1E-6";
        // The 16th significant digit is 6, so the 15th digit, 5, rounds up to 6.
        QTest::newRow("rounded to 15") << 0.1234567890123456 << "0,123456789012346";
    }
    void general15() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(doubleToCommaText(value), text);
    }

    // Output has five significant digits, and the float noise in 0.72f disappears at that
    // precision. The exponent form keeps its sign only when negative and always writes at least
    // four exponent digits.
    void general5_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1.0 << "1";
        QTest::newRow("single 0.72") << double(0.72f) << "0,72";
        QTest::newRow("single 0.85") << double(0.85f) << "0,85";
        QTest::newRow("twelve") << 12.0 << "12";
        QTest::newRow("rounded") << 1.234567 << "1,2346";
        QTest::newRow("five digits") << 99999.0 << "99999";
        // 123456 has six integer digits, more than five, so it is written as 1,2346 times 10 to
        // the fifth.
        QTest::newRow("six digits") << 123456.0 << "1,2346E0005";
        // Rounded to five digits, 99999.5 becomes 100000, which has six integer digits, so the
        // exponent form is used.
        QTest::newRow("rounds up to six digits") << 99999.5 << "1E0005";
        QTest::newRow("tiny") << 0.000001 << "1E-0006";
        QTest::newRow("negative") << -0.5 << "-0,5";
        QTest::newRow("zero") << 0.0 << "0";
    }
    void general5() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(doubleToCommaText5(value), text);
    }

    // What the workspace file writes reads back to the same single value.
    void roundTripOfSingleValues_data() {
        QTest::addColumn<float>("value");
        // The largest single value is written rounded up beyond itself
        // ("3,40282346638529E38"), which still narrows to it.
        for (float v :
             {0.72f, 0.85f, 1.0f, 9.99f, 1e-7f, 3.4e38f, -0.001f, std::numeric_limits<float>::max(),
              std::numeric_limits<float>::lowest(), std::numeric_limits<float>::denorm_min()})
            QTest::newRow(qPrintable(QString::number(double(v)))) << v;
    }
    // The float is widened to double, written with 15 digits and read back as a float. The result
    // must equal the original, including denorm_min and both ends of the float range.
    void roundTripOfSingleValues() {
        QFETCH(float, value);
        QCOMPARE(*commaTextToFloat(doubleToCommaText(double(value))), value);
    }
};

// No application object is created because these tests use no event loop.
QTEST_APPLESS_MAIN(TestDecimalText)
#include "test_decimal_text.moc"
