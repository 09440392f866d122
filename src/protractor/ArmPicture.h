#pragma once

#include "raster/RotLayer.h"

#include <QPoint>

#include <initializer_list>
#include <vector>

// An arm's slide drawn with the controls that lie on it. The controls turn
// with the slide, so their pictures are merged into the slide's, once, when
// one of them is shown or hidden; a drag step then samples the arm once
// instead of once for the slide and once more for each control. The
// controls' layers stay, for hit tests and their looks, but draw nothing.
class TArmPicture {
public:
    // Starts over with the slide's own picture, what `slide` holds now.
    void Reset(TRotLayer* slide);
    // Carries the layers of one control, whose pictures lie at `offset` in
    // the slide's picture, when all of them lie inside it; otherwise that
    // control draws itself.
    void Carry(std::initializer_list<TRotLayer*> layers, QPoint offset);
    // Gives the slide its picture anew when a carried layer was shown or
    // hidden since the last time.
    void Refresh();
    // The slide's own picture at twice the resolution: the slide gets it at
    // once, with the carried controls' finer pictures merged in.
    void SetFinePiece(TBitmap32Ex fine);

private:
    struct TCarried {
        TRotLayer* Layer = nullptr;
        QPoint Offset;
    };
    TRotLayer* m_slide = nullptr;
    TBitmap32Ex m_piece; // the slide's own picture
    TBitmap32Ex m_finePiece; // and at twice the resolution, when it has one
    std::vector<TCarried> m_carried; // bottom first
    std::vector<bool> m_shown; // which were visible when the picture was drawn
};
