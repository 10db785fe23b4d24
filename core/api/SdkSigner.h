#pragma once

#include <cstdint>

#include "FolvaneSignatureApi.h"
#include "annot/IPdfSignClientCB.h"

namespace folvane {

// The interface caller's sign function as the document's signer.
class SdkSigner : public IPdfSignClientCB {
public:
    // The record is the caller's and must outlive the signer.
    explicit SdkSigner(FOLVANE_SIGN_CALLBACK_s* callback) : m_callback(callback) {}

    // The record's function with the record's own address; 0 without a function.
    int SignData(const unsigned char* data, uint32_t length, unsigned char* output, uintptr_t reserved1,
                 uintptr_t reserved2) override;

private:
    FOLVANE_SIGN_CALLBACK_s* m_callback;
};

} // namespace folvane
