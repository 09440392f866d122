// Loading and saving a unit store of 1000 units, the most the catalogue
// holds. Each D-Bus unit write saves the store, so a save must stay far below
// what a user notices; both must grow in proportion to the store's size.
#include "units/Measurements.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// A program folder whose store holds `units` units.
class UnitStore {
public:
    explicit UnitStore(int units)
    {
        TMeasurements m(m_dir.path(), m_dir.filePath(QStringLiteral("no-user-copy/angles.ini")));
        for (int i = m.UnitsCount(); i < units; ++i) {
            m.SetName(i, QStringLiteral("单位 %1").arg(i));
            m.SetPixelNum(i, 1.0L + i);
            m.SetUnitNum(i, 3);
            m.SetDenominator(i, i % 7);
        }
        m.SaveCatalogue();
    }
    TMeasurements Load() const
    {
        return TMeasurements(m_dir.path(), m_dir.filePath(QStringLiteral("no-user-copy/angles.ini")));
    }

private:
    QTemporaryDir m_dir;
};

void BM_LoadUnitStore(benchmark::State& state)
{
    const UnitStore store(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(store.Load().UnitsCount());
}

void BM_SaveUnitStore(benchmark::State& state)
{
    const UnitStore store(static_cast<int>(state.range(0)));
    TMeasurements m = store.Load();
    int step = 0;
    for (auto _ : state) {
        m.SetName(static_cast<int>(state.range(0)) - 1, QStringLiteral("renamed %1").arg(++step));
        benchmark::DoNotOptimize(m.SaveCatalogue());
    }
}

} // namespace

BENCHMARK(BM_LoadUnitStore)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveUnitStore)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
