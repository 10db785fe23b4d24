#pragma once

#include <string>

namespace folvane {

// The font of a text decoration.
struct PdfSettingsFont {
    // Past this no page shows the text; a larger size read from a file is not taken.
    static constexpr float kMaxSize = 10000.0f;

    std::string name;
    float size = 0.0f;
    bool underline = false;
    bool bold = false;
    bool italic = false;
};

} // namespace folvane
