// A trend's series: failed polls are gaps, every point is shown in the units
// mode in force (a change redraws the whole run), points of another unit are
// left out rather than mixed in, long spans are thinned to what a chart can
// draw, and memory stays bounded.
#include "core/trends/trend_series.h"

#include <QDateTime>
#include <QtTest>

namespace {

const qint64 T0 = QDateTime(QDate(2026, 5, 4), QTime(10, 0)).toMSecsSinceEpoch();

// Range 0: "10 NmL/min", divisor 100, format "%3.2f".
TrendReading reading(qint64 atMs, std::optional<int16_t> setpoint, std::optional<int16_t> measured,
                     int unitsMode = UnitsEngineering, ValueScale scale = {0, 0.5f, 0}) {
    TrendReading r;
    r.timeMs = T0 + atMs;
    r.setpoint = setpoint;
    r.measured = measured;
    r.unitsMode = unitsMode;
    r.scale = scale;
    return r;
}

using Lines = std::vector<QList<QPointF>>;

Lines line(std::initializer_list<QList<QPointF>> lines) {
    return Lines(lines);
}

QPointF at(qint64 ms, double value) {
    return {double(T0 + ms), value};
}

// A run with a failed poll (no reading) and a tick without a known setpoint.
TrendSeries sampleRun() {
    TrendSeries s;
    s.append(reading(0, 500, 4000));
    s.append(reading(1500, 500, std::nullopt));
    s.append(reading(3000, 500, 5000));
    s.append(reading(4500, std::nullopt, 5000));
    return s;
}

} // namespace

class TestTrendSeries : public QObject {
    Q_OBJECT

private slots:
    void failedPollsAreGaps() {
        const TrendSeries s = sampleRun();
        QCOMPARE(s.size(), 4);
        QCOMPARE(s.polylines(TrendCurve::Measured, T0, T0 + 4500, 100),
                 line({{at(0, 4.0)}, {at(3000, 5.0), at(4500, 5.0)}}));
        QCOMPARE(s.polylines(TrendCurve::Setpoint, T0, T0 + 4500, 100),
                 line({{at(0, 5.0), at(1500, 5.0), at(3000, 5.0)}}));
        QVERIFY(!s.value(1, TrendCurve::Measured));
    }

    void pollingEndedBreaksBothCurves() {
        TrendSeries s;
        s.append(reading(0, 500, 4000));
        s.append(reading(1500, 500, 4000));
        s.appendGap(T0 + 2000);
        s.append(reading(60000, 500, 4000));
        QCOMPARE(s.polylines(TrendCurve::Setpoint, T0, T0 + 60000, 100).size(), size_t(2));
        QCOMPARE(s.polylines(TrendCurve::Measured, T0, T0 + 60000, 100).size(), size_t(2));
    }

    // The latest reading's units mode applies to the whole run.
    void unitsModeChange_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("outputStandard");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("measured"); // of the first point: 40 % of full scale
        QTest::addColumn<QString>("text");
        QTest::newRow("engineering") << 0 << 0 << "NmL/min" << 4.0 << "4.00";
        QTest::newRow("times k") << 1 << 0 << "k*mL/min" << 2.0 << "2.00";
        QTest::newRow("percent") << 2 << 0 << "%" << 40.0 << "40.0";
        QTest::newRow("volts, 0-5 V") << 3 << 0 << "V" << 2.0 << "2.000";
        QTest::newRow("volts, 0-10 V") << 3 << 1 << "V" << 4.0 << "4.00";
    }
    void unitsModeChange() {
        QFETCH(int, mode);
        QFETCH(int, outputStandard);
        QFETCH(QString, unit);
        QFETCH(double, measured);
        QFETCH(QString, text);
        TrendSeries s;
        s.append(reading(0, 500, 4000, UnitsEngineering, {0, 0.5f, outputStandard}));
        QCOMPARE(s.unitText(), QStringLiteral("NmL/min"));
        s.append(reading(1500, 500, 4000, mode, {0, 0.5f, outputStandard}));
        QCOMPARE(s.unitsMode(), mode);
        QCOMPARE(s.unitText(), unit);
        QCOMPARE(*s.value(0, TrendCurve::Measured), measured);
        QCOMPARE(s.valueText(0, TrendCurve::Measured), text);
    }

    void pointsOfAnotherUnitAreLeftOut() {
        TrendSeries s;
        s.append(reading(0, 500, 4000));
        // Now range 10, "1kPa": the flow points have no place on a kPa axis...
        s.append(reading(1500, 500, 4000, UnitsEngineering, {10, 1.0f, 0}));
        QCOMPARE(s.unitText(), QStringLiteral("kPa"));
        QVERIFY(!s.value(0, TrendCurve::Measured));
        QCOMPARE(*s.value(1, TrendCurve::Measured), 0.4);
        // ... but on a percent axis every point has.
        s.append(reading(3000, 500, 4000, UnitsPercent, {10, 1.0f, 0}));
        QCOMPARE(*s.value(0, TrendCurve::Measured), 40.0);
    }

    void longSpansAreThinnedKeepingTheExtremes() {
        TrendSeries s;
        for (int i = 0; i < 10000; ++i)
            s.append(reading(i * 1500LL, 500, int16_t(i == 5123 ? 9999 : 4000 + i % 7)));
        const qint64 end = T0 + 9999 * 1500LL;
        const Lines lines = s.polylines(TrendCurve::Measured, T0, end, 100);
        QCOMPARE(lines.size(), size_t(1));
        QVERIFY(lines[0].size() <= 2 * 102);
        double highest = 0;
        for (const QPointF& p : lines[0])
            highest = std::max(highest, p.y());
        QCOMPARE(highest, 9.999);
        // A failed poll still breaks a thinned line.
        s.append(reading(10000 * 1500LL, 500, std::nullopt));
        s.append(reading(10001 * 1500LL, 500, 4000));
        s.append(reading(10002 * 1500LL, 500, 4000));
        QCOMPARE(s.polylines(TrendCurve::Measured, T0, T0 + 10002 * 1500LL, 100).size(), size_t(2));
    }

    void memoryIsBounded() {
        TrendSeries s(10);
        for (int i = 0; i < 15; ++i)
            s.append(reading(i * 1500LL, 500, 4000));
        QCOMPARE(s.size(), 10);
        QCOMPARE(s.timeAt(0), T0 + 5 * 1500LL);
        QCOMPARE(s.indexAtOrAfter(T0), 0);
        QCOMPARE(s.indexAtOrAfter(T0 + 6 * 1500LL), 1);
        QCOMPARE(s.indexAtOrAfter(T0 + 6 * 1500LL + 1), 2);
        // The default bound holds two days of 1.5 s ticks.
        QCOMPARE(TrendSeries().capacity(), 2 * 24 * 3600 * 1000 / 1500);
    }

    void runsLongerThanTheTimeOffsetsReach() {
        TrendSeries s;
        const qint64 day = 24 * 3600 * 1000LL;
        s.append(reading(0, 500, 4000));
        s.append(reading(20 * day, 500, 4000));
        s.append(reading(40 * day, 500, 4000));
        // Offsets are 32-bit: the point 40 days before the newest goes.
        QCOMPARE(s.size(), 2);
        QCOMPARE(s.timeAt(0), T0 + 20 * day);
        QCOMPARE(s.timeAt(1), T0 + 40 * day);
        QCOMPARE(s.indexAtOrAfter(T0 + 30 * day), 1);
    }

    void aClockSetBackKeepsTheOrder() {
        TrendSeries s;
        s.append(reading(1000, 500, 4000));
        s.append(reading(400, 500, 4100));
        QCOMPARE(s.timeAt(1), T0 + 1000);
    }

    void csvOfTheShownSpan() {
        const TrendSeries s = sampleRun();
        const auto time = [](qint64 ms) {
            return QDateTime::fromMSecsSinceEpoch(T0 + ms).toString(
                QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        };
        QCOMPARE(s.csv(T0 + 1500, T0 + 4500),
                 QStringLiteral("time,setpoint (NmL/min),measured value (NmL/min)\r\n") +
                     time(1500) + QStringLiteral(",5.00,\r\n") + time(3000) +
                     QStringLiteral(",5.00,5.00\r\n") + time(4500) + QStringLiteral(",,5.00\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestTrendSeries)
#include "test_trend_series.moc"
