#pragma once

#include <cstdint>

namespace folvane {

// The caller's signer, kept by the document (not owned) until the save that completes the
// signatures queued through it.
class IPdfSignClientCB {
public:
    virtual ~IPdfSignClientCB() = default;
    // With data: writes the signature of the bytes into output and returns its length, at most
    // the size it announces. With no data (null, 0, null): returns the largest length it will
    // produce. 0 when it cannot sign. The two further arguments are passed through unchanged.
    virtual int SignData(const unsigned char* data, uint32_t length, unsigned char* output,
                         uintptr_t reserved1, uintptr_t reserved2) = 0;
};

} // namespace folvane
