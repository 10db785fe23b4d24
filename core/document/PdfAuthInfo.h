#pragma once

#include "document/PdfSecureString.h"

namespace folvane {

// A copy of a document's password and permission state.
struct PdfAuthInfo {
    bool needPassword = false;
    bool restricted = false;
    bool userAccepted = false;
    bool owner = false;
    // 0 refused, 1 not encrypted, 2 user, 4 owner, 6 both.
    int kind = 0;
    PdfSecureString userPassword;
    PdfSecureString ownerPassword;
};

} // namespace folvane
