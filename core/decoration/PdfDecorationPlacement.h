#pragma once

#include "decoration/PdfDecorationGeometry.h"
#include "decoration/PdfSettingsAlignment.h"
#include "types/PdfMatrix.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"

namespace folvane {

// How a decoration's form box is sized and turned for a page, and where its centre goes: the
// part of placing a background or a watermark the two share.
class PdfDecorationPlacement {
public:
    // An image with a positive scale takes it; else a positive relativeScale makes the turned
    // box fill that share of the page's width or height, whichever it reaches first.
    PdfDecorationPlacement(const PdfDecorationGeometry& geometry, bool image, float scale, float relativeScale,
                           int rotation, const PdfSettingsAlignment& alignment, const PdfRect& box);

    // The decoration's extent on the displayed page.
    float Width() const { return m_width; }
    float Height() const { return m_height; }
    // The offsets in points (fractions of the page taken with unit 10).
    float OffsetX() const { return m_dx; }
    float OffsetY() const { return m_dy; }
    // The one target point of an untiled decoration, in the displayed page's device space.
    PdfPoint SingleTarget() const;
    // Scale, turn, then the move that puts the box's centre on the device point.
    PdfMatrix MatrixAt(const PdfPoint& devicePoint) const;

private:
    const PdfDecorationGeometry& m_geometry;
    PdfSettingsAlignment m_alignment;
    PdfMatrix m_scale;
    PdfMatrix m_rotation;
    PdfPoint m_turnedCentre;
    float m_width = 0.0f;
    float m_height = 0.0f;
    float m_dx = 0.0f;
    float m_dy = 0.0f;
};

} // namespace folvane
