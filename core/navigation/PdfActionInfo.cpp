/*
 * Flattens an action into plain values that can be copied and outlive it. Coordinates start as
 * NaN, the mark for absent, and the page index starts at -1, so an action without a destination
 * reads as having none.
 */
#include "navigation/PdfActionInfo.h"

#include <limits>

#include "navigation/PdfAction.h"
#include "navigation/PdfDestination.h"
#include "navigation/PdfFileSpec.h"

namespace folvane {

PdfActionInfo::PdfActionInfo()
    : left(std::numeric_limits<float>::quiet_NaN()),
      bottom(std::numeric_limits<float>::quiet_NaN()),
      right(std::numeric_limits<float>::quiet_NaN()),
      top(std::numeric_limits<float>::quiet_NaN()),
      zoom(std::numeric_limits<float>::quiet_NaN())
{
}

// Delegating first sets the NaN marks, which stay when there is no destination. Next actions and
// the window flag are not carried over.
PdfActionInfo::PdfActionInfo(const PdfAction& action) : PdfActionInfo()
{
    kind = action.kind;
    if (const PdfDestination* dest = action.destination) {
        pageObjectNumber = dest->pageObjectNumber;
        pageGeneration = dest->pageGeneration;
        pageIndex = dest->pageIndex;
        destKind = dest->kind;
        left = dest->left;
        bottom = dest->bottom;
        right = dest->right;
        top = dest->top;
        zoom = dest->zoom;
        destName = dest->name;
    }
    uri = action.uri.ToUtf8();
    if (action.file)
        filePath = action.file->GetFilePath();
    namedAction = action.namedAction;
}

} // namespace folvane
