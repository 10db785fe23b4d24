#include "types/PdfColor.h"

#include <cstring>

#include "document/PdfDocument.h"
#include "fz/FzGuard.h"

namespace folvane {

namespace {

const char* DeviceSpaceName(size_t components)
{
    switch (components) {
    case 1: return "DeviceGray";
    case 3: return "DeviceRGB";
    case 4: return "DeviceCMYK";
    default: return nullptr;
    }
}

// The library's device colour space of a PDF name; 1.21 has no lookup by name.
fz_colorspace* LookupDeviceColorspace(fz_context* ctx, const char* name)
{
    if (std::strcmp(name, "DeviceGray") == 0)
        return fz_device_gray(ctx);
    if (std::strcmp(name, "DeviceRGB") == 0)
        return fz_device_rgb(ctx);
    if (std::strcmp(name, "DeviceCMYK") == 0)
        return fz_device_cmyk(ctx);
    return nullptr;
}

} // namespace

PdfColor PdfColor::FromPdfArray(const FzObject& array)
{
    PdfColor color;
    if (array.IsEmpty() || !array.IsArray())
        return color;
    const int n = array.ArrayLength();
    color.reserve(n > 0 ? static_cast<size_t>(n) : 0);
    for (int i = 0; i < n; ++i)
        color.push_back(array.ArrayGet(i).ToReal());
    return color;
}

FzObject PdfColor::ToPdfArray(FzLibDoc document) const
{
    if (empty())
        return FzObject();
    FzObject array = FzObject::NewArray(document, 1);
    if (array.IsEmpty())
        return array;
    for (float component : *this)
        array.ArrayPush(FzObject::NewReal(document, component));
    return array;
}

PdfColor PdfColor::ToRgb(FzLibDoc document) const
{
    const char* name = DeviceSpaceName(size());
    fz_context* ctx = document.ctx;
    if (!name || !ctx)
        return PdfColor();
    const float* src = data();
    const int count = static_cast<int>(size());
    float rgb[3] = {0, 0, 0};
    float* dst = rgb;
    bool converted = FzGuarded<int>(ctx, 0, [&] {
        fz_colorspace* cs = LookupDeviceColorspace(ctx, name);
        if (!cs || fz_colorspace_n(ctx, cs) != count)
            return 0;
        fz_convert_color(ctx, cs, src, fz_device_rgb(ctx), dst, nullptr, fz_default_color_params);
        return 1;
    }) != 0;
    if (!converted)
        return PdfColor();
    return PdfColor(rgb[0], rgb[1], rgb[2]);
}

FzObject PdfColor::ToPdfArray(const PdfDocument* document) const
{
    return document ? ToPdfArray(document->GetLibraryDocument()) : FzObject();
}

PdfColor PdfColor::ToRgb(const PdfDocument* document) const
{
    return document ? ToRgb(document->GetLibraryDocument()) : PdfColor();
}

} // namespace folvane
