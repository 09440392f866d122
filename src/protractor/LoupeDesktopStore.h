#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <map>
#include <utility>

// The desktop beneath as far as the loupe has read it in one motion. It is
// kept in square tiles, and tiles far from the protractor are dropped, so a
// motion across the whole desktop holds what lies around the protractor,
// not a second desktop-sized picture.
class TLoupeDesktopStore {
public:
    static constexpr int kTile = 256;

    // read: opaque RGB32 pixels whose top-left pixel sits at origin.
    void Keep(const QImage& read, const QPoint& origin);
    // What has been read and is still kept.
    const QRegion& Known() const { return m_known; }
    // Drops every tile that does not touch zone.
    void KeepOnlyNear(const QRect& zone);
    // The pixels of rect as read; pixels never read are black.
    QImage Picture(const QRect& rect) const;
    int TileCount() const { return int(m_tiles.size()); }

private:
    std::map<std::pair<int, int>, QImage> m_tiles; // by tile column and row
    QRegion m_known;
};
