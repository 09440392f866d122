#pragma once

// The sine and cosine of a turn given in degrees, exact at multiples of
// 90° (so that a layer turned by a right angle keeps its pixels whole).
// Every layer of an arm turns by the arm's angle at each step: one of these,
// shared by a collection's layers, works out the values once for all of
// them and hands the last angle's values to the next layer asking.
class TTurnSines {
public:
    void Of(float degrees, double& s, double& c);

    // Without keeping anything.
    static void Compute(float degrees, double& s, double& c);

private:
    float m_degrees = 0.0f;
    double m_sin = 0.0;
    double m_cos = 1.0;
};
