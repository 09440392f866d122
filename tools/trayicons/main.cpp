// Draws the tray icons: a small protractor, in colour for a shown window
// (AppTray.ico) and in grey for one hidden in the tray (AppTrayGray.ico).
//
//   gyrolan-trayicons <data folder>
//
// Each file holds a 16 and a 32 pixel picture as 32-bit DIBs with alpha. The
// drawing is plain arithmetic on sample points, not a painter, so the bytes
// are the same on every run.

#include <QByteArray>
#include <QDir>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;   // premultiplied, 0..1
};

Rgba Over(Rgba below, double r, double g, double b, double a)
{
    return {r * a + below.r * (1 - a), g * a + below.g * (1 - a), b * a + below.b * (1 - a), a + below.a * (1 - a)};
}

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// One sample of the glyph, in a unit square with y growing downwards.
Rgba Sample(double x, double y, double stroke)
{
    const double cx = 0.5, cy = 0.76, r = 0.44;
    const double d = std::hypot(x - cx, y - cy);
    Rgba c;
    // The half disc, lightly tinted.
    if (y <= cy && d <= r) c = Over(c, 0.75, 0.87, 1.0, 0.55);
    // Rim, base line and ticks in blue.
    bool blue = (y <= cy + stroke / 2 && std::fabs(d - r) <= stroke / 2)
                || (std::fabs(y - cy) <= stroke / 2 && std::fabs(x - cx) <= r + stroke / 2);
    for (int k = 1; k < 6; ++k) {
        const double angle = std::numbers::pi * k / 6;
        const double ux = std::cos(angle), uy = -std::sin(angle);
        if (SegmentDistance(x, y, cx + ux * r * 0.7, cy + uy * r * 0.7, cx + ux * r, cy + uy * r) <= stroke / 2)
            blue = true;
    }
    if (blue) c = Over(c, 0.0, 0.36, 0.80, 1.0);
    // One arm, turned up to the right, in orange.
    const double armAngle = std::numbers::pi * 55 / 180;
    if (SegmentDistance(x, y, cx, cy, cx + std::cos(armAngle) * r * 1.05, cy - std::sin(armAngle) * r * 1.05)
        <= stroke * 0.6)
        c = Over(c, 0.93, 0.45, 0.05, 1.0);
    return c;
}

// BGRA rows, top row first, straight alpha.
std::vector<std::uint8_t> Draw(int size, bool grey)
{
    constexpr int kSamples = 4;
    const double stroke = 1.6 / size + 0.03;
    std::vector<std::uint8_t> pixels(std::size_t(size) * size * 4);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            Rgba sum;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Rgba s = Sample((px + (sx + 0.5) / kSamples) / size, (py + (sy + 0.5) / kSamples) / size,
                                          stroke);
                    sum.r += s.r, sum.g += s.g, sum.b += s.b, sum.a += s.a;
                }
            const double n = kSamples * kSamples;
            const double a = sum.a / n;
            double r = 0, g = 0, b = 0;
            if (a > 0) r = sum.r / n / a, g = sum.g / n / a, b = sum.b / n / a;
            if (grey) r = g = b = 0.299 * r + 0.587 * g + 0.114 * b;
            const auto byte = [](double v) { return std::uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
            std::uint8_t* p = &pixels[(std::size_t(py) * size + px) * 4];
            const std::uint8_t alpha = byte(a);
            p[0] = alpha ? byte(b) : 0;
            p[1] = alpha ? byte(g) : 0;
            p[2] = alpha ? byte(r) : 0;
            p[3] = alpha;
        }
    return pixels;
}

void Put16(QByteArray& out, unsigned v)
{
    out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void Put32(QByteArray& out, unsigned v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The icon image as an .ico stores it: header, bottom-up BGRA, AND mask.
QByteArray DibOf(int size, const std::vector<std::uint8_t>& pixels)
{
    const int maskStride = ((size + 31) / 32) * 4;
    QByteArray dib;
    Put32(dib, 40);
    Put32(dib, unsigned(size));
    Put32(dib, unsigned(size * 2));
    Put16(dib, 1);
    Put16(dib, 32);
    Put32(dib, 0);
    Put32(dib, unsigned(size * size * 4 + maskStride * size));
    for (int i = 0; i < 4; ++i) Put32(dib, 0);
    for (int y = size - 1; y >= 0; --y)
        dib.append(reinterpret_cast<const char*>(&pixels[std::size_t(y) * size * 4]), size * 4);
    for (int y = size - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < size; ++x)
            if (pixels[(std::size_t(y) * size + x) * 4 + 3] == 0) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        dib.append(row);
    }
    return dib;
}

QByteArray IconFile(bool grey)
{
    const int sizes[] = {16, 32};
    QByteArray file;
    Put16(file, 0);
    Put16(file, 1);
    Put16(file, 2);
    std::vector<QByteArray> images;
    for (const int size : sizes) images.push_back(DibOf(size, Draw(size, grey)));
    unsigned offset = 6 + 16 * 2;
    for (std::size_t i = 0; i < images.size(); ++i) {
        file.append(char(sizes[i])).append(char(sizes[i])).append('\0').append('\0');
        Put16(file, 1);
        Put16(file, 32);
        Put32(file, unsigned(images[i].size()));
        Put32(file, offset);
        offset += unsigned(images[i].size());
    }
    for (const QByteArray& image : images) file.append(image);
    return file;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gyrolan-trayicons <data folder>\n");
        return 2;
    }
    const QDir data(QString::fromLocal8Bit(argv[1]));
    for (const bool grey : {false, true}) {
        QSaveFile file(data.filePath(grey ? QStringLiteral("AppTrayGray.ico") : QStringLiteral("AppTray.ico")));
        if (!file.open(QIODevice::WriteOnly) || file.write(IconFile(grey)) < 0 || !file.commit()) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file.fileName()), qPrintable(file.errorString()));
            return 1;
        }
    }
    return 0;
}
