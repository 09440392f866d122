#pragma once

#include <QSize>
#include <QString>

#include <optional>

// Learns the size of a skin image by decoding it once, exactly as the skin
// would be drawn later: a PNG as a PNG, anything else as a Windows bitmap,
// whatever the file's content claims to be. No value when the file is missing,
// is not an image of that kind, does not decode, or is empty.
std::optional<QSize> ReadSkinImageSize(const QString& path, bool isPng);
