#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "types/PdfDate.h"
#include "types/PdfString.h"

namespace folvane {

class PdfFileSpec;

// The flat description of one attachment. Id 0 is the empty record: no such attachment.
struct PdfAttachmentInfo {
    PdfAttachmentInfo() = default;
    // Empty when the file specification dictionary holds no embedded file; path is never filled here.
    explicit PdfAttachmentInfo(const PdfFileSpec& spec);

    uint64_t GetId() const
    {
        return static_cast<uint32_t>(objectNumber) | (static_cast<uint64_t>(static_cast<uint32_t>(generation)) << 32);
    }

    int32_t objectNumber = 0;
    int32_t generation = 0;
    PdfString name;
    int32_t annotObjectNumber = 0;
    int32_t annotGeneration = 0;
    int32_t pageObjectNumber = 0;
    int32_t pageGeneration = 0;
    // A local file chosen by the caller; never taken from a document.
    std::string path;
    std::string description;
    uint32_t size = 0;
    PdfDate created;
    PdfDate modified;
    std::string subtype;
    std::vector<char> checksum;
};

} // namespace folvane
