#include "FolvaneActionApi.h"

#include <cmath>

#include "navigation/PdfAction.h"
#include "navigation/PdfDestination.h"

namespace {

folvane::PdfAction* ActionOf(folvane_action action)
{
    return reinterpret_cast<folvane::PdfAction*>(action);
}

void PutParameter(float value, float& out, int32_t& has)
{
    has = std::isnan(value) ? 0 : 1;
    out = has ? value : 0.0f;
}

} // namespace

void FOLVANE_DestroyAction(folvane_action action)
{
    delete ActionOf(action);
}

int32_t FOLVANE_GetActionType(folvane_action action)
{
    return action ? static_cast<int32_t>(ActionOf(action)->kind) : 0;
}

int32_t FOLVANE_GetActionDestination(folvane_action action, FOLVANE_DESTINATION_s* out)
{
    if (!action || !ActionOf(action)->destination)
        return 0;
    if (out) {
        const folvane::PdfDestination& dest = *ActionOf(action)->destination;
        out->pageIndex = dest.pageIndex;
        out->pageObjNum = dest.pageObjectNumber;
        out->pageGenNum = dest.pageGeneration;
        out->kind = static_cast<int32_t>(dest.kind);
        PutParameter(dest.left, out->left, out->hasLeft);
        PutParameter(dest.bottom, out->bottom, out->hasBottom);
        PutParameter(dest.right, out->right, out->hasRight);
        PutParameter(dest.top, out->top, out->hasTop);
        PutParameter(dest.zoom, out->zoom, out->hasZoom);
    }
    return 1;
}
