#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "text/PdfPageText.h"
#include "types/PdfRect.h"

namespace folvane {

// The runs of one visual line while a holder's text is segmented. Rotated page space.
class PdfTextLineGroup {
public:
    PdfTextLineGroup() = default;
    PdfTextLineGroup(const PdfTextLineGroup&) = delete;
    PdfTextLineGroup& operator=(const PdfTextLineGroup&) = delete;

    bool HasRuns() const { return !runs.empty(); }
    // Appends the run and widens the rect by its box.
    void AddRun(std::unique_ptr<PdfPageText> run);
    // Stable, by the left edge of the run boxes.
    void SortRuns();
    // Takes every run of `other` (left without runs, its indices kept), keeps the runs sorted
    // by left edge, unites the rects and records other's first index.
    void Merge(PdfTextLineGroup& other);

    // The group's own index first, then the first index of each group merged into it.
    std::vector<int32_t> indices;
    PdfRect rect;
    std::vector<std::unique_ptr<PdfPageText>> runs;
    // A single large initial letter, kept out of the lines beside it.
    bool largeInitial = false;

private:
    // The runs' left edges, read once: a box goes through the holder chain every time.
    void SyncLeftEdges();
    void SortFrom(size_t sortedPrefix);

    std::vector<float> m_left;
};

} // namespace folvane
