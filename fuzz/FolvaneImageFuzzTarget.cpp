// One fuzz input through the engine's image-file path: the bytes as a file, detected and decoded
// by the image service, and a small result encoded again as PNG and JPEG. Built as a libFuzzer
// target and, with the files main, as a test over the image fixtures and the regressions.

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "FolvaneBitmapApi.h"

namespace {

// Encoding is slow next to decoding: only small results go through it.
constexpr int64_t kMaxEncodedPixels = 1 << 16;

std::string TempPath(const char* suffix)
{
    const char* dir = getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/folvane-imgfuzz-XXXXXX" + suffix;
    const int fd = mkstemps(&pattern[0], static_cast<int>(std::string(suffix).size()));
    if (fd < 0)
        return std::string();
    close(fd);
    return pattern;
}

bool WriteAll(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = fwrite(data, 1, size, file) == size;
    return fclose(file) == 0 && ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = TempPath("");
    if (input.empty())
        return 0;
    if (WriteAll(input, data, size)) {
        if (folvane_bitmap bitmap = FOLVANE_CreateBitmapFromFile(input.c_str())) {
            const int64_t pixels = int64_t(FOLVANE_GetBitmapWidth(bitmap)) * FOLVANE_GetBitmapHeight(bitmap);
            if (FOLVANE_GetBitmapFormat(bitmap) != 0 && pixels <= kMaxEncodedPixels) {
                const std::string output = TempPath("");
                if (!output.empty()) {
                    FOLVANE_SaveBitmapToFile(bitmap, output.c_str(), 1);
                    FOLVANE_SaveBitmapToFile(bitmap, output.c_str(), 2);
                    unlink(output.c_str());
                }
            }
            FOLVANE_DestroyBitmap(bitmap);
        }
    }
    unlink(input.c_str());
    return 0;
}
