#pragma once

#include <cstddef>
#include <type_traits>

#include "fz/FzLibDoc.h"

namespace folvane {

// Handle on a reference-counted library byte buffer. Library errors never leave it.
class FzBuffer {
public:
    FzBuffer() = default;
    FzBuffer(FzLibDoc document, FzLibBuffer* buffer, bool keep);
    // A new buffer holding a copy of the bytes.
    FzBuffer(FzLibDoc document, const void* data, size_t size);
    // Any other library pointer would take the copy above, as bytes of length `keep`: refused.
    template <typename T, typename = std::enable_if_t<std::is_class<T>::value>>
    FzBuffer(FzLibDoc document, T* buffer, bool keep) = delete;
    // A new buffer of `capacity` bytes, zero-filled, for the caller to fill through GetData.
    FzBuffer(FzLibDoc document, size_t capacity);
    FzBuffer(const FzBuffer& other);
    FzBuffer& operator=(const FzBuffer& other);
    FzBuffer(FzBuffer&& other) noexcept;
    FzBuffer& operator=(FzBuffer&& other) noexcept;
    ~FzBuffer();

    FzLibDoc GetDocument() const { return m_doc; }
    FzLibBuffer* GetBuffer() const { return m_buffer; }
    bool IsEmpty() const { return m_buffer == nullptr || !m_doc.IsValid(); }

    unsigned char* GetData() const;
    size_t GetLength() const;

    // zlib stream of the whole buffer at compression level 9.
    FzBuffer Deflate() const;
    // Writes the MD5 of the bytes into digest and returns 1; 0 for an empty handle.
    int GetMd5Digest(unsigned char digest[16]) const;

private:
    void Drop();

    FzLibDoc m_doc;
    FzLibBuffer* m_buffer = nullptr;
};

} // namespace folvane
