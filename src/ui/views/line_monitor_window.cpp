/*
 * A dock window that lists traced bus frames in one table and per-address counters in a second
 * table beside it, over two models it builds and owns. The frame model is handed to
 * FrameTrace::attach on the first show and to FrameTrace::detach when the dock is closed or
 * destroyed. The toolbar pauses, clears, filters by address, copies and saves through that model.
 * The status text follows the model's published signal, and the address box is rebuilt whenever
 * the counters model resets.
 */
#include "ui/views/line_monitor_window.h"

#include "core/monitor/line_monitor_models.h"
#include "core/support/error_boundary.h"
#include "core/support/file_chooser.h"
#include "core/support/file_write_error.h"
#include "ui/widgets/one_line_status.h"
#include "ui/widgets/plain_text_delegate.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

namespace {

// Failures in red: a pale red row (or cell) with dark red text.
class FailureColours : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Only the two colour roles are changed, and only when the source's FailureRole reads true;
    // every other role and every other row comes straight from the source.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
            if (QIdentityProxyModel::data(index, FailureRole).toBool())
                return role == Qt::BackgroundRole ? QColor(255, 200, 200) : QColor(170, 0, 0);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// The view gets a FailureColours proxy, owned by the view, over the model. Being an identity proxy
// it keeps the source's row numbers, so a row taken from the view can be passed straight to the
// source model.
QTableView* newTable(QAbstractItemModel* model, QWidget* parent) {
    auto* view = new QTableView(parent);
    auto* colours = new FailureColours(view);
    colours->setSourceModel(model);
    view->setModel(colours);
    view->setItemDelegate(new PlainTextDelegate(view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setWordWrap(false);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row heights are fixed at the font's height plus 4 pixels, so rows are never measured one by
    // one, however many frames the list holds.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setHighlightSections(false);
    return view;
}

QToolButton* newButton(const QString& text, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

LineMonitorWindow::LineMonitorWindow(QWidget* parent)
    : QDockWidget(QStringLiteral("Line Monitor"), parent) {
    setObjectName(QStringLiteral("LineMonitor"));
    setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);

    m_frames = new FrameTableModel(FrameLog::DefaultCapacity, this);
    // The counters model is built over the frame model, so the frame model has to exist first.
    m_counters = new AddressCountersModel(*m_frames, this);

    auto* body = new QWidget(this);
    // Opaque: the status line and the tables' scroll bars change every
    // second, and a see-through body would have the dock's frame and title
    // painted again under them each time.
    body->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto* bar = new QHBoxLayout;
    m_pauseButton = newButton(QStringLiteral("Pause"),
                              QStringLiteral("Stop listing frames (the counters go on)"), body);
    m_pauseButton->setObjectName(QStringLiteral("PauseButton"));
    m_pauseButton->setCheckable(true);
    auto* clearButton =
        newButton(QStringLiteral("Clear"), QStringLiteral("Empty the list and the counters"), body);
    clearButton->setObjectName(QStringLiteral("ClearButton"));
    auto* copyButton = newButton(QStringLiteral("Copy"),
                                 QStringLiteral("Copy the selected rows as text (Ctrl+C)"), body);
    copyButton->setObjectName(QStringLiteral("CopyButton"));
    auto* saveButton = newButton(QStringLiteral("Save..."),
                                 QStringLiteral("Save the rows shown as a text file"), body);
    saveButton->setObjectName(QStringLiteral("SaveButton"));
    m_addressBox = new QComboBox(body);
    m_addressBox->setObjectName(QStringLiteral("AddressFilter"));
    m_addressBox->setToolTip(QStringLiteral("List the frames of one slave address only"));
    m_addressBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_addressBox->addItem(QStringLiteral("All addresses"));
    m_status = new OneLineStatus(body);
    m_status->setObjectName(QStringLiteral("MonitorStatus"));
    bar->addWidget(m_pauseButton);
    bar->addWidget(clearButton);
    bar->addWidget(m_addressBox);
    bar->addWidget(copyButton);
    bar->addWidget(saveButton);
    bar->addSpacing(12);
    bar->addWidget(m_status, 1);
    layout->addLayout(bar);

    auto* split = new QSplitter(Qt::Horizontal, body);
    m_frameView = newTable(m_frames, split);
    m_frameView->setObjectName(QStringLiteral("FrameTable"));
    m_counterView = newTable(m_counters, split);
    m_counterView->setObjectName(QStringLiteral("CounterTable"));
    // Each column is given the width of a sample text in the table's font plus 16 pixels of room.
    // The loop below reads one entry per frame column, in the model's column order.
    const QFontMetrics metrics = m_frameView->fontMetrics();
    const auto width = [&](const char* sample) {
        return metrics.horizontalAdvance(QLatin1String(sample)) + 16;
    };
    const int frameWidths[] = {
        width("00:00:00.000"),   width("Dir"),
        width("Address"),        width("write multiple registers"),
        width("Length"),         width("01 04 08 01 F4 00 00 00 00 13 88 C9"),
        width("foreign address")};
    for (int c = 0; c < FrameColumnCount; ++c)
        m_frameView->setColumnWidth(c, frameWidths[c]);
    // Each counter column is wide enough for four digits or for its own header text, whichever
    // needs more.
    for (int c = 0; c < AddressCountersModel::ColumnCount; ++c)
        m_counterView->setColumnWidth(
            c, std::max(width("0000"),
                        metrics.horizontalAdvance(
                            m_counters->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) +
                            16));
    split->addWidget(m_frameView);
    split->addWidget(m_counterView);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);
    setWidget(body);

    // The list follows the newest frame while the operator looks at the end.
    connect(m_frames, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        const QScrollBar* bar = m_frameView->verticalScrollBar();
        m_followLatest = bar->value() == bar->maximum();
    });
    connect(m_frames, &QAbstractItemModel::rowsInserted, this, [this] {
        if (m_followLatest)
            m_frameView->scrollToBottom();
    });
    // The status text is redone on each publish of the frame model rather than on every inserted
    // row.
    connect(m_frames, &FrameTableModel::published, this, &LineMonitorWindow::refreshStatus);
    connect(m_counters, &QAbstractItemModel::modelReset, this,
            &LineMonitorWindow::refreshAddressChoices);

    connect(m_pauseButton, &QToolButton::toggled, this, &LineMonitorWindow::setPaused);
    connect(clearButton, &QToolButton::clicked, this, &LineMonitorWindow::clear);
    connect(copyButton, &QToolButton::clicked, this, &LineMonitorWindow::copySelectedRows);
    connect(saveButton, &QToolButton::clicked, this,
            [this] { guarded([this] { saveShownRows(); }); });
    connect(m_addressBox, &QComboBox::activated, this, &LineMonitorWindow::chooseAddress);
    // With a widget context, Ctrl+C copies only while the frame table has the focus.
    auto* copyKey = new QShortcut(QKeySequence::Copy, m_frameView);
    copyKey->setContext(Qt::WidgetShortcut);
    connect(copyKey, &QShortcut::activated, this, &LineMonitorWindow::copySelectedRows);

    resize(880, 280);
    // Fills the status text before the first publish, so it is never empty.
    refreshStatus();
}

LineMonitorWindow::~LineMonitorWindow() {
    // Detaches whether or not the dock is attached at this point.
    FrameTrace::detach(m_frames);
}

void LineMonitorWindow::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    // The flag keeps repeated shows, such as restoring a minimised main window, from attaching the
    // model a second time.
    if (!m_attached) {
        FrameTrace::attach(m_frames);
        m_attached = true;
    }
}

void LineMonitorWindow::hideEvent(QHideEvent* event) {
    QDockWidget::hideEvent(event);
    // Closed, not merely hidden with a minimised main window: the line owes
    // it nothing any more.
    if (m_attached && !isVisible() && !(parentWidget() && parentWidget()->isMinimized())) {
        FrameTrace::detach(m_frames);
        m_attached = false;
    }
}

void LineMonitorWindow::setPaused(bool paused) {
    // A call from outside whose state differs from the button's only checks the button; its
    // toggled signal comes back here with matching states, so the model is paused exactly once.
    if (m_pauseButton->isChecked() != paused)
        m_pauseButton->setChecked(paused); // comes back here through toggled
    else
        m_frames->setPaused(paused);
}

void LineMonitorWindow::clear() {
    m_frames->clear();
}

void LineMonitorWindow::copySelectedRows() {
    // The selection lists rows in the order they were picked, so they are sorted to copy in table
    // order. Proxy row numbers equal the frame model's rows.
    QModelIndexList rows = m_frameView->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    // An empty selection leaves the clipboard untouched.
    if (rows.isEmpty())
        return;
    std::vector<const TracedFrame*> frames;
    for (const QModelIndex& row : rows)
        frames.push_back(&m_frames->frameAt(row.row()));
    QApplication::clipboard()->setText(framesAsText(frames));
}

void LineMonitorWindow::saveShownRows() {
    const QString name = fileChooser().saveFileName(
        QStringLiteral("Save Frames"), QStringLiteral("Text files|*.txt|All files|*.*"),
        QStringLiteral("txt"));
    if (name.isEmpty())
        return;
    std::vector<const TracedFrame*> frames;
    // Every row the frame model holds now is written, with CRLF line ends, as UTF-8. The save
    // button's call to this runs inside guarded.
    for (int row = 0; row < m_frames->rowCount(); ++row)
        frames.push_back(&m_frames->frameAt(row));
    writeWholeFile(name, framesAsText(frames, QStringLiteral("\r\n")).toUtf8());
}

void LineMonitorWindow::refreshStatus() {
    QString text;
    // Example: while paused with 12 frames gone by, it reads "Paused: 12 frames since not listed
    // (still counted)". When not paused it gives the listed row count and the log's capacity.
    if (m_frames->isPaused())
        text = QStringLiteral("Paused: %1 frames since not listed (still counted)")
                   .arg(m_frames->framesMissedWhilePaused());
    else
        text = QStringLiteral("%1 frames listed (the last %2 are kept)")
                   .arg(m_frames->rowCount())
                   .arg(m_frames->log().capacity());
    m_status->setText(text);
}

void LineMonitorWindow::refreshAddressChoices() {
    // Item 0, "All addresses", carries no data, so an invalid value here means no filter is chosen
    // and index 0 is restored below.
    const QVariant chosen = m_addressBox->currentData();
    while (m_addressBox->count() > 1)
        m_addressBox->removeItem(1);
    // Each counted address is added with its number as item data; chooseAddress reads that data
    // back.
    for (int row = 0; row < m_counters->rowCount(); ++row) {
        const uint8_t address = m_counters->addressAt(row);
        m_addressBox->addItem(QStringLiteral("Address %1").arg(address), int(address));
    }
    // A filtered address stays in the box even after a clear.
    if (chosen.isValid() && m_addressBox->findData(chosen) < 0)
        m_addressBox->addItem(QStringLiteral("Address %1").arg(chosen.toInt()), chosen);
    // The chosen address is certain to be in the box by now, so findData cannot fail here.
    m_addressBox->setCurrentIndex(chosen.isValid() ? m_addressBox->findData(chosen) : 0);
}

void LineMonitorWindow::chooseAddress(int index) {
    const QVariant address = m_addressBox->itemData(index);
    // Item 0's missing data becomes no filter; any other item filters on its stored address, cut
    // to 8 bits.
    m_frames->setAddressFilter(address.isValid() ? std::optional<uint8_t>(uint8_t(address.toInt()))
                                                 : std::nullopt);
}
