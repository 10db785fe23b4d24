#pragma once

#include <vector>

#include "fz/FzColorSpace.h"
#include "fz/FzObject.h"
#include "fz/FzShade.h"

namespace folvane {

// The resolved paint of one side (fill or stroke) of a page object. Holds one reference on its
// colour space and on its shading.
class PdfRenderColor {
public:
    enum Kind { Nothing = 0, Plain = 1, TilingPattern = 2, ShadingPattern = 3 };
    static constexpr int kMaxComponents = 32;

    // Kind Nothing in device gray, all components zero.
    explicit PdfRenderColor(fz_context* ctx);
    PdfRenderColor(const PdfRenderColor&) = delete;
    PdfRenderColor& operator=(const PdfRenderColor&) = delete;
    ~PdfRenderColor();

    fz_context* GetContext() const { return m_ctx; }
    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    fz_colorspace* GetColorSpace() const { return m_colorSpace; }
    // Adopts the reference (null keeps device gray); the component count follows the space.
    void SetColorSpace(fz_colorspace* colorSpace);
    int GetComponentCount() const { return m_componentCount; }
    const FzObject& GetPattern() const { return m_pattern; }
    void SetPattern(const FzObject& pattern) { m_pattern = pattern; }
    FzLibShade* GetShading() const { return m_shading; }
    // Adopts the reference.
    void SetShading(FzLibShade* shading);
    const float* GetComponents() const { return m_components; }
    float* GetComponents() { return m_components; }

    // The object's values into the components: an index of an Indexed space scaled to 0..1,
    // otherwise each value clamped to its component's range. Only the values given are taken.
    void SetComponents(const std::vector<float>& values);
    void ClampComponents(const std::vector<float>& values);

private:
    fz_context* m_ctx = nullptr;
    int m_kind = Nothing;
    fz_colorspace* m_colorSpace = nullptr;
    int m_componentCount = 1;
    FzObject m_pattern;
    FzLibShade* m_shading = nullptr;
    float m_components[kMaxComponents] = {};
};

} // namespace folvane
