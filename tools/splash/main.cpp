// Draws the splash picture and the about-this-skin decoration from code, so
// the artwork is ours and reproducible: no fonts, no input files, fixed
// colours and geometry. Usage: gyrolan-splashgen <img folder>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <cstdio>

namespace {

// A protractor half-disc with its scale and two arms, centred at c.
void DrawProtractor(QPainter& p, QPointF c, double r, double armA, double armB)
{
    QPainterPath half;
    half.moveTo(c);
    half.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 0, 180);
    half.closeSubpath();
    QLinearGradient body(c.x(), c.y() - r, c.x(), c.y());
    body.setColorAt(0, QColor(90, 170, 230, 200));
    body.setColorAt(1, QColor(30, 80, 150, 200));
    p.setPen(QPen(QColor(200, 230, 255), 2));
    p.setBrush(body);
    p.drawPath(half);

    // The scale: a tick every 5 degrees, longer every 10 and 45.
    for (int deg = 0; deg <= 180; deg += 5) {
        const double len = deg % 45 == 0 ? 22 : deg % 10 == 0 ? 14 : 8;
        const double a = qDegreesToRadians(double(deg));
        const QPointF outer(c.x() + r * qCos(a), c.y() - r * qSin(a));
        const QPointF inner(c.x() + (r - len) * qCos(a), c.y() - (r - len) * qSin(a));
        p.setPen(QPen(QColor(235, 245, 255), deg % 45 == 0 ? 2.0 : 1.0));
        p.drawLine(inner, outer);
    }

    // The measured arc between the arms.
    p.setPen(QPen(QColor(255, 210, 80), 3));
    p.setBrush(Qt::NoBrush);
    const double ar = r * 0.42;
    p.drawArc(QRectF(c.x() - ar, c.y() - ar, 2 * ar, 2 * ar), int(armA * 16), int((armB - armA) * 16));

    const auto arm = [&](double deg, QColor colour) {
        const double a = qDegreesToRadians(deg);
        const QPointF end(c.x() + r * 1.25 * qCos(a), c.y() - r * 1.25 * qSin(a));
        p.setPen(QPen(colour, 7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c, end);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(end, 6, 6);
    };
    arm(armA, QColor(230, 70, 60));
    arm(armB, QColor(70, 200, 110));
    p.setBrush(QColor(250, 250, 250));
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.drawEllipse(c, 7, 7);
}

QImage Splash()
{
    QImage img(494, 300, QImage::Format_ARGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient sky(QPointF(247, 120), 320);
    sky.setColorAt(0, QColor(28, 52, 92));
    sky.setColorAt(1, QColor(6, 10, 22));
    p.fillRect(img.rect(), sky);

    // A faint grid, like the drafting paper a protractor lies on.
    p.setPen(QPen(QColor(255, 255, 255, 18), 1));
    for (int x = 0; x < img.width(); x += 19)
        p.drawLine(x, 0, x, img.height());
    for (int y = 0; y < img.height(); y += 19)
        p.drawLine(0, y, img.width(), y);

    DrawProtractor(p, QPointF(247, 225), 150, 20, 118);

    // A band at the bottom for the link and version labels.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawRect(0, 268, 494, 32);
    // A pale plate under the link label, whose blue would hardly show on
    // the dark band.
    p.setBrush(QColor(232, 238, 246));
    p.drawRoundedRect(QRectF(44, 272, 72, 22), 4, 4);
    p.end();
    return img.convertToFormat(QImage::Format_RGB32);
}

QImage Decoration()
{
    QImage img(162, 113, QImage::Format_ARGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), Qt::white);
    DrawProtractor(p, QPointF(81, 96), 62, 35, 140);
    p.end();
    return img.convertToFormat(QImage::Format_RGB32);
}

bool Write(const QImage& image, const QString& path, const char* format, int quality)
{
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gyrolan-splashgen <img folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    const bool ok = Write(Splash(), dir.filePath(QStringLiteral("splash.png")), "png", -1)
        && Write(Decoration(), dir.filePath(QStringLiteral("aboutSkin.jpg")), "jpeg", 90);
    return ok ? 0 : 1;
}
