/*
 * Resolves the opacities, blend mode, soft mask and transfer function that a page object is drawn
 * with. ResolveRenderState starts from the parent's values, adds the form's group flags, then runs
 * ApplyExtGStateEntry over the object's references in list order, so a later entry overrides an
 * earlier one key by key. A caller that passes the same memo for successive objects skips the
 * dictionary lookups when the references, the resources and the starting values are unchanged. The
 * group flags stay outside the memo, since they come from the object itself.
 */
#include "render/PdfRenderState.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfGeneralState.h"
#include "content/PdfPageObject.h"
#include "content/PdfPageObjectHolder.h"

namespace folvane {

namespace {

const char* const kBlendModes[] = {"Normal",     "Multiply",   "Screen",   "Overlay",    "Darken",    "Lighten",
                                   "ColorDodge", "ColorBurn",  "HardLight", "SoftLight", "Difference", "Exclusion",
                                   "Hue",        "Saturation", "Color",    "Luminosity"};

// Opacity within 0..1, as the device can take it.
float Opacity(const FzObject& value, float current)
{
    // A missing key lands here too, so a dictionary that sets one opacity leaves the other as it
    // was.
    if (!value.IsNumber())
        return current;
    const float a = value.ToReal();
    // NaN must go before the clamp: both comparisons below are false for it, and it would pass
    // through as the opacity.
    if (std::isnan(a))
        return current;
    return a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
}

bool IsPresent(const FzObject& value)
{
    return !value.IsEmpty() && !value.IsNull();
}

// An array names the first mode the reader knows; unknown names are passed over.
void ApplyBlendMode(const FzObject& bm, int32_t& mode)
{
    // A single unknown name resets the mode to Normal, whereas an array without a known name
    // leaves the mode as it was.
    if (bm.IsName()) {
        const int32_t m = BlendModeFromName(bm.ToName());
        mode = m < 0 ? 0 : m;
        return;
    }
    if (!bm.IsArray())
        return;
    const int n = bm.ArrayLength();
    for (int i = 0; i < n; ++i) {
        const int32_t m = BlendModeFromName(bm.ArrayGet(i).ToName());
        if (m >= 0) {
            mode = m;
            return;
        }
    }
}

void ApplyExtGStateEntry(const FzObject& d, const PdfMatrix& matrix, PdfRenderState& r)
{
    r.fillAlpha = Opacity(d.DictGet("ca"), r.fillAlpha);
    r.strokeAlpha = Opacity(d.DictGet("CA"), r.strokeAlpha);
    ApplyBlendMode(d.DictGet("BM"), r.blendMode);

    FzObject smask = d.DictGet("SMask");
    if (smask.IsDict())
        r.softMask = std::move(smask);
    else if (smask.IsName() && smask.ToName() == "None")
        r.softMask = FzObject();
    r.softMaskMatrix = matrix;

    // TR is read only when TR2 is missing or null, and with neither the transfer function so far
    // stays. The source matters because the name Default is kept only from TR2: TR2 /Default
    // stores the name, TR /Default clears the field.
    bool fromTr2 = false;
    FzObject tr = d.DictGet("TR2");
    if (IsPresent(tr)) {
        fromTr2 = true;
    } else {
        tr = d.DictGet("TR");
        if (!IsPresent(tr))
            return;
    }
    if (tr.IsName()) {
        const std::string name = tr.ToName();
        if (name != "Identity" && !(name == "Default" && fromTr2)) {
            r.transfer = FzObject();
            return;
        }
    }
    r.transfer = std::move(tr);
}

} // namespace

int32_t BlendModeFromName(const std::string& name)
{
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof kBlendModes / sizeof kBlendModes[0]); ++i) {
        if (name == kBlendModes[i])
            return i;
    }
    return -1;
}

namespace {

bool SameRefs(const std::vector<PdfExtGStateRef>& a, const std::vector<PdfExtGStateRef>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Matrices are compared byte by byte, so 0.0 and -0.0 count as different; that costs a
        // fresh lookup, not a wrong match.
        if (a[i].keys != b[i].keys || a[i].name != b[i].name ||
            std::memcmp(&a[i].matrix, &b[i].matrix, sizeof(PdfMatrix)) != 0)
            return false;
    }
    return true;
}

} // namespace

PdfRenderState ResolveRenderState(const PdfPageObject& object, const PdfRenderState* parent, PdfRenderState::Memo* memo)
{
    PdfRenderState r;
    if (parent) {
        r.fillAlpha = parent->fillAlpha;
        r.strokeAlpha = parent->strokeAlpha;
        r.blendMode = parent->blendMode;
    }
    if (const PdfFormObject* formObject = object.AsForm()) {
        if (const PdfForm* form = formObject->GetForm()) {
            const PdfTransparencyGroup& group = form->GetTransparencyGroup();
            r.isGroup = group.isGroup;
            r.isolated = group.isolated;
            r.knockout = group.knockout;
        }
    }
    const std::vector<PdfExtGStateRef>* refs = object.GetGeneralState().GetExtGStates();
    const PdfPageObjectHolder* holder = object.GetHolder();
    if (!refs || refs->empty() || !holder)
        return r;
    const FzObject resources = holder->GetResources();
    // The starting values belong to the key because the result depends on them: with a parent
    // alpha of 0.5 and a dictionary without ca, the memo holds 0.5, which would be wrong under a
    // parent at 1.0.
    if (memo && memo->valid && memo->resources.GetObject() == resources.GetObject() &&
        memo->fromFillAlpha == r.fillAlpha && memo->fromStrokeAlpha == r.strokeAlpha &&
        memo->fromBlendMode == r.blendMode && SameRefs(memo->refs, *refs)) {
        r.fillAlpha = memo->fillAlpha;
        r.strokeAlpha = memo->strokeAlpha;
        r.blendMode = memo->blendMode;
        r.softMask = memo->softMask;
        r.softMaskMatrix = memo->softMaskMatrix;
        r.transfer = memo->transfer;
        return r;
    }
    // Kept before the loop writes over r, as the memo must be keyed by the values the applications
    // started from.
    const float fromFill = r.fillAlpha;
    const float fromStroke = r.strokeAlpha;
    const int32_t fromBlend = r.blendMode;
    const FzObject extGStates = resources.DictGet("ExtGState");
    if (extGStates.IsDict()) {
        for (const PdfExtGStateRef& ref : *refs) {
            const FzObject d = extGStates.DictGet(ref.name.c_str());
            if (d.IsDict())
                ApplyExtGStateEntry(d, ref.matrix, r);
        }
    }
    if (memo) {
        memo->valid = true;
        memo->resources = resources;
        memo->refs = *refs;
        memo->fromFillAlpha = fromFill;
        memo->fromStrokeAlpha = fromStroke;
        memo->fromBlendMode = fromBlend;
        memo->fillAlpha = r.fillAlpha;
        memo->strokeAlpha = r.strokeAlpha;
        memo->blendMode = r.blendMode;
        memo->softMask = r.softMask;
        memo->softMaskMatrix = r.softMaskMatrix;
        memo->transfer = r.transfer;
    }
    return r;
}

} // namespace folvane
