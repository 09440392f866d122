// Cost of one fraction lookup as a scene update does it, for small and very
// large denominators, beside the plain rising search where that is
// affordable. The fast search must stay flat as the denominator grows.
#include "../tests/units/RisingFractionSearch.h"
#include "units/FractionSearch.h"
#include "units/UnitFormat.h"

#include <benchmark/benchmark.h>

#include <limits>

namespace {

UnitRecord turnsWith(int denominator)
{
    UnitRecord unit;
    unit.PixelNum = 360;
    unit.UnitNum = 1;
    unit.DecimalNum = 2;
    unit.Denominator = denominator;
    return unit;
}

// 100 degrees: 0.28 of a turn, which with D = 4 matches no fraction, so the
// rising search walks the whole turn, its worst case.
QString textAt100Degrees(const UnitRecord& unit)
{
    return UnitFormat{unit.DecimalNum, unit.Padding}.Format(UnitValueFromDegrees(100, unit));
}

void BM_FastSearch(benchmark::State& state)
{
    const UnitRecord unit = turnsWith(static_cast<int>(state.range(0)));
    const QString text = textAt100Degrees(unit);
    for (auto _ : state)
        benchmark::DoNotOptimize(FindFractionNumerator(text, unit));
}

void BM_RisingSearch(benchmark::State& state)
{
    const UnitRecord unit = turnsWith(static_cast<int>(state.range(0)));
    const QString text = textAt100Degrees(unit);
    for (auto _ : state)
        benchmark::DoNotOptimize(RisingFractionNumerator(text, unit));
}

constexpr int kLargest = std::numeric_limits<int>::max();

} // namespace

BENCHMARK(BM_FastSearch)
    ->Unit(benchmark::kMicrosecond)
    ->Arg(4)
    ->Arg(360)
    ->Arg(99999)
    ->Arg(kLargest)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RisingSearch)
    ->Arg(4)
    ->Arg(360)
    ->Arg(99999)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
