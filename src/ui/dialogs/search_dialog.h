#pragma once

#include <QDialog>
#include <QList>

#include <cstdint>
#include <functional>

class ModbusLink;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

// "Find Active Controllers": probes every slave address of the line, 1 to
// 247, with the identification request, lists what answered at each address
// and turns the controllers the operator selects into controller windows.
//
// One instance lives for the whole run and is shown modally; the list, the
// progress text and the button captions stay as they are between openings
// until a new search clears them.
//
// The search runs inside the Start button's handler and lets pending events
// run once per address, between two transactions: the dialog repaints, the
// controller windows poll, and a click on Stop is handled there. Stop (and
// closing the dialog, by Esc or the window frame, which during a search acts
// as Stop and closes once the search has ended) lets the address in hand
// finish and probes no further one. A port failure ends the search in the
// same idle state before the error is reported.
class SearchDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int FirstAddress = 1;
    static constexpr int LastAddress = 247;

    // Makes a controller window for a found address, loads its block from
    // the controller and lets its connect load without asking. False when
    // the workspace already holds all the windows it can (the operator has
    // been told): nothing is made and the adding ends.
    using AddController = std::function<bool(uint8_t address)>;

    explicit SearchDialog(QWidget* parent = nullptr);

    // The link the search probes and where its controllers go; both must
    // outlive every search and add. Set before the dialog is shown.
    void attach(ModbusLink& link, AddController addController);

    // True while a search runs (also once Stop has been asked for, until the
    // address in hand is finished).
    bool isSearching() const { return m_searching; }
    // One entry per line of the list, in the same order: the address a
    // window can be made for, or 0 for a line that cannot be added (an
    // unknown device, a receive error).
    const QList<uint8_t>& foundAddresses() const { return m_foundAddresses; }

    QLabel* progressText;
    QProgressBar* progressBar;
    QLabel* listCaption;
    QListWidget* foundList;
    QPushButton* addButton;
    QPushButton* startButton;
    QPushButton* closeButton;

public slots:
    // Starts a search; during a search, asks it to stop.
    void startOrStopSearch();
    // Add is enabled while at least one line is selected and no search runs.
    void updateAddButton();
    // A window for each selected line that can be added, in list order,
    // until the workspace is full.
    void addSelectedControllers();
    // Closes the dialog; during a search, stops it and closes when it ends.
    void reject() override;

private:
    void runSearch();
    // The idle state after a search. The progress text says "Completed"
    // unless the search ended on a port failure; then it keeps the address
    // it stopped at.
    void endSearch(bool completed);

    ModbusLink* m_link = nullptr;
    AddController m_addController;
    QList<uint8_t> m_foundAddresses;
    bool m_searching = false;
    bool m_stopRequested = false;
    bool m_closeWhenStopped = false;
};
