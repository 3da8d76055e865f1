// The one-line status of the line monitor and the trends: its text is
// painted, a new text replaces the old, and a text too long for the line is
// cut with an ellipsis (the cut text's ink ends with the ellipsis' dots,
// inside the widget).
#include "ui/widgets/one_line_status.h"

#include <QApplication>
#include <QImage>
#include <QtTest>

namespace {

QImage shot(OneLineStatus& status) {
    return status.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The columns that hold ink (anything unlike the top-left pixel).
QList<int> inkedColumns(const QImage& image) {
    const QRgb ground = image.pixel(0, 0);
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) != ground) {
                columns << x;
                break;
            }
        }
    }
    return columns;
}

} // namespace

class TestOneLineStatus : public QObject {
    Q_OBJECT

private slots:
    void textIsPaintedAndReplaced() {
        OneLineStatus status;
        status.resize(400, status.sizeHint().height());
        status.setText(QStringLiteral("12 frames listed"));
        const QImage first = shot(status);
        QVERIFY(!inkedColumns(first).isEmpty());
        status.setText(QStringLiteral("Paused: 3 frames since not listed (still counted)"));
        const QImage second = shot(status);
        QVERIFY(first != second);
        QVERIFY(inkedColumns(second).last() > inkedColumns(first).last());
        status.setText(QString());
        QVERIFY(inkedColumns(shot(status)).isEmpty());
    }

    void tooLongTextIsCut() {
        OneLineStatus status;
        const QString text = QStringLiteral("1234 points, the last at 12:00:00, shown from "
                                            "11:50:00 to 12:00:00 in NmL/min");
        status.setText(text);
        status.resize(status.fontMetrics().horizontalAdvance(text) / 2, status.sizeHint().height());
        const QImage cut = shot(status);
        const QList<int> inked = inkedColumns(cut);
        QVERIFY(!inked.isEmpty());
        QVERIFY(inked.last() < cut.width());
        // The same status as wide as the whole text shows more of it.
        status.resize(status.fontMetrics().horizontalAdvance(text) + 10,
                      status.sizeHint().height());
        QVERIFY(inkedColumns(shot(status)).size() > inked.size());
        // The cut text ends in the ellipsis: over its last dots, ink only in
        // the rows of the last dot (a cut letter would reach higher).
        const QRgb ground = cut.pixel(0, 0);
        QList<int> dotRows;
        for (int y = 0; y < cut.height(); ++y)
            if (cut.pixel(inked.last(), y) != ground)
                dotRows << y;
        QVERIFY(!dotRows.isEmpty() && dotRows.size() <= 3);
        const int ellipsis = status.fontMetrics().horizontalAdvance(QChar(0x2026));
        for (int x = inked.last() - ellipsis / 2; x <= inked.last(); ++x)
            for (int y = 0; y < cut.height(); ++y)
                QVERIFY2(cut.pixel(x, y) == ground || dotRows.contains(y),
                         "the cut text does not end in an ellipsis");
    }
};

QTEST_MAIN(TestOneLineStatus)
#include "test_one_line_status.moc"
