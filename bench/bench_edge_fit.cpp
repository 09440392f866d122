// Fitting an arm to the edge beneath it: first the error distribution over
// generated corners (printed as a table), then the time of one fit on a 4K
// desktop. The corners are antialiased lines 1-3 px wide or the border of a
// filled corner, contrast 30-120 grey levels either way, noise of 4 levels,
// half of them over a textured background; the arm starts 2.5 degrees off.
#include "precision/EdgeFit.h"
#include "support/EdgeImages.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

using namespace EdgeImages;

namespace {

struct TCorner {
    QImage Image;
    QPointF Centre;
    double Angle = 0;
};

TCorner MakeCorner(std::mt19937& random, QSize size, double lineLength)
{
    std::uniform_real_distribution<double> angle(0, 360);
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int> contrastPick(0, 3);
    const double contrasts[] = {30, -30, 60, -120};
    TCorner c;
    c.Angle = angle(random);
    c.Centre = QPointF(size.width() / 2.0, size.height() / 2.0);
    const double other = c.Angle + 40 + angle(random) / 4;
    const int k = kind(random);
    const double contrast = contrasts[contrastPick(random)];
    TCanvas canvas(size);
    if (random() % 2) canvas.AddTexture(12, unsigned(random()));
    if (k == 0) {
        canvas.Draw(Wedge(c.Centre, c.Angle, other), contrast);
    } else {
        canvas.Draw(Stroke(c.Centre, c.Angle, lineLength, k), contrast);
        canvas.Draw(Stroke(c.Centre, other, lineLength, k), contrast);
    }
    c.Image = canvas.Image(4.0, unsigned(random()));
    return c;
}

void PrintErrorTable()
{
    std::printf("| line length | corners | median error | 95th percentile | largest | within 0.05 deg | no edge |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    std::mt19937 random(2024);
    for (double length : {150.0, 300.0, 600.0}) {
        const int count = 200;
        std::vector<double> errors;
        int missed = 0;
        const QSize size(int(2 * length + 60), int(2 * length + 60));
        for (int i = 0; i < count; ++i) {
            const TCorner c = MakeCorner(random, size, length);
            const double start = c.Angle + (i % 2 ? 2.5 : -2.5);
            const auto fit = FitEdgeUnderArm({c.Image, QPoint(0, 0)}, {c.Centre, start, length});
            if (!fit) {
                ++missed;
                continue;
            }
            errors.push_back(std::abs(std::remainder(fit->AngleDegrees - c.Angle, 360.0)));
        }
        std::sort(errors.begin(), errors.end());
        const auto at = [&](double q) {
            return errors.empty() ? NAN : errors[std::size_t(q * double(errors.size() - 1))];
        };
        const long within = std::count_if(errors.begin(), errors.end(), [](double e) { return e <= 0.05; });
        std::printf("| %.0f px | %d | %.4f deg | %.4f deg | %.4f deg | %.1f %% | %d |\n", length, count, at(0.5),
                    at(0.95), errors.empty() ? NAN : errors.back(), 100.0 * double(within) / count, missed);
    }
    std::printf("\n");
}

// One fit on a 3840x2160 desktop; arm of the given length.
void FitOn4K(benchmark::State& bench, double length)
{
    std::mt19937 random(7);
    std::vector<TCorner> corners;
    for (int i = 0; i < 4; ++i)
        corners.push_back(MakeCorner(random, QSize(3840, 2160), length + 20));
    std::size_t i = 0;
    for (auto _ : bench) {
        const TCorner& c = corners[i++ % corners.size()];
        benchmark::DoNotOptimize(FitEdgeUnderArm({c.Image, QPoint(0, 0)}, {c.Centre, c.Angle + 2.5, length}));
    }
}

} // namespace

BENCHMARK_CAPTURE(FitOn4K, arm_300px, 300.0)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(FitOn4K, arm_1000px, 1000.0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(FitOn4K, arm_2000px, 2000.0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // Pictures only: no display needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    PrintErrorTable();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
