#pragma once

#include <QFileInfo>
#include <QUrl>

// The help pages are single-file web archives that declare a page under
// https://help.kestravo.example/ as their own address (the build packs each
// NAME.html into NAME.mht with that address), so the links between and within
// them point there. That address is never on the network: a link to NAME.html
// there, with or without a #section, is followed to NAME.mht beside the
// archive shown. Returns the empty address for every other link, and when
// that archive is not there.
inline QUrl localHelpLink(const QUrl& link, const QUrl& shown) {
    if (link.scheme() != QLatin1String("https") ||
        link.host() != QLatin1String("help.kestravo.example") || !shown.isLocalFile())
        return {};
    const QString page = QFileInfo(link.path()).completeBaseName();
    if (page.isEmpty())
        return {};
    const QFileInfo archive(QFileInfo(shown.toLocalFile()).absolutePath() + QLatin1Char('/') +
                            page + QStringLiteral(".mht"));
    if (!archive.isFile())
        return {};
    QUrl local = QUrl::fromLocalFile(archive.absoluteFilePath());
    local.setFragment(link.fragment());
    return local;
}
