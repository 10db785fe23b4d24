#pragma once

#include <sstream>

#include "types/PdfMatrix.h"

namespace folvane {

class PdfPageObjectHolder;

// Regenerates a holder's whole content stream from its objects. Made for one write.
class PdfContentWriter {
public:
    explicit PdfContentWriter(PdfPageObjectHolder* holder) : m_holder(holder) {}

    // Nothing (1) when the holder is not modified and force is false. Otherwise 1 when the new
    // content was stored, 0 when writing or storing failed (the old content then stays) or
    // when a modified nested form could not store its own.
    int Write(bool force);
    // The objects wrapped in "q <matrix> cm ... Q"; results as for Write.
    int WriteWrapped(bool force, const PdfMatrix& matrix);

private:
    int Store(const std::ostringstream& out);

    PdfPageObjectHolder* m_holder;
};

} // namespace folvane
