#pragma once

#include <vector>

#include "types/PdfRect.h"

namespace folvane {

class PdfCompoundTypeManager;
class PdfPage;
class PdfPageObjectHolder;
class PdfPathObject;

// One ruling line in rotated page space, x0 <= x1 and y0 >= y1 (first point left and top). A
// horizontal line stands at y0, a vertical one at x0; no sources marks a line taken by another.
struct PdfRulingLine {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::vector<PdfPathObject*> sources;
};

// Lines that may form one grid, with their extent.
struct PdfRulingGroup {
    float left = 0, right = 0;
    float bottom = 0, top = 0;
    std::vector<PdfRulingLine> horizontals;
    std::vector<PdfRulingLine> verticals;
};

// Finds the outer rectangles of the grids that the ruling lines of a page draw: stroked
// straight lines, thin filled rectangles and stroked rectangles. Each holder (the page, every
// form) is looked at on its own; frames of nested forms come before those of their holder.
// Stateless: made for one request.
class PdfTableFrameDetector {
public:
    // Watermarks of the decorations are not looked into; without them every form is.
    explicit PdfTableFrameDetector(const PdfCompoundTypeManager* decorations = nullptr) : m_decorations(decorations) {}

    // Frames in page PDF space, in the order found.
    std::vector<PdfRect> FindTableFrames(PdfPage& page) const;

    void CollectPaths(PdfPage& page, PdfPageObjectHolder& holder, std::vector<PdfRect>& result, int depth = 0) const;
    void DetectFrames(PdfPage& page, const std::vector<PdfPathObject*>& candidates, std::vector<PdfRect>& result) const;

    // The steps of DetectFrames. The two bool steps are false when a list is empty or there
    // are exactly two lines of each direction.
    bool ClassifyPaths(PdfPage& page, const std::vector<PdfPathObject*>& candidates,
                       std::vector<PdfRulingLine>& horizontals, std::vector<PdfRulingLine>& verticals) const;
    bool MergeCollinearLines(std::vector<PdfRulingLine>& horizontals, std::vector<PdfRulingLine>& verticals) const;
    std::vector<PdfRulingGroup> GroupByVerticalLines(std::vector<PdfRulingLine>& horizontals,
                                                     std::vector<PdfRulingLine>& verticals) const;
    std::vector<PdfRulingGroup> SplitByHorizontalLines(std::vector<PdfRulingGroup>& groups) const;
    bool GetFrameRect(PdfPage& page, PdfRulingGroup& group, PdfRect& frame) const;

private:
    const PdfCompoundTypeManager* m_decorations = nullptr;
};

} // namespace folvane
