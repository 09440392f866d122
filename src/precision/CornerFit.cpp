#include "precision/CornerFit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180.0;

// The detection looks for edges this far around the centre: far enough to
// tell an edge from a texture's streak, near enough to stay cheap.
constexpr int kDetectRadius = 170;
// Edges are followed and fitted at most this far from the vertex.
constexpr double kLongestEdge = 300;
// Directions of the detection: half a degree apart.
constexpr int kDirections = 360;
// A pixel's gradient votes for the directions this many steps either side
// of its own: noise turns the gradient of a faint edge by a degree or two.
constexpr int kDirectionSpread = 4;
// Grey levels per pixel a gradient needs to vote or to count as an edge.
constexpr double kMinGradient = 6.0;
// The detection passes on at most this many lines.
constexpr std::size_t kMostLines = 8;
// At most this many crossings of detected lines are examined.
constexpr std::size_t kMostCrossings = 8;
// The detected lines cross up to this much further from the centre than
// the fitted edges do: their directions are only known to a degree or so.
constexpr double kCrossingSlack = 12.0;
// Two edges closer in direction than this make no corner.
constexpr double kLeastCornerAngle = 5 * kRadPerDeg;
// Following an edge, a gap longer than this ends it.
constexpr int kLongestGap = 24;
// An edge must be seen along this share of its length.
constexpr double kLeastShareSeen = 0.6;
// How far the refinement may turn and move a followed edge: following
// finds its direction to a tenth of a degree or so, and the crossing of the
// detected lines may lie on one border of a thin line.
constexpr double kRefineAngle = 1.0;
constexpr double kRefineOffset = 5.0;
// The borders of the widest thin line taken for one lie this far apart, and
// a little more.
constexpr double kWidestLine = 3.5;
// Room around the edges for the pixels the fit reads beside them.
constexpr int kAreaRoom = 24;

float Luma(QRgb p)
{
    return 0.299f * float(qRed(p)) + 0.587f * float(qGreen(p)) + 0.114f * float(qBlue(p));
}

// Grey levels of the picture at desktop positions.
class TGrey {
public:
    explicit TGrey(const TDesktopPicture& picture) : m_picture(picture) { }

    bool Inside(int x, int y) const
    {
        const int i = x - m_picture.Origin.x();
        const int j = y - m_picture.Origin.y();
        return i >= 0 && j >= 0 && i < m_picture.Image.width() && j < m_picture.Image.height();
    }
    float At(int x, int y) const
    {
        const auto* row = reinterpret_cast<const QRgb*>(m_picture.Image.constScanLine(y - m_picture.Origin.y()));
        return Luma(row[x - m_picture.Origin.x()]);
    }
    // The Sobel gradient in grey levels per pixel; false at the picture's border.
    bool Gradient(int x, int y, double& gx, double& gy) const
    {
        if (!Inside(x - 1, y - 1) || !Inside(x + 1, y + 1)) return false;
        const float a = At(x - 1, y - 1), b = At(x, y - 1), c = At(x + 1, y - 1);
        const float d = At(x - 1, y), f = At(x + 1, y);
        const float g = At(x - 1, y + 1), h = At(x, y + 1), i = At(x + 1, y + 1);
        gx = double((c + 2 * f + i) - (a + 2 * d + g)) / 8.0;
        gy = double((g + 2 * h + i) - (a + 2 * b + c)) / 8.0;
        return true;
    }

private:
    const TDesktopPicture& m_picture;
};

// A straight line: the points p with (p - centre) . (cos Normal, sin Normal) = Rho.
struct TLine {
    double Normal = 0; // radians, 0..pi
    double Rho = 0;
    double Votes = 0;
};

// The lines passing near the centre, found by a Hough transform of the
// gradients around it: each pixel of a clear gradient votes for the lines
// through it across its gradient.
std::vector<TLine> DetectLines(const TGrey& grey, QPointF centre, double reach, double minLength)
{
    const int rhoMax = int(std::ceil(reach)) + 3;
    const int rhoBins = 2 * rhoMax + 1;
    const double step = std::numbers::pi / kDirections;
    std::vector<double> cosOf(kDirections), sinOf(kDirections);
    for (int k = 0; k < kDirections; ++k) {
        cosOf[std::size_t(k)] = std::cos(k * step);
        sinOf[std::size_t(k)] = std::sin(k * step);
    }
    std::vector<float> votes(std::size_t(kDirections) * std::size_t(rhoBins), 0.0f);
    const int cx = int(std::lround(centre.x()));
    const int cy = int(std::lround(centre.y()));
    // The grey levels of the square around the disc, read once.
    const int side = 2 * kDetectRadius + 3;
    const int left = cx - kDetectRadius - 1;
    const int top = cy - kDetectRadius - 1;
    std::vector<float> luma(std::size_t(side) * std::size_t(side), 0.0f);
    std::vector<char> known(luma.size(), 0);
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            if (grey.Inside(left + i, top + j)) {
                luma[std::size_t(j) * std::size_t(side) + std::size_t(i)] = grey.At(left + i, top + j);
                known[std::size_t(j) * std::size_t(side) + std::size_t(i)] = 1;
            }
    const double least = kMinGradient * kMinGradient;
    for (int j = 1; j < side - 1; ++j) {
        const double dy = top + j - centre.y();
        const float* up = &luma[std::size_t(j - 1) * std::size_t(side)];
        const float* mid = up + side;
        const float* down = mid + side;
        const char* knownUp = &known[std::size_t(j - 1) * std::size_t(side)];
        const char* knownDown = knownUp + 2 * side;
        for (int i = 1; i < side - 1; ++i) {
            const double dx = left + i - centre.x();
            if (dx * dx + dy * dy > double(kDetectRadius) * kDetectRadius) continue;
            if (!knownUp[i - 1] || !knownDown[i + 1]) continue;
            const double gx = double((up[i + 1] + 2 * mid[i + 1] + down[i + 1]) - (up[i - 1] + 2 * mid[i - 1] + down[i - 1])) / 8.0;
            const double gy = double((down[i - 1] + 2 * down[i] + down[i + 1]) - (up[i - 1] + 2 * up[i] + up[i + 1])) / 8.0;
            if (gx * gx + gy * gy < least) continue;
            double direction = std::atan2(gy, gx);
            if (direction < 0) direction += std::numbers::pi;
            const int k0 = int(std::lround(direction / step));
            for (int dk = -kDirectionSpread; dk <= kDirectionSpread; ++dk) {
                const int k = ((k0 + dk) % kDirections + kDirections) % kDirections;
                const double rho = dx * cosOf[std::size_t(k)] + dy * sinOf[std::size_t(k)];
                const long r = std::lround(rho) + rhoMax;
                if (r < 0 || r >= rhoBins) continue;
                votes[std::size_t(k) * std::size_t(rhoBins) + std::size_t(r)] += 1.0f;
            }
        }
    }
    // Past half a turn a line's normal turns back and its distance changes sign.
    const auto vote = [&](int k, int r) -> double {
        if (k < 0 || k >= kDirections) {
            k = (k % kDirections + kDirections) % kDirections;
            r = rhoBins - 1 - r;
        }
        if (r < 0 || r >= rhoBins) return 0;
        return votes[std::size_t(k) * std::size_t(rhoBins) + std::size_t(r)];
    };
    // Both borders of a thin line and a blurred border spread over
    // neighbouring distances: the score sums them.
    const auto score = [&](int k, int r) {
        double sum = 0;
        for (int dk = -1; dk <= 1; ++dk)
            for (int dr = -1; dr <= 1; ++dr)
                sum += vote(k + dk, r + dr);
        return sum;
    };
    std::vector<double> scores(votes.size());
    for (int k = 0; k < kDirections; ++k)
        for (int r = 0; r < rhoBins; ++r)
            scores[std::size_t(k) * std::size_t(rhoBins) + std::size_t(r)] = score(k, r);
    const auto scoreAt = [&](int k, int r) -> double {
        if (k < 0 || k >= kDirections) {
            k = (k % kDirections + kDirections) % kDirections;
            r = rhoBins - 1 - r;
        }
        if (r < 0 || r >= rhoBins) return 0;
        return scores[std::size_t(k) * std::size_t(rhoBins) + std::size_t(r)];
    };
    std::vector<TLine> peaks;
    // An edge leaves about two votes per pixel of its length: one half of
    // the shortest taken is a generous bound.
    const double leastVotes = minLength;
    for (int k = 0; k < kDirections; ++k)
        for (int r = 0; r < rhoBins; ++r) {
            const double s = scoreAt(k, r);
            if (s < leastVotes) continue;
            bool peak = true;
            for (int dk = -2; dk <= 2 && peak; ++dk)
                for (int dr = -2; dr <= 2 && peak; ++dr) {
                    if (dk == 0 && dr == 0) continue;
                    const double u = scoreAt(k + dk, r + dr);
                    // Ties go to the first of equal neighbours.
                    if (u > s || (u == s && (dk < 0 || (dk == 0 && dr < 0)))) peak = false;
                }
            if (peak) peaks.push_back({k * step, double(r - rhoMax), s});
        }
    std::sort(peaks.begin(), peaks.end(), [](const TLine& a, const TLine& b) { return a.Votes > b.Votes; });
    // Peaks close beside a stronger one are its echoes (the other border of
    // a thin line, a texture's shoulder).
    std::vector<TLine> lines;
    for (const TLine& p : peaks) {
        const bool echo = std::any_of(lines.begin(), lines.end(), [&](const TLine& l) {
            double turn = std::abs(p.Normal - l.Normal);
            double apart = std::abs(p.Rho - l.Rho);
            if (turn > std::numbers::pi / 2) {
                turn = std::numbers::pi - turn;
                apart = std::abs(p.Rho + l.Rho);
            }
            return turn < 3 * kRadPerDeg && apart < 5;
        });
        if (!echo) lines.push_back(p);
        if (lines.size() == kMostLines) break;
    }
    return lines;
}

// Where two lines (relative to centre) cross; false when they are too close
// to parallel to make a corner.
bool Crossing(const TLine& a, const TLine& b, QPointF& at)
{
    const double det = std::sin(b.Normal - a.Normal);
    if (std::abs(det) < std::sin(kLeastCornerAngle)) return false;
    at = QPointF((a.Rho * std::sin(b.Normal) - b.Rho * std::sin(a.Normal)) / det,
                 (b.Rho * std::cos(a.Normal) - a.Rho * std::cos(b.Normal)) / det);
    return true;
}

// An edge followed outwards from the vertex.
struct TFollowed {
    double Length = 0; // 0: not seen along enough of it
    double Angle = 0; // its direction, degrees
};

// Follows the edge from vertex in direction u (the line's normal is n):
// every pixel step along it, where the gradients across it lie within three
// pixels of where the edge is expected, the expectation being the straight
// line through what was seen so far. It ends at the last pixel
// seen before a gap longer than kLongestGap; it is not seen when that is
// along less than kLeastShareSeen of its length.
TFollowed FollowEdge(const TGrey& grey, QPointF vertex, QPointF u, QPointF n, double from)
{
    int seen = 0;
    double last = from;
    const double least = kMinGradient * kMinGradient;
    // Least squares of across = a + b * along over the pixels seen.
    double sw = 0, ss = 0, sa = 0, sss = 0, ssa = 0;
    double a = 0, b = 0;
    for (double s = from; s <= kLongestEdge && s - last <= kLongestGap; s += 1) {
        const double expected = a + b * s;
        const double middle = std::round(expected);
        const QPointF p = vertex + s * u + middle * n;
        // Where the gradients across the edge lie, weighted by their size:
        // both borders of a thin line count, and its middle comes out.
        double weight = 0, moment = 0;
        for (int k = -3; k <= 3; ++k) {
            const QPointF q = p + double(k) * n;
            double gx = 0, gy = 0;
            if (!grey.Gradient(int(std::lround(q.x())), int(std::lround(q.y())), gx, gy)) continue;
            const double g2 = gx * gx + gy * gy;
            if (g2 < least) continue;
            // Across the edge: the gradient lies along the normal.
            const double along = gx * u.x() + gy * u.y();
            if (along * along >= 0.1 * g2) continue;
            const double g = std::sqrt(g2);
            weight += g;
            moment += g * k;
        }
        if (weight == 0) continue;
        const double bestAt = middle + moment / weight;
        ++seen;
        last = s;
        sw += 1;
        ss += s;
        sa += bestAt;
        sss += s * s;
        ssa += s * bestAt;
        const double det = sw * sss - ss * ss;
        // A direction only once the pixels seen span some length.
        if (sw >= 12 && det > 0) {
            b = std::clamp((sw * ssa - ss * sa) / det, -0.1, 0.1);
            a = (sa - b * ss) / sw;
        } else {
            a = sa / sw;
        }
    }
    TFollowed followed;
    if (last - from < 1 || double(seen) < kLeastShareSeen * (last - from + 1)) return followed;
    followed.Length = last;
    const QPointF d = u + b * n;
    followed.Angle = std::atan2(d.y(), d.x()) / kRadPerDeg;
    return followed;
}

struct TRay {
    int Line = 0;
    double Angle = 0; // degrees
    QPointF Through; // desktop point on the fitted edge
    double Length = 0;
    double Nearest = 0; // the fit looked at it from this far from the vertex
    double Offset = 0; // how far the fitted edge passed from where the fit started
};

// The crossing of the fitted edges, each as fitted along its line's longer ray.
bool CornerVertex(const std::vector<TRay>& rays, QPointF& vertex);

double Turn(double a, double b)
{
    return std::abs(std::remainder(a - b, 360.0));
}

// The crossing of the edges of two rays (desktop coordinates).
bool RaysCross(const TRay& a, const TRay& b, QPointF& at)
{
    const double ta = a.Angle * kRadPerDeg;
    const double tb = b.Angle * kRadPerDeg;
    const QPointF da(std::cos(ta), std::sin(ta));
    const QPointF db(std::cos(tb), std::sin(tb));
    const double det = da.x() * db.y() - da.y() * db.x();
    if (std::abs(det) < 1e-9) return false;
    const QPointF w = b.Through - a.Through;
    const double s = (w.x() * db.y() - w.y() * db.x()) / det;
    at = a.Through + s * da;
    return true;
}

bool CornerVertex(const std::vector<TRay>& rays, QPointF& vertex)
{
    const TRay* longest[2] = {nullptr, nullptr};
    for (const TRay& ray : rays)
        if (!longest[ray.Line] || ray.Length > longest[ray.Line]->Length) longest[ray.Line] = &ray;
    return longest[0] && longest[1] && RaysCross(*longest[0], *longest[1], vertex);
}

struct TCorner {
    QPointF Vertex;
    std::vector<TRay> Rays;
};

} // namespace

std::optional<TFittedCorner> FitCorner(const TDesktopPicture& picture, QPointF centre, double angleA, double angleB,
                                       const TCornerFitLimits& limits)
{
    if (picture.Image.isNull() || !std::isfinite(centre.x()) || !std::isfinite(centre.y())
        || !std::isfinite(angleA) || !std::isfinite(angleB) || std::abs(centre.x()) > 1e7
        || std::abs(centre.y()) > 1e7)
        return std::nullopt;
    const QImage image = picture.Image.format() == QImage::Format_RGB32
            || picture.Image.format() == QImage::Format_ARGB32
        ? picture.Image
        : picture.Image.convertToFormat(QImage::Format_RGB32);
    const TDesktopPicture pic{image, picture.Origin};
    const TGrey grey(pic);

    const std::vector<TLine> lines = DetectLines(grey, centre, limits.MaxVertexDistance, limits.MinEdgeLength);
    struct TCrossing {
        int I = 0, J = 0;
        QPointF At;
    };
    std::vector<TCrossing> crossings;
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            QPointF at;
            if (!Crossing(lines[i], lines[j], at)) continue;
            if (std::hypot(at.x(), at.y()) > limits.MaxVertexDistance + kCrossingSlack) continue;
            crossings.push_back({int(i), int(j), at});
        }
    // The crossings of the clearest lines first: a texture's or a line's
    // faint echoes cross near the centre as well.
    const auto weakerOf = [&](const TCrossing& c) {
        return std::min(lines[std::size_t(c.I)].Votes, lines[std::size_t(c.J)].Votes);
    };
    std::stable_sort(crossings.begin(), crossings.end(),
                     [&](const TCrossing& a, const TCrossing& b) { return weakerOf(a) > weakerOf(b); });
    if (crossings.size() > kMostCrossings) crossings.resize(kMostCrossings);

    std::optional<TCorner> best;
    for (const TCrossing& c : crossings) {
        const QPointF vertex = centre + c.At;
        // Near the vertex of a narrow corner the two edges run within a few
        // pixels of each other: there neither is looked for.
        const auto crowded = [](double sine) { return std::min(80.0, 3.0 + 9.0 / sine); };
        const double sine = std::abs(std::sin(lines[std::size_t(c.J)].Normal - lines[std::size_t(c.I)].Normal));
        struct TSeen {
            int Side = 0;
            QPointF U;
            double Length = 0;
            double Angle = 0;
        };
        std::vector<TSeen> seen;
        for (int side = 0; side < 2; ++side) {
            const TLine& line = lines[std::size_t(side == 0 ? c.I : c.J)];
            const QPointF n(std::cos(line.Normal), std::sin(line.Normal));
            for (int way : {1, -1}) {
                const QPointF u(-way * n.y(), way * n.x());
                const TFollowed followed = FollowEdge(grey, vertex, u, n, crowded(sine));
                if (followed.Length >= limits.MinEdgeLength) seen.push_back({side, u, followed.Length, followed.Angle});
            }
        }
        const auto onSide = [&](int side) {
            return std::any_of(seen.begin(), seen.end(), [&](const TSeen& r) { return r.Side == side; });
        };
        if (!onSide(0) || !onSide(1)) continue;
        TCorner corner;
        bool both[2] = {false, false};
        for (const TSeen& r : seen) {
            // Only an edge less than a right angle away crowds this one; the
            // stations near the vertex tell the most about where it lies.
            double nearest = 10.0;
            for (const TSeen& other : seen) {
                const double cosine = r.U.x() * other.U.x() + r.U.y() * other.U.y();
                if (other.Side != r.Side && cosine > 0)
                    nearest = std::max(nearest, crowded(std::sqrt(std::max(1e-6, 1 - cosine * cosine))));
            }
            TEdgeFitLimits edgeLimits;
            edgeLimits.MaxAngleDegrees = kRefineAngle;
            edgeLimits.MaxOffsetPixels = kRefineOffset;
            edgeLimits.NearestStation = nearest;
            const std::optional<TFittedEdge> edge = FitEdgeUnderArm(pic, {vertex, r.Angle, r.Length}, edgeLimits);
            if (!edge) continue;
            corner.Rays.push_back(
                {r.Side, edge->AngleDegrees, edge->Through, r.Length, nearest, edge->OffsetFromCentre});
            both[r.Side] = true;
        }
        if (!both[0] || !both[1]) continue;
        if (!CornerVertex(corner.Rays, corner.Vertex)) continue;
        if (std::hypot(corner.Vertex.x() - centre.x(), corner.Vertex.y() - centre.y()) > limits.MaxVertexDistance)
            continue;
        const auto distance = [&](const TCorner& k) {
            return std::hypot(k.Vertex.x() - centre.x(), k.Vertex.y() - centre.y());
        };
        if (!best || distance(corner) < distance(*best)) best = corner;
    }
    if (!best) return std::nullopt;
    // The crossing of the detected lines may have been a few pixels off,
    // enough for a fit to settle on one border of a thin line while the
    // other lay out of its reach: fitted once more from the vertex found,
    // both borders lie right beside it.
    for (TRay& ray : best->Rays) {
        if (std::abs(ray.Offset) + kWidestLine < kRefineOffset) continue;
        TEdgeFitLimits again;
        again.MaxAngleDegrees = 0.3;
        again.MaxOffsetPixels = 3.0;
        again.NearestStation = ray.Nearest;
        const std::optional<TFittedEdge> edge = FitEdgeUnderArm(pic, {best->Vertex, ray.Angle, ray.Length}, again);
        if (!edge) continue;
        ray.Angle = edge->AngleDegrees;
        ray.Through = edge->Through;
    }
    QPointF vertex;
    if (CornerVertex(best->Rays, vertex)
        && std::hypot(vertex.x() - centre.x(), vertex.y() - centre.y()) <= limits.MaxVertexDistance)
        best->Vertex = vertex;

    // Arm A takes the ray nearest its direction, arm B the nearest of the
    // other edge's rays.
    const auto nearestRay = [&](double angle, int line) {
        const TRay* r = nullptr;
        for (const TRay& ray : best->Rays)
            if ((line < 0 || ray.Line == line) && (!r || Turn(ray.Angle, angle) < Turn(r->Angle, angle))) r = &ray;
        return *r;
    };
    const TRay a = nearestRay(angleA, -1);
    const TRay b = nearestRay(angleB, 1 - a.Line);
    TFittedCorner fitted;
    fitted.Vertex = best->Vertex;
    fitted.AngleA = angleA + std::remainder(a.Angle - angleA, 360.0);
    fitted.AngleB = angleB + std::remainder(b.Angle - angleB, 360.0);
    fitted.LengthA = a.Length;
    fitted.LengthB = b.Length;
    return fitted;
}

QRect CornerFitArea(QPointF centre, const TCornerFitLimits& limits)
{
    if (!std::isfinite(centre.x()) || !std::isfinite(centre.y())) return {};
    const double reach = limits.MaxVertexDistance + kLongestEdge + kAreaRoom;
    const double limit = 1 << 24;
    const auto clampInt = [&](double v) { return int(std::clamp(v, -limit, limit)); };
    return QRect(QPoint(clampInt(std::floor(centre.x() - reach)), clampInt(std::floor(centre.y() - reach))),
                 QPoint(clampInt(std::ceil(centre.x() + reach)), clampInt(std::ceil(centre.y() + reach))));
}
