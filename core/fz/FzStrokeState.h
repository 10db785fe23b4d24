#pragma once

#include <vector>

#include "fz/FzLibDoc.h"
#include "types/PdfMatrix.h"
#include "types/PdfRect.h"

namespace folvane {

// Owner of one library stroke state (line cap for start, dash and end, join, width, miter
// limit, dash phase and dash entries of any length).
class FzStrokeState {
public:
    // Invalid (null state) when the library cannot allocate it.
    FzStrokeState(fz_context* ctx, int lineCap, int lineJoin, float lineWidth, float miterLimit,
                  float dashPhase, const std::vector<float>& dashes);
    FzStrokeState(const FzStrokeState&) = delete;
    FzStrokeState& operator=(const FzStrokeState&) = delete;
    ~FzStrokeState();

    bool IsValid() const { return m_state != nullptr; }
    FzLibStrokeState* Get() const { return m_state; }

    // The path's bound under the matrix, widened by the stroke when `stroke` is given and
    // valid; all zero for a null path or a library failure.
    static PdfRect BoundPath(fz_context* ctx, const fz_path* path, const FzStrokeState* stroke,
                             const PdfMatrix& matrix);

private:
    fz_context* m_ctx = nullptr;
    FzLibStrokeState* m_state = nullptr;
};

} // namespace folvane
