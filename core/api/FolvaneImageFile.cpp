/*
 * Opens image files by path and turns them into raw bytes or a PdfImage. The public calls share
 * one gate, which checks the opened descriptor, so a directory, device, empty or oversized file
 * gives an unknown type, no bytes or an empty image. Load trusts the type its caller passes: JPEG
 * and JPEG 2000 keep their encoded bytes, other types go through a decoded bitmap.
 */
#include "FolvaneImageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/PdfDocument.h"
#include "resources/PdfImageInfo.h"
#include "resources/PdfImageLimits.h"
#include "resources/PdfImageService.h"
#include "types/PdfBitmap.h"

namespace folvane {

namespace {

// Opened without blocking, kept only when it is a regular file of a size within the cap.
int OpenRegular(const char* path, uint64_t* size)
{
    if (!path || !*path)
        return -1;
    // O_NONBLOCK keeps a FIFO without a writer from hanging the open, and O_NOCTTY keeps a
    // terminal from becoming the controlling one, so fstat gets to refuse both.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st;
    // A file of exactly kMaxBytes, 256 << 20 = 268435456 bytes, still passes; one byte more is
    // refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<uint64_t>(st.st_size) > FolvaneImageFile::kMaxBytes) {
        ::close(fd);
        return -1;
    }
    *size = static_cast<uint64_t>(st.st_size);
    return fd;
}

bool IsRegularWithinCap(const char* path)
{
    uint64_t size = 0;
    const int fd = OpenRegular(path, &size);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

int FolvaneImageFile::FileType(const char* path)
{
    if (!IsRegularWithinCap(path))
        return kImageFileUnknown;
    return PdfImageService::Instance().GetFileType(path);
}

std::vector<unsigned char> FolvaneImageFile::ReadWhole(const char* path)
{
    std::vector<unsigned char> bytes;
    uint64_t size = 0;
    const int fd = OpenRegular(path, &size);
    if (fd < 0)
        return bytes;
    bytes.resize(static_cast<size_t>(size));
    size_t done = 0;
    // read may return less than asked, so each pass continues at done; 0 (the file shrank) or an
    // error ends the loop early.
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    // A short read must not pass for a complete image.
    if (done != bytes.size())
        bytes.clear();
    return bytes;
}

PdfImage FolvaneImageFile::Load(PdfDocument& document, const char* path, int type)
{
    PdfImage image;
    if (!IsRegularWithinCap(path))
        return image;
    const PdfImageService& service = PdfImageService::Instance();
    if (type == kImageFileJpeg || type == kImageFileJp2) {
        PdfImageInfo info;
        // The sign tests come before the casts, since a negative width would turn into a huge
        // unsigned one.
        if (!service.ReadImageInfo(path, info) || info.width <= 0 || info.height <= 0 ||
            !ImageSizeAllowed(static_cast<uint64_t>(info.width), static_cast<uint64_t>(info.height)))
            return image;
        const std::vector<unsigned char> bytes = ReadWhole(path);
        if (bytes.empty())
            return image;
        if (type == kImageFileJpeg)
            image.LoadJpeg(document.GetLibraryDocument(), bytes.data(), bytes.size(), info.width, info.height);
        else
            image.LoadJpx(document.GetLibraryDocument(), bytes.data(), bytes.size(), info.width, info.height);
        return image;
    }
    PdfBitmap* bitmap = service.LoadBitmapFromFile(path);
    if (!bitmap)
        return image;
    image.LoadBitmap(document.GetLibraryDocument(), *bitmap);
    // Drops the reference LoadBitmapFromFile handed over, only after the image has been filled
    // from the bitmap.
    bitmap->Release();
    return image;
}

} // namespace folvane
