#pragma once

#include <cstdint>
#include <string>

namespace folvane {

// Where a decoration's image came from. Read out of a document these are display texts only:
// the engine never opens a path it did not get from its local caller.
struct PdfSettingsSourceFile {
    std::string name;
    std::string path;
    int32_t page = 0;
};

} // namespace folvane
