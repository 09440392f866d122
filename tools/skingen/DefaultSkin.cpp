// The default skin: a full-circle protractor on a frosted, see-through body,
// with a one-degree scale numbered clockwise from 0 at the right, and two arm
// slides told apart by colour, shape and letter (A amber and round, B blue and
// pointed).

#include "SkinArt.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The base: 401 x 401 pixels at the image's top-left, centred on pixel (200, 200).
constexpr int kBaseSize = 401;
constexpr int kCentre = 200;
const QPointF kC(kCentre + 0.5, kCentre + 0.5); // the centre pixel's middle

// Arm slides: 134 x 41, pivot at (20, 20) inside the slide.
constexpr int kSlideW = 134;
constexpr int kSlideH = 41;
const QPoint kPivot(20, 20);
const QPoint kSlideA(0, 406);
const QPoint kSlideB(140, 406);

// The picture sheet right of the base.
const QPoint kSheet(406, 4);
constexpr int kCell = 22;

constexpr int kImageW = 406 + 2 * 3 * kCell + 8;
constexpr int kImageH = 406 + kSlideH + 4;

const QColor kInk(27, 42, 65);
const QColor kAmber(240, 140, 30);
const QColor kAmberDark(122, 61, 0);
const QColor kBlue(47, 143, 224);
const QColor kBlueDark(14, 72, 128);

const QString kSlideAColors = QStringLiteral("f08c1e, e02020, 20a040, 1b2a41, ffffff");
const QString kSlideBColors = QStringLiteral("2f8fe0, c030c0, e0b000, 1b2a41, ffffff");

const QRect kTextBox(138, 234, 125, 26);
constexpr int kFontSize = 19;

QColor alpha(QColor c, int a)
{
    c.setAlpha(a);
    return c;
}

QPointF polar(double radius, double degrees)
{
    const double t = degrees * std::numbers::pi / 180.0;
    return kC + QPointF(std::cos(t), std::sin(t)) * radius;
}

void drawBase(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    // Rim, scale band and a clearer middle, each replacing what lies below so
    // the body keeps exactly the alpha chosen for it.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setBrush(alpha(kInk, 235));
    p.drawEllipse(kC, 199.5, 199.5);
    p.setBrush(QColor(248, 250, 253, 215));
    p.drawEllipse(kC, 197.0, 197.0);
    p.setBrush(QColor(238, 243, 249, 165));
    p.drawEllipse(kC, 148.0, 148.0);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(alpha(kInk, 120), 1.0));
    p.drawEllipse(kC, 148.0, 148.0);

    // Guide rays every 45 degrees through the clear middle.
    p.setPen(QPen(alpha(kInk, 55), 1.0));
    for (int d = 0; d < 360; d += 45)
        p.drawLine(polar(22, d), polar(147, d));
    // A light ring where the renderer draws the arc.
    p.setPen(QPen(alpha(kInk, 40), 1.0));
    p.drawEllipse(kC, 44.0, 44.0);

    // The scale: every degree, longer every 5 and 10.
    for (int d = 0; d < 360; ++d) {
        const bool ten = d % 10 == 0;
        const bool five = d % 5 == 0;
        const double length = ten ? 17.0 : five ? 11.0 : 7.0;
        p.setPen(QPen(alpha(kInk, ten ? 255 : five ? 235 : 185), ten ? 1.15 : 1.0, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(polar(197.0, d), polar(197.0 - length, d));
    }
    // Small notches on the inner ring mark the eighths.
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(kInk, 200));
    for (int d = 0; d < 360; d += 45)
        p.drawEllipse(polar(148.0, d), 2.0, 2.0);

    // The numbers. Each keeps clear of the tick that points at it by what
    // the number reaches along that tick's ray, so that a wide one near the
    // horizontal (180 above all) does not run into its tick and read as
    // negative.
    for (int d = 0; d < 360; d += 10) {
        const bool major = d % 90 == 0;
        const QString text = QString::number(d);
        const double height = major ? 10.0 : 9.0;
        const double t = d * std::numbers::pi / 180.0;
        const double reach = StrokeTextWidth(text, height) / 2.0 * std::abs(std::cos(t))
            + height / 2.0 * std::abs(std::sin(t));
        const double radius = std::min(165.5, 197.0 - 17.0 - 5.5 - reach);
        DrawStrokeText(p, text, polar(radius, d), height, major ? 1.7 : 1.3, kInk);
    }

    // The centre mark: four short hairlines and the centre pixel itself,
    // inside a fine ring, all exactly on the centre pixel.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRect(kCentre, kCentre, 1, 1);
    p.drawRect(kCentre + 3, kCentre, 12, 1);
    p.drawRect(kCentre - 14, kCentre, 12, 1);
    p.drawRect(kCentre, kCentre + 3, 1, 12);
    p.drawRect(kCentre, kCentre - 14, 1, 12);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(alpha(kInk, 200), 1.0));
    p.drawEllipse(kC, 6.0, 6.0);

    // A plate under the measurement text.
    p.setPen(QPen(alpha(kInk, 90), 1.0));
    p.setBrush(QColor(255, 255, 255, 225));
    p.drawRoundedRect(QRectF(kTextBox).adjusted(-2.5, -2.5, 2.5, 2.5), 6, 6);
}

void drawSlide(QPainter& p, QPoint origin, bool armA)
{
    const QColor body = armA ? QColor(246, 166, 70, 218) : QColor(86, 164, 232, 218);
    const QColor dark = armA ? kAmberDark : kBlueDark;
    p.save();
    p.translate(origin);
    p.setRenderHint(QPainter::Antialiasing, true);

    const QPointF pivot(kPivot.x() + 0.5, kPivot.y() + 0.5);
    QPainterPath outline;
    if (armA) {
        // Round end about the pivot.
        QPainterPath end;
        end.addEllipse(pivot, 20.0, 20.0);
        QPainterPath bar;
        bar.addRoundedRect(QRectF(pivot.x(), 0.5, kSlideW - 1 - pivot.x(), kSlideH - 1), 6, 6);
        outline = end.united(bar);
    } else {
        // Pointed end whose tip lies on the arm's line.
        outline.moveTo(0.5, pivot.y());
        outline.lineTo(18.0, 0.5);
        outline.lineTo(kSlideW - 6.5, 0.5);
        outline.quadTo(kSlideW - 0.5, 0.5, kSlideW - 0.5, 6.5);
        outline.lineTo(kSlideW - 0.5, kSlideH - 6.5);
        outline.quadTo(kSlideW - 0.5, kSlideH - 0.5, kSlideW - 6.5, kSlideH - 0.5);
        outline.lineTo(18.0, kSlideH - 0.5);
        outline.closeSubpath();
    }
    p.setPen(QPen(dark, 1.0));
    p.setBrush(body);
    p.drawPath(outline);

    // A see-through window round the pivot, so what is measured stays visible.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 36));
    p.drawEllipse(pivot, 9.0, 9.0);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(dark, 1.3));
    p.drawEllipse(pivot, 9.6, 9.6);

    // Crosshair on the pivot pixel.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(dark);
    p.drawRect(kPivot.x() - 12, kPivot.y(), 25, 1);
    p.drawRect(kPivot.x(), kPivot.y() - 12, 1, 25);
    // The arm's line continues under the buttons.
    p.setBrush(alpha(dark, 150));
    p.drawRect(50, kPivot.y(), kSlideW - 54, 1);
    p.setRenderHint(QPainter::Antialiasing, true);

    DrawStrokeText(p, armA ? QStringLiteral("A") : QStringLiteral("B"), QPointF(40.5, 20.5), 13.0, 2.0, dark);
    p.restore();
}

TButtonTheme baseTheme()
{
    TButtonTheme t;
    t.round = true;
    t.fill[0] = QColor(255, 255, 255, 230);
    t.frame[0] = alpha(kInk, 150);
    t.ink[0] = kInk;
    t.fill[1] = QColor(222, 240, 255, 255);
    t.frame[1] = kBlue;
    t.frameWidth[1] = 1.6;
    t.ink[1] = QColor(10, 20, 40);
    t.fill[2] = kInk;
    t.frame[2] = kInk;
    t.ink[2] = QColor(255, 255, 255);
    t.penWidth = 1.7;
    return t;
}

TButtonTheme armTheme(bool armA)
{
    const QColor dark = armA ? kAmberDark : kBlueDark;
    TButtonTheme t;
    t.cornerRadius = 4.0;
    t.fill[0] = armA ? QColor(255, 236, 210, 235) : QColor(220, 236, 252, 235);
    t.frame[0] = alpha(dark, 170);
    t.ink[0] = dark;
    t.fill[1] = QColor(255, 255, 255, 255);
    t.frame[1] = dark;
    t.frameWidth[1] = 1.6;
    t.ink[1] = armA ? QColor(70, 32, 0) : QColor(5, 40, 80);
    t.fill[2] = dark;
    t.frame[2] = dark;
    t.ink[2] = QColor(255, 255, 255);
    t.penWidth = 1.55;
    return t;
}

void setSwatch(TButtonTheme& t, const QString& list, const QColor& frame)
{
    const QStringList colours = list.split(QStringLiteral(", "));
    for (int i = 0; i < 4; ++i)
        t.swatch[i] = ColorFromHex(colours[i]);
    t.swatchFrame = frame;
}

std::vector<TControlArt> layoutControls()
{
    std::vector<TControlArt> controls;
    const auto base = [&](TSkinControl c, int x, int y) {
        controls.push_back({c, SymbolOf(c), 0, QRect(x, y, 20, 20), {}});
    };
    // Arm buttons in two rows either side of the arm's line: the upper row
    // turns or moves anticlockwise and inwards, the lower one clockwise and
    // outwards, so each pair reads the way it acts when the arm points right.
    const QPoint slideAtZero = QPoint(kCentre, kCentre) - kPivot;
    const auto arm = [&](TSkinControl c, int attachment, int column, bool lower) {
        const QPoint at = slideAtZero + QPoint(52 + column * 19, lower ? 21 : 2);
        controls.push_back({c, SymbolOf(c), attachment, QRect(at, QSize(18, 18)), {}});
    };

    base(TSkinControl::CloseRect, 281, 103);
    base(TSkinControl::ColorSlideARect, 167, 268);
    base(TSkinControl::ColorSlideBRect, 214, 268);
    base(TSkinControl::MenuRect, 100, 103);
    for (int a = 1; a <= 2; ++a) {
        const bool isA = a == 1;
        arm(isA ? TSkinControl::FlipARect : TSkinControl::FlipBRect, a, 0, true);
        arm(isA ? TSkinControl::FlipMinusARect : TSkinControl::FlipMinusBRect, a, 0, false);
        arm(isA ? TSkinControl::AngleARect : TSkinControl::AngleBRect, a, 1, true);
        arm(isA ? TSkinControl::AngleMinusARect : TSkinControl::AngleMinusBRect, a, 1, false);
        arm(isA ? TSkinControl::LeftARect : TSkinControl::LeftBRect, a, 2, false);
        arm(isA ? TSkinControl::RightARect : TSkinControl::RightBRect, a, 2, true);
        arm(isA ? TSkinControl::InARect : TSkinControl::InBRect, a, 3, false);
        arm(isA ? TSkinControl::OutARect : TSkinControl::OutBRect, a, 3, true);
    }
    base(TSkinControl::MoveLeftRect, 169, 108);
    base(TSkinControl::MoveUpRect, 191, 86);
    base(TSkinControl::MoveRightRect, 213, 108);
    base(TSkinControl::MoveDownRect, 191, 130);

    AssignPictures(controls, kSheet, kCell, 12, 6,
                   [](const TControlArt& c) { return c.attachment == 0 ? QSize(20, 20) : QSize(18, 18); });
    return controls;
}

} // namespace

TSkinArt MakeDefaultSkin()
{
    TSkinArt art;
    art.folder = QStringLiteral("default");
    art.descriptorName = QStringLiteral("default.ini");
    art.imageName = QStringLiteral("default.png");

    const std::vector<TControlArt> controls = layoutControls();
    const auto draw = [&](QPainter& p) {
        drawBase(p);
        drawSlide(p, kSlideA, true);
        drawSlide(p, kSlideB, false);
        const TButtonTheme themeBase = baseTheme();
        TButtonTheme themeA = armTheme(true);
        TButtonTheme themeB = armTheme(false);
        for (const TControlArt& c : controls) {
            TButtonTheme theme = c.attachment == 1 ? themeA : c.attachment == 2 ? themeB : themeBase;
            if (c.symbol == TSymbol::SwatchA) setSwatch(theme, kSlideAColors, kAmber);
            if (c.symbol == TSymbol::SwatchB) setSwatch(theme, kSlideBColors, kBlue);
            for (int look = 0; look < 3; ++look)
                DrawButton(p, c.picture[look], TLook(look), theme, c.symbol);
        }
    };
    art.image = DrawAtScale(QSize(kImageW, kImageH), 1, draw).convertToFormat(QImage::Format_ARGB32);
    art.image2xName = QStringLiteral("default@2x.png");
    art.image2x = DrawAtScale(QSize(kImageW, kImageH), 2, draw).convertToFormat(QImage::Format_ARGB32);

    IniFile& ini = art.descriptor;
    const QString general = QStringLiteral("一般");
    ini.WriteString(general, QStringLiteral("名称"), QStringLiteral("标准圆盘"));
    ini.WriteString(general, QStringLiteral("作者"), QStringLiteral("Gyrolan 开发组"));
    ini.WriteString(
        general, QStringLiteral("描述"),
        QStringLiteral("半透明全圆量角器: 每 1 度一个刻度, 顺时针标注, 0 度在右侧. A 臂为橙色圆头, B 臂为蓝色尖头."));
    ini.WriteString(general, QStringLiteral("联系"), QString());
    ini.WriteString(general, QStringLiteral("网站"), QString());
    ini.WriteInteger(general, QStringLiteral("版本"), 1);
    ini.WriteInteger(general, QStringLiteral("GyrolanVersion"), 4);

    const QString main = QStringLiteral("Main");
    ini.WriteString(main, QStringLiteral("BleedColor"), HexText(kInk));
    ini.WriteString(main, QStringLiteral("ButtonBleedColor"), HexText(kInk));
    ini.WriteString(main, QStringLiteral("SlideAColors"), kSlideAColors);
    ini.WriteString(main, QStringLiteral("SlideBColors"), kSlideBColors);
    ini.WriteString(main, QStringLiteral("FontFace"), QStringLiteral("DejaVu Sans"));
    ini.WriteInteger(main, QStringLiteral("FontSize"), kFontSize);
    ini.WriteInteger(main, QStringLiteral("FontBold"), 1);
    ini.WriteInteger(main, QStringLiteral("FontItalic"), 0);
    ini.WriteString(main, QStringLiteral("FontColor"), HexText(kInk));
    ini.WriteString(main, QStringLiteral("FontColorBack"), QStringLiteral("ffffff"));

    const QString h = QStringLiteral("Horizontal");
    ini.WriteString(h, QStringLiteral("Image"), art.imageName);
    ini.WriteString(h, QStringLiteral("Image2x"), art.image2xName);
    ini.WriteString(h, QStringLiteral("BaseRect"), RectText(QRect(0, 0, kBaseSize, kBaseSize)));
    // Bars start just clear of the centre mark and stop at the pivot window.
    ini.WriteInteger(h, QStringLiteral("BaseEdge"), kPivot.x() + 4);
    ini.WriteString(h, QStringLiteral("SlideRect"), RectText(QRect(kSlideA, QSize(kSlideW, kSlideH))));
    ini.WriteString(h, QStringLiteral("SlideBRect"), RectText(QRect(kSlideB, QSize(kSlideW, kSlideH))));
    ini.WriteInteger(h, QStringLiteral("SlideEdge"), kPivot.x() - 10);
    ini.WriteInteger(h, QStringLiteral("CurveEdge"), 44);
    ini.WriteString(h, QStringLiteral("BaseCenter"), QStringLiteral("%1, %2").arg(kCentre).arg(kCentre));
    ini.WriteString(h, QStringLiteral("SlideCenter"),
                    QStringLiteral("%1, %2").arg(kSlideA.x() + kPivot.x()).arg(kSlideA.y() + kPivot.y()));
    ini.WriteString(h, QStringLiteral("SizeRect"), PlacementText(kTextBox, 0));
    WriteControls(ini, controls);
    return art;
}
