#pragma once

#include "skins/SkinValues.h"

#include <QString>

#include <array>

// One control of a skin: where it sits and what it moves with (look 0), and
// the parts of the skin image that picture it pressed (1), hovered (2) and
// normal (3).
class TRectPlus {
public:
    enum Look { Placement = 0, Pressed = 1, Hover = 2, Normal = 3 };
    static constexpr int LookCount = 4;

    TRectPlus() = default;

    // Reads one look from its descriptor text. Only look 0 sets the attachment
    // flags; looks outside 0..3 are brought into that range first.
    void LoadLook(int look, const QString& text, qint32 imageWidth, qint32 imageHeight);

    // The rectangle of a look. A picture left all zero takes, once and for
    // good, the rectangle its fallback has at that moment: normal the
    // placement, hover the normal picture, pressed the hover picture.
    TSkinRect GetRect(int look);

    // A control whose placement is all zero does not exist in the skin.
    bool IsPresent() const { return !m_rects[Placement].IsAllZero(); }
    TAttachment Attachment() const;

    bool OnBase = false;
    bool OnSlideA = false;
    bool OnSlideB = false;

private:
    static int ClampLook(int look);

    std::array<TSkinRect, LookCount> m_rects{};
};
