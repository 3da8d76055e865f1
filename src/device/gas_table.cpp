/*
 * Loads the gas list (name and conversion factor pairs) from a data file into the fixed global
 * GasTable. The file is decoded as UTF-8, or as Latin-1 when that fails, and is then scanned for
 * quoted strings taken two at a time.
 */
#include "device/gas_table.h"

#include "support/decimal_text.h"
#include "support/prompts.h"

#include <QFile>
#include <QStringDecoder>

#include <optional>

std::array<GasEntry, GasCapacity> GasTable;
int GasCount = 0;

// programFolder is joined without a separator, so it must already end with one.
QString gasFileName(const QString& programFolder) {
#ifdef Q_OS_WIN
    return programFolder + QStringLiteral("data\\gases.dat");
#else
    return programFolder + QStringLiteral("data/gases.dat");
#endif
}

namespace {
QString decoded(const QByteArray& content) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(content);
    // Any invalid UTF-8 sequence makes the whole file read as Latin-1, not just the bad bytes.
    if (utf8.hasError())
        text = QString::fromLatin1(content);
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The text of the next double-quoted string from position at, which is moved
// past its closing quote; nothing when the text ends before that quote.
std::optional<QString> nextQuoted(const QString& text, qsizetype& at) {
    const qsizetype open = text.indexOf(u'"', at);
    if (open < 0)
        return std::nullopt;
    const qsizetype close = text.indexOf(u'"', open + 1);
    if (close < 0)
        return std::nullopt;
    at = close + 1;
    return text.mid(open + 1, close - open - 1);
}
} // namespace

std::vector<GasEntry> readGasEntries(const QByteArray& content) {
    const QString text = decoded(content);
    std::vector<GasEntry> entries;
    qsizetype at = 0;
    // Text outside quotes is skipped. Reading stops at GasCapacity entries or at a name or factor
    // with no closing quote, which drops a trailing unpaired name.
    while (entries.size() < GasCapacity) {
        const auto name = nextQuoted(text, at);
        if (!name)
            break;
        const auto factor = nextQuoted(text, at);
        if (!factor)
            break;
        entries.push_back({*name, commaTextToFloatOrThrow(*factor)});
    }
    return entries;
}

void loadGasTable(const QString& programFolder) {
    // Clearing first means a file that cannot be opened leaves an empty table with GasCount 0.
    GasTable.fill({});
    GasCount = 0;
    const QString fileName = gasFileName(programFolder);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        prompts().message(QStringLiteral("Error !!!"),
                          QStringLiteral("File not found:") + fileName);
        return;
    }
    const std::vector<GasEntry> entries = readGasEntries(file.readAll());
    file.close();
    for (size_t n = 0; n < entries.size(); ++n)
        GasTable[n] = entries[n];
    GasCount = static_cast<int>(entries.size());
}
