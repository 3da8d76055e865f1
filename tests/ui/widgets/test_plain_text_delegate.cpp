// The line monitor's cell painter: what a cell shows is what the model says
// (background, text colour, alignment, selection), and a text too long for
// its column stays inside it.
#include "ui/widgets/plain_text_delegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

const QColor PaleRed(255, 200, 200);
const QColor DarkRed(170, 0, 0);

// Pixels of a cell (its inside, the grid left out) that have the colour.
int pixelsOf(const QImage& image, const QRect& cell, const QColor& colour) {
    int count = 0;
    for (int y = cell.top() + 1; y < cell.bottom(); ++y) {
        for (int x = cell.left() + 1; x < cell.right(); ++x) {
            if (image.pixelColor(x, y) == colour)
                ++count;
        }
    }
    return count;
}

// Pixels of a cell that are not its background: the text's ink.
int inkIn(const QImage& image, const QRect& cell, const QColor& background) {
    const QRect inside = cell.adjusted(1, 1, -1, -1);
    return inside.width() * inside.height() - pixelsOf(image, cell, background);
}

} // namespace

class TestPlainTextDelegate : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTableView> m_view;
    QStandardItemModel* m_model = nullptr;

    // A table of two columns 120 px wide (room for 240); the given rows, each one item in
    // the first column (the second left empty).
    QTableView& table(const QList<QStandardItem*>& rows) {
        m_view = std::make_unique<QTableView>();
        m_model = new QStandardItemModel(0, 2, m_view.get());
        for (QStandardItem* item : rows)
            m_model->appendRow({item, new QStandardItem});
        m_view->setModel(m_model);
        m_view->setItemDelegate(new PlainTextDelegate(m_view.get()));
        m_view->setColumnWidth(0, 120);
        m_view->setColumnWidth(1, 120);
        m_view->verticalHeader()->hide();
        m_view->resize(560, 200);
        m_view->show();
        return *m_view;
    }

    QImage shot() const {
        return m_view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QRect cell(int row, int column) const {
        return m_view->visualRect(m_model->index(row, column));
    }
    QColor base() const { return m_view->palette().color(QPalette::Active, QPalette::Base); }

private slots:
    void cleanup() { m_view.reset(); }

    // A failed frame's row: pale red under dark red text; a plain row: the
    // view's own colours.
    void modelColoursArePainted() {
        auto* failed = new QStandardItem(QStringLiteral("no reply"));
        failed->setBackground(PaleRed);
        failed->setForeground(DarkRed);
        table({failed, new QStandardItem(QStringLiteral("ok"))});
        const QImage image = shot();
        const QRect red = cell(0, 0);
        QVERIFY2(pixelsOf(image, red, PaleRed) > red.width() * red.height() / 2,
                 "the background is not pale red");
        QVERIFY2(pixelsOf(image, red, DarkRed) > 0, "no dark red text");
        const QRect plain = cell(1, 0);
        QCOMPARE(pixelsOf(image, plain, PaleRed), 0);
        QVERIFY2(inkIn(image, plain, base()) > 0, "the plain row's text is missing");
        QCOMPARE(pixelsOf(image, plain, DarkRed), 0);
    }

    void selectedRowIsHighlighted() {
        auto* failed = new QStandardItem(QStringLiteral("bad CRC"));
        failed->setBackground(PaleRed);
        table({failed});
        m_view->selectRow(0);
        const QImage image = shot();
        const QColor highlight = m_view->palette().color(QPalette::Active, QPalette::Highlight);
        const QRect selected = cell(0, 0);
        QVERIFY(pixelsOf(image, selected, highlight) > selected.width() * selected.height() / 2);
        QCOMPARE(pixelsOf(image, selected, PaleRed), 0);
    }

    // Left or right in the cell, as the model asks.
    void alignmentIsTheModels_data() {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("inkOnTheLeft");
        QTest::newRow("left") << int(Qt::AlignLeft | Qt::AlignVCenter) << true;
        QTest::newRow("right") << int(Qt::AlignRight | Qt::AlignVCenter) << false;
    }

    void alignmentIsTheModels() {
        QFETCH(int, alignment);
        QFETCH(bool, inkOnTheLeft);
        auto* number = new QStandardItem(QStringLiteral("42"));
        number->setTextAlignment(Qt::Alignment(alignment));
        table({number});
        const QImage image = shot();
        const QRect whole = cell(0, 0);
        const QRect left(whole.left(), whole.top(), whole.width() / 2, whole.height());
        const QRect right(whole.left() + whole.width() / 2, whole.top(), whole.width() / 2,
                          whole.height());
        QCOMPARE(inkIn(image, left, base()) > 0, inkOnTheLeft);
        QCOMPARE(inkIn(image, right, base()) > 0, !inkOnTheLeft);
    }

    // A frame's bytes longer than the column: cut inside its own cell, the
    // next column untouched; widening the column shows more of it.
    void longTextStaysInItsCell() {
        const QString bytes = QStringLiteral(
            "01 03 20 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 09 00 0A 00 0B");
        table({new QStandardItem(bytes)});
        QImage image = shot();
        QVERIFY(inkIn(image, cell(0, 0), base()) > 0);
        QCOMPARE(inkIn(image, cell(0, 1), base()), 0);
        const int narrowInk = inkIn(image, cell(0, 0), base());
        m_view->setColumnWidth(0, 240);
        image = shot();
        QVERIFY(inkIn(image, cell(0, 0), base()) > narrowInk);
        QCOMPARE(inkIn(image, cell(0, 1), base()), 0);
    }
};

QTEST_MAIN(TestPlainTextDelegate)
#include "test_plain_text_delegate.moc"
