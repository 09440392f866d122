#include "raster/RotLayer.h"

#include "raster/DraftRow.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

TAffine TAffine::Inverted(bool* ok) const
{
    const double det = M11 * M22 - M12 * M21;
    if (det == 0 || !std::isfinite(det)) {
        if (ok) *ok = false;
        return {};
    }
    if (ok) *ok = true;
    TAffine inv;
    inv.M11 = M22 / det;
    inv.M12 = -M12 / det;
    inv.M21 = -M21 / det;
    inv.M22 = M11 / det;
    inv.Dx = -(inv.M11 * Dx + inv.M21 * Dy);
    inv.Dy = -(inv.M12 * Dx + inv.M22 * Dy);
    return inv;
}

namespace {

// The bitmap position that the centre of window pixel (x, y) maps back to.
// Drawing and hit tests both go through this one function, so they agree.
inline void mapPixelCentre(const TAffine& inv, int x, int y, double& u, double& v)
{
    const double cx = x + 0.5;
    const double cy = y + 0.5;
    u = inv.M11 * cx + inv.M21 * cy + inv.Dx;
    v = inv.M12 * cx + inv.M22 * cy + inv.Dy;
}

inline bool insideBitmap(double u, double v, int w, int h)
{
    return u >= 0 && v >= 0 && u < w && v < h;
}

// The columns of a window row whose pixel centres may map into a w x h
// bitmap under inv: the bitmap's bounds solved along the row, widened by a
// pixel either side so that rounding (here and in the map) cannot lose one;
// each pixel is still tested. Solving takes no division per row: it runs
// for every row of every turned layer a frame composes.
class TRowSpans {
public:
    TRowSpans(const TAffine& inv, int w, int h)
        : m_inv(inv)
        , m_w(w)
        , m_h(h)
        , m_perU(inv.M11 == 0 ? 0 : 1 / inv.M11)
        , m_perV(inv.M12 == 0 ? 0 : 1 / inv.M12)
    { }

    // Narrows [left, right] to the columns of row y that may map inside;
    // false when none can.
    bool Narrow(int y, int& left, int& right) const
    {
        const double cy = y + 0.5;
        double lo = double(left) - 1;
        double hi = double(right) + 1;
        // 0 <= slope * cx + offset < limit, cx the pixel centre x + 0.5.
        auto keep = [&](double slope, double per, double offset, double limit) {
            if (slope == 0) {
                if (offset < 0 || offset >= limit) hi = lo - 1;
                return;
            }
            double a = -offset * per;
            double b = (limit - offset) * per;
            if (a > b) std::swap(a, b);
            lo = std::max(lo, a - 0.5);
            hi = std::min(hi, b - 0.5);
        };
        keep(m_inv.M11, m_perU, m_inv.M21 * cy + m_inv.Dx, m_w);
        keep(m_inv.M12, m_perV, m_inv.M22 * cy + m_inv.Dy, m_h);
        if (!(lo <= hi)) return false;
        // Both lie within [left - 1, right + 1] now: whole parts by a cast.
        int first = int(lo);
        if (first > lo) --first;
        int last = int(hi);
        if (last < hi) ++last;
        left = std::max(left, first - 1);
        right = std::min(right, last + 1);
        return left <= right;
    }

private:
    const TAffine& m_inv;
    double m_w, m_h;
    double m_perU, m_perV;
};

// Look numbers are never reused, so that no layer, not even one made
// after another was thrown away, can pass for another's earlier look.
std::atomic<std::uint64_t> g_lastLook{0};

// Rows of a band of a layer's cover. Every rectangle of damage costs a pass
// over the layers and one more rectangle for the X server and a compositor:
// drags measured faster with bands of 48 rows than of 16, although these
// follow the edges less closely.
constexpr int kCoverBand = 48;

// The bands of rows (kCoverBand high) of a w x h bitmap that hold pixels
// of some kind, each from its first to its last such column; rows for which
// mayHold(y) is false are passed over at once. firstBefore(y, end) is the
// first such column of row y before `end` (else `end`), lastAfter(y, begin)
// the last one after `begin` (else `begin`): only the columns outside those
// found so far need a look.
template <class MayHold, class FirstBefore, class LastAfter>
QRegion ColumnBands(int w, int h, MayHold mayHold, FirstBefore firstBefore, LastAfter lastAfter)
{
    QRegion bands;
    for (int top = 0; top < h; top += kCoverBand) {
        const int end = std::min(h, top + kCoverBand);
        int first = w;
        int last = -1;
        for (int y = top; y < end; ++y) {
            if (!mayHold(y)) continue;
            first = std::min(first, firstBefore(y, first));
            last = std::max(last, lastAfter(y, last));
        }
        if (first <= last) bands += QRect(first, top, last - first + 1, end - top);
    }
    return bands;
}

// ColumnBands for the pixels for which holds(x, y), looked at one by one.
template <class MayHold, class Holds> QRegion ColumnBands(int w, int h, MayHold mayHold, Holds holds)
{
    return ColumnBands(
        w, h, mayHold,
        [&](int y, int end) {
            int x = 0;
            while (x < end && !holds(x, y))
                ++x;
            return x;
        },
        [&](int y, int begin) {
            int r = w - 1;
            while (r > begin && !holds(r, y))
                --r;
            return r;
        });
}

// The first pixel of `row` before `end` whose alpha is not 0 (else `end`),
// and the last one after `begin` up to w − 1 (else `begin`): four at a time
// where the processor allows, for the thin lines (an arc) whose rows are
// mostly empty.
int FirstDrawn(const TColor32* row, int end)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    for (; x + 4 <= end; x += 4) {
        const __m128i p = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), alpha);
        const auto drawn = unsigned(~_mm_movemask_epi8(_mm_cmpeq_epi32(p, _mm_setzero_si128()))) & 0xFFFFu;
        if (drawn != 0) return x + std::countr_zero(drawn) / 4;
    }
#endif
    while (x < end && (row[x] >> 24) == 0)
        ++x;
    return x;
}

int LastDrawn(const TColor32* row, int w, int begin)
{
    int r = w - 1;
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    for (; r - 3 > begin; r -= 4) {
        const __m128i p = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + r - 3)), alpha);
        const auto drawn = unsigned(~_mm_movemask_epi8(_mm_cmpeq_epi32(p, _mm_setzero_si128()))) & 0xFFFFu;
        if (drawn != 0) return r - 3 + (std::bit_width(drawn) - 1) / 4;
    }
#endif
    while (r > begin && (row[r] >> 24) == 0)
        --r;
    return r;
}

// ColumnBands for the pixels of alpha above 0.
template <class MayHold> QRegion DrawnBands(const TBitmap32Ex& bitmap, MayHold mayHold)
{
    const TColor32* bits = bitmap.Bits();
    const int w = bitmap.Width();
    const auto rowOf = [&](int y) { return bits + std::size_t(y) * std::size_t(w); };
    return ColumnBands(
        w, bitmap.Height(), mayHold, [&](int y, int end) { return FirstDrawn(rowOf(y), end); },
        [&](int y, int begin) { return LastDrawn(rowOf(y), w, begin); });
}

// The bands in which two bitmaps of one size differ.
QRegion DifferingBands(const TBitmap32Ex& a, const TBitmap32Ex& b)
{
    // Rows are contiguous: one lookup of each bitmap's pixels.
    const TColor32* p = a.Bits();
    const TColor32* q = b.Bits();
    const auto w = std::size_t(a.Width());
    return ColumnBands(
        a.Width(), a.Height(),
        [&](int y) { return std::memcmp(p + std::size_t(y) * w, q + std::size_t(y) * w, w * sizeof(TColor32)) != 0; },
        [&](int x, int y) { return p[std::size_t(y) * w + std::size_t(x)] != q[std::size_t(y) * w + std::size_t(x)]; });
}

// Whole-pixel anchors stay small enough that bounds computed about them
// cannot overflow an int, also on a screen of a few times the scale.
constexpr double kAnchorLimit = 1 << 26;

} // namespace

void TCustomAffineLayer::NewLook()
{
    m_look = g_lastLook.fetch_add(1, std::memory_order_relaxed) + 1;
}

QPoint TCustomAffineLayer::Anchor()
{
    AdjustTransformation();
    return m_anchor;
}

std::uint64_t TCustomAffineLayer::LookVersion()
{
    AdjustTransformation();
    return m_look;
}

TBitmap32Ex& TCustomAffineLayer::EditBitmap()
{
    MarkChanged();
    NewLook();
    m_fine = TBitmap32Ex();
    return m_bitmap;
}

void TCustomAffineLayer::SetBitmap(TBitmap32Ex bitmap)
{
    // A picture drawn anew at the same size and place (the text box, the
    // arc) changes a few of its pixels at a drag step: those are kept, so
    // that only they are composed again.
    // A finer picture may differ where the coarse one does not: its layer is
    // drawn again whole.
    const bool onlyPixels = (!m_changed || m_onlyPixelsChanged) && !m_bitmap.Empty() && m_fine.Empty()
        && bitmap.Width() == m_bitmap.Width() && bitmap.Height() == m_bitmap.Height();
    const QRegion differing = onlyPixels ? DifferingBands(m_bitmap, bitmap) : QRegion();
    // The drawn pixels of the bands that did not change are those found
    // before: only the others are looked at again, for the cover asked for
    // at every step.
    const bool contentKept = onlyPixels && m_contentKey == m_bitmap.Image().cacheKey();
    QRegion changed = onlyPixels ? m_changedPixels + differing : QRegion();
    MarkChanged();
    m_onlyPixelsChanged = onlyPixels;
    m_changedPixels = std::move(changed);
    m_bitmap = std::move(bitmap);
    m_fine = TBitmap32Ex();
    NewLook();
    if (contentKept) {
        m_content = ContentAfter(m_content, differing);
        m_contentKey = m_bitmap.Image().cacheKey();
    }
}

QRegion TCustomAffineLayer::ContentAfter(const QRegion& before, const QRegion& changedBands) const
{
    if (changedBands.isEmpty()) return before;
    const int w = m_bitmap.Width();
    const int h = m_bitmap.Height();
    std::vector<bool> changed(std::size_t((h + kCoverBand - 1) / kCoverBand), false);
    QRegion kept = before;
    for (const QRect& rect : changedBands)
        for (int band = rect.top() / kCoverBand; band <= rect.bottom() / kCoverBand; ++band) {
            if (changed[std::size_t(band)]) continue;
            changed[std::size_t(band)] = true;
            kept -= QRect(0, band * kCoverBand, w, kCoverBand);
        }
    return kept + DrawnBands(m_bitmap, [&](int y) { return bool(changed[std::size_t(y / kCoverBand)]); });
}

void TCustomAffineLayer::SetBitmap(TBitmap32Ex bitmap, TBitmap32Ex fine)
{
    const bool fits = !bitmap.Empty() && fine.Width() == 2 * bitmap.Width() && fine.Height() == 2 * bitmap.Height();
    SetBitmap(std::move(bitmap));
    if (fits) {
        m_fine = std::move(fine);
        m_onlyPixelsChanged = false;
        m_changedPixels = QRegion();
    }
}

void TCustomAffineLayer::SetSharpWhenEnlarged(bool sharp)
{
    if (m_sharpWhenEnlarged != sharp) {
        m_sharpWhenEnlarged = sharp;
        MarkChanged();
        NewLook();
    }
}

void TCustomAffineLayer::SetVisible(bool visible)
{
    if (m_visible != visible) {
        m_visible = visible;
        MarkChanged();
        NewLook();
    }
}

void TCustomAffineLayer::SetDrawnByCarrier(bool carried)
{
    if (m_drawnByCarrier != carried) {
        m_drawnByCarrier = carried;
        MarkChanged();
        NewLook();
    }
}

void TCustomAffineLayer::SetResampler(TResampler resampler)
{
    if (m_resampler != resampler) {
        m_resampler = resampler;
        MarkChanged();
        NewLook();
    }
}

const TAffine& TCustomAffineLayer::Transformation()
{
    AdjustTransformation();
    return m_transformation;
}

void TCustomAffineLayer::SetTransformation(const TAffine& transformation)
{
    if (!(m_transformation == transformation)) {
        m_transformation = transformation;
        m_placement = transformation;
        m_anchor = QPoint();
        MarkChanged();
        NewLook();
    }
}

QPointF TCustomAffineLayer::Transform(const QPointF& bitmapPoint)
{
    return Transformation().Map(bitmapPoint);
}

QPointF TCustomAffineLayer::ReverseTransform(const QPointF& windowPoint)
{
    return Transformation().Inverted().Map(windowPoint);
}

bool TCustomAffineLayer::WindowPixelToBitmapPixel(int x, int y, int& col, int& row)
{
    double u = 0, v = 0;
    bool invertible = false;
    AdjustTransformation();
    mapPixelCentre(m_placement.Inverted(&invertible), x - m_anchor.x(), y - m_anchor.y(), u, v);
    if (!invertible || !std::isfinite(u) || !std::isfinite(v)) {
        col = row = -1;
        return false;
    }
    const bool inside = insideBitmap(u, v, m_bitmap.Width(), m_bitmap.Height());
    col = int(std::clamp(std::floor(u), -1e9, 1e9));
    row = int(std::clamp(std::floor(v), -1e9, 1e9));
    return inside;
}

QRect TCustomAffineLayer::GetTransformedBounds()
{
    if (m_bitmap.Empty()) return {};
    return PlacedBounds().translated(m_anchor);
}

QRect TCustomAffineLayer::PlacedBounds()
{
    AdjustTransformation();
    const QSize size(m_bitmap.Width(), m_bitmap.Height());
    if (m_placedBoundsLook != m_look || m_placedBoundsSize != size) {
        m_placedBounds = BoundsUnder(m_placement);
        m_placedBoundsLook = m_look;
        m_placedBoundsSize = size;
    }
    return m_placedBounds;
}

std::array<QPointF, 4> TCustomAffineLayer::CornersUnder(const TAffine& t) const
{
    const double w = m_bitmap.Width();
    const double h = m_bitmap.Height();
    return {t.Map({0, 0}), t.Map({w, 0}), t.Map({w, h}), t.Map({0, h})};
}

QRect TCustomAffineLayer::BoundsUnder(const TAffine& t) const
{
    const std::array<QPointF, 4> corners = CornersUnder(t);
    for (const QPointF& p : corners)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return {}; // a transformation that went non-finite draws nothing
    double minX = corners[0].x(), maxX = minX, minY = corners[0].y(), maxY = minY;
    for (const QPointF& p : corners) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    static constexpr double limit = 1 << 30;
    const auto whole = [](double v) { return int(std::clamp(v, -limit, limit)); };
    const int left = whole(std::floor(minX));
    const int top = whole(std::floor(minY));
    const int right = whole(std::ceil(maxX));
    const int bottom = whole(std::ceil(maxY));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

const QRegion& TCustomAffineLayer::Content()
{
    const TBitmap32Ex& bitmap = m_bitmap;
    const qint64 key = bitmap.Image().cacheKey();
    if (key == m_contentKey) return m_content;
    m_content = DrawnBands(bitmap, [](int) { return true; });
    m_contentKey = key;
    return m_content;
}

QRegion TCustomAffineLayer::GetTransformedCover()
{
    const QRect bounds = GetTransformedBounds();
    if (bounds.isEmpty()) return {};
    const TAffine& t = m_placement;
    if (t.M12 == 0 && t.M21 == 0) {
        if (t.M11 != 1 || t.M22 != 1) return bounds;
        // Unturned: the bands of drawn pixels.
        return UnturnedInWindow(Content(), bounds);
    }
    // A transformation that stretches the bitmap over more rows than any
    // screen has gains nothing from bands.
    if (bounds.height() / kCoverBand > 4096) return bounds;
    std::array<QPointF, 4> corners = CornersUnder(t);
    for (QPointF& corner : corners)
        corner += QPointF(m_anchor);
    const auto take = [](double x, double& lo, double& hi) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    };
    QRegion cover;
    for (int top = bounds.top(); top <= bounds.bottom(); top += kCoverBand) {
        const int bottom = std::min(bounds.bottom(), top + kCoverBand - 1);
        // The outline's x extent within the band's rows (whose pixel centres
        // lie between top and bottom + 1): every edge cut to the band.
        const double y0 = top;
        const double y1 = double(bottom) + 1;
        double lo = std::numeric_limits<double>::infinity();
        double hi = -lo;
        for (int i = 0; i < 4; ++i) {
            const QPointF p = corners[std::size_t(i)];
            const QPointF q = corners[std::size_t(i + 1) % 4];
            if (std::max(p.y(), q.y()) < y0 || std::min(p.y(), q.y()) > y1) continue;
            if (p.y() == q.y()) {
                take(p.x(), lo, hi);
                take(q.x(), lo, hi);
                continue;
            }
            for (const double y : {y0, y1}) {
                const double f = std::clamp((y - p.y()) / (q.y() - p.y()), 0.0, 1.0);
                take(p.x() + f * (q.x() - p.x()), lo, hi);
            }
        }
        if (!(lo <= hi)) continue;
        // A pixel is drawn when its centre maps inside: a pixel either side
        // more than covers the rounding of that map.
        const int left = int(std::max<double>(bounds.left(), std::floor(lo) - 1));
        const int right = int(std::min<double>(bounds.right(), std::ceil(hi) + 1));
        if (left <= right) cover += QRect(left, top, right - left + 1, bottom - top + 1);
    }
    return cover;
}

QRegion TCustomAffineLayer::UnturnedInWindow(const QRegion& pixels, const QRect& bounds) const
{
    // For a place between whole pixels, a pixel more on each side, where the
    // smoother resampler blends the edge in.
    const TAffine& t = m_placement;
    const int margin = t.Dx == std::floor(t.Dx) && t.Dy == std::floor(t.Dy) ? 0 : 1;
    const QPoint offset = QPoint(int(std::floor(t.Dx)), int(std::floor(t.Dy))) + m_anchor;
    QRegion inWindow;
    for (const QRect& rect : pixels)
        inWindow += rect.translated(offset).adjusted(-margin, -margin, margin, margin) & bounds;
    return inWindow;
}

std::optional<QRegion> TCustomAffineLayer::ChangedPixelsInWindow()
{
    const QRect bounds = GetTransformedBounds();
    const TAffine& t = m_placement;
    if (!m_onlyPixelsChanged || bounds.isEmpty() || t.M11 != 1 || t.M22 != 1 || t.M12 != 0 || t.M21 != 0)
        return std::nullopt;
    return UnturnedInWindow(m_changedPixels, bounds);
}

bool TCustomAffineLayer::DoHitTest(int x, int y)
{
    int col = 0, row = 0;
    if (!WindowPixelToBitmapPixel(x, y, col, row)) return false;
    return !m_alphaHit || AlphaOf(m_bitmap.Pixel(col, row)) != 0;
}

void TCustomAffineLayer::Paint(TBitmap32Ex& buffer, const QRect& clip, QPoint origin, double scale)
{
    if (!m_visible || m_drawnByCarrier || m_bitmap.Empty() || buffer.Empty()) return;
    AdjustTransformation();
    TAffine t = m_placement;
    QPoint anchor = m_anchor;
    if (scale != 1) {
        // Window pixels `scale` times finer: the same map, enlarged. At a
        // fractional scale the anchor lands between pixels; the map takes
        // that part so that every layer stays where the others expect it.
        const QPointF fineAnchor = QPointF(anchor) * scale;
        anchor = QPoint(int(std::floor(fineAnchor.x())), int(std::floor(fineAnchor.y())));
        t.M11 *= scale, t.M12 *= scale, t.M21 *= scale, t.M22 *= scale;
        t.Dx = t.Dx * scale + (fineAnchor.x() - anchor.x());
        t.Dy = t.Dy * scale + (fineAnchor.y() - anchor.y());
    }
    const QRect bounds = scale == 1 ? PlacedBounds() : BoundsUnder(t);
    const QRect area = bounds.translated(anchor).intersected(clip).intersected(buffer.BoundsRect().translated(origin));
    if (area.isEmpty()) return;

    // The fine picture's pixels are half the picture's: the map from it is
    // half as large.
    const bool fine = scale > kFinePictureScale && !m_fine.Empty();
    const TBitmap32Ex& picture = fine ? m_fine : m_bitmap;
    if (fine) t.M11 *= 0.5, t.M12 *= 0.5, t.M21 *= 0.5, t.M22 *= 0.5;
    const bool enlarged = (fine ? scale / 2.0 : double(scale)) > 1.0;

    // Unturned and unscaled at a whole-number offset: pixel for pixel.
    if (t.M11 == 1 && t.M22 == 1 && t.M12 == 0 && t.M21 == 0 && t.Dx == std::floor(t.Dx) && t.Dy == std::floor(t.Dy)) {
        const QPoint offset = QPoint(int(t.Dx), int(t.Dy)) + anchor;
        buffer.MergeRect(picture, area.translated(-offset), area.topLeft() - origin);
        return;
    }

    // Rows and columns about the anchor from here on.
    const QRect placed = area.translated(-anchor);
    const QPoint bufferOrigin = origin - anchor;
    const TAffine inv = t.Inverted();
    const int w = picture.Width();
    const int h = picture.Height();
    // Read only: the bitmap's contents keep their key (Content()).
    const TColor32* bits = picture.Bits();
    // Whole squares of coarse pixels would show on a finer screen.
    const bool draft = m_resampler == TResampler::Draft || (enlarged && !m_sharpWhenEnlarged);
    const TRowSpans spans(inv, w, h);
    // Rows are contiguous: one lookup of the buffer's pixels, not one a row.
    TColor32* const pixels = buffer.Bits();
    const auto stride = std::size_t(buffer.Width());
    // The bilinear resampler reads the picture with its edges repeated
    // around it, kept while the picture stays.
    const std::optional<TDraftSource> source =
        draft ? std::optional<TDraftSource>(std::in_place, (fine ? m_paddedFine : m_padded).Of(picture)) : std::nullopt;
    for (int y = placed.top(); y <= placed.bottom(); ++y) {
        int left = placed.left();
        int right = placed.right();
        if (!spans.Narrow(y, left, right)) continue;
        TColor32* line = pixels + std::size_t(y - bufferOrigin.y()) * stride;
        if (draft) {
            MergeDraftRow(inv, y, left, right, *source, line + (left - bufferOrigin.x()));
            continue;
        }
        for (int x = left; x <= right; ++x) {
            double u = 0, v = 0;
            mapPixelCentre(inv, x, y, u, v);
            if (!insideBitmap(u, v, w, h)) continue;
            const TColor32 c = bits[std::size_t(int(v)) * std::size_t(w) + std::size_t(int(u))];
            if ((c >> 24) == 0) continue;
            TColor32& pixel = line[x - bufferOrigin.x()];
            pixel = MergeColor32(c, pixel);
        }
    }
}

void TRotLayer::SetRotationCentre(const QPointF& centre)
{
    if (m_rotationCentre != centre) {
        m_rotationCentre = centre;
        m_transformationValid = false;
        MarkChanged();
    }
}

void TRotLayer::SetPosition(const QPointF& position)
{
    if (m_position != position) {
        m_position = position;
        m_transformationValid = false;
        MarkChanged();
    }
}

void TRotLayer::SetAngle(float degrees)
{
    if (m_angle != degrees) {
        m_angle = degrees;
        m_transformationValid = false;
        MarkChanged();
    }
}

void TRotLayer::AdjustTransformation()
{
    // Recomputed only after a change: the scene asks for it many times per frame.
    if (m_transformationValid) return;
    m_transformationValid = true;
    double s = 0, c = 1;
    if (m_sines)
        m_sines->Of(m_angle, s, c);
    else
        TTurnSines::Compute(m_angle, s, c);
    const double rx = m_rotationCentre.x(), ry = m_rotationCentre.y();
    // The position's whole pixels are added last, so that they take no part
    // in the rounding of what is drawn.
    const auto whole = [](double v) {
        return std::isfinite(v) ? std::clamp(std::floor(v), -kAnchorLimit, kAnchorLimit) : 0.0;
    };
    const double ax = whole(m_position.x());
    const double ay = whole(m_position.y());
    // p -> Rot(p - rc) + rc + pos, Rot = [c s; -s c] (counter-clockwise on screen).
    TAffine placement;
    placement.M11 = c;
    placement.M21 = s;
    placement.M12 = -s;
    placement.M22 = c;
    placement.Dx = rx + (m_position.x() - ax) - (c * rx + s * ry);
    placement.Dy = ry + (m_position.y() - ay) - (-s * rx + c * ry);
    if (!(placement == m_placement)) NewLook();
    m_placement = placement;
    m_anchor = QPoint(int(ax), int(ay));
    m_transformation = placement;
    m_transformation.Dx += ax;
    m_transformation.Dy += ay;
}

void TLayerCollection::Clear()
{
    for (const auto& layer : m_layers)
        m_removedDamage += layer->m_damageCover;
    m_layers.clear();
}

void TLayerCollection::Paint(TBitmap32Ex& buffer, const QRect& clip, QPoint origin, double scale)
{
    buffer.FillRect(clip.translated(-origin), 0);
    PaintLayers(buffer, clip, origin, 0, Count(), scale);
}

void TLayerCollection::PaintLayers(TBitmap32Ex& buffer, const QRect& clip, QPoint origin, int first, int end,
                                   double scale)
{
    for (int i = std::max(first, 0); i < std::min(end, Count()); ++i)
        m_layers[std::size_t(i)]->Paint(buffer, clip, origin, scale);
}

namespace {

// The bounds a layer's damage counts: none while it is hidden or drawn by another.
QRect DamageBounds(TCustomAffineLayer& layer)
{
    return layer.Visible() && !layer.DrawnByCarrier() ? layer.GetTransformedBounds() : QRect();
}

} // namespace

std::optional<QRegion> TLayerCollection::TakeMoveDamage()
{
    if (!m_removedDamage.isEmpty()) return std::nullopt;
    std::optional<QPoint> move;
    for (const auto& layer : m_layers) {
        const QRect now = DamageBounds(*layer);
        const QRect& was = layer->m_damageBounds;
        if (now.isEmpty() && was.isEmpty()) continue;
        if (now.isEmpty() || was.isEmpty() || now.size() != was.size() || layer->LookVersion() != layer->m_damageLook)
            return std::nullopt;
        const QPoint by = now.topLeft() - was.topLeft();
        if (move && by != *move) return std::nullopt;
        move = by;
    }
    if (!move || move->isNull()) return std::nullopt;
    if (!m_movedCover) {
        QRegion covered;
        for (const auto& layer : m_layers)
            covered += layer->m_damageCover;
        m_movedCover = covered;
    }
    QRegion damage = *m_movedCover;
    m_movedCover->translate(*move);
    damage += *m_movedCover;
    for (const auto& layer : m_layers) {
        if (!layer->m_damageBounds.isEmpty()) {
            layer->m_damageBounds.translate(*move);
            layer->m_damageCover.translate(*move);
        }
        layer->ClearChanged();
    }
    return damage;
}

QRegion TLayerCollection::TakeDamage(int split, QRegion* belowSplit)
{
    if (split == 0) {
        if (std::optional<QRegion> moved = TakeMoveDamage()) {
            if (belowSplit) *belowSplit = QRegion();
            return *moved;
        }
    }
    m_movedCover.reset();
    QRegion damage = m_removedDamage;
    if (belowSplit) *belowSplit = m_removedDamage;
    m_removedDamage = QRegion();
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        const auto& layer = m_layers[i];
        const QRect now = DamageBounds(*layer);
        if (layer->Changed() || now != layer->m_damageBounds) {
            const std::optional<QRegion> changed =
                now == layer->m_damageBounds ? layer->ChangedPixelsInWindow() : std::nullopt;
            const QRegion cover = now.isEmpty() ? QRegion() : layer->GetTransformedCover();
            const QRegion own = changed ? *changed : layer->m_damageCover + cover;
            damage += own;
            if (belowSplit && int(i) < split) *belowSplit += own;
            layer->m_damageCover = cover;
            layer->m_damageLook = layer->LookVersion();
        }
        layer->m_damageBounds = now;
        layer->ClearChanged();
    }
    return damage;
}
