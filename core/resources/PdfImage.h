#pragma once

#include <cstddef>
#include <cstdint>

#include "fz/FzLibDoc.h"

namespace folvane {

class PdfBitmap;

// Value type for one raster image of a document: a library image, the pixmaps decoded from it
// on demand, and the id of the image XObject that stores it (0 when it is not stored).
class PdfImage {
public:
    PdfImage() = default;
    explicit PdfImage(uint64_t objectId);
    // With `keep` a reference of its own is taken, otherwise the caller's is adopted.
    PdfImage(FzLibDoc document, fz_image* image, bool keep, uint64_t objectId);
    // Copies share image and pixmap; the mask pixmap is decoded again on request.
    PdfImage(const PdfImage& other);
    PdfImage& operator=(const PdfImage& other);
    PdfImage(PdfImage&& other) noexcept;
    PdfImage& operator=(PdfImage&& other) noexcept;
    ~PdfImage();

    FzLibDoc GetDocument() const { return m_doc; }
    fz_image* GetLibraryImage() const { return m_image; }
    int32_t GetObjectNumber() const { return m_objectNumber; }
    int32_t GetGeneration() const { return m_generation; }
    uint64_t GetObjectId() const;

    bool IsValid() const;
    int GetWidth() const;
    int GetHeight() const;
    // The value's own references: the caller does not drop them.
    fz_pixmap* GetPixmap();
    fz_image* GetMaskImage() const;
    fz_pixmap* GetMaskPixmap();

    // Stores the image as an XObject when it has no number yet; true when one was made now.
    bool EnsureObjectNumber();
    // RGB pixels (format 4), or RGBA (format 5) with alpha from the mask; one reference for
    // the caller, null on failure.
    PdfBitmap* ToBitmap();

    // The loaders replace what the value holds; the object id stays.
    bool LoadJpeg(FzLibDoc document, const unsigned char* bytes, size_t size, int width, int height);
    bool LoadJpx(FzLibDoc document, const unsigned char* bytes, size_t size, int width, int height);
    // Alpha (formats 3, 5, 7) becomes a separate gray mask image.
    bool LoadBitmap(FzLibDoc document, const PdfBitmap& bitmap);
    void Release();

    // A Flate-compressed library image of the bitmap's colour samples, or null.
    fz_image* CreateImageFromBitmap(const PdfBitmap& bitmap) const;

private:
    bool HoldsImage() const { return m_doc.IsValid() && m_image != nullptr; }
    void DropAll();
    bool LoadCompressed(FzLibDoc document, const unsigned char* bytes, size_t size, int width,
                        int height, bool jpx);

    FzLibDoc m_doc;
    fz_image* m_image = nullptr;
    fz_pixmap* m_pixmap = nullptr;
    fz_pixmap* m_maskPixmap = nullptr;
    int32_t m_objectNumber = 0;
    int32_t m_generation = 0;
};

} // namespace folvane
