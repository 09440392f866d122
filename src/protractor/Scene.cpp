#include "protractor/Scene.h"

#include "protractor/SceneGeometry.h"
#include "settings/DexelOptions.h"
#include "raster/PixelOps.h"
#include "raster/PngLoader.h"
#include "raster/WindowOpacity.h"

#include <algorithm>

namespace {

// Bounds that keep a damaged skin from asking for huge bitmaps at every
// update; real skins stay far below them.
constexpr int kMaxCurveRadius = 512;
constexpr int kMaxTextBoxWidth = 2048;
constexpr int kMaxTextBoxHeight = 512;
// The largest picture kept for moves (8 MiB): several times what the shipped
// skin covers with its arms at any length up to a few hundred pixels, and
// small against the desktop's buffer, so arms pulled out across a 4K
// desktop do not bring a second desktop-sized buffer.
constexpr qint64 kMaxPicturePixels = qint64(1) << 21;

constexpr TColor32 Transparent(TColor32 c)
{
    return c & 0x00FFFFFFu;
}
constexpr TColor32 Opaque(TColor32 c)
{
    return c | 0xFF000000u;
}

// Whether a picture drawn from `now` may differ from the one drawn last
// (from `drawn`), and then remembers `now`: what did not change is not drawn
// again at every step of a drag.
template <class T> bool NeedsDrawing(std::optional<T>& drawn, const T& now)
{
    if (drawn && *drawn == now) return false;
    drawn = now;
    return true;
}

// Replaces the layer's picture only when it differs, so that a bitmap drawn
// anew at every update but unchanged does not count as damage.
void SetBitmapIfChanged(TRotLayer& layer, TBitmap32Ex&& bitmap)
{
    const TBitmap32Ex& current = layer.Bitmap();
    if (current.Width() == bitmap.Width() && current.Height() == bitmap.Height() && current.Image() == bitmap.Image())
        return;
    layer.SetBitmap(std::move(bitmap));
}

// The point every turning layer turns about. Layer pixels are unit squares
// with their centres at half-pixel offsets, so turning about the centre
// point's own pixel centre keeps the skin's centre pixel (and the slides'
// pivot pixels) exactly in place at every angle.
QPointF TurnPoint(const TProtractorState& state)
{
    return state.Centre() + QPointF(0.5, 0.5);
}

void Place(TRotLayer& layer, const QPointF& position, const QPointF& rotationCentre, float angle)
{
    layer.SetPosition(position);
    layer.SetRotationCentre(rotationCentre);
    layer.SetAngle(angle);
}

// The skin image twice, ready to cut: straight colours and alpha, key colour
// made transparent for images without alpha. Empty when it does not load.
struct TSkinImages {
    TBitmap32Ex Arm;
    TBitmap32Ex Control;
};

TSkinImages LoadSkinImages(const QString& path, bool isPng, TColor32 key, TColor32 bleed, TColor32 buttonBleed)
{
    TSkinImages images;
    if (isPng) {
        TBitmap32Ex loaded;
        if (!LoadPngFileIntoBitmap32(loaded, path)) return {};
        images.Arm = loaded;
        Unpremultiply(images.Arm);
        CopyAlpha(loaded, images.Arm);
        images.Control = images.Arm;
    } else {
        if (!LoadBmpFileIntoBitmap32(images.Arm, path)) return {};
        images.Control = images.Arm;
        KeyColour(images.Arm, key, bleed);
        KeyColour(images.Control, key, buttonBleed);
    }
    return images;
}

QRect Doubled(const QRect& r)
{
    return QRect(r.topLeft() * 2, r.size() * 2);
}

// Each pixel as two by two: exact for pictures of whole-pixel rectangles.
TBitmap32Ex PixelsDoubled(const TBitmap32Ex& picture)
{
    TBitmap32Ex doubled(picture.Width() * 2, picture.Height() * 2);
    for (int y = 0; y < doubled.Height(); ++y) {
        const TColor32* from = picture.ScanLine(y / 2);
        TColor32* to = doubled.ScanLine(y);
        for (int x = 0; x < doubled.Width(); ++x)
            to[x] = from[x / 2];
    }
    return doubled;
}

// The text box's picture for a box of `box` pixels, `scale` (1 or 2) times
// finer: the text is drawn at that size, not enlarged.
TBitmap32Ex TextBoxPicture(QSize box, const std::tuple<QString, TTextFont, TColor, TColor>& drawn, int scale,
                           TDrawingCache* drawing)
{
    const auto& [text, font, back, fore] = drawn;
    TBitmap32Ex bitmap(box.width() * scale, box.height() * scale);
    bitmap.Font = font;
    bitmap.Font.Height *= scale;
    // The background colour is taken as a raw pixel value: its alpha byte
    // is 0, so it only colours the edges the smoother resampler blends with.
    bitmap.Fill(back);
    const int x = TextBoxTextX(bitmap.Width(), bitmap.TextWidth(text, drawing));
    bitmap.RenderText(x, 0, text, WinColorToColor32(fore), drawing);
    return bitmap;
}

// The arc's picture, `scale` (1 or 2) times finer: the same curve about the
// same centre, its line `scale` pixels wide as the coarse one is one.
TBitmap32Ex ArcPicture(const std::tuple<float, float, int, TColor32, bool>& drawn, int scale, TDrawingCache* drawing)
{
    const auto& [angleA, angleB, r, colour, quality] = drawn;
    TBitmap32Ex bitmap(scale * (2 * r + 4), scale * (2 * r + 4));
    bitmap.Fill(Transparent(colour));
    const std::vector<QPoint> points = ArcPoints(angleA, angleB, scale * r);
    for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
            // ArcPoints centres the curve on scale*r+1; the coarse centre r+1 lies at scale*(r+1).
            const QPoint shift(scale - 1 + dx, scale - 1 + dy);
            std::vector<TFixedPoint> line;
            line.reserve(points.size());
            for (const QPoint& p : points)
                line.push_back(FixedPoint(p.x() + shift.x(), p.y() + shift.y()));
            bitmap.DrawPolyline(line, Opaque(colour), pfAlternate, false, quality ? PolylineFlags::Antialiased : 0u,
                                drawing);
        }
    }
    return bitmap;
}

} // namespace

TScene::TScene(const QSize& desktopSize, TPresentation presentation)
    : m_desktopSize(desktopSize.expandedTo(QSize(1, 1)))
{
    if (presentation == TPresentation::Kept) {
        m_presented = QImage(m_desktopSize, QImage::Format_ARGB32_Premultiplied);
        m_presented.fill(0);
    }
}

QPointF TScene::ControlLayerPosition(const TRectPlus& control, const TDexelSkin& skin, const TProtractorState& state)
{
    const TSkinRect main = const_cast<TRectPlus&>(control).GetRect(TRectPlus::Placement);
    double x = double(main.Left) - skin.BaseRect.Left + state.BaseX;
    const double y = double(main.Top) - skin.BaseRect.Top + state.BaseY;
    switch (control.Attachment()) {
    case TAttachment::SlideA: x += double(state.LengthA); break;
    case TAttachment::SlideB: x += double(state.LengthB); break;
    case TAttachment::Base: break;
    }
    return QPointF(x, y);
}

void TScene::RebuildLayers(TDexelSkin& skin, TDexelOptions& options, TProtractorState& state)
{
    const bool hadSkin = m_base != nullptr;
    m_layers.Clear();
    m_updatedLooks.clear();
    m_textBoxDrawn.reset();
    m_arcDrawn.reset();
    m_picture = QImage();
    m_pictureLooks.clear();
    m_lower.Drop();
    m_turning = 0;
    m_base = m_arc = m_textBox = m_slideA = m_barA = m_slideB = m_barB = m_loupe = nullptr;
    m_controls = {};

    const TColor32 key = WinColorToColor32(skin.GetTransColor());
    const TColor32 bleed = WinColorToColor32(skin.GetBleedColor());
    const TColor32 buttonBleed = WinColorToColor32(skin.GetButtonBleedColor());
    const TSkinImages images = LoadSkinImages(skin.ImagePath, skin.ImageIsPng, key, bleed, buttonBleed);
    m_fine = {};
    m_fine.Path = skin.Image2xPath;
    m_fine.IsPng = skin.Image2xIsPng;
    m_fine.Key = key;
    m_fine.Bleed = bleed;
    m_fine.ButtonBleed = buttonBleed;
    m_fine.ImageSize = QSize(images.Arm.Width(), images.Arm.Height());
    const TResampler turning = options.Quality ? TResampler::Draft : TResampler::Nearest;

    auto addLayer = [&](TResampler resampler) -> TRotLayer& {
        TRotLayer& layer = m_layers.Add<TRotLayer>();
        layer.SetAlphaHit(true);
        layer.SetResampler(resampler);
        return layer;
    };
    auto addPiece = [&](const TSkinRect& rect, const TSkinImages& from, bool control,
                        TResampler resampler) -> TRotLayer& {
        TRotLayer& layer = addLayer(resampler);
        TBitmap32Ex piece;
        ExtractPiece(rect.ToQRect(), control ? from.Control : from.Arm, piece, control ? buttonBleed : bleed);
        layer.SetBitmap(std::move(piece));
        m_fine.Pieces.push_back({&layer, rect.ToQRect(), control});
        return layer;
    };
    auto addControls = [&](TAttachment attachment, TResampler resampler) {
        for (int i = 0; i < kSkinControlCount; ++i) {
            TRectPlus& control = skin.Controls[std::size_t(i)];
            if (!control.IsPresent() || control.Attachment() != attachment) continue;
            TControlLayers& layers = m_controls[std::size_t(i)];
            layers.Attachment = attachment;
            // Asked in this order so that a control with only a normal picture
            // gets an empty pressed picture and a hover picture like the normal one.
            const TSkinRect normal = control.GetRect(TRectPlus::Normal);
            const TSkinRect pressed = control.GetRect(TRectPlus::Pressed);
            const TSkinRect hover = control.GetRect(TRectPlus::Hover);
            layers.Normal = &addPiece(normal, images, true, resampler);
            layers.Pressed = &addPiece(pressed, images, true, resampler);
            layers.Pressed->SetVisible(false);
            layers.Hover = &addPiece(hover, images, true, resampler);
            layers.Hover->SetVisible(false);
        }
    };

    // The base and its controls never turn, so they keep the exact nearest resampler.
    m_base = &addPiece(skin.BaseRect, images, false, TResampler::Nearest);
    const QPoint pivot(skin.BaseCenter.X - skin.BaseRect.Left, skin.BaseCenter.Y - skin.BaseRect.Top);
    m_base->SetRotationCentre(pivot);
    addControls(TAttachment::Base, TResampler::Nearest);

    m_arc = &addLayer(turning);

    TRectPlus& sizeRect = skin.SizeRect;
    if (sizeRect.IsPresent()) {
        const TSkinRect box = sizeRect.GetRect(TRectPlus::Placement);
        m_textBox = &addLayer(turning);
        TBitmap32Ex bitmap(int(std::clamp<qint64>(box.width(), 0, kMaxTextBoxWidth)),
                           int(std::clamp<qint64>(box.height(), 0, kMaxTextBoxHeight)));
        m_textBox->SetBitmap(std::move(bitmap));
    }

    // A control's picture in its slide's: where its layers lie, less where
    // the slide's lies (both follow the arm's length alike).
    const QPoint slideCentre(skin.SlideCenter.X - skin.SlideRect.Left, skin.SlideCenter.Y - skin.SlideRect.Top);
    auto carryControls = [&](TAttachment attachment, TRotLayer* slide, TArmPicture& picture) {
        picture.Reset(slide);
        for (int i = 0; i < kSkinControlCount; ++i) {
            const TControlLayers& layers = m_controls[std::size_t(i)];
            if (!layers.Normal || layers.Attachment != attachment) continue;
            const TSkinRect main = skin.Controls[std::size_t(i)].GetRect(TRectPlus::Placement);
            const qint64 x = qint64(main.Left) - skin.BaseCenter.X + slideCentre.x();
            const qint64 y = qint64(main.Top) - skin.BaseCenter.Y + slideCentre.y();
            if (x < 0 || y < 0 || x > slide->Bitmap().Width() || y > slide->Bitmap().Height()) continue;
            picture.Carry({layers.Normal, layers.Pressed, layers.Hover}, QPoint(int(x), int(y)));
        }
    };

    m_slideA = &addPiece(skin.SlideRect, images, false, turning);
    addControls(TAttachment::SlideA, turning);
    carryControls(TAttachment::SlideA, m_slideA, m_armPictureA);
    if (options.ThinColorBars) {
        skin.SlideAColorIndex = options.SelectedSlideAColor;
        m_barA = &addLayer(turning);
    }
    m_slideB = &addPiece(skin.SlideBRect, images, false, turning);
    addControls(TAttachment::SlideB, turning);
    carryControls(TAttachment::SlideB, m_slideB, m_armPictureB);
    if (options.ThinColorBars) {
        skin.SlideBColorIndex = options.SelectedSlideBColor;
        m_barB = &addLayer(turning);
    }

    // The loupe goes last, so that it lies on top.
    m_loupe = &m_layers.Add<TRotLayer>();
    m_loupe->SetVisible(false);
    // Its picture is the desktop's pixels enlarged on purpose.
    m_loupe->SetSharpWhenEnlarged(true);

    m_slideCentre = slideCentre;
    // A new skin keeps the centre on the pixel where the old one had it.
    if (hadSkin)
        state.ChangeBasePivot(pivot);
    else
        state.BasePivot = pivot;
    state.HasLayers = true;
    state.SceneDirty = true;
}

void TScene::PlaceSlide(TRotLayer* slide, TRotLayer* bar, TArm arm, const TProtractorState& state,
                        const TDexelOptions& options, const TDexelSkin& skin, TColor32 colour)
{
    const QPointF c = state.Centre();
    const QPointF turn = TurnPoint(state);
    const float length = arm == TArm::A ? state.LengthA : state.LengthB;
    const float phi = arm == TArm::A ? state.ShownAngleA : state.ShownAngleB;
    const QPointF sc(m_slideCentre);

    const QPointF slidePos(c.x() - sc.x() + double(length), c.y() - sc.y());
    Place(*slide, slidePos, turn - slidePos, -phi);

    if (!bar) return;
    const TColorBarShape shape = ColorBarShape(int(length), skin.SlideEdge, skin.BaseEdge, options.ColorBars);
    TBitmap32Ex bitmap(shape.Size.width(), shape.Size.height());
    bitmap.Fill(Transparent(colour));
    bitmap.FillRect(shape.Filled, Opaque(colour));
    SetPictureIfChanged(*bar, std::move(bitmap), [](const TBitmap32Ex& coarse) { return PixelsDoubled(coarse); });
    const QPointF barPos(c.x() - sc.x(), c.y() - shape.OffsetY);
    Place(*bar, barPos, turn - barPos, -phi);
}

void TScene::DrawTextBox(const TProtractorState& state, const TDexelSkin& skin)
{
    if (!m_textBox) return;
    const TTextFont font{skin.FontFace, skin.FontSize, skin.FontBold, skin.FontItalic};
    if (NeedsDrawing(m_textBoxDrawn,
                     TTextBoxDrawn{state.MeasurementText, font, skin.GetFontColorBack(), skin.GetFontColor()})) {
        const QSize box(m_textBox->Bitmap().Width(), m_textBox->Bitmap().Height());
        SetPictureIfChanged(*m_textBox, TextBoxPicture(box, *m_textBoxDrawn, 1, &m_drawing),
                            [&](const TBitmap32Ex&) { return TextBoxPicture(box, *m_textBoxDrawn, 2, &m_fineDrawing); });
    }

    const QPointF pos = ControlLayerPosition(skin.SizeRect, skin, state);
    float angle = 0.0f;
    switch (skin.SizeRect.Attachment()) {
    case TAttachment::SlideA: angle = -state.ShownAngleA; break;
    case TAttachment::SlideB: angle = -state.ShownAngleB; break;
    case TAttachment::Base: break;
    }
    Place(*m_textBox, pos, TurnPoint(state) - pos, angle);
}

void TScene::DrawArc(const TProtractorState& state, const TDexelOptions& options, const TDexelSkin& skin,
                     TColor32 colour)
{
    if (!options.ThinColorBars) return;
    const int r = std::clamp(skin.CurveEdge, 0, kMaxCurveRadius);
    const QPointF c = state.Centre();
    m_arc->SetPosition(QPointF(c.x() - r - 1, c.y() - r - 1));
    m_arc->SetAngle(0.0f);
    if (!NeedsDrawing(m_arcDrawn, TArcDrawn{state.ShownAngleA, state.ShownAngleB, r, colour, options.Quality})) return;

    SetPictureIfChanged(*m_arc, ArcPicture(*m_arcDrawn, 1, &m_drawing),
                        [this](const TBitmap32Ex&) { return ArcPicture(*m_arcDrawn, 2, &m_fineDrawing); });
}

void TScene::PlaceLayers(const TProtractorState& state, const TDexelOptions& options, TDexelSkin& skin)
{
    m_base->SetPosition(QPointF(state.BaseX, state.BaseY));
    m_base->SetAngle(0.0f);

    const TColor32 colourA = WinColorToColor32(skin.GetSlideAColor());
    const TColor32 colourB = WinColorToColor32(skin.GetSlideBColor());
    PlaceSlide(m_slideA, m_barA, TArm::A, state, options, skin, colourA);
    PlaceSlide(m_slideB, m_barB, TArm::B, state, options, skin, colourB);
    DrawTextBox(state, skin);
    DrawArc(state, options, skin, colourA);

    for (int i = 0; i < kSkinControlCount; ++i) {
        const TControlLayers& layers = m_controls[std::size_t(i)];
        if (!layers.Normal) continue;
        const QPointF pos = ControlLayerPosition(skin.Controls[std::size_t(i)], skin, state);
        QPointF centre;
        float angle = 0.0f;
        if (layers.Attachment != TAttachment::Base) {
            centre = TurnPoint(state) - pos;
            angle = -(layers.Attachment == TAttachment::SlideA ? state.ShownAngleA : state.ShownAngleB);
        }
        for (TRotLayer* layer : {layers.Normal, layers.Pressed, layers.Hover})
            Place(*layer, pos, centre, angle);
    }
}

void TScene::ShowLoupe(TBitmap32Ex picture, const QPoint& topLeft)
{
    if (!m_loupe) return;
    m_loupe->SetBitmap(std::move(picture));
    m_loupe->SetPosition(topLeft);
    m_loupe->SetVisible(true);
}

void TScene::HideLoupe()
{
    if (m_loupe) m_loupe->SetVisible(false);
}

void TScene::RefreshArmPictures()
{
    m_armPictureA.Refresh();
    m_armPictureB.Refresh();
}

QRect TScene::ComputeLayerBounds()
{
    QRect bounds = m_base->GetTransformedBounds();
    for (int i = 0; i < m_layers.Count(); ++i) {
        TCustomAffineLayer& layer = m_layers[i];
        if (&layer == m_base || !layer.Visible()) continue;
        bounds |= layer.GetTransformedBounds();
    }
    return bounds;
}

QRegion TScene::TakeDamage(QRegion damage, int opacityFactor)
{
    if (opacityFactor != m_opacityFactor) {
        // Every pixel shown so far is premultiplied with the old opacity.
        damage |= m_presentedBounds;
        damage |= m_layerBounds;
        m_opacityFactor = opacityFactor;
    }
    damage &= QRect(QPoint(0, 0), DesktopSize());
    if (!m_presented.isNull()) RenderRects(m_presented, std::span<const QRect>(damage.begin(), damage.end()));
    m_presentedBounds = m_layerBounds;
    return damage;
}

void TScene::LoadFinePictures()
{
    if (m_fine.Tried) return;
    m_fine.Tried = true;
    if (m_fine.Path.isEmpty()) return;
    // The file may have changed since the skin was read: only a picture that
    // decodes to exactly twice the image's size is used.
    const TSkinImages fine = LoadSkinImages(m_fine.Path, m_fine.IsPng, m_fine.Key, m_fine.Bleed, m_fine.ButtonBleed);
    if (m_fine.ImageSize.isEmpty() || QSize(fine.Arm.Width(), fine.Arm.Height()) != m_fine.ImageSize * 2) return;
    // The slides last: their pictures take in their controls' finer ones.
    for (const bool slides : {false, true}) {
        for (const TFinePiece& piece : m_fine.Pieces) {
            const bool slide = piece.Layer == m_slideA || piece.Layer == m_slideB;
            if (slide != slides) continue;
            TBitmap32Ex finePiece;
            ExtractPiece(Doubled(piece.Rect), piece.Control ? fine.Control : fine.Arm, finePiece,
                         piece.Control ? m_fine.ButtonBleed : m_fine.Bleed);
            if (piece.Layer == m_slideA)
                m_armPictureA.SetFinePiece(std::move(finePiece));
            else if (piece.Layer == m_slideB)
                m_armPictureB.SetFinePiece(std::move(finePiece));
            else
                piece.Layer->SetBitmap(TBitmap32Ex(piece.Layer->Bitmap()), std::move(finePiece));
        }
    }
}

void TScene::SetPictureIfChanged(TRotLayer& layer, TBitmap32Ex&& picture,
                                 const std::function<TBitmap32Ex(const TBitmap32Ex&)>& fine)
{
    if (!m_ownFinePictures) {
        SetBitmapIfChanged(layer, std::move(picture));
        return;
    }
    // The finer picture is drawn from more than the coarse one shows: an arc
    // or a text a fraction of a pixel apart may give the same coarse pixels
    // and other fine ones. So it is drawn and compared too.
    TBitmap32Ex finePicture = fine(picture);
    const auto same = [](const TBitmap32Ex& a, const TBitmap32Ex& b) {
        return a.Width() == b.Width() && a.Height() == b.Height() && a.Image() == b.Image();
    };
    if (same(layer.Bitmap(), picture) && !layer.FineBitmap().Empty() && same(layer.FineBitmap(), finePicture)) return;
    layer.SetBitmap(std::move(picture), std::move(finePicture));
}

void TScene::DrawOwnFinePictures()
{
    m_ownFinePictures = true;
    // From what the coarse pictures were drawn from; the next update keeps them.
    if (m_textBox && m_textBoxDrawn) {
        const QSize box(m_textBox->Bitmap().Width(), m_textBox->Bitmap().Height());
        m_textBox->SetBitmap(TBitmap32Ex(m_textBox->Bitmap()), TextBoxPicture(box, *m_textBoxDrawn, 2, &m_fineDrawing));
    }
    if (m_arc && m_arcDrawn) m_arc->SetBitmap(TBitmap32Ex(m_arc->Bitmap()), ArcPicture(*m_arcDrawn, 2, &m_fineDrawing));
    for (TRotLayer* bar : {m_barA, m_barB})
        if (bar && !bar->Bitmap().Empty()) bar->SetBitmap(TBitmap32Ex(bar->Bitmap()), PixelsDoubled(bar->Bitmap()));
}

void TScene::Render(QImage& target, const QRect& rect, QPoint origin, double scale)
{
    RenderRects(target, std::span<const QRect>(&rect, 1), origin, scale);
}

void TScene::RenderRects(QImage& target, std::span<const QRect> rects, QPoint origin, double scale)
{
    if (target.depth() != 32) return;
    // What the pictures hold is looked at once for all the rectangles.
    std::optional<std::optional<QRect>> place;
    bool lower = false;
    for (const QRect& rect : rects) {
        const QRect area = rect & target.rect().translated(origin) & QRect(QPoint(0, 0), DesktopSize() * scale);
        if (area.isEmpty()) continue;
        if (!place) {
            if (scale > kFinePictureScale) {
                LoadFinePictures();
                if (!m_ownFinePictures) DrawOwnFinePictures();
            }
            // The picture holds the protractor at the desktop's resolution.
            place = scale == 1 ? PicturePlace() : std::nullopt;
            lower = scale == 1 && LowerCurrent();
        }
        if (*place)
            CopyPicture(target, area, origin, **place);
        else
            Compose(target, area, origin, scale, lower);
    }
}

bool TScene::LowerCurrent()
{
    return m_lower.Split() > 0 && m_lower.Current(m_layers);
}

void TScene::Compose(QImage& target, const QRect& area, QPoint origin, double scale, bool lower)
{
    // Bands of a bounded height keep the straight-alpha composition small
    // even when the whole desktop is asked for.
    constexpr int kBandHeight = 64;
    const int bandWidth = std::max(m_band.Width(), area.width());
    const int bandHeight = std::max(m_band.Height(), std::min(area.height(), kBandHeight));
    if (bandWidth != m_band.Width() || bandHeight != m_band.Height()) m_band = TBitmap32Ex(bandWidth, bandHeight);
    const int factor = std::max(m_opacityFactor, 0);
    for (int top = area.top(); top <= area.bottom(); top += kBandHeight) {
        const QRect band(area.left(), top, area.width(), std::min(kBandHeight, area.bottom() + 1 - top));
        // What lies still under a turning arm is copied, not composed again.
        if (lower) {
            m_lower.Prepare(m_layers, band);
            m_lower.CopyInto(m_band, band, band.topLeft());
            m_layers.PaintLayers(m_band, band, band.topLeft(), m_lower.Split(), m_layers.Count());
        } else {
            m_layers.Paint(m_band, band, band.topLeft(), scale);
        }
        for (int y = 0; y < band.height(); ++y) {
            auto* line = reinterpret_cast<std::uint32_t*>(target.scanLine(band.top() + y - origin.y()))
                + (band.left() - origin.x());
            ApplyWindowOpacityRow(m_band.ScanLine(y), line, std::size_t(band.width()), factor);
        }
    }
}

std::vector<TScene::TLayerLook> TScene::LayerLooks()
{
    std::vector<TLayerLook> looks;
    looks.reserve(std::size_t(m_layers.Count()));
    for (int i = 0; i < m_layers.Count(); ++i)
        looks.push_back({m_layers[i].LookVersion(), m_layers[i].Anchor()});
    return looks;
}

std::optional<QPoint> TScene::MoveSince(const std::vector<TLayerLook>& then)
{
    if (then.size() != std::size_t(m_layers.Count())) return std::nullopt;
    std::optional<QPoint> move;
    for (int i = 0; i < m_layers.Count(); ++i) {
        TCustomAffineLayer& layer = m_layers[i];
        const TLayerLook& was = then[std::size_t(i)];
        if (layer.LookVersion() != was.Version) return std::nullopt;
        // A layer that draws nothing may lie anywhere.
        if (!layer.Visible() || layer.Bitmap().Empty()) continue;
        const QPoint by = layer.Anchor() - was.Anchor;
        if (move && *move != by) return std::nullopt;
        move = by;
    }
    return move.value_or(QPoint());
}

std::optional<QRect> TScene::PicturePlace()
{
    if (m_picture.isNull() || m_pictureOpacity != m_opacityFactor) return std::nullopt;
    const std::optional<QPoint> move = MoveSince(m_pictureLooks);
    if (!move) return std::nullopt;
    return m_pictureBounds.translated(*move);
}

std::optional<TScenePicture> TScene::Picture()
{
    const std::optional<QRect> place = PicturePlace();
    if (!place) return std::nullopt;
    return TScenePicture{&m_picture, *place, m_pictureVersion};
}

void TScene::KeepPictureAfterUpdate(bool moved, const QRect& bounds)
{
    if (PicturePlace()) return;
    // A picture pays from the second step of a move on; any other change
    // would only have it composed for nothing.
    const qint64 width = qint64(bounds.right()) - bounds.left() + 1;
    const qint64 height = qint64(bounds.bottom()) - bounds.top() + 1;
    if (!moved || width <= 0 || height <= 0 || width * height > kMaxPicturePixels) {
        m_picture = QImage();
        m_pictureLooks.clear();
        return;
    }
    if (m_picture.size() != bounds.size()) m_picture = QImage(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    if (m_picture.isNull()) return;
    // The kept lower layers hold only what lies on the desktop; the picture
    // holds the protractor also where it lies off it.
    Compose(m_picture, bounds, bounds.topLeft(), 1,
            QRect(QPoint(0, 0), DesktopSize()).contains(bounds) && LowerCurrent());
    ++m_pictureVersion;
    m_pictureBounds = bounds;
    m_pictureLooks = LayerLooks();
    m_pictureOpacity = m_opacityFactor;
}

void TScene::CopyPicture(QImage& target, const QRect& area, QPoint origin, const QRect& place) const
{
    // Only the protractor's pixels lie inside its place; outside it every
    // pixel is transparent.
    const QRect inside = area & place;
    const auto width = std::size_t(area.width());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(target.scanLine(y - origin.y())) + (area.left() - origin.x());
        if (y < inside.top() || y > inside.bottom() || inside.isEmpty()) {
            std::fill_n(line, width, 0u);
            continue;
        }
        const auto before = std::size_t(inside.left() - area.left());
        const auto after = std::size_t(area.right() - inside.right());
        const auto* from = reinterpret_cast<const std::uint32_t*>(m_picture.constScanLine(y - place.top()))
            + (inside.left() - place.left());
        std::fill_n(line, before, 0u);
        std::copy_n(from, std::size_t(inside.width()), line + before);
        std::fill_n(line + before + std::size_t(inside.width()), after, 0u);
    }
}

TSceneDamage TScene::UpdateScene(const TProtractorState& state, const TDexelOptions& options, TDexelSkin& skin,
                                 bool active)
{
    TSceneDamage result;
    if (!HasLayers()) return result;
    PlaceLayers(state, options, skin);
    RefreshArmPictures();
    const std::optional<QPoint> move = MoveSince(m_updatedLooks);
    const int turning = move ? 0 : TurningSince(m_updatedLooks);
    m_updatedLooks = LayerLooks();
    // Moved, the layers beneath an arm would have their kept picture
    // composed anew at every step for nothing: a turn keeps a new one.
    if (move && !move->isNull()) m_lower.Drop();

    const QRect bounds = ComputeLayerBounds();
    const QRect desktop(QPoint(0, 0), DesktopSize());
    if (!bounds.isEmpty() && !bounds.intersects(desktop)) return result;
    m_layerBounds = bounds & desktop;

    m_drawnInactive = !active;
    const QRegion damage = TakeLayerDamage();
    KeepLowerAfterUpdate(turning);
    result.Damage = TakeDamage(damage, OpacityFactorFor(options.Transparency, active));
    KeepPictureAfterUpdate(move && !move->isNull(), bounds);
    result.OnDesktop = true;
    return result;
}

QRegion TScene::Present(const TDexelOptions& options, bool active)
{
    if (!HasLayers()) return {};
    m_drawnInactive = !active;
    RefreshArmPictures();
    m_layerBounds = ComputeLayerBounds() & QRect(QPoint(0, 0), DesktopSize());
    return TakeDamage(TakeLayerDamage(), OpacityFactorFor(options.Transparency, active));
}

QRegion TScene::PresentAll(const TDexelOptions& options, bool active)
{
    if (!HasLayers()) return {};
    m_drawnInactive = !active;
    RefreshArmPictures();
    m_layerBounds = ComputeLayerBounds() & QRect(QPoint(0, 0), DesktopSize());
    TakeLayerDamage();
    m_opacityFactor = OpacityFactorFor(options.Transparency, active);
    return TakeDamage(QRect(QPoint(0, 0), DesktopSize()), m_opacityFactor);
}

int TScene::TurningSince(const std::vector<TLayerLook>& then)
{
    if (then.size() != std::size_t(m_layers.Count())) return 0;
    for (int i = 0; i < m_layers.Count(); ++i) {
        TCustomAffineLayer& layer = m_layers[i];
        if (!layer.Visible() || layer.DrawnByCarrier() || layer.Bitmap().Empty()) continue;
        const TLayerLook& was = then[std::size_t(i)];
        if (layer.LookVersion() == was.Version && layer.Anchor() == was.Anchor) continue;
        const TAffine& t = layer.Transformation();
        if (t.M12 != 0 || t.M21 != 0) return i;
    }
    return 0;
}

QRegion TScene::TakeLayerDamage()
{
    QRegion below;
    const QRegion damage = m_layers.TakeDamage(m_lower.Split(), &below);
    // The picture holds only what the desktop shows.
    below &= QRect(QPoint(0, 0), DesktopSize());
    if (m_lower.Split() > 0 && !below.isEmpty()) m_lower.Recompose(m_layers, below);
    return damage;
}

void TScene::KeepLowerAfterUpdate(int turning)
{
    // Like the picture of a move, it pays from the second step of a turn on.
    if (turning > 0 && turning == m_turning && turning != m_lower.Split()) {
        QRect bounds;
        for (int i = 0; i < turning; ++i) {
            TCustomAffineLayer& layer = m_layers[i];
            if (layer.Visible() && !layer.DrawnByCarrier()) bounds |= layer.GetTransformedBounds();
        }
        bounds &= QRect(QPoint(0, 0), DesktopSize());
        if (qint64(bounds.width()) * bounds.height() <= kMaxPicturePixels)
            m_lower.Keep(m_layers, turning, bounds);
        else
            m_lower.Drop();
    }
    m_turning = turning;
}
