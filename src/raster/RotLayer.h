#pragma once

#include "raster/Bitmap32Ex.h"
#include "raster/PaddedPicture.h"
#include "raster/TurnSines.h"

#include <QPointF>
#include <QRect>
#include <QRegion>

#include <array>
#include <cstdint>

#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

// An affine map of the plane: x' = M11·x + M21·y + Dx, y' = M12·x + M22·y + Dy.
struct TAffine {
    double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;

    QPointF Map(const QPointF& p) const { return {M11 * p.x() + M21 * p.y() + Dx, M12 * p.x() + M22 * p.y() + Dy}; }
    // The inverse map; the identity when this one is singular (ok then false).
    TAffine Inverted(bool* ok = nullptr) const;
    bool operator==(const TAffine&) const = default;
};

// How a layer's pixels are sampled when it is drawn through its
// transformation.
enum class TResampler {
    Nearest, // the nearest bitmap pixel
    Draft, // bilinear: the four nearest pixels, each channel of the straight
           // colour (and alpha) interpolated on its own, so transparent
           // pixels lend their (bled) colour to the edges
};

// Screens of a scale above this draw from a layer's fine (2x) picture; at
// this scale and below the 1x picture resampled is the closer one.
inline constexpr double kFinePictureScale = 1.5;

// A bitmap drawn into a window-sized buffer through an affine transformation
// from bitmap coordinates to window coordinates.
//
// Pixel geometry, shared by drawing, hit tests and bounds: bitmap pixel
// (c, r) is the unit square [c, c+1) × [r, r+1) and window pixel (x, y) the
// square [x, x+1) × [y, y+1). A window pixel shows the layer exactly when its
// centre (x + ½, y + ½), mapped back through the inverse transformation, falls
// inside the bitmap's rectangle [0, W) × [0, H); the pixel it falls in is the
// one the nearest resampler draws there and the one DoHitTest looks at.
// GetTransformedBounds holds every such window pixel. An unturned layer at a
// whole-number offset is therefore drawn pixel for pixel.
class TCustomAffineLayer {
public:
    TCustomAffineLayer() { NewLook(); }
    virtual ~TCustomAffineLayer() = default;
    TCustomAffineLayer(const TCustomAffineLayer&) = delete;
    TCustomAffineLayer& operator=(const TCustomAffineLayer&) = delete;

    // The picture. EditBitmap and SetBitmap mark the layer changed; its
    // source rectangle is always the bitmap's current bounds.
    const TBitmap32Ex& Bitmap() const { return m_bitmap; }
    TBitmap32Ex& EditBitmap();
    void SetBitmap(TBitmap32Ex bitmap);
    // The same picture drawn at twice the resolution, for screens of a scale
    // above kFinePictureScale; kept only when it is exactly twice the
    // picture's size.
    // SetBitmap and EditBitmap drop it: it would no longer show the picture.
    void SetBitmap(TBitmap32Ex bitmap, TBitmap32Ex fine);
    const TBitmap32Ex& FineBitmap() const { return m_fine; }

    // Whether a picture drawn larger than it is (a screen of a scale above 1
    // without a finer picture) keeps its pixels' hard edges, as a
    // magnification must; otherwise it is enlarged smoothly. Off at creation.
    bool SharpWhenEnlarged() const { return m_sharpWhenEnlarged; }
    void SetSharpWhenEnlarged(bool sharp);

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    // A layer whose picture another layer draws merged into its own (a
    // control that turns with its arm's slide): it still hits, moves and
    // shows or hides, but draws nothing and damages nothing itself.
    bool DrawnByCarrier() const { return m_drawnByCarrier; }
    void SetDrawnByCarrier(bool carried);
    // Hit tests count only pixels whose alpha is not 0. Off at creation.
    bool AlphaHit() const { return m_alphaHit; }
    void SetAlphaHit(bool alphaHit) { m_alphaHit = alphaHit; }
    TResampler Resampler() const { return m_resampler; }
    void SetResampler(TResampler resampler);

    // The transformation from bitmap to window coordinates, as
    // AdjustTransformation leaves it. A plain affine layer keeps what
    // SetTransformation gave it (the identity at creation).
    const TAffine& Transformation();
    void SetTransformation(const TAffine& transformation);
    // Recomputes the transformation from the layer's own properties; empty here.
    virtual void AdjustTransformation() { }

    // Bitmap point to window point, and back.
    QPointF Transform(const QPointF& bitmapPoint);
    QPointF ReverseTransform(const QPointF& windowPoint);
    // The bitmap pixel that window pixel (x, y) shows; false when it lies
    // outside the bitmap (col and row are set either way).
    bool WindowPixelToBitmapPixel(int x, int y, int& col, int& row);

    // The whole-pixel window rectangle holding the transformed bitmap (empty
    // for an empty bitmap). Does not look at Visible.
    QRect GetTransformedBounds();
    // The window pixels the layer may draw: its bounds, or for a turned
    // layer the bounds of each band of rows it crosses, which leaves out the
    // empty corners a turned bitmap's bounds hold (most of them for a thin
    // arm). Empty for an empty bitmap. Does not look at Visible.
    QRegion GetTransformedCover();

    // Whether window point (x, y) lies on the layer's bitmap (and, with
    // AlphaHit, on a pixel of non-zero alpha). Does not look at Visible;
    // HitTest does.
    virtual bool DoHitTest(int x, int y);
    bool HitTest(int x, int y) { return m_visible && DoHitTest(x, y); }

    // Draws the layer into buffer, only inside clip (buffer coordinates =
    // window coordinates): AdjustTransformation, then every window pixel that
    // shows the layer gets the resampled bitmap pixel merged over it
    // (MergeColor32: straight-alpha source-over that builds up the alpha).
    // Nothing happens when the layer is hidden. A buffer that holds only a
    // piece of the window has its top-left pixel at window point `origin`.
    // At a `scale` above 1, buffer, clip and origin count pixels `scale`
    // times finer than the window's (a screen of that scale): the layer is
    // resampled once at that resolution, not drawn at 1 and enlarged: from
    // the fine picture when there is one (at a scale of 2, an unturned layer
    // at a whole-pixel place shows it pixel for pixel), else smoothly unless
    // SharpWhenEnlarged.
    virtual void Paint(TBitmap32Ex& buffer, const QRect& clip, QPoint origin = {}, double scale = 1);

    // Set by every change that alters what the layer draws or where.
    bool Changed() const { return m_changed; }
    void MarkChanged()
    {
        m_changed = true;
        m_onlyPixelsChanged = false;
        m_changedPixels = QRegion();
    }
    void ClearChanged()
    {
        m_changed = false;
        m_onlyPixelsChanged = false;
        m_changedPixels = QRegion();
    }

    // Drawing, hit tests and bounds map window pixels through Placement()
    // less Anchor(), a whole-pixel offset, so that a layer moved by whole
    // pixels draws exactly the pixels it drew before, moved: a picture of it
    // may be copied instead of drawn anew. LookVersion() changes (to a number
    // no layer had before) with everything else that alters the pixels
    // drawn: the bitmap, visibility, resampler and Placement().
    QPoint Anchor();
    std::uint64_t LookVersion();

protected:
    // Takes a new number for LookVersion().
    void NewLook();

    TAffine m_transformation; // the whole map: m_placement moved by m_anchor
    TAffine m_placement;
    QPoint m_anchor;

private:
    // The whole-pixel rectangle holding the bitmap mapped through `t`.
    QRect BoundsUnder(const TAffine& t) const;
    // The bitmap's corners mapped through `t`, in order round its outline.
    std::array<QPointF, 4> CornersUnder(const TAffine& t) const;
    // BoundsUnder(Placement()), kept for the look and bitmap size it was
    // computed for: a frame asks for it once for every rectangle it composes.
    QRect PlacedBounds();
    // The bitmap's drawn pixels (alpha above 0) a band of rows at a time:
    // for each band, the columns from its first to its last such pixel.
    // Kept for the bitmap contents it was found in.
    const QRegion& Content();
    // Content() of the bitmap now, from `before`, that of the bitmap it
    // replaced, and the bands of rows in which the two differ.
    QRegion ContentAfter(const QRegion& before, const QRegion& changedBands) const;
    // When only the bitmap's pixels changed since ClearChanged (pictures of
    // its size, nothing else) and the layer is unturned and unscaled: the
    // window pixels that may show the change. nullopt otherwise.
    std::optional<QRegion> ChangedPixelsInWindow();
    // Bitmap pixels of an unturned, unscaled layer in the window, within
    // its bounds.
    QRegion UnturnedInWindow(const QRegion& pixels, const QRect& bounds) const;

    friend class TLayerCollection;
    TBitmap32Ex m_bitmap;
    TBitmap32Ex m_fine;
    TPaddedPicture m_padded; // of m_bitmap, for the bilinear resampler
    TPaddedPicture m_paddedFine; // of m_fine
    bool m_sharpWhenEnlarged = false;
    bool m_visible = true;
    bool m_drawnByCarrier = false;
    bool m_alphaHit = false;
    TResampler m_resampler = TResampler::Nearest;
    bool m_changed = true;
    bool m_onlyPixelsChanged = false; // since ClearChanged, only SetBitmap with pictures of one size
    QRegion m_changedPixels; // and where they differed, in bands of rows
    std::uint64_t m_look = 0;
    QRect m_placedBounds;
    std::uint64_t m_placedBoundsLook = ~std::uint64_t(0);
    QSize m_placedBoundsSize;
    QRegion m_content;
    qint64 m_contentKey = -1;
    QRect m_damageBounds; // bounds at the collection's last TakeDamage
    QRegion m_damageCover; // and the cover
    std::uint64_t m_damageLook = 0; // and the look
};

// A layer turned about a point of its bitmap and placed in the window:
// bitmap point p lands at Rot(p − RotationCentre) + RotationCentre + Position,
// where Rot turns by Angle degrees counter-clockwise as seen on the screen
// (y pointing down): x' = x·cos(Angle) + y·sin(Angle),
// y' = −x·sin(Angle) + y·cos(Angle). A turn by φ clockwise is Angle = −φ.
// All three are 0 at creation; each setter marks the layer changed when the
// value changes.
class TRotLayer : public TCustomAffineLayer {
public:
    QPointF RotationCentre() const { return m_rotationCentre; }
    QPointF Position() const { return m_position; }
    float Angle() const { return m_angle; }
    void SetRotationCentre(const QPointF& centre);
    void SetPosition(const QPointF& position);
    void SetAngle(float degrees);
    // Where the layer gets the sine and cosine of its angle: a collection
    // gives its layers one it owns (it outlives them); nullptr, as at
    // creation, works them out for each change of angle.
    void SetTurnSines(TTurnSines* sines) { m_sines = sines; }

    void AdjustTransformation() override;

private:
    TTurnSines* m_sines = nullptr;
    QPointF m_rotationCentre;
    QPointF m_position;
    float m_angle = 0.0f;
    bool m_transformationValid = false;
};

// An ordered stack of layers, bottom first, that owns them and composes them.
class TLayerCollection {
public:
    template <class T = TRotLayer> T& Add()
    {
        auto layer = std::make_unique<T>();
        T& ref = *layer;
        if constexpr (std::is_base_of_v<TRotLayer, T>) ref.SetTurnSines(m_sines.get());
        m_layers.push_back(std::move(layer));
        return ref;
    }
    // Removes every layer; the places they were last composed become damage.
    void Clear();
    int Count() const { return int(m_layers.size()); }
    TCustomAffineLayer& operator[](int i) { return *m_layers[std::size_t(i)]; }

    // Clears clip in buffer to transparent black (all bits 0) and draws the
    // visible layers over it in order; clip is in window coordinates, the
    // buffer's top-left pixel is window point `origin`; `scale` as for a
    // layer's Paint.
    void Paint(TBitmap32Ex& buffer, const QRect& clip, QPoint origin = {}, double scale = 1);
    // Draws the layers first..end − 1 over what buffer holds, as Paint does.
    void PaintLayers(TBitmap32Ex& buffer, const QRect& clip, QPoint origin, int first, int end, double scale = 1);

    // The window area to recompose since the last call: for every layer that
    // is changed or whose bounds moved (or that appeared, disappeared or was
    // removed), its cover at the last call and its cover now (nothing for
    // hidden layers). Clears the layers' changed marks. With belowSplit, the
    // part of it that the layers under `split` (and the removed ones) bring
    // goes there too.
    QRegion TakeDamage(int split = 0, QRegion* belowSplit = nullptr);

private:
    // TakeDamage when every layer that draws moved by the same whole pixels
    // and draws as it did (a drag of the whole protractor): what they covered
    // together and cover now, found by moving the covers instead of working
    // each out anew. nullopt when the layers did anything else.
    std::optional<QRegion> TakeMoveDamage();

    // Before the layers, which point to it: it goes after them. On the heap,
    // so that it stays put when the collection moves.
    std::unique_ptr<TTurnSines> m_sines = std::make_unique<TTurnSines>();
    std::vector<std::unique_ptr<TCustomAffineLayer>> m_layers;
    QRegion m_removedDamage;
    // What all the layers covered at the last TakeDamage, once a move has
    // asked for it; dropped by any other change.
    std::optional<QRegion> m_movedCover;
};
