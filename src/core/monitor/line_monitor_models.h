#pragma once

#include "core/monitor/frame_log.h"

#include <QAbstractTableModel>

#include <optional>
#include <vector>

// The line monitor's two tables over one FrameLog: the frames (filtered by
// slave address) and the counters per address. The frame model is the frame
// trace's observer while it is attached (FrameTrace::attach); it must be
// detached before it is destroyed.
//
// A frame is recorded the moment the trace reports it, inside the
// transaction; the tables take the new frames in when publish() runs, which
// the model asks for PublishDelayMs after the first frame not yet shown, so
// the views update once a second however busy the line is (each update
// repaints the rows in view: more often would cost the interface more than
// the polls themselves).

// Item data role of both models: true for a failed frame (frame table) or a
// cell counting failures above zero (counter table).
inline constexpr int FailureRole = Qt::UserRole + 1;

class FrameTableModel : public QAbstractTableModel, public FrameObserver {
    Q_OBJECT
public:
    static constexpr int PublishDelayMs = 1000;

    explicit FrameTableModel(int capacity = FrameLog::DefaultCapacity, QObject* parent = nullptr);

    void frameTraced(const TracedFrame& frame) override;

    const FrameLog& log() const { return m_log; }

    // While paused the table takes no new frames; the counters go on.
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    // Frames counted but not listed since the pause began.
    int framesMissedWhilePaused() const { return m_missed; }

    // Only frames to (and replies for) this address; nothing: every frame.
    void setAddressFilter(std::optional<uint8_t> address);
    std::optional<uint8_t> addressFilter() const { return m_filter; }

    // Empties the table and the counters.
    void clear();

    // Brings the rows in line with the log: drops rows whose frame left the
    // ring, appends the frames recorded since. Emits published().
    void publish();

    // The frame of a row (rows as listed, oldest first).
    const TracedFrame& frameAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The rows or the counters changed.
    void published();

private:
    bool shown(const TracedFrame& frame) const;

    FrameLog m_log;
    std::vector<uint64_t> m_rows; // sequence numbers of the frames listed
    uint64_t m_publishedEnd = 0;  // frames before this sequence are published
    std::optional<uint8_t> m_filter;
    bool m_paused = false;
    int m_missed = 0;
    bool m_publishPending = false;
};

// One row per slave address seen: address, transactions, failures in all,
// failures of each kind, last and worst reply time.
class AddressCountersModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        Address,
        Transactions,
        Failures,
        FirstFailureKind, // then one column per FrameFailure, in its order
        LastReply = FirstFailureKind + FrameFailureCount,
        WorstReply,
        ColumnCount
    };

    explicit AddressCountersModel(const FrameTableModel& frames, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The address of a row.
    uint8_t addressAt(int row) const { return m_addresses[size_t(row)]; }

private:
    void refresh();

    const FrameTableModel& m_frames;
    std::vector<uint8_t> m_addresses;
    // The counters as the view last got them: a row is repainted only when
    // its own counters changed.
    std::vector<AddressCounters> m_shown;
};
