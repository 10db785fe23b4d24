#include "FolvaneActionApi.h"

#include <cmath>
#include <cstring>
#include <string>

#include "FolvaneGuard.h"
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

uint32_t SizeThenFill(const std::string& text, char* buffer, uint32_t size)
{
    if (text.size() > UINT32_MAX)
        return 0;
    const auto length = static_cast<uint32_t>(text.size());
    if (buffer && length > 0 && size >= length)
        std::memcpy(buffer, text.data(), length);
    return length;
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

uint32_t FOLVANE_GetActionUrl(folvane_action action, char* buffer, uint32_t size)
{
    if (!action)
        return 0;
    return folvane::FolvaneGuarded<uint32_t>(0u, [&] { return SizeThenFill(ActionOf(action)->uri.ToUtf8(), buffer, size); });
}

uint32_t FOLVANE_GetNamedAction(folvane_action action, char* buffer, uint32_t size)
{
    if (!action)
        return 0;
    return folvane::FolvaneGuarded<uint32_t>(0u, [&] { return SizeThenFill(ActionOf(action)->namedAction, buffer, size); });
}
