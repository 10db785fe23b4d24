#pragma once

#include "TRPDFGlobal.h"

#include <QRect>
#include <QSizeF>
#include <QVector>

// Places the pages of a document for continuous vertical scrolling, one or two per
// row, from their sizes in points alone: nothing is loaded to lay out a document.
class TRPDF_EXPORT CPageLayout
{
public:
    static constexpr int kGap = 10;

    void SetPageSizes(const QVector<QSizeF> &sizes);
    void SetColumns(int columns);
    void SetScale(double pixelsPerPoint);

    int PageCount() const { return m_sizes.size(); }
    const QVector<QSizeF> &PageSizes() const { return m_sizes; }
    int Columns() const { return m_columns; }
    double Scale() const { return m_scale; }
    QSizeF PageSizePt(int page) const;

    // In content coordinates; the content is ContentSize() large.
    QRect PageRect(int page) const;
    QSize ContentSize() const { return m_content; }

    // First and last page meeting the band [top, bottom); -1, -1 for none.
    QPair<int, int> PagesIn(int top, int bottom) const;
    // The page under a content y, or the nearest one.
    int PageAt(int y) const;

    // Scales (pixels per point) that fit the widest page, or the largest page, into an area.
    double FitWidthScale(int width) const;
    double FitHeightScale(int height) const;
    double FitPageScale(const QSize &area) const;

private:
    void Relayout();

    QVector<QSizeF> m_sizes;
    QVector<QRect> m_rects;
    // Top and bottom of each row, for the binary searches.
    QVector<int> m_rowTop;
    QVector<int> m_rowBottom;
    int m_columns = 1;
    double m_scale = 1.0;
    QSize m_content;
    QSizeF m_maxRowPt;
};
