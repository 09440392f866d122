/*
 * Tests the choice of one desktop scale from the X resource DPI and the Qt scaling variables, the
 * parsing of Xft.dpi from resource text, and the Qt environment that carries the chosen scale.
 * They also test the conversion of rectangles and damage between window and device pixels.
 * Together they check that the scale is never zero or negative and that nothing drawn falls
 * outside what is pushed.
 */
#include "platform/DesktopScale.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct TScaleCase {
    const char* Name;
    TScaleInputs Inputs;
    double Scale;
};

class DesktopScaleChoice : public ::testing::TestWithParam<TScaleCase> { };

TEST_P(DesktopScaleChoice, TakesWhatQtWouldTakeAtASupportedFactor)
{
    const TScaleCase& c = GetParam();
    const TDesktopScale chosen = ChooseDesktopScale(c.Inputs);
    // EXPECT_DOUBLE_EQ allows for rounding in the last few bits.
    EXPECT_DOUBLE_EQ(chosen.Scale, c.Scale) << c.Name;
}

// Only XftDpi is set; every other input keeps its default.
TScaleInputs Dpi(double dpi)
{
    TScaleInputs inputs;
    inputs.XftDpi = dpi;
    return inputs;
}

// All three Qt variables are overwritten, and an omitted argument leaves that variable empty.
TScaleInputs With(TScaleInputs inputs, QByteArray factor, QByteArray screens = {}, QByteArray enable = {})
{
    inputs.ScaleFactor = std::move(factor);
    inputs.ScreenScaleFactors = std::move(screens);
    inputs.EnableHighDpiScaling = std::move(enable);
    return inputs;
}

// The DPI is taken as a factor of 96: 120 gives 1.25, 110 gives about 1.15 and goes to the nearer
// 1.25, 168 gives 1.75 and goes to 2, and 288 gives 3 and is capped at 2. QT_SCALE_FACTOR
// multiplies, so 1.25 times 1.2 is 1.5, while 2 times 1.5 is capped at 2. Every expected value is
// one of 1, 1.25, 1.5 or 2.
const TScaleCase kCases[] = {
    {"nothing set", {}, 1},
    {"96 dpi", Dpi(96), 1},
    {"120 dpi", Dpi(120), 1.25},
    {"144 dpi", Dpi(144), 1.5},
    {"192 dpi", Dpi(192), 2},
    // Between the supported factors: the nearest.
    {"110 dpi", Dpi(110), 1.25},
    {"168 dpi, halfway", Dpi(168), 2},
    {"288 dpi, above 2", Dpi(288), 2},
    {"72 dpi, below 1", Dpi(72), 1},
    // The factors a Qt user sets multiply as Qt multiplies them.
    {"QT_SCALE_FACTOR alone", With({}, "2"), 2},
    {"QT_SCALE_FACTOR over the dpi", With(Dpi(120), "1.2"), 1.5},
    {"QT_SCALE_FACTOR over 192 dpi", With(Dpi(192), "1.5"), 2},
    {"screen factors replace the dpi", With(Dpi(192), {}, "1.5"), 1.5},
    {"first of several screens", With({}, {}, "1.25;2"), 1.25},
    {"named screens", With({}, {}, "DP-1=2;HDMI-1=1"), 2},
    {"both multiply", With({}, "2", "1.25"), 2},
    {"dpi part turned off", With(Dpi(192), {}, {}, "0"), 1},
    {"turned off, factor kept", With(Dpi(192), "1.5", {}, "0"), 1.5},
    // Nonsense is ignored, never a zero or negative scale.
    {"factor not a number", With(Dpi(96), "big"), 1},
    {"factor zero", With(Dpi(144), "0"), 1.5},
    {"factor negative", With({}, "-2"), 1},
    {"screen factor not a number", With(Dpi(192), {}, "DP-1=x"), 2},
    {"factor infinite", With({}, "inf"), 1},
};

// Each row becomes its own test case, and its Name is printed when the case fails.
INSTANTIATE_TEST_SUITE_P(Inputs, DesktopScaleChoice, ::testing::ValuesIn(kCases));

TEST(DesktopScale, XftDpiIsReadFromTheResourceText)
{
    // Only the exact key Xft.dpi with a positive number counts. An empty value, a negative value,
    // a longer key, a wildcard key or empty text all give no DPI.
    struct {
        QByteArray Text;
        std::optional<double> Dpi;
    } const cases[] = {
        {"Xft.dpi:\t192\n", 192},
        {"Xcursor.size:\t24\nXft.dpi: 144\nXft.antialias:\t1\n", 144},
        {"Xft.dpi:\t120.5", 120.5},
        {"Xft.dpi:\t\n", std::nullopt},
        {"Xft.dpi:\t-3\n", std::nullopt},
        {"Xft.dpix:\t192\n", std::nullopt},
        {"*dpi:\t192\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XftDpiOfResources(c.Text), c.Dpi) << c.Text.constData();
}

// What a Qt program is started with: one global factor, Qt's own DPI-derived
// and per-screen factors off, fonts at 96 dpi unless the user chose theirs.
TEST(DesktopScale, EnvironmentSetsOneFactorAndLeavesAUsersFontDpi)
{
    using TVariables = std::vector<std::pair<QByteArray, std::optional<QByteArray>>>;
    // The list is compared in order, so the function has to give the variables in exactly this
    // order. Its second argument decides whether QT_FONT_DPI appears at all.
    EXPECT_EQ(DesktopScaleEnvironment(TDesktopScale{1.5}, false),
              (TVariables{{"QT_ENABLE_HIGHDPI_SCALING", QByteArray("0")},
                          {"QT_SCREEN_SCALE_FACTORS", std::nullopt},
                          {"QT_SCALE_FACTOR", QByteArray("1.5")},
                          {"QT_FONT_DPI", QByteArray("96")}}));
    // At scale 1, QT_SCALE_FACTOR appears without a value, and QT_FONT_DPI is left out entirely.
    EXPECT_EQ(DesktopScaleEnvironment(TDesktopScale{1}, true),
              (TVariables{{"QT_ENABLE_HIGHDPI_SCALING", QByteArray("0")},
                          {"QT_SCREEN_SCALE_FACTORS", std::nullopt},
                          {"QT_SCALE_FACTOR", std::nullopt}}));
}

// Device pixels a window rectangle covers, and back: nothing drawn may fall
// outside what is pushed, whatever the scale.
TEST(DesktopScale, RectanglesBetweenWindowAndDevicePixels)
{
    struct {
        QRect Window;
        double Scale;
        QRect Device;
    } const cases[] = {
        {{10, 20, 30, 40}, 1, {10, 20, 30, 40}},
        {{10, 20, 30, 40}, 2, {20, 40, 60, 80}},
        {{1, 1, 1, 1}, 1.5, {1, 1, 2, 2}}, // 1.5..3 covers device pixels 1 and 2
        {{1, 1, 2, 2}, 1.25, {1, 1, 3, 3}}, // 1.25..3.75
        {{0, 0, 1093, 615}, 1.25, {0, 0, 1367, 769}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScaledOutward(c.Window, c.Scale), c.Device) << c.Scale;
        // Going back to window pixels must still cover the original window rectangle, so a round
        // trip never loses a pixel.
        EXPECT_TRUE(ScaledDown(c.Device, c.Scale).contains(c.Window)) << c.Scale;
    }
    // Scaling down also rounds up: 1366 divided by 1.25 is 1092.8 and becomes 1093, and 768
    // divided by 1.25 is 614.4 and becomes 615.
    EXPECT_EQ(ScaledDown(QRect(0, 0, 1366, 768), 1.25), QRect(0, 0, 1093, 615));
    // Damage gets a window pixel all round once pixels are finer.
    EXPECT_EQ(DeviceDamage(QRegion(10, 10, 4, 4), 1), QRegion(10, 10, 4, 4));
    // At 1.5, the rectangle 10,10 4x4 is grown to 9,9 6x6 before it is scaled outward.
    EXPECT_EQ(DeviceDamage(QRegion(10, 10, 4, 4), 1.5), QRegion(ScaledOutward(QRect(9, 9, 6, 6), 1.5)));
}

} // namespace
