// Draws the program's icon, a small protractor, everywhere it is shown:
//  - the tray icons, in colour for a shown window (AppTray.ico) and in grey
//    for one hidden in the tray (AppTrayGray.ico), each a 16 and a 32 pixel
//    picture as 32-bit DIBs with alpha;
//  - the application icon of the window, the launcher and the menus, as a
//    hicolor icon theme: icons/hicolor/NxN/apps/com.kelvaro.Gyrolan.png for
//    N = 16 ... 256 and icons/hicolor/scalable/apps/com.kelvaro.Gyrolan.svg.
//
//   gyrolan-appicons <data folder>
//
// The pixels are plain arithmetic on sample points, not a painter, and the
// scalable picture states the same shapes as vectors, so all of them show
// one piece of art.

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QImage>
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
    double r = 0, g = 0, b = 0, a = 0; // premultiplied, 0..1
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

// The art, in a unit square with y growing downwards.
constexpr double kCx = 0.5, kCy = 0.76, kR = 0.44;
constexpr double kArmDegrees = 55;
constexpr double kTickFrom = 0.7; // ticks run from this share of the radius to the rim
constexpr double kArmReach = 1.05; // the arm reaches a little past the rim
constexpr double kArmWidth = 1.2; // the arm is this much wider than the other strokes

double StrokeFor(double size)
{
    return 1.6 / size + 0.03;
}

// One sample of the glyph.
Rgba Sample(double x, double y, double stroke)
{
    const double cx = kCx, cy = kCy, r = kR;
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
        if (SegmentDistance(x, y, cx + ux * r * kTickFrom, cy + uy * r * kTickFrom, cx + ux * r, cy + uy * r)
            <= stroke / 2)
            blue = true;
    }
    if (blue) c = Over(c, 0.0, 0.36, 0.80, 1.0);
    // One arm, turned up to the right, in orange.
    const double armAngle = std::numbers::pi * kArmDegrees / 180;
    if (SegmentDistance(x, y, cx, cy, cx + std::cos(armAngle) * r * kArmReach, cy - std::sin(armAngle) * r * kArmReach)
        <= stroke * kArmWidth / 2)
        c = Over(c, 0.93, 0.45, 0.05, 1.0);
    return c;
}

// BGRA rows, top row first, straight alpha.
std::vector<std::uint8_t> Draw(int size, bool grey)
{
    constexpr int kSamples = 4;
    const double stroke = StrokeFor(size);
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
    for (int i = 0; i < 4; ++i)
        Put32(dib, 0);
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
    for (const int size : sizes)
        images.push_back(DibOf(size, Draw(size, grey)));
    unsigned offset = 6 + 16 * 2;
    for (std::size_t i = 0; i < images.size(); ++i) {
        file.append(char(sizes[i])).append(char(sizes[i])).append('\0').append('\0');
        Put16(file, 1);
        Put16(file, 32);
        Put32(file, unsigned(images[i].size()));
        Put32(file, offset);
        offset += unsigned(images[i].size());
    }
    for (const QByteArray& image : images)
        file.append(image);
    return file;
}

QImage PngImage(int size)
{
    const std::vector<std::uint8_t> pixels = Draw(size, false);
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size; ++x) {
            const std::uint8_t* p = &pixels[(std::size_t(y) * size + x) * 4];
            line[x] = qRgba(p[2], p[1], p[0], p[3]);
        }
    }
    return image;
}

QString Num(double v)
{
    return QString::number(v * 256, 'f', 2);
}

// The same shapes as Sample, as vectors on a 256 unit canvas, with the
// strokes of the largest picture.
QByteArray SvgFile()
{
    const double s = StrokeFor(256), cx = kCx, cy = kCy, r = kR;
    QString ticks;
    for (int k = 1; k < 6; ++k) {
        const double angle = std::numbers::pi * k / 6;
        const double ux = std::cos(angle), uy = -std::sin(angle);
        ticks += QStringLiteral("    <line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"/>\n")
                     .arg(Num(cx + ux * r * kTickFrom), Num(cy + uy * r * kTickFrom), Num(cx + ux * r),
                          Num(cy + uy * r));
    }
    const double armAngle = std::numbers::pi * kArmDegrees / 180;
    const QString svg =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
            "  <path d=\"M %1 %2 A %3 %3 0 0 1 %4 %2 Z\" fill=\"#bfdeff\" fill-opacity=\"0.55\"/>\n"
            "  <g fill=\"none\" stroke=\"#005ccc\" stroke-width=\"%5\">\n"
            "    <path d=\"M %1 %2 A %3 %3 0 0 1 %4 %2\"/>\n"
            "    <line x1=\"%6\" y1=\"%2\" x2=\"%7\" y2=\"%2\"/>\n"
            "  </g>\n"
            "  <g stroke=\"#005ccc\" stroke-width=\"%5\" stroke-linecap=\"round\">\n"
            "%8"
            "  </g>\n")
            .arg(Num(cx - r), Num(cy), Num(r), Num(cx + r), Num(s), Num(cx - r - s / 2), Num(cx + r + s / 2), ticks)
        + QStringLiteral("  <line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"#ee730d\" stroke-width=\"%5\" "
                         "stroke-linecap=\"round\"/>\n"
                         "</svg>\n")
              .arg(Num(cx), Num(cy), Num(cx + std::cos(armAngle) * r * kArmReach),
                   Num(cy - std::sin(armAngle) * r * kArmReach), Num(s * kArmWidth));
    return svg.toUtf8();
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit()) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

QByteArray PngBytes(int size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    PngImage(size).save(&buffer, "PNG");
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gyrolan-appicons <data folder>\n");
        return 2;
    }
    const QDir data(QString::fromLocal8Bit(argv[1]));
    bool ok = Write(data.filePath(QStringLiteral("AppTray.ico")), IconFile(false))
        && Write(data.filePath(QStringLiteral("AppTrayGray.ico")), IconFile(true));
    const QString name = QStringLiteral("com.kelvaro.Gyrolan");
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        ok = ok
            && Write(data.filePath(QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(name)),
                     PngBytes(size));
    ok = ok && Write(data.filePath(QStringLiteral("icons/hicolor/scalable/apps/%1.svg").arg(name)), SvgFile());
    return ok ? 0 : 1;
}
