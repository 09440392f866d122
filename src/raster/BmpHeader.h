#pragma once

#include <QByteArray>
#include <QSize>

#include <optional>

// What the start of a Windows bitmap file says about its picture.
struct TBmpHeader {
    QSize Size;
    // Rows stored from the top down (a negative height in the file).
    bool TopDown = false;
    // Where the height lies in the file, for a reader that knows only bottom-up rows.
    int HeightOffset = 0;
    int HeightBytes = 0;
};

// Reads the file header and the size fields of its info header (the 12-byte
// core header or any of the larger ones). No value for anything else, or a
// size that is zero or cannot be represented.
std::optional<TBmpHeader> ReadBmpHeader(const QByteArray& start);

// The same bytes with a top-down bitmap's height made positive, so that a
// reader of bottom-up bitmaps decodes it; its rows then come upside down.
QByteArray AsBottomUp(QByteArray bytes, const TBmpHeader& header);
