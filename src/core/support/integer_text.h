#pragma once

#include <QStringView>

#include <optional>

// A whole decimal number in the 32-bit range, as the files and the dialogs
// read one: blanks (spaces, tabs) around it are ignored, then an optional
// sign and at least one digit 0-9, nothing else. "50.5", "1e3", "0x10",
// "12a", "1 2" and "99999999999" are not whole numbers.
std::optional<int> wholeNumberFromText(QStringView text);
