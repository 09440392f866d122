#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>

// Everything drawn here comes from our own outlines, never from a system
// font, so the skins come out the same on every machine.

// Text in a stroke font of digits and the letters A and B. The cell is 5 x 8
// units; height is the cap height in pixels.
double StrokeTextWidth(const QString& text, double height);
void DrawStrokeText(QPainter& painter, const QString& text, QPointF centre, double height, double penWidth,
                    const QColor& color);

// The pictures on the controls.
enum class TSymbol {
    Close,
    SwatchA,
    SwatchB,
    Menu,
    Next45,
    Prev45,
    RotateCw,
    RotateCcw,
    SlideIn,
    SlideOut,
    Shorter,
    Longer,
    MoveLeft,
    MoveUp,
    MoveRight,
    MoveDown,
};

struct TSymbolStyle {
    QColor ink; // strokes and filled heads
    double penWidth = 1.6;
    // Swatches show the first colours of their arm's colour list, framed.
    QColor swatch[4];
    QColor swatchFrame;
};

// Draws a symbol centred in box; the symbol scales with the box's smaller side
// (designed for 18 px).
void DrawSymbol(QPainter& painter, TSymbol symbol, const QRectF& box, const TSymbolStyle& style);
