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
    // width 0: a border (coverage rises from 0 to 1 across it); otherwise a
    // line that many pixels across (measured along the column).
    TEdgeProfile(double slope, double width);

    // Coverage of the pixel whose centre lies x from the edge's position.
    double Cover(double x) const;
    // Its derivative with respect to x.
    double Slope(double x) const;
    // Beyond this distance from the position a pixel is untouched (or fully
    // covered, for a border).
    double Reach() const { return m_width / 2 + m_outer; }
    double Width() const { return m_width; }

private:
    double Cdf(double x) const;
    double Density(double x) const;

    double m_smear; // |m|, the trapezoid's ramps
    double m_inner; // half its flat top
    double m_outer; // half its base
    double m_width;
};
