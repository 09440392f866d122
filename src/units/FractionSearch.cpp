#include "units/FractionSearch.h"

#include "units/UnitFormat.h"

#include <cmath>

long double FractionCandidate(qint64 n, qint64 denominator, bool withPi)
{
    const long double c = static_cast<long double>(n) / static_cast<long double>(denominator);
    return withPi ? c * Pi : c;
}

bool CandidateReachesFullTurn(long double candidate, const UnitRecord& unit)
{
    const UnitFactors f = EffectiveFactors(unit);
    const long double degrees = candidate * f.PixelNum / f.UnitNum;
    return !(std::fabs(degrees) < 360.0L);
}

namespace {

// A first guess at the smallest matching n: the lower end of the values
// that round to the text, scaled to numerators.
qint64 estimateNumerator(const QString& text, const UnitRecord& unit, const UnitFormat& format)
{
    const long double target = DecimalTextValue(text);
    const long double lowest = target - 0.5L * std::pow(10.0L, -format.Decimals());
    if (!(lowest > 0)) return 0;
    long double scaled = lowest * static_cast<long double>(unit.Denominator);
    if (unit.NumeratorIsPI) scaled /= Pi;
    if (!(scaled < static_cast<long double>(MaxFractionNumerator))) return MaxFractionNumerator;
    return static_cast<qint64>(std::ceil(scaled));
}

} // namespace

std::optional<qint64> FindFractionNumerator(const QString& text, const UnitRecord& unit)
{
    const qint64 d = unit.Denominator;
    if (d <= 0) return std::nullopt;
    const UnitFormat format{unit.DecimalNum, unit.Padding};
    auto candidateText = [&](qint64 n) { return format.Format(FractionCandidate(n, d, unit.NumeratorIsPI)); };
    // False for every n below the first match, true from there on.
    auto notBelow = [&](qint64 n) { return CompareDecimalTexts(candidateText(n), text) >= 0; };

    constexpr qint64 top = MaxFractionNumerator;
    const qint64 guess = estimateNumerator(text, unit, format);

    // Invariant: lo is -1 or an n with notBelow false; hi is top + 1 or an n
    // with notBelow true.
    qint64 lo = -1;
    qint64 hi = top + 1;
    auto stepFrom = [](qint64 from, qint64 step, qint64 limit) { return step > limit - from ? limit : from + step; };
    if (notBelow(guess)) {
        hi = guess;
        for (qint64 step = 1;; step *= 2) {
            const qint64 probe = hi - step;
            if (probe < 0) {
                break;
            }
            if (!notBelow(probe)) {
                lo = probe;
                break;
            }
            hi = probe;
        }
    } else {
        lo = guess;
        for (qint64 step = 1;; step *= 2) {
            const qint64 probe = stepFrom(lo, step, top + 1);
            if (probe > top) break;
            if (notBelow(probe)) {
                hi = probe;
                break;
            }
            lo = probe;
        }
    }
    while (hi - lo > 1) {
        const qint64 mid = lo + (hi - lo) / 2;
        if (notBelow(mid))
            hi = mid;
        else
            lo = mid;
    }

    if (hi > top || candidateText(hi) != text) return std::nullopt;
    // The stop test rises with n as well: when it holds at the first match,
    // a rising search would have stopped at or before it.
    if (CandidateReachesFullTurn(FractionCandidate(hi, d, unit.NumeratorIsPI), unit)) return std::nullopt;
    return hi;
}
