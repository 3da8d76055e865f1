#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// A captioned group of radio buttons laid out in columns, read and set by
// item index; -1 means no item is selected.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, int columns,
               QWidget* parent = nullptr);

    int itemIndex() const;
    // An index outside the items selects none.
    void setItemIndex(int index);

    int count() const;
    QRadioButton* button(int index) const;

private:
    QButtonGroup* m_buttons;
};
