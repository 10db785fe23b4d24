/*
 * Holds one signature field's state as plain values; a default-constructed record stands for an
 * unsigned, visible field with no object number.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace folvane {

// The signing state of one signature field.
struct PdfFieldInfo {
    std::string language;
    std::string fontName;
    int32_t fieldObjectNumber = 0;
    int32_t fieldGeneration = 0;
    bool isSigned = false;
    bool spare = false;
    // Reading a signature leaves this and modifiedSinceSigning false; CheckSignature sets both in
    // the manager's cached record.
    bool digestValid = false;
    bool modifiedSinceSigning = false;
    bool visible = true;
    std::string name;
    std::string contactInfo;
    std::string location;
    std::string reason;
    std::string date;
    std::string commonName;
    std::string organization;
    std::string organizationalUnit;
    std::string email;
    std::string country;
    std::vector<char> certificateData;
};

} // namespace folvane
