#include "core/support/text_encoding.h"

#include <QStringDecoder>

#include <algorithm>

namespace {
// UTF-16 text without a byte-order mark: each of the first characters is
// one 8-bit character and a zero byte, in the same order throughout.
bool looksLikeUtf16(QByteArrayView bytes) {
    const qsizetype pairs = std::min<qsizetype>(bytes.size() / 2, 64);
    if (pairs == 0)
        return false;
    for (int zeroAt : {0, 1}) {
        bool all = true;
        for (qsizetype i = 0; i < pairs && all; ++i) {
            const char zero = bytes[2 * i + zeroAt];
            const char other = bytes[2 * i + 1 - zeroAt];
            all = zero == '\0' && other != '\0';
        }
        if (all)
            return true;
    }
    return false;
}
} // namespace

QString utf16TextReason(QByteArrayView bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || looksLikeUtf16(bytes))
        return QStringLiteral("it is UTF-16 (Unicode) text, and the program reads 8-bit text only: "
                              "save it as ANSI or UTF-8 text");
    return {};
}

std::optional<QString> utf8Text(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}
