#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// The application's icon name, as the desktop entry and the icon theme know it.
inline constexpr auto ApplicationIconName = "com.kelvaro.Gyrolan";

// The pixel sizes the icon is drawn in; a scalable picture comes with them.
inline constexpr int ApplicationIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The icon in every size found under themeFolder (a hicolor theme folder:
// NxN/apps/com.kelvaro.Gyrolan.png); the desktop's icon theme when none is.
QIcon ApplicationIcon(const QString& themeFolder);
