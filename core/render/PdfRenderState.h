#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fz/FzObject.h"
#include "types/PdfMatrix.h"
#include "content/PdfGeneralState.h"

namespace folvane {

class PdfPageObject;

// The transparency frame of one page object, from its ExtGState applications: opacities, blend
// mode, soft mask, transfer function and, for a form object, its form's group flags.
struct PdfRenderState {
    float fillAlpha = 1.0f;
    float strokeAlpha = 1.0f;
    // The library's numbering: 0 Normal .. 15 Luminosity.
    int32_t blendMode = 0;
    FzObject softMask;
    // The matrix in force when the last ExtGState was applied: the soft mask's space.
    PdfMatrix softMaskMatrix;
    FzObject transfer;
    bool isGroup = false;
    bool isolated = false;
    bool knockout = false;

    // The last ExtGState applications resolved, kept for the objects after it that apply the
    // same ones over the same resources from the same frame (a run of objects sharing one
    // state): compared by value, the resources held, so that no freed record can match.
    struct Memo {
        bool valid = false;
        FzObject resources;
        std::vector<PdfExtGStateRef> refs;
        float fromFillAlpha = 1.0f;
        float fromStrokeAlpha = 1.0f;
        int32_t fromBlendMode = 0;
        float fillAlpha = 1.0f;
        float strokeAlpha = 1.0f;
        int32_t blendMode = 0;
        FzObject softMask;
        PdfMatrix softMaskMatrix;
        FzObject transfer;
    };
};

// Blend mode number of a PDF blend mode name; -1 for any other name.
int32_t BlendModeFromName(const std::string& name);

// The object's state: the parent's opacities and blend mode (when there is a parent), then the
// object's ExtGState resources applied in order.
// With a memo, the applications the memo holds are not looked up again.
PdfRenderState ResolveRenderState(const PdfPageObject& object, const PdfRenderState* parent,
                                  PdfRenderState::Memo* memo = nullptr);

} // namespace folvane
