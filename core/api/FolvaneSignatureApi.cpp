/*
 * Carries the signature calls of the C interface over to the document. Null arguments are refused
 * first; the rest runs inside the guard, so that a failure inside comes back as 0. An engine
 * answer counts as success only when it is exactly 1. Signing, checking and clearing share no
 * state here beyond the document itself.
 */
#include "FolvaneSignatureApi.h"

#include <memory>

#include "api/FolvaneDocumentHandle.h"
#include "FolvaneConvert.h"
#include "FolvaneGuard.h"
#include "SdkSigner.h"
#include "annot/PdfFieldManager.h"
#include "document/PdfDocument.h"

using folvane::DocOf;
using folvane::FolvaneGuarded;
using folvane::PdfDocument;

int32_t FOLVANE_SignSignature(folvane_document doc, const FOLVANE_FIELD_SIGN_INFO_s* info, const void* certificate,
                              const void* password, FOLVANE_SIGN_CALLBACK_s* callback)
{
    if (!doc || !info)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        const folvane::PdfFieldInfo request = folvane::ConvertSignAppearanceFromApi(*info);
        PdfDocument* document = DocOf(doc);
        // The certificate and password are passed on only here; with a callback they are not
        // looked at.
        if (!callback)
            return document->SignSignature(request, certificate, password, nullptr) == 1 ? 1 : 0;
        // The document takes ownership of the signer, because it is needed at a later save, after
        // this call has returned.
        std::unique_ptr<folvane::IPdfSignClientCB> signer(new folvane::SdkSigner(callback));
        return document->SignSignatureOwned(request, std::move(signer)) == 1 ? 1 : 0;
    });
}

int32_t FOLVANE_CheckSignature(folvane_document doc, const int32_t* fieldNumber)
{
    if (!doc || !fieldNumber)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] { return DocOf(doc)->CheckSignature(*fieldNumber) == 1 ? 1 : 0; });
}

int32_t FOLVANE_ClearSignature(folvane_document doc, const int32_t* fieldNumber)
{
    if (!doc || !fieldNumber)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] { return DocOf(doc)->ClearSignature(*fieldNumber) == 1 ? 1 : 0; });
}

int32_t FOLVANE_ClearAllSignatures(folvane_document doc)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&] {
        PdfDocument* document = DocOf(doc);
        document->ClearAllSignatures();
        // What the file says afterwards: a field whose value stayed was not cleared.
        const folvane::PdfFieldManager* fields = document->GetFieldManager();
        // Without a field manager the answer is 0, while fields that were all unsigned beforehand
        // give 1.
        return fields && !fields->IsAnyFieldSigned() ? 1 : 0;
    });
}
