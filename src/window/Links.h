#pragma once

#include <QString>

// The maker's pages, kept in one place.
namespace Links {
inline const QString WebSite = QStringLiteral("https://pellacorn.example.org/");
inline const QString Donate = WebSite + QStringLiteral("donate/");
inline const QString Facebook = QStringLiteral("https://facebook.example.com/pellacorn");
inline const QString Twitter = QStringLiteral("https://twitter.example.com/pellacorn");
} // namespace Links
