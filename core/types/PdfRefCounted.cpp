/*
 * Drops one reference and deletes the record, which must be heap-allocated, on the step from 1 to
 * 0.
 */
#include "types/PdfRefCounted.h"

namespace folvane {

PdfRefCounted::~PdfRefCounted() = default;

void PdfRefCounted::Release()
{
    if (m_refCount-- == 1)
        delete this;
}

} // namespace folvane
