#pragma once

#include <string>

namespace folvane {

// A password held in memory: every buffer it gives up is wiped first.
class PdfSecureString {
public:
    PdfSecureString() = default;
    explicit PdfSecureString(const char* text) { Assign(text); }
    PdfSecureString(const PdfSecureString& other) { Assign(other.m_value); }
    PdfSecureString& operator=(const PdfSecureString& other);
    ~PdfSecureString() { Wipe(); }

    void Assign(const std::string& text);
    void Assign(const char* text);
    void Wipe();
    const std::string& Get() const { return m_value; }
    bool IsEmpty() const { return m_value.empty(); }

private:
    std::string m_value;
};

} // namespace folvane
