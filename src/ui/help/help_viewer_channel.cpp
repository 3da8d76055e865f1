/*
 * Turns help messages into text lines and back, using one table that pairs each kind with its word
 * in both directions. helpMessageLine writes the word and the kind's argument. parseHelpMessage
 * splits a line at its first blank, looks up the word and checks the argument, and returns an
 * Unknown message for anything that does not fit.
 */
#include "ui/help/help_viewer_channel.h"

namespace {
struct Word {
    HelpMessage::Kind kind;
    QByteArrayView word;
};
constexpr Word Words[] = {
    {HelpMessage::Kind::Show, "show"},         {HelpMessage::Kind::Raise, "raise"},
    {HelpMessage::Kind::Close, "close"},       {HelpMessage::Kind::Ready, "ready"},
    {HelpMessage::Kind::Page, "page"},         {HelpMessage::Kind::Loaded, "loaded"},
    {HelpMessage::Kind::Geometry, "geometry"}, {HelpMessage::Kind::Closed, "closed"},
};

QByteArrayView wordFor(HelpMessage::Kind kind) {
    for (const Word& each : Words)
        if (each.kind == kind)
            return each.word;
    // Unknown has no entry, so its line is only a newline.
    return {};
}

QUrl parseAddress(QByteArrayView text) {
    const QUrl address = QUrl::fromEncoded(text.toByteArray(), QUrl::StrictMode);
    // A relative or malformed address becomes empty, which parseHelpMessage then rejects.
    return address.isValid() && !address.isRelative() ? address : QUrl();
}
} // namespace

QByteArray helpMessageLine(const HelpMessage& message) {
    QByteArray line = wordFor(message.kind).toByteArray();
    switch (message.kind) {
    case HelpMessage::Kind::Show:
    case HelpMessage::Kind::Page:
        line += ' ' + message.address.toEncoded();
        break;
    case HelpMessage::Kind::Loaded: {
        QString title = message.title;
        // A line break would end the message early, so each one becomes a blank and the title
        // stays on one line.
        title.replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        line += (message.ok ? " 1 " : " 0 ") + title.toUtf8();
        break;
    }
    case HelpMessage::Kind::Geometry:
        line += ' ' + message.geometry.toHex();
        break;
    default:
        break;
    }
    return line + '\n';
}

HelpMessage parseHelpMessage(QByteArrayView line) {
    if (line.endsWith('\r')) // written by a system that ends its lines so
        line.chop(1);
    // Only the first blank splits, so a title keeps its own blanks.
    const qsizetype blank = line.indexOf(' ');
    const QByteArrayView word = blank < 0 ? line : line.first(blank);
    const QByteArrayView argument = blank < 0 ? QByteArrayView() : line.sliced(blank + 1);
    HelpMessage message;
    for (const Word& each : Words)
        if (each.word == word)
            message.kind = each.kind;
    switch (message.kind) {
    case HelpMessage::Kind::Show:
    case HelpMessage::Kind::Page:
        message.address = parseAddress(argument);
        if (message.address.isEmpty())
            return {};
        break;
    case HelpMessage::Kind::Loaded:
        // Accepts "1" or "0", alone or followed by a blank and a title; "1x" or an empty argument
        // fails, and "0" alone gives an empty title.
        if (!(argument.startsWith("1") || argument.startsWith("0")) ||
            (argument.size() > 1 && argument[1] != ' '))
            return {};
        message.ok = argument.startsWith("1");
        message.title = QString::fromUtf8(argument.sliced(std::min<qsizetype>(2, argument.size())));
        break;
    case HelpMessage::Kind::Geometry:
        message.geometry = QByteArray::fromHex(argument.toByteArray());
        if (message.geometry.isEmpty())
            return {};
        break;
    case HelpMessage::Kind::Unknown:
        return {};
    default:
        // A word that takes no argument rejects any blank after it, even a trailing one as in
        // "raise ".
        if (!argument.isEmpty() || blank >= 0)
            return {};
        break;
    }
    return message;
}
