#pragma once

#include <QSize>
#include <QString>

#include <QtGlobal>

#include <optional>

// A skin image holds the protractor's parts side by side: a few desktops'
// worth of pixels at most. Larger ones are refused from their header, before
// any pixel memory is taken.
inline constexpr qint64 kMaxSkinImagePixels = qint64(16) * 1024 * 1024;

// Learns the size of a skin image by decoding it once, exactly as the skin
// would be drawn later: a PNG as a PNG, anything else as a Windows bitmap,
// whatever the file's content claims to be. No value when the file is missing,
// is not an image of that kind, does not decode, is empty, or claims more
// than kMaxSkinImagePixels pixels (checked before decoding).
std::optional<QSize> ReadSkinImageSize(const QString& path, bool isPng);

// The size a skin image's header claims, within the same bound, without
// decoding its pixels: for pictures that are only decoded when needed (and
// checked again then).
std::optional<QSize> ReadSkinImageClaimedSize(const QString& path, bool isPng);
