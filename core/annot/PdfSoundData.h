#pragma once

#include <cstdint>
#include <string>

namespace folvane {

// The samples of a sound comment as a PDF Sound stream holds them: interleaved channels, each
// sample big-endian in the given number of bits.
class PdfSoundData {
public:
    // Samples beyond this are refused rather than embedded.
    static constexpr uint32_t kMaxDataBytes = 64u * 1024u * 1024u;

    // Reads an uncompressed PCM WAVE file (8 or 16 bits, 1 or 2 channels); false for any other
    // file, a damaged one or one without samples, leaving the value empty.
    bool ReadWaveFile(const std::string& path);
    // From a WAVE file's bytes, as ReadWaveFile.
    bool ReadWave(const std::string& bytes);

    bool IsEmpty() const { return samples.empty(); }

    uint32_t rate = 0;
    uint32_t channels = 0;
    uint32_t bits = 0;
    // The name for E: "Raw" (unsigned) or "Signed" (two's complement).
    std::string encoding;
    std::string samples;
};

} // namespace folvane
