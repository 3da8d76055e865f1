#include "ui/dialogs/search_dialog.h"

#include "core/device/address_scan.h"
#include "core/link/modbus_link.h"
#include "core/support/error_boundary.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString SearchingText = QStringLiteral("Searching ... ");
} // namespace

SearchDialog::SearchDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Dlg_Search"));
    setWindowTitle(QStringLiteral("Find Active Controllers"));
    setModal(true);

    progressText = new QLabel(this);
    progressText->setObjectName(QStringLiteral("Text1"));

    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("ProgressBar"));
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);

    listCaption = new QLabel(QStringLiteral("Controllers Found:"), this);
    listCaption->setObjectName(QStringLiteral("StaticText2"));

    foundList = new QListWidget(this);
    foundList->setObjectName(QStringLiteral("ListBox"));
    foundList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listCaption->setBuddy(foundList);

    addButton = new QPushButton(QStringLiteral("Add Selected Controller"), this);
    addButton->setObjectName(QStringLiteral("AddBtn"));
    addButton->setEnabled(false);
    addButton->setAutoDefault(false);

    startButton = new QPushButton(QStringLiteral("New Search >>>"), this);
    startButton->setObjectName(QStringLiteral("StartBtn"));
    startButton->setDefault(true);

    // The cancel button: Esc closes the dialog (QDialog::reject).
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("CancelBtn"));
    closeButton->setAutoDefault(false);

    // The buttons can raise port errors (a probe, a window's LOAD): they end
    // at the handler's boundary and go to the general error handler.
    connect(startButton, &QPushButton::clicked, this,
            [this] { guarded([this] { startOrStopSearch(); }); });
    connect(addButton, &QPushButton::clicked, this,
            [this] { guarded([this] { addSelectedControllers(); }); });
    connect(closeButton, &QPushButton::clicked, this, &SearchDialog::reject);
    connect(foundList, &QListWidget::itemSelectionChanged, this, &SearchDialog::updateAddButton);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addButton);
    buttons->addStretch(1);
    buttons->addWidget(startButton);
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(progressText);
    layout->addWidget(progressBar);
    layout->addSpacing(6);
    layout->addWidget(listCaption);
    layout->addWidget(foundList, 1);
    layout->addLayout(buttons);
    resize(420, 360);
}

void SearchDialog::attach(ModbusLink& link, AddController addController) {
    m_link = &link;
    m_addController = std::move(addController);
}

void SearchDialog::startOrStopSearch() {
    // A click during a search is handled in the search's own pending-events
    // point, further up this very stack: it only asks the search to stop.
    if (m_searching) {
        m_stopRequested = true;
        return;
    }
    runSearch();
}

void SearchDialog::runSearch() {
    if (!m_link)
        return;
    m_searching = true;
    m_stopRequested = false;
    addButton->setEnabled(false);
    startButton->setText(QStringLiteral("Stop"));
    closeButton->setEnabled(false);
    progressBar->setRange(FirstAddress, LastAddress);
    foundList->clear();
    m_foundAddresses.clear();

    QPointer<SearchDialog> self(this);
    try {
        for (int address = FirstAddress; address <= LastAddress; ++address) {
            // The one point where pending events run. Stop, Esc or a close
            // handled here ends the search before the next probe, so the last
            // address probed is the one that was in hand when it came.
            QCoreApplication::processEvents();
            if (!self)
                return;
            if (m_stopRequested)
                break;
            progressText->setText(SearchingText + QString::number(address));
            const AddressScanResult found = scanAddress(*m_link, uint8_t(address));
            if (found.listed()) {
                foundList->addItem(found.line);
                m_foundAddresses.append(found.addableAddress);
            }
            progressBar->setValue(address);
        }
    } catch (...) {
        // A port failure: the search ends here, idle again, and the error
        // goes on to the handler's boundary.
        endSearch(false);
        throw;
    }
    endSearch(true);
}

void SearchDialog::endSearch(bool completed) {
    m_searching = false;
    m_stopRequested = false;
    startButton->setText(QStringLiteral("Start >>>"));
    if (completed)
        progressText->setText(SearchingText + QStringLiteral("Completed"));
    closeButton->setEnabled(true);
    updateAddButton();
    if (m_closeWhenStopped) {
        m_closeWhenStopped = false;
        QDialog::reject();
    }
}

void SearchDialog::updateAddButton() {
    addButton->setEnabled(!m_searching && !foundList->selectedItems().isEmpty());
}

void SearchDialog::addSelectedControllers() {
    if (m_searching || !m_addController)
        return;
    for (qsizetype i = 0; i < m_foundAddresses.size(); ++i) {
        const uint8_t address = m_foundAddresses[i];
        if (address == 0 || !foundList->item(int(i))->isSelected())
            continue;
        if (!m_addController(address))
            return;
    }
}

void SearchDialog::reject() {
    // Esc and the window frame's close both come here. A search that is
    // still on the stack must end before the dialog goes away.
    if (m_searching) {
        m_stopRequested = true;
        m_closeWhenStopped = true;
        return;
    }
    QDialog::reject();
}
