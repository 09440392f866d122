#include "platform/DesktopScale.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct TScaleCase {
    const char* Name;
    TScaleInputs Inputs;
    double Scale;
    int FontDpi;
};

class DesktopScaleChoice : public ::testing::TestWithParam<TScaleCase> { };

TEST_P(DesktopScaleChoice, TakesWhatQtWouldTakeAtASupportedFactor)
{
    const TScaleCase& c = GetParam();
    const TDesktopScale chosen = ChooseDesktopScale(c.Inputs);
    EXPECT_DOUBLE_EQ(chosen.Scale, c.Scale) << c.Name;
    EXPECT_EQ(chosen.FontDpi, c.FontDpi) << c.Name;
}

TScaleInputs Dpi(double dpi)
{
    TScaleInputs inputs;
    inputs.XftDpi = dpi;
    return inputs;
}

TScaleInputs With(TScaleInputs inputs, QByteArray factor, QByteArray screens = {}, QByteArray enable = {})
{
    inputs.ScaleFactor = std::move(factor);
    inputs.ScreenScaleFactors = std::move(screens);
    inputs.EnableHighDpiScaling = std::move(enable);
    return inputs;
}

const TScaleCase kCases[] = {
    {"nothing set", {}, 1, 96},
    {"96 dpi", Dpi(96), 1, 96},
    {"120 dpi", Dpi(120), 1.25, 96},
    {"144 dpi", Dpi(144), 1.5, 96},
    {"192 dpi", Dpi(192), 2, 96},
    // Between the supported factors: the nearest, fonts still at the asked size.
    {"110 dpi", Dpi(110), 1.25, 88},
    {"168 dpi, halfway", Dpi(168), 2, 84},
    {"288 dpi, above 2", Dpi(288), 2, 144},
    {"72 dpi, below 1", Dpi(72), 1, 72},
    // The factors a Qt user sets multiply as Qt multiplies them.
    {"QT_SCALE_FACTOR alone", With({}, "2"), 2, 96},
    {"QT_SCALE_FACTOR over the dpi", With(Dpi(120), "1.2"), 1.5, 96},
    {"QT_SCALE_FACTOR over 192 dpi", With(Dpi(192), "1.5"), 2, 144},
    {"screen factors replace the dpi", With(Dpi(192), {}, "1.5"), 1.5, 96},
    {"first of several screens", With({}, {}, "1.25;2"), 1.25, 96},
    {"named screens", With({}, {}, "DP-1=2;HDMI-1=1"), 2, 96},
    {"both multiply", With({}, "2", "1.25"), 2, 120},
    {"dpi part turned off", With(Dpi(192), {}, {}, "0"), 1, 96},
    {"turned off, factor kept", With(Dpi(192), "1.5", {}, "0"), 1.5, 96},
    // Nonsense is ignored, never a zero or negative scale.
    {"factor not a number", With(Dpi(96), "big"), 1, 96},
    {"factor zero", With(Dpi(144), "0"), 1.5, 96},
    {"factor negative", With({}, "-2"), 1, 96},
    {"screen factor not a number", With(Dpi(192), {}, "DP-1=x"), 2, 96},
    {"factor infinite", With({}, "inf"), 1, 96},
};

INSTANTIATE_TEST_SUITE_P(Inputs, DesktopScaleChoice, ::testing::ValuesIn(kCases));

TEST(DesktopScale, XftDpiIsReadFromTheResourceText)
{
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

} // namespace
