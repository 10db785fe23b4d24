/*
 * Holds one side's paint as a colour space, component values and an optional shading, and turns
 * raw colour values into numbers within the range the space expects. The colour space has to be
 * set before the values, since it decides both how many are taken and how each is clamped.
 */
#include "render/PdfRenderColor.h"

#include <algorithm>

namespace folvane {

namespace {

// NaN counts as the low end: hostile numbers must not reach the library's integer conversions.
float Clamp(float v, float lo, float hi)
{
    // The test is written as v >= lo because a comparison with NaN is false, which sends NaN to
    // lo.
    return v >= lo ? std::min(v, hi) : lo;
}

} // namespace

PdfRenderColor::PdfRenderColor(fz_context* ctx) : m_ctx(ctx), m_colorSpace(FzColorSpace::DeviceGray(ctx)) {}

PdfRenderColor::~PdfRenderColor()
{
    FzColorSpace::Drop(m_ctx, m_colorSpace);
    FzShade::Drop(m_ctx, m_shading);
}

void PdfRenderColor::SetColorSpace(fz_colorspace* colorSpace)
{
    if (!colorSpace)
        colorSpace = FzColorSpace::DeviceGray(m_ctx);
    FzColorSpace::Drop(m_ctx, m_colorSpace);
    m_colorSpace = colorSpace;
    // The bounds 1 to kMaxComponents keep the loops in ClampComponents inside the fixed
    // m_components array.
    m_componentCount = std::min(std::max(FzColorSpace::ComponentCount(m_ctx, colorSpace), 1), kMaxComponents);
}

void PdfRenderColor::SetShading(FzLibShade* shading)
{
    FzShade::Drop(m_ctx, m_shading);
    m_shading = shading;
}

void PdfRenderColor::SetComponents(const std::vector<float>& values)
{
    if (values.empty())
        return;
    // Index 51 becomes 51 / 255 = 0.2; a negative index becomes 0.
    if (FzColorSpace::IsIndexed(m_ctx, m_colorSpace))
        m_components[0] = Clamp(values[0], 0.0f, 255.0f) / 255.0f;
    else
        ClampComponents(values);
}

void PdfRenderColor::ClampComponents(const std::vector<float>& values)
{
    // Surplus values are dropped; with too few, the remaining components keep what they held
    // before.
    const int n = std::min(static_cast<int>(values.size()), m_componentCount);
    if (FzColorSpace::IsLab(m_ctx, m_colorSpace)) {
        if (n > 0)
            m_components[0] = Clamp(values[0], 0.0f, 100.0f);
        for (int i = 1; i < n && i < 3; ++i)
            m_components[i] = Clamp(values[i], -128.0f, 127.0f);
        return;
    }
    for (int i = 0; i < n; ++i)
        m_components[i] = Clamp(values[i], 0.0f, 1.0f);
}

} // namespace folvane
