/*
 * Turns page sizes in points into pixel rectangles, stacked in rows of one or two pages. Each
 * setter runs Relayout over the whole document, which refills the rectangles, row edges, content
 * size and largest row extents. Lookups by height search the row edges, which grow from row to
 * row. The fit functions work from the extents in points, so the current scale does not affect
 * them.
 */
#include "CPageLayout.h"

#include <algorithm>
#include <cmath>

namespace {
int Pixels(double points, double scale)
{
    // At least one pixel, so a tiny page at a small scale still has a rectangle.
    return std::max(1, int(std::lround(points * scale)));
}
} // namespace

void CPageLayout::SetPageSizes(const QVector<QSizeF> &sizes)
{
    m_sizes = sizes;
    // A page with no usable size keeps a place in the layout.
    for (QSizeF &size : m_sizes) {
        // The negated comparison also catches NaN, which fails every comparison; isfinite catches
        // infinity.
        if (!(size.width() > 0.0) || !std::isfinite(size.width()))
            size.setWidth(612.0);
        if (!(size.height() > 0.0) || !std::isfinite(size.height()))
            size.setHeight(792.0);
    }
    Relayout();
}

void CPageLayout::SetColumns(int columns)
{
    // Anything but 2 becomes 1, so Relayout never divides by zero.
    m_columns = columns == 2 ? 2 : 1;
    Relayout();
}

void CPageLayout::SetScale(double pixelsPerPoint)
{
    m_scale = pixelsPerPoint;
    Relayout();
}

QSizeF CPageLayout::PageSizePt(int page) const
{
    return page >= 0 && page < m_sizes.size() ? m_sizes[page] : QSizeF();
}

QRect CPageLayout::PageRect(int page) const
{
    return page >= 0 && page < m_rects.size() ? m_rects[page] : QRect();
}

void CPageLayout::Relayout()
{
    const int count = m_sizes.size();
    m_rects.resize(count);
    // Rounded up: 5 pages in 2 columns give (5 + 1) / 2 = 3 rows, the last with one page.
    const int rows = (count + m_columns - 1) / m_columns;
    m_rowTop.resize(rows);
    m_rowBottom.resize(rows);

    // Widths of each column across the document, so that rows line up.
    QVector<int> columnWidth(m_columns, 0);
    m_maxRowPt = QSizeF();
    for (int i = 0; i < count; ++i) {
        const int column = i % m_columns;
        columnWidth[column] = std::max(columnWidth[column], Pixels(m_sizes[i].width(), m_scale));
        m_maxRowPt.setHeight(std::max(m_maxRowPt.height(), m_sizes[i].height()));
    }
    double rowWidthPt = 0.0;
    for (int row = 0; row < rows; ++row) {
        double width = 0.0;
        for (int column = 0; column < m_columns && row * m_columns + column < count; ++column)
            width += m_sizes[row * m_columns + column].width();
        rowWidthPt = std::max(rowWidthPt, width);
    }
    m_maxRowPt.setWidth(rowWidthPt);

    int contentWidth = kGap;
    for (int width : columnWidth)
        contentWidth += width + kGap;

    int y = kGap;
    for (int row = 0; row < rows; ++row) {
        int rowHeight = 0;
        int x = kGap;
        for (int column = 0; column < m_columns; ++column) {
            const int i = row * m_columns + column;
            if (i >= count)
                break;
            const int w = Pixels(m_sizes[i].width(), m_scale);
            const int h = Pixels(m_sizes[i].height(), m_scale);
            // Centred in its column: the left page of a pair leans right, the single page centres.
            int left = x + (columnWidth[column] - w) / 2;
            // In two columns the inner edges of a pair meet at the same gap in each row, whatever
            // the page widths.
            if (m_columns == 2)
                left = column == 0 ? x + columnWidth[column] - w : x;
            m_rects[i] = QRect(left, y, w, h);
            rowHeight = std::max(rowHeight, h);
            x += columnWidth[column] + kGap;
        }
        m_rowTop[row] = y;
        m_rowBottom[row] = y + rowHeight;
        y += rowHeight + kGap;
    }
    // y already includes the gap below the last row.
    m_content = QSize(contentWidth, count ? y : 0);
}

QPair<int, int> CPageLayout::PagesIn(int top, int bottom) const
{
    if (m_rowTop.isEmpty() || bottom <= top)
        return {-1, -1};
    // First row whose bottom reaches below top, last row whose top is above bottom.
    const auto first = std::upper_bound(m_rowBottom.begin(), m_rowBottom.end(), top);
    // With rows at 10 to 110 and 120 to 220, the band [110, 130) starts at row 1, as a bottom
    // equal to top does not count, and ends there too. The band [112, 118) lies in the gap: first
    // row 1, last row 0, hence none.
    const auto last = std::lower_bound(m_rowTop.begin(), m_rowTop.end(), bottom);
    const int firstRow = int(first - m_rowBottom.begin());
    const int lastRow = int(last - m_rowTop.begin()) - 1;
    if (firstRow >= m_rowTop.size() || lastRow < firstRow)
        return {-1, -1};
    const int firstPage = firstRow * m_columns;
    // The last row may be short: with 5 pages in 2 columns, row 2 would end at page 5 and is cut
    // to 4.
    const int lastPage = std::min(m_sizes.size() - 1, lastRow * m_columns + m_columns - 1);
    return {firstPage, lastPage};
}

int CPageLayout::PageAt(int y) const
{
    if (m_rowTop.isEmpty())
        return -1;
    // The row whose top is the last one at or above y, gaps counting for the row above.
    const auto it = std::upper_bound(m_rowTop.begin(), m_rowTop.end(), y);
    // A y above the first row gives -1 here and is raised to row 0. In two columns the result is
    // the row's left page.
    const int row = std::max(0, int(it - m_rowTop.begin()) - 1);
    return row * m_columns;
}

double CPageLayout::FitWidthScale(int width) const
{
    // One gap on each side and one between columns. A width of 632 with one column leaves 612, so
    // a 612 point page gets scale 1.0.
    const int room = width - kGap * (m_columns + 1);
    if (m_maxRowPt.width() <= 0.0 || room <= 0)
        return 0.0;
    return room / m_maxRowPt.width();
}

double CPageLayout::FitHeightScale(int height) const
{
    const int room = height - 2 * kGap;
    if (m_maxRowPt.height() <= 0.0 || room <= 0)
        return 0.0;
    return room / m_maxRowPt.height();
}

double CPageLayout::FitPageScale(const QSize &area) const
{
    const double byWidth = FitWidthScale(area.width());
    const double byHeight = FitHeightScale(area.height());
    // Zero means that no scale fits, and it must not pass for a real one.
    if (byWidth <= 0.0 || byHeight <= 0.0)
        return 0.0;
    // The smaller scale keeps both the widest row and the tallest page inside, even if they are in
    // different rows.
    return std::min(byWidth, byHeight);
}
