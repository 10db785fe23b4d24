#pragma once

#include <cstddef>

#include "fz/FzBuffer.h"
#include "fz/FzObject.h"

namespace folvane {

// A stream's bytes read with a cap on what its filters may make, after a check that its data
// in the file is what its Length says: a hostile Length must not hand out the rest of the
// file, nor a filter bomb fill memory.
class FzStreamReader {
public:
    enum Status {
        kOk = 0,
        kNoStream,  // not a stream of the document
        kDamaged,   // the file ends before Length bytes, or endstream does not follow them
        kTooLarge,  // the decoded bytes pass the cap
        kFailed,    // the library could not open or read it
    };

    // The cap of decoded stream bytes (the format's sizes are 32-bit counts; memory is less).
    static constexpr size_t kDecodeCap = size_t(256) << 20;

    // kOk when the stream's data lies whole in the file, or in memory (a stream written since
    // opening).
    static Status CheckData(const FzObject& stream);
    // The decoded length, counted without keeping the bytes.
    static Status DecodedLength(const FzObject& stream, size_t cap, size_t* length);
    // The decoded bytes.
    static Status Decode(const FzObject& stream, size_t cap, FzBuffer* out);
};

} // namespace folvane
