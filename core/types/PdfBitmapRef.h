#pragma once

#include <utility>

#include "types/PdfBitmap.h"

namespace folvane {

// One counted reference to a bitmap; copies take their own, destruction drops it.
class PdfBitmapRef {
public:
    PdfBitmapRef() = default;
    // Takes a reference of its own.
    explicit PdfBitmapRef(PdfBitmap* bitmap) : m_bitmap(bitmap)
    {
        if (m_bitmap)
            m_bitmap->AddRef();
    }
    // Takes over a reference the caller already holds.
    static PdfBitmapRef Adopt(PdfBitmap* referenced)
    {
        PdfBitmapRef ref;
        ref.m_bitmap = referenced;
        return ref;
    }
    PdfBitmapRef(const PdfBitmapRef& other) : PdfBitmapRef(other.m_bitmap) {}
    PdfBitmapRef(PdfBitmapRef&& other) noexcept : m_bitmap(std::exchange(other.m_bitmap, nullptr)) {}
    PdfBitmapRef& operator=(PdfBitmapRef other) noexcept
    {
        std::swap(m_bitmap, other.m_bitmap);
        return *this;
    }
    ~PdfBitmapRef() { Reset(); }

    PdfBitmap* Get() const { return m_bitmap; }
    PdfBitmap* operator->() const { return m_bitmap; }
    PdfBitmap& operator*() const { return *m_bitmap; }
    explicit operator bool() const { return m_bitmap != nullptr; }

    // Hands the reference to the caller.
    PdfBitmap* Detach() { return std::exchange(m_bitmap, nullptr); }
    void Reset()
    {
        if (PdfBitmap* b = std::exchange(m_bitmap, nullptr))
            b->Release();
    }

private:
    PdfBitmap* m_bitmap = nullptr;
};

} // namespace folvane
