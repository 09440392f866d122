// The typed entry as the keys deliver it, operators included: whatever is
// typed, Enter either sets arm B to a finite angle or changes nothing, and
// arm A never moves.
#include "FuzzSupport.h"
#include "protractor/KeyboardCommands.h"
#include "protractor/MotionCommands.h"
#include "protractor/ProtractorCommands.h"
#include "protractor/ProtractorFakes.h"
#include "protractor/Scene.h"
#include "settings/DexelOptions.h"
#include "units/Measurements.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

namespace {

// The protractor of the default skin with degrees, gradians and radians to
// type in; made once, its state reset for every input.
struct TEntryBench {
    TDexelOptions options{fuzz::Scratch().filePath(QStringLiteral("entry.ini"))};
    TMeasurements units{fuzz::Scratch().path(), fuzz::Scratch().filePath(QStringLiteral("no-units.ini"))};
    TDexelSkin skin{QStringLiteral(GYROLAN_SOURCE_DIR "/data/default/default.ini")};
    TScene scene{QSize(1280, 800)};
    TProtractorState state;
    FakeCursor cursor;
    FakeClock clock;
    FakeTimer timer;
    TStderrMessageService messages;
    std::unique_ptr<TSkinList> skins = ShippedSkins(messages);
    FakeProtractorWindow host;
    // Declared after every member it is handed, since members are built in declaration order;
    // moving it above skins or host would pass objects not yet constructed.
    TProtractorCommands commands{state,
                                 options,
                                 units,
                                 skins,
                                 TProgramPaths::PortableIn(fuzz::Scratch().path(), TBaseFolders::FromEnvironment()),
                                 host,
                                 messages};
    TMotionCommands motion{state, cursor, clock, timer};
    std::unique_ptr<TMouseInteraction> mouse;
    std::unique_ptr<TKeyboardCommands> keys;

    TEntryBench()
    {
        // Unit 1 takes 400 for every 360 and unit 2 takes pi for every 180, the gradian and radian
        // ratios that typed values are read in.
        units.SetName(1, QStringLiteral("百分度"));
        units.SetPixelNum(1, 360);
        units.SetUnitNum(1, 400);
        units.SetName(2, QStringLiteral("弧度"));
        units.SetPixelNum(2, 180);
        units.SetUnitNum(2, std::numbers::pi_v<long double>);
        state.Options = &options;
        state.MaxArmLength = 2000;
        scene.RebuildLayers(skin, options, state);
        cursor.at = QPoint(5, 5);
        // The key handler is handed the mouse handler, so the mouse one must be made first.
        mouse = std::make_unique<TMouseInteraction>(state, scene, options, motion, commands, host);
        keys = std::make_unique<TKeyboardCommands>(state, motion, *mouse, units, options, commands, host);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    // Built on the first input and kept for the whole run; later inputs reuse it, so each
    // per-input field below is reset every time.
    static TEntryBench bench;
    if (size < 3) return 0;
    // The first three bytes choose the unit (0 to 2) and both arms' starting angles in steps of
    // 1.5, e.g. byte 30 gives 45; the rest is the typed text, cut to 64 bytes before decoding.
    bench.units.SelectUnit(data[0] % 3);
    bench.state.AngleA = float(data[1]) * 1.5f;
    bench.state.AngleB = float(data[2]) * 1.5f;
    bench.state.LengthA = bench.state.LengthB = 200;
    bench.state.MeasurementText.clear();
    bench.state.Typing = false;
    data += 3;
    size -= 3;
    const QString typed = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(std::min<size_t>(size, 64)));
    for (const QChar c : typed)
        bench.keys->FormKeyPress(c);
    // Taken after typing, so only Enter's evaluation is checked: arm A must not move, B must stay
    // finite, and unless the outcome is Applied B must be unchanged.
    const float a = bench.state.AngleA;
    const float b = bench.state.AngleB;
    const TEntryOutcome outcome = bench.keys->EvaluateEntry();
    fuzz::Check(bench.state.AngleA == a);
    fuzz::Check(std::isfinite(bench.state.AngleB));
    if (outcome != TEntryOutcome::Applied) fuzz::Check(bench.state.AngleB == b);
    return 0;
}
