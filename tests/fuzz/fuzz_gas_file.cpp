// The gas file reader on any bytes: never a crash, at most 100 entries, no
// double quote inside a name, no name longer than the longest quoted text,
// every factor finite, and a failure is one of the errors the operator sees,
// quoting at most a few dozen characters of the file.
#include "core/device/gas_table.h"
#include "core/support/app_error.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {
void check(bool condition) {
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const std::vector<GasEntry> entries = readGasEntries(content);
        check(entries.size() <= GasCapacity);
        for (const GasEntry& gas : entries) {
            check(!gas.name.contains(u'"') && gas.name.size() <= GasTextMaxLength);
            check(std::isfinite(gas.factor));
        }
    } catch (const AppError& e) {
        // One of the two errors, quoting at most a few dozen characters.
        const QString text = e.text();
        const qsizetype quoteEnd = text.lastIndexOf(QStringLiteral("' is "));
        check(text.startsWith(u'\'') && quoteEnd > 0 && quoteEnd <= 1 + 32 + 3);
        check(text.endsWith(QStringLiteral("' is not a valid floating point value")) ||
              text.contains(QStringLiteral("' is longer than any gas name or factor (")));
    }
    return 0;
}
