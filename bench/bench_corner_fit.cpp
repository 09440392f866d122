// Fitting the corner at the centre: first the error distribution over
// generated corners (printed as a table), then the time of one corner fit on
// a 4K desktop beside the time of one edge fit there. The corners open
// 10-170 degrees, with edges of antialiased lines 1-3 px wide (150-300 px
// long) or the borders of a filled corner, contrast 40-120 grey levels
// either way, noise of 4 levels, half of them over a textured background;
// the vertex lies up to 20 px from the centre, the arms start 6 degrees
// outside the corner, measuring the inside or (every other one) the outside.
#include "precision/CornerFit.h"
#include "precision/EdgeFit.h"
#include "support/EdgeImages.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

using namespace EdgeImages;

namespace {

struct TCorner {
    QImage Image;
    QPointF Centre;
    QPointF Vertex;
    double First = 0;
    double Second = 0;
    int Kind = 0;
    double Contrast = 0;
    bool Textured = false;
};

TCorner MakeCorner(std::mt19937& random, QSize size)
{
    std::uniform_real_distribution<double> unit(0, 1);
    const double contrasts[] = {40, -40, 60, -120};
    TCorner c;
    c.Centre = QPointF(size.width() / 2.0, size.height() / 2.0);
    const double r = 20 * std::sqrt(unit(random));
    const double t = 2 * std::numbers::pi * unit(random);
    c.Vertex = c.Centre + QPointF(r * std::cos(t), r * std::sin(t));
    c.First = 360 * unit(random);
    c.Second = c.First + 10 + 160 * unit(random);
    const int kind = int(random() % 4);
    const double contrast = contrasts[random() % 4];
    const double length = 150 + 150 * unit(random);
    TCanvas canvas(size);
    c.Kind = kind;
    c.Contrast = contrast;
    c.Textured = random() % 2;
    if (c.Textured) canvas.AddTexture(12, unsigned(random()));
    const QRect near(QPoint(int(c.Centre.x()) - 340, int(c.Centre.y()) - 340), QSize(680, 680));
    if (kind == 0) {
        canvas.Draw(Wedge(c.Vertex, c.First, c.Second), contrast, near);
    } else {
        canvas.Draw(Stroke(c.Vertex, c.First, length, kind), contrast, near);
        canvas.Draw(Stroke(c.Vertex, c.Second, length, kind), contrast, near);
    }
    c.Image = canvas.Image(4.0, unsigned(random()));
    return c;
}

double Quantile(const std::vector<double>& sorted, double q)
{
    return sorted.empty() ? NAN : sorted[std::size_t(q * double(sorted.size() - 1))];
}

void PrintErrorTable()
{
    std::printf("| corners | arm error median / 95th pct / largest | vertex error median / 95th pct / largest | "
                "arms within 0.05 deg and vertex within 0.25 px | no corner |\n");
    std::printf("|---|---|---|---|---|\n");
    // GYROLAN_CORNER_SET picks another set of corners.
    const char* set = std::getenv("GYROLAN_CORNER_SET");
    std::mt19937 random(set ? unsigned(std::atoi(set)) : 2025u);
    const int count = 300;
    std::vector<double> arms, vertices;
    int missed = 0, within = 0;
    for (int i = 0; i < count; ++i) {
        const TCorner c = MakeCorner(random, QSize(720, 720));
        const bool outside = i % 2;
        const double a = outside ? c.Second + 6 : c.First - 6;
        const double b = outside ? c.First - 6 : c.Second + 6;
        const auto fit = FitCorner({c.Image, QPoint(0, 0)}, c.Centre, a, b);
        if (!fit) {
            if (std::getenv("GYROLAN_PRINT_CORNERS"))
                std::printf("  corner %d: first %.2f second %.2f vertex (%.2f, %.2f) kind %d contrast %.0f %s: none\n", i,
                            c.First, c.Second, c.Vertex.x(), c.Vertex.y(), c.Kind, c.Contrast,
                            c.Textured ? "textured" : "flat");
            ++missed;
            continue;
        }
        const double ea = std::abs(std::remainder(fit->AngleA - (outside ? c.Second : c.First), 360.0));
        const double eb = std::abs(std::remainder(fit->AngleB - (outside ? c.First : c.Second), 360.0));
        const double ev = std::hypot(fit->Vertex.x() - c.Vertex.x(), fit->Vertex.y() - c.Vertex.y());
        arms.push_back(ea);
        arms.push_back(eb);
        vertices.push_back(ev);
        if (ea <= 0.05 && eb <= 0.05 && ev <= 0.25) ++within;
        if (std::getenv("GYROLAN_PRINT_CORNERS") && (ea > 0.05 || eb > 0.05 || ev > 0.25))
            std::printf("  corner %d: first %.2f second %.2f vertex (%.2f, %.2f) kind %d contrast %.0f %s: errors %.4f "
                        "%.4f deg, %.3f px\n",
                        i, c.First, c.Second, c.Vertex.x(), c.Vertex.y(), c.Kind, c.Contrast,
                        c.Textured ? "textured" : "flat", ea, eb, ev);
    }
    std::sort(arms.begin(), arms.end());
    std::sort(vertices.begin(), vertices.end());
    std::printf("| %d | %.4f / %.4f / %.4f deg | %.3f / %.3f / %.3f px | %.1f %% | %d |\n\n", count,
                Quantile(arms, 0.5), Quantile(arms, 0.95), arms.empty() ? NAN : arms.back(),
                Quantile(vertices, 0.5), Quantile(vertices, 0.95), vertices.empty() ? NAN : vertices.back(),
                100.0 * within / count, missed);
}

std::vector<TCorner> Corners4K()
{
    std::mt19937 random(11);
    std::vector<TCorner> corners;
    for (int i = 0; i < 4; ++i)
        corners.push_back(MakeCorner(random, QSize(3840, 2160)));
    return corners;
}

void CornerFitOn4K(benchmark::State& bench)
{
    const std::vector<TCorner> corners = Corners4K();
    std::size_t i = 0;
    for (auto _ : bench) {
        const TCorner& c = corners[i++ % corners.size()];
        benchmark::DoNotOptimize(FitCorner({c.Image, QPoint(0, 0)}, c.Centre, c.First - 6, c.Second + 6));
    }
}

// The corner fit as the program runs it: its area copied out of the
// desktop first, as the screen's reading hands it over.
void CornerFitOn4KWithCopy(benchmark::State& bench)
{
    const std::vector<TCorner> corners = Corners4K();
    std::size_t i = 0;
    for (auto _ : bench) {
        const TCorner& c = corners[i++ % corners.size()];
        const QRect area = CornerFitArea(c.Centre) & c.Image.rect();
        const QImage read = c.Image.copy(area);
        benchmark::DoNotOptimize(FitCorner({read, area.topLeft()}, c.Centre, c.First - 6, c.Second + 6));
    }
}

// One edge fit along the first edge, 300 px, for comparison.
void EdgeFitOn4K(benchmark::State& bench)
{
    const std::vector<TCorner> corners = Corners4K();
    std::size_t i = 0;
    for (auto _ : bench) {
        const TCorner& c = corners[i++ % corners.size()];
        benchmark::DoNotOptimize(FitEdgeUnderArm({c.Image, QPoint(0, 0)}, {c.Vertex, c.First + 2.5, 300}));
    }
}

} // namespace

BENCHMARK(CornerFitOn4K)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(CornerFitOn4KWithCopy)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(EdgeFitOn4K)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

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
