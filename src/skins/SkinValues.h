#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

// The value syntaxes of a skin descriptor: colours, item lists, rectangles,
// placements and points. Everything here is pure text-to-value work.

// A Windows colour value, 0x00BBGGRR.
using TColor = quint32;

// A rectangle of the skin image as its descriptor states it: right and bottom
// are one past the last column and row, and nothing forces them past left and top.
struct TSkinRect {
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Right = 0;
    qint32 Bottom = 0;

    bool IsAllZero() const { return Left == 0 && Top == 0 && Right == 0 && Bottom == 0; }
    qint64 width() const { return qint64(Right) - Left; }
    qint64 height() const { return qint64(Bottom) - Top; }
    // Inverted rectangles become empty QRects.
    QRect ToQRect() const;
    friend bool operator==(const TSkinRect&, const TSkinRect&) = default;
};

struct TSkinPoint {
    qint32 X = 0;
    qint32 Y = 0;
    friend bool operator==(const TSkinPoint&, const TSkinPoint&) = default;
};

// What a control moves with, from the fifth item of its placement.
enum class TAttachment { Base, SlideA, SlideB };

// Splits at commas, at whitespace or at both; a comma with nothing before the
// next comma (or the end) gives an empty item. A double-quoted item may hold
// separators ("" inside it stands for one quote).
QStringList SplitSkinItems(const QString& text);

// A 32-bit integer item: decimal, optionally signed, or hexadecimal after "$"
// or "0x" (up to 32 bits, which may spell a negative number). Anything else,
// including numbers beyond 32 bits, is no number.
std::optional<qint32> ParseSkinInteger(const QString& item);

// "rrggbb" in either case. The pairs are taken from positions 5-6, 3-4 and 1-2
// (a pair beyond the end of the text is empty) and read as one hexadecimal
// number, which is then the colour 0x00BBGGRR; characters after the sixth are
// never looked at. No value when the pairs hold anything but hexadecimal
// digits or are all empty.
std::optional<TColor> HexToColor(const QString& text);

// The entries of a colour list that are readable colours, in order; entries
// that HexToColor cannot read are dropped so that the colour bar only ever
// steps through real colours.
QStringList ParseColorList(const QString& text);

// The rectangle rule on the first four items x, y, w, h against an image of
// width imageWidth and height imageHeight: left = min(x, W), top = min(y, H),
// right = min(x + w, W), bottom = min(y + h, H). A missing or unreadable x or
// y makes left or top 0; a missing or unreadable x or w makes right equal to
// left, and y or h bottom equal to top. Sums that leave 32 bits saturate.
TSkinRect ParseSkinRect(const QStringList& items, qint32 imageWidth, qint32 imageHeight);
TSkinRect ParseSkinRect(const QString& text, qint32 imageWidth, qint32 imageHeight);

// The fifth item of a placement: "1" arm A, "2" arm B, anything else the base.
TAttachment ParseAttachment(const QStringList& items);

// x = min(x, W), y = min(y, H); a missing or unreadable item counts as 0.
TSkinPoint ParseSkinPoint(const QString& text, qint32 imageWidth, qint32 imageHeight);

// "0, 0, W, H": the rectangle text of the whole image.
QString WholeImageRectText(qint32 imageWidth, qint32 imageHeight);
