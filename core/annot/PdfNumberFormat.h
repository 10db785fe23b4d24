#pragma once

#include <cstdint>
#include <string>

namespace folvane {

// One number-format dictionary of a Measure dictionary.
struct PdfNumberFormat {
    std::string label;         // U
    float factor = 0.0f;       // C
    std::string type;          // Type
    std::string format;        // F: D, F, R or T
    int32_t precision = 0;     // D
    bool forceDenominator = false; // FD
    std::string thousandsSeparator; // RT
    std::string decimalSeparator;   // RD
    std::string prefix;        // PS
    std::string suffix;        // SS
    std::string labelPosition; // O: S or P
};

} // namespace folvane
