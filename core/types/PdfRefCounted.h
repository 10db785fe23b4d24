#pragma once

#include <cstdint>

namespace folvane {

// Base of records shared between handles (graphic-state parts, content marks, bitmaps). The count
// is a plain integer: a document and everything in it is used by one thread at a time.
class PdfRefCounted {
public:
    PdfRefCounted() = default;
    // A copy is a new record: it starts unreferenced.
    PdfRefCounted(const PdfRefCounted&) : m_refCount(0) {}
    PdfRefCounted& operator=(const PdfRefCounted&) { return *this; }
    virtual ~PdfRefCounted();

    void AddRef() { ++m_refCount; }
    // Deletes the record when this was the last reference.
    void Release();
    int32_t GetRefCount() const { return m_refCount; }

private:
    int32_t m_refCount = 0;
};

} // namespace folvane
