#pragma once

// How an antialiased straight edge looks across one column of pixels.
//
// A pixel column crossed by a straight border of slope m (across per along)
// is covered by the area beyond the border in the share F(k - e), where k is
// the pixel's across coordinate, e the border's across position at the
// column's centre and F the cumulative distribution of the pixel's square
// seen along the column: a box one pixel wide smeared by |m| (a trapezoid).
// A line whose across extent is W covers F(x + W/2) - F(x - W/2).
class TEdgeProfile {
public:
    // Below this smear the trapezoid is taken as the pixel's box.
    static constexpr double kNoSmear = 1e-6;

    // width 0: a border (coverage rises from 0 to 1 across it); otherwise a
    // line that many pixels across (measured along the column).
    TEdgeProfile(double slope, double width);

    // Coverage of the pixel whose centre lies x from the edge's position.
    // Defined here: the fit asks for it at every pixel of every trial.
    double Cover(double x) const
    {
        if (m_width == 0) return Cdf(x);
        return Cdf(x + m_width / 2) - Cdf(x - m_width / 2);
    }
    // Its derivative with respect to x.
    double Slope(double x) const;
    // Beyond this distance from the position a pixel is untouched (or fully
    // covered, for a border).
    double Reach() const { return m_width / 2 + m_outer; }
    double Width() const { return m_width; }

private:
    double Cdf(double x) const
    {
        if (x <= -m_outer) return 0;
        if (x >= m_outer) return 1;
        if (m_smear < kNoSmear) return x + 0.5;
        if (x < -m_inner) return (x + m_outer) * (x + m_outer) / (2 * m_smear);
        if (x <= m_inner) return m_smear / 2 + (x + m_inner);
        return 1 - (m_outer - x) * (m_outer - x) / (2 * m_smear);
    }
    double Density(double x) const;

    double m_smear; // |m|, the trapezoid's ramps
    double m_inner; // half its flat top
    double m_outer; // half its base
    double m_width;
};
