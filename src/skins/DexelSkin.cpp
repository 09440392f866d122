/*
 * Loads a skin from its INI descriptor, refusing early a descriptor that is no regular file or is
 * too large. The constructor calls Load, which reads the general, main and horizontal sections
 * through IniFile with a default for each key. It then learns the image size, which all later
 * rectangles are parsed against, and finally the placement and three pictures of each control.
 * ReadName reads only the name and version, for listing skins. The colour getters turn the stored
 * hex text into colours on each call, and the slide functions cycle an index through each arm's
 * colour list.
 */
#include "skins/DexelSkin.h"

#include "services/MessageService.h"
#include "settings/IniFile.h"
#include "raster/ImageSize.h"
#include "skins/SkinError.h"
#include "skins/SkinMessages.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kGeneral = QStringLiteral("一般");
const QString kMain = QStringLiteral("Main");
const QString kHorizontal = QStringLiteral("Horizontal");
const QString kControlsNormal = QStringLiteral("HorizontalControls");
const QString kControlsOver = QStringLiteral("HorizontalControlsOver");
const QString kControlsDown = QStringLiteral("HorizontalControlsDown");

const QString kDefaultTransColor = QStringLiteral("ff00ff");
const QString kDefaultBleedColor = QStringLiteral("7f7f7f");
const QString kDefaultFontColor = QStringLiteral("000000");
const QString kDefaultFontColorBack = QStringLiteral("7f7f7f");
const QString kDefaultSlideColors = QStringLiteral("ff0000, 00ff00, 0000ff, 000000, ffffff");
const QString kNoPlacement = QStringLiteral("0, 0, 0, 0, 0");
const QString kNoPicture = QStringLiteral("0, 0, 0, 0");

// Real descriptors are a few kilobytes; anything this large is not one, and
// reading it whole could exhaust memory.
constexpr qint64 kMaxDescriptorBytes = 1024 * 1024;

// The order must follow TSkinControl, since SkinControlKey and Load both index this array by it.
const char* const kControlKeys[kSkinControlCount] = {
    "CloseRect",  "ColorSlideARect", "ColorSlideBRect", "MenuRect",        "FlipARect",     "FlipMinusARect",
    "AngleARect", "AngleMinusARect", "LeftARect",       "RightARect",      "InARect",       "OutARect",
    "FlipBRect",  "FlipMinusBRect",  "AngleBRect",      "AngleMinusBRect", "LeftBRect",     "RightBRect",
    "InBRect",    "OutBRect",        "MoveLeftRect",    "MoveUpRect",      "MoveRightRect", "MoveDownRect",
};

TColor colorOr(const QString& text, const QString& fallbackText)
{
    // Text that is no colour gives the fallback text's colour; every caller passes one of the
    // fixed defaults above.
    return HexToColor(text).value_or(*HexToColor(fallbackText));
}

QStringList colorListOrDefault(const QString& text)
{
    const QStringList colors = ParseColorList(text);
    // When the text yields no colour at all, the default five-colour list is used, so a loaded
    // list is never empty.
    return colors.isEmpty() ? ParseColorList(kDefaultSlideColors) : colors;
}

// Indexes come from the options file too, so anything outside the list
// (including a negative number) starts the cycle again at the first colour.
TColor slideColor(QStringList& colors, qint32& index)
{
    // The lists are public fields; an emptied one is refilled so that the index below can be
    // valid.
    if (colors.isEmpty()) colors = ParseColorList(kDefaultSlideColors);
    if (index < 0 || index >= colors.size()) index = 0;
    // An entry that is no colour draws as 0.
    return HexToColor(colors[index]).value_or(0);
}

void nextSlideColor(const QStringList& colors, qint32& index)
{
    // With three colours, index 2 goes back to 0 and index 1 steps to 2; the qsizetype cast keeps
    // index + 1 from overflowing at the largest qint32.
    if (index < 0 || qsizetype(index) + 1 >= colors.size())
        index = 0;
    else
        ++index;
}

} // namespace

QString SkinControlKey(TSkinControl control)
{
    // The enum's value is the array index.
    return QString::fromLatin1(kControlKeys[std::size_t(control)]);
}

TDexelSkin::TDexelSkin(const QString& descriptorPath, IMessageService* versionWarnings)
    : DescriptorPath(descriptorPath)
{
    // Everything is read here, so construction either yields a complete skin or throws ESkinError.
    Load(versionWarnings);
}

// A missing descriptor is a skin without keys; one that is no regular file
// (a folder, a pipe that would block the read) or is absurdly large is no skin.
static void checkDescriptorFile(const QString& path)
{
    const QFileInfo info(path);
    // A missing descriptor passes; IniFile then reads it as empty and every key takes its default.
    if (!info.exists()) return;
    if (!info.isFile()) throw ESkinError(QStringLiteral("Skin descriptor is not a file: ") + path);
    if (info.size() > kMaxDescriptorBytes) throw ESkinError(QStringLiteral("Skin descriptor is too large: ") + path);
}

static QString readName(const IniFile& ini)
{
    return ini.ReadString(kGeneral, QStringLiteral("名称"), QStringLiteral("未命名"));
}

static qint32 readGyrolanVersion(const IniFile& ini, const QString& name, IMessageService* versionWarnings)
{
    const qint32 version = ini.ReadInteger(kGeneral, QStringLiteral("GyrolanVersion"), kSupportedGyrolanVersion);
    // A missing key reads as the supported version, so only a descriptor naming a newer one warns.
    if (versionWarnings && version > kSupportedGyrolanVersion)
        versionWarnings->ShowMessage(SkinVersionWarningText(name, version), IMessageService::Severity::Information);
    return version;
}

QString TDexelSkin::ReadName(const QString& descriptorPath, IMessageService* versionWarnings)
{
    checkDescriptorFile(descriptorPath);
    // The check comes first because IniFile would read a folder or huge file as empty instead of
    // refusing it.
    const IniFile ini(descriptorPath);
    const QString name = readName(ini);
    readGyrolanVersion(ini, name, versionWarnings);
    return name;
}

void TDexelSkin::Load(IMessageService* versionWarnings)
{
    checkDescriptorFile(DescriptorPath);
    const IniFile ini(DescriptorPath);

    SkinName = readName(ini);
    Author = ini.ReadString(kGeneral, QStringLiteral("作者"), QStringLiteral("未知"));
    Description = ini.ReadString(kGeneral, QStringLiteral("描述"), QString());
    Contact = ini.ReadString(kGeneral, QStringLiteral("联系"), QString());
    WebSite = ini.ReadString(kGeneral, QStringLiteral("网站"), QString());
    Version = ini.ReadInteger(kGeneral, QStringLiteral("版本"), 1);
    GyrolanVersion = readGyrolanVersion(ini, SkinName, versionWarnings);

    TransColor = ini.ReadString(kMain, QStringLiteral("TransColor"), kDefaultTransColor);
    BleedColor = ini.ReadString(kMain, QStringLiteral("BleedColor"), kDefaultBleedColor);
    // The default is the bleed colour text just read, so a skin that sets only BleedColor uses it
    // for buttons too.
    ButtonBleedColor = ini.ReadString(kMain, QStringLiteral("ButtonBleedColor"), BleedColor);
    SlideAColors = colorListOrDefault(ini.ReadString(kMain, QStringLiteral("SlideAColors"), kDefaultSlideColors));
    // Each load restarts both cycles at the first colour.
    SlideAColorIndex = 0;
    SlideBColors = colorListOrDefault(ini.ReadString(kMain, QStringLiteral("SlideBColors"), kDefaultSlideColors));
    SlideBColorIndex = 0;
    FontFace = ini.ReadString(kMain, QStringLiteral("FontFace"), QStringLiteral("Arial"));
    FontSize = ini.ReadInteger(kMain, QStringLiteral("FontSize"), 12);
    FontBold = ini.ReadInteger(kMain, QStringLiteral("FontBold"), 0) != 0;
    FontItalic = ini.ReadInteger(kMain, QStringLiteral("FontItalic"), 0) != 0;
    FontColor = ini.ReadString(kMain, QStringLiteral("FontColor"), kDefaultFontColor);
    FontColorBack = ini.ReadString(kMain, QStringLiteral("FontColorBack"), kDefaultFontColorBack);

    // Descriptors are written on Windows, so the image may be named with
    // backslashes; the name is taken relative to the descriptor's folder.
    QString image = ini.ReadString(kHorizontal, QStringLiteral("Image"), QString());
    image.replace(u'\\', u'/');
    // "img\a.png" in a descriptor in /skins/x gives /skins/x/img/a.png.
    ImagePath = QFileInfo(DescriptorPath).path() + u'/' + image;
    // The kind is judged by the extension alone, ignoring case.
    ImageIsPng = QFileInfo(ImagePath).suffix().toLower() == u"png";

    // Must come before the rectangles below, which are parsed against the image's width and
    // height.
    LearnImageSize();

    QString image2x = ini.ReadString(kHorizontal, QStringLiteral("Image2x"), QString());
    image2x.replace(u'\\', u'/');
    // Unlike the image, the 2x image must lie in the skin's own folder: an
    // installed package then never draws from anything it did not bring.
    const QString folder = QDir::cleanPath(QFileInfo(DescriptorPath).path());
    // cleanPath folds "..", so "../other/b.png" from /skins/x becomes /skins/other/b.png, which
    // fails the prefix test below.
    const QString path2x = QDir::cleanPath(folder + u'/' + image2x);
    // The trailing "/" keeps a sibling such as /skins/x2 from passing as inside /skins/x; an empty
    // name would clean to the folder itself.
    if (!image2x.isEmpty() && path2x.startsWith(folder + u'/')) {
        Image2xPath = path2x;
        Image2xIsPng = QFileInfo(Image2xPath).suffix().toLower() == u"png";
        CheckImage2x();
    }

    const qint32 w = ImageWidth;
    const qint32 h = ImageHeight;
    const QString wholeImage = WholeImageRectText(w, h);
    BaseRect = ParseSkinRect(ini.ReadString(kHorizontal, QStringLiteral("BaseRect"), wholeImage), w, h);
    BaseEdge = ini.ReadInteger(kHorizontal, QStringLiteral("BaseEdge"), 0);
    const QString slideRectText = ini.ReadString(kHorizontal, QStringLiteral("SlideRect"), wholeImage);
    SlideRect = ParseSkinRect(slideRectText, w, h);
    // A missing SlideBRect copies SlideRect's text, so one rectangle serves both arms.
    SlideBRect = ParseSkinRect(ini.ReadString(kHorizontal, QStringLiteral("SlideBRect"), slideRectText), w, h);
    SlideEdge = ini.ReadInteger(kHorizontal, QStringLiteral("SlideEdge"), 0);
    CurveEdge = ini.ReadInteger(kHorizontal, QStringLiteral("CurveEdge"), 12);
    BarRect = ParseSkinRect(ini.ReadString(kHorizontal, QStringLiteral("BarRect"), kNoPicture), w, h);
    BaseCenter = ParseSkinPoint(ini.ReadString(kHorizontal, QStringLiteral("BaseCenter"), QStringLiteral("0, 0")), w,
                                h);
    SlideCenter = ParseSkinPoint(ini.ReadString(kHorizontal, QStringLiteral("SlideCenter"), QStringLiteral("0, 0")), w,
                                 h);

    SizeRect.LoadLook(TRectPlus::Placement, ini.ReadString(kHorizontal, QStringLiteral("SizeRect"), kNoPlacement), w,
                      h);

    // The placement comes from the Horizontal section and the three pictures from the control
    // sections, all under the same key; a key missing there gives all zeros.
    for (int i = 0; i < kSkinControlCount; ++i) {
        const QString key = QString::fromLatin1(kControlKeys[i]);
        TRectPlus& control = Controls[std::size_t(i)];
        control.LoadLook(TRectPlus::Placement, ini.ReadString(kHorizontal, key, kNoPlacement), w, h);
        control.LoadLook(TRectPlus::Pressed, ini.ReadString(kControlsDown, key, kNoPicture), w, h);
        control.LoadLook(TRectPlus::Hover, ini.ReadString(kControlsOver, key, kNoPicture), w, h);
        control.LoadLook(TRectPlus::Normal, ini.ReadString(kControlsNormal, key, kNoPicture), w, h);
    }
}

void TDexelSkin::LearnImageSize()
{
    const auto size = ReadSkinImageSize(ImagePath, ImageIsPng);
    // A failed read leaves a 0 x 0 image and sets ImageFailed, but Load goes on so every value
    // still gets its default.
    if (size) {
        ImageWidth = size->width();
        ImageHeight = size->height();
        return;
    }
    ImageWidth = 0;
    ImageHeight = 0;
    ImageFailed = true;
}

// Only the header is read here: the 2x pictures are decoded when a screen
// of scale 2 first needs them, and left unused then if they do not decode.
void TDexelSkin::CheckImage2x()
{
    std::optional<QSize> size;
    // With the main image failed there is no size to double, so the 2x image is dropped.
    if (!ImageFailed) size = ReadSkinImageClaimedSize(Image2xPath, Image2xIsPng);
    // The qint64 cast keeps the doubling from overflowing; a 300 x 200 image needs a 2x image of
    // exactly 600 x 400.
    if (size && size->width() == 2 * qint64(ImageWidth) && size->height() == 2 * qint64(ImageHeight)) return;
    // An empty path marks the skin as having no 2x image.
    Image2xPath.clear();
    Image2xIsPng = false;
}

TColor TDexelSkin::GetTransColor() const
{
    return colorOr(TransColor, kDefaultTransColor);
}
TColor TDexelSkin::GetBleedColor() const
{
    return colorOr(BleedColor, kDefaultBleedColor);
}
TColor TDexelSkin::GetFontColor() const
{
    return colorOr(FontColor, kDefaultFontColor);
}
TColor TDexelSkin::GetFontColorBack() const
{
    return colorOr(FontColorBack, kDefaultFontColorBack);
}

TColor TDexelSkin::GetButtonBleedColor() const
{
    const auto color = HexToColor(ButtonBleedColor);
    // A value that is no colour falls back to the bleed colour, which itself falls back to its
    // default.
    return color ? *color : GetBleedColor();
}

TColor TDexelSkin::GetSlideAColor()
{
    return slideColor(SlideAColors, SlideAColorIndex);
}
TColor TDexelSkin::GetSlideBColor()
{
    return slideColor(SlideBColors, SlideBColorIndex);
}
void TDexelSkin::NextSlideAColor()
{
    nextSlideColor(SlideAColors, SlideAColorIndex);
}
void TDexelSkin::NextSlideBColor()
{
    nextSlideColor(SlideBColors, SlideBColorIndex);
}
