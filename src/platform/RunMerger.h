#pragma once

#include <QRect>

#include <vector>

// Turns runs of pixels, given row by row from the top and left to right in
// each row, into few rectangles: a run with exactly the extent of a run in
// the row just above extends that one downwards. Rows must come one after
// the other; a skipped row simply ends every open rectangle.
class TRunMerger {
public:
    void BeginRow(int y);
    // Pixels [left, end) of the current row; runs of a row must not touch.
    void Add(int left, int end);
    // Every rectangle so far; the merger is empty afterwards.
    std::vector<QRect> Finish();

private:
    void CloseRow();

    std::vector<QRect> m_done;
    std::vector<QRect> m_open; // the previous row's rectangles, left to right
    std::vector<QRect> m_next; // this row's
    size_t m_k = 0; // first rectangle of m_open not yet matched
    int m_y = 0;
    bool m_inRow = false;
};
