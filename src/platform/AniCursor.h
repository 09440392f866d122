#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QPoint>
#include <QString>

#include <optional>
#include <vector>

// Reader for animated cursor files (.ani): a RIFF "ACON" container with an
// "anih" header, optional "rate" and "seq " chunks and a LIST "fram" of
// "icon" chunks, each a complete .cur/.ico file. Everything is read from
// memory and every length and count is checked against the bytes at hand, so
// a hostile or cut-off file fails with a message instead of reading past the
// end or asking for a huge allocation.

// Limits far above anything a cursor needs, low enough that a lying header
// cannot make us allocate much.
inline constexpr int kAniMaxFrames = 256;
inline constexpr int kAniMaxSteps = 1024;
inline constexpr int kAniMaxImageSide = 256;
inline constexpr qint64 kAniMaxFileBytes = 8 * 1024 * 1024;
// A zero or absurd rate would spin the timer or freeze the animation.
inline constexpr int kAniMinStepMs = 10;
inline constexpr int kAniMaxStepMs = 60 * 1000;

struct TCursorFrame {
    QImage image; // Format_ARGB32, straight alpha
    QPoint hotspot; // inside the image
};

struct TAniCursor {
    std::vector<TCursorFrame> frames; // the distinct pictures
    std::vector<int> sequence; // per step: index into frames
    std::vector<int> durationsMs; // per step: how long it shows
};

// One image from a .cur or .ico file. Of several entries the largest (then
// deepest) is taken. A .cur entry gives the hotspot; an icon's is its centre.
std::optional<TCursorFrame> ReadCursorImage(QByteArrayView bytes, QString* error = nullptr);

std::optional<TAniCursor> ReadAniCursor(QByteArrayView bytes, QString* error = nullptr);
std::optional<TAniCursor> LoadAniCursor(const QString& path, QString* error = nullptr);

// Display rates are counted in jiffies of 1/60 s.
int AniJiffiesToMs(quint32 jiffies);
