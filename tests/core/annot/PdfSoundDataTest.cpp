// WAVE files read for a sound comment: what is taken, what is refused. Files are hostile input:
// chunk sizes beyond the file, other sample formats and missing chunks are refused.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "annot/PdfSoundData.h"

using folvane::PdfSoundData;

namespace {

void U32(std::string& s, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        s.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
}

void U16(std::string& s, uint32_t v)
{
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>((v >> 8) & 0xff));
}

std::string Chunk(const std::string& id, const std::string& body, uint32_t size)
{
    std::string c = id;
    U32(c, size);
    c += body;
    if (body.size() % 2)
        c.push_back('\0');
    return c;
}

std::string Format(uint32_t format, uint32_t channels, uint32_t rate, uint32_t bits)
{
    std::string f;
    U16(f, format);
    U16(f, channels);
    U32(f, rate);
    U32(f, rate * channels * bits / 8);
    U16(f, channels * bits / 8);
    U16(f, bits);
    return Chunk("fmt ", f, 16);
}

std::string Wave(const std::string& chunks)
{
    std::string w = "RIFF";
    U32(w, static_cast<uint32_t>(4 + chunks.size()));
    return w + "WAVE" + chunks;
}

} // namespace

TEST(PdfSoundDataTest, PcmSamplesAreTakenHighByteFirst)
{
    const std::string samples("\x01\x02\x03\x04", 4);
    PdfSoundData sound;
    // A chunk of odd size before the samples is padded to an even size.
    ASSERT_TRUE(sound.ReadWave(Wave(Format(1, 1, 8000, 16) + Chunk("LIST", "abc", 3) + Chunk("data", samples, 4))));
    EXPECT_EQ(8000u, sound.rate);
    EXPECT_EQ(1u, sound.channels);
    EXPECT_EQ(16u, sound.bits);
    EXPECT_EQ("Signed", sound.encoding);
    EXPECT_EQ(std::string("\x02\x01\x04\x03", 4), sound.samples);

    // 8-bit samples are unsigned and stay as they are; a partial frame at the end is dropped.
    ASSERT_TRUE(sound.ReadWave(Wave(Format(1, 2, 22050, 8) + Chunk("data", "abc", 3))));
    EXPECT_EQ("Raw", sound.encoding);
    EXPECT_EQ(2u, sound.channels);
    EXPECT_EQ("ab", sound.samples);
}

TEST(PdfSoundDataTest, OtherFilesAreRefused)
{
    const std::string samples("\x01\x02\x03\x04", 4);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not a wave", "hello, this is no sound at all, only text here"},
        {"floating-point samples", Wave(Format(3, 1, 8000, 16) + Chunk("data", samples, 4))},
        {"24-bit samples", Wave(Format(1, 1, 8000, 24) + Chunk("data", "abcdef", 6))},
        {"five channels", Wave(Format(1, 5, 8000, 16) + Chunk("data", std::string(10, 'x'), 10))},
        {"a rate of 10", Wave(Format(1, 1, 10, 16) + Chunk("data", samples, 4))},
        {"samples before the format", Wave(Chunk("data", samples, 4) + Format(1, 1, 8000, 16))},
        {"no samples", Wave(Format(1, 1, 8000, 16) + Chunk("data", "", 0))},
        {"less than one frame", Wave(Format(1, 2, 8000, 16) + Chunk("data", "ab", 2))},
        {"a chunk beyond the file", Wave(Format(1, 1, 8000, 16) + Chunk("data", samples, 0xfffffff0u))},
        {"no data chunk", Wave(Format(1, 1, 8000, 16))},
    };
    for (const Case& c : cases) {
        PdfSoundData sound;
        EXPECT_FALSE(sound.ReadWave(c.bytes)) << c.what;
        EXPECT_TRUE(sound.IsEmpty()) << c.what;
        EXPECT_EQ(0u, sound.rate) << c.what;
    }
    PdfSoundData sound;
    EXPECT_FALSE(sound.ReadWaveFile(""));
    EXPECT_FALSE(sound.ReadWaveFile("/nonexistent/sound.wav"));
}
