/*
 * These are the shared helpers of the skin makers and the writer that stores their results. A
 * maker lays out its control pictures with AssignPictures and draws them through DrawAtScale and
 * DrawButton. It then fills its descriptor with RectText, PlacementText, HexText and
 * WriteControls. WriteSkins saves each made skin's images and descriptor under the data folder and
 * stops at the first failure.
 */
#include "SkinArt.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

QString RectText(const QRect& r)
{
    return QStringLiteral("%1, %2, %3, %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString PlacementText(const QRect& r, int attachment)
{
    return RectText(r) + QStringLiteral(", %1").arg(attachment);
}

// The alpha channel is dropped, and each channel becomes two zero-padded lowercase hex digits:
// QColor(30, 35, 43) gives "1e232b".
QString HexText(const QColor& c)
{
    return QStringLiteral("%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'));
}

QColor ColorFromHex(const QString& text)
{
    // Trimming lets entries split from a ", " list, or padded by hand, still parse once a '#' is
    // prepended.
    return QColor(QLatin1Char('#') + text.trimmed());
}

// Arms A and B map to the same symbols; the return after the switch covers a value that matches
// none of the listed cases.
TSymbol SymbolOf(TSkinControl control)
{
    switch (control) {
    case TSkinControl::CloseRect: return TSymbol::Close;
    case TSkinControl::ColorSlideARect: return TSymbol::SwatchA;
    case TSkinControl::ColorSlideBRect: return TSymbol::SwatchB;
    case TSkinControl::MenuRect: return TSymbol::Menu;
    case TSkinControl::FlipARect:
    case TSkinControl::FlipBRect: return TSymbol::Next45;
    case TSkinControl::FlipMinusARect:
    case TSkinControl::FlipMinusBRect: return TSymbol::Prev45;
    case TSkinControl::AngleARect:
    case TSkinControl::AngleBRect: return TSymbol::RotateCw;
    case TSkinControl::AngleMinusARect:
    case TSkinControl::AngleMinusBRect: return TSymbol::RotateCcw;
    case TSkinControl::LeftARect:
    case TSkinControl::LeftBRect: return TSymbol::SlideIn;
    case TSkinControl::RightARect:
    case TSkinControl::RightBRect: return TSymbol::SlideOut;
    case TSkinControl::InARect:
    case TSkinControl::InBRect: return TSymbol::Shorter;
    case TSkinControl::OutARect:
    case TSkinControl::OutBRect: return TSymbol::Longer;
    case TSkinControl::MoveLeftRect: return TSymbol::MoveLeft;
    case TSkinControl::MoveUpRect: return TSymbol::MoveUp;
    case TSkinControl::MoveRightRect: return TSymbol::MoveRight;
    case TSkinControl::MoveDownRect: return TSymbol::MoveDown;
    }
    return TSymbol::Close;
}

void AssignPictures(std::vector<TControlArt>& controls, QPoint origin, int cell, int rowsPerGroup, int groupGap,
                    QSize pictureSizeOf(const TControlArt&))
{
    for (std::size_t i = 0; i < controls.size(); ++i) {
        // Control i goes to column group i / rowsPerGroup and row i % rowsPerGroup; each group is
        // three cells wide plus groupGap, and the looks sit side by side within it.
        const int group = int(i) / rowsPerGroup;
        const int row = int(i) % rowsPerGroup;
        const QSize size = pictureSizeOf(controls[i]);
        for (int look = 0; look < 3; ++look) {
            const QPoint at = origin + QPoint(group * (3 * cell + groupGap) + look * cell, row * cell);
            controls[i].picture[look] = QRect(at, size);
        }
    }
}

void DrawButton(QPainter& p, const QRect& picture, TLook look, const TButtonTheme& theme, TSymbol symbol)
{
    const int l = int(look);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const double fw = theme.frameWidth[l];
    // Insetting the body by half the frame width keeps the whole stroke inside the picture
    // rectangle, so it never spills into a neighbouring cell.
    const QRectF body = QRectF(picture).adjusted(fw / 2, fw / 2, -fw / 2, -fw / 2);
    // A fully transparent frame colour means no pen at all, rather than an invisible stroke.
    p.setPen(theme.frame[l].alpha() ? QPen(theme.frame[l], fw) : QPen(Qt::NoPen));
    p.setBrush(theme.fill[l]);
    if (theme.round)
        p.drawEllipse(body);
    else
        p.drawRoundedRect(body, theme.cornerRadius, theme.cornerRadius);

    TSymbolStyle style;
    style.ink = theme.ink[l];
    style.penWidth = theme.penWidth;
    style.swatchFrame = theme.swatchFrame;
    for (int i = 0; i < 4; ++i)
        style.swatch[i] = theme.swatch[i];
    // A pressed button shows its symbol pushed in by a pixel.
    const QRectF symbolBox = QRectF(picture).translated(look == TLook::Pressed ? QPointF(0.5, 0.5) : QPointF());
    DrawSymbol(p, symbol, symbolBox, style);
    p.restore();
}

void WriteControls(IniFile& ini, const std::vector<TControlArt>& controls)
{
    // The placements go into "Horizontal" first, followed by one section per look in TLook order,
    // and each section keeps the order of the controls list.
    for (const TControlArt& c : controls)
        ini.WriteString(QStringLiteral("Horizontal"), SkinControlKey(c.control),
                        PlacementText(c.placement, c.attachment));
    const char* const sections[3] = {"HorizontalControls", "HorizontalControlsOver", "HorizontalControlsDown"};
    for (int look = 0; look < 3; ++look)
        for (const TControlArt& c : controls)
            ini.WriteString(QString::fromLatin1(sections[look]), SkinControlKey(c.control), RectText(c.picture[look]));
}

QImage DrawAtScale(QSize size, int scale, const std::function<void(QPainter&)>& draw)
{
    // The image starts fully transparent, and the painter is scaled so that draw works in 1x units
    // at any scale.
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    if (scale != 1) p.scale(scale, scale);
    draw(p);
    return image;
}

bool WriteSkins(const QString& dataDir, QString* error)
{
    for (TSkinArt art : {MakeDefaultSkin(), MakeRingSkin()}) {
        const QString folder = QDir(dataDir).filePath(art.folder);
        if (!QDir().mkpath(folder)) {
            *error = QStringLiteral("cannot create ") + folder;
            return false;
        }
        const QString imagePath = QDir(folder).filePath(art.imageName);
        // The format follows the main image's suffix, so a name ending in png is saved as PNG and
        // any other as BMP; the 2x image is saved in that same format.
        const QByteArray format = QFileInfo(imagePath).suffix().toLower() == u"png" ? "PNG" : "BMP";
        if (!art.image.save(imagePath, format.constData())) {
            *error = QStringLiteral("cannot write ") + imagePath;
            return false;
        }
        // A skin with no 2x name skips the 2x image.
        if (!art.image2xName.isEmpty()) {
            const QString image2xPath = QDir(folder).filePath(art.image2xName);
            if (!art.image2x.save(image2xPath, format.constData())) {
                *error = QStringLiteral("cannot write ") + image2xPath;
                return false;
            }
        }
        const QString iniPath = QDir(folder).filePath(art.descriptorName);
        // The descriptor is saved after the images, so a failure here leaves the images already
        // written.
        if (!art.descriptor.SaveAs(iniPath)) {
            *error = QStringLiteral("cannot write ") + iniPath;
            return false;
        }
    }
    return true;
}
