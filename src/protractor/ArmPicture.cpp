/*
 * Merges the pictures of controls lying on an arm's slide, and their finer twins, into the slide's
 * own picture so the slide draws them. Reset must come first: without a slide every other call
 * does nothing. Carry registers a control's layers and makes them stop drawing themselves, Refresh
 * redraws only when the carried layers' visibility differs from the last drawing, and SetFinePiece
 * redraws at once.
 */
#include "protractor/ArmPicture.h"

#include <algorithm>

void TArmPicture::Reset(TRotLayer* slide)
{
    m_slide = slide;
    m_piece = slide ? slide->Bitmap() : TBitmap32Ex();
    m_finePiece = TBitmap32Ex();
    m_carried.clear();
    m_shown.clear();
}

void TArmPicture::Carry(std::initializer_list<TRotLayer*> layers, QPoint offset)
{
    if (!m_slide) return;
    const QRect inside = m_piece.BoundsRect();
    // Every layer is checked before any is taken, so a control is carried whole or not at all.
    for (const TRotLayer* layer : layers)
        if (!layer || layer->Bitmap().Empty() || !inside.contains(layer->Bitmap().BoundsRect().translated(offset)))
            return;
    for (TRotLayer* layer : layers) {
        layer->SetDrawnByCarrier(true);
        m_carried.push_back({layer, offset});
    }
    // Clearing m_shown makes the next Refresh redraw even if visibility is unchanged.
    m_shown.clear();
}

void TArmPicture::Refresh()
{
    if (!m_slide || m_carried.empty()) return;
    std::vector<bool> shown(m_carried.size());
    std::transform(m_carried.begin(), m_carried.end(), shown.begin(),
                   [](const TCarried& c) { return c.Layer->Visible(); });
    if (shown == m_shown) return;
    TBitmap32Ex picture = m_piece;
    TBitmap32Ex fine = m_finePiece;
    for (const TCarried& c : m_carried) {
        if (!c.Layer->Visible()) continue;
        picture.MergeRect(c.Layer->Bitmap(), c.Layer->Bitmap().BoundsRect(), c.Offset);
        // A control without a finer picture would be missing from the finer
        // arm: the arm then goes without one.
        const TBitmap32Ex& fineControl = c.Layer->FineBitmap();
        if (fineControl.Empty())
            fine = TBitmap32Ex();
        else if (!fine.Empty())
            fine.MergeRect(fineControl, fineControl.BoundsRect(), c.Offset * 2);
    }
    m_slide->SetBitmap(std::move(picture), std::move(fine));
    m_shown = std::move(shown);
}

void TArmPicture::SetFinePiece(TBitmap32Ex fine)
{
    if (!m_slide) return;
    m_finePiece = std::move(fine);
    // With nothing carried, Refresh would return early, so the slide gets its own pictures
    // directly.
    if (m_carried.empty()) {
        m_slide->SetBitmap(TBitmap32Ex(m_piece), m_finePiece);
        return;
    }
    m_shown.clear();
    Refresh();
}
