#pragma once

#include <functional>

class QComboBox;
class QObject;

// Calls picked(index) each time the operator picks an entry of an editable
// drop-down list: in the opened list, or by stepping to it with the arrow
// keys or the mouse wheel. Text typed into the field is never a pick, even
// when it names an entry. (Qt activates the entry a typed text names when the
// edit ends, with Enter or by leaving the field, and writes the entry's
// spelling over the typed one; here the typed text stays as it was typed and
// nothing is reported.)
//
// Gives the box a line edit of its own, so it is called on a new editable box
// before anything else is set on its line edit. The connections live as long
// as context does.
void connectListPicks(QComboBox* box, const QObject* context, std::function<void(int)> picked);
