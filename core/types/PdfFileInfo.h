#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "types/PdfDate.h"

namespace folvane {

// What the platform file layer reports about an open file.
struct PdfFileInfo {
    std::string name;            // the part of the opened path after its last "/", or all of a bare name
    int64_t size = 0;
    bool regular = false;        // a regular file, not a directory, device or pipe
    PdfDate created;             // status-change time
    PdfDate modified;            // modification time
    std::vector<char> checksum;  // not computed by the platform layer: stays empty
};

} // namespace folvane
