#pragma once

#include "raster/Bitmap32Ex.h"

#include <QImage>
#include <QPoint>
#include <QPointF>

#include <optional>

// The round magnifier shown while a part of the protractor is moved: the
// desktop around one point, eight times as large, with the pixel grid, the
// arm's exact ray and the centre mark drawn over it.
inline constexpr int kLoupeDiameter = 160;
inline constexpr int kLoupeZoom = 8;

struct TLoupeView {
    // What is shown in the middle (desktop coordinates; pixel centres sit at
    // whole numbers).
    QPointF Focus;
    // The protractor's centre and the ray of the arm being moved (the ray is
    // left out when RayShown is false).
    QPointF Centre;
    double RayAngleDegrees = 0;
    bool RayShown = true;
    // A second ray from the centre (a fitted corner's other edge).
    std::optional<double> SecondRayAngleDegrees;
    // 255 shown fully, 0 gone; the fade after a drag lowers it.
    int Opacity = 255;
};

// desktop: opaque RGB32 pixels whose top-left pixel sits at origin on the
// desktop. Pixels off the picture show as black. The result has straight
// alpha and is transparent outside the circle.
TBitmap32Ex DrawLoupe(const QImage& desktop, const QPoint& origin, const TLoupeView& view);

// Where the loupe's top-left corner goes: beside the pointer, on the side
// away from the point shown, kept inside screen.
QPoint LoupePlace(const QPoint& pointer, const QPointF& focus, const QRect& screen);
