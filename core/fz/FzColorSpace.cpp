/*
 * Converts colour values to RGB through MuPDF and hands out colour-space references for callers to
 * hold. ToRgb does the conversion for named device spaces and loaded resources alike, and
 * DeviceToRgb reaches it with a name chosen from the component count. The remaining functions are
 * thin wrappers that answer a null context or space with null, zero, false or an empty string.
 */
#include "fz/FzColorSpace.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "fz/FzGuard.h"

namespace folvane {

namespace {

// The pointers are borrowed from the context, so a caller that drops one must keep it first. Null
// sends ToRgb to the resource object.
fz_colorspace* DeviceSpace(fz_context* ctx, const std::string& name)
{
    if (name == "DeviceGray")
        return fz_device_gray(ctx);
    if (name == "DeviceRGB")
        return fz_device_rgb(ctx);
    if (name == "DeviceBGR")
        return fz_device_bgr(ctx);
    if (name == "DeviceCMYK")
        return fz_device_cmyk(ctx);
    return nullptr;
}

const char* DeviceSpaceName(size_t components)
{
    switch (components) {
    case 1: return "DeviceGray";
    case 3: return "DeviceRGB";
    case 4: return "DeviceCMYK";
    default: return nullptr;
    }
}

} // namespace

bool FzColorSpace::ToRgb(fz_context* ctx, const std::string& name, const FzObject& resource,
                         const float* components, size_t count, float rgb[3])
{
    if (!ctx || name.empty() || !rgb)
        return false;
    // A device name wins over the resource, which is then not looked at.
    fz_colorspace* device = DeviceSpace(ctx, name);
    pdf_obj* obj = nullptr;
    if (!device) {
        if (resource.IsEmpty())
            return false;
        obj = resource.GetObject();
    }
    // The conversion writes here first, so a failure leaves the caller's rgb as it was.
    float out[3] = {0, 0, 0};
    float* dst = out;
    int ok = FzGuarded<int>(ctx, 0, [&] {
        // Either branch yields one owned reference, so a single drop serves both. Loading stands
        // before fz_try because a failed load leaves nothing to drop.
        fz_colorspace* cs = device ? fz_keep_colorspace(ctx, device) : pdf_load_colorspace(ctx, obj);
        int converted = 0;
        fz_var(converted);
        fz_try(ctx) {
            int n = fz_colorspace_n(ctx, cs);
            // Surplus components are ignored: four values given for DeviceRGB convert by their
            // first three, while two are refused.
            if (cs && n > 0 && n <= FZ_MAX_COLORS && static_cast<size_t>(n) <= count
                && fz_colorspace_type(ctx, cs) != FZ_COLORSPACE_NONE) {
                // A palette index reaches the library as index / 255, clamped to the palette,
                // as its own interpreter hands it over.
                float index[FZ_MAX_COLORS];
                const float* src = components;
                if (fz_colorspace_is_indexed(ctx, cs)) {
                    // With a highest index of 15, an input of 20 is clamped to 15 and passed on as
                    // 15 / 255, about 0.059.
                    fz_clamp_color(ctx, cs, components, index);
                    src = index;
                }
                fz_convert_color(ctx, cs, src, fz_device_rgb(ctx), dst, nullptr, fz_default_color_params);
                converted = 1;
            }
        }
        fz_always(ctx) { fz_drop_colorspace(ctx, cs); }
        // Passes the error on to the enclosing guard once the reference is dropped.
        fz_catch(ctx) { fz_rethrow(ctx); }
        return converted;
    });
    if (!ok)
        return false;
    rgb[0] = out[0];
    rgb[1] = out[1];
    rgb[2] = out[2];
    return true;
}

PdfColor FzColorSpace::DeviceToRgb(fz_context* ctx, const PdfColor& color)
{
    const char* name = DeviceSpaceName(color.size());
    float rgb[3] = {0, 0, 0};
    // The name is tested first because a std::string must not be built from null. The empty
    // resource is never needed, as the name is a device one.
    if (!name || !ToRgb(ctx, name, FzObject(), color.data(), color.size(), rgb))
        return PdfColor();
    return PdfColor(rgb[0], rgb[1], rgb[2]);
}

fz_colorspace* FzColorSpace::DeviceGray(fz_context* ctx)
{
    // The context owns its device spaces; the added reference is the one the caller drops.
    return ctx ? fz_keep_colorspace(ctx, fz_device_gray(ctx)) : nullptr;
}

fz_colorspace* FzColorSpace::DeviceRgb(fz_context* ctx)
{
    return ctx ? fz_keep_colorspace(ctx, fz_device_rgb(ctx)) : nullptr;
}

fz_colorspace* FzColorSpace::DeviceCmyk(fz_context* ctx)
{
    return ctx ? fz_keep_colorspace(ctx, fz_device_cmyk(ctx)) : nullptr;
}

fz_colorspace* FzColorSpace::Load(FzLibDoc document, const FzObject& colorSpace)
{
    if (!document.IsValid() || colorSpace.IsEmpty())
        return nullptr;
    fz_context* ctx = document.ctx;
    pdf_obj* obj = colorSpace.GetObject();
    // pdf_load_colorspace returns a reference of its own, so no extra keep is needed.
    return FzGuarded<fz_colorspace*>(ctx, nullptr, [&] { return pdf_load_colorspace(ctx, obj); });
}

fz_colorspace* FzColorSpace::Keep(fz_context* ctx, fz_colorspace* cs)
{
    return ctx && cs ? fz_keep_colorspace(ctx, cs) : nullptr;
}

void FzColorSpace::Drop(fz_context* ctx, fz_colorspace* cs)
{
    if (ctx && cs)
        fz_drop_colorspace(ctx, cs);
}

int FzColorSpace::ComponentCount(fz_context* ctx, fz_colorspace* cs)
{
    return ctx && cs ? fz_colorspace_n(ctx, cs) : 0;
}

bool FzColorSpace::IsIndexed(fz_context* ctx, fz_colorspace* cs)
{
    return ctx && cs && fz_colorspace_is_indexed(ctx, cs);
}

bool FzColorSpace::IsLab(fz_context* ctx, fz_colorspace* cs)
{
    return ctx && cs && fz_colorspace_is_lab(ctx, cs);
}

bool FzColorSpace::HasTintTransform(fz_context* ctx, fz_colorspace* cs)
{
    if (!ctx || !cs)
        return false;
    const enum fz_colorspace_type type = fz_colorspace_type(ctx, cs);
    // MuPDF loads DeviceN spaces under the separation type as well, so one comparison covers both.
    return type == FZ_COLORSPACE_SEPARATION;
}

std::string FzColorSpace::Name(fz_context* ctx, fz_colorspace* cs)
{
    if (!ctx || !cs)
        return std::string();
    const char* name = fz_colorspace_name(ctx, cs);
    // Copied, because the library's string lives only as long as the space.
    return name ? std::string(name) : std::string();
}

} // namespace folvane
