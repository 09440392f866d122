// One drag step of one arm with the default skin, on a full-HD and a 4K
// desktop (at 4K also after a pause, as between two motion events), and one
// of the base, against recomposing and premultiplying the
// whole 4K desktop.
// Run with the default options: every benchmark repeats and reports medians.
#include "MedianRatioReporter.h"

#include "protractor/LoupePicture.h"
#include "protractor/ProtractorFrame.h"
#include "protractor/Scene.h"
#include "settings/DexelOptions.h"
#include "skins/DexelSkin.h"
#include "units/Measurements.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace {

struct TBenchScene {
    QTemporaryDir dir;
    TDexelOptions options{OptionsFileIn(dir.path())};
    TMeasurements units{QStringLiteral(GYROLAN_SOURCE_DIR "/data"), dir.filePath("none.ini")};
    TDexelSkin skin{QStringLiteral(GYROLAN_SOURCE_DIR "/data/default/default.ini")};
    TScene scene;
    TProtractorState state;

    explicit TBenchScene(QSize desktop, TScene::TPresentation presentation = TScene::TPresentation::Kept)
        : scene(desktop, presentation)
    {
        state.Options = &options;
        state.MaxArmLength = TProtractorState::ComputeMaxArmLength(0, desktop.width(), desktop.height());
        scene.RebuildLayers(skin, options, state);
        state.CenterOnScreen(QRect(QPoint(0, 0), desktop));
        state.AngleA = 20;
        state.AngleB = 75;
        update();
    }
    void update() { UpdateFrame(scene, state, options, units, skin, true, QRect(QPoint(0, 0), scene.DesktopSize())); }
};

// Mouse moves of a few pixels, to and fro, each followed by a scene update;
// with a pause, each step comes after it untimed, as in the running program
// between two motion events, where other work has taken the caches.
template <class Move>
void Steps(benchmark::State& bench, QSize desktop, Move move, std::chrono::milliseconds pause = {},
           TScene::TPresentation presentation = TScene::TPresentation::Kept)
{
    TBenchScene s(desktop, presentation);
    int sign = 1;
    for (auto _ : bench) {
        if (pause.count() > 0) {
            bench.PauseTiming();
            std::this_thread::sleep_for(pause);
            bench.ResumeTiming();
        }
        move(s.state, sign);
        sign = -sign;
        s.state.SceneDirty = true;
        s.update();
    }
}

// At the arm's tip: the arm turns.
void TurnArmB(TProtractorState& state, int sign)
{
    state.AngleB += 0.5f * float(sign);
}

void DragStep(benchmark::State& bench, QSize desktop)
{
    Steps(bench, desktop, TurnArmB);
}

// The same arm step after the pause of one motion event at 125 Hz.
void DragStepAfterPause(benchmark::State& bench, QSize desktop)
{
    Steps(bench, desktop, TurnArmB, std::chrono::milliseconds(8));
}

// While the base is dragged: everything moves. The window sends the
// scene's kept picture then, so the step composes nothing: what it costs is
// placing the layers and taking their damage.
void BaseStep(benchmark::State& bench, QSize desktop)
{
    Steps(bench, desktop, [](TProtractorState& state, int sign) { state.BaseX += 3 * sign; }, {},
          TScene::TPresentation::OnDemand);
}

// The same step with the loupe following the arm's end, drawn anew from a
// picture of the desktop as the window does at every step of a drag.
void DragStepWithLoupe(benchmark::State& bench, QSize desktop)
{
    TBenchScene s(desktop);
    QImage beneath(desktop, QImage::Format_RGB32);
    beneath.fill(qRgb(90, 100, 110));
    float step = 0.5f;
    // The window keeps the loupe where it first put it while the pointer stays near.
    const QPoint place = LoupePlace(s.state.SlidePoint(TArm::B).toPoint() + QPoint(26, 5), s.state.SlidePoint(TArm::B),
                                    QRect(QPoint(0, 0), desktop));
    for (auto _ : bench) {
        s.state.AngleB += step;
        step = -step;
        TLoupeView view;
        view.Centre = s.state.Centre();
        view.Focus = s.state.SlidePoint(TArm::B);
        view.RayAngleDegrees = double(s.state.AngleB);
        s.scene.ShowLoupe(DrawLoupe(beneath, QPoint(0, 0), view), place);
        s.state.SceneDirty = true;
        s.update();
    }
}

// The loupe's picture alone, as a drag step draws it.
void LoupeDraw(benchmark::State& bench)
{
    QImage beneath(QSize(1920, 1080), QImage::Format_RGB32);
    beneath.fill(qRgb(90, 100, 110));
    TLoupeView view;
    view.Centre = QPointF(960, 540);
    view.RayAngleDegrees = 20;
    float step = 0.5f;
    for (auto _ : bench) {
        view.RayAngleDegrees += step;
        step = -step;
        const double t = view.RayAngleDegrees * 3.14159265358979 / 180;
        view.Focus = view.Centre + 300 * QPointF(std::cos(t), std::sin(t));
        benchmark::DoNotOptimize(DrawLoupe(beneath, QPoint(0, 0), view));
    }
}

void FullDesktop(benchmark::State& bench, QSize desktop)
{
    TBenchScene s(desktop);
    for (auto _ : bench)
        s.scene.PresentAll(s.options, true);
}

} // namespace

BENCHMARK_CAPTURE(DragStep, 1920x1080, QSize(1920, 1080))
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(DragStep, 3840x2160, QSize(3840, 2160))
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(DragStepAfterPause, 3840x2160, QSize(3840, 2160))
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BaseStep, 3840x2160, QSize(3840, 2160))
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(DragStepWithLoupe, 1920x1080, QSize(1920, 1080))
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(DragStepWithLoupe, 3840x2160, QSize(3840, 2160))
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(LoupeDraw)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(FullDesktop, 3840x2160, QSize(3840, 2160))
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // fonts for the text box
    benchmark::Initialize(&argc, argv);
    TMedianRatioReporter reporter({{"DragStep/3840x2160", "DragStep/1920x1080"},
                                   {"FullDesktop/3840x2160", "DragStep/3840x2160"},
                                   {"DragStepAfterPause/3840x2160/iterations:200", "DragStep/3840x2160"},
                                   {"DragStepWithLoupe/1920x1080", "DragStep/1920x1080"},
                                   {"DragStepWithLoupe/3840x2160", "DragStep/3840x2160"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
