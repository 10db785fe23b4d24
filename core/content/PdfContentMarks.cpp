/*
 * Tracks the marked-content sequences around an object in a copy-on-write list that grows at its
 * inner end.
 */
#include "content/PdfContentMarks.h"

#include <atomic>

namespace folvane {

PdfContentMarks::Data::~Data() = default;

PdfContentMarks::~PdfContentMarks() = default;

PdfContentMarks PdfContentMarks::Clone(const Data& other)
{
    PdfContentMarks handle;
    handle.m_data.Adopt(new Data(other));
    return handle;
}

void PdfContentMarks::AddMark(const std::string& tag, const std::string& propertyName, const FzObject& properties,
                              uint64_t sequence, bool inText)
{
    m_data.Write()->marks.push_back(PdfContentMark{tag, propertyName, properties, sequence, inText});
}

PdfContentMarks PdfContentMarks::OutsideText() const
{
    PdfContentMarks outside;
    if (const std::vector<PdfContentMark>* marks = GetMarks()) {
        for (const PdfContentMark& mark : *marks) {
            // Marks after the first one opened in text are nested inside it, so the walk ends
            // there: {outer, in-text, inner} yields {outer}.
            if (mark.inText)
                break;
            outside.AddMark(mark.tag, mark.propertyName, mark.properties, mark.sequence, false);
        }
    }
    return outside;
}

uint64_t PdfContentMarks::NewSequence()
{
    // Starts at 1 because 0 means no sequence. Relaxed order suffices, as only uniqueness matters.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace folvane
