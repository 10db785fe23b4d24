#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fz/FzLibDoc.h"

namespace folvane {

// What the image comparison reads of one image XObject, read when first asked and kept: the
// dictionary's size and soft mask, then the raw stream's length and digest. A category keeps
// the probe of its first image, so a long scan reads and digests each image once. Holds plain
// values only, never a library object.
class PdfXObjImageProbe {
public:
    explicit PdfXObjImageProbe(uint64_t objectId) : m_objectId(objectId) {}

    uint64_t GetObjectId() const { return m_objectId; }
    int32_t GetNumber() const { return static_cast<int32_t>(m_objectId & 0xffffffffu); }

    // False when the object cannot be loaded.
    bool ReadHeader(const FzLibDoc& doc);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // False when the raw stream is empty or its digest cannot be made.
    bool ReadData(const FzLibDoc& doc);
    size_t GetRawLength() const { return m_rawLength; }
    const unsigned char* GetDigest() const { return m_digest; }
    // The soft mask's probe; null when the image has none. Only after ReadHeader.
    PdfXObjImageProbe* GetMask();

private:
    uint64_t m_objectId = 0;
    bool m_headerRead = false;
    bool m_loaded = false;
    int m_width = 0;
    int m_height = 0;
    uint64_t m_maskId = 0;
    bool m_hasMask = false;
    std::unique_ptr<PdfXObjImageProbe> m_mask;
    bool m_dataRead = false;
    bool m_dataUsable = false;
    size_t m_rawLength = 0;
    unsigned char m_digest[16] = {};
};

} // namespace folvane
