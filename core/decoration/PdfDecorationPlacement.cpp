/*
 * Turns a decoration's box, scale, angle and alignment into the matrices that place it on a page.
 * The constructor settles scale, turn, extent and offsets once; SingleTarget then gives a point on
 * the displayed page, and MatrixAt carries such a point into PDF user space and moves the turned
 * centre onto it. The geometry is held by reference, so it must outlive the placement.
 */
#include "decoration/PdfDecorationPlacement.h"

#include <algorithm>
#include <cmath>

#include "decoration/PdfCompoundTypeManager.h"
#include "fz/FzGeometryMath.h"
#include "types/Geometry.h"

namespace folvane {

PdfDecorationPlacement::PdfDecorationPlacement(const PdfDecorationGeometry& geometry, bool image, float scale,
                                               float relativeScale, int rotation,
                                               const PdfSettingsAlignment& alignment, const PdfRect& box)
    : m_geometry(geometry), m_alignment(alignment)
{
    const int angle = NormalizeAngle(rotation);
    const PdfRect turned = PdfCompoundTypeManager::GetRotatedBounds(angle, box);
    const float bw0 = std::fabs(turned.x1 - turned.x0);
    const float bh0 = std::fabs(turned.y1 - turned.y0);
    if (image && scale > 0.0f) {
        m_scale.a = m_scale.d = scale;
    } else if (relativeScale > 0.0f && bw0 > 0.0f && bh0 > 0.0f) {
        // The smaller ratio wins, so neither side exceeds its share: a turned box of 200 by 100 at
        // 0.5 on a 600 by 800 page gives min(4, 1.5) = 1.5 and ends 300 wide.
        const float s = std::min(relativeScale * geometry.height / bh0, relativeScale * geometry.width / bw0);
        m_scale.a = m_scale.d = s;
    }
    const PdfRect scaled = FzGeometryMath::TransformRect(box, m_scale);
    const PdfPoint centre{scaled.x0 + std::fabs(scaled.x1 - scaled.x0) / 2.0f,
                          scaled.y0 + std::fabs(scaled.y1 - scaled.y0) / 2.0f};
    // The matrix adds the page's /Rotate, while the extent below uses the angle alone, because the
    // displayed size already has the page's rotation applied.
    m_rotation = FzGeometryMath::Rotation(static_cast<float>(geometry.rotate + angle));
    m_turnedCentre = FzGeometryMath::TransformPoint(centre, m_rotation);
    const PdfRect placed = PdfCompoundTypeManager::GetRotatedBounds(angle, scaled);
    m_width = std::fabs(placed.x1 - placed.x0);
    m_height = std::fabs(placed.y1 - placed.y0);
    m_dx = alignment.horizValue;
    m_dy = alignment.vertValue;
    if (alignment.unit == 10) {
        m_dx *= geometry.width;
        m_dy *= geometry.height;
    }
}

PdfPoint PdfDecorationPlacement::SingleTarget() const
{
    const float width = m_geometry.width;
    const float height = m_geometry.height;
    // At an edge a positive offset moves inward; in the middle it moves right and, as device y
    // runs down, up.
    float x = width / 2.0f + m_dx;
    if (m_alignment.horizAlign == 0)
        x = m_width / 2.0f + m_dx;
    else if (m_alignment.horizAlign == 2)
        x = width - m_width / 2.0f - m_dx;
    float y = height / 2.0f - m_dy;
    if (m_alignment.vertAlign == 0)
        y = m_height / 2.0f + m_dy;
    else if (m_alignment.vertAlign == 2)
        y = height - m_height / 2.0f - m_dy;
    return PdfPoint{x, y};
}

PdfMatrix PdfDecorationPlacement::MatrixAt(const PdfPoint& devicePoint) const
{
    const PdfPoint target =
        m_geometry.deviceToPdf ? m_geometry.deviceToPdf(devicePoint) : PdfPoint{devicePoint.x, m_geometry.height - devicePoint.y};
    PdfMatrix move;
    move.e = target.x - m_turnedCentre.x;
    move.f = target.y - m_turnedCentre.y;
    return FzGeometryMath::Concat(FzGeometryMath::Concat(m_scale, m_rotation), move);
}

} // namespace folvane
