#include "ui/widgets/list_pick.h"

#include <QComboBox>
#include <QLineEdit>

#include <memory>
#include <optional>

void connectListPicks(QComboBox* box, const QObject* context, std::function<void(int)> picked) {
    auto* field = new QLineEdit(box);
    // The text an edit ended with, held while the box handles the end of the
    // edit. Slots run in the order they were connected: the first connection
    // below comes before the one the box makes in setLineEdit(), the second
    // after it.
    auto typed = std::make_shared<std::optional<QString>>();
    QObject::connect(field, &QLineEdit::editingFinished, context,
                     [field, typed] { *typed = field->text(); });
    box->setLineEdit(field);
    QObject::connect(field, &QLineEdit::editingFinished, context, [field, typed] {
        if (*typed && field->text() != **typed)
            field->setText(**typed);
        typed->reset();
    });
    QObject::connect(box, &QComboBox::activated, context,
                     [typed, picked = std::move(picked)](int index) {
                         if (!*typed)
                             picked(index);
                     });
}
