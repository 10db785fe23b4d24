#pragma once

#include <memory>
#include <vector>

#include "resources/PdfImage.h"

namespace folvane {

class PdfBitmap;
class PdfDocument;

// An image file's picture held in the caller's own memory: the bytes of a JPEG or JPEG 2000,
// or the decoded pixels of any other type. A settings handle keeps one so that it belongs to
// no document: each document gets its own library image made from it when a build needs one.
class FolvaneImageSource {
public:
    // Reads the file of the given type; false, the source left as it was, when it cannot be
    // read or decoded.
    bool Read(const char* path, int type);
    bool IsEmpty() const { return m_bytes.empty() && !m_bitmap; }
    void Clear();
    // A library image of the document over the source; empty for an empty source.
    PdfImage MakeImage(PdfDocument& document) const;

private:
    int m_type = 0;
    std::vector<unsigned char> m_bytes;
    int m_width = 0;
    int m_height = 0;
    std::shared_ptr<PdfBitmap> m_bitmap;
};

} // namespace folvane
