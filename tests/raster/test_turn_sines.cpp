#include "raster/RotLayer.h"
#include "raster/TurnSines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct TTurnCase {
    float degrees;
    double sin, cos;
};

// Right angles come out exact, whichever way round and however many turns:
// a layer turned by one keeps its pixels whole.
const TTurnCase kRightAngles[] = {
    {0, 0, 1},     {90, 1, 0},    {180, 0, -1},   {270, -1, 0},  {360, 0, 1},  {-90, -1, 0},
    {-180, 0, -1}, {-270, 1, 0},  {450, 1, 0},    {-720, 0, 1},  {1080, 0, 1}, {-450, -1, 0},
};

TEST(TurnSines, RightAnglesAreExact)
{
    for (const TTurnCase& turn : kRightAngles) {
        double s = 7, c = 7;
        TTurnSines::Compute(turn.degrees, s, c);
        EXPECT_EQ(s, turn.sin) << turn.degrees;
        EXPECT_EQ(c, turn.cos) << turn.degrees;
    }
}

TEST(TurnSines, KeptValuesFollowEveryChangeOfAngle)
{
    // A shared one is asked by the layers of both arms in turn, each of its
    // own angle, after a fresh start (the kept angles are 0), and by more
    // angles than it keeps.
    TTurnSines sines;
    for (const float degrees : {0.0f, 30.0f, 30.0f, -47.5f, 30.0f, 0.0f, 90.0f, 90.0f, 359.5f, 0.0f, 1e-30f, -0.0f,
                                10.0f, 20.0f, 40.0f, 50.0f, 60.0f, 10.0f, 30.0f, 60.0f, 20.0f}) {
        double s = 7, c = 7, s0 = 8, c0 = 8;
        sines.Of(degrees, s, c);
        TTurnSines::Compute(degrees, s0, c0);
        EXPECT_EQ(s, s0) << degrees;
        EXPECT_EQ(c, c0) << degrees;
        EXPECT_NEAR(s, std::sin(double(degrees) * M_PI / 180), 1e-15) << degrees;
    }
}

TEST(TurnSines, LayersOfTwoCollectionsTurnEachByItsOwnAngle)
{
    // Layers in different collections, turned alternately, and a layer of
    // its own: each is placed as if it were the only one.
    TLayerCollection first, second;
    TRotLayer& a = first.Add();
    TRotLayer& b = second.Add();
    TRotLayer alone;
    TRotLayer* layers[] = {&a, &b, &alone};
    const float angles[][3] = {{10, 20, 30}, {20, 10, 10}, {-33.3f, -33.3f, 90}, {0, 45, 0}};
    for (const auto& step : angles) {
        for (int i = 0; i < 3; ++i)
            layers[i]->SetAngle(step[i]);
        for (int i = 0; i < 3; ++i) {
            double s = 0, c = 0;
            TTurnSines::Compute(step[i], s, c);
            const TAffine& t = layers[i]->Transformation();
            EXPECT_EQ(t.M11, c) << step[i];
            EXPECT_EQ(t.M21, s) << step[i];
        }
    }
}

} // namespace
