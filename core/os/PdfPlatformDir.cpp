/*
 * Opens the stream before building the listing object, which then owns it; a failed opendir
 * allocates nothing.
 */
#include "os/PdfPlatformDir.h"

#include <dirent.h>

#include "os/PdfPlatformDirPosix.h"

namespace folvane {

PdfPlatformDir* PdfPlatformDir::Create(const std::string& path)
{
    DIR* stream = opendir(path.c_str());
    if (!stream)
        return nullptr;
    return new PdfPlatformDirPosix(path, stream);
}

} // namespace folvane
