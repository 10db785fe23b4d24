#pragma once

#include <string>

namespace folvane {

// The font of a text decoration.
struct PdfSettingsFont {
    std::string name;
    float size = 0.0f;
    bool underline = false;
    bool bold = false;
    bool italic = false;
};

} // namespace folvane
