/*
 * Reads an explicit or named destination into page, kind and coordinates. A name is first resolved
 * through the library document, then the array is taken apart by position, with the kind deciding
 * which coordinate each number fills. Whatever the array leaves out stays NaN, so readers must
 * test for it before calculating.
 */
#include "navigation/PdfDestination.h"

#include <cstring>
#include <limits>

#include "model/PdfDocContext.h"
#include "fz/FzDocument.h"

namespace folvane {

namespace {

// Kind codes are positions here plus one: XYZ is 1, FitBV is 8. The switches on kind rely on this
// order.
const char* const kDestinationKindNames[] = {"XYZ", "Fit", "FitH", "FitV", "FitR", "FitB", "FitBH", "FitBV"};

} // namespace

uint32_t DestinationKindFromName(const std::string& name)
{
    for (uint32_t i = 0; i < 8; ++i) {
        if (name == kDestinationKindNames[i])
            return i + 1;
    }
    return 0;
}

const char* DestinationKindName(uint32_t kind)
{
    return kind >= 1 && kind <= 8 ? kDestinationKindNames[kind - 1] : nullptr;
}

PdfDestination::PdfDestination(bool isLocal, const PdfString& destName)
    : local(isLocal),
      pageObjectNumber(0),
      pageGeneration(0),
      pageIndex(-1),
      kind(0),
      left(std::numeric_limits<float>::quiet_NaN()),
      bottom(std::numeric_limits<float>::quiet_NaN()),
      right(std::numeric_limits<float>::quiet_NaN()),
      top(std::numeric_limits<float>::quiet_NaN()),
      zoom(std::numeric_limits<float>::quiet_NaN()),
      nameString(destName)
{
    name = nameString.ToUtf8();
}

PdfDestination::~PdfDestination() = default;

// Returns a new object for the caller to delete, or null when no array is found. An unknown kind
// name still gives a destination, with kind 0 and no coordinates.
PdfDestination* PdfDestination::ReadFromObject(bool isLocal, PdfDocContext* document, const FzObject& object)
{
    PdfString destName;
    FzObject value = object;
    FzDocument* lib = document ? document->GetFzDocument() : nullptr;
    if (value.IsName() || value.IsString()) {
        destName = value.IsName() ? PdfString(value.ToName()) : value.ToPdfString();
        value = lib ? lib->LookupNamedDest(value) : FzObject();
    }
    // A named destination may resolve to a dictionary that holds the array under D.
    if (value.IsDict())
        value = value.DictGet("D");
    if (!value.IsArray())
        return nullptr;

    auto* dest = new PdfDestination(isLocal, destName);
    FzObject page = value.ArrayGet(0);
    // A number is taken as the page index unchecked; a reference is looked up among this
    // document's pages.
    if (page.IsNumber()) {
        dest->pageIndex = page.ToInt();
    } else if (!page.IsEmpty()) {
        dest->pageObjectNumber = page.GetObjectNumber();
        dest->pageGeneration = page.GetGeneration();
        dest->pageIndex = document ? document->GetPageIndexById(dest->pageObjectNumber) : -1;
    }
    FzObject kindName = value.ArrayGet(1);
    dest->kind = kindName.IsName() ? DestinationKindFromName(kindName.ToName()) : 0;
    // Null or missing entries leave the NaN in place.
    auto take = [&value](int index, float& out) {
        FzObject v = value.ArrayGet(index);
        if (v.IsNumber())
            out = v.ToReal();
    };
    switch (dest->kind) {
    case 1:
        take(2, dest->left);
        take(3, dest->top);
        take(4, dest->zoom);
        // In XYZ a zoom of 0 means the same as null, keep the current zoom, so both become NaN.
        if (dest->zoom == 0.0f)
            dest->zoom = std::numeric_limits<float>::quiet_NaN();
        break;
    case 3:
    case 7:
        take(2, dest->top);
        break;
    case 4:
    case 8:
        take(2, dest->left);
        break;
    case 5:
        // FitR lists left, bottom, right, top, the order in which it is also written.
        take(2, dest->left);
        take(3, dest->bottom);
        take(4, dest->right);
        take(5, dest->top);
        break;
    default:
        break;
    }
    return dest;
}

} // namespace folvane
