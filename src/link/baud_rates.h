#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The 16 line speeds offered to the operator. The text is what lists show and
// what the settings store and the workspace file keep.
namespace BaudRates {

constexpr int Count = 16;
constexpr int CustomIndex = 0;
constexpr int DefaultIndex = 7; // "9600": the answer for a text naming no entry

QString text(int index);
int32_t rate(int index);
QStringList texts();

// First entry equal to the text, ignoring letter case; entry 7 otherwise.
int indexFromText(const QString& text);

} // namespace BaudRates
