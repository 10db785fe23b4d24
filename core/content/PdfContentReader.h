#pragma once

#include <cstdint>

namespace folvane {

class PdfAllStates;
class PdfPageObjectHolder;
struct PdfParseBudget;

// Parses a holder's content stream into page objects appended to the holder.
class PdfContentReader {
public:
    explicit PdfContentReader(PdfPageObjectHolder* holder) : m_holder(holder) {}
    ~PdfContentReader() = default;

    // `initial` (may be null) is the state in force where the content starts; a page starts
    // from the defaults with DeviceGray 0 colours. `flags` are PdfParseFlags; `budget` (may be
    // null) is that of the parse around this one. False when the content was not read whole
    // (PdfStreamContentParser::Run); the objects made before stay in the holder.
    bool Parse(const PdfAllStates* initial, uint32_t flags, PdfParseBudget* budget = nullptr);

private:
    PdfPageObjectHolder* m_holder;
};

} // namespace folvane
