/*
 * Draws numbers, the letters A and B, and button symbols as stroked line work rather than from a
 * font. Each character is a list of polylines in a cell 5 units wide and 8 high, scaled so that 8
 * units equal the requested height, and all of a string's strokes go into one path stroked with
 * round caps. StrokeTextWidth and DrawStrokeText share the same advances and gap, so a width
 * measured for placement matches what is drawn. DrawSymbol centres an 18-unit design box on the
 * given rectangle and hands off to small helpers for arrow heads, straight arrows, arc arrows,
 * wedges and solid arrows, each of which draws with the pen already set unless it saves and sets
 * its own.
 */
#include "Glyphs.h"

#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using TStroke = std::vector<QPointF>;
using TGlyph = std::vector<TStroke>;

// Half-turn about the cell's middle (2.5, 4): (x, y) becomes (5 − x, 8 − y), so (4.7, 0.9) maps to
// (0.3, 7.1).
TStroke turned(const TStroke& s)
{
    TStroke out;
    for (const QPointF& p : s)
        out.push_back(QPointF(5.0 - p.x(), 8.0 - p.y()));
    return out;
}

// One unbroken stroke: the upper hook, the down stroke, then the lower loop; nine is this stroke
// turned.
const TStroke kSix = {{4.7, 0.9}, {3.7, 0.0}, {1.6, 0.0}, {0.4, 1.0}, {0.0, 2.6}, {0.0, 6.3},
                      {0.4, 7.3}, {1.4, 8.0}, {3.6, 8.0}, {4.6, 7.3}, {5.0, 6.3}, {5.0, 5.0},
                      {4.6, 4.0}, {3.6, 3.4}, {1.4, 3.4}, {0.4, 4.0}, {0.0, 5.0}};

// Coordinates are in the 5 × 8 cell with y growing downwards; each inner list is one pen stroke.
// Characters without a case get no strokes but still take an advance when laid out.
TGlyph glyphOf(QChar c)
{
    switch (c.unicode()) {
    case '0':
        // Closed by repeating the first point, since paths are built only from moveTo and lineTo.
        return {{{1.4, 0.0},
                 {3.6, 0.0},
                 {4.6, 0.7},
                 {5.0, 2.0},
                 {5.0, 6.0},
                 {4.6, 7.3},
                 {3.6, 8.0},
                 {1.4, 8.0},
                 {0.4, 7.3},
                 {0.0, 6.0},
                 {0.0, 2.0},
                 {0.4, 0.7},
                 {1.4, 0.0}}};
    case '1': return {{{1.0, 1.7}, {3.0, 0.0}, {3.0, 8.0}}};
    case '2':
        return {{{0.1, 1.6},
                 {0.6, 0.6},
                 {1.6, 0.0},
                 {3.5, 0.0},
                 {4.5, 0.6},
                 {4.9, 1.6},
                 {4.9, 2.6},
                 {4.4, 3.7},
                 {0.0, 8.0},
                 {5.0, 8.0}}};
    case '3':
        return {{{0.3, 0.0},
                 {4.8, 0.0},
                 {2.0, 3.3},
                 {3.4, 3.3},
                 {4.5, 3.9},
                 {5.0, 5.0},
                 {5.0, 6.4},
                 {4.5, 7.4},
                 {3.4, 8.0},
                 {1.5, 8.0},
                 {0.5, 7.5},
                 {0.0, 6.7}}};
    // A single stroke: up the stem, down the diagonal, then out along the crossbar.
    case '4': return {{{3.8, 8.0}, {3.8, 0.0}, {0.0, 5.6}, {5.0, 5.6}}};
    case '5':
        return {{{4.7, 0.0},
                 {0.8, 0.0},
                 {0.4, 3.7},
                 {1.4, 3.2},
                 {3.4, 3.2},
                 {4.5, 3.8},
                 {5.0, 5.0},
                 {5.0, 6.4},
                 {4.5, 7.4},
                 {3.4, 8.0},
                 {1.5, 8.0},
                 {0.5, 7.5},
                 {0.0, 6.7}}};
    case '6': return {kSix};
    case '7': return {{{0.0, 0.0}, {5.0, 0.0}, {1.7, 8.0}}};
    case '8':
        // Starts and ends at the waist (2.5, 3.6), going round the upper loop and then the lower
        // one without lifting the pen.
        return {{{2.5, 3.6},
                 {1.1, 3.6},
                 {0.4, 3.0},
                 {0.3, 1.0},
                 {1.1, 0.0},
                 {3.9, 0.0},
                 {4.7, 1.0},
                 {4.6, 3.0},
                 {3.9, 3.6},
                 {2.5, 3.6},
                 {1.0, 3.6},
                 {0.0, 4.6},
                 {0.0, 7.0},
                 {1.0, 8.0},
                 {4.0, 8.0},
                 {5.0, 7.0},
                 {5.0, 4.6},
                 {4.0, 3.6},
                 {2.5, 3.6}}};
    case '9': return {turned(kSix)};
    // Two strokes: the peak and the crossbar.
    case 'A': return {{{0.0, 8.0}, {2.5, 0.0}, {5.0, 8.0}}, {{0.85, 5.3}, {4.15, 5.3}}};
    case 'B':
        return {{{0.0, 3.8},
                 {3.3, 3.8},
                 {4.4, 3.2},
                 {4.7, 2.0},
                 {4.4, 0.7},
                 {3.3, 0.0},
                 {0.0, 0.0},
                 {0.0, 8.0},
                 {3.5, 8.0},
                 {4.6, 7.4},
                 {5.0, 6.0},
                 {4.6, 4.5},
                 {3.5, 3.8}}};
    default: return {};
    }
}

// The one takes 4 units instead of 5, so numbers with a one do not show a wide hole.
double advanceOf(QChar c)
{
    return c == u'1' ? 4.0 : 5.0;
}
constexpr double kGap = 1.9;

} // namespace

// Adds each character's advance plus a gap after every character except the last, then scales by
// height / 8. For example, "180" at height 10 gives (4 + 5 + 5 + 2 × 1.9) × 1.25 = 22.25; an empty
// string gives 0.
double StrokeTextWidth(const QString& text, double height)
{
    const double unit = height / 8.0;
    double w = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        w += advanceOf(text[i]) + (i + 1 < text.size() ? kGap : 0.0);
    return w * unit;
}

void DrawStrokeText(QPainter& painter, const QString& text, QPointF centre, double height, double penWidth,
                    const QColor& color)
{
    const double unit = height / 8.0;
    const double width = StrokeTextWidth(text, height);
    // Starts at the left edge of the measured width and the top of the cell, so the text is
    // centred on centre in both directions.
    double x = centre.x() - width / 2.0;
    const double y = centre.y() - height / 2.0;
    QPainterPath path;
    for (const QChar c : text) {
        // The one is drawn in its own narrower cell, shifted to sit centred.
        const double shift = c == u'1' ? -0.6 : 0.0;
        // Every stroke opens its own subpath, so separate strokes are never joined by a line.
        for (const TStroke& stroke : glyphOf(c)) {
            for (std::size_t i = 0; i < stroke.size(); ++i) {
                const QPointF p(x + (stroke[i].x() + shift) * unit, y + stroke[i].y() * unit);
                if (i == 0)
                    path.moveTo(p);
                else
                    path.lineTo(p);
            }
        }
        // Uses the same advance and gap as StrokeTextWidth, keeping the drawn text exactly as wide
        // as measured.
        x += (advanceOf(c) + kGap) * unit;
    }
    // The caller's pen, brush and hints are put back afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.restore();
}

namespace {

// An arrow head at tip, pointing along direction (radians, screen convention).
void head(QPainter& p, QPointF tip, double direction, double size, const QColor& ink)
{
    const double back = size;
    const double half = size * 0.62;
    const QPointF d(std::cos(direction), std::sin(direction));
    // n is d turned a quarter; the base corners lie size back along d and 0.62 × size either side
    // of the line.
    const QPointF n(-d.y(), d.x());
    const QPolygonF tri({tip, tip - d * back + n * half, tip - d * back - n * half});
    p.save();
    p.setPen(QPen(ink, 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink);
    p.drawPolygon(tri);
    p.restore();
}

// A straight arrow from a to b with its head at b.
void arrow(QPainter& p, QPointF a, QPointF b, double headSize, const QColor& ink)
{
    // The line itself uses the caller's pen; only the head sets its own.
    const double dir = std::atan2(b.y() - a.y(), b.x() - a.x());
    const QPointF d(std::cos(dir), std::sin(dir));
    // The shaft stops 0.8 × headSize short of b, so its round cap stays inside the filled head.
    p.drawLine(a, b - d * (headSize * 0.8));
    head(p, b, dir, headSize, ink);
}

// An arc about c from start to start + sweep (degrees, clockwise on screen),
// with a head at its end.
void arcArrow(QPainter& p, QPointF c, double r, double startDeg, double sweepDeg, double headSize, const QColor& ink)
{
    const double k = std::numbers::pi / 180.0;
    // Leave room for the head so the stroke does not poke through its tip.
    const double trim = headSize * 0.7 / r / k;
    // Shortens the stroke by headSize × 0.7 of arc length, converted to degrees, towards the
    // start. For RotateCw (r 5.2, head 4) this is 2.8 / 5.2 rad ≈ 30.9°, so the stroke runs from
    // 150° to about 389°, while the tip stays at 420°.
    const double endDeg = startDeg + sweepDeg - (sweepDeg > 0 ? trim : -trim);
    QPainterPath path;
    const int steps = 24;
    // The arc is a 24-segment polyline in the caller's pen.
    for (int i = 0; i <= steps; ++i) {
        const double t = (startDeg + (endDeg - startDeg) * i / steps) * k;
        const QPointF q = c + QPointF(std::cos(t), std::sin(t)) * r;
        if (i == 0)
            path.moveTo(q);
        else
            path.lineTo(q);
    }
    p.drawPath(path);
    const double te = (startDeg + sweepDeg) * k;
    const QPointF tip = c + QPointF(std::cos(te), std::sin(te)) * r;
    // With y pointing down, increasing angles run clockwise, so the direction of travel is the
    // radius turned +90° for a positive sweep and −90° for a negative one.
    const double tangent = te + (sweepDeg > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2);
    // Aim the head a little inwards so it follows the curve rather than its tangent.
    const double aim = tangent + (sweepDeg > 0 ? 1 : -1) * headSize * 0.45 / r;
    head(p, tip, aim, headSize, ink);
}

void solidArrow(QPainter& p, double dirDeg, const TSymbolStyle& st)
{
    // Designed pointing right, then turned.
    p.save();
    // Qt's rotate turns clockwise on screen, so 90 points down and 270 up.
    p.rotate(dirDeg);
    p.setPen(QPen(st.ink, st.penWidth * 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(-5.2, 0), QPointF(0.5, 0));
    p.setPen(QPen(st.ink, 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(st.ink);
    p.drawPolygon(QPolygonF({QPointF(5.6, 0), QPointF(-0.4, -4.6), QPointF(-0.4, 4.6)}));
    p.restore();
}

// A 45 degree wedge with an arrow from one ray to the other; mirrored for the
// way back.
void wedge(QPainter& p, bool clockwise, const TSymbolStyle& st)
{
    // A 45 degree sector whose rim carries the arrow: the way the arm turns
    // until it meets the next mark.
    const double m = clockwise ? 1.0 : -1.0;
    const double r = 11.0;
    // m mirrors the figure top to bottom; the vertex sits at the lower left for clockwise and at
    // the upper left for anticlockwise.
    const QPointF v(-6.5, 4.6 * m);
    p.setPen(QPen(st.ink, st.penWidth * 0.85, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(v, v + QPointF(r - 1.0, 0));
    p.drawLine(v, v + QPointF(std::sqrt(0.5), -m * std::sqrt(0.5)) * r);
    // The arc runs from the slanted ray towards the horizontal one, in either direction. With
    // radius 11 against a 10-unit ray, the head lands one unit beyond the ray's end.
    arcArrow(p, v, r, -45.0 * m, 45.0 * m, 3.8, st.ink);
}

} // namespace

void DrawSymbol(QPainter& p, TSymbol symbol, const QRectF& box, const TSymbolStyle& st)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(box.center());
    // The symbols are designed in an 18 × 18 box about the origin, so an 18-pixel button draws
    // them at scale 1 and a 20-pixel one at about 1.11.
    const double scale = std::min(box.width(), box.height()) / 18.0;
    p.scale(scale, scale);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(st.ink, st.penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (symbol) {
    case TSymbol::Close:
        p.setPen(QPen(st.ink, st.penWidth * 1.25, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(-4.3, -4.3), QPointF(4.3, 4.3));
        p.drawLine(QPointF(-4.3, 4.3), QPointF(4.3, -4.3));
        break;
    case TSymbol::SwatchA:
    case TSymbol::SwatchB: {
        // A 2 × 2 grid of 5.5-unit squares, filled from swatch[0] at the top left to swatch[3] at
        // the bottom right, framed in swatchFrame.
        const QRectF r(-5.5, -5.5, 11, 11);
        p.setPen(Qt::NoPen);
        p.setBrush(st.swatch[0]);
        p.drawRect(QRectF(-5.5, -5.5, 5.5, 5.5));
        p.setBrush(st.swatch[1]);
        p.drawRect(QRectF(0, -5.5, 5.5, 5.5));
        p.setBrush(st.swatch[2]);
        p.drawRect(QRectF(-5.5, 0, 5.5, 5.5));
        p.setBrush(st.swatch[3]);
        p.drawRect(QRectF(0, 0, 5.5, 5.5));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(st.swatchFrame, 1.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawRect(r);
        break;
    }
    case TSymbol::Menu:
        p.setPen(QPen(st.ink, st.penWidth * 1.1, Qt::SolidLine, Qt::RoundCap));
        for (double y : {-4.0, 0.0, 4.0})
            p.drawLine(QPointF(-5.0, y), QPointF(5.0, y));
        break;
    case TSymbol::Next45: wedge(p, true, st); break;
    case TSymbol::Prev45: wedge(p, false, st); break;
    // Both start 30° from the vertical on the lower side and turn three quarters round, mirror
    // images of each other.
    case TSymbol::RotateCw: arcArrow(p, QPointF(0, 0), 5.2, 150.0, 270.0, 4.0, st.ink); break;
    case TSymbol::RotateCcw: arcArrow(p, QPointF(0, 0), 5.2, 210.0, -270.0, 4.0, st.ink); break;
    case TSymbol::SlideIn: arrow(p, QPointF(6.0, 0), QPointF(-6.5, 0), 5.0, st.ink); break;
    case TSymbol::SlideOut: arrow(p, QPointF(-6.0, 0), QPointF(6.5, 0), 5.0, st.ink); break;
    // Two arrows point in at a central bar; Longer below uses the same bar with arrows pointing
    // out.
    case TSymbol::Shorter:
        p.drawLine(QPointF(0, -5.5), QPointF(0, 5.5));
        arrow(p, QPointF(-7.0, 0), QPointF(-1.6, 0), 3.8, st.ink);
        arrow(p, QPointF(7.0, 0), QPointF(1.6, 0), 3.8, st.ink);
        break;
    case TSymbol::Longer:
        p.drawLine(QPointF(0, -5.5), QPointF(0, 5.5));
        arrow(p, QPointF(1.8, 0), QPointF(7.4, 0), 3.8, st.ink);
        arrow(p, QPointF(-1.8, 0), QPointF(-7.4, 0), 3.8, st.ink);
        break;
    case TSymbol::MoveLeft: solidArrow(p, 180, st); break;
    case TSymbol::MoveUp: solidArrow(p, 270, st); break;
    case TSymbol::MoveRight: solidArrow(p, 0, st); break;
    case TSymbol::MoveDown: solidArrow(p, 90, st); break;
    }
    p.restore();
}
