#pragma once

#include <QString>

// The pages of the help window: the two help archives that come with the
// program, named relative to programFolder and joined to it without an added
// separator, and the maker's home page, which the About box links to too.
namespace HelpPages {
inline const QString HomePage = QStringLiteral("https://www.kestravo.example/");
inline const QString IndexPage = QStringLiteral("help\\index.mht");
inline const QString ManualPage = QStringLiteral("help\\QVT1TRZb_manual.mht");
} // namespace HelpPages
