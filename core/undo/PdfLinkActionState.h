#pragma once

#include "fz/FzObject.h"

namespace folvane {

// What a link does as its dictionary says it: A, Dest and AA, each a copy of its own (or empty
// when the link had none). Put back, it gives the link the very action it had, also one that
// no link record can carry (a script, a form submission, a launch with its parameters).
struct PdfLinkActionState {
    bool captured = false;
    FzObject action;
    FzObject destination;
    FzObject additionalActions;
};

} // namespace folvane
