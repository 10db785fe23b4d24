/*
 * Checks a buffer wrapper against results known from elsewhere: lengths and shared storage after
 * copies and moves, deflated bytes against zlib's own, and MD5 digests against fixed hex strings.
 * A test that needs library storage makes a TestLibDoc first and builds its buffers from that
 * document's handle. Deflated output is also taken back through Inflate, and digests pass through
 * Hex to be compared as text. Buffers without a document check the empty results.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>
#include <zlib.h>

#include <mupdf/fitz.h>

#include "TestLibDoc.h"
#include "fz/FzBuffer.h"

using folvane::FzBuffer;
using folvane::FzLibDoc;

// A library buffer is adopted only as its stand-in type: the raw pointer would otherwise be
// copied as bytes by the (data, size) constructor.
static_assert(!std::is_constructible<FzBuffer, FzLibDoc, fz_buffer*, bool>::value, "raw buffer refused");
static_assert(std::is_constructible<FzBuffer, FzLibDoc, folvane::FzLibBuffer*, bool>::value, "handle taken");
static_assert(std::is_constructible<FzBuffer, FzLibDoc, const char*, int>::value, "bytes copied");

namespace {

std::vector<unsigned char> Inflate(const unsigned char* data, size_t len, size_t expect)
{
    // The 16 spare bytes let a stream that yields slightly too much still inflate, so the caller's
    // comparison shows the difference.
    std::vector<unsigned char> out(expect + 16);
    // Goes in as the capacity and comes back as the number of bytes written, which the resize then
    // trims to.
    uLongf outLen = out.size();
    EXPECT_EQ(uncompress(out.data(), &outLen, data, len), Z_OK);
    out.resize(outLen);
    return out;
}

std::string Hex(const unsigned char* d, size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        // High four bits first, so 0xd4 becomes "d4".
        s += digits[d[i] >> 4];
        s += digits[d[i] & 15];
    }
    return s;
}

} // namespace

TEST(FzBuffer, CreationLengthsAndSharing)
{
    TestLibDoc t;
    FzBuffer zero(t.Get(), "", 0);
    EXPECT_NE(zero.GetData(), nullptr);
    EXPECT_EQ(zero.GetLength(), 0u);

    // A buffer made for filling never shows uninitialised bytes.
    FzBuffer sized(t.Get(), size_t(100));
    ASSERT_EQ(sized.GetLength(), 100u);
    for (size_t i = 0; i < 100; ++i)
        EXPECT_EQ(sized.GetData()[i], 0) << i;

    FzBuffer a(t.Get(), "hello", 5);
    {
        // Both copies end with this block; the text read from the source afterwards shows that
        // they did not take the shared bytes with them.
        FzBuffer copy = a;
        FzBuffer assigned;
        assigned = copy;
        EXPECT_EQ(assigned.GetBuffer(), a.GetBuffer());
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(a.GetData()), a.GetLength()), "hello");

    FzBuffer moved = std::move(a);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(moved.GetLength(), 5u);

    FzBuffer none(folvane::FzLibDoc(), "x", 1);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.GetData(), nullptr);
    EXPECT_EQ(none.GetLength(), 0u);
}

TEST(FzBuffer, DeflateIsZlibLevelNineAndInflatesBack)
{
    TestLibDoc t;
    EXPECT_TRUE(FzBuffer().Deflate().IsEmpty());

    std::vector<std::string> inputs = {std::string(), "BT /F1 12 Tf (Hello) Tj ET\n",
                                       std::string(100000, 'q')};
    std::string noise;
    unsigned v = 12345;
    for (int i = 0; i < 5000; ++i) {
        // Unsigned arithmetic wraps and the seed is fixed, so each run deflates the same poorly
        // compressible bytes.
        v = v * 1103515245u + 12345u;
        noise += char(v >> 16);
    }
    inputs.push_back(noise);

    for (const std::string& in : inputs) {
        FzBuffer src(t.Get(), in.data(), in.size());
        FzBuffer out = src.Deflate();
        ASSERT_FALSE(out.IsEmpty());

        std::vector<unsigned char> ref(compressBound(in.size()));
        uLongf refLen = ref.size();
        ASSERT_EQ(compress2(ref.data(), &refLen, reinterpret_cast<const Bytef*>(in.data()),
                            in.size(), 9),
                  Z_OK);
        // Must hold before the memcmp, which reads refLen bytes from both sides.
        ASSERT_EQ(out.GetLength(), refLen);
        EXPECT_EQ(memcmp(out.GetData(), ref.data(), refLen), 0);

        std::vector<unsigned char> back = Inflate(out.GetData(), out.GetLength(), in.size());
        EXPECT_EQ(std::string(back.begin(), back.end()), in);
    }
    // The empty input still is a complete zlib stream.
    FzBuffer empty(t.Get(), "", 0);
    // Two header bytes, two for an empty final block (10 bits, padded) and four of Adler-32
    // checksum.
    EXPECT_EQ(empty.Deflate().GetLength(), 8u);
}

TEST(FzBuffer, Md5Digest)
{
    TestLibDoc t;
    struct Case { std::string in, md5; };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
    };
    for (const Case& c : cases) {
        FzBuffer b(t.Get(), c.in.data(), c.in.size());
        unsigned char d[16];
        ASSERT_EQ(b.GetMd5Digest(d), 1);
        EXPECT_EQ(Hex(d, 16), c.md5) << c.in;
    }
    unsigned char untouched[16];
    // A fill pattern makes any write by the failing call visible.
    memset(untouched, 0xAB, 16);
    EXPECT_EQ(FzBuffer().GetMd5Digest(untouched), 0);
    for (unsigned char c : untouched)
        EXPECT_EQ(c, 0xAB);
}
