/*
 * Loads gas names and conversion factors from a text file in the program folder into the global
 * array gasTable, with gasCount telling how many entries are filled. loadGasTable resets both
 * globals, then reads the file with a size cap and rejects UTF-16 text. It passes the bytes to
 * readGasEntries, which decodes them and takes quoted strings in pairs through nextQuoted,
 * converting each factor with factorOf. The table is written only after the whole parse succeeds.
 * A missing or refused file is reported through a prompt, and text errors are raised as
 * exceptions.
 */
#include "core/device/gas_table.h"

#include "core/support/app_error.h"
#include "core/support/bounded_file.h"
#include "core/support/decimal_text.h"
#include "core/support/file_read_error.h"
#include "core/support/prompts.h"
#include "core/support/text_encoding.h"

#include <optional>

// After a load, entries past gasCount hold default values (empty name, factor 0) because the array
// is refilled first.
std::array<GasEntry, GasCapacity> gasTable;
int gasCount = 0;

QString gasFileName(const QString& programFolder) {
#ifdef Q_OS_WIN
    return programFolder + QStringLiteral("data\\gases.dat");
#else
    return programFolder + QStringLiteral("data/gases.dat");
#endif
}

namespace {
QString decoded(const QByteArray& content) {
    const std::optional<QString> utf8 = utf8Text(content);
    QString text = utf8 ? *utf8 : QString::fromLatin1(content);
    // A quoted text that spans a line break holds a single line feed, whichever line ending the
    // file uses.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// At most the first few dozen characters of text, marked when cut.
QString excerpt(const QString& text) {
    constexpr qsizetype Shown = 32;
    return text.size() <= Shown ? text : text.left(Shown) + QStringLiteral("...");
}

// The text of the next double-quoted string from position at, which is moved
// past its closing quote; nothing when the text ends before that quote.
// Raises AppError as soon as the string runs past GasTextMaxLength.
std::optional<QString> nextQuoted(const QString& text, qsizetype& at) {
    const qsizetype open = text.indexOf(u'"', at);
    if (open < 0)
        return std::nullopt;
    const qsizetype first = open + 1;
    // Only GasTextMaxLength + 1 characters past the opening quote are searched. A text of exactly
    // 100 characters finds its closing quote at offset 100, while a 101-character text does not.
    const qsizetype close = QStringView(text).mid(first, GasTextMaxLength + 1).indexOf(u'"');
    if (close < 0) {
        // If the whole rest of the text is within the limit, the string was simply cut off by the
        // end of the file. It is then dropped, not reported.
        if (text.size() - first <= GasTextMaxLength)
            return std::nullopt;
        throw AppError(QStringLiteral("'%1' is longer than any gas name or factor (a quoted text "
                                      "of the gas file holds at most %2 characters)")
                           .arg(excerpt(text.mid(first, GasTextMaxLength)),
                                QString::number(GasTextMaxLength)));
    }
    // Moving past the closing quote makes the next search start after this string, so a name and
    // its factor are taken in order.
    at = first + close + 1;
    return text.mid(first, close);
}

float factorOf(const QString& text) {
    const std::optional<float> factor = commaTextToFloat(text);
    if (!factor)
        throw AppError(
            QStringLiteral("'%1' is not a valid floating point value").arg(excerpt(text)));
    return *factor;
}
} // namespace

std::vector<GasEntry> readGasEntries(const QByteArray& content) {
    const QString text = decoded(content);
    std::vector<GasEntry> entries;
    qsizetype at = 0;
    // Pairs after the hundredth are never parsed, so a bad factor or overlong text there raises
    // nothing.
    while (entries.size() < GasCapacity) {
        const auto name = nextQuoted(text, at);
        if (!name)
            break;
        const auto factor = nextQuoted(text, at);
        if (!factor)
            break;
        // factorOf may throw here. loadGasTable has already emptied the table, so a failure leaves
        // gasCount 0.
        entries.push_back({*name, factorOf(*factor)});
    }
    return entries;
}

void loadGasTable(const QString& programFolder) {
    gasTable.fill({});
    gasCount = 0;
    const QString fileName = gasFileName(programFolder);
    const BoundedFile file = readRegularFile(fileName, GasFileMaxBytes);
    if (!file.wasRead()) {
        QString message = QStringLiteral("File not found:") + fileName;
        if (file.isRefused())
            message += u'\n' + file.reason.left(1).toUpper() + file.reason.mid(1) + u'.';
        prompts().message(QStringLiteral("Error !!!"), message);
        return;
    }
    // UTF-16 text would read as names and factors full of zero bytes.
    if (const QString reason = utf16TextReason(file.content); !reason.isEmpty())
        throw FileReadError(fileName, reason);
    const std::vector<GasEntry> entries = readGasEntries(file.content);
    // Entries are copied only after readGasEntries has returned, so no partly parsed table is ever
    // visible.
    for (size_t n = 0; n < entries.size(); ++n)
        gasTable[n] = entries[n];
    gasCount = static_cast<int>(entries.size());
}
