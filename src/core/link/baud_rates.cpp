/*
 * Maps the 16 entries of the baud-rate list to their texts and line speeds through one fixed
 * table, and finds an entry's index from its text. Lookups by index and by text give FallbackIndex
 * for anything outside the list.
 */
#include "core/link/baud_rates.h"

#include <array>

namespace {
struct BaudEntry {
    const char* text;
    int32_t rate;
};

// "Custom" is the link's custom rate, which the program never changes.
constexpr std::array<BaudEntry, BaudRates::Count> Entries{{
    {"Custom", 9600},
    {"110", 110},
    {"300", 300},
    {"600", 600},
    {"1200", 1200},
    {"2400", 2400},
    {"4800", 4800},
    {"9600", 9600},
    {"14400", 14400},
    {"19200", 19200},
    {"38400", 38400},
    {"56000", 56000},
    {"57600", 57600},
    {"115200", 115200},
    {"128000", 128000},
    {"256000", 256000},
}};

int clampIndex(int index) {
    // An index of -1 or 16 gives 7, the "9600" entry.
    return (index >= 0 && index < BaudRates::Count) ? index : BaudRates::FallbackIndex;
}
} // namespace

namespace BaudRates {

QString text(int index) {
    return QString::fromLatin1(Entries[clampIndex(index)].text);
}

int32_t rate(int index) {
    return Entries[clampIndex(index)].rate;
}

QStringList texts() {
    QStringList list;
    for (const auto& e : Entries)
        list << QString::fromLatin1(e.text);
    return list;
}

int indexFromText(const QString& value) {
    for (int i = 0; i < Count; ++i) {
        // "custom" finds entry 0 because case is ignored, but "19200 " with a trailing blank
        // matches nothing.
        if (value.compare(QLatin1String(Entries[i].text), Qt::CaseInsensitive) == 0)
            return i;
    }
    return FallbackIndex;
}

} // namespace BaudRates
