/*
 * Opens and reads image files whole, and writes them by way of a temporary file that replaces the
 * target only after its data has been written, synced and closed without error.
 */
#include "resources/PdfImageFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folvane {

FILE* OpenImageFile(const char* path, const char* mode)
{
    if (!path || !*path)
        return nullptr;
    return std::fopen(path, mode);
}

bool ReadImageFile(const char* path, size_t maxBytes, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    FILE* file = OpenImageFile(path, "rb");
    if (!file)
        return false;
    // Asks the open file, not the path, so the size belongs to what is read. An empty regular file
    // succeeds with no bytes; one that shrinks meanwhile gives a short read and fails.
    struct stat st;
    bool ok = ::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
              static_cast<unsigned long long>(st.st_size) <= maxBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(st.st_size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    if (!ok)
        bytes.clear();
    return ok;
}

bool WriteImageFile(const char* path, const unsigned char* data, size_t size)
{
    if (!path || !*path || (!data && size > 0))
        return false;
    std::string target = path;
    // Fails for a target that does not exist yet, and the path is then used as given.
    if (char* resolved = ::realpath(path, nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    int fd = -1;
    std::string temp;
    // O_EXCL refuses a name already taken, and the next number is tried: "a.png.tmp42_0", then
    // "a.png.tmp42_1".
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = true;
    struct stat old;
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    size_t done = 0;
    while (ok && done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    // The call stands before "&& ok" so that the descriptor is closed after a failed write too.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace folvane
