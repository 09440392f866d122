#include "precision/EdgeFit.h"

#include "precision/EdgeProfile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180.0;

// The detection sums the stations in at most this many blocks.
constexpr int kMaxBlocks = 96;
// Offset step of the detection, in pixels across the ray.
constexpr double kOffsetStep = 0.5;
// A detection peak must average at least this many grey levels of contrast
// along the arm before it is examined.
constexpr double kMinPeakScore = 5.0;
// A station sees the edge when it crosses at least this contrast.
constexpr double kMinStationContrast = 10.0;
// Two opposite borders at most this far apart are one thin line.
constexpr double kMaxLineWidth = 5.0;
// The two borders of a thin line are found at most this far apart in angle.
constexpr double kPairAngle = 0.5 * kRadPerDeg;
// Fits closer than this (in pixels) at a station see the same thing there.
constexpr double kSameEdge = 2.0;
// Room left around the pixels an edge can touch, for the prediction's error.
constexpr double kWindowRoom = 0.35;
// The least smear of the edge's model across a station.
constexpr double kLeastSmear = 0.3;
// The profile refinement looks at no more stations than this.
constexpr std::size_t kMostProfileStations = 300;
// The width of a line is judged on about this many stations.
constexpr std::size_t kWidthStations = 75;
// Pixels kept beyond the search range on both sides, for the plateaus.
constexpr int kMargin = 9;

float Luma(QRgb p)
{
    return 0.299f * float(qRed(p)) + 0.587f * float(qGreen(p)) + 0.114f * float(qBlue(p));
}

// The picture's grey levels along the arm, one "station" per desktop column
// (or row, for an arm nearer vertical than horizontal). Positions are written
// in the station frame: "along" runs with the stations, "across" along them.
class TBand {
public:
    struct TStation {
        double T = 0; // along offset from the centre
        int Lo = 0; // first across coordinate held
        int Count = 0; // samples held
        std::size_t First = 0;
    };

    bool Swap = false; // stations are rows
    double Ca = 0; // centre, along
    double Cc = 0; // centre, across
    int Dir = 1; // the arm runs this way along
    double M0 = 0; // the arm's slope across per along
    std::vector<TStation> Stations;

    bool has(const TStation& s, int lo, int hi) const { return lo >= s.Lo && hi < s.Lo + s.Count; }
    float at(const TStation& s, int across) const { return m_luma[s.First + std::size_t(across - s.Lo)]; }

    double MeanT() const
    {
        double sum = 0;
        for (const auto& s : Stations)
            sum += s.T;
        return sum / double(Stations.size());
    }

    void read(const TDesktopPicture& picture, double t0, double t1, double mLo, double mHi, double bMax)
    {
        const QImage& img = picture.Image;
        const int w = img.width();
        const int h = img.height();
        const int alongOrigin = Swap ? picture.Origin.y() : picture.Origin.x();
        const int acrossOrigin = Swap ? picture.Origin.x() : picture.Origin.y();
        const int alongSize = Swap ? h : w;
        const int acrossSize = Swap ? w : h;
        const long first = std::lround(Ca + t0);
        const long last = std::lround(Ca + t1);
        for (long p = first; Dir > 0 ? p <= last : p >= last; p += Dir) {
            const long ia = p - alongOrigin;
            if (ia < 0 || ia >= alongSize) continue;
            const double t = double(p) - Ca;
            const double lo = Cc + std::min(mLo * t, mHi * t) - bMax;
            const double hi = Cc + std::max(mLo * t, mHi * t) + bMax;
            const long from = std::max<long>(long(std::floor(lo)) - kMargin, acrossOrigin);
            const long to = std::min<long>(long(std::ceil(hi)) + kMargin, long(acrossOrigin) + acrossSize - 1);
            if (to - from < 2 * kMargin) continue;
            TStation s;
            s.T = t;
            s.Lo = int(from);
            s.Count = int(to - from + 1);
            s.First = m_luma.size();
            m_luma.resize(m_luma.size() + std::size_t(s.Count));
            float* out = m_luma.data() + s.First;
            if (Swap) {
                const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(int(ia)));
                for (long q = from; q <= to; ++q)
                    *out++ = Luma(row[q - acrossOrigin]);
            } else {
                for (long q = from; q <= to; ++q)
                    *out++ = Luma(reinterpret_cast<const QRgb*>(img.constScanLine(int(q - acrossOrigin)))[ia]);
            }
            Stations.push_back(s);
        }
    }

private:
    std::vector<float> m_luma;
};

// A line across = Cc + B + M * t in the station frame.
struct TLine {
    double M = 0;
    double B = 0;
};

// Weighted least squares of y = B + M t, with t taken about its mean so that
// long arms far from the centre keep their precision.
class TWeightedLineFit {
public:
    explicit TWeightedLineFit(double tMean) : m_tMean(tMean) {}

    void Add(double w, double t, double y)
    {
        t -= m_tMean;
        m_sw += w;
        m_st += w * t;
        m_sy += w * y;
        m_stt += w * t * t;
        m_sty += w * t * y;
    }

    // False, with line unchanged, when the points do not fix a direction.
    bool Solve(TLine& line) const
    {
        const double det = m_sw * m_stt - m_st * m_st;
        if (m_sw <= 0 || !(det > 1e-9 * m_sw * m_sw)) return false;
        const double m = (m_sw * m_sty - m_st * m_sy) / det;
        const double yMean = (m_sy - m * m_st) / m_sw;
        line.M = m;
        line.B = yMean - m * m_tMean;
        return true;
    }

private:
    double m_tMean;
    double m_sw = 0, m_st = 0, m_sy = 0, m_stt = 0, m_sty = 0;
};

// What the detection found: a border (Width 0) or a thin line between two
// opposite borders. Polarity +1: brighter towards larger across (a border)
// or brighter than its surroundings (a line).
struct TCandidate {
    TLine Line;
    int Polarity = 1;
    double Width = 0;
    double Score = 0;
};

struct TPeak {
    int J = 0;
    int K = 0;
    double Score = 0;
};

// Sums the across-gradient along every line of the allowed directions and
// offsets (a Hough transform restricted to lines near the arm). Stations are
// first summed in blocks, sheared along the arm, so the cost stays small for
// long arms.
class TDetector {
public:
    TDetector(const TBand& band, double phiLo, double phiHi, double bMax)
        : m_band(band)
    {
        m_slopeReach = std::max(std::abs(std::tan(phiHi) - band.M0), std::abs(std::tan(phiLo) - band.M0));
        const auto& st = band.Stations;
        const double span = std::max(std::abs(st.front().T), std::abs(st.back().T));
        const double sec2 = 1.0 + std::pow(std::tan(std::max(std::abs(phiLo), std::abs(phiHi))), 2);
        m_phiCount = std::clamp(int(std::ceil((phiHi - phiLo) * sec2 * span / 0.7)) + 1, 5, 1201);
        m_offsetCount = int(std::ceil(2 * bMax / kOffsetStep)) + 1;
        m_bMax = bMax;
        m_phiLo = phiLo;
        m_phiStep = (phiHi - phiLo) / (m_phiCount - 1);
        buildBlocks();
        vote();
    }

    std::vector<TPeak> peaks(std::size_t most) const
    {
        std::vector<TPeak> found;
        for (int j = 0; j < m_phiCount; ++j)
            for (int k = 0; k < m_offsetCount; ++k) {
                const double v = score(j, k);
                if (std::abs(v) < kMinPeakScore) continue;
                bool isPeak = true;
                for (int dj = -1; dj <= 1 && isPeak; ++dj)
                    for (int dk = -1; dk <= 1 && isPeak; ++dk) {
                        if (dj == 0 && dk == 0) continue;
                        const int jj = j + dj;
                        const int kk = k + dk;
                        if (jj < 0 || kk < 0 || jj >= m_phiCount || kk >= m_offsetCount) continue;
                        const double u = score(jj, kk);
                        // Ties go to the first of equal neighbours.
                        if (std::abs(u) > std::abs(v)
                            || (std::abs(u) == std::abs(v) && (jj * m_offsetCount + kk) < (j * m_offsetCount + k)))
                            isPeak = false;
                    }
                if (isPeak) found.push_back({j, k, v});
            }
        std::sort(found.begin(), found.end(),
                  [](const TPeak& a, const TPeak& b) { return std::abs(a.Score) > std::abs(b.Score); });
        if (found.size() > most) found.resize(most);
        return found;
    }

    TLine lineOf(const TPeak& p) const { return {std::tan(m_phiLo + p.J * m_phiStep), -m_bMax + p.K * kOffsetStep}; }
    double phiStep() const { return m_phiStep; }

private:
    struct TBlock {
        double T = 0;
        int Lo = 0;
        std::vector<float> Sum;
    };

    double score(int j, int k) const { return m_acc[std::size_t(j) * std::size_t(m_offsetCount) + std::size_t(k)]; }

    void buildBlocks()
    {
        const auto& st = m_band.Stations;
        const std::size_t n = st.size();
        const std::size_t per = (n + kMaxBlocks - 1) / kMaxBlocks;
        for (std::size_t i = 0; i < n; i += per) {
            const std::size_t end = std::min(n, i + per);
            TBlock b;
            b.T = 0.5 * (st[i].T + st[end - 1].T);
            // The block profile covers the whole search range around the
            // arm's position at the block's middle.
            const double middle = m_band.Cc + b.T * m_band.M0;
            const double reach = m_bMax + std::abs(b.T) * m_slopeReach + 2;
            b.Lo = int(std::floor(middle - reach));
            const int size = int(std::ceil(2 * reach)) + 2;
            b.Sum.assign(std::size_t(size), 0.0f);
            std::vector<int> count(std::size_t(size), 0);
            for (std::size_t s = i; s < end; ++s) {
                const int shift = int(std::lround(m_band.M0 * (st[s].T - b.T)));
                for (int q = 0; q < size; ++q) {
                    const int across = b.Lo + q + shift;
                    if (!m_band.has(st[s], across - 1, across + 1)) continue;
                    b.Sum[std::size_t(q)] += m_band.at(st[s], across + 1) - m_band.at(st[s], across - 1);
                    ++count[std::size_t(q)];
                }
            }
            for (int q = 0; q < size; ++q)
                if (count[std::size_t(q)] > 0) b.Sum[std::size_t(q)] /= float(count[std::size_t(q)]);
            m_blocks.push_back(std::move(b));
        }
    }

    void vote()
    {
        m_acc.assign(std::size_t(m_phiCount) * std::size_t(m_offsetCount), 0.0);
        const double norm = 1.0 / double(m_blocks.size());
        for (int j = 0; j < m_phiCount; ++j) {
            const double m = std::tan(m_phiLo + j * m_phiStep);
            double* row = &m_acc[std::size_t(j) * std::size_t(m_offsetCount)];
            for (const TBlock& b : m_blocks) {
                const double base = m_band.Cc + m * b.T - m_bMax - b.Lo;
                const int size = int(b.Sum.size());
                for (int k = 0; k < m_offsetCount; ++k) {
                    const double x = base + k * kOffsetStep;
                    const int i0 = int(std::floor(x));
                    if (i0 < 0 || i0 + 1 >= size) continue;
                    const double f = x - i0;
                    row[k] += (b.Sum[std::size_t(i0)] * (1 - f) + b.Sum[std::size_t(i0) + 1] * f) * norm;
                }
            }
        }
    }

    const TBand& m_band;
    int m_phiCount = 0;
    int m_offsetCount = 0;
    double m_phiLo = 0;
    double m_phiStep = 0;
    double m_bMax = 0;
    double m_slopeReach = 0;
    std::vector<TBlock> m_blocks;
    std::vector<double> m_acc;
};

// Where one station sees the candidate, to a fraction of a pixel, near the
// predicted across position q; false when it does not see it there.
bool MeasureStation(const TBand& band, const TBand::TStation& s, const TCandidate& c, double q, double m, double& at)
{
    // Only the pixels the edge can touch take part, with a little room for
    // the prediction's error: every pixel more lets in its noise. A window
    // that cuts the edge pulls the estimate towards q, which the repeated
    // fits bring onto the edge, where the cut is even on both sides.
    const double smear = 0.5 * (1 + std::abs(m));
    if (c.Width == 0) {
        // A border: the first moment of the step between the two plateaus,
        // e = lo + 1/2 + sum (B - I_k) / (B - A) over the pixels between.
        const int lo = int(std::ceil(q - smear - kWindowRoom)) - 1;
        const int hi = int(std::floor(q + smear + kWindowRoom)) + 1;
        if (!band.has(s, lo - 1, hi + 1)) return false;
        const double a = 0.5 * (band.at(s, lo - 1) + band.at(s, lo));
        const double b = 0.5 * (band.at(s, hi) + band.at(s, hi + 1));
        const double contrast = b - a;
        if (contrast * c.Polarity < kMinStationContrast) return false;
        double sum = 0;
        for (int k = lo + 1; k < hi; ++k)
            sum += (b - band.at(s, k)) / contrast;
        at = lo + 0.5 + sum;
        return true;
    }
    // A thin line: the centroid of its difference from the surroundings.
    const double half = 0.5 * c.Width * std::sqrt(1 + m * m) + smear;
    const int lo = int(std::ceil(q - half - kWindowRoom));
    const int hi = int(std::floor(q + half + kWindowRoom));
    if (!band.has(s, lo - 2, hi + 2)) return false;
    // The surroundings taken as a straight ramp between both sides, so that
    // a shaded or textured background does not pull the centroid.
    const double left = 0.5 * (band.at(s, lo - 2) + band.at(s, lo - 1));
    const double right = 0.5 * (band.at(s, hi + 1) + band.at(s, hi + 2));
    const double slope = (right - left) / (hi - lo + 3);
    double mass = 0;
    double moment = 0;
    for (int k = lo; k <= hi; ++k) {
        const double background = left + slope * (k - (lo - 1.5));
        const double v = c.Polarity * (band.at(s, k) - background);
        mass += v;
        moment += v * k;
    }
    if (mass < kMinStationContrast) return false;
    at = moment / mass;
    return true;
}

struct TRefined {
    TLine Line;
    double Support = 0;
    bool Ok = false;
};

// Iteratively reweighted least squares of the stations' sub-pixel positions,
// with Tukey's biweight so that stations seeing something else (texture, a
// crossing line, the end of the drawn line) stop counting.
TRefined Refine(const TBand& band, const TCandidate& start)
{
    TRefined r;
    TLine line = start.Line;
    const auto& st = band.Stations;
    const double tMean = band.MeanT();
    const double scales[] = {3.0, 2.0, 1.5, 1.0, 1.0, 1.0, 1.0};
    for (double scale : scales) {
        TWeightedLineFit fit(tMean);
        for (const auto& s : st) {
            const double q = band.Cc + line.B + line.M * s.T;
            double at = 0;
            if (!MeasureStation(band, s, start, q, line.M, at)) continue;
            const double res = at - q;
            if (std::abs(res) >= scale) continue;
            const double u = res / scale;
            fit.Add((1 - u * u) * (1 - u * u), s.T, at - band.Cc);
        }
        if (!fit.Solve(line)) return r;
    }
    int seen = 0;
    for (const auto& s : st) {
        const double q = band.Cc + line.B + line.M * s.T;
        double at = 0;
        if (MeasureStation(band, s, start, q, line.M, at) && std::abs(at - q) < 1.0) ++seen;
    }
    r.Line = line;
    r.Support = double(seen) / double(st.size());
    r.Ok = true;
    return r;
}

// Solves the small symmetric system a x = b by elimination with partial
// pivoting; false when it is singular. a is n x n, row-major.
template <int N> bool SolveSmall(double (&a)[N][N], double (&b)[N])
{
    for (int c = 0; c < N; ++c) {
        int p = c;
        for (int r = c + 1; r < N; ++r)
            if (std::abs(a[r][c]) > std::abs(a[p][c])) p = r;
        if (!(std::abs(a[p][c]) > 1e-12)) return false;
        if (p != c) {
            std::swap(a[p], a[c]);
            std::swap(b[p], b[c]);
        }
        for (int r = c + 1; r < N; ++r) {
            const double f = a[r][c] / a[c][c];
            for (int k = c; k < N; ++k)
                a[r][k] -= f * a[c][k];
            b[r] -= f * b[c];
        }
    }
    for (int c = N - 1; c >= 0; --c) {
        for (int k = c + 1; k < N; ++k)
            b[c] -= a[c][k] * b[k];
        b[c] /= a[c][c];
    }
    return true;
}

// What one station says about the edge near the predicted position q.
struct TStationModel {
    double Shift = 0; // the edge lies at q + Shift
    double ShiftInfo = 0; // information on Shift, per unit noise variance
    double Amplitude = 0; // the edge's contrast there
    double Rss = 0; // sum of squared residuals
    int Dof = 0;
    bool Ok = false;
};

// The grey levels of one station in a window around a position, and the
// least-squares fit of a straight background plus an amplitude times the
// edge's coverage placed at a given shift. The background takes shading and
// the slow part of a texture; the window reaches a little beyond the pixels
// the edge touches, for the background.
class TStationWindow {
public:
    static constexpr int kMost = 24;

    TStationWindow(const TBand& band, const TBand::TStation& s, const TEdgeProfile& profile, double q)
        : m_profile(profile)
        , m_curved(profile.Width() == 0)
    {
        const double reach = profile.Reach() + kShiftReach + (profile.Width() == 0 ? 3.0 : 2.0);
        const int lo = int(std::ceil(q - reach));
        const int hi = int(std::floor(q + reach));
        if (hi - lo + 1 > kMost || !band.has(s, lo, hi)) return;
        m_count = hi - lo + 1;
        for (int k = lo; k <= hi; ++k) {
            const int i = k - lo;
            m_x[i] = k - q;
            m_y[i] = band.at(s, k);
            m_s1 += m_x[i];
            m_s2 += m_x[i] * m_x[i];
            m_sy += m_y[i];
            m_sxy += m_x[i] * m_y[i];
            m_syy += m_y[i] * m_y[i];
            m_s3 += m_x[i] * m_x[i] * m_x[i];
            m_s4 += m_x[i] * m_x[i] * m_x[i] * m_x[i];
            m_sxxy += m_x[i] * m_x[i] * m_y[i];
        }
    }

    bool Ok() const { return m_count > 0; }
    int Count() const { return m_count; }

    // The residual sum of squares with the edge at shift d; amplitude
    // receives the fitted contrast.
    double Rss(double d, double* amplitude = nullptr) const
    {
        double sc = 0, sxc = 0, sxxc = 0, scc = 0, syc = 0;
        for (int i = 0; i < m_count; ++i) {
            const double c = m_profile.Cover(m_x[i] - d);
            sc += c;
            sxc += m_x[i] * c;
            sxxc += m_x[i] * m_x[i] * c;
            scc += c * c;
            syc += m_y[i] * c;
        }
        const double n = m_count;
        if (m_curved) {
            // A border's own coverage is even about it, like a texture's
            // bend: the background takes the bend as well.
            double a[4][4] = {
                {n, m_s1, m_s2, sc}, {m_s1, m_s2, m_s3, sxc}, {m_s2, m_s3, m_s4, sxxc}, {sc, sxc, sxxc, scc}};
            double b[4] = {m_sy, m_sxy, m_sxxy, syc};
            if (!SolveSmall(a, b)) return m_syy;
            if (amplitude) *amplitude = b[3];
            return std::max(0.0, m_syy - (b[0] * m_sy + b[1] * m_sxy + b[2] * m_sxxy + b[3] * syc));
        }
        double a[3][3] = {{n, m_s1, sc}, {m_s1, m_s2, sxc}, {sc, sxc, scc}};
        double b[3] = {m_sy, m_sxy, syc};
        if (!SolveSmall(a, b)) return m_syy;
        if (amplitude) *amplitude = b[2];
        return std::max(0.0, m_syy - (b[0] * m_sy + b[1] * m_sxy + b[2] * syc));
    }

    int Terms() const { return m_curved ? 4 : 3; }

    // What the edge's slope at shift d adds to the fit beyond the
    // background and the amplitude: the information on the shift for a
    // contrast of one grey level, per unit noise variance.
    double ShiftInfo(const TEdgeProfile& smooth, double d) const
    {
        double a[4][4] = {};
        for (int i = 0; i < m_count; ++i) {
            const double f[4] = {1.0, m_x[i], smooth.Cover(m_x[i] - d), smooth.Slope(m_x[i] - d)};
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    a[r][c] += f[r] * f[c];
        }
        double unit[4] = {0, 0, 0, 1};
        if (!SolveSmall(a, unit) || !(unit[3] > 0)) return 0;
        return 1 / unit[3];
    }

    // How far the edge may lie from the predicted position.
    static constexpr double kShiftReach = 1.0;

private:
    const TEdgeProfile& m_profile;
    int m_count = 0;
    double m_x[kMost] = {};
    double m_y[kMost] = {};
    bool m_curved = false;
    double m_s1 = 0, m_s2 = 0, m_s3 = 0, m_s4 = 0, m_sy = 0, m_sxy = 0, m_sxxy = 0, m_syy = 0;
};

// The shift of least residual within reach of the predicted position: a
// coarse scan, then golden-section search around the best step.
TStationModel FitStation(const TStationWindow& window, const TEdgeProfile& smooth,
                         double reach = TStationWindow::kShiftReach)
{
    TStationModel m;
    if (!window.Ok()) return m;
    constexpr double kScanStep = 0.25;
    double best = 0;
    double bestRss = window.Rss(0);
    for (double d = -reach; d <= reach + 1e-9; d += kScanStep) {
        const double r = window.Rss(d);
        if (r < bestRss) {
            bestRss = r;
            best = d;
        }
    }
    constexpr double kGolden = 0.6180339887498949;
    double lo = best - kScanStep, hi = best + kScanStep;
    double x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
    double r1 = window.Rss(x1), r2 = window.Rss(x2);
    for (int i = 0; i < 10; ++i) {
        if (r1 < r2) {
            hi = x2;
            x2 = x1;
            r2 = r1;
            x1 = hi - kGolden * (hi - lo);
            r1 = window.Rss(x1);
        } else {
            lo = x1;
            x1 = x2;
            r1 = r2;
            x2 = lo + kGolden * (hi - lo);
            r2 = window.Rss(x2);
        }
    }
    m.Shift = 0.5 * (lo + hi);
    m.Rss = window.Rss(m.Shift, &m.Amplitude);
    m.Dof = window.Count() - window.Terms() - 1;
    m.ShiftInfo = window.ShiftInfo(smooth, m.Shift);
    m.Ok = m.Dof > 0 && m.ShiftInfo > 0 && std::abs(m.Shift) < TStationWindow::kShiftReach;
    return m;
}

double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    const auto middle = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), middle, v.end());
    return *middle;
}

// The line refined on a model of how the edge looks across each station:
// every station finds where the edge lies in its pixels (the shift whose
// model leaves the least residual), the positions are weighted by what each
// station knows (how steep the edge is in its pixels against the noise), and
// stations that disagree with the line (Tukey's biweight) or with the model
// (a texture's blotch, a crossing line) stop counting. width 0 refines a
// border; a line's width is found as well, starting from width.
TLine RefineOnProfile(const TBand& band, TLine line, double width)
{
    const auto& st = band.Stations;
    // Long arms know far more than enough: a spread of stations does.
    const std::size_t every = std::max<std::size_t>(1, st.size() / kMostProfileStations);
    // The width is one number: fewer stations tell it.
    const std::size_t widthStride = every * std::max<std::size_t>(1, st.size() / every / kWidthStations);
    const double tMean = band.MeanT();
    std::vector<TStationModel> models(st.size());
    for (int round = 0; round < 4; ++round) {
        const double smear = std::abs(line.M);
        const double across = std::sqrt(1 + line.M * line.M);
        if (width > 0 && (round == 1 || round == 2)) {
            // The width that explains the stations best, each at its own
            // best shift: coarsely first, then finely around the best.
            const double step = round == 1 ? 0.25 : 0.05;
            const double from = round == 1 ? 1.0 : std::max(1.0, width - 0.2);
            const double to = round == 1 ? kMaxLineWidth : width + 0.2;
            double bestWidth = width, bestRss = -1;
            for (double w = from; w <= to + 1e-9; w += step) {
                const TEdgeProfile profile(smear, w * across);
                double sum = 0;
                for (std::size_t i = 0; i < st.size(); i += widthStride) {
                    if (!models[i].Ok) continue;
                    const TStationWindow window(band, st[i], profile, band.Cc + line.B + line.M * st[i].T);
                    const TStationModel m = FitStation(window, profile);
                    if (m.Ok) sum += m.Rss;
                }
                if (bestRss < 0 || sum < bestRss) {
                    bestRss = sum;
                    bestWidth = w;
                }
            }
            width = bestWidth;
        }
        const TEdgeProfile profile(smear, width * across);
        // The weights see a smoother model: at the axes the coverage's
        // slope jumps at pixel borders.
        const TEdgeProfile smooth(std::max(smear, kLeastSmear), width * across);
        std::vector<double> amplitudes, variances;
        for (std::size_t i = 0; i < st.size(); ++i) {
            models[i] = {};
            if (i % every != 0) continue;
            const TStationWindow window(band, st[i], profile, band.Cc + line.B + line.M * st[i].T);
            // After the first round the line lies close to every station's edge.
            models[i] = FitStation(window, smooth, round == 0 ? TStationWindow::kShiftReach : 0.5);
            if (!models[i].Ok) continue;
            amplitudes.push_back(models[i].Amplitude);
            variances.push_back(models[i].Rss / models[i].Dof);
        }
        if (amplitudes.size() < 8) return line;
        const double amplitude = Median(amplitudes);
        const double noise = std::max(Median(variances), 0.25);
        if (!(std::abs(amplitude) >= kMinStationContrast)) return line;
        TWeightedLineFit fit(tMean);
        for (std::size_t i = 0; i < st.size(); ++i) {
            TStationModel& m = models[i];
            if (!m.Ok) continue;
            if (m.Rss > 4 * noise * m.Dof || m.Amplitude * amplitude <= 0) {
                m.Ok = false;
                continue;
            }
            const double variance = noise / (m.ShiftInfo * amplitude * amplitude);
            const double u = m.Shift / (4.685 * std::sqrt(variance));
            if (std::abs(u) >= 1) continue;
            fit.Add((1 - u * u) * (1 - u * u) / variance, st[i].T, line.B + line.M * st[i].T + m.Shift);
        }
        if (!fit.Solve(line)) return line;
    }
    return line;
}

// Borders found by the detection, with pairs of opposite borders close
// together taken as one thin line between them.
std::vector<TCandidate> Candidates(const TDetector& detector, const std::vector<TPeak>& peaks)
{
    std::vector<TCandidate> out;
    std::vector<bool> used(peaks.size(), false);
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        if (used[i]) continue;
        std::size_t best = peaks.size();
        for (std::size_t k = 0; k < peaks.size(); ++k) {
            if (k == i || used[k] || (peaks[k].Score > 0) == (peaks[i].Score > 0)) continue;
            if (std::abs(peaks[k].J - peaks[i].J) * detector.phiStep() > kPairAngle) continue;
            const double ratio = std::abs(peaks[k].Score / peaks[i].Score);
            if (ratio < 1.0 / 3 || ratio > 3) continue;
            const double apart = std::abs(peaks[k].K - peaks[i].K) * kOffsetStep;
            if (apart > kMaxLineWidth) continue;
            if (best == peaks.size() || std::abs(peaks[k].K - peaks[i].K) < std::abs(peaks[best].K - peaks[i].K))
                best = k;
        }
        const TLine li = detector.lineOf(peaks[i]);
        if (best == peaks.size()) {
            out.push_back({li, peaks[i].Score > 0 ? 1 : -1, 0.0, std::abs(peaks[i].Score)});
            continue;
        }
        // The borders stay candidates of their own as well: a chance pairing
        // with a texture's border must not hide a real one.
        out.push_back({li, peaks[i].Score > 0 ? 1 : -1, 0.0, std::abs(peaks[i].Score)});
        used[i] = true;
        const TLine lk = detector.lineOf(peaks[best]);
        const TPeak& first = li.B < lk.B ? peaks[i] : peaks[best];
        TCandidate c;
        c.Line = {0.5 * (li.M + lk.M), 0.5 * (li.B + lk.B)};
        // Rising then falling across: a line brighter than its surroundings.
        c.Polarity = first.Score > 0 ? 1 : -1;
        // The gradient peaks of a thin line sit up to a pixel outside it.
        c.Width = std::max(1.0, std::abs(li.B - lk.B) - 0.5);
        c.Score = std::abs(peaks[i].Score) + std::abs(peaks[best].Score);
        out.push_back(c);
    }
    return out;
}

} // namespace

std::optional<TFittedEdge> FitEdgeUnderArm(const TDesktopPicture& picture, const TArmRay& arm,
                                           const TEdgeFitLimits& limits)
{
    if (picture.Image.isNull() || !(arm.Length > 0) || !std::isfinite(arm.AngleDegrees)
        || !std::isfinite(arm.Centre.x()) || !std::isfinite(arm.Centre.y()))
        return std::nullopt;
    const QImage image = picture.Image.format() == QImage::Format_RGB32
            || picture.Image.format() == QImage::Format_ARGB32
        ? picture.Image
        : picture.Image.convertToFormat(QImage::Format_RGB32);
    const TDesktopPicture pic{image, picture.Origin};

    const double theta = std::remainder(arm.AngleDegrees, 360.0) * kRadPerDeg;
    const double cx = std::cos(theta);
    const double sy = std::sin(theta);
    TBand band;
    band.Swap = std::abs(sy) > std::abs(cx);
    const double da = band.Swap ? sy : cx;
    const double dc = band.Swap ? cx : sy;
    band.Dir = da > 0 ? 1 : -1;
    band.M0 = dc / da;
    band.Ca = band.Swap ? arm.Centre.y() : arm.Centre.x();
    band.Cc = band.Swap ? arm.Centre.x() : arm.Centre.y();

    const double phi0 = std::atan(band.M0);
    const double reach = limits.MaxAngleDegrees * kRadPerDeg;
    const double phiLo = phi0 - reach;
    const double phiHi = phi0 + reach;
    const double mLo = std::tan(phiLo);
    const double mHi = std::tan(phiHi);
    const double bMax = limits.MaxOffsetPixels / std::cos(std::abs(phi0) + reach);
    const double uStart = std::max(limits.NearestStation, 0.05 * arm.Length);
    if (arm.Length - uStart < 8) return std::nullopt;
    band.read(pic, uStart * da, arm.Length * da, mLo, mHi, bMax);
    if (band.Stations.size() < 8) return std::nullopt;

    const TDetector detector(band, phiLo, phiHi, bMax);
    const std::vector<TCandidate> candidates = Candidates(detector, detector.peaks(12));

    struct TFound {
        TRefined Fit;
        bool Line = false;
        double Width = 0;
        int Polarity = 1;
    };
    std::vector<TFound> found;
    for (const TCandidate& c : candidates) {
        const TRefined r = Refine(band, c);
        if (!r.Ok || r.Support < limits.MinSupport) continue;
        const double phi = std::atan(r.Line.M);
        if (std::abs(phi - phi0) > reach + 0.002 * kRadPerDeg) continue;
        if (std::abs(r.Line.B * std::cos(phi)) > limits.MaxOffsetPixels) continue;
        found.push_back({r, c.Width > 0, c.Width, c.Polarity});
    }
    // Fits that ended on the same edge (within a pixel or two all along)
    // count once, as the best seen of them; a thin line's own fit goes
    // before the fit of one of its borders.
    std::sort(found.begin(), found.end(), [](const TFound& a, const TFound& b) {
        if (std::abs(a.Fit.Support - b.Fit.Support) > 0.02) return a.Fit.Support > b.Fit.Support;
        return a.Line > b.Line;
    });
    const double t0 = band.Stations.front().T;
    const double t1 = band.Stations.back().T;
    // A fit that runs within a pixel or two of a better one along most of
    // the stretch where it sees anything is that edge seen askew.
    const auto sameEdge = [&](const TRefined& worse, const TLine& better) {
        int close = 0;
        for (const auto& s : band.Stations)
            if (std::abs(worse.Line.B - better.B + (worse.Line.M - better.M) * s.T) < kSameEdge) ++close;
        return close >= 0.5 * worse.Support * double(band.Stations.size());
    };
    std::vector<TLine> edges;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const bool seen = std::any_of(found.begin(), found.begin() + std::ptrdiff_t(i),
                                      [&](const TFound& better) { return sameEdge(found[i].Fit, better.Fit.Line); });
        if (!seen) edges.push_back(found[i].Fit.Line);
    }
    // Of different edges, the one nearest the arm (on average along it) wins.
    const TLine arm0{band.M0, 0.0};
    const auto distance = [&](const TLine& l) {
        double sum = 0;
        for (int i = 0; i <= 16; ++i)
            sum += std::abs(l.B - arm0.B + (l.M - arm0.M) * (t0 + (t1 - t0) * i / 16.0));
        return sum;
    };
    const auto nearest = std::min_element(edges.begin(), edges.end(),
                                          [&](const TLine& a, const TLine& b) { return distance(a) < distance(b); });
    if (nearest == edges.end()) return std::nullopt;
    const auto winner = std::find_if(found.begin(), found.end(), [&](const TFound& f) {
        return f.Fit.Line.M == nearest->M && f.Fit.Line.B == nearest->B;
    });
    TLine start = *nearest;
    double width = winner->Width;
    if (width == 0) {
        // A border with an opposite one close beside it and parallel to it
        // is one side of a thin line: the line is refined, both sides count.
        double nearestApart = kMaxLineWidth;
        for (const TFound& f : found) {
            if (f.Line || f.Polarity == winner->Polarity) continue;
            const TLine& other = f.Fit.Line;
            const double apartStart = other.B - start.B + (other.M - start.M) * t0;
            const double apartEnd = other.B - start.B + (other.M - start.M) * t1;
            const double apart = 0.5 * std::abs(apartStart + apartEnd);
            if (std::abs(apartStart - apartEnd) > 1 || apart < 0.75 || apart > nearestApart) continue;
            nearestApart = apart;
            start = {0.5 * (start.M + other.M), 0.5 * (start.B + other.B)};
            width = apart / std::sqrt(1 + start.M * start.M);
        }
    }
    const TLine line = RefineOnProfile(band, start, width);
    const double ex = band.Swap ? band.Dir * line.M : band.Dir;
    const double ey = band.Swap ? band.Dir : band.Dir * line.M;
    const double fitted = std::atan2(ey, ex) / kRadPerDeg;
    TFittedEdge best;
    best.AngleDegrees = arm.AngleDegrees + std::remainder(fitted - arm.AngleDegrees, 360.0);
    best.OffsetFromCentre = line.B * std::cos(std::atan(line.M));
    best.Support = winner->Fit.Support;
    const double across = band.Cc + line.B;
    best.Through = band.Swap ? QPointF(across, band.Ca) : QPointF(band.Ca, across);
    return best;
}

QRect EdgeFitArea(const TArmRay& arm, const TEdgeFitLimits& limits)
{
    if (!(arm.Length > 0) || !std::isfinite(arm.AngleDegrees) || !std::isfinite(arm.Centre.x())
        || !std::isfinite(arm.Centre.y()))
        return {};
    // The ends of the ray turned both ways as far as the fit looks, widened
    // by the offset allowed and the pixels read beyond the search range.
    const double grow = limits.MaxOffsetPixels * 1.5 + kMargin + 2;
    double left = arm.Centre.x(), right = left, top = arm.Centre.y(), bottom = top;
    for (double turn : {-limits.MaxAngleDegrees, 0.0, limits.MaxAngleDegrees}) {
        const double t = (arm.AngleDegrees + turn) * kRadPerDeg;
        const double x = arm.Centre.x() + arm.Length * std::cos(t);
        const double y = arm.Centre.y() + arm.Length * std::sin(t);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    const double limit = 1 << 24;
    const auto clampInt = [&](double v) { return int(std::clamp(v, -limit, limit)); };
    return QRect(QPoint(clampInt(std::floor(left - grow)), clampInt(std::floor(top - grow))),
                 QPoint(clampInt(std::ceil(right + grow)), clampInt(std::ceil(bottom + grow))));
}
