#pragma once

#include <QDockWidget>

class AddressCountersModel;
class FrameTableModel;
class QComboBox;
class QTableView;
class QToolButton;
class OneLineStatus;

// The line monitor: what is on the wire, frame by frame, and how each slave
// address fares. Left, the last frames (time, direction, slave address,
// function, length, bytes, outcome; failures in red) with pause, clear, a
// filter by address, copy of the selected rows and saving of the rows shown
// as a text file. Right, per address: transactions, failures by kind, the
// last and the worst reply time.
//
// A dock of the main window. It is the frame trace's observer only while it
// is shown: closed, it costs the line nothing, and what happens on the line
// meanwhile is neither listed nor counted.
class LineMonitorWindow : public QDockWidget {
    Q_OBJECT
public:
    explicit LineMonitorWindow(QWidget* parent = nullptr);
    ~LineMonitorWindow() override;

    FrameTableModel* frames() const { return m_frames; }
    AddressCountersModel* counters() const { return m_counters; }
    QTableView* frameView() const { return m_frameView; }
    QTableView* counterView() const { return m_counterView; }

    // The buttons' commands.
    void setPaused(bool paused);
    void clear();
    // The selected rows as text on the clipboard.
    void copySelectedRows();
    // The rows shown (as filtered), into a text file chosen by the operator.
    void saveShownRows();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshStatus();
    void refreshAddressChoices();
    void chooseAddress(int index);

    FrameTableModel* m_frames;
    AddressCountersModel* m_counters;
    QTableView* m_frameView;
    QTableView* m_counterView;
    QToolButton* m_pauseButton;
    QComboBox* m_addressBox;
    OneLineStatus* m_status;
    bool m_attached = false;
    bool m_followLatest = true;
};
