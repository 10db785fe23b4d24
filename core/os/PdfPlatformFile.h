#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "types/PdfFileInfo.h"

namespace folvane {

// One open file of the local file system. Failures are reported by the return values only.
class PdfPlatformFile {
public:
    // Open flags.
    static constexpr unsigned kReadOnly = 1u << 0;
    static constexpr unsigned kCreateExclusive = 1u << 2;

    // A new file object with no file open; the caller deletes it.
    static PdfPlatformFile* Create();

    virtual ~PdfPlatformFile() = default;

    // Read-only when kReadOnly is set; else read-write on a new file (mode 0644) when
    // kCreateExclusive is set, failing when it exists; else read-write on an existing file.
    // Fails when a file is already open.
    virtual bool Open(const std::string& path, unsigned flags) = 0;
    // The result of close(2), or the (negative) descriptor when no file is open.
    virtual int Close() = 0;
    // 1 and the record filled, or 0 for a null record or no open file.
    virtual int GetFileInfo(PdfFileInfo* info) = 0;
    virtual int64_t GetSize() = 0;
    // Offsets from the start of the file; -1 on failure.
    virtual int64_t Tell() = 0;
    virtual int64_t Seek(int64_t offset) = 0;
    // Loop until count bytes, end of file or an error; the bytes transferred so far.
    virtual size_t Read(void* buffer, size_t count) = 0;
    virtual size_t Write(const void* data, size_t count) = 0;
    // Seek, then Read or Write; they move the file offset. ReadAt at or past the end gives 0.
    virtual size_t ReadAt(void* buffer, size_t count, int64_t offset) = 0;
    virtual size_t WriteAt(const void* data, size_t count, int64_t offset) = 0;
    virtual bool Flush() = 0;
    // Copies source into a destination that must not exist yet; a failed copy leaves no
    // destination behind. Does not touch this object's own file.
    virtual bool CopyFile(const std::string& source, const std::string& destination) = 0;
};

} // namespace folvane
