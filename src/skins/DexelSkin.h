#pragma once

#include "skins/RectPlus.h"
#include "skins/SkinValues.h"

#include <QString>
#include <QStringList>

#include <array>

class IMessageService;

// The 24 clickable controls of a skin, in the order the descriptor lists them
// and the mouse handling examines them.
enum class TSkinControl {
    CloseRect,
    ColorSlideARect,
    ColorSlideBRect,
    MenuRect,
    FlipARect,
    FlipMinusARect,
    AngleARect,
    AngleMinusARect,
    LeftARect,
    RightARect,
    InARect,
    OutARect,
    FlipBRect,
    FlipMinusBRect,
    AngleBRect,
    AngleMinusBRect,
    LeftBRect,
    RightBRect,
    InBRect,
    OutBRect,
    MoveLeftRect,
    MoveUpRect,
    MoveRightRect,
    MoveDownRect,
};
inline constexpr int kSkinControlCount = 24;

// The descriptor key of a control ("CloseRect", ...).
QString SkinControlKey(TSkinControl control);

// One skin, read completely from its descriptor when it is created. Bad values
// never fail the load: they take their defaults. An image that cannot be
// loaded (missing, damaged, not of the kind its name says, or larger than a
// skin needs) sets ImageFailed and leaves a 0 x 0 image; whoever makes the
// skin current reports it and keeps another. A descriptor that is no regular
// file, or far too large to be one, throws ESkinError.
//
// Apart from the two colour indexes and the pictures TRectPlus::GetRect fills
// in, the skin does not change after it is created.
class TDexelSkin {
public:
    // versionWarnings: told when the skin was made for a newer program;
    // null tells nobody (a package being checked before its install).
    explicit TDexelSkin(const QString& descriptorPath, IMessageService* versionWarnings = nullptr);

    // The skin's name ("名称") alone, for the list of skins: nothing but the
    // descriptor is read. Tells the version warning as loading does; throws
    // ESkinError as the constructor does.
    static QString ReadName(const QString& descriptorPath, IMessageService* versionWarnings);

    TDexelSkin(const TDexelSkin&) = delete;
    TDexelSkin& operator=(const TDexelSkin&) = delete;

    // Each colour getter falls back to its key's default when the stored text
    // is no colour ("ButtonBleedColor" to the bleed colour).
    TColor GetTransColor() const;
    TColor GetBleedColor() const;
    TColor GetButtonBleedColor() const;
    TColor GetFontColor() const;
    TColor GetFontColorBack() const;

    // The colour of an arm's bar. An index outside the list (past the end, or
    // negative) is first set back to 0.
    TColor GetSlideAColor();
    TColor GetSlideBColor();
    // Steps to the next colour, wrapping after the last.
    void NextSlideAColor();
    void NextSlideBColor();

    TRectPlus& Control(TSkinControl control) { return Controls[std::size_t(control)]; }
    const TRectPlus& Control(TSkinControl control) const { return Controls[std::size_t(control)]; }

    QString DescriptorPath;
    QString SkinName;
    QString Author;
    QString Description;
    QString Contact;
    QString WebSite;
    qint32 Version = 1;
    qint32 GyrolanVersion = 4;
    QString TransColor;
    QString BleedColor;
    QString ButtonBleedColor;
    // Never empty: a list without a single readable colour is the default list.
    QStringList SlideAColors;
    qint32 SlideAColorIndex = 0;
    QStringList SlideBColors;
    qint32 SlideBColorIndex = 0;
    QString FontFace;
    qint32 FontSize = 12;
    bool FontBold = false;
    bool FontItalic = false;
    QString FontColor;
    QString FontColorBack;
    QString ImagePath;
    bool ImageIsPng = false;
    // The same pictures at twice the resolution ("Image2x"), for screens of
    // a scale of 2; empty when the skin has none, or when that image is
    // missing, lies outside the skin's folder or does not claim exactly twice
    // the image's size (it is then left unused without a word: the skin is
    // still whole without it). Its pixels are read only when drawn.
    QString Image2xPath;
    bool Image2xIsPng = false;
    TSkinRect BaseRect;
    TSkinRect SlideRect;
    TSkinRect SlideBRect;
    TSkinRect BarRect;
    qint32 BaseEdge = 0;
    qint32 SlideEdge = 0;
    qint32 CurveEdge = 12;
    TSkinPoint BaseCenter;
    TSkinPoint SlideCenter;
    TRectPlus SizeRect;
    std::array<TRectPlus, kSkinControlCount> Controls{};
    qint32 ImageHeight = 0;
    qint32 ImageWidth = 0;
    // Set when the image could not be loaded; the skin cannot be drawn.
    bool ImageFailed = false;

private:
    void Load(IMessageService* versionWarnings);
    void LearnImageSize();
    void CheckImage2x();
};
