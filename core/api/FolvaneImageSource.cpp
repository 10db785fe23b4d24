/*
 * Reads an image file once and holds its contents, so that MakeImage can build images for a
 * document without going back to the file. Read keeps either encoded bytes with their pixel size
 * or a decoded bitmap, not both, and MakeImage goes by which one is present. A failed Read leaves
 * the earlier contents as they were.
 */
#include "FolvaneImageSource.h"

#include "FolvaneImageFile.h"
#include "document/PdfDocument.h"
#include "resources/PdfImageInfo.h"
#include "resources/PdfImageLimits.h"
#include "resources/PdfImageService.h"
#include "types/PdfBitmap.h"

namespace folvane {

bool FolvaneImageSource::Read(const char* path, int type)
{
    const PdfImageService& service = PdfImageService::Instance();
    if (type == kImageFileJpeg || type == kImageFileJp2) {
        PdfImageInfo info;
        if (!service.ReadImageInfo(path, info) || info.width <= 0 || info.height <= 0 ||
            !ImageSizeAllowed(static_cast<uint64_t>(info.width), static_cast<uint64_t>(info.height)))
            return false;
        std::vector<unsigned char> bytes = FolvaneImageFile::ReadWhole(path);
        if (bytes.empty())
            return false;
        // Runs only once the new bytes are in hand, and drops a bitmap left by an earlier Read.
        Clear();
        m_type = type;
        m_bytes = std::move(bytes);
        m_width = info.width;
        m_height = info.height;
        return true;
    }
    if (FolvaneImageFile::FileType(path) == kImageFileUnknown)
        return false;
    PdfBitmap* bitmap = service.LoadBitmapFromFile(path);
    if (!bitmap)
        return false;
    Clear();
    m_type = type;
    // The deleter calls Release instead of delete, giving back the loaded reference when the last
    // shared owner goes.
    m_bitmap.reset(bitmap, [](PdfBitmap* b) { b->Release(); });
    return true;
}

void FolvaneImageSource::Clear()
{
    m_type = 0;
    m_bytes.clear();
    m_width = 0;
    m_height = 0;
    m_bitmap.reset();
}

PdfImage FolvaneImageSource::MakeImage(PdfDocument& document) const
{
    PdfImage image;
    // With neither bytes nor bitmap, before a successful Read or after Clear, the image is
    // returned unfilled.
    if (!m_bytes.empty()) {
        if (m_type == kImageFileJpeg)
            image.LoadJpeg(document.GetLibraryDocument(), m_bytes.data(), m_bytes.size(), m_width, m_height);
        else
            image.LoadJpx(document.GetLibraryDocument(), m_bytes.data(), m_bytes.size(), m_width, m_height);
    } else if (m_bitmap) {
        image.LoadBitmap(document.GetLibraryDocument(), *m_bitmap);
    }
    return image;
}

} // namespace folvane
