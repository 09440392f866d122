#pragma once

#include "protractor/ArmPicture.h"
#include "protractor/ProtractorState.h"
#include "skins/DexelSkin.h"
#include "raster/DrawingCache.h"
#include "raster/LowerPicture.h"
#include "raster/RotLayer.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

class TDexelOptions;

// The three layers of one skin control: what it shows normally, pressed and
// hovered. Absent controls have none.
struct TControlLayers {
    TRotLayer* Normal = nullptr;
    TRotLayer* Pressed = nullptr;
    TRotLayer* Hover = nullptr;
    TAttachment Attachment = TAttachment::Base;
};

// What one scene update drew.
struct TSceneDamage {
    // False when no pixel of the protractor lies on the desktop any more;
    // nothing was presented then.
    bool OnDesktop = false;
    // The desktop pixels whose presented value changed.
    QRegion Damage;
};

// The protractor's composed pixels while only whole-pixel moves have
// followed their composition (a drag of the base): Render copies them, and
// a window may show them at Place as they are. Every pixel outside Place is
// transparent. Version changes whenever the pixels do, so that a copy of
// them kept elsewhere knows when it is stale.
struct TScenePicture {
    const QImage* Pixels = nullptr; // premultiplied with the window's opacity
    QRect Place; // desktop pixels
    std::uint64_t Version = 0;
};

// The protractor drawn from its skin as a stack of layers over a
// desktop-sized window. Nothing desktop-sized is composed here: an update
// reports the pixels whose presented value changed, and Render composes and
// premultiplies (with the window's opacity) any rectangle straight into the
// pixels the window shows, a band at a time. So a drag costs what the
// protractor covers, not what the desktop measures, in time and in memory.
class TScene {
public:
    enum class TPresentation {
        Kept, // the scene keeps a presented copy of the desktop's size (Presented())
        OnDemand, // the window asks Render for what it shows
    };

    explicit TScene(const QSize& desktopSize, TPresentation presentation = TPresentation::Kept);

    // Throws the layers away and builds them anew from the skin and the
    // options; keeps the centre on its pixel when a skin was shown before.
    void RebuildLayers(TDexelSkin& skin, TDexelOptions& options, TProtractorState& state);
    bool HasLayers() const { return m_layers.Count() > 0; }

    // Places the layers after the state (refreshed before), composes and
    // premultiplies what changed. Draws only: neither the state nor the
    // options change.
    TSceneDamage UpdateScene(const TProtractorState& state, const TDexelOptions& options, TDexelSkin& skin,
                             bool active);

    // Reports again what changed without a state change: after a control's
    // look changed, or the window's activation (and so its opacity) did.
    QRegion Present(const TDexelOptions& options, bool active);
    // The whole desktop, whatever changed: for a window that lost its
    // contents, and as the measure of what the partial updates save.
    QRegion PresentAll(const TDexelOptions& options, bool active);

    // Composes the layers over `rect` (desktop pixels) and writes them,
    // premultiplied with the window's opacity, into `target` (ARGB32
    // premultiplied, its top-left pixel at desktop point `origin`; clipped
    // to it and to the desktop). At a `scale` above 1, rect, target and
    // origin count pixels `scale` times finer than the desktop's (a screen
    // of that scale): the layers are drawn at that resolution.
    void Render(QImage& target, const QRect& rect, QPoint origin = {}, double scale = 1);

    // The picture Render copies from at a scale of 1, when it has one.
    std::optional<TScenePicture> Picture();

    // The kept presented copy; empty for a scene presented on demand.
    const QImage& Presented() const { return m_presented; }
    QSize DesktopSize() const { return m_desktopSize; }

    // The loupe, drawn over everything else with its top-left corner at
    // topLeft (desktop coordinates); shown at the next update.
    void ShowLoupe(TBitmap32Ex picture, const QPoint& topLeft);
    void HideLoupe();
    bool LoupeShown() const { return m_loupe && m_loupe->Visible(); }
    QRect LayerBounds() const { return m_layerBounds; }
    int OpacityFactor() const { return m_opacityFactor; }
    bool DrawnInactive() const { return m_drawnInactive; }

    // The layers, for hit tests and control looks.
    TRotLayer* BaseLayer() const { return m_base; }
    TRotLayer* SlideLayer(TArm arm) const { return arm == TArm::A ? m_slideA : m_slideB; }
    TRotLayer* ColorBarLayer(TArm arm) const { return arm == TArm::A ? m_barA : m_barB; }
    TRotLayer* ArcLayer() const { return m_arc; }
    TRotLayer* TextBoxLayer() const { return m_textBox; }
    const TControlLayers& ControlLayers(TSkinControl control) const { return m_controls[std::size_t(control)]; }

    // Where a control's layers sit: its place in the skin, relative to the
    // base image, pushed out by its arm's length.
    static QPointF ControlLayerPosition(const TRectPlus& control, const TDexelSkin& skin,
                                        const TProtractorState& state);

private:
    void PlaceLayers(const TProtractorState& state, const TDexelOptions& options, TDexelSkin& skin);
    void PlaceSlide(TRotLayer* slide, TRotLayer* bar, TArm arm, const TProtractorState& state,
                    const TDexelOptions& options, const TDexelSkin& skin, TColor32 colour);
    void DrawTextBox(const TProtractorState& state, const TDexelSkin& skin);
    void DrawArc(const TProtractorState& state, const TDexelOptions& options, const TDexelSkin& skin, TColor32 colour);
    // The arms' controls that lie on their slides drawn into the slides'
    // pictures, as they show now.
    void RefreshArmPictures();
    QRect ComputeLayerBounds();
    QRegion TakeDamage(QRegion damage, int opacityFactor);
    // Gives the skin's pieces their 2x pictures, once, when a screen of
    // scale above 1.5 first asks for them: a screen of scale 1 never reads them.
    void LoadFinePictures();
    // Once a screen of that scale asks: 2x pictures of what the scene draws
    // itself (the text box, the colour bars, the arc), now and at every
    // redraw after, so that they too are drawn at the screen's pixels.
    void DrawOwnFinePictures();
    // Gives the layer `picture` unless it shows it already; with its 2x
    // picture, made by `fine` from it, once they are wanted.
    void SetPictureIfChanged(TRotLayer& layer, TBitmap32Ex&& picture,
                             const std::function<TBitmap32Ex(const TBitmap32Ex&)>& fine);
    // Render for each of `rects`.
    void RenderRects(QImage& target, std::span<const QRect> rects, QPoint origin = {}, double scale = 1);
    // Composes and premultiplies `area` into target, whose top-left pixel
    // is desktop point `origin`; `area` must lie inside target. `scale` as
    // for Render; with `lower` (scale 1, LowerCurrent()) from the kept
    // lower layers.
    void Compose(QImage& target, const QRect& area, QPoint origin, double scale, bool lower);

    // Moves: while the layers only move together by whole pixels (the base
    // dragged), the protractor's premultiplied picture is copied to its new
    // place instead of composed there anew.
    struct TLayerLook {
        std::uint64_t Version = 0;
        QPoint Anchor;
        bool operator==(const TLayerLook&) const = default;
    };
    std::vector<TLayerLook> LayerLooks();
    // How far every visible layer moved since `then`, when nothing else
    // changed (nullopt otherwise).
    std::optional<QPoint> MoveSince(const std::vector<TLayerLook>& then);
    // Where the picture lies now, when it shows what the layers show.
    std::optional<QRect> PicturePlace();
    // bounds: the layers' bounds after the update.
    void KeepPictureAfterUpdate(bool moved, const QRect& bounds);
    void CopyPicture(QImage& target, const QRect& area, QPoint origin, const QRect& place) const;

    // Turns: while an arm turns, what lies still under it is kept composed
    // (m_lower) and only the arm and what lies over it is composed at a step.
    // The lowest turned layer that changed since `then` (0 for none).
    int TurningSince(const std::vector<TLayerLook>& then);
    // The layers' damage; the kept lower layers composed anew in theirs.
    QRegion TakeLayerDamage();
    // turning: TurningSince at this update.
    void KeepLowerAfterUpdate(int turning);
    // Whether the kept lower layers show the layers as they are.
    bool LowerCurrent();

    TLayerCollection m_layers;
    QSize m_desktopSize;
    QImage m_presented; // only when kept
    TBitmap32Ex m_band; // straight-alpha composition of one band of a Render
    QRect m_layerBounds;
    QRect m_presentedBounds; // LayerBounds at the last present
    std::vector<TLayerLook> m_updatedLooks; // the layers at the last update
    // What the text box's and the arc's pictures were drawn from.
    using TTextBoxDrawn = std::tuple<QString, TTextFont, TColor, TColor>;
    using TArcDrawn = std::tuple<float, float, int, TColor32, bool>;
    std::optional<TTextBoxDrawn> m_textBoxDrawn;
    std::optional<TArcDrawn> m_arcDrawn;
    TDrawingCache m_drawing; // the text box's font and glyphs, the masks they and the arc are drawn on
    // The same for the twice-as-fine pictures: one cache for both sizes
    // would build the glyphs of one font size anew at every redraw.
    TDrawingCache m_fineDrawing;
    QImage m_picture; // premultiplied, of the layers' bounds; null when none is kept
    std::vector<TLayerLook> m_pictureLooks; // the layers it shows
    std::uint64_t m_pictureVersion = 0; // counts its compositions
    QRect m_pictureBounds; // where it was composed
    int m_pictureOpacity = -1;
    TLowerPicture m_lower;
    int m_turning = 0; // TurningSince at the last update
    int m_opacityFactor = -1;
    bool m_drawnInactive = false;

    TRotLayer* m_base = nullptr;
    TRotLayer* m_loupe = nullptr;
    TRotLayer* m_arc = nullptr;
    TRotLayer* m_textBox = nullptr;
    TRotLayer* m_slideA = nullptr;
    TRotLayer* m_barA = nullptr;
    TRotLayer* m_slideB = nullptr;
    TRotLayer* m_barB = nullptr;
    std::array<TControlLayers, kSkinControlCount> m_controls{};
    // Where the skin's 2x pictures come from and which layers take them.
    struct TFinePiece {
        TRotLayer* Layer = nullptr;
        QRect Rect; // in the image
        bool Control = false;
    };
    struct TFineSource {
        QString Path; // empty: the skin has none
        bool IsPng = false;
        TColor32 Key = 0;
        TColor32 Bleed = 0;
        TColor32 ButtonBleed = 0;
        QSize ImageSize; // of the image the layers were cut from
        std::vector<TFinePiece> Pieces;
        bool Tried = false;
    };
    TFineSource m_fine;
    bool m_ownFinePictures = false;
    TArmPicture m_armPictureA;
    TArmPicture m_armPictureB;
    QPoint m_slideCentre; // SlideCenter less the top-left of SlideRect
};
