// Value scaling and every display text: the scaling rule in the four units
// modes, the unit texts, the totalizer rule, the dump's texts and the
// controller window's boxes, including unknown values, AUTO, "nie dotyczy",
// a display index without a units mode and a range index outside the table.
#include "core/device/display_texts.h"

#include <QtTest>

namespace {
// Starts from defaultBlock, so the gas name and other defaults are set, and then overrides the
// range index, the conversion factor k and the output standard.
ControllerConfig config(int range, float k = 1.0f, int outputStandard = 0) {
    ControllerConfig c = ControllerConfig::defaultBlock();
    c.setRangeIndex(uint8_t(range));
    c.setConversionFactor(k);
    c.setOutputStandard(uint8_t(outputStandard));
    return c;
}

// Compared against value_or(Keep), so a row that expects "<keep>" requires the optional text to be
// empty.
const QString Keep = "<keep>";
} // namespace

class TestDisplayTexts : public QObject {
    Q_OBJECT

private slots:
    // selectStandardFlowUnits sets a choice shared by every test. It is reset after each one so
    // that a test which switched it on does not change the unit texts of later tests.
    void cleanup() { selectStandardFlowUnits(false); }

    // formatNumber takes a printf-style %width.precisionf format and writes a point as the decimal
    // separator. A short value is padded with leading blanks, and a wide one is never cut. A
    // format that is not %f gives "?".
    void formatNumberWritesAPointAndPads_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("3.2f") << "%3.2f" << 10.0 << "10.00";
        QTest::newRow("4.1f pads") << "%4.1f" << 5.0 << " 5.0";
        QTest::newRow("7.1f pads") << "%7.1f" << 1234.56 << " 1234.6";
        QTest::newRow("6.2f exact width") << "%6.2f" << 1234.56 << "1234.56";
        QTest::newRow("wider than the width") << "%2.3f" << 1.0 << "1.000";
        QTest::newRow("negative") << "%3.2f" << -0.05 << "-0.05";
        // 1000 / 750.075f is about 1.3332, which rounds to 1.333.
        QTest::newRow("rounds to nearest") << "%2.3f" << 1000.0 / double(750.075f) << "1.333";
        // 0.125 is exact in binary, and the expected text is 0.12, not 0.13.
        QTest::newRow("binary tie") << "%3.2f" << 0.125 << "0.12";
        QTest::newRow("not a number format") << "%d" << 1.0 << "?";
    }
    void formatNumberWritesAPointAndPads() {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatNumber(qPrintable(format), value), text);
    }

    // x is the value in tenths of a per cent of full scale: 1000 is full scale and a reading of
    // 5000 counts is 500. Mode 0 scales to the range's full scale. Mode 1 also multiplies by k.
    // Mode 2 gives the per cent (x / 10). Mode 3 gives volts, with 5 V full scale for output
    // standard 0 and 10 V for any other standard tested (1 and 7). The number of decimals depends
    // on the range and the mode.
    void scaling_data() {
        QTest::addColumn<int>("range");
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("mode");
        QTest::addColumn<float>("k");
        QTest::addColumn<int>("outputStandard");
        QTest::addColumn<QString>("text");
        QTest::newRow("range 0 full scale, mode 0") << 0 << 1000.0 << 0 << 1.0f << 0 << "10.00";
        // 10.00 * 0.72 = 7.20.
        QTest::newRow("range 0, mode 1, k 0.72") << 0 << 1000.0 << 1 << 0.72f << 0 << "7.20";
        QTest::newRow("range 0, mode 2") << 0 << 1000.0 << 2 << 1.0f << 0 << "100.0";
        QTest::newRow("range 0, mode 3, 5 V") << 0 << 1000.0 << 3 << 1.0f << 0 << "5.000";
        QTest::newRow("range 0, mode 3, 10 V") << 0 << 1000.0 << 3 << 1.0f << 1 << "10.00";
        QTest::newRow("range 0, mode 3, standard 7") << 0 << 1000.0 << 3 << 1.0f << 7 << "10.00";
        // Range 6 has full scale 1.000, so x 500 gives 0.500.
        QTest::newRow("range 6, reading 5000, mode 0") << 6 << 500.0 << 0 << 1.0f << 0 << "0.500";
        QTest::newRow("range 6, reading 5000, mode 2") << 6 << 500.0 << 2 << 1.0f << 0 << "50.0";
        QTest::newRow("range 6, reading 5000, mode 3") << 6 << 500.0 << 3 << 1.0f << 0 << "2.500";
        QTest::newRow("range 23 full scale") << 23 << 1000.0 << 0 << 1.0f << 0 << "1.333";
        QTest::newRow("range 25 full scale") << 25 << 1000.0 << 0 << 1.0f << 0 << "133.3";
        // With the 10 V standard the volts use two decimals (0.00); with the 5 V standard they use
        // three (0.000).
        QTest::newRow("setpoint 0, mode 3, 10 V") << 0 << 0.0 << 3 << 1.0f << 1 << "0.00";
        QTest::newRow("setpoint 0, mode 3, 5 V") << 0 << 0.0 << 3 << 1.0f << 0 << "0.000";
        QTest::newRow("reading -50 counts") << 0 << -5.0 << 0 << 1.0f << 0 << "-0.05";
        // On range 13, mode 1 does not apply k and gives the same 10.00 as mode 0.
        QTest::newRow("pressure, mode 1 ignores k") << 13 << 1000.0 << 1 << 0.5f << 0 << "10.00";
        // A range index outside the table gives "?" in modes 0 and 1. Mode 2 needs no range and
        // still gives the per cent.
        QTest::newRow("unknown range, mode 0") << 29 << 1000.0 << 0 << 1.0f << 0 << "?";
        QTest::newRow("unknown range, mode 1") << 200 << 1000.0 << 1 << 1.0f << 0 << "?";
        QTest::newRow("unknown range, mode 2") << 29 << 1000.0 << 2 << 1.0f << 0 << "100.0";
    }
    void scaling() {
        QFETCH(int, range);
        QFETCH(double, x);
        QFETCH(int, mode);
        QFETCH(float, k);
        QFETCH(int, outputStandard);
        QFETCH(QString, text);
        QCOMPARE(valueText(x, mode, config(range, k, outputStandard)), std::optional(text));
    }

    // A mode outside 0 to 3 gives an empty optional rather than a text.
    void noValueTextOutsideTheFourModes() {
        QVERIFY(!valueText(1000, 4, config(0)).has_value());
        QVERIFY(!valueText(1000, -1, config(0)).has_value());
    }

    // The standard flag switches the flow prefix from N to S. Mode 1 drops that prefix and writes
    // k* instead. Pressure units ignore both the flag and the mode. Mode 2 is "%" and mode 3 is
    // "V", even on an unknown range. The total unit drops "/min" and is "?" in modes 2 and 3 and
    // on an unknown range.
    void unitTexts_data() {
        QTest::addColumn<int>("range");
        QTest::addColumn<bool>("standard");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("totalUnit");
        QTest::newRow("mL, mode 0") << 0 << false << 0 << "NmL/min"
                                    << "NmL";
        QTest::newRow("mL, mode 0, standard") << 0 << true << 0 << "SmL/min"
                                              << "SmL";
        QTest::newRow("L, mode 1") << 6 << false << 1 << "k*L/min"
                                   << "k*L";
        QTest::newRow("L, mode 0, standard") << 9 << true << 0 << "SL/min"
                                             << "SL";
        QTest::newRow("kPa, mode 1") << 13 << false << 1 << "kPa"
                                     << "kPa";
        QTest::newRow("Pa, mode 0, standard") << 28 << true << 0 << "Pa"
                                              << "Pa";
        QTest::newRow("mode 2") << 0 << false << 2 << "%"
                                << "?";
        QTest::newRow("mode 3") << 19 << false << 3 << "V"
                                << "?";
        QTest::newRow("unknown range, mode 0") << 29 << false << 0 << "?"
                                               << "?";
        QTest::newRow("unknown range, mode 3") << 29 << false << 3 << "V"
                                               << "?";
    }
    void unitTexts() {
        QFETCH(int, range);
        QFETCH(bool, standard);
        QFETCH(int, mode);
        QFETCH(QString, unit);
        QFETCH(QString, totalUnit);
        // This switches the shared setting; cleanup switches it back.
        selectStandardFlowUnits(standard);
        QCOMPARE(unitText(mode, config(range)), unit);
        QCOMPARE(totalUnitText(mode, config(range)), totalUnit);
    }

    // A display index maps to a units mode through one NormalUnitTable entry. The rows use sets 0
    // and 1 as flow sets, where indices 0 to 3 map to modes 0 to 3. They use sets 2 to 5 as
    // pressure sets, where 0 maps to 0, 1 to per cent (2), 2 to volts (3), and 3 to nothing. Index
    // 255 maps to nothing.
    void displayIndexToUnitsMode_data() {
        QTest::addColumn<int>("unitSet");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("mode"); // -1: none
        QTest::newRow("flow 0") << 0 << 0 << 0;
        QTest::newRow("flow 1") << 1 << 1 << 1;
        QTest::newRow("flow 2 percent") << 0 << 2 << 2;
        QTest::newRow("flow 3 volts") << 1 << 3 << 3;
        QTest::newRow("flow 4 none") << 0 << 4 << -1;
        QTest::newRow("pressure 0") << 2 << 0 << 0;
        QTest::newRow("pressure 1 percent") << 3 << 1 << 2;
        QTest::newRow("pressure 2 volts") << 4 << 2 << 3;
        QTest::newRow("pressure 3 none") << 5 << 3 << -1;
        QTest::newRow("255 none") << 0 << 255 << -1;
    }
    void displayIndexToUnitsMode() {
        QFETCH(int, unitSet);
        QFETCH(int, index);
        QFETCH(int, mode);
        // An index with no units mode comes back as an empty optional, which value_or turns into
        // -1.
        QCOMPARE(unitsModeForDisplay(index, NormalUnitTable[size_t(unitSet)]).value_or(-1), mode);
    }

    // The totalizer format depends on the range. On the mL range it is seven wide with one decimal
    // (" 1234.6"). On the L range it has two decimals ("1234.56"), and on kPa it is six wide with
    // two decimals (" 12.50"). Mode 1 multiplies by k, so 1234.56 * 0.5 = 617.28 gives "  617.3".
    // Pressure in mode 1 and flow in modes 2 and 3 have no totalizer value. An unknown range gives
    // "?".
    void totalizerRule_data() {
        QTest::addColumn<int>("range");
        QTest::addColumn<float>("t");
        QTest::addColumn<int>("mode");
        QTest::addColumn<float>("k");
        QTest::addColumn<QString>("text"); // "<none>": no totalizer value
        QTest::newRow("mL, mode 0") << 0 << 1234.56f << 0 << 1.0f << " 1234.6";
        QTest::newRow("L, mode 0") << 6 << 1234.56f << 0 << 1.0f << "1234.56";
        QTest::newRow("mL, mode 1") << 0 << 1234.56f << 1 << 0.5f << "  617.3";
        QTest::newRow("kPa, mode 0") << 13 << 12.5f << 0 << 1.0f << " 12.50";
        QTest::newRow("kPa, mode 1") << 13 << 12.5f << 1 << 1.0f << "<none>";
        QTest::newRow("mL, mode 2") << 0 << 1.0f << 2 << 1.0f << "<none>";
        QTest::newRow("mL, mode 3") << 0 << 1.0f << 3 << 1.0f << "<none>";
        QTest::newRow("negative") << 6 << -3.0f << 0 << 1.0f << " -3.00";
        QTest::newRow("unknown range") << 31 << 1.0f << 0 << 1.0f << "?";
    }
    void totalizerRule() {
        QFETCH(int, range);
        QFETCH(float, t);
        QFETCH(int, mode);
        QFETCH(float, k);
        QFETCH(QString, text);
        QCOMPARE(totalizerValueText(t, mode, config(range, k)).value_or("<none>"), text);
    }

    // The dump shows "----" for the setpoint when the config is not valid. It shows "----" for the
    // reading and "-------" for the total when the readings are not valid. Modes 2 and 3 and
    // pressure in mode 1 print "N/A" for the total. Operation mode 2 prints "AUTO" for the
    // setpoint.
    void dumpTexts_data() {
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("operationMode");
        QTest::addColumn<bool>("configValid");
        QTest::addColumn<bool>("readingsValid");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("total");
        QTest::newRow("nothing known") << 0 << 0 << false << false << 0 << "----"
                                       << "----"
                                       << "-------";
        QTest::newRow("flow, mode 0") << 0 << 0 << true << true << 0 << "5.00"
                                      << "2.50"
                                      << " 1234.6";
        QTest::newRow("flow, mode 1") << 0 << 0 << true << true << 1 << "2.50"
                                      << "1.25"
                                      << "  617.3";
        QTest::newRow("flow, mode 2") << 0 << 0 << true << true << 2 << "50.0"
                                      << "25.0"
                                      << "N/A";
        QTest::newRow("flow, mode 3") << 0 << 0 << true << true << 3 << "2.500"
                                      << "1.250"
                                      << "N/A";
        // Operation mode 2 replaces only the setpoint text; the reading and total are printed as
        // usual.
        QTest::newRow("program mode") << 0 << 2 << true << true << 0 << "AUTO"
                                      << "2.50"
                                      << " 1234.6";
        // On a pressure range in mode 0, the dump still prints the total, using the range's
        // two-decimal format.
        QTest::newRow("pressure, mode 0 prints the total") << 13 << 0 << true << true << 0 << "5.00"
                                                           << "2.50"
                                                           << "1234.56";
        QTest::newRow("pressure, mode 1") << 13 << 0 << true << true << 1 << "5.00"
                                          << "2.50"
                                          << "N/A";
        // With the config not valid, the reading and total are still formatted from the config's
        // range, and only the setpoint text is dashed.
        QTest::newRow("readings only") << 0 << 0 << false << true << 0 << "----"
                                       << "2.50"
                                       << " 1234.6";
        // A range index outside the table gives "?" for all three texts.
        QTest::newRow("unknown range") << 30 << 0 << true << true << 0 << "?"
                                       << "?"
                                       << "?";
    }
    void dumpTexts() {
        QFETCH(int, range);
        QFETCH(int, operationMode);
        QFETCH(bool, configValid);
        QFETCH(bool, readingsValid);
        QFETCH(int, mode);
        ControllerValues v;
        // With k 0.5, mode 1 halves every value: 5.00 becomes 2.50, 2.50 becomes 1.25, and 1234.56
        // becomes "  617.3". Setpoint 500 is half of range 0's 10.00.
        v.config = config(range, 0.5f);
        v.config.setOperationMode(uint8_t(operationMode));
        v.config.setSetpoint(500);
        v.config.setTotalizerEnabled(0); // the dump does not look at it
        v.configValid = configValid;
        // The first field, 2500 counts, is 25 % and 2.50 on range 0. The second field is the
        // totalizer value.
        v.readings = {2500, 1234.56f, 0};
        v.readingsValid = readingsValid;
        QTEST(setpointValueText(v, mode), "set");
        QTEST(readingValueText(v, mode), "read");
        QTEST(totalizerText(v, mode), "total");
    }

    // Each row gives the seven window boxes in the order named beside the texts column. Keep marks
    // the boxes whose optional text must be empty.
    void windowTexts_data() {
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("displayUnits");
        QTest::addColumn<int>("operationMode");
        QTest::addColumn<int>("totalizerEnabled");
        QTest::addColumn<bool>("configValid");
        QTest::addColumn<bool>("readingsValid");
        QTest::addColumn<int>("setpoint");
        QTest::addColumn<int>("measured");
        QTest::addColumn<QStringList>(
            "texts"); // caption, sp %, sp value, rd %, ext, rd value, total

        auto row = [](const char* name, int range, int du, int op, int tot, bool cv, bool rv, int s,
                      int r, QStringList texts) {
            QTest::newRow(name) << range << du << op << tot << cv << rv << s << r << texts;
        };
        row("range 0, full scale", 0, 0, 0, 1, true, true, 1000, 10000,
            {"NmL/min", "100.0", "10.00", "100.00", "__._", "10.00", " 1234.6"});
        // Display units 1 gives mode 1 with k 0.72: 10.00 * 0.72 = 7.20 and 1234.56 * 0.72 =
        // 888.88, shown as "  888.9".
        row("range 0, k times", 0, 1, 0, 1, true, true, 1000, 10000,
            {"k*mL/min", "100.0", "7.20", "100.00", "__._", "7.20", "  888.9"});
        row("range 6, reading 5000, percent", 6, 2, 0, 1, true, true, 500, 5000,
            {"%", "50.0", "50.0", "50.00", "__._", "50.0", "????????"});
        row("range 6, reading 5000, volts", 6, 3, 0, 1, true, true, 500, 5000,
            {"V", "50.0", "2.500", "50.00", "__._", "2.500", "????????"});
        // With the totalizer byte at 0, the totalizer box reads "nie dotyczy". A reading of 0 on
        // range 23 is formatted with three decimals.
        row("range 23, setpoint 1000", 23, 0, 0, 0, true, true, 1000, 0,
            {"mPa", "100.0", "1.333", "0.00", "__._", "0.000", "nie dotyczy"});
        // -50 counts is -0.50 % and -0.05 NmL/min. Setpoint 0 is padded to " 0.0".
        row("negative reading", 0, 0, 0, 0, true, true, 0, -50,
            {"NmL/min", " 0.0", "0.00", "-0.50", "__._", "-0.05", "nie dotyczy"});
        // Operation mode 2 replaces both setpoint boxes with "AUTO" and leaves the readings alone.
        row("program mode", 0, 0, 2, 1, true, true, 1000, 10000,
            {"NmL/min", "AUTO", "AUTO", "100.00", "__._", "10.00", " 1234.6"});
        // Only operation mode 1 fills the external input box, with 500 shown as "5.00". Every
        // other row with a known config gets "__._".
        row("slave mode shows the external input", 0, 0, 1, 1, true, true, 1000, 10000,
            {"NmL/min", "100.0", "10.00", "100.00", "5.00", "10.00", " 1234.6"});
        // Without a valid config or readings, the value boxes are dashed placeholders and the
        // external input stays empty. The caption is still taken from the config.
        row("nothing known", 0, 0, 1, 1, false, false, 1000, 10000,
            {"NmL/min", "__._", "__._", "__.__", Keep, "__.__", "__.__"});
        // A pressure range never shows the totalizer, even when it is switched on.
        row("pressure range with the totalizer on", 13, 0, 0, 1, true, true, 1000, 10000,
            {"kPa", "100.0", "10.00", "100.00", "__._", "10.00", "nie dotyczy"});
        row("totalizer off", 0, 0, 0, 0, true, true, 1000, 10000,
            {"NmL/min", "100.0", "10.00", "100.00", "__._", "10.00", "nie dotyczy"});
        // Only the value 1 switches the totalizer on; 2 is treated as off.
        row("totalizer byte 2 is not on", 0, 0, 0, 2, true, true, 1000, 10000,
            {"NmL/min", "100.0", "10.00", "100.00", "__._", "10.00", "nie dotyczy"});
        // On a pressure set, index 3 has no units mode, and the window falls back to per cent:
        // 2500 counts is 25.00 % and 25.0.
        row("volts index on a pressure range: shown as percent", 13, 3, 0, 0, true, true, 500, 2500,
            {"%", "50.0", "50.0", "25.00", "__._", "25.0", "nie dotyczy"});
        row("index beyond the range on a flow range", 0, 9, 0, 1, true, true, 50, 2500,
            {"%", " 5.0", " 5.0", "25.00", "__._", "25.0", "????????"});
        // On an unknown range, the caption and scaled values are "?" while the per cent boxes are
        // still computed. The totalizer box is "?" when on and "nie dotyczy" when off.
        row("unknown range", 40, 0, 0, 1, true, true, 1000, 10000,
            {"?", "100.0", "?", "100.00", "__._", "?", "?"});
        row("unknown range, totalizer off", 40, 0, 0, 0, true, true, 1000, 10000,
            {"?", "100.0", "?", "100.00", "__._", "?", "nie dotyczy"});
    }
    void windowTexts() {
        QFETCH(int, range);
        QFETCH(int, displayUnits);
        QFETCH(int, operationMode);
        QFETCH(int, totalizerEnabled);
        QFETCH(bool, configValid);
        QFETCH(bool, readingsValid);
        QFETCH(int, setpoint);
        QFETCH(int, measured);
        QFETCH(QStringList, texts);
        ControllerValues v;
        // k 0.72 and output standard 0 (5 V) hold for every row.
        v.config = config(range, 0.72f, 0);
        v.config.setDisplayUnits(uint8_t(displayUnits));
        v.config.setOperationMode(uint8_t(operationMode));
        v.config.setTotalizerEnabled(uint8_t(totalizerEnabled));
        v.config.setSetpoint(int16_t(setpoint));
        v.configValid = configValid;
        v.readings = {int16_t(measured), 1234.56f, 500};
        v.readingsValid = readingsValid;
        const ControllerDisplayTexts t = controllerWindowTexts(v);
        QCOMPARE(t.unitCaption.value_or(Keep), texts[0]);
        QCOMPARE(t.setpointPercent, texts[1]);
        QCOMPARE(t.setpointValue, texts[2]);
        QCOMPARE(t.readingPercent, texts[3]);
        QCOMPARE(t.externalInput.value_or(Keep), texts[4]);
        QCOMPARE(t.readingValue, texts[5]);
        QCOMPARE(t.totalizer, texts[6]);
    }

    // The caption follows the shared standard-flow setting. cleanup restores the setting
    // afterwards.
    void captionFollowsTheStandardFlowTable() {
        ControllerValues v;
        v.config = config(0);
        selectStandardFlowUnits(true);
        QCOMPARE(controllerWindowTexts(v).unitCaption, std::optional<QString>("SmL/min"));
    }

    // The totalizer row is shown only when the byte is 1 and the range is not a pressure range. An
    // unknown range counts as shown.
    void totalizerRowShown_data() {
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("enabled");
        QTest::addColumn<bool>("shown");
        QTest::newRow("mL on") << 0 << 1 << true;
        QTest::newRow("L on") << 9 << 1 << true;
        QTest::newRow("mL off") << 0 << 0 << false;
        QTest::newRow("kPa on") << 10 << 1 << false;
        QTest::newRow("unknown on") << 29 << 1 << true;
    }
    void totalizerRowShown() {
        QFETCH(int, range);
        QFETCH(int, enabled);
        QFETCH(bool, shown);
        ControllerConfig c = config(range);
        c.setTotalizerEnabled(uint8_t(enabled));
        QCOMPARE(totalizerShown(c), shown);
    }

    // On a flow range the button steps through 0 to 3 and wraps from 3 to 0. On a pressure range
    // it wraps after 2, and an index of 3 there also goes to 0. An unknown range stays at 0.
    void unitsButtonCycles_data() {
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("next");
        QTest::newRow("flow 0") << 0 << 0 << 1;
        QTest::newRow("flow 2") << 0 << 2 << 3;
        QTest::newRow("flow 3 wraps") << 0 << 3 << 0;
        QTest::newRow("pressure 1") << 13 << 1 << 2;
        QTest::newRow("pressure 2 wraps") << 13 << 2 << 0;
        QTest::newRow("pressure 3 wraps") << 13 << 3 << 0;
        QTest::newRow("unknown range") << 29 << 0 << 0;
    }
    void unitsButtonCycles() {
        QFETCH(int, range);
        QFETCH(int, index);
        QFETCH(int, next);
        ControllerConfig c = config(range);
        c.setDisplayUnits(uint8_t(index));
        QCOMPARE(int(nextDisplayUnits(c)), next);
    }
};

QTEST_APPLESS_MAIN(TestDisplayTexts)
#include "test_display_texts.moc"
