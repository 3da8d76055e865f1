// The trend's chart on its own: what it paints (a gap stays open, the axes
// and the legend fit) and what the mouse asks of its owner.
#include "ui/views/trend_plot.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

namespace {

constexpr qint64 StartMs = 1'700'000'000'000;
constexpr qint64 SpanMs = 100'000;

// A level run of points every 1.5 s from fromMs to toMs.
QList<QPointF> levelRun(qint64 fromMs, qint64 toMs, double value) {
    QList<QPointF> points;
    for (qint64 t = fromMs; t <= toMs; t += 1500)
        points << QPointF(double(t), value);
    return points;
}

bool columnHasColour(const QImage& image, int x, const QRect& area, QRgb colour) {
    for (int y = area.top() + 1; y < area.bottom(); ++y) {
        if (image.pixel(x, y) == colour)
            return true;
    }
    return false;
}

} // namespace

class TestTrendPlot : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TrendPlot> m_plot;

    TrendPlot& shownPlot() {
        m_plot = std::make_unique<TrendPlot>();
        m_plot->resize(500, 300);
        m_plot->setTimeSpan(StartMs, StartMs + SpanMs);
        m_plot->setValueRange(0, 10);
        m_plot->setUnit(QStringLiteral("NmL/min"));
        m_plot->show();
        return *m_plot;
    }

    int xAt(const TrendPlot& plot, qint64 timeMs) const {
        const QRect area = plot.plotArea();
        return area.left() + int(double(timeMs - StartMs) / SpanMs * area.width());
    }

private slots:
    void cleanup() { m_plot.reset(); }

    void aGapStaysOpen() {
        TrendPlot& plot = shownPlot();
        // The measured value with a failed stretch from 40 s to 60 s, the
        // setpoint unbroken on another level.
        std::vector<QList<QPointF>> measured{levelRun(StartMs, StartMs + 39'000, 5.0),
                                             levelRun(StartMs + 61'500, StartMs + SpanMs, 5.0)};
        plot.setLines(TrendCurve::Measured, measured);
        plot.setLines(TrendCurve::Setpoint, {levelRun(StartMs, StartMs + SpanMs, 8.0)});
        const QImage image = plot.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect area = plot.plotArea();
        const QRgb green = qRgb(0, 140, 0);
        const QRgb blue = qRgb(0, 0, 200);
        QVERIFY(columnHasColour(image, xAt(plot, StartMs + 20'000), area, green));
        QVERIFY(columnHasColour(image, xAt(plot, StartMs + 80'000), area, green));
        for (qint64 t = StartMs + 41'000; t < StartMs + 60'000; t += 1000)
            QVERIFY2(!columnHasColour(image, xAt(plot, t), area, green),
                     qPrintable(QStringLiteral("measured drawn across the gap at %1 s")
                                    .arg((t - StartMs) / 1000)));
        // The setpoint is dashed: a dash somewhere across the gap.
        bool dash = false;
        for (qint64 t = StartMs + 41'000; t < StartMs + 60'000; t += 500)
            dash = dash || columnHasColour(image, xAt(plot, t), area, blue);
        QVERIFY(dash);
    }

    void axesAndLegendFit_data() {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<QString>("unit");
        QTest::newRow("flow") << 4.7 << 5.3 << QStringLiteral("NmL/min");
        QTest::newRow("percent") << -5.0 << 105.0 << QStringLiteral("%");
        QTest::newRow("large") << 0.0 << 12000.0 << QStringLiteral("mL/min");
        QTest::newRow("small") << 0.0012 << 0.0019 << QStringLiteral("V");
    }

    void axesAndLegendFit() {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(QString, unit);
        TrendPlot& plot = shownPlot();
        plot.setValueRange(low, high);
        plot.setUnit(unit);
        // The range asked for is in view (to a small fraction of a pixel:
        // the ticks are multiples of a step in floating point).
        const double pixel = (high - low) / plot.plotArea().height();
        QVERIFY(plot.valueAxisLow() <= low + pixel * 1e-3);
        QVERIFY(plot.valueAxisHigh() >= high - pixel * 1e-3);
        // Round ticks do not stretch the range much beyond what was asked.
        QVERIFY(plot.valueAxisHigh() - plot.valueAxisLow() <= 2.5 * (high - low));
        QCOMPARE(plot.valueAxisTitle(), unit);
        QCOMPARE(plot.legendText(TrendCurve::Setpoint), QStringLiteral("Setpoint (%1)").arg(unit));
        // The value labels fit left of the plot, the legend and the time
        // labels below it.
        const QFontMetrics metrics = plot.fontMetrics();
        const int widest =
            std::max(metrics.horizontalAdvance(QString::number(plot.valueAxisLow())),
                     metrics.horizontalAdvance(QString::number(plot.valueAxisHigh())));
        QVERIFY(plot.plotArea().left() > widest);
        QVERIFY(plot.plotArea().bottom() + 2 * metrics.height() < plot.height());
        QVERIFY(plot.plotArea().right() < plot.width());
    }

    void theMouseAsksToZoomPanAndFollow() {
        TrendPlot& plot = shownPlot();
        QSignalSpy zoom(&plot, &TrendPlot::zoomRequested);
        QSignalSpy pan(&plot, &TrendPlot::panRequested);
        QSignalSpy latest(&plot, &TrendPlot::latestRequested);
        const QRect area = plot.plotArea();
        const QPointF at(xAt(plot, StartMs + 25'000), area.center().y());

        // One notch of the wheel forward zooms in around the time under the
        // pointer.
        QWheelEvent wheel(at, plot.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&plot, &wheel);
        QCOMPARE(zoom.count(), 1);
        QVERIFY(zoom[0][0].toDouble() < 1.0);
        QVERIFY(std::abs(zoom[0][1].toDouble() - double(StartMs + 25'000)) <
                double(SpanMs) / area.width() * 2);

        // Dragging to the right shows earlier times: a move back in time by
        // the span the pointer crossed.
        const QPointF to = at + QPointF(area.width() / 4.0, 0);
        QMouseEvent press(QEvent::MouseButtonPress, at, plot.mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent move(QEvent::MouseMove, to, plot.mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, to, plot.mapToGlobal(to), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&plot, &press);
        QApplication::sendEvent(&plot, &move);
        QApplication::sendEvent(&plot, &release);
        QCOMPARE(pan.count(), 1);
        const qint64 byMs = pan[0][0].toLongLong();
        QVERIFY(byMs < 0);
        QVERIFY(std::abs(byMs + SpanMs / 4) < SpanMs / 50);
        // Released, the mouse moves nothing.
        QMouseEvent hover(QEvent::MouseMove, at, plot.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&plot, &hover);
        QCOMPARE(pan.count(), 1);

        QTest::mouseDClick(&plot, Qt::LeftButton, {}, at.toPoint());
        QCOMPARE(latest.count(), 1);
    }
};

QTEST_MAIN(TestTrendPlot)
#include "test_trend_plot.moc"
