/*
 * Parses into a 64-bit magnitude and checks it against the limit after every digit, so it cannot
 * overflow. The negative limit is 2147483648: "-2147483648" passes, while "2147483648" fails.
 */
#include "core/support/integer_text.h"

#include "core/support/blanks.h"

#include <limits>

std::optional<int> wholeNumberFromText(QStringView text) {
    text = trimmedBlanks(text);
    qsizetype begin = 0;
    const qsizetype end = text.size();
    bool negative = false;
    if (begin < end && (text[begin] == u'+' || text[begin] == u'-')) {
        negative = text[begin] == u'-';
        ++begin;
    }
    // A sign alone, or text that is empty after trimming, has no digit.
    if (begin == end)
        return std::nullopt;
    const qint64 limit = negative ? -qint64(std::numeric_limits<int>::min())
                                  : qint64(std::numeric_limits<int>::max());
    qint64 magnitude = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > limit)
            return std::nullopt;
    }
    return int(negative ? -magnitude : magnitude);
}
