#pragma once

#include <cstddef>
#include <memory>

#include "resources/PdfImageInfo.h"
#include "types/PdfBitmapRef.h"

namespace folvane {

// Type codes of image files, told from their first bytes.
enum PdfImageFileType {
    kImageFileUnknown = 0,
    kImageFileBmp = 1,
    kImageFileGif = 2,
    kImageFileJpeg = 3,
    kImageFileJp2 = 4,
    kImageFileJpegXr = 5,
    kImageFilePng = 6,
    kImageFileTiff = 7,
    kImageFileWebp = 8,
};

// The type of the file at path by its signature; 0 when unknown or unreadable.
int DetectImageFileType(const char* path);
// The same test over bytes already read (missing bytes count as zero).
int DetectImageFileType(const unsigned char* head, size_t size);

// Reads and writes image files through one handler per type. Stateless; one instance per
// process.
class PdfImageService {
public:
    class ImageHandler {
    public:
        virtual ~ImageHandler() = default;
        virtual bool ReadInfo(const char* path, PdfImageInfo& info) = 0;
        // A new bitmap with one reference for the caller, or null.
        virtual PdfBitmap* Decode(const char* path) = 0;
        // May replace the bitmap in `bitmap` by a converted one.
        virtual bool Encode(PdfBitmapRef& bitmap, const char* path) = 0;
    };

    static PdfImageService& Instance();

    int GetFileType(const char* path) const;
    bool ReadImageInfo(const char* path, PdfImageInfo& info) const;
    // One reference for the caller; null for a type without decoder or a failed decoding.
    PdfBitmap* LoadBitmapFromFile(const char* path) const;
    // type 1, 3, 4 or 6; the caller's bitmap is never changed.
    bool SaveBitmapToFile(PdfBitmap* bitmap, const char* path, int type) const;
    std::unique_ptr<ImageHandler> CreateHandler(int type) const;
};

// The colour a segmentation of a 32-bit bitmap ends on, as three floats 0..1 in `out` (may be
// null). False for other formats or when the segmentation fails.
bool EstimateBitmapColor(const PdfBitmap& bitmap, float* out);

} // namespace folvane
