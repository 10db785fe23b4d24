/*
 * Converts colours to and from PDF arrays and into RGB, choosing the device space by the number of
 * components. Failure is reported as an empty colour or handle, not as an error. The overloads
 * taking a PdfDocument unwrap its library document and forward to the others, answering empty for
 * null.
 */
#include "types/PdfColor.h"

#include "document/PdfDocument.h"
#include "fz/FzColorSpace.h"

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

} // namespace

PdfColor PdfColor::FromPdfArray(const FzObject& array)
{
    PdfColor color;
    if (array.IsEmpty() || !array.IsArray())
        return color;
    const int n = array.ArrayLength();
    // A negative length must not reach the cast, which would turn it into a huge reservation.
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
    float rgb[3] = {0, 0, 0};
    // The name is tested first, so a count without a device space, such as 0 or 2, never reaches
    // the conversion.
    if (!name || !FzColorSpace::ToRgb(document.ctx, name, FzObject(), data(), size(), rgb))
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
