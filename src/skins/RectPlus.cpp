/*
 * Keeps one skin control's four rectangles, each parsed from descriptor text and clipped to the
 * image size. Loading look 0 also sets the attachment flags. GetRect fills an all-zero picture
 * from its fallback only when first asked.
 */
#include "skins/RectPlus.h"

#include <algorithm>

int TRectPlus::ClampLook(int look)
{
    return std::clamp(look, 0, LookCount - 1);
}

void TRectPlus::LoadLook(int look, const QString& text, qint32 imageWidth, qint32 imageHeight)
{
    const QStringList items = SplitSkinItems(text);
    // Only the placement line's fifth item picks the attachment, and exactly one of the three
    // flags ends up true.
    if (look == Placement) {
        const TAttachment attachment = ParseAttachment(items);
        OnBase = attachment == TAttachment::Base;
        OnSlideA = attachment == TAttachment::SlideA;
        OnSlideB = attachment == TAttachment::SlideB;
    }
    m_rects[ClampLook(look)] = ParseSkinRect(items, imageWidth, imageHeight);
}

TSkinRect TRectPlus::GetRect(int look)
{
    const int l = ClampLook(look);
    if (l != Placement && m_rects[l].IsAllZero()) {
        // The chain always ends at placement, so the index stays within 0..3: 3 goes to 0, and 1
        // or 2 go to the next look.
        const int fallback = l == Normal ? Placement : l + 1;
        m_rects[l] = m_rects[fallback];
    }
    return m_rects[l];
}

TAttachment TRectPlus::Attachment() const
{
    // If the flags are set by hand so that several are true, SlideA wins over SlideB.
    if (OnSlideA) return TAttachment::SlideA;
    if (OnSlideB) return TAttachment::SlideB;
    return TAttachment::Base;
}
