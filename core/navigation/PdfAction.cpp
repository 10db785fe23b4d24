#include "navigation/PdfAction.h"

#include "navigation/PdfActionInfo.h"
#include "navigation/PdfDestination.h"
#include "navigation/PdfFileSpec.h"

namespace folvane {

namespace {

const char* const kActionKindNames[] = {
    "GoTo", "GoTo3DView", "GoToR", "GoToE", "Hide", "ImportData", "JavaScript", "Launch", "Movie",
    "Named", "Rendition", "ResetForm", "SetOCGState", "Sound", "SubmitForm", "Thread", "Trans", "URI"};

constexpr uint32_t kGoTo = 1;
constexpr uint32_t kGoToR = 3;
constexpr uint32_t kGoToE = 4;
constexpr uint32_t kLaunch = 8;
constexpr uint32_t kNamed = 10;
constexpr uint32_t kUri = 18;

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

PdfAction::~PdfAction()
{
    delete file;
    delete destination;
    for (PdfAction* next : nextActions)
        delete next;
}

PdfAction* PdfAction::ReadFromObject(PdfDocument* document, const FzObject& object)
{
    if (!object.IsDict())
        return nullptr;
    const FzObject s = object.DictGet("S");
    const uint32_t actionKind = s.IsName() ? ActionKindFromName(s.ToName()) : 0;
    if (actionKind == 0)
        return nullptr;
    auto* action = new PdfAction(actionKind);
    switch (actionKind) {
    case kGoTo:
        action->destination = PdfDestination::ReadFromObject(true, document, object.DictGet("D"));
        break;
    case kGoToR:
    case kGoToE:
        action->destination = PdfDestination::ReadFromObject(false, document, object.DictGet("D"));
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
            action->uri = PdfString(uri);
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
        if (info.destKind == 0 || info.pageIndex < 0) {
            delete destination;
            destination = nullptr;
        } else {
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
        if (kind == kGoToR)
            newWindow = true;
        break;
    case kLaunch:
        newWindow = true;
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

} // namespace folvane
