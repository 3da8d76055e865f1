#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The 16 line speeds offered to the operator. The text is what lists show and
// what the settings store and the workspace file keep.
namespace BaudRates {

constexpr int Count = 16;
constexpr int CustomIndex = 0;
// "19200": the line speed when the settings store names none, the speed the
// controllers leave the factory with.
constexpr int StartIndex = 9;
// "9600": the speed of a port before one is set, and what a text or an
// index naming no entry of the list stands for.
constexpr int FallbackIndex = 7;

QString text(int index);
int32_t rate(int index);
QStringList texts();

// First entry equal to the text, ignoring letter case; FallbackIndex
// otherwise.
int indexFromText(const QString& text);

} // namespace BaudRates
