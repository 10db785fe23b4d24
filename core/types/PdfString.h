#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "types/PdfObject.h"

namespace folvane {

// Writes the UTF-8 form of a code point into out (room for 4 bytes) and returns its length.
// Values above U+10FFFF become U+FFFD; surrogate values are encoded as they are.
int EncodeUtf8CodePoint(char* out, uint32_t codePoint);

// A PDF string value: the raw bytes as stored in the file, or UTF-8 text, or both once the bytes
// have been decoded by GetCodePoints.
class PdfString : public PdfObject {
public:
    static constexpr int kType = 7;

    PdfString() = default;
    // The raw bytes of a string as stored in the file (FzObject::ToPdfString reads them).
    explicit PdfString(std::vector<char> bytes);
    explicit PdfString(const std::string& text);
    PdfString(const PdfString&) = default;
    PdfString& operator=(const PdfString&) = default;
    PdfString(PdfString&&) = default;
    PdfString& operator=(PdfString&&) = default;
    ~PdfString() override;

    int GetType() const override { return kType; }

    const std::vector<char>& GetBytes() const { return m_bytes; }
    const std::string& GetText() const { return m_text; }

    // Byte count when there are bytes, else the length of the text in bytes.
    size_t GetSize() const;
    bool IsEqual(const PdfString& other) const;
    // The bytes decoded as a PDF text string, or the text when there are no bytes.
    std::string ToUtf8() const;
    // Decodes the bytes into the stored text first when there are bytes.
    std::vector<int> GetCodePoints();
    // What a string object of the value holds (FzObject::NewString writes it): the bytes
    // unchanged, else the text as by EncodeText.
    std::vector<char> ToFileBytes() const;
    // The text as UTF-16BE after FE FF; no bytes for an empty text.
    std::vector<char> EncodeText() const;

private:
    std::vector<char> m_bytes;
    std::string m_text;
};

} // namespace folvane
