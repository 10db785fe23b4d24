/*
 * Makes the POSIX implementation the one platform file callers receive.
 */
#include "fz/PdfPlatformFile.h"

#include "fz/PdfPlatformFilePosix.h"

namespace folvane {

PdfPlatformFile* PdfPlatformFile::Create()
{
    return new PdfPlatformFilePosix();
}

} // namespace folvane
