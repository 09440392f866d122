#pragma once

#include "raster/Bitmap32Ex.h"
#include "raster/RotLayer.h"

#include <QPoint>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <vector>

// The layers of a collection below a split, composed (in straight alpha)
// once and kept: while an arm turns, a step then composes only the layers
// from the split up over these pixels, not the base and all else that lies
// still beneath it. The pixels are those the layers compose to, bit for bit:
// each layer's pixels do not depend on the rectangle it is drawn in.
class TLowerPicture {
public:
    // The first layer not kept; 0 when nothing is.
    int Split() const { return m_split; }
    QRect Bounds() const { return m_bounds; }

    // Keeps the layers under `split` over `bounds` (window pixels, where all
    // that they draw that is wanted lies). They are composed a tile at a
    // time when first asked for (Prepare), so that the first step of a turn
    // costs no more than composing what it damages.
    void Keep(TLayerCollection& layers, int split, const QRect& bounds);
    void Drop();
    // Composes `damage` anew after layers under the split changed there;
    // drops the picture (false) when the damage reaches outside it.
    bool Recompose(TLayerCollection& layers, const QRegion& damage);
    // Whether the layers under the split are the ones composed: not changed
    // since Keep or Recompose.
    bool Current(TLayerCollection& layers) const;

    // Composes the tiles of `rect` (window pixels) not composed yet; only
    // while Current.
    void Prepare(TLayerCollection& layers, const QRect& rect);
    // The kept pixels of `rect` (window pixels, prepared) into buffer, whose
    // top-left pixel is window point `origin`; transparent outside the
    // picture.
    void CopyInto(TBitmap32Ex& buffer, const QRect& rect, QPoint origin) const;

private:
    struct TLook {
        std::uint64_t Version = 0;
        QPoint Anchor;
        bool operator==(const TLook&) const = default;
    };
    void NoteLooks(TLayerCollection& layers);

    static constexpr int kTile = 64;
    TBitmap32Ex m_picture;
    QRect m_bounds;
    int m_tilesWide = 0;
    std::vector<bool> m_composed; // which tiles, row by row
    int m_split = 0;
    std::vector<TLook> m_looks; // of the layers under the split, as composed
};
