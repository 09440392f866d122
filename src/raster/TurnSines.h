#pragma once

// The sine and cosine of a turn given in degrees, exact at multiples of
// 90° (so that a layer turned by a right angle keeps its pixels whole).
// Every layer of an arm turns by the arm's angle at each step: one of these,
// shared by a collection's layers, works out the values once for all of
// them. The layers ask in turn for a few angles (the base's, each arm's), so
// the last few angles' values are kept.
class TTurnSines {
public:
    void Of(float degrees, double& s, double& c);

    // Without keeping anything.
    static void Compute(float degrees, double& s, double& c);

private:
    struct TKept {
        float Degrees = 0.0f;
        double Sin = 0.0;
        double Cos = 1.0;
    };
    static constexpr int kKept = 4;
    TKept m_kept[kKept];
    int m_next = 0; // the one to give up next
};
