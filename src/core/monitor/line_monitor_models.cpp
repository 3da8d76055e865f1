/*
 * Feeds each traced frame into FrameTableModel's FrameLog right away, but brings the table rows up
 * to date only in publish(), which a single-shot timer runs at most once per pending batch. Rows
 * hold sequence numbers. publish() drops the rows at the front whose frames have left the ring,
 * then appends the shown frames recorded since m_publishedEnd. AddressCountersModel refreshes on
 * every published() signal and compares the counters per address. It resets the model when the set
 * of addresses changes and otherwise repaints only the rows that differ.
 */
#include "core/monitor/line_monitor_models.h"

#include <QTimer>

FrameTableModel::FrameTableModel(int capacity, QObject* parent)
    : QAbstractTableModel(parent), m_log(capacity) {}

void FrameTableModel::frameTraced(const TracedFrame& frame) {
    // A frame that arrives while paused is only counted, so it gets no sequence number and is
    // never listed, even after the pause ends.
    if (m_paused) {
        m_log.count(frame);
        ++m_missed;
    } else {
        m_log.record(frame);
    }
    // The views follow a little later, after the handler has returned.
    if (!m_publishPending) {
        // The flag keeps a single timer running per batch. publish() clears it first, so the next
        // frame after a publish starts a new timer.
        m_publishPending = true;
        QTimer::singleShot(PublishDelayMs, this, &FrameTableModel::publish);
    }
}

bool FrameTableModel::shown(const TracedFrame& frame) const {
    return !m_filter || frame.address == *m_filter;
}

void FrameTableModel::publish() {
    m_publishPending = false;
    size_t gone = 0;
    // Rows are in sequence order and the ring drops its oldest frames first, so the rows that are
    // gone always form a prefix.
    while (gone < m_rows.size() && !m_log.holds(m_rows[gone]))
        ++gone;
    if (gone > 0) {
        beginRemoveRows({}, 0, int(gone) - 1);
        m_rows.erase(m_rows.begin(), m_rows.begin() + std::ptrdiff_t(gone));
        endRemoveRows();
    }
    std::vector<uint64_t> added;
    // Starting at firstSequence() skips frames that were recorded and already pushed out before
    // any publish. With capacity 5000, m_publishedEnd 100 and end 6000, the scan starts at 1000.
    for (uint64_t s = std::max(m_publishedEnd, m_log.firstSequence()); s < m_log.endSequence();
         ++s) {
        if (shown(m_log.frame(s)))
            added.push_back(s);
    }
    // This mark also moves past frames the filter hid, so they are not looked at again. Only
    // setAddressFilter rescans the log.
    m_publishedEnd = m_log.endSequence();
    if (!added.empty()) {
        const int first = int(m_rows.size());
        beginInsertRows({}, first, first + int(added.size()) - 1);
        m_rows.insert(m_rows.end(), added.begin(), added.end());
        endInsertRows();
    }
    emit published();
}

void FrameTableModel::setPaused(bool paused) {
    if (paused == m_paused)
        return;
    // Publishing first lists the frames recorded before the pause. On resume there is nothing new
    // to list, because frames arriving during the pause were never recorded.
    publish();
    m_paused = paused;
    m_missed = 0;
    // The missed count changed even though no rows did, so the views are told anyway.
    emit published();
}

void FrameTableModel::setAddressFilter(std::optional<uint8_t> address) {
    // Every change, even to the same filter, rebuilds all the rows from the frames the log still
    // holds.
    beginResetModel();
    m_filter = address;
    m_rows.clear();
    for (uint64_t s = m_log.firstSequence(); s < m_log.endSequence(); ++s) {
        if (shown(m_log.frame(s)))
            m_rows.push_back(s);
    }
    m_publishedEnd = m_log.endSequence();
    endResetModel();
    emit published();
}

void FrameTableModel::clear() {
    beginResetModel();
    m_log.clear();
    m_rows.clear();
    // The log keeps its sequence numbering across a clear, so the published mark moves to the
    // log's current end instead of back to 0.
    m_publishedEnd = m_log.endSequence();
    m_missed = 0;
    endResetModel();
    emit published();
}

const TracedFrame& FrameTableModel::frameAt(int row) const {
    return m_log.frame(m_rows[size_t(row)]);
}

int FrameTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FrameTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FrameColumnCount;
}

QVariant FrameTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TracedFrame& frame = frameAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return frameColumnText(frame, FrameColumn(index.column()));
    case FailureRole:
        return isFailedFrame(frame);
    case Qt::TextAlignmentRole: {
        const auto column = FrameColumn(index.column());
        // Only the numeric columns are right-aligned. The other columns use the view's default
        // alignment.
        if (column == FrameColumn::Address || column == FrameColumn::Length)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    }
    return {};
}

QVariant FrameTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < FrameColumnCount)
        return frameColumnTitle(FrameColumn(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---------------------------------------------------------------------------

AddressCountersModel::AddressCountersModel(const FrameTableModel& frames, QObject* parent)
    : QAbstractTableModel(parent), m_frames(frames) {
    // Pausing, filtering and clearing also emit published(), so the counters follow these changes
    // as well.
    connect(&frames, &FrameTableModel::published, this, &AddressCountersModel::refresh);
    refresh();
}

void AddressCountersModel::refresh() {
    std::vector<uint8_t> addresses;
    std::vector<AddressCounters> counters;
    // The map iterates in ascending address order, so the rows stay sorted by address.
    for (const auto& [address, c] : m_frames.log().counters()) {
        addresses.push_back(address);
        counters.push_back(c);
    }
    // A new address, or a clear that removed addresses, resets the whole table.
    if (addresses != m_addresses) {
        beginResetModel();
        m_addresses = std::move(addresses);
        m_shown = std::move(counters);
        endResetModel();
        return;
    }
    for (size_t row = 0; row < m_shown.size(); ++row) {
        // The defaulted comparison covers every counter, and a changed row is repainted across all
        // its columns.
        if (counters[row] == m_shown[row])
            continue;
        m_shown[row] = counters[row];
        emit dataChanged(index(int(row), 0), index(int(row), ColumnCount - 1));
    }
}

int AddressCountersModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_addresses.size());
}

int AddressCountersModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AddressCountersModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AddressCounters& c = m_shown[size_t(index.row())];
    const int column = index.column();
    int failures = 0;
    // Only the total column and the per-kind failure columns get a failure count. Every other
    // column keeps 0, so FailureRole is false for it.
    if (column == Failures)
        failures = c.failureTotal();
    else if (column >= FirstFailureKind && column < LastReply)
        failures = c.failures[size_t(column - FirstFailureKind)];
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case Address:
            return int(addressAt(index.row()));
        case Transactions:
            return c.transactions;
        case LastReply:
            // Before any reply the value is -1, which shows as an empty cell instead of -1.
            return c.lastReplyMs < 0 ? QVariant() : QVariant(c.lastReplyMs);
        case WorstReply:
            return c.worstReplyMs < 0 ? QVariant() : QVariant(c.worstReplyMs);
        default:
            // This branch covers the Failures column and every failure-kind column.
            return failures;
        }
    case FailureRole:
        return failures > 0;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant AddressCountersModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Address:
        return QStringLiteral("Address");
    case Transactions:
        return QStringLiteral("Transactions");
    case Failures:
        return QStringLiteral("Failures");
    case LastReply:
        return QStringLiteral("Last reply (ms)");
    case WorstReply:
        return QStringLiteral("Worst reply (ms)");
    default:
        // A column number maps to a FrameFailure through its offset from FirstFailureKind, which
        // relies on the column order following the enum order.
        if (section >= FirstFailureKind && section < LastReply)
            return failureName(FrameFailure(section - FirstFailureKind));
    }
    return {};
}
