/*
 * Builds a grid of radio buttons in an exclusive QButtonGroup, giving each button its item's
 * position as its id. Reading and setting the index then go through the group's ids.
 */
#include "ui/widgets/radio_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns,
                       QWidget* parent)
    : QGroupBox(caption, parent), m_buttons(new QButtonGroup(this)) {
    auto* layout = new QGridLayout(this);
    // Rows are rounded up: 7 items in 3 columns give 3 rows, and item 4 goes to row 1, column 1.
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        m_buttons->addButton(b, i);
        // Filled column by column, as the items are counted.
        layout->addWidget(b, i % rows, i / rows);
    }
}

int RadioGroup::itemIndex() const {
    // Returns -1 when no button is checked.
    return m_buttons->checkedId();
}

void RadioGroup::setItemIndex(int index) {
    // button() finds no button for an id outside the items, so such an index takes the clearing
    // path below.
    if (QAbstractButton* b = m_buttons->button(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group cannot be emptied by unchecking its checked button.
    m_buttons->setExclusive(false);
    for (QAbstractButton* b : m_buttons->buttons())
        b->setChecked(false);
    // Turned back on so that the operator's clicks stay exclusive.
    m_buttons->setExclusive(true);
}

int RadioGroup::count() const {
    return int(m_buttons->buttons().size());
}

QRadioButton* RadioGroup::button(int index) const {
    return qobject_cast<QRadioButton*>(m_buttons->button(index));
}
