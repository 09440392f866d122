/*
 * A sweep over the rows: m_open holds the previous row's rectangles in order, m_next collects this
 * row's, and rectangles that can no longer grow move to m_done. m_k only moves forward, so each
 * row costs time linear in its runs.
 */
#include "platform/RunMerger.h"

#include <utility>

void TRunMerger::BeginRow(int y)
{
    if (m_inRow) CloseRow();
    // A gap between rows means nothing above can be continued.
    if (y != m_y + 1) {
        m_done.insert(m_done.end(), m_open.begin(), m_open.end());
        m_open.clear();
    }
    m_y = y;
    m_k = 0;
    m_next.clear();
    m_inRow = true;
}

void TRunMerger::Add(int left, int end)
{
    // Open rectangles that start further left cannot match this run or any later one, so they are
    // finished.
    while (m_k < m_open.size() && m_open[m_k].left() < left)
        m_done.push_back(m_open[m_k++]);
    // A match needs the same first and last pixel (end - 1). For example, an open rectangle over x
    // 2..5 and Add(2, 6) grows down to row m_y.
    if (m_k < m_open.size() && m_open[m_k].left() == left && m_open[m_k].right() == end - 1) {
        QRect grown = m_open[m_k++];
        grown.setBottom(m_y);
        m_next.push_back(grown);
        return;
    }
    // Same left edge but a different width: the one above ends here, and the run starts its own
    // rectangle.
    if (m_k < m_open.size() && m_open[m_k].left() == left) m_done.push_back(m_open[m_k++]);
    m_next.emplace_back(left, m_y, end - left, 1);
}

void TRunMerger::CloseRow()
{
    while (m_k < m_open.size())
        m_done.push_back(m_open[m_k++]);
    std::swap(m_open, m_next);
    m_inRow = false;
}

std::vector<QRect> TRunMerger::Finish()
{
    if (m_inRow) CloseRow();
    m_done.insert(m_done.end(), m_open.begin(), m_open.end());
    m_open.clear();
    m_next.clear();
    m_inRow = false;
    return std::exchange(m_done, {});
}
