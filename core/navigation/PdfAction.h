#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fz/FzObject.h"
#include "types/PdfString.h"

namespace folvane {

class PdfActionInfo;
class PdfDestination;
class PdfDocContext;
class PdfFileSpec;

// Action kind codes by their S names (exact, case-sensitive); 0 for anything else.
uint32_t ActionKindFromName(const std::string& name);
const char* ActionKindName(uint32_t kind);

// One action; also the object behind a folvane_action handle. Owns its destination and its
// next actions. Not copyable: PdfActionInfo is the copyable form.
class PdfAction {
public:
    explicit PdfAction(uint32_t kind);
    PdfAction(const PdfAction&) = delete;
    PdfAction& operator=(const PdfAction&) = delete;
    ~PdfAction();

    // An action dictionary read by its S; null for an unknown kind or no dictionary. Next is
    // not followed.
    static PdfAction* ReadFromObject(PdfDocContext* document, const FzObject& object);

    // Refills the action in place; the action's own kind decides what is taken.
    void SetFromActionInfo(const PdfActionInfo& info);

    uint32_t kind;
    std::vector<PdfAction*> nextActions;
    PdfDestination* destination = nullptr;
    // F of GoToR, GoToE and Launch.
    PdfFileSpec* file = nullptr;
    bool newWindow = true;
    std::string namedAction;
    bool isMap = false;
    PdfString uri;

    // A new action dictionary (S, D, F, N, URI as the kind uses them); an empty handle for
    // kind 0 and kinds the engine does not write.
    FzObject WriteToObject(PdfDocContext* document) const;
};

} // namespace folvane
