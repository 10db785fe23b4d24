#pragma once

#include <stdint.h>

#include "FolvaneExport.h"
#include "FolvaneRecords.h"

// The caller's sign function and whatever the caller keeps behind it; the record must stay
// valid until the save that completes the signature, or until the document is closed.
// Called with no data (null, 0, null) it returns the largest signature it will produce (the
// room reserved for it); called with data it writes the detached PKCS #7 signature of those
// bytes into output and returns its length, at most the announced size. 0 when it cannot sign.
typedef struct FOLVANE_SIGN_CALLBACK_s {
    int32_t (*signData)(struct FOLVANE_SIGN_CALLBACK_s* self, const unsigned char* data, uint32_t length,
                        unsigned char* output);
} FOLVANE_SIGN_CALLBACK_s;

// Prepares the signature field info->fieldId for signing with the callback; the signature is
// written when the document is next saved to a file. Each field is signed by the callback it
// was given, whatever later calls give. 0 without a callback (the certificate arguments sign
// nothing), when it announces no size, or for a number that names no signature field.
FOLVANE_EXPORT int32_t FOLVANE_SignSignature(folvane_document doc, const FOLVANE_FIELD_SIGN_INFO_s* info,
                                             const void* certificate, const void* password,
                                             FOLVANE_SIGN_CALLBACK_s* callback);
// 1 only when the field's digest checks out, which it never does here (no verifier); records
// whether bytes follow the signed ranges (FOLVANE_GetFieldSignInfo reports it).
FOLVANE_EXPORT int32_t FOLVANE_CheckSignature(folvane_document doc, const int32_t* fieldNumber);
// Removes the field's signature value and widget appearances; 0 for a number that names no
// signature field.
FOLVANE_EXPORT int32_t FOLVANE_ClearSignature(folvane_document doc, const int32_t* fieldNumber);
// Removes every signature; 1, or 0 when a signature field could not be cleared.
FOLVANE_EXPORT int32_t FOLVANE_ClearAllSignatures(folvane_document doc);
