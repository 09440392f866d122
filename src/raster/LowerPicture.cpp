/*
 * Keeps a composed picture of the layers below a split, composed lazily one tile at a time. Keep
 * sizes the bitmap and marks every tile uncomposed. Prepare composes the missing tiles of a
 * requested rectangle. Recompose repaints damage in place, or drops everything when the damage
 * leaves the bounds. Current compares each kept layer's look version and anchor with those noted
 * at Keep or Recompose, and CopyInto copies the pixels out.
 */
#include "raster/LowerPicture.h"

#include <algorithm>

void TLowerPicture::Keep(TLayerCollection& layers, int split, const QRect& bounds)
{
    Drop();
    if (split <= 0 || bounds.isEmpty()) return;
    // The bitmap is reallocated only when the size changes; a reused one keeps stale pixels, but
    // every tile starts uncomposed, so Prepare clears each before use.
    if (m_picture.Width() != bounds.width() || m_picture.Height() != bounds.height())
        m_picture = TBitmap32Ex(bounds.width(), bounds.height());
    m_bounds = bounds;
    m_split = split;
    // Tiles per row, rounded up: a width of 130 gives 3.
    m_tilesWide = (bounds.width() + kTile - 1) / kTile;
    m_composed.assign(std::size_t(m_tilesWide) * std::size_t((bounds.height() + kTile - 1) / kTile), false);
    NoteLooks(layers);
}

void TLowerPicture::Prepare(TLayerCollection& layers, const QRect& rect)
{
    // Clipped to the bounds and moved into picture coordinates.
    const QRect inside = (rect & m_bounds).translated(-m_bounds.topLeft());
    // After Drop the split is 0, so nothing is composed.
    if (m_split == 0 || inside.isEmpty()) return;
    for (int ty = inside.top() / kTile; ty <= inside.bottom() / kTile; ++ty)
        for (int tx = inside.left() / kTile; tx <= inside.right() / kTile; ++tx) {
            const std::size_t i = std::size_t(ty) * std::size_t(m_tilesWide) + std::size_t(tx);
            if (m_composed[i]) continue;
            // Edge tiles are clipped to the picture: the third tile of a 130-wide picture covers
            // columns 128 and 129 only.
            const QRect tile = QRect(tx * kTile, ty * kTile, kTile, kTile) & m_picture.BoundsRect();
            // Cleared to transparent first, so the layers compose over nothing instead of stale
            // pixels.
            m_picture.FillRect(tile, 0);
            layers.PaintLayers(m_picture, tile.translated(m_bounds.topLeft()), m_bounds.topLeft(), 0, m_split);
            m_composed[i] = true;
        }
}

void TLowerPicture::Drop()
{
    m_split = 0;
    m_bounds = QRect();
    m_looks.clear();
    m_composed.clear();
}

bool TLowerPicture::Recompose(TLayerCollection& layers, const QRegion& damage)
{
    if (m_split == 0) return false;
    // The cheap containment test is tried first; only when it fails is the damage outside the
    // bounds computed exactly.
    if (!m_bounds.contains(damage.boundingRect()) && !(damage - QRegion(m_bounds)).isEmpty()) {
        Drop();
        return false;
    }
    // Tiles not composed yet take it too: they are composed whole later.
    for (const QRect& rect : damage) {
        // Damage rectangles are in window pixels: the fill is moved into picture coordinates,
        // while PaintLayers takes the window rectangle and the picture's origin.
        m_picture.FillRect(rect.translated(-m_bounds.topLeft()), 0);
        layers.PaintLayers(m_picture, rect, m_bounds.topLeft(), 0, m_split);
    }
    NoteLooks(layers);
    return true;
}

bool TLowerPicture::Current(TLayerCollection& layers) const
{
    // Fewer layers than the split means the kept ones are gone; this also keeps the index below
    // the count of noted looks.
    if (m_split == 0 || layers.Count() < m_split) return false;
    for (int i = 0; i < m_split; ++i) {
        TCustomAffineLayer& layer = layers[i];
        if (!(TLook{layer.LookVersion(), layer.Anchor()} == m_looks[std::size_t(i)])) return false;
    }
    return true;
}

void TLowerPicture::NoteLooks(TLayerCollection& layers)
{
    m_looks.clear();
    for (int i = 0; i < m_split; ++i)
        m_looks.push_back({layers[i].LookVersion(), layers[i].Anchor()});
}

void TLowerPicture::CopyInto(TBitmap32Ex& buffer, const QRect& rect, QPoint origin) const
{
    const QRect inside = rect & m_bounds;
    const auto width = std::size_t(rect.width());
    TColor32* bits = buffer.Bits();
    const auto stride = std::size_t(buffer.Width());
    const TColor32* picture = m_picture.Bits();
    const auto pictureStride = std::size_t(m_picture.Width());
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        TColor32* line = bits + std::size_t(y - origin.y()) * stride + std::size_t(rect.left() - origin.x());
        if (inside.isEmpty() || y < inside.top() || y > inside.bottom()) {
            std::fill_n(line, width, 0u);
            continue;
        }
        // Counts of transparent pixels left and right of the kept span in this row.
        const auto before = std::size_t(inside.left() - rect.left());
        const auto after = std::size_t(rect.right() - inside.right());
        const TColor32* from = picture + std::size_t(y - m_bounds.top()) * pictureStride
            + std::size_t(inside.left() - m_bounds.left());
        std::fill_n(line, before, 0u);
        std::copy_n(from, std::size_t(inside.width()), line + before);
        std::fill_n(line + before + std::size_t(inside.width()), after, 0u);
    }
}
