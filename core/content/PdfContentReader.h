#pragma once

#include <cstdint>

namespace folvane {

class PdfAllStates;
class PdfPageObjectHolder;

// Parses a holder's content stream into page objects appended to the holder.
class PdfContentReader {
public:
    explicit PdfContentReader(PdfPageObjectHolder* holder) : m_holder(holder) {}
    ~PdfContentReader() = default;

    // `initial` (may be null) is the state in force where the content starts; a page starts
    // from the defaults with DeviceGray 0 colours. `flags` are PdfParseFlags. False when a
    // library error ended the parse; the objects made before it stay in the holder.
    bool Parse(const PdfAllStates* initial, uint32_t flags);

private:
    PdfPageObjectHolder* m_holder;
};

} // namespace folvane
