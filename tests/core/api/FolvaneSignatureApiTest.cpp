// Signing through the interface with the caller's sign function (a detached PKCS #7 made by
// openssl with a key made for the test), checked by poppler, by openssl over the signed byte
// ranges and by what pdftoppm draws; each field signed by its own callback; clearing and
// checking signatures.

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FolvaneApiTestSupport.h"
#include "FzDocTestSupport.h"
#include "api/FolvaneConvert.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneFieldApi.h"
#include "api/FolvaneSignatureApi.h"
#include "api/SdkSigner.h"

using fzdoctest::ReadFile;
using fzdoctest::TempDir;
using fzdoctest::WriteFile;

using apitest::DocPtr;

namespace {

// A load counts as good when status comes back as 0. It starts at -1, so a load that never sets it
// also yields an empty DocPtr, which callers catch with ASSERT_TRUE. The explicit move is needed
// because a local named inside a conditional expression is not moved implicitly.
DocPtr Open(const std::string& path)
{
    int32_t status = -1;
    DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, &status));
    return status == 0 ? std::move(doc) : DocPtr();
}

// The caller's record with its own data behind the function.
struct Callback : FOLVANE_SIGN_CALLBACK_s {
    // The directory is kept by reference, so the TempDir must outlive the record. The name becomes
    // the prefix of each file written here, which lets several records share one directory without
    // overwriting each other's keys.
    Callback(const TempDir& dir, const std::string& name) : m_dir(dir), m_name(name)
    {
        signData = &Sign;
    }

    // A self-signed key and certificate named `commonName`; false when openssl fails.
    bool MakeKey(const std::string& commonName)
    {
        // -nodes leaves the key unencrypted, so the later signing run needs no passphrase. -utf8
        // makes openssl read the subject as UTF-8, which the accented common name in the first
        // test depends on.
        return fzdoctest::Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-utf8", "-keyout", File("key.pem"),
                    "-out", File("cert.pem"), "-subj", "/CN=" + commonName, "-days", "2"})
                   .status == 0;
    }

    // This function answers two kinds of call. With null data it returns the room the signature
    // may need; with data it writes a DER signature to output and returns its size. It returns 0
    // when openssl fails or the result does not fit.
    static int32_t Sign(FOLVANE_SIGN_CALLBACK_s* self, const unsigned char* data, uint32_t length,
                        unsigned char* output)
    {
        // The downcast holds only if the engine hands back the very record it was given. A copy of
        // the base struct would have no counters or key paths behind it.
        auto* me = static_cast<Callback*>(self);
        if (!data) {
            ++me->sizeQueries;
            return me->announced;
        }
        ++me->signCalls;
        WriteFile(me->File("in.bin"), std::string(reinterpret_cast<const char*>(data), length));
        // cms -sign leaves the content out of its result by default, which gives the detached
        // form. -binary stops openssl from rewriting line endings, which would change the digest
        // of the PDF bytes.
        if (fzdoctest::Run({"openssl", "cms", "-sign", "-binary", "-outform", "DER", "-in", me->File("in.bin"), "-signer",
                 me->File("cert.pem"), "-inkey", me->File("key.pem"), "-out", me->File("sig.der")})
                .status != 0)
            return 0;
        const std::string sig = ReadFile(me->File("sig.der"));
        // The output buffer is taken to hold the announced number of bytes, so a larger signature
        // is refused here before memcpy could run past its end.
        if (sig.empty() || sig.size() > static_cast<size_t>(me->announced))
            return 0;
        std::memcpy(output, sig.data(), sig.size());
        return static_cast<int32_t>(sig.size());
    }

    // The record named "one" keeps its key in "one-key.pem" inside the test's directory.
    std::string File(const std::string& leaf) const { return m_dir.File(m_name + "-" + leaf); }

    // This is the answer to the size query and also the upper limit for the real signature. Tests
    // set it to 0 to act as a signer that offers no size.
    int32_t announced = 8192;
    int sizeQueries = 0;
    int signCalls = 0;

private:
    const TempDir& m_dir;
    std::string m_name;
};

// One page 300 x 300; signature fields 4 and 5 are their own widgets, 6 is a text field.
std::string TwoSignatureFields(const TempDir& dir)
{
    // The list position gives the object number, so the first widget is object 4 and the text
    // field object 6. Those numbers are what the tests pass as field ids. Both signature
    // rectangles are 200 by 60 points and do not overlap, so ink from one cannot be taken for the
    // other.
    const std::string path = dir.File("fields.pdf");
    WriteFile(path, fzdoctest::MakePdf({
                        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R] >> >>",
                        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [4 0 R 5 0 R 6 0 R] >>",
                        "<< /Type /Annot /Subtype /Widget /FT /Sig /T (First) /F 4 /Rect [50 50 250 110] /P 3 0 R >>",
                        "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Second) /F 4 /Rect [50 150 250 210] /P 3 0 R >>",
                        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Text) /V (keep) /Rect [50 250 250 270] /P 3 0 R >>",
                    }));
    return path;
}

// The ten text pointers are copied, not the strings, so the texts must stay alive until the
// request has been used. Everything not set here stays zero from the value initialisation.
FOLVANE_FIELD_SIGN_INFO_s Request(int32_t field, const char* const* texts)
{
    FOLVANE_FIELD_SIGN_INFO_s info = {};
    info.fieldId.objNum = field;
    info.localeId = folvane::LocaleToApiId("en-US");
    info.visible = 1;
    for (int i = 0; i < 10; ++i)
        info.texts[i] = texts[i];
    return info;
}

// Null entries stand for texts that are not given. Index 2 is read back later as the location and
// index 5 as the common name. The literal is split before "fer" because f and e are hex digits and
// would otherwise be absorbed into the \xBC escape.
const char* const kTexts[10] = {nullptr, "ana@example.org", "Z\xC3\xBCrich", "Approved", nullptr,
                                "Zo\xC3\xAB Pr\xC3\xBC" "fer", "Tavrin QA", "Engine", "zoe@example.org", "CH"};

// The numbers of the first ByteRange array at or after `from`.
std::vector<long long> ByteRangeOf(const std::string& file, size_t from)
{
    // The result stays empty when no ByteRange follows, and the caller treats that as a failure.
    // "/ByteRange [0 100 300 50]" gives 0, 100, 300, 50.
    std::vector<long long> range;
    const size_t at = file.find("/ByteRange", from);
    if (at == std::string::npos)
        return range;
    const size_t open = file.find('[', at);
    const size_t close = file.find(']', open);
    std::istringstream in(file.substr(open + 1, close - open - 1));
    long long n = 0;
    // The size is tested before the read, so parsing stops at 16 numbers or at the first text that
    // is not a number.
    while (range.size() < 16 && in >> n)
        range.push_back(n);
    return range;
}

// openssl checks the DER in the Contents string that follows `contentsAt` against the bytes
// the range covers (no trust check). The ranges must reach the end of the file.
::testing::AssertionResult CmsVerifies(const TempDir& dir, const std::string& path, size_t from)
{
    const std::string file = ReadFile(path);
    const std::vector<long long> br = ByteRangeOf(file, from);
    // The numbers are pairs of offset and length. At least two pairs are required, the first must
    // start at 0 and the last must end at the file size: [0 100 300 50] fits a file of exactly 350
    // bytes. More than two pairs are accepted, so a range may leave several gaps.
    if (br.size() < 4 || br.size() % 2 != 0 || br[0] != 0 ||
        br[br.size() - 2] + br.back() != static_cast<long long>(file.size()))
        return ::testing::AssertionFailure() << "the ranges do not reach the end of the file";
    std::string data;
    // The covered pieces are joined without the gaps, as the signer saw them. With [0 100 300 50]
    // that is bytes 0 to 99 followed by 300 to 349, 150 bytes in all.
    for (size_t i = 0; i < br.size(); i += 2)
        data += file.substr(static_cast<size_t>(br[i]), static_cast<size_t>(br[i + 1]));
    // Contents and ByteRange are both searched from the same position, independently of each
    // other. For a second signature, where the search starts just after the first ByteRange, they
    // match only if the first dictionary writes its Contents ahead of its ByteRange.
    const size_t contents = file.find("/Contents", from);
    const size_t open = file.find('<', contents);
    const size_t close = file.find('>', open);
    const std::string hex = file.substr(open + 1, close - open - 1);
    std::string der;
    // Two hex digits make one byte; the bound i + 1 skips a lone last digit.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        der.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    // The room after the signature is zero padding: the DER's own length ends it.
    if (der.size() < 4 || static_cast<unsigned char>(der[0]) != 0x30 || static_cast<unsigned char>(der[1]) != 0x82)
        return ::testing::AssertionFailure() << "Contents is no DER sequence";
    // A tag of 0x30 followed by 0x82 means a sequence whose length is in the next two bytes, not
    // counting the 4 header bytes. For 30 82 05 A0 the length is 1440, so 1444 bytes are kept.
    const size_t length = 4 + ((static_cast<unsigned char>(der[2]) << 8) | static_cast<unsigned char>(der[3]));
    // Taking the smaller value keeps resize from adding zero bytes when the header claims more
    // than Contents holds.
    der.resize(std::min(length, der.size()));
    WriteFile(dir.File("check.der"), der);
    WriteFile(dir.File("check.bin"), data);
    // The signature is detached, so the covered bytes are supplied through -content. -noverify
    // skips the certificate chain, which a self-signed test certificate could not pass, while the
    // signature itself is still checked.
    const fzdoctest::RunResult r = fzdoctest::Run({"openssl", "cms", "-verify", "-binary", "-inform", "DER", "-noverify",
                                                   "-in", dir.File("check.der"), "-content", dir.File("check.bin"),
                                                   "-out", dir.File("check.out")});
    if (r.status != 0)
        return ::testing::AssertionFailure() << r.output;
    return ::testing::AssertionSuccess();
}

// The search moves on by one character after a hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Dark pixels of a gray rendering at 2 pixels per point, inside and outside a PDF rectangle,
// and how many separate bands of dark rows the rectangle holds in [x0, x1).
struct Ink {
    long inside = 0;
    long outside = 0;
    int bands = 0;
};

// On a failed rendering or a malformed image the zeroed Ink is returned. An expectation of no ink
// outside would then pass by itself, so tests pair it with a minimum of ink inside.
Ink InkOf(const TempDir& dir, const std::string& path, float x0, float y0, float x1, float y1, float bandX0,
          float bandX1)
{
    Ink ink;
    const std::string prefix = dir.File("render");
    // At 144 dpi a point is two pixels, so the 300 point page becomes 600 by 600. -singlefile
    // keeps the page number out of the output name, which makes it exactly the prefix plus ".pgm".
    if (fzdoctest::Run({"pdftoppm", "-gray", "-r", "144", "-f", "1", "-l", "1", "-singlefile", path, prefix}).status != 0)
        return ink;
    const std::string pgm = ReadFile(prefix + ".pgm");
    int w = 0, h = 0, max = 0, used = 0;
    // %n stores the characters consumed so far and does not add to the return value, so a complete
    // header gives 3.
    if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &w, &h, &max, &used) != 3)
        return ink;
    // One whitespace byte separates the header from the pixels. For "P5\n600 600\n255\n" used is
    // 14 and the pixels start at 15.
    const size_t start = static_cast<size_t>(used) + 1;
    if (pgm.size() < start + static_cast<size_t>(w) * static_cast<size_t>(h))
        return ink;
    bool inBand = false;
    for (int row = 0; row < h; ++row) {
        // Image rows run downwards and PDF coordinates upwards. Row 0 has its centre at y = 299.75
        // and row 599 at y = 0.25.
        const float y = 300.0f - (row + 0.5f) / 2.0f;
        bool rowDark = false;
        for (int col = 0; col < w; ++col) {
            const float x = (col + 0.5f) / 2.0f;
            if (static_cast<unsigned char>(pgm[start + static_cast<size_t>(row) * w + col]) >= 128)
                continue;
            // Pixel centres fall on quarter points such as 50.25, so a rectangle with whole-number
            // edges never has a centre exactly on its border.
            const bool in = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            (in ? ink.inside : ink.outside) += 1;
            if (in && x >= bandX0 && x < bandX1)
                rowDark = true;
        }
        // A band is counted when a dark row follows a light one. Rows that are dark, dark, light,
        // dark make two bands.
        if (rowDark && !inBand)
            ++ink.bands;
        inBand = rowDark;
    }
    return ink;
}

} // namespace

// Walks one visible signature through refusal, queueing, saving and reopening. Signing only queues
// the field; the callback produces the signature during the save.
TEST(FolvaneSignatureApi, SignedThroughTheCallbackPopplerAndOpensslAcceptIt)
{
    TempDir dir;
    Callback callback(dir, "one");
    // Without a working openssl there is nothing to sign with, so the test is skipped and does not
    // fail.
    if (!callback.MakeKey("Zo\xC3\xAB Pr\xC3\xBC" "fer"))
        GTEST_SKIP() << "openssl cannot make a key";
    const std::string path = TwoSignatureFields(dir);
    const std::string original = ReadFile(path);
    const std::string out = dir.File("signed.pdf");
    {
        DocPtr doc = Open(path);
        ASSERT_TRUE(doc);
        FOLVANE_FIELD_SIGN_INFO_s info = Request(4, kTexts);
        int certificate = 0;
        EXPECT_EQ(0, FOLVANE_SignSignature(doc.get(), &info, nullptr, nullptr, nullptr)) << "no callback";
        // Non-null values for the two arguments before the callback do not replace it: the call is
        // still refused.
        EXPECT_EQ(0, FOLVANE_SignSignature(doc.get(), &info, &certificate, &certificate, nullptr));
        Callback silent(dir, "silent");
        // An announced size of 0 makes the engine give up after one size query, without queueing
        // the field.
        silent.announced = 0;
        EXPECT_EQ(0, FOLVANE_SignSignature(doc.get(), &info, nullptr, nullptr, &silent)) << "no size";
        EXPECT_EQ(1, silent.sizeQueries);
        FOLVANE_FIELD_SIGN_INFO_s text = Request(6, kTexts);
        EXPECT_EQ(0, FOLVANE_SignSignature(doc.get(), &text, nullptr, nullptr, &callback)) << "a text field";

        ASSERT_EQ(1, FOLVANE_SignSignature(doc.get(), &info, nullptr, nullptr, &callback));
        EXPECT_EQ(0, callback.signCalls) << "signed at save";
        // The caller's record may go: the engine copied it.
        info.texts[5] = "overwritten";
        const int32_t field = 4;
        char name[64] = {};
        // The returned count has to exclude any terminator, because the string built from exactly
        // n bytes must equal the expected name.
        const uint32_t n = FOLVANE_GetFieldSignDNCommonName(doc.get(), &field, name, sizeof name);
        EXPECT_EQ("Zo\xC3\xAB Pr\xC3\xBC" "fer", std::string(name, n));
        // The save reports success as 0, whereas the signing calls report it as 1.
        EXPECT_EQ(0, FOLVANE_SaveDoc(doc.get(), out.c_str()));
        EXPECT_EQ(1, callback.signCalls);
    }
    EXPECT_EQ(original, ReadFile(path)) << "the source stays as it was";
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    const fzdoctest::RunResult sig = fzdoctest::Run({"pdfsig", out});
    EXPECT_EQ(1, Count(sig.output, "Signature is Valid")) << sig.output;
    EXPECT_NE(std::string::npos, sig.output.find("Zo\xC3\xAB Pr\xC3\xBC" "fer")) << sig.output;
    EXPECT_NE(std::string::npos, sig.output.find("Total document signed")) << sig.output;
    EXPECT_TRUE(CmsVerifies(dir, out, 0));

    // The five lines and the name inside the widget's Rect, nothing elsewhere on the page.
    // The bands are counted over the first letters of the lines (D, D, c, e, D), which neither
    // rise nor descend into each other.
    const Ink ink = InkOf(dir, out, 50, 50, 250, 110, 150, 154);
    // The lower limit also proves that a page was rendered at all, which gives the zero outside
    // its meaning.
    EXPECT_GT(ink.inside, 200);
    EXPECT_EQ(0, ink.outside);
    EXPECT_EQ(5, ink.bands) << "five lines on the right";

    DocPtr reopened = Open(out);
    ASSERT_TRUE(reopened);
    const int32_t field = 4;
    FOLVANE_FIELD_SIGN_INFO_s state;
    // The pattern marks every byte beforehand, so a member the call leaves alone can be
    // recognised: localeId still reads 0x5A5A5A5A afterwards.
    std::memset(&state, 0x5A, sizeof state);
    ASSERT_EQ(1, FOLVANE_GetFieldSignInfo(reopened.get(), &field, &state));
    EXPECT_EQ(4, state.fieldId.objNum);
    EXPECT_EQ(1, state.isSigned);
    EXPECT_EQ(0, state.digestValid) << "not checked yet";
    EXPECT_EQ(0x5A5A5A5A, state.localeId) << "only the id and the flags are written";
    EXPECT_EQ(1, FOLVANE_CheckSignature(reopened.get(), &field));
    char name[64];
    const uint32_t n = FOLVANE_GetFieldSignName(reopened.get(), &field, name, sizeof name);
    EXPECT_EQ("Zo\xC3\xAB Pr\xC3\xBC" "fer", std::string(name, n)) << "no name: the common name";
    char where[64];
    const uint32_t w = FOLVANE_GetFieldSignLocation(reopened.get(), &field, where, sizeof where);
    EXPECT_EQ("Z\xC3\xBCrich", std::string(where, w));
}

// Two fields are queued with different records and completed by a single save. Each record must be
// called once, and both signatures must verify over ranges reaching the end of the same file.
TEST(FolvaneSignatureApi, EachFieldIsSignedByItsOwnCallbackInOneSave)
{
    TempDir dir;
    Callback first(dir, "a"), second(dir, "b");
    if (!first.MakeKey("Signer A") || !second.MakeKey("Signer B"))
        GTEST_SKIP() << "openssl cannot make a key";
    const std::string out = dir.File("both.pdf");
    {
        DocPtr doc = Open(TwoSignatureFields(dir));
        ASSERT_TRUE(doc);
        FOLVANE_FIELD_SIGN_INFO_s a = Request(4, kTexts);
        FOLVANE_FIELD_SIGN_INFO_s b = Request(5, kTexts);
        b.visible = 0;
        ASSERT_EQ(1, FOLVANE_SignSignature(doc.get(), &a, nullptr, nullptr, &first));
        ASSERT_EQ(1, FOLVANE_SignSignature(doc.get(), &b, nullptr, nullptr, &second));
        // Later calls that sign nothing leave both queued fields their callbacks.
        Callback silent(dir, "silent");
        silent.announced = 0;
        // Both fields are already queued at this point. A refused repeat must not replace the
        // stored callback, which the counts after the save confirm.
        EXPECT_EQ(0, FOLVANE_SignSignature(doc.get(), &a, nullptr, nullptr, &silent));
        EXPECT_EQ(0, FOLVANE_SignSignature(doc.get(), &b, nullptr, nullptr, nullptr));
        EXPECT_EQ(0, FOLVANE_SaveDoc(doc.get(), out.c_str()));
        EXPECT_EQ(1, first.signCalls);
        EXPECT_EQ(1, second.signCalls);
        EXPECT_EQ(0, silent.signCalls);
        // The save completed both: a second save asks nobody.
        EXPECT_EQ(0, FOLVANE_SaveDoc(doc.get(), dir.File("again.pdf").c_str()));
        EXPECT_EQ(1, first.signCalls);
        EXPECT_EQ(1, second.signCalls);
    }
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    const fzdoctest::RunResult sig = fzdoctest::Run({"pdfsig", out});
    EXPECT_EQ(2, Count(sig.output, "Signature is Valid")) << sig.output;
    const size_t atA = sig.output.find("Signer A"), atB = sig.output.find("Signer B");
    EXPECT_NE(std::string::npos, atA) << sig.output;
    EXPECT_NE(std::string::npos, atB) << sig.output;
    const std::string file = ReadFile(out);
    // Starting one character past this position makes the next search find the second ByteRange,
    // so each signature is checked separately.
    const size_t firstRange = file.find("/ByteRange");
    ASSERT_NE(std::string::npos, firstRange);
    EXPECT_TRUE(CmsVerifies(dir, out, 0));
    EXPECT_TRUE(CmsVerifies(dir, out, firstRange + 1));
    // The invisible one has a zero Rect; the visible one is drawn in its own.
    DocPtr reopened = Open(out);
    ASSERT_TRUE(reopened);
    const int32_t five = 5;
    FOLVANE_FIELD_SIGN_INFO_s state = {};
    ASSERT_EQ(1, FOLVANE_GetFieldSignInfo(reopened.get(), &five, &state));
    EXPECT_EQ(1, state.isSigned);
    EXPECT_EQ(0, state.visible);
    // The rectangle is that of the first field. No ink outside it also shows that the invisible
    // second signature drew nothing at its former place.
    const Ink ink = InkOf(dir, out, 50, 50, 250, 110, 150, 250);
    EXPECT_GT(ink.inside, 200);
    EXPECT_EQ(0, ink.outside);
}

TEST(FolvaneSignatureApi, ClearAndCheck)
{
    TempDir dir;
    // Two fields signed elsewhere.
    const std::string path = dir.File("signed.pdf");
    // The range covers byte 0 and bytes 2 to 4, so it ends at offset 5, far short of the file's
    // end. Contents holds just the start of a DER header. The field therefore counts as signed but
    // cannot pass a check.
    const std::string value = "<< /Type /Sig /Filter /Adobe.PPKLite /ByteRange [0 1 2 3] /Contents <3082> >>";
    WriteFile(path, fzdoctest::MakePdf({
                        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R] /SigFlags 3 >> >>",
                        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [4 0 R 5 0 R 6 0 R] >>",
                        "<< /Type /Annot /Subtype /Widget /FT /Sig /T (A) /Rect [0 0 50 50] /V 7 0 R /P 3 0 R >>",
                        "<< /Type /Annot /Subtype /Widget /FT /Sig /T (B) /Rect [60 0 90 50] /V 8 0 R /P 3 0 R >>",
                        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (T) /V (keep) /Rect [0 100 50 150] /P 3 0 R >>",
                        value,
                        value,
                    }));
    // The file has objects 1 to 8, so 99 names no field.
    const int32_t a = 4, b = 5, text = 6, none = 99;
    // This looks at object 1, the catalog, and so relies on a save keeping the object numbers.
    auto sigFlags = [&](const std::string& file) {
        return fzdoctest::Run({"qpdf", "--show-object=1", file}).output.find("/SigFlags 3") != std::string::npos;
    };
    {
        DocPtr doc = Open(path);
        ASSERT_TRUE(doc);
        EXPECT_EQ(0, FOLVANE_CheckSignature(doc.get(), &a)) << "no real signature over a real range";
        FOLVANE_FIELD_SIGN_INFO_s state = {};
        ASSERT_EQ(1, FOLVANE_GetFieldSignInfo(doc.get(), &a, &state));
        EXPECT_EQ(1, state.isSigned);
        EXPECT_EQ(1, state.modifiedSinceSigning) << "its range does not reach the end of the file";
        EXPECT_EQ(0, FOLVANE_CheckSignature(doc.get(), &a));
        EXPECT_EQ(0, FOLVANE_CheckSignature(doc.get(), &text));
        EXPECT_EQ(0, FOLVANE_ClearSignature(doc.get(), &text));
        EXPECT_EQ(0, FOLVANE_ClearSignature(doc.get(), &none));
        ASSERT_EQ(1, FOLVANE_GetFieldSignInfo(doc.get(), &b, &state)); // read: still signed
        ASSERT_EQ(1, FOLVANE_ClearSignature(doc.get(), &a));
        // Clearing removes the signed state but leaves the field in place and still visible.
        ASSERT_EQ(1, FOLVANE_GetFieldSignInfo(doc.get(), &a, &state));
        EXPECT_EQ(0, state.isSigned);
        EXPECT_EQ(1, state.visible);
        // The document stays open across both saves, so the second file holds the effect of both
        // clears.
        const std::string one = dir.File("one.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), one.c_str()));
        EXPECT_TRUE(sigFlags(one)) << "the other signature stays";
        ASSERT_EQ(1, FOLVANE_ClearSignature(doc.get(), &b));
        const std::string both = dir.File("both.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), both.c_str()));
        EXPECT_FALSE(sigFlags(both)) << "gone with the last one";
        EXPECT_TRUE(fzdoctest::QpdfChecks(both));
        EXPECT_NE(std::string::npos, fzdoctest::Run({"qpdf", "--show-object=6", both}).output.find("(keep)"));
    }
    {
        // The earlier saves went to other files, so this opens the two signatures again from the
        // untouched source.
        DocPtr doc = Open(path);
        ASSERT_TRUE(doc);
        // The result is a success flag, not a count: two signatures are cleared and 1 is returned.
        EXPECT_EQ(1, FOLVANE_ClearAllSignatures(doc.get()));
        // Cleared signature fields still count as such, while the text field does not.
        EXPECT_EQ(2, FOLVANE_GetFieldSignCount(doc.get()));
        FOLVANE_FIELD_SIGN_INFO_s list[2] = {};
        ASSERT_EQ(2, FOLVANE_GetFieldSignInfoList(doc.get(), list, 2));
        EXPECT_EQ(0, list[0].isSigned);
        EXPECT_EQ(0, list[1].isSigned);
    }
}

TEST(FolvaneSignatureApi, AnUpdateOfASignedFileIsSeenAsModifiedSinceSigning)
{
    TempDir dir;
    const std::string path = dir.File("byrne.pdf");
    // The test later saves over the file it loaded, so it works on a copy and leaves the corpus
    // file unchanged.
    WriteFile(path, ReadFile(fzdoctest::CorpusFile("byrne-signed.pdf")));
    const int32_t author = 92;
    {
        DocPtr doc = Open(path);
        ASSERT_TRUE(doc);
        FOLVANE_FIELD_SIGN_INFO_s state = {};
        // A valid check and modifiedSinceSigning are independent. The first says the covered bytes
        // still match, the second that the file goes on beyond them.
        EXPECT_EQ(1, FOLVANE_CheckSignature(doc.get(), &author)) << "pdfsig finds it valid";
        ASSERT_EQ(1, FOLVANE_GetFieldSignInfo(doc.get(), &author, &state));
        EXPECT_EQ(1, state.isSigned);
        EXPECT_EQ(1, state.modifiedSinceSigning) << "the second signature's update follows it";
        FOLVANE_FIELD_INFO_s field = {};
        field.kind = 7;
        field.rect = FOLVANE_DEVICE_RECT_F_s{10, 10, 100, 30};
        field.name = "Note";
        ASSERT_EQ(1, FOLVANE_AddPageField(doc.get(), 0, &field));
        // An incremental save appends to the file. The bytes both signatures cover keep their
        // offsets and values, which is why both still verify afterwards.
        ASSERT_EQ(0, FOLVANE_SaveDocIncrementalUpdates(doc.get(), path.c_str()));
    }
    DocPtr doc = Open(path);
    ASSERT_TRUE(doc);
    const int32_t reviewer = 94;
    EXPECT_EQ(1, FOLVANE_CheckSignature(doc.get(), &reviewer)) << "the added field left its bytes alone";
    FOLVANE_FIELD_SIGN_INFO_s state = {};
    ASSERT_EQ(1, FOLVANE_GetFieldSignInfo(doc.get(), &reviewer, &state));
    EXPECT_EQ(1, state.isSigned);
    EXPECT_EQ(1, state.modifiedSinceSigning);
    EXPECT_EQ(2, Count(fzdoctest::Run({"pdfsig", path}).output, "Signature is Valid"));
}

// Checks the adapter alone, without a document: the record's address, the data length and the
// function's result must pass through unchanged.
TEST(FolvaneSignatureApi, SdkSignerPassesTheRecordItselfAndNothingWithoutAFunction)
{
    struct Probe : FOLVANE_SIGN_CALLBACK_s {
        const void* self = nullptr;
        uint32_t length = 0;
    } probe;
    // A lambda without captures converts to a plain function pointer, so its state has to come
    // from the record. The result of length + 7 differs from the length, which shows that the
    // function's own value is returned.
    probe.signData = [](FOLVANE_SIGN_CALLBACK_s* self, const unsigned char*, uint32_t length, unsigned char* out) {
        auto* me = static_cast<Probe*>(self);
        me->self = self;
        me->length = length;
        if (out)
            out[0] = 0x30;
        return static_cast<int32_t>(length + 7);
    };
    folvane::SdkSigner signer(&probe);
    unsigned char out[1] = {};
    const unsigned char data[3] = {1, 2, 3};
    // Three data bytes give 3 + 7 = 10. The last two arguments, 5 and 6, must not influence the
    // length the function sees.
    EXPECT_EQ(10, signer.SignData(data, 3, out, 5, 6));
    EXPECT_EQ(&probe, probe.self);
    EXPECT_EQ(3u, probe.length);
    EXPECT_EQ(0x30, out[0]);
    // Data and output are both null here, so the probe writes nothing and returns 0 + 7.
    EXPECT_EQ(7, signer.SignData(nullptr, 0, nullptr, 0, 0)) << "the size query";

    // A record without a function and a null record both give 0, the same value a failing signer
    // returns.
    FOLVANE_SIGN_CALLBACK_s empty = {nullptr};
    EXPECT_EQ(0, folvane::SdkSigner(&empty).SignData(data, 3, out, 0, 0));
    EXPECT_EQ(0, folvane::SdkSigner(nullptr).SignData(data, 3, out, 0, 0));
}
