#pragma once

#include "Glyphs.h"

#include "settings/IniFile.h"
#include "skins/DexelSkin.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

// The looks of a control picture, in the order they sit side by side in the
// picture sheet of a skin image.
enum class TLook { Normal = 0, Hover = 1, Pressed = 2 };

// How a family of buttons looks in each of its three states.
struct TButtonTheme {
    bool round = false; // circle, else a rounded square
    double cornerRadius = 4.0;
    QColor fill[3];
    QColor frame[3];
    double frameWidth[3] = {1.0, 1.5, 1.0};
    QColor ink[3];
    QColor swatchFrame;
    QColor swatch[4];
    double penWidth = 1.6;
};

// One control as a skin shows it: what it is, what it moves with, where it
// sits (skin-image coordinates, as if both arms lay at angle 0 and length 0)
// and where its three pictures are in the image.
struct TControlArt {
    TSkinControl control;
    TSymbol symbol;
    int attachment = 0; // 0 base, 1 arm A, 2 arm B
    QRect placement;
    QRect picture[3]; // by TLook
};

// A finished skin: the picture and the descriptor, ready to be written.
struct TSkinArt {
    QString folder; // relative to the data folder: "default", "skins/ring"
    QString descriptorName; // "default.ini"
    QString imageName; // "default.png"
    QImage image;
    // The same pictures drawn at twice the resolution ("Image2x").
    QString image2xName; // "default@2x.png"
    QImage image2x;
    IniFile descriptor;
};

TSkinArt MakeDefaultSkin();
TSkinArt MakeRingSkin();

// A picture of size × scale, drawn by `draw` in the picture's own units.
QImage DrawAtScale(QSize size, int scale, const std::function<void(QPainter&)>& draw);

// "x, y, w, h" and "x, y, w, h, a".
QString RectText(const QRect& r);
QString PlacementText(const QRect& r, int attachment);

// Lays out the picture sheet: control i gets a column of looks in cell rows
// starting at origin, rowsPerGroup controls per column group.
void AssignPictures(std::vector<TControlArt>& controls, QPoint origin, int cell, int rowsPerGroup, int groupGap,
                    QSize pictureSizeOf(const TControlArt&));

void DrawButton(QPainter& painter, const QRect& picture, TLook look, const TButtonTheme& theme, TSymbol symbol);

// The "Horizontal" placements and the three picture sections of the controls.
void WriteControls(IniFile& ini, const std::vector<TControlArt>& controls);

// The symbol of each control, in key order.
TSymbol SymbolOf(TSkinControl control);

// Colours as the descriptor spells them ("rrggbb") and back.
QString HexText(const QColor& c);
QColor ColorFromHex(const QString& text);

// Writes every skin into dataDir; returns false on the first failure.
bool WriteSkins(const QString& dataDir, QString* error);

// Composes a skin the way the protractor window does, from the descriptor as
// TDexelSkin reads it, and saves it as a PNG; at a scale of 2, as a screen of
// that scale shows it.
bool WritePreview(const QString& descriptorPath, const QString& outputPath, QString* error, int scale = 1);
