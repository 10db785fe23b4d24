#pragma once

#include <cstdint>
#include <string>

namespace folvane {

class PdfAction;

// The flat, copyable description of an action. Absent coordinates are NaN.
class PdfActionInfo {
public:
    PdfActionInfo();
    explicit PdfActionInfo(const PdfAction& action);

    uint32_t kind = 0;
    int32_t pageObjectNumber = 0;
    int32_t pageGeneration = 0;
    int32_t pageIndex = -1;
    uint32_t destKind = 0;
    float left;
    float bottom;
    float right;
    float top;
    float zoom;
    std::string destName;
    std::string uri;
    std::string filePath;
    std::string namedAction;
};

} // namespace folvane
