/*
 * Binds the PdfPlatformFile interface to its POSIX implementation.
 */
#include "os/PdfPlatformFile.h"

#include "os/PdfPlatformFilePosix.h"

namespace folvane {

PdfPlatformFile* PdfPlatformFile::Create()
{
    return new PdfPlatformFilePosix();
}

} // namespace folvane
