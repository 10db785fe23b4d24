/*
 * Turns action dictionaries into PdfAction objects and back. ReadFromObject picks the kind from S
 * and fills the fields that kind uses, SetFromActionInfo refills them from a flat description, and
 * WriteToObject builds a new dictionary from them. The kind codes tie the three together and are
 * positions in one name table. On the writing side an empty handle means that nothing usable could
 * be written, so callers must test for it. More kinds are read than written: GoToE, for one, is
 * read but neither refilled nor written.
 */
#include "navigation/PdfAction.h"

#include <cmath>

#include "model/PdfDocContext.h"

#include "navigation/PdfActionInfo.h"
#include "navigation/PdfDestination.h"
#include "navigation/PdfFileSpec.h"

namespace folvane {

namespace {

// A kind code is the position here plus one, so the order is fixed: GoToR at index 2 is code 3,
// URI at index 17 is code 18. Moving an entry breaks the constants below.
const char* const kActionKindNames[] = {
    "GoTo", "GoTo3DView", "GoToR", "GoToE", "Hide", "ImportData", "JavaScript", "Launch", "Movie",
    "Named", "Rendition", "ResetForm", "SetOCGState", "Sound", "SubmitForm", "Thread", "Trans", "URI"};

constexpr uint32_t kGoTo = 1;
constexpr uint32_t kGoToR = 3;
constexpr uint32_t kGoToE = 4;
constexpr uint32_t kLaunch = 8;
constexpr uint32_t kNamed = 10;
constexpr uint32_t kUri = 18;

// The record's file name (a name only: nothing reads it); an empty name keeps the file.
void SetFileName(PdfFileSpec*& file, const std::string& name)
{
    if (name.empty())
        return;
    // The old file is gone before the new one is built, so name must not refer to a string inside
    // it.
    delete file;
    file = new PdfFileSpec(name);
}

// NaN marks an absent coordinate and becomes null, which tells a viewer to keep its current value;
// an infinite value is written as null too.
FzObject NumberOrNull(FzLibDoc doc, float value)
{
    return std::isfinite(value) ? FzObject::NewReal(doc, value) : FzObject::NewNull(doc);
}

// [page /Kind params]: a page reference for a local destination, a page number otherwise; a
// named destination without page is written as its name.
FzObject WriteDestination(PdfDocContext* document, const PdfDestination& dest)
{
    const FzLibDoc doc = document->GetLibraryDocument();
    const char* kindName = DestinationKindName(dest.kind);
    // A kind outside 1 to 8 has no name and counts like a missing page: only the destination's
    // name can then be written.
    if (dest.pageIndex < 0 || !kindName) {
        if (dest.name.empty())
            return FzObject();
        return FzObject::NewString(doc, dest.name.data(), static_cast<int>(dest.name.size()));
    }
    // Six is the longest form, FitR: page, kind name and four numbers.
    FzObject array = FzObject::NewArray(doc, 6);
    if (dest.local) {
        const uint64_t ref = document->GetPageId(dest.pageIndex);
        // The low half of the id is the object number, the high half the generation: 4294967308 is
        // object 12, generation 1. Number 0 never names a usable object, so the destination fails
        // as a whole.
        if ((ref & 0xFFFFFFFFu) == 0)
            return FzObject();
        array.ArrayPush(FzObject::NewIndirect(doc, static_cast<int>(ref & 0xFFFFFFFFu), static_cast<int>(ref >> 32)));
    } else {
        array.ArrayPush(FzObject::NewInt(doc, dest.pageIndex));
    }
    array.ArrayPush(FzObject::NewName(doc, kindName));
    switch (dest.kind) {
    case 1: // XYZ
        // With left 72, no top and zoom 1.5 the array ends up as [page /XYZ 72 null 1.5]; null
        // holds the place so that zoom stays in position.
        array.ArrayPush(NumberOrNull(doc, dest.left));
        array.ArrayPush(NumberOrNull(doc, dest.top));
        array.ArrayPush(NumberOrNull(doc, dest.zoom));
        break;
    case 3: // FitH
    case 7: // FitBH
        array.ArrayPush(NumberOrNull(doc, dest.top));
        break;
    case 4: // FitV
    case 8: // FitBV
        array.ArrayPush(NumberOrNull(doc, dest.left));
        break;
    case 5: // FitR
        array.ArrayPush(NumberOrNull(doc, dest.left));
        array.ArrayPush(NumberOrNull(doc, dest.bottom));
        array.ArrayPush(NumberOrNull(doc, dest.right));
        array.ArrayPush(NumberOrNull(doc, dest.top));
        break;
    // Fit and FitB take no parameters, so their array ends after the kind name.
    default:
        break;
    }
    return array;
}

} // namespace

uint32_t ActionKindFromName(const std::string& name)
{
    for (uint32_t i = 0; i < 18; ++i) {
        if (name == kActionKindNames[i])
            return i + 1;
    }
    return 0;
}

const char* ActionKindName(uint32_t kind)
{
    return kind >= 1 && kind <= 18 ? kActionKindNames[kind - 1] : nullptr;
}

PdfAction::PdfAction(uint32_t actionKind) : kind(actionKind) {}

// Frees the whole tree of next actions recursively, so an action may hang in one nextActions list
// only, and the file belongs to this action as well.
PdfAction::~PdfAction()
{
    delete file;
    delete destination;
    for (PdfAction* next : nextActions)
        delete next;
}

PdfAction* PdfAction::ReadFromObject(PdfDocContext* document, const FzObject& object)
{
    if (!object.IsDict())
        return nullptr;
    const FzObject s = object.DictGet("S");
    // A missing S, one that is not a name and an unknown name all give 0, and so null before
    // anything is allocated.
    const uint32_t actionKind = s.IsName() ? ActionKindFromName(s.ToName()) : 0;
    if (actionKind == 0)
        return nullptr;
    auto* action = new PdfAction(actionKind);
    switch (actionKind) {
    case kGoTo:
        // The result may be null when D cannot be read; the action is still returned, without a
        // destination.
        action->destination = PdfDestination::ReadFromObject(true, document, object.DictGet("D"));
        break;
    case kGoToR:
    case kGoToE:
        action->destination = PdfDestination::ReadFromObject(false, document, object.DictGet("D"));
        // GoToR and GoToE carry F and NewWindow just as Launch does.
        [[fallthrough]];
    case kLaunch:
        action->file = PdfFileSpec::ReadFromObject(object.DictGet("F"));
        action->newWindow = object.DictGet("NewWindow").ToBool();
        break;
    case kNamed: {
        const FzObject n = object.DictGet("N");
        action->namedAction = n.IsName() ? n.ToName() : std::string();
        break;
    }
    case kUri: {
        const FzObject uri = object.DictGet("URI");
        if (uri.IsString())
            action->uri = uri.ToPdfString();
        break;
    }
    default:
        break;
    }
    return action;
}

void PdfAction::SetFromActionInfo(const PdfActionInfo& info)
{
    switch (kind) {
    case kGoTo:
    case kGoToR:
        // Without both a kind and a page the description has no destination, so an earlier one is
        // dropped rather than left stale.
        if (info.destKind == 0 || info.pageIndex < 0) {
            delete destination;
            destination = nullptr;
        } else {
            // An existing destination is reused and keeps its local flag; a new one is local for
            // GoTo only, which later decides between a page reference and a page number.
            if (!destination)
                destination = new PdfDestination(kind == kGoTo, PdfString());
            destination->pageObjectNumber = info.pageObjectNumber;
            destination->pageGeneration = info.pageGeneration;
            destination->pageIndex = info.pageIndex;
            destination->kind = info.destKind;
            destination->left = info.left;
            destination->bottom = info.bottom;
            destination->right = info.right;
            destination->top = info.top;
            destination->zoom = info.zoom;
            destination->name = info.destName;
        }
        // The description has no window flag, so a refill sets it back to true.
        if (kind == kGoToR)
            newWindow = true;
        SetFileName(file, info.filePath);
        break;
    case kLaunch:
        newWindow = true;
        SetFileName(file, info.filePath);
        break;
    case kNamed:
        namedAction = info.namedAction;
        break;
    case kUri:
        uri = PdfString(info.uri);
        break;
    default:
        break;
    }
}

FzObject PdfAction::WriteToObject(PdfDocContext* document) const
{
    const char* name = ActionKindName(kind);
    if (!document || !name)
        return FzObject();
    const FzLibDoc doc = document->GetLibraryDocument();
    FzObject dict = FzObject::NewDict(doc, 4);
    switch (kind) {
    case kGoTo:
    case kGoToR: {
        // A missing destination and one that cannot be written both come out empty here and fail
        // the action, since D is what it acts on.
        const FzObject dest = destination ? WriteDestination(document, *destination) : FzObject();
        if (dest.IsEmpty())
            return FzObject();
        dict.DictPut("D", dest);
        // F is optional here: a GoToR without a file is still written, whereas Launch below needs
        // one.
        if (kind == kGoToR && file)
            dict.DictPut("F", FzObject::NewString(doc, file->f));
        break;
    }
    case kLaunch:
        if (!file)
            return FzObject();
        dict.DictPut("F", FzObject::NewString(doc, file->f));
        break;
    case kNamed:
        if (namedAction.empty())
            return FzObject();
        dict.DictPut("N", FzObject::NewName(doc, namedAction));
        break;
    case kUri: {
        // URI is ASCII by definition: the bytes as given, not a text string.
        const std::string text = uri.ToUtf8();
        dict.DictPut("URI", FzObject::NewString(doc, text.data(), static_cast<int>(text.size())));
        break;
    }
    default:
        return FzObject();
    }
    // Reached only by kinds that wrote their own entries, so no dictionary with just an S is
    // returned.
    dict.DictPut("S", FzObject::NewName(doc, name));
    return dict;
}

} // namespace folvane
