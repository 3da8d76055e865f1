// The gas file reader on any bytes: never a crash, at most 100 entries, no
// double quote inside a name, every factor finite, and a failure is the one
// conversion error the operator sees.
#include "device/gas_table.h"
#include "support/app_error.h"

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
            check(!gas.Name.contains(u'"'));
            check(std::isfinite(gas.Factor));
        }
    } catch (const AppError& e) {
        check(e.text().startsWith(u'\'') &&
              e.text().endsWith(QStringLiteral("' is not a valid floating point value")));
    }
    return 0;
}
