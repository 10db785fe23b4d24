#pragma once

namespace folvane {

// What the renderer keeps for one page between draws. The page owns it and drops it with
// itself; only the renderer knows what it holds.
class PdfPageDrawCache {
public:
    virtual ~PdfPageDrawCache() = default;
};

} // namespace folvane
