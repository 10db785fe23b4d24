/*
 * Holds one library image with hand-counted references, decodes its pixels and its mask on first
 * request, and builds such images from JPEG, JPEG 2000 or bitmap data. Library references are kept
 * and dropped through m_doc, so HoldsImage() guards those calls, and DropAll() has to run while
 * m_doc is still the document the references belong to. The loaders and assignments therefore drop
 * first and set m_doc afterwards. ToBitmap() checks the sizes and then decodes through GetPixmap()
 * and GetMaskPixmap(), whose results stay cached until DropAll().
 */
#include "resources/PdfImage.h"

#include <cstring>
#include <utility>

#include "fz/FzBuffer.h"
#include "fz/FzImage.h"
#include "fz/FzRaster.h"
#include "resources/PdfImageLimits.h"
#include "types/PdfBitmap.h"

namespace folvane {

namespace {

bool SizeAllowed(const fz_image* image)
{
    const int w = FzRaster::ImageWidth(image);
    const int h = FzRaster::ImageHeight(image);
    return image && w > 0 && h > 0 && ImageSizeAllowed(static_cast<uint64_t>(w), static_cast<uint64_t>(h));
}

} // namespace

// The id carries the object number in its low 32 bits and the generation in its high 32 bits:
// 0x100000007 gives number 7 and generation 1. GetObjectId() packs them the same way.
PdfImage::PdfImage(uint64_t objectId)
    : m_objectNumber(static_cast<int32_t>(static_cast<uint32_t>(objectId & 0xffffffffu))),
      m_generation(static_cast<int32_t>(static_cast<uint32_t>(objectId >> 32)))
{
}

PdfImage::PdfImage(FzLibDoc document, fz_image* image, bool keep, uint64_t objectId) : PdfImage(objectId)
{
    m_doc = document;
    m_image = image;
    if (keep && document.IsValid() && image)
        FzRaster::KeepImage(document, image);
}

PdfImage::PdfImage(const PdfImage& other)
    : m_doc(other.m_doc), m_image(other.m_image), m_pixmap(other.m_pixmap),
      m_objectNumber(other.m_objectNumber), m_generation(other.m_generation)
{
    // The copied pointers are only borrowed up to here. Each value drops what it holds when it is
    // destroyed, so the copy takes references of its own; otherwise both would drop the same ones.
    if (HoldsImage()) {
        FzRaster::KeepImage(m_doc, m_image);
        FzRaster::KeepPixmap(m_doc, m_pixmap);
    } else {
        m_pixmap = nullptr;
    }
}

PdfImage& PdfImage::operator=(const PdfImage& other)
{
    if (this == &other)
        return *this;
    // Must come before m_doc changes. The self test above is needed because this call would
    // release the very image about to be copied. It also leaves m_maskPixmap null, which is why no
    // line below sets it.
    DropAll();
    m_doc = other.m_doc;
    m_image = other.m_image;
    m_pixmap = other.m_pixmap;
    m_objectNumber = other.m_objectNumber;
    m_generation = other.m_generation;
    if (HoldsImage()) {
        FzRaster::KeepImage(m_doc, m_image);
        FzRaster::KeepPixmap(m_doc, m_pixmap);
    } else {
        m_pixmap = nullptr;
    }
    return *this;
}

PdfImage::PdfImage(PdfImage&& other) noexcept
    : m_doc(other.m_doc), m_image(other.m_image), m_pixmap(other.m_pixmap), m_maskPixmap(other.m_maskPixmap),
      m_objectNumber(other.m_objectNumber), m_generation(other.m_generation)
{
    // The references change hands without a keep or drop, so the source has to forget them or its
    // destructor would drop them as well. Its object number and generation stay.
    other.m_doc = FzLibDoc();
    other.m_image = nullptr;
    other.m_pixmap = nullptr;
    other.m_maskPixmap = nullptr;
}

PdfImage& PdfImage::operator=(PdfImage&& other) noexcept
{
    if (this == &other)
        return *this;
    DropAll();
    m_doc = other.m_doc;
    m_image = other.m_image;
    m_pixmap = other.m_pixmap;
    m_maskPixmap = other.m_maskPixmap;
    m_objectNumber = other.m_objectNumber;
    m_generation = other.m_generation;
    other.m_doc = FzLibDoc();
    other.m_image = nullptr;
    other.m_pixmap = nullptr;
    other.m_maskPixmap = nullptr;
    return *this;
}

PdfImage::~PdfImage()
{
    DropAll();
}

void PdfImage::DropAll()
{
    if (HoldsImage()) {
        FzRaster::DropPixmap(m_doc, m_maskPixmap);
        FzRaster::DropPixmap(m_doc, m_pixmap);
        FzRaster::DropImage(m_doc, m_image);
    }
    // Cleared even when nothing was dropped, so a repeated call finds no image and drops nothing
    // twice. m_doc and the object id are left alone.
    m_image = nullptr;
    m_pixmap = nullptr;
    m_maskPixmap = nullptr;
}

void PdfImage::Release()
{
    DropAll();
}

uint64_t PdfImage::GetObjectId() const
{
    return static_cast<uint32_t>(m_objectNumber) | (static_cast<uint64_t>(static_cast<uint32_t>(m_generation)) << 32);
}

bool PdfImage::IsValid() const
{
    return m_image && GetWidth() > 0 && GetHeight() > 0;
}

int PdfImage::GetWidth() const
{
    return FzRaster::ImageWidth(m_image);
}

int PdfImage::GetHeight() const
{
    return FzRaster::ImageHeight(m_image);
}

fz_pixmap* PdfImage::GetPixmap()
{
    if (m_pixmap || !HoldsImage())
        return m_pixmap;
    // The result is cached for later calls; a null one is not remembered, so the next call decodes
    // again.
    m_pixmap = FzRaster::DecodeImage(m_doc, m_image);
    return m_pixmap;
}

fz_image* PdfImage::GetMaskImage() const
{
    return FzRaster::MaskOf(m_image);
}

fz_pixmap* PdfImage::GetMaskPixmap()
{
    if (m_maskPixmap || !HoldsImage())
        return m_maskPixmap;
    fz_image* mask = FzRaster::MaskOf(m_image);
    if (!mask)
        return nullptr;
    m_maskPixmap = FzRaster::DecodeImage(m_doc, mask);
    return m_maskPixmap;
}

bool PdfImage::EnsureObjectNumber()
{
    // False also covers an image that already has a number, so a caller that needs to know whether
    // one exists looks at GetObjectNumber() instead.
    if (m_objectNumber > 0 || !HoldsImage())
        return false;
    FzImage image(m_doc, m_image, true);
    image.EnsureXObject();
    const FzObject& xobject = image.GetXObject();
    m_objectNumber = xobject.GetObjectNumber();
    m_generation = xobject.GetGeneration();
    return m_objectNumber > 0;
}

PdfBitmap* PdfImage::ToBitmap()
{
    // The size comes from the file: a hostile header must not make the decoder allocate it.
    if (!SizeAllowed(m_image))
        return nullptr;
    fz_pixmap* pixmap = GetPixmap();
    if (!pixmap)
        return nullptr;
    fz_image* mask = GetMaskImage();
    // The mask has its own size and gets its own check before it is decoded. One that is too large
    // is left out, and the bitmap is made without it.
    return FzRaster::PixmapToBitmap(m_doc, pixmap, mask && SizeAllowed(mask) ? GetMaskPixmap() : nullptr);
}

bool PdfImage::LoadCompressed(FzLibDoc document, const unsigned char* bytes, size_t size, int width, int height,
                              bool jpx)
{
    DropAll();
    // Set before the validity test: with an invalid document the value ends up empty, and
    // HoldsImage() is false.
    m_doc = document;
    if (!document.IsValid())
        return false;
    m_image = jpx ? FzRaster::NewJpxImage(document, bytes, size, width, height)
                  : FzRaster::NewJpegImage(document, bytes, size, width, height);
    return m_image != nullptr;
}

bool PdfImage::LoadJpeg(FzLibDoc document, const unsigned char* bytes, size_t size, int width, int height)
{
    return LoadCompressed(document, bytes, size, width, height, false);
}

bool PdfImage::LoadJpx(FzLibDoc document, const unsigned char* bytes, size_t size, int width, int height)
{
    return LoadCompressed(document, bytes, size, width, height, true);
}

bool PdfImage::LoadBitmap(FzLibDoc document, const PdfBitmap& bitmap)
{
    DropAll();
    m_doc = document;
    if (!document.IsValid())
        return false;
    // Relies on m_doc being set above, because the sample buffer and the image are created in that
    // document.
    m_image = CreateImageFromBitmap(bitmap);
    if (!m_image)
        return false;
    const uint32_t format = bitmap.GetFormat();
    if (format == 3 || format == 5 || format == 7) {
        PdfBitmap* alpha = bitmap.CreateAlphaMask();
        if (alpha) {
            // This reference keeps the alpha bitmap alive while its samples are copied into the
            // mask image; the Release() below gives it back.
            alpha->AddRef();
            fz_image* mask = CreateImageFromBitmap(*alpha);
            alpha->Release();
            if (mask)
                FzRaster::SetMaskImage(m_doc, m_image, mask);
        }
    }
    return true;
}

fz_image* PdfImage::CreateImageFromBitmap(const PdfBitmap& bitmap) const
{
    if (!m_doc.IsValid() || !bitmap.HasValidLayout())
        return nullptr;
    const uint32_t format = bitmap.GetFormat();
    const int32_t w = bitmap.GetWidth();
    const int32_t h = bitmap.GetHeight();
    int pixelBytes = 0;
    int keep = 0;
    FzRaster::ColorKind kind = FzRaster::ColorKind::Rgb;
    // pixelBytes is the step from one source pixel to the next and keep is how many of its leading
    // bytes go into the image. Format 5 steps by 4 and keeps 3, so its alpha byte is skipped;
    // format 3 steps by 2 and keeps 1. BGR order is not swapped here but passed on as the colour
    // kind.
    switch (format) {
    case 2: pixelBytes = 1; keep = 1; kind = FzRaster::ColorKind::Gray; break;
    case 3: pixelBytes = 2; keep = 1; kind = FzRaster::ColorKind::Gray; break;
    case 4:
    case 5: pixelBytes = 4; keep = 3; kind = FzRaster::ColorKind::Rgb; break;
    case 6:
    case 7: pixelBytes = 4; keep = 3; kind = FzRaster::ColorKind::Bgr; break;
    default: return nullptr;
    }
    // For a format 5 bitmap of 3 by 2 pixels this is 3 * 3 = 9 bytes a row and 18 for the buffer,
    // whatever the bitmap's stride is.
    const size_t rowBytes = static_cast<size_t>(w) * static_cast<size_t>(keep);
    FzBuffer samples(m_doc, rowBytes * static_cast<size_t>(h));
    unsigned char* out = samples.GetData();
    if (!out || samples.GetLength() == 0)
        return nullptr;
    for (int32_t y = 0; y < h; ++y) {
        const unsigned char* src = bitmap.GetRow(y);
        unsigned char* dst = out + static_cast<size_t>(y) * rowBytes;
        // Rows are packed: a stride wider than the row would shear the picture.
        if (pixelBytes == keep) {
            std::memcpy(dst, src, rowBytes);
            continue;
        }
        for (int32_t x = 0; x < w; ++x) {
            const unsigned char* p = src + static_cast<size_t>(x) * pixelBytes;
            for (int c = 0; c < keep; ++c)
                *dst++ = p[c];
        }
    }
    const FzBuffer deflated = samples.Deflate();
    if (deflated.IsEmpty() || deflated.GetLength() == 0)
        return nullptr;
    return FzRaster::NewFlateImage(m_doc, deflated, w, h, kind);
}

} // namespace folvane
