// A picture of a skin as the protractor window composes it: the base, its
// controls, the arc, the text box, then each arm's slide, controls and colour
// bar, turned about the centre. Everything is placed from the descriptor as
// TDexelSkin reads it, so a wrong key shows up here as a wrong picture.

#include "SkinArt.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

QColor opaque(TColor c)
{
    return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
}

QImage loadSkinImage(const TDexelSkin& skin)
{
    QImage image(skin.ImagePath);
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (!skin.ImageIsPng) {
        const QRgb key = opaque(skin.GetTransColor()).rgb();
        for (int y = 0; y < image.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((row[x] | 0xff000000u) == key) row[x] = 0;
        }
    }
    return image;
}

QImage piece(const QImage& image, const TSkinRect& r)
{
    return image.copy(r.toQRect());
}

void checkerboard(QPainter& p, const QRect& area)
{
    p.fillRect(area, QColor(128, 128, 128));
    for (int y = area.top(); y < area.bottom(); y += 16)
        for (int x = area.left(); x < area.right(); x += 16)
            if (((x - area.left()) / 16 + (y - area.top()) / 16) % 2 == 0)
                p.fillRect(QRect(x, y, 16, 16), QColor(104, 104, 104));
}

struct TArm {
    double angle;
    int length;
    TAttachment attachment;
};

} // namespace

bool WritePreview(const QString& descriptorPath, const QString& outputPath, QString* error)
{
    TDexelSkin skin(descriptorPath);
    if (skin.ImageFailed) {
        *error = QStringLiteral("cannot load the image of ") + descriptorPath;
        return false;
    }
    const QImage image = loadSkinImage(skin);
    const int px = skin.BaseCenter.X - skin.BaseRect.Left;
    const int py = skin.BaseCenter.Y - skin.BaseRect.Top;
    const int scx = skin.SlideCenter.X - skin.SlideRect.Left;
    const int scy = skin.SlideCenter.Y - skin.SlideRect.Top;

    // A roomy canvas; the picture is cropped to what was drawn.
    const int canvasSize = 1600;
    const QPoint c(canvasSize / 2, canvasSize / 2);
    const int baseX = c.x() - px;
    const int baseY = c.y() - py;
    QImage scene(canvasSize, canvasSize, QImage::Format_ARGB32_Premultiplied);
    scene.fill(Qt::transparent);

    const int reach = int(skin.BaseRect.width() / 2) + 30;
    const TArm armA{30.0, reach + 10, TAttachment::SlideA};
    const TArm armB{120.0, reach - 10, TAttachment::SlideB};

    QPainter p(&scene);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setRenderHint(QPainter::Antialiasing, true);

    // Within an arm's frame, (0, 0) is the top-left of the centre pixel and
    // the arm points along +x; a positive angle turns clockwise on screen.
    const auto armFrame = [&](const TArm& arm) {
        p.resetTransform();
        p.translate(c.x() + 0.5, c.y() + 0.5);
        p.rotate(arm.angle);
        p.translate(-0.5, -0.5);
    };
    const auto drawControls = [&](TAttachment attachment, int length) {
        for (int i = 0; i < kSkinControlCount; ++i) {
            TRectPlus& control = skin.Controls[std::size_t(i)];
            if (!control.IsPresent() || control.Attachment() != attachment) continue;
            const TSkinRect main = control.GetRect(TRectPlus::Placement);
            const TSkinRect normal = control.GetRect(TRectPlus::Normal);
            const QPoint at(main.Left - skin.BaseRect.Left + length, main.Top - skin.BaseRect.Top);
            if (attachment == TAttachment::Base)
                p.drawImage(QPoint(baseX, baseY) + at, piece(image, normal));
            else
                p.drawImage(at - QPoint(px, py), piece(image, normal));
        }
    };

    // Base and its controls.
    p.drawImage(baseX, baseY, piece(image, skin.BaseRect));
    drawControls(TAttachment::Base, 0);

    // Arc from arm A clockwise to arm B at CurveEdge, in arm A's colour.
    const QColor colourA = opaque(skin.GetSlideAColor());
    const QColor colourB = opaque(skin.GetSlideBColor());
    {
        const double r = skin.CurveEdge;
        const double sweep = std::fmod(armB.angle - armA.angle + 360.0, 360.0);
        const int n = int(std::nearbyint(sweep / 90.0 * r)) + 2;
        QPolygonF points;
        for (int k = 0; k <= n; ++k) {
            const double t = armA.angle * std::numbers::pi / 180.0 + (2 * std::numbers::pi * k / n) * sweep / 360.0;
            points << QPointF(c.x() + std::nearbyint(r * std::cos(t)) + 0.5, c.y() + std::nearbyint(r * std::sin(t)) + 0.5);
        }
        p.setPen(QPen(colourA, 1.0));
        p.drawPolyline(points);
    }

    // The text box, with the measurement centred as the window draws it.
    if (skin.SizeRect.IsPresent()) {
        const TSkinRect box = skin.SizeRect.GetRect(TRectPlus::Placement);
        const int w = int(box.width());
        const int h = int(box.height());
        QImage text(w, h, QImage::Format_ARGB32_Premultiplied);
        text.fill(Qt::transparent);
        QPainter tp(&text);
        QFont font(skin.FontFace);
        font.setPixelSize(skin.FontSize);
        font.setBold(skin.FontBold);
        font.setItalic(skin.FontItalic);
        tp.setFont(font);
        tp.setPen(opaque(skin.GetFontColor()));
        const QString measurement = QString::number(std::fmod(armB.angle - armA.angle + 360.0, 360.0));
        const QFontMetrics metrics(font);
        const int tw = metrics.horizontalAdvance(measurement);
        const int x = std::max(1, int(std::nearbyint(w / 2.0 - tw / 2.0 - 1)));
        tp.drawText(x, metrics.ascent(), measurement);
        tp.end();
        p.drawImage(baseX + box.Left - skin.BaseRect.Left, baseY + box.Top - skin.BaseRect.Top, text);
    }

    // Arms: slide, controls, then the thin colour bar on top.
    for (const TArm& arm : {armA, armB}) {
        const bool isA = arm.attachment == TAttachment::SlideA;
        armFrame(arm);
        p.drawImage(arm.length - scx, -scy, piece(image, isA ? skin.SlideRect : skin.SlideBRect));
        drawControls(arm.attachment, arm.length);
        const int from = skin.BaseEdge - scx;
        const int to = arm.length + skin.SlideEdge - scx;   // one past the last pixel
        if (to > from) p.fillRect(QRectF(from, 0, to - from, 1), isA ? colourA : colourB);
    }
    p.end();

    // Crop to what was drawn, put it on a checkerboard, and add the control
    // pictures (normal, hover, pressed) at twice their size beside it.
    QRect used;
    for (int y = 0; y < scene.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(scene.constScanLine(y));
        for (int x = 0; x < scene.width(); ++x)
            if (qAlpha(row[x])) used |= QRect(x, y, 1, 1);
    }
    used.adjust(-16, -16, 16, 16);

    QRect sheet;
    for (int i = 0; i < kSkinControlCount; ++i) {
        TRectPlus& control = skin.Controls[std::size_t(i)];
        if (!control.IsPresent()) continue;
        for (int look : {TRectPlus::Normal, TRectPlus::Hover, TRectPlus::Pressed})
            sheet |= control.GetRect(look).toQRect();
    }
    const int zoom = 2;
    const QSize sheetSize = sheet.size() * zoom;
    const int width = used.width() + sheetSize.width() + 32;
    const int height = std::max(used.height(), sheetSize.height() + 32);
    QImage out(width, height, QImage::Format_ARGB32);
    QPainter o(&out);
    checkerboard(o, out.rect());
    o.drawImage(QPoint(0, (height - used.height()) / 2), scene, used);
    const QImage sheetImage = image.copy(sheet).scaled(sheetSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QPoint sheetAt(used.width() + 8, 16);
    o.fillRect(QRect(sheetAt - QPoint(8, 8), sheetSize + QSize(16, 16)), QColor(230, 232, 236));
    o.drawImage(sheetAt, sheetImage);
    o.end();
    if (!out.save(outputPath, "PNG")) {
        *error = QStringLiteral("cannot write ") + outputPath;
        return false;
    }
    return true;
}
