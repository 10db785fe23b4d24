/*
 * Turns a PCM WAVE file into the rate, channel count, sample size, encoding name and bytes that a
 * PDF Sound stream needs. ReadWaveFile checks the size and loads the whole file, then ReadWave
 * walks its chunks, remembering the format until the first data chunk decides the result. The
 * fields are reset first and filled after the last check, so a failed read leaves the object
 * empty.
 */
#include "annot/PdfSoundData.h"

#include <fstream>
#include <utility>

namespace folvane {

namespace {

// Little-endian; the caller ensures four bytes from `at`. The unsigned char casts keep bytes from
// 0x80 up from sign-extending.
uint32_t U32(const std::string& b, size_t at)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24);
}

uint32_t U16(const std::string& b, size_t at)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8);
}

} // namespace

bool PdfSoundData::ReadWaveFile(const std::string& path)
{
    *this = PdfSoundData();
    if (path.empty())
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    // A failed tellg gives -1, which the signed test against 44 (12 RIFF + 24 fmt + 8 data header)
    // refuses before the unsigned cast.
    const std::streamoff size = in.tellg();
    // The header and the samples, nothing more.
    if (size < 44 || static_cast<uint64_t>(size) > static_cast<uint64_t>(kMaxDataBytes) + 4096u)
        return false;
    in.seekg(0, std::ios::beg);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!in.read(&bytes[0], size))
        return false;
    return ReadWave(bytes);
}

bool PdfSoundData::ReadWave(const std::string& b)
{
    *this = PdfSoundData();
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        return false;
    uint32_t format = 0, rateRead = 0, channelsRead = 0, bitsRead = 0;
    bool haveFormat = false;
    size_t at = 12;
    // Each chunk moves forward by its size, so the walk ends.
    while (at + 8 <= b.size()) {
        const std::string id = b.substr(at, 4);
        const uint32_t length = U32(b, at + 4);
        const size_t body = at + 8;
        // body is at most b.size() here, so the subtraction cannot wrap.
        if (length > b.size() - body)
            return false;
        if (id == "fmt " && length >= 16) {
            format = U16(b, body);
            channelsRead = U16(b, body + 2);
            rateRead = U32(b, body + 4);
            bitsRead = U16(b, body + 14);
            haveFormat = true;
        } else if (id == "data") {
            // The format chunk must come before the data.
            if (!haveFormat || format != 1 || (channelsRead != 1 && channelsRead != 2) ||
                (bitsRead != 8 && bitsRead != 16) || rateRead < 1000 || rateRead > 192000)
                return false;
            const uint32_t frame = channelsRead * bitsRead / 8;
            // Drops a partial last frame: 16-bit stereo has 4-byte frames, so 4103 bytes become
            // 4100.
            const uint32_t usable = length - length % frame;
            if (usable == 0 || usable > kMaxDataBytes)
                return false;
            samples = b.substr(body, usable);
            // WAVE keeps 16-bit samples little-endian; a Sound stream holds them high byte first.
            if (bitsRead == 16) {
                for (size_t i = 0; i + 1 < samples.size(); i += 2)
                    std::swap(samples[i], samples[i + 1]);
            }
            rate = rateRead;
            channels = channelsRead;
            bits = bitsRead;
            encoding = bitsRead == 8 ? "Raw" : "Signed";
            return true;
        }
        // Chunks are padded to even length: a 5-byte body advances 8 + 5 + 1 = 14.
        at = body + length + (length & 1u);
    }
    return false;
}

} // namespace folvane
