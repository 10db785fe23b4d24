#pragma once

#include "os/PdfPlatformFile.h"

namespace folvane {

// PdfPlatformFile over a POSIX file descriptor.
class PdfPlatformFilePosix : public PdfPlatformFile {
public:
    PdfPlatformFilePosix() = default;
    ~PdfPlatformFilePosix() override;
    PdfPlatformFilePosix(const PdfPlatformFilePosix&) = delete;
    PdfPlatformFilePosix& operator=(const PdfPlatformFilePosix&) = delete;

    bool Open(const std::string& path, unsigned flags) override;
    int Close() override;
    int GetFileInfo(PdfFileInfo* info) override;
    int64_t GetSize() override;
    int64_t Tell() override;
    int64_t Seek(int64_t offset) override;
    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* data, size_t count) override;
    size_t ReadAt(void* buffer, size_t count, int64_t offset) override;
    size_t WriteAt(const void* data, size_t count, int64_t offset) override;
    bool Flush() override;
    bool CopyFile(const std::string& source, const std::string& destination) override;

    // The PDF date text of a time in the local zone, with the zone's real UTC offset
    // (PdfDate::TextAt).
    static std::string FormatPdfDate(int64_t time);

private:
    int m_fd = -1;
    std::string m_path;
};

} // namespace folvane
