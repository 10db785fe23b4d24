/*
 * Exposes action objects to C callers through an opaque handle that is the object's own address.
 * An action comes from FOLVANE_CreateAction or from the engine, is read and changed by the getters
 * and setters, and ends with FOLVANE_DestroyAction. The destination and the file are separately
 * allocated objects that the action owns, so their setters build a replacement first and then
 * delete the old one. Texts go out by size-then-fill through CopyTextToApi. The functions at the
 * end answer with a fixed 0 or null.
 */
#include "FolvaneActionApi.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "FolvaneGuard.h"
#include "api/FolvaneConvert.h"
#include "navigation/PdfAction.h"
#include "navigation/PdfDestination.h"
#include "navigation/PdfFileSpec.h"

using folvane::CopyTextToApi;
using folvane::FolvaneGuarded;

namespace {

// A plain cast with no lookup: a null handle gives a null pointer, so callers test the handle
// before they dereference the result.
folvane::PdfAction* ActionOf(folvane_action action)
{
    return reinterpret_cast<folvane::PdfAction*>(action);
}

// Kinds 1, 3 and 4 are GoTo, GoToR and GoToE. The destination getter and setter share this test,
// so a destination set through the API can also be read back.
bool CarriesDestination(const folvane::PdfAction& action)
{
    return action.kind == 1 || action.kind == 3 || action.kind == 4;
}

// An absent parameter leaves the caller's value as it was.
void PutParameter(float value, float& out, int32_t& has)
{
    // The engine marks an absent parameter with NaN, since 0 is a valid coordinate. A left of 0
    // therefore comes out as value 0 with flag 1, and a NaN only as flag 0.
    has = std::isnan(value) ? 0 : 1;
    if (has)
        out = value;
}

// The reverse of PutParameter. A flag of 2 or -1 counts as absent just as 0 does, and the value
// beside it is dropped.
float TakeParameter(float value, int32_t has)
{
    return has == 1 ? value : std::numeric_limits<float>::quiet_NaN();
}

} // namespace

folvane_action FOLVANE_CreateAction(int32_t kind)
{
    // FOLVANE_GetActionType answers 0 for a null handle, so 0 is kept from being the kind of a
    // created action.
    if (kind == 0)
        return nullptr;
    return FolvaneGuarded<folvane_action>(nullptr, [&] {
        return reinterpret_cast<folvane_action>(new folvane::PdfAction(static_cast<uint32_t>(kind)));
    });
}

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
    // The null test must come first, because CarriesDestination takes a reference to the action.
    if (!action || !CarriesDestination(*ActionOf(action)) || !ActionOf(action)->destination)
        return 0;
    // With a null out the call still returns 1, so a caller can ask only whether a destination
    // exists.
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

int32_t FOLVANE_SetActionDestination(folvane_action action, const FOLVANE_DESTINATION_s* in)
{
    if (!action || !in || !CarriesDestination(*ActionOf(action)))
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        // The name is not taken from the record, so a name held by the previous destination is
        // lost with it.
        auto* dest = new folvane::PdfDestination(false, folvane::PdfString());
        dest->pageIndex = in->pageIndex;
        dest->pageObjectNumber = in->pageObjNum;
        dest->pageGeneration = in->pageGenNum;
        dest->kind = static_cast<uint32_t>(in->kind);
        dest->left = TakeParameter(in->left, in->hasLeft);
        dest->bottom = TakeParameter(in->bottom, in->hasBottom);
        dest->right = TakeParameter(in->right, in->hasRight);
        dest->top = TakeParameter(in->top, in->hasTop);
        dest->zoom = TakeParameter(in->zoom, in->hasZoom);
        // The old destination goes only once the new one is complete. If the allocation throws,
        // the action still owns its old destination and no dangling pointer is left.
        delete ActionOf(action)->destination;
        ActionOf(action)->destination = dest;
        return 1;
    });
}

uint32_t FOLVANE_GetActionDestinationName(folvane_action action, char* buffer, uint32_t size)
{
    // The kind is not tested here, unlike in FOLVANE_GetActionDestination: only the presence of a
    // destination matters.
    if (!action || !ActionOf(action)->destination)
        return 0;
    return FolvaneGuarded<uint32_t>(0u, [&] {
        return CopyTextToApi(ActionOf(action)->destination->nameString.ToUtf8(), buffer, size);
    });
}

uint32_t FOLVANE_GetActionFile(folvane_action action, char* buffer, uint32_t size)
{
    if (!action || !ActionOf(action)->file)
        return 0;
    return FolvaneGuarded<uint32_t>(0u, [&] { return CopyTextToApi(ActionOf(action)->file->GetFilePath(), buffer, size); });
}

int32_t FOLVANE_SetActionFile(folvane_action action, const char* path)
{
    if (!action || !path)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        auto* file = new folvane::PdfFileSpec(std::string(path));
        // Same order as for the destination: the new file specification exists before the old one
        // is deleted, so a failed construction leaves the action unchanged.
        delete ActionOf(action)->file;
        ActionOf(action)->file = file;
        return 1;
    });
}

uint32_t FOLVANE_GetActionUrl(folvane_action action, char* buffer, uint32_t size)
{
    if (!action)
        return 0;
    return FolvaneGuarded<uint32_t>(0u, [&] { return CopyTextToApi(ActionOf(action)->uri.ToUtf8(), buffer, size); });
}

int32_t FOLVANE_SetActionUrl(folvane_action action, const char* url)
{
    if (!action || !url)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        // The text is copied into a std::string first, so the caller may free url after the call.
        ActionOf(action)->uri = folvane::PdfString(std::string(url));
        return 1;
    });
}

uint32_t FOLVANE_GetNamedAction(folvane_action action, char* buffer, uint32_t size)
{
    if (!action)
        return 0;
    return FolvaneGuarded<uint32_t>(0u, [&] { return CopyTextToApi(ActionOf(action)->namedAction, buffer, size); });
}

int32_t FOLVANE_SetNamedAction(folvane_action action, const char* name)
{
    if (!action || !name)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        ActionOf(action)->namedAction = name;
        return 1;
    });
}

// The parameters are unnamed because none is read: the result is null whatever handle or index is
// passed, and the caller has nothing to destroy.
folvane_action FOLVANE_GetNextAction(folvane_action, int32_t)
{
    return nullptr;
}

int32_t FOLVANE_GetActionSubmitFormat(folvane_action)
{
    return 0;
}

uint32_t FOLVANE_GetActionJavaScript(folvane_action, char*, uint32_t)
{
    return 0;
}

// 0 is also the failure result of the working setters, so a caller that tests it learns that the
// script was not stored.
int32_t FOLVANE_SetActionJavaScript(folvane_action, const char*)
{
    return 0;
}

folvane_action FOLVANE_GetDocAdditionalAction(folvane_document, int32_t)
{
    return nullptr;
}

folvane_action FOLVANE_GetPageAdditionalAction(folvane_document, int32_t, int32_t)
{
    return nullptr;
}

folvane_action FOLVANE_GetAnnotAdditionalAction(folvane_document, int32_t, const FOLVANE_OBJECT_ID_s*, int32_t)
{
    return nullptr;
}

folvane_action FOLVANE_GetFieldAdditionalAction(folvane_document, int32_t, const FOLVANE_OBJECT_ID_s*, int32_t)
{
    return nullptr;
}
