/*
 * Keeps desktop pixels read in a motion as 256-pixel square tiles keyed by column and row, with a
 * region of what has been read. Keep copies a read into every tile it touches, Picture rebuilds
 * any rectangle from whichever tiles exist, and KeepOnlyNear drops far tiles and takes them out of
 * the known region. Tile indices use floor division, so desktops reaching into negative
 * coordinates map onto tiles.
 */
#include "protractor/LoupeDesktopStore.h"

#include <cstring>

namespace {

// Example: -1 gives -((1 + 255) / 256) = -1, -256 gives -1, and -257 gives -2, where plain
// division would give 0 and -1.
int TileIndex(int coordinate)
{
    // Floor division: the desktop may start left of or above the origin.
    return coordinate >= 0 ? coordinate / TLoupeDesktopStore::kTile
                           : -((-coordinate + TLoupeDesktopStore::kTile - 1) / TLoupeDesktopStore::kTile);
}

QRect TileRect(int column, int row)
{
    return QRect(column * TLoupeDesktopStore::kTile, row * TLoupeDesktopStore::kTile, TLoupeDesktopStore::kTile,
                 TLoupeDesktopStore::kTile);
}

// Copies the part of from (top-left at fromOrigin) inside rect into to (top-left at toOrigin).
void CopyRect(const QImage& from, const QPoint& fromOrigin, QImage& to, const QPoint& toOrigin, const QRect& rect)
{
    // Four bytes per RGB32 pixel; callers pass only the overlap of the read and the tile, so both
    // row offsets stay inside their images.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        std::memcpy(to.scanLine(y - toOrigin.y()) + std::size_t(rect.left() - toOrigin.x()) * 4,
                    from.constScanLine(y - fromOrigin.y()) + std::size_t(rect.left() - fromOrigin.x()) * 4,
                    std::size_t(rect.width()) * 4);
}

} // namespace

void TLoupeDesktopStore::Keep(const QImage& read, const QPoint& origin)
{
    const QRect area(origin, read.size());
    if (area.isEmpty()) return;
    // Converted so that CopyRect's four-bytes-per-pixel copy holds for any format read.
    const QImage pixels = read.format() == QImage::Format_RGB32 ? read : read.convertToFormat(QImage::Format_RGB32);
    // Every tile the read touches: a read spanning x 200 to 300 touches columns 0 and 1.
    for (int row = TileIndex(area.top()); row <= TileIndex(area.bottom()); ++row)
        for (int column = TileIndex(area.left()); column <= TileIndex(area.right()); ++column) {
            const QRect tileRect = TileRect(column, row);
            QImage& tile = m_tiles[{column, row}];
            // A new tile starts black, so its unread parts show as Picture shows unread pixels.
            if (tile.isNull()) {
                tile = QImage(kTile, kTile, QImage::Format_RGB32);
                tile.fill(Qt::black);
            }
            // Only the overlap is overwritten; earlier reads elsewhere in the tile are kept.
            CopyRect(pixels, origin, tile, tileRect.topLeft(), area & tileRect);
        }
    m_known += area;
}

void TLoupeDesktopStore::KeepOnlyNear(const QRect& zone)
{
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        const QRect tileRect = TileRect(it->first.first, it->first.second);
        if (tileRect.intersects(zone)) {
            ++it;
            continue;
        }
        // The whole tile leaves the known region, so a later plan treats it as unread and reads it
        // again.
        m_known -= tileRect;
        it = m_tiles.erase(it);
    }
}

QImage TLoupeDesktopStore::Picture(const QRect& rect) const
{
    QImage picture(rect.size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    // An empty rect yields the black picture at once, before any tile index is worked out.
    if (rect.isEmpty()) return picture;
    for (int row = TileIndex(rect.top()); row <= TileIndex(rect.bottom()); ++row)
        for (int column = TileIndex(rect.left()); column <= TileIndex(rect.right()); ++column) {
            const auto it = m_tiles.find({column, row});
            // A tile never read or already dropped leaves its part black.
            if (it == m_tiles.end()) continue;
            const QRect tileRect = TileRect(column, row);
            CopyRect(it->second, tileRect.topLeft(), picture, rect.topLeft(), rect & tileRect);
        }
    return picture;
}
