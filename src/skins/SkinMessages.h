#pragma once

#include <QString>

// The host of the maker's web site, named where a skin asks for a newer program.
inline constexpr char16_t kMakerWebHost[] = u"www.kelvaro.com";

// The newest descriptor version this program understands.
inline constexpr int kSupportedGyrolanVersion = 4;

// Shown when a skin was made for a newer program; loading goes on.
QString SkinVersionWarningText(const QString& skinName, int gyrolanVersion);

// Shown when a skin's image cannot be loaded; the program then ends.
QString SkinUnrecoverableText(const QString& skinName);

// Shown by the skin catalogue for a skin that could not be created at all.
QString SkinProblemText();
