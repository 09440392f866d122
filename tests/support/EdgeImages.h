#pragma once

// Generated desktop pictures holding antialiased straight edges whose true
// direction is known exactly: strokes (thin lines) and wedges (the border
// between two areas), over a flat or textured background, with noise.
// Coverage is computed by 16 x 16 supersampling of each pixel's square.

#include <QImage>
#include <QPointF>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

namespace EdgeImages {

// Negative inside the shape; its magnitude is at most the distance to the
// shape's boundary, so a pixel whose centre lies further than a pixel's
// half-diagonal is wholly in or out.
using TShape = std::function<double(double x, double y)>;

inline double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// A line of the given width starting at from and running length pixels in
// the direction angleDegrees (0 right, clockwise on screen), with square ends.
inline TShape Stroke(QPointF from, double angleDegrees, double length, double width)
{
    const double dx = std::cos(Radians(angleDegrees));
    const double dy = std::sin(Radians(angleDegrees));
    return [=](double x, double y) {
        const double px = x - from.x();
        const double py = y - from.y();
        const double along = px * dx + py * dy;
        const double across = -px * dy + py * dx;
        return std::max({std::abs(across) - width / 2, -along, along - length});
    };
}

// The area swept clockwise from the ray at angleA to the ray at angleB
// (less than 180 degrees apart) about vertex.
inline TShape Wedge(QPointF vertex, double angleA, double angleB)
{
    const double ax = std::cos(Radians(angleA)), ay = std::sin(Radians(angleA));
    const double bx = std::cos(Radians(angleB)), by = std::sin(Radians(angleB));
    return [=](double x, double y) {
        const double px = x - vertex.x();
        const double py = y - vertex.y();
        const double insideA = -px * ay + py * ax; // towards growing angles from ray A
        const double insideB = px * by - py * bx; // towards shrinking angles from ray B
        return std::max(-insideA, -insideB);
    };
}

class TCanvas {
public:
    explicit TCanvas(QSize size, double background = 128)
        : m_size(size)
        , m_grey(std::size_t(size.width()) * std::size_t(size.height()), background)
    { }

    // Smooth random blotches of about +-amplitude grey levels at two scales.
    void AddTexture(double amplitude, unsigned seed)
    {
        AddValueNoise(9.0, amplitude * 0.75, seed);
        AddValueNoise(3.0, amplitude * 0.25, seed + 7);
    }

    // Adds level (signed) times the shape's coverage of each pixel inside bounds.
    void Draw(const TShape& shape, double level, QRect bounds = {})
    {
        if (bounds.isNull()) bounds = QRect(QPoint(0, 0), m_size);
        bounds = bounds.intersected(QRect(QPoint(0, 0), m_size));
        for (int y = bounds.top(); y <= bounds.bottom(); ++y)
            for (int x = bounds.left(); x <= bounds.right(); ++x) {
                const double d = shape(x, y);
                double cover;
                if (d > 0.75) continue;
                if (d < -0.75) {
                    cover = 1;
                } else {
                    int in = 0;
                    for (int j = 0; j < 16; ++j)
                        for (int i = 0; i < 16; ++i)
                            if (shape(x - 0.5 + (i + 0.5) / 16, y - 0.5 + (j + 0.5) / 16) < 0) ++in;
                    cover = in / 256.0;
                }
                m_grey[index(x, y)] += level * cover;
            }
    }

    // The picture with Gaussian noise of the given deviation, in grey levels.
    QImage Image(double noiseSigma = 0, unsigned seed = 1) const
    {
        std::mt19937 random(seed);
        std::normal_distribution<double> noise(0.0, noiseSigma > 0 ? noiseSigma : 1.0);
        QImage img(m_size, QImage::Format_RGB32);
        for (int y = 0; y < m_size.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < m_size.width(); ++x) {
                double v = m_grey[index(x, y)];
                if (noiseSigma > 0) v += noise(random);
                const int g = std::clamp(int(std::lround(v)), 0, 255);
                row[x] = qRgb(g, g, g);
            }
        }
        return img;
    }

private:
    std::size_t index(int x, int y) const { return std::size_t(y) * std::size_t(m_size.width()) + std::size_t(x); }

    void AddValueNoise(double cell, double amplitude, unsigned seed)
    {
        const int gw = int(m_size.width() / cell) + 3;
        const int gh = int(m_size.height() / cell) + 3;
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> value(-1, 1);
        std::vector<double> grid(std::size_t(gw) * std::size_t(gh));
        for (double& v : grid)
            v = value(random);
        const auto smooth = [](double t) { return t * t * (3 - 2 * t); };
        for (int y = 0; y < m_size.height(); ++y)
            for (int x = 0; x < m_size.width(); ++x) {
                const double fx = x / cell, fy = y / cell;
                const int ix = int(fx), iy = int(fy);
                const double tx = smooth(fx - ix), ty = smooth(fy - iy);
                const auto g = [&](int i, int j) { return grid[std::size_t(j) * std::size_t(gw) + std::size_t(i)]; };
                const double top = g(ix, iy) * (1 - tx) + g(ix + 1, iy) * tx;
                const double bottom = g(ix, iy + 1) * (1 - tx) + g(ix + 1, iy + 1) * tx;
                m_grey[index(x, y)] += amplitude * (top * (1 - ty) + bottom * ty);
            }
    }

    QSize m_size;
    std::vector<double> m_grey;
};

} // namespace EdgeImages
