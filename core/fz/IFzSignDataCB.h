#pragma once

#include <cstdint>

namespace folvane {
namespace internal {

// Supplier of signature bytes for signatures completed at save time.
class IFzSignDataCB {
public:
    virtual ~IFzSignDataCB() = default;
    // With data: writes the signature of the bytes into output and returns its length. With no
    // data (null, 0, null): returns the largest length it will produce. 0 when it cannot sign.
    // The two further arguments are passed through without meaning.
    virtual int SignData(const unsigned char* data, uint32_t length, unsigned char* output,
                         uintptr_t reserved1, uintptr_t reserved2) = 0;
};

} // namespace internal
} // namespace folvane
