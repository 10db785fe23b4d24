#pragma once

#include "content/PdfClipPath.h"

namespace folvane {

class PdfObjectRenderer;

// Guard of one holder walk: saves the device depth and the current clip at its start, and at
// its end closes every device entry the walk left open and makes the saved clip current again.
class PdfClipScope {
public:
    explicit PdfClipScope(PdfObjectRenderer& renderer);
    PdfClipScope(const PdfClipScope&) = delete;
    PdfClipScope& operator=(const PdfClipScope&) = delete;
    ~PdfClipScope();

private:
    PdfObjectRenderer& m_renderer;
    PdfClipPath m_saved;
};

} // namespace folvane
