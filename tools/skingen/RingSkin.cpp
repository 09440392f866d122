// The ring skin: a minimal dark ring with a 5-degree scale, an open middle and
// a small dashboard for the text and the base controls. It is a BMP with a key
// colour, so every pixel is either fully opaque or exactly the key colour:
// edges are cut hard instead of being blended into the key.

#include "SkinArt.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

// The ring image is 281 px square with its middle at pixel 140, so 140 px lie on each side; kC is
// the centre of that pixel (140.5), which keeps the antialiased circles symmetric about it.
constexpr int kBaseSize = 281;
constexpr int kCentre = 140;
const QPointF kC(kCentre + 0.5, kCentre + 0.5);

// Each slide is 89 x 21 with its pivot at (10, 10) inside it; both slides sit in a row under the
// ring, which ends at row 280, with A from x 0 to 88 and B from x 94 to 182.
constexpr int kSlideW = 89;
constexpr int kSlideH = 21;
const QPoint kPivot(10, 10);
const QPoint kSlideA(0, 284);
const QPoint kSlideB(94, 284);

// The picture sheet starts right of the ring; the width is 284 plus two column groups of three 17
// px looks, the 4 px gap between the groups and a 2 px margin: 284 + 102 + 4 + 2 = 392.
const QPoint kSheet(284, 2);
constexpr int kCell = 17;
constexpr int kImageW = 284 + 2 * 3 * kCell + 4 + 2;
constexpr int kImageH = 284 + kSlideH + 3;

const QColor kKey(255, 0, 255);
const QColor kDark(30, 35, 43);
const QColor kEdge(200, 208, 218);
const QColor kLight(232, 237, 243);
const QColor kAmber(255, 160, 32);
const QColor kCyan(48, 200, 255);

// The descriptor gets these lists as written, and the swatch buttons show the first four entries
// of each.
const QString kSlideAColors = QStringLiteral("ffa020, ff4040, 40e060, ffffff, 000000");
const QString kSlideBColors = QStringLiteral("30c8ff, ff60ff, ffe040, ffffff, 000000");

// The plate spans x 77 to 203 and y 174 to 215; its corners lie about 98.7 px from kC, inside the
// cleared middle of radius 103.4, and the text box is inset 3 px within it.
const QRect kPlate(77, 174, 127, 42);
const QRect kTextBox(80, 177, 121, 18);

// Angle 0 points along +x, and since image y grows downward, angles turn clockwise on screen:
// polar(137, 90) is 137 px straight below the centre.
QPointF polar(double radius, double degrees)
{
    const double t = degrees * std::numbers::pi / 180.0;
    return kC + QPointF(std::cos(t), std::sin(t)) * radius;
}

// The discs are painted from the outside in, each over the last: a light disc, a dark one leaving
// a 1.3 px light rim, a light one for the inner rim, and finally a cleared one whose transparent
// pixels keyed() turns into the key colour.
void drawBase(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(kEdge);
    p.drawEllipse(kC, 139.5, 139.5);
    p.setBrush(kDark);
    p.drawEllipse(kC, 138.2, 138.2);
    p.setBrush(kEdge);
    p.drawEllipse(kC, 104.6, 104.6);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(kC, 103.4, 103.4);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);

    // There are 72 ticks, all starting at radius 137; for example, d = 20 is a ten but not a
    // thirty, so its tick is 8 px long and 1 px wide and runs in to radius 129.
    for (int d = 0; d < 360; d += 5) {
        const bool thirty = d % 30 == 0;
        const bool ten = d % 10 == 0;
        const double length = thirty ? 11.0 : ten ? 8.0 : 5.0;
        p.setPen(QPen(kLight, thirty ? 1.5 : 1.0, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(polar(137.0, d), polar(137.0 - length, d));
    }
    // The twelve labels centre on radius 115.5, inside the 126 px inner end of the longest ticks.
    for (int d = 0; d < 360; d += 30)
        DrawStrokeText(p, QString::number(d), polar(115.5, d), 7.5, 1.25, kLight);

    // The centre cross: a dark hairline in a light outline, so it reads on
    // any background through the open middle.
    p.setRenderHint(QPainter::Antialiasing, false);
    // Antialiasing is off here so that the rectangles fill whole pixels: the light bars span 127
    // to 153, centred on 140, and the dark 1 px lines inside them leave a light pixel on each
    // side.
    p.setPen(Qt::NoPen);
    p.setBrush(kEdge);
    p.drawRect(kCentre - 13, kCentre - 1, 27, 3);
    p.drawRect(kCentre - 1, kCentre - 13, 3, 27);
    p.setBrush(kDark);
    p.drawRect(kCentre - 12, kCentre, 25, 1);
    p.drawRect(kCentre, kCentre - 12, 1, 25);
    p.setRenderHint(QPainter::Antialiasing, true);

    // The half-pixel inset puts the 1 px pen on pixel centres, so the frame stays one crisp pixel
    // wide inside the plate rectangle.
    p.setPen(QPen(kEdge, 1.0));
    p.setBrush(kDark);
    p.drawRoundedRect(QRectF(kPlate).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

// save and restore scope the translation, the render hints and the composition mode to this slide,
// so the next drawing starts in image coordinates.
void drawSlide(QPainter& p, QPoint origin, bool armA)
{
    const QColor accent = armA ? kAmber : kCyan;
    p.save();
    p.translate(origin);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF pivot(kPivot.x() + 0.5, kPivot.y() + 0.5);
    QPainterPath outline;
    // Arm A gets a round end, a radius-10 circle about the pivot joined to a bar, while arm B gets
    // a point whose tip sits on the pivot's row.
    if (armA) {
        QPainterPath end;
        end.addEllipse(pivot, 10.0, 10.0);
        QPainterPath bar;
        bar.addRoundedRect(QRectF(pivot.x(), 0.5, kSlideW - 1 - pivot.x(), kSlideH - 1), 4, 4);
        outline = end.united(bar);
    } else {
        outline.moveTo(0.5, pivot.y());
        outline.lineTo(10.5, 0.5);
        outline.lineTo(kSlideW - 0.5, 0.5);
        outline.lineTo(kSlideW - 0.5, kSlideH - 0.5);
        outline.lineTo(10.5, kSlideH - 0.5);
        outline.closeSubpath();
    }
    p.setPen(QPen(accent, 2.0));
    p.setBrush(kDark);
    p.drawPath(outline);

    // An open window round the pivot with a crosshair across it.
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(pivot, 7.2, 7.2);
    // The clear punches a hole of radius 5.6 inside the accent ring; the crosshair is then painted
    // over it in the accent, because the brush is still the accent, so its bars stay opaque across
    // the hole.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(pivot, 5.6, 5.6);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawRect(kPivot.x() - 7, kPivot.y(), 15, 1);
    p.drawRect(kPivot.x(), kPivot.y() - 7, 1, 15);
    p.restore();
}

// The indexes follow TLook: a pressed button swaps to an accent fill with dark ink, and only the
// hover frame is widened to 1.5 px, while the other two keep the default of 1.0.
TButtonTheme theme(const QColor& accent)
{
    TButtonTheme t;
    t.cornerRadius = 3.0;
    t.fill[0] = QColor(42, 49, 59);
    t.frame[0] = QColor(125, 138, 155);
    t.ink[0] = kLight;
    t.fill[1] = QColor(70, 86, 107);
    t.frame[1] = accent;
    t.frameWidth[1] = 1.5;
    t.ink[1] = QColor(255, 255, 255);
    t.fill[2] = accent;
    t.frame[2] = accent;
    t.ink[2] = kDark;
    t.penWidth = 1.8;
    return t;
}

// Base controls are 14 px squares at a 15 px pitch on row 198 of the plate; arm controls are 15 px
// squares at a 16 px pitch, placed from slideAtZero (130, 130), which is where a slide's top-left
// lies when its pivot is on the ring centre.
std::vector<TControlArt> layoutControls()
{
    std::vector<TControlArt> controls;
    const auto base = [&](TSkinControl c, int x) {
        controls.push_back({c, SymbolOf(c), 0, QRect(x, 198, 14, 14), {}});
    };
    const QPoint slideAtZero = QPoint(kCentre, kCentre) - kPivot;
    const auto arm = [&](TSkinControl c, int attachment, int column) {
        controls.push_back(
            {c, SymbolOf(c), attachment, QRect(slideAtZero + QPoint(23 + 16 * column, 3), QSize(15, 15)), {}});
    };
    // Key order; a compact ring leaves out the 45-degree and slide controls.
    base(TSkinControl::CloseRect, 186);
    // The base x positions don't follow the push order: the move buttons occupy 81 to 126, then
    // come the two swatches, the menu and close at 186.
    base(TSkinControl::ColorSlideARect, 141);
    base(TSkinControl::ColorSlideBRect, 156);
    base(TSkinControl::MenuRect, 171);
    // Arms A and B share the same placements, and only the attachment tells them apart; for
    // example, column 3 lands at x 130 + 23 + 48 = 201.
    arm(TSkinControl::AngleARect, 1, 1);
    arm(TSkinControl::AngleMinusARect, 1, 0);
    arm(TSkinControl::InARect, 1, 2);
    arm(TSkinControl::OutARect, 1, 3);
    arm(TSkinControl::AngleBRect, 2, 1);
    arm(TSkinControl::AngleMinusBRect, 2, 0);
    arm(TSkinControl::InBRect, 2, 2);
    arm(TSkinControl::OutBRect, 2, 3);
    base(TSkinControl::MoveLeftRect, 81);
    base(TSkinControl::MoveUpRect, 96);
    base(TSkinControl::MoveRightRect, 126);
    base(TSkinControl::MoveDownRect, 111);
    // With 16 controls and 8 rows per group, controls 0 to 7 fill the first column group and 8 to
    // 15 the second; for example, control 9 gets its normal look at x 284 + 55 = 339, y 2 + 17 =
    // 19.
    AssignPictures(controls, kSheet, kCell, 8, 4,
                   [](const TControlArt& c) { return c.attachment == 0 ? QSize(14, 14) : QSize(15, 15); });
    return controls;
}

// Hard edges: a pixel is either drawn (opaque, in its own colour) or the key.
QImage keyed(const QImage& drawn)
{
    QImage straight = drawn.convertToFormat(QImage::Format_ARGB32);
    QImage out(straight.size(), QImage::Format_RGB32);
    for (int y = 0; y < straight.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < straight.width(); ++x) {
            // Pixels more than half transparent become the key, and all others become opaque; the
            // image is converted to straight ARGB first so that the colour of an edge pixel isn't
            // darkened by premultiplied alpha.
            if (qAlpha(in[x]) < 128) {
                o[x] = kKey.rgb();
                continue;
            }
            QRgb c = qRgb(qRed(in[x]), qGreen(in[x]), qBlue(in[x]));
            // A drawn pixel that happens to match the key exactly is nudged off it, so that it
            // isn't read as transparent.
            if (c == kKey.rgb()) c = qRgb(254, 0, 255);
            o[x] = c;
        }
    }
    return out;
}

} // namespace

TSkinArt MakeRingSkin()
{
    TSkinArt art;
    art.folder = QStringLiteral("skins/ring");
    art.descriptorName = QStringLiteral("ring.ini");
    art.imageName = QStringLiteral("ring.bmp");

    const std::vector<TControlArt> controls = layoutControls();
    // The same drawing is used at both scales, so the 1x and 2x images share one layout, with the
    // 2x painter scaled to keep 1x coordinates.
    const auto draw = [&](QPainter& p) {
        drawBase(p);
        drawSlide(p, kSlideA, true);
        drawSlide(p, kSlideB, false);
        for (const TControlArt& c : controls) {
            // Only the swatch symbols use the swatch colours; every control other than SwatchB
            // takes the A list.
            TButtonTheme t = theme(c.attachment == 1 ? kAmber : c.attachment == 2 ? kCyan : kLight);
            const QStringList colours = (c.symbol == TSymbol::SwatchB ? kSlideBColors : kSlideAColors)
                                            .split(QStringLiteral(", "));
            for (int i = 0; i < 4; ++i)
                t.swatch[i] = ColorFromHex(colours[i]);
            t.swatchFrame = c.symbol == TSymbol::SwatchB ? kCyan : kAmber;
            for (int look = 0; look < 3; ++look)
                DrawButton(p, c.picture[look], TLook(look), t, c.symbol);
        }
    };
    // Keying happens after drawing at each scale, so the 2x image also gets hard edges at its own
    // resolution.
    art.image = keyed(DrawAtScale(QSize(kImageW, kImageH), 1, draw));
    art.image2xName = QStringLiteral("ring@2x.bmp");
    art.image2x = keyed(DrawAtScale(QSize(kImageW, kImageH), 2, draw));

    IniFile& ini = art.descriptor;
    const QString general = QStringLiteral("一般");
    ini.WriteString(general, QStringLiteral("名称"), QStringLiteral("极简圆环"));
    ini.WriteString(general, QStringLiteral("作者"), QStringLiteral("Gyrolan 开发组"));
    ini.WriteString(general, QStringLiteral("描述"),
                    QStringLiteral("深色细圆环, 中间镂空, 每 5 度一个刻度. 小巧, 适合在图片上精确对准."));
    ini.WriteString(general, QStringLiteral("联系"), QString());
    ini.WriteString(general, QStringLiteral("网站"), QString());
    ini.WriteInteger(general, QStringLiteral("版本"), 1);
    ini.WriteInteger(general, QStringLiteral("GyrolanVersion"), 4);

    const QString main = QStringLiteral("Main");
    ini.WriteString(main, QStringLiteral("TransColor"), HexText(kKey));
    ini.WriteString(main, QStringLiteral("BleedColor"), HexText(kDark));
    ini.WriteString(main, QStringLiteral("ButtonBleedColor"), HexText(kDark));
    ini.WriteString(main, QStringLiteral("SlideAColors"), kSlideAColors);
    ini.WriteString(main, QStringLiteral("SlideBColors"), kSlideBColors);
    ini.WriteString(main, QStringLiteral("FontFace"), QStringLiteral("DejaVu Sans"));
    ini.WriteInteger(main, QStringLiteral("FontSize"), 14);
    ini.WriteInteger(main, QStringLiteral("FontBold"), 1);
    ini.WriteInteger(main, QStringLiteral("FontItalic"), 0);
    ini.WriteString(main, QStringLiteral("FontColor"), HexText(kLight));
    ini.WriteString(main, QStringLiteral("FontColorBack"), HexText(kDark));

    const QString h = QStringLiteral("Horizontal");
    ini.WriteString(h, QStringLiteral("Image"), art.imageName);
    ini.WriteString(h, QStringLiteral("Image2x"), art.image2xName);
    ini.WriteString(h, QStringLiteral("BaseRect"), RectText(QRect(0, 0, kBaseSize, kBaseSize)));
    // Taken from the pivot, these come to 25 for BaseEdge and 3 for SlideEdge.
    ini.WriteInteger(h, QStringLiteral("BaseEdge"), kPivot.x() + 15);
    ini.WriteString(h, QStringLiteral("SlideRect"), RectText(QRect(kSlideA, QSize(kSlideW, kSlideH))));
    ini.WriteString(h, QStringLiteral("SlideBRect"), RectText(QRect(kSlideB, QSize(kSlideW, kSlideH))));
    ini.WriteInteger(h, QStringLiteral("SlideEdge"), kPivot.x() - 7);
    ini.WriteInteger(h, QStringLiteral("CurveEdge"), 30);
    // BaseCenter is the ring's middle pixel, (140, 140); SlideCenter is slide A's pivot in image
    // coordinates, (10, 294).
    ini.WriteString(h, QStringLiteral("BaseCenter"), QStringLiteral("%1, %2").arg(kCentre).arg(kCentre));
    ini.WriteString(h, QStringLiteral("SlideCenter"),
                    QStringLiteral("%1, %2").arg(kSlideA.x() + kPivot.x()).arg(kSlideA.y() + kPivot.y()));
    ini.WriteString(h, QStringLiteral("SizeRect"), PlacementText(kTextBox, 0));
    WriteControls(ini, controls);
    return art;
}
