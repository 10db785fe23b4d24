#pragma once

#include "fz/PdfMatrix.h"

namespace folvane {

class PdfPageObjectHolder;

// Regenerates a holder's whole content stream from its objects. Made for one write.
class PdfContentWriter {
public:
    explicit PdfContentWriter(PdfPageObjectHolder* holder) : m_holder(holder) {}

    // Nothing when the holder is not modified and force is false. Always 1.
    int Write(bool force);
    // The objects wrapped in "q <matrix> cm ... Q": the holder's store result, or 1 when
    // nothing was done.
    int WriteWrapped(bool force, const PdfMatrix& matrix);

private:
    PdfPageObjectHolder* m_holder;
};

} // namespace folvane
