#pragma once

#include "services/KelvaroRegistry.h"

#include <QString>

// The maker's web site; the link page under it is kWebLinkPage.
inline const QString kMakerSite = QStringLiteral("https://www.kelvaro.com");
inline const QString kWebLinkPage = QStringLiteral("/link.asp");

// The address of the maker's link page for an action (empty: the home page),
// with the query keys app, ver, minorver, action and aid in that order:
//   <site>/link.asp?app=<appid>&ver=<whole part of Version>
//       &minorver=<(Version - whole part) x 10, 15 significant digits>
//       [&action=<action>][&aid=<aid>]
// Empty when Version is missing or not a finite decimal number: no address
// is better than a wrong one. The values are percent-encoded, so that an
// "&" or "#" in one cannot change the query's shape.
QString WebLinkAddress(const QString& site, const TWebLinkValues& values, const QString& action);

// The program's own version ("4.0").
QString ProgramVersion();

// The values with Version made usable: an installer's value as it is, or,
// where none wrote one (every install on this desktop) or it is no number,
// programVersion, so that the links open from the first start.
TWebLinkValues WithVersion(TWebLinkValues values, const QString& programVersion);
