#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// What the bytes of a text file the program reads are written in.

// Why bytes are no text the program reads: they are UTF-16 text (with or
// without a byte-order mark), as a clause after the file's name; empty when
// they are 8-bit or UTF-8 text.
QString utf16TextReason(QByteArrayView bytes);

// The text of bytes when they are valid UTF-8 throughout; nothing otherwise
// (8-bit text, which is read as Latin-1).
std::optional<QString> utf8Text(QByteArrayView bytes);
