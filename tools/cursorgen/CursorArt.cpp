/*
 * Paints every cursor of the program as square ARGB32 frames and lays them out for inspection.
 * MakeCursors pairs a body (open hand, closed hand, plain or pressed arrow) with an optional
 * overlay, mostly a white badge disc carrying a blue symbol. frame paints body then overlay into a
 * transparent image; still makes a one-frame cursor and loop makes one frame per overlay, all
 * sharing body and hotspot. MakeContactSheet shows each cursor on a light and a dark ground, at
 * actual size and enlarged with its hotspot marked. Coordinates are cursor pixels with y growing
 * downwards.
 */
#include "CursorArt.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>

#include <cmath>
#include <functional>

namespace {

// Dark outline around a light body reads on any desktop; the badges' blue
// marks them as "what the key adds" without competing with the hand.
const QColor kInk(0x1a, 0x1a, 0x1a);
const QColor kPaper(0xff, 0xff, 0xff);
// Fill of the arrow while the button is held, and the light core of the click rays.
const QColor kPressed(0xc8, 0xdc, 0xff);
const QColor kAccent(0x1a, 0x5c, 0xd6);

constexpr double kPi = 3.14159265358979323846;

// The palm stays put across all hand cursors, so changing a modifier key
// swaps the badge without the hand jumping under the pointer.
const QPoint kHandHotspot(12, 16);
// The arrow's tip is drawn half a pixel past this point, in the middle of the hotspot pixel.
const QPoint kArrowHotspot(8, 7);
const QPointF kBadgeCentre(24.5, 24.5);
// With this radius the disc spans 17.6 to 31.4 on both axes.
constexpr double kBadgeRadius = 6.9;

// Unpainted pixels keep alpha 0, which dib in AniWriter turns into set AND-mask bits.
QImage blank()
{
    QImage image(kCursorSide, kCursorSide, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// The stroker turns the segment into a closed region of the given width with round ends;
// simplified merges its overlapping subpaths into one outline.
QPainterPath capsule(QPointF a, QPointF b, double width)
{
    QPainterPath line(a);
    line.lineTo(b);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    return stroker.createStroke(line).simplified();
}

// Pieces are outlined first and filled afterwards, so where pieces overlap
// the fill hides inner outlines, and where they only touch (fingers) a thin
// dark seam stays between them.
void drawPieces(QPainter& p, const std::vector<QPainterPath>& pieces, const QColor& fill)
{
    p.setBrush(Qt::NoBrush);
    // The 2-pixel pen is centred on each edge, so once the fill covers the inner half, a 1-pixel
    // outline remains outside the piece.
    p.setPen(QPen(kInk, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QPainterPath& piece : pieces)
        p.drawPath(piece);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    for (const QPainterPath& piece : pieces)
        p.drawPath(piece);
}

// Drawn after the fills, so the thin line stays on top of them.
void seam(QPainter& p, QPointF a, QPointF b)
{
    p.setPen(QPen(kInk, 1.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
}

void drawOpenHand(QPainter& p)
{
    QPainterPath palm;
    // The fingers start at y 14, inside the palm, so the palm's fill hides their lower outlines.
    palm.addRoundedRect(QRectF(6.5, 12.5, 13.0, 12.0), 3.5, 3.5);
    drawPieces(p,
               {
                   capsule({8.6, 14.0}, {7.9, 5.6}, 3.3), // index
                   capsule({12.0, 14.0}, {11.8, 3.6}, 3.3), // middle
                   capsule({15.4, 14.0}, {15.7, 4.8}, 3.3), // ring
                   capsule({18.2, 15.0}, {19.2, 8.2}, 3.0), // little
                   capsule({8.5, 20.5}, {3.4, 14.2}, 3.4), // thumb
                   palm,
               },
               kPaper);
}

void drawClosedHand(QPainter& p)
{
    QPainterPath palm;
    // The finger capsules are short stubs above the palm, reading as curled knuckles.
    palm.addRoundedRect(QRectF(6.0, 11.0, 14.0, 13.5), 4.0, 4.0);
    drawPieces(p,
               {
                   capsule({8.4, 12.5}, {8.4, 9.4}, 3.3),
                   capsule({11.8, 12.5}, {11.8, 8.8}, 3.3),
                   capsule({15.2, 12.5}, {15.2, 9.0}, 3.3),
                   capsule({18.4, 13.0}, {18.4, 10.4}, 3.0),
                   palm,
               },
               kPaper);
    // The thumb lies over the folded fingers, so it gets its own outline.
    drawPieces(p, {capsule({5.8, 15.2}, {10.6, 18.0}, 3.3)}, kPaper);
    // Folded fingers show as short seams under the knuckles.
    seam(p, {10.1, 11.3}, {10.1, 13.6});
    seam(p, {13.5, 11.3}, {13.5, 13.8});
    seam(p, {16.8, 11.5}, {16.8, 13.8});
}

QPainterPath arrowOutline()
{
    // Each point of rest is an offset from the tip: the left edge runs 19 down, then the path
    // notches in and out to form the tail.
    const QPointF tip(kArrowHotspot.x() + 0.5, kArrowHotspot.y() + 0.5);
    QPainterPath path(tip);
    const QPointF rest[] = {{0, 19}, {4.4, 14.9}, {7.6, 21.9}, {10.6, 20.5}, {7.5, 13.7}, {13.3, 13.7}};
    for (const QPointF& d : rest)
        path.lineTo(tip + d);
    path.closeSubpath();
    return path;
}

void drawArrow(QPainter& p, const QColor& fill)
{
    drawPieces(p, {arrowOutline()}, fill);
}

// Short strokes around the arrow's tip, as if it struck the control.
void drawClickRays(QPainter& p, double inner, double outer)
{
    const QPointF tip(kArrowHotspot.x() + 0.5, kArrowHotspot.y() + 0.5);
    // In y-down coordinates 180 is left, 225 up-left and 270 straight up, so the rays fan out on
    // the side away from the arrow's body.
    for (double degrees : {180.0, 225.0, 270.0}) {
        const double a = degrees * kPi / 180.0;
        const QPointF dir(std::cos(a), std::sin(a));
        // The wide dark stroke and the narrow light one on the same segment give each ray an
        // outline.
        p.setPen(QPen(kInk, 3.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(tip + dir * inner, tip + dir * outer);
        p.setPen(QPen(kPressed, 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(tip + dir * inner, tip + dir * outer);
    }
}

// ---- badges --------------------------------------------------------------------

void drawBadgeDisc(QPainter& p)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawEllipse(kBadgeCentre, kBadgeRadius, kBadgeRadius);
}

QPen accentPen(double width = 1.6)
{
    return QPen(kAccent, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A filled arrowhead whose point is at tip, pointing along angle (radians).
void arrowHead(QPainter& p, QPointF tip, double angle, double length = 3.0, double halfWidth = 2.2)
{
    // side is dir turned a quarter turn; at angle 0 the base corners sit 3 behind the tip and 2.2
    // above and below it.
    const QPointF dir(std::cos(angle), std::sin(angle));
    const QPointF side(-dir.y(), dir.x());
    const QPointF back = tip - dir * length;
    QPainterPath head(tip);
    head.lineTo(back + side * halfWidth);
    head.lineTo(back - side * halfWidth);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawPath(head);
}

void drawPlus(QPainter& p)
{
    const QPointF c = kBadgeCentre;
    // Flat caps keep each arm ending exactly at 4.2 from the centre.
    p.setPen(QPen(kAccent, 2.2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(c + QPointF(-4.2, 0), c + QPointF(4.2, 0));
    p.drawLine(c + QPointF(0, -4.2), c + QPointF(0, 4.2));
}

void drawExtend(QPainter& p, double reach)
{
    const QPointF c = kBadgeCentre;
    p.setPen(accentPen());
    // The shaft stops 2 short of each point, inside the arrowhead, so its round cap stays hidden;
    // with reach 4.4 it runs from -2.4 to 2.4.
    p.drawLine(c + QPointF(-reach + 2.0, 0), c + QPointF(reach - 2.0, 0));
    arrowHead(p, c + QPointF(reach, 0), 0.0);
    arrowHead(p, c + QPointF(-reach, 0), kPi);
}

void drawRotate(QPainter& p, double turnDegrees)
{
    const QPointF c = kBadgeCentre;
    const double r = 3.4;
    // save and restore keep the translate and rotate from reaching later drawing.
    p.save();
    p.translate(c);
    p.rotate(turnDegrees);
    p.setPen(accentPen(1.6));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles anticlockwise in sixteenths of a degree.
    p.drawArc(QRectF(-r, -r, 2 * r, 2 * r), 90 * 16, 250 * 16);
    // The head sits at the open end and points on, clockwise.
    const double end = (90.0 + 250.0) * kPi / 180.0;
    // The arc ends at 340 degrees in y-up angles, so y is negated for the y-down canvas; the head
    // is then nudged and tilted so it carries on from that end.
    const QPointF at(r * std::cos(end), -r * std::sin(end));
    arrowHead(p, at + QPointF(1.2, 0.9), std::atan2(0.9, 1.2) + 0.25, 3.2, 2.3);
    p.restore();
}

void drawMove(QPainter& p)
{
    const QPointF c = kBadgeCentre;
    const double reach = 5.0;
    p.setPen(accentPen(1.4));
    p.drawLine(c + QPointF(-reach + 2, 0), c + QPointF(reach - 2, 0));
    p.drawLine(c + QPointF(0, -reach + 2), c + QPointF(0, reach - 2));
    for (int k = 0; k < 4; ++k) {
        // k = 0 to 3 gives right, down, left and up in y-down coordinates.
        const double a = k * kPi / 2;
        arrowHead(p, c + QPointF(std::cos(a), std::sin(a)) * reach, a, 2.6, 2.0);
    }
}

void drawRelative(QPainter& p)
{
    // The vertex is moved left and down from the centre so both rays fit inside the disc.
    const QPointF vertex = kBadgeCentre + QPointF(-4.0, 2.8);
    const double rayLength = 8.4;
    const double open = 50.0 * kPi / 180.0;
    p.setPen(accentPen(1.5));
    p.setBrush(Qt::NoBrush);
    p.drawLine(vertex, vertex + QPointF(rayLength, 0));
    // The second ray rises 50 degrees; its y is negated because y grows downwards, and the arc
    // below sweeps the same 50 degrees between the rays.
    p.drawLine(vertex, vertex + QPointF(std::cos(open), -std::sin(open)) * rayLength);
    p.setPen(accentPen(1.1));
    const double r = 4.6;
    p.drawArc(QRectF(vertex.x() - r, vertex.y() - r, 2 * r, 2 * r), 0, 50 * 16);
}

void drawLink(QPainter& p)
{
    const QPointF c = kBadgeCentre;
    p.save();
    p.translate(c);
    // Turning by -45 puts the two overlapping rounded links on a diagonal.
    p.rotate(-45);
    p.setBrush(Qt::NoBrush);
    p.setPen(accentPen(1.4));
    p.drawRoundedRect(QRectF(-5.6, -1.9, 6.6, 3.8), 1.9, 1.9);
    p.drawRoundedRect(QRectF(-1.0, -1.9, 6.6, 3.8), 1.9, 1.9);
    p.restore();
}

// ---- assembling ------------------------------------------------------------------

using TDraw = std::function<void(QPainter&)>;

TAniFrameOut frame(const TDraw& body, const TDraw& overlay, QPoint hotspot)
{
    QImage image = blank();
    QPainter p(&image);
    // Every cursor shape is drawn with antialiasing, so its edges get partial alpha.
    p.setRenderHint(QPainter::Antialiasing, true);
    body(p);
    // An empty overlay, as none in MakeCursors, leaves only the body.
    if (overlay) overlay(p);
    // Painting ends before the image is returned, so the copy holds every stroke.
    p.end();
    return {image, hotspot};
}

TDraw badged(const TDraw& symbol)
{
    // The disc is drawn before the symbol, so the symbol sits on it; symbol is captured by value
    // so the returned function keeps its own copy.
    return [symbol](QPainter& p) {
        drawBadgeDisc(p);
        symbol(p);
    };
}

TDraw both(const TDraw& first, const TDraw& second)
{
    return [first, second](QPainter& p) {
        first(p);
        second(p);
    };
}

TCursorArt still(const char* name, const TDraw& body, const TDraw& overlay, QPoint hotspot)
{
    // A single frame never changes, so its rate is never used.
    return {QString::fromLatin1(name), {frame(body, overlay, hotspot)}, 60};
}

TCursorArt loop(const char* name, const TDraw& body, const std::vector<TDraw>& overlays, QPoint hotspot, int jiffies)
{
    // The frame count equals the number of overlays, and all frames share one body and hotspot.
    TCursorArt art{QString::fromLatin1(name), {}, jiffies};
    for (const TDraw& overlay : overlays)
        art.frames.push_back(frame(body, overlay, hotspot));
    return art;
}

} // namespace

std::vector<TCursorArt> MakeCursors()
{
    const TDraw hand = drawOpenHand;
    const TDraw grab = drawClosedHand;
    const TDraw pointer = [](QPainter& p) { drawArrow(p, kPaper); };
    const TDraw down = [](QPainter& p) { drawArrow(p, kPressed); };
    const TDraw none;
    // The arrows of the extend badge breathe outwards; the rotate badge turns.
    const std::vector<TDraw> extend = {badged([](QPainter& p) { drawExtend(p, 4.4); }),
                                       badged([](QPainter& p) { drawExtend(p, 5.2); })};
    std::vector<TDraw> rotate;
    for (int k = 0; k < 4; ++k)
        rotate.push_back(badged([k](QPainter& p) { drawRotate(p, 90.0 * k); }));
    const TDraw plus = badged(drawPlus);
    // The strokes at the tip spring out and back while the button is held.
    const TDraw rays1 = [](QPainter& p) { drawClickRays(p, 3.4, 5.6); };
    const TDraw rays2 = [](QPainter& p) { drawClickRays(p, 4.2, 6.8); };

    std::vector<TCursorArt> all;
    all.push_back(still("hand.ani", hand, none, kHandHotspot));
    all.push_back(still("grab.ani", grab, none, kHandHotspot));
    all.push_back(still("pointer.ani", pointer, none, kArrowHotspot));
    // The pressed arrow alternates between the two ray lengths.
    all.push_back(loop("down.ani", down, {rays1, rays2}, kArrowHotspot, 12));
    all.push_back(loop("handExtend.ani", hand, extend, kHandHotspot, 20));
    all.push_back(loop("grabExtend.ani", grab, extend, kHandHotspot, 20));
    all.push_back(loop("handRotate.ani", hand, rotate, kHandHotspot, 15));
    all.push_back(loop("grabRotate.ani", grab, rotate, kHandHotspot, 15));
    all.push_back(still("handMove.ani", hand, badged(drawMove), kHandHotspot));
    all.push_back(still("grabMove.ani", grab, badged(drawMove), kHandHotspot));
    all.push_back(still("handRelative.ani", hand, badged(drawRelative), kHandHotspot));
    all.push_back(still("grabRelative.ani", grab, badged(drawRelative), kHandHotspot));
    all.push_back(still("pointerPlus.ani", pointer, plus, kArrowHotspot));
    // Each frame draws the rays first and the plus badge over them.
    all.push_back(loop("downPlus.ani", down, {both(rays1, plus), both(rays2, plus)}, kArrowHotspot, 12));
    all.push_back(still("handLink.ani", hand, badged(drawLink), kHandHotspot));
    all.push_back(still("grabLink.ani", grab, badged(drawLink), kHandHotspot));
    return all;
}

QImage MakeContactSheet(const std::vector<TCursorArt>& cursors)
{
    constexpr int kZoom = 3;
    constexpr int kCell = kCursorSide * kZoom + 8;
    constexpr int kMaxFrames = 4;
    // Each half holds an actual-size copy, a 12 pixel gap and up to kMaxFrames enlarged cells; the
    // left half gets the light ground, the right the dark one.
    constexpr int kHalf = kCursorSide + 12 + kMaxFrames * kCell;
    const int rows = static_cast<int>(cursors.size());
    QImage sheet(2 * kHalf, rows * kCell, QImage::Format_ARGB32);
    QPainter p(&sheet);
    const QColor grounds[2] = {QColor(0xf2, 0xf2, 0xf2), QColor(0x2b, 0x2d, 0x33)};
    for (int side = 0; side < 2; ++side)
        p.fillRect(side * kHalf, 0, kHalf, sheet.height(), grounds[side]);
    for (int row = 0; row < rows; ++row) {
        const TCursorArt& art = cursors[static_cast<size_t>(row)];
        const int y = row * kCell + 4;
        for (int side = 0; side < 2; ++side) {
            const int x0 = side * kHalf + 6;
            // The actual-size first frame is centred vertically within the cell's height less its
            // 8 pixel margin.
            p.drawImage(x0, y + (kCell - 8 - kCursorSide) / 2, art.frames.front().image);
            // Frames beyond kMaxFrames are left out, since the cells would run into the next half.
            for (size_t f = 0; f < art.frames.size() && f < kMaxFrames; ++f) {
                const int x = x0 + kCursorSide + 6 + static_cast<int>(f) * kCell;
                // Qt's default fast scaling repeats pixels without smoothing, so each cursor pixel
                // shows as a crisp kZoom by kZoom square.
                const QImage big = art.frames[f].image.scaled(kCursorSide * kZoom, kCursorSide * kZoom);
                p.drawImage(x, y, big);
                // The hotspot, as a small red square in the enlarged picture.
                const QPoint h = art.frames[f].hotspot * kZoom + QPoint(x, y);
                p.fillRect(h.x(), h.y(), kZoom, kZoom, QColor(0xe0, 0x20, 0x20));
            }
        }
    }
    p.setPen(QColor(0x80, 0x80, 0x80));
    // Grey lines separate the rows on both halves.
    for (int row = 1; row < rows; ++row)
        p.drawLine(0, row * kCell, sheet.width(), row * kCell);
    return sheet;
}
