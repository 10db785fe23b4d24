// The look of a signed signature widget: the common name in the left half, five localized
// lines in the right half, the page rotation as the form's Matrix, the cases in which nothing
// is drawn, a foreign signed widget that keeps its own appearance, and the bounded fitting of
// text into degenerate boxes.

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnnotDocTestSupport.h"
#include "FzDocTestSupport.h"
#include "annot/IPdfSignClientCB.h"
#include "annot/PdfAnnot.h"
#include "annot/PdfAnnotAppearanceBuilder.h"
#include "annot/PdfFieldInfo.h"
#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfSignatureAppearance.h"
#include "content/PdfForm.h"
#include "content/PdfTextObject.h"
#include "document/PdfDocument.h"
#include "types/PdfDate.h"
#include "page/PdfPage.h"

namespace {

using folvane::FzObject;
using folvane::PdfAnnot;
using folvane::PdfFieldInfo;
using folvane::PdfRect;

class SizeOnlySigner : public folvane::IPdfSignClientCB {
public:
    int SignData(const unsigned char* data, uint32_t, unsigned char*, uintptr_t, uintptr_t) override
    {
        return data ? 0 : 64;
    }
};

std::string Utf8(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// One page with the signature widget 4 (its own field) of the given Rect; widget 5 is a
// second signature field that already carries a signature and an appearance of its own.
struct SignatureDoc {
    fzdoctest::TempDir dir;
    std::unique_ptr<folvane::PdfDocument> doc;
    folvane::PdfPage* page = nullptr;
    SizeOnlySigner signer;

    explicit SignatureDoc(const std::string& rect, int rotate = 0)
        : doc(annottest::OpenWithAnnots(
              dir, "/AcroForm << /Fields [4 0 R 5 0 R] /SigFlags 3 >>",
              "/MediaBox [0 0 300 300] /Rotate " + std::to_string(rotate),
              {"<< /Type /Annot /Subtype /Widget /FT /Sig /T (Mine) /F 4 /P 3 0 R /Rect " + rect + " >>",
               "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Theirs) /F 4 /P 3 0 R /Rect [10 200 110 250]"
               " /V 6 0 R /AP << /N 7 0 R >> >>"},
              {"<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /ByteRange [0 1 2 3]"
               " /Contents <3082> /Name (Somebody) /M (D:20230101000000Z) >>",
               "<< /Type /XObject /Subtype /Form /BBox [0 0 100 50] /Length 12 >>\nstream\n0 0 1 rg 0 0 m\nendstream"}))
    {
        page = doc ? doc->LoadPage(0) : nullptr;
    }

    PdfAnnot* Widget(int number) const { return page ? page->GetAnnotManager()->FindAnnot(number) : nullptr; }

    int Sign(const std::string& locale, const std::string& commonName = "N1")
    {
        PdfFieldInfo info;
        info.fieldObjectNumber = 4;
        info.language = locale;
        info.commonName = commonName;
        info.country = "US";
        info.organization = "O1";
        info.organizationalUnit = "U1";
        info.email = "n1@example.org";
        return doc->SignSignature(info, nullptr, nullptr, &signer);
    }
};

struct Line {
    std::u32string text;
    float x, y, size;
};

// The form's text objects as lines, in drawing order.
std::vector<Line> Lines(folvane::PdfForm& form)
{
    std::vector<Line> out;
    for (int i = 0; i < form.GetObjectCount(); ++i) {
        folvane::PdfTextObject* text = form.GetObject(i)->AsText();
        if (!text)
            continue;
        Line line{U"", text->GetOrigin().x, text->GetOrigin().y, text->GetTextState().GetFontSize()};
        for (const folvane::PdfTextChar& ch : text->GetChars()) {
            for (int32_t u : ch.unicode)
                line.text += static_cast<char32_t>(u);
        }
        out.push_back(line);
    }
    return out;
}

std::string Box(const PdfRect& r)
{
    auto n = [](float v) { return std::to_string(static_cast<int>(std::lround(v))); };
    return n(r.x0) + " " + n(r.y0) + " " + n(r.x1) + " " + n(r.y1);
}

// The lines from `first` on joined back into the given lines they were wrapped from: each
// given line must start a line of its own.
std::vector<std::u32string> Unwrapped(const std::vector<Line>& lines, size_t first,
                                      const std::vector<std::u32string>& given)
{
    std::vector<std::u32string> out;
    size_t i = first;
    for (const std::u32string& g : given) {
        std::u32string joined;
        while (i < lines.size() && joined.size() < g.size())
            joined += lines[i++].text;
        out.push_back(joined);
    }
    while (i < lines.size())
        out.push_back(lines[i++].text);
    return out;
}

} // namespace

TEST(PdfSignatureAppearance, FiveLinesOnTheRightAndTheNameCentredOnTheLeft)
{
    SignatureDoc d("[50 50 250 110]"); // 200 x 60: both halves 100 x 60
    ASSERT_NE(nullptr, d.Widget(4));
    ASSERT_EQ(1, d.Sign("en-US"));
    folvane::PdfForm* form = d.Widget(4)->GetAppearanceForm();
    ASSERT_NE(nullptr, form);
    EXPECT_EQ("0 0 200 60", Box(form->GetBBox()));
    const std::vector<Line> lines = Lines(*form);
    ASSERT_GE(lines.size(), 6u);
    // The left half: the name alone, centred in its 100 x 60 box and inside it.
    EXPECT_EQ(U"N1", lines[0].text);
    folvane::PdfTextObject* name = form->GetObject(0)->AsText();
    const PdfRect nameBox = name->GetBBox();
    EXPECT_NEAR(100 - nameBox.x1, nameBox.x0, 0.5f) << "centred";
    EXPECT_GE(nameBox.x0, -0.01f);
    EXPECT_LE(nameBox.x1, 100.01f);
    EXPECT_LE(lines[0].size, 60.0f);
    // The right half: the five lines in order, each starting a line of its own (a long one
    // wrapped), from x = 100 down, one size, each inside the box.
    const std::string m = d.doc->GetSignatureInfo(4).date;
    const std::string display = folvane::PdfDateToDisplayText(m);
    EXPECT_EQ(0u, m.rfind("D:", 0));
    const std::vector<std::u32string> expected = {
        U"Digital Signer:N1", U"DN:cn=N1,", U"c=US,o=O1,ou=U1,", U"email=n1@example.org",
        std::u32string(U"Date:") + std::u32string(display.begin(), display.end())};
    EXPECT_EQ(expected, Unwrapped(lines, 1, expected));
    EXPECT_EQ("2024/01/02 03:04:05+08:00", folvane::PdfDateToDisplayText("D:20240102030405+08'00'"));
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(100.0f, lines[i].x) << i;
        EXPECT_EQ(lines[1].size, lines[i].size) << i;
        if (i > 1)
            EXPECT_LT(lines[i].y, lines[i - 1].y) << i;
        const PdfRect box = form->GetObject(static_cast<int>(i))->AsText()->GetBBox();
        EXPECT_LE(box.x1, 200.5f) << i;
        EXPECT_GE(box.y0, -0.5f) << i;
        EXPECT_LE(box.y1, 60.5f) << i;
    }
    EXPECT_LT(lines[1].size, lines[0].size) << "the halves are fitted apart";
    // Black text; the form is the widget's N entry and its content was written.
    const FzObject n = d.Widget(4)->GetDictionary().DictGet("AP").DictGet("N");
    EXPECT_TRUE(n.IsStream());
    EXPECT_FALSE(form->GetContents().IsEmpty());
}

TEST(PdfSignatureAppearance, LabelsByLocale)
{
    struct Case {
        const char* locale;
        std::u32string signer;
        std::u32string date;
    };
    const Case cases[] = {
        {"en-US", U"Digital Signer:", U"Date:"},
        {"ja-JP", U"\u30C7\u30B8\u30BF\u30EB\u7F72\u540D\u8005\uFF1A", U"\u65E5\u4ED8\uFF1A"},
        {"ko-KR", U"\uB514\uC9C0\uD138 \uC11C\uBA85\uC790:", U"\uB0A0\uC9DC:"},
        {"fr-FR", U"Signataire num\u00E9rique:", U"Date:"},
        {"", U"\u6570\u5B57\u7B7E\u540D\u7A0B\u5E8F\uFF1A", U"\u65E5\u671F\uFF1A"},
        {"xx-YY", U"\u6570\u5B57\u7B7E\u540D\u7A0B\u5E8F\uFF1A", U"\u65E5\u671F\uFF1A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(Utf8(c.signer), folvane::PdfSignatureAppearance::SignerLabel(c.locale));
        EXPECT_EQ(Utf8(c.date), folvane::PdfSignatureAppearance::DateLabel(c.locale));
        SignatureDoc d("[50 50 250 110]");
        ASSERT_EQ(1, d.Sign(c.locale));
        const std::vector<Line> lines = Lines(*d.Widget(4)->GetAppearanceForm());
        ASSERT_GE(lines.size(), 6u);
        const std::string display = folvane::PdfDateToDisplayText(d.doc->GetSignatureInfo(4).date);
        const std::vector<std::u32string> expected = {
            c.signer + U"N1", U"DN:cn=N1,", U"c=US,o=O1,ou=U1,", U"email=n1@example.org",
            c.date + std::u32string(display.begin(), display.end())};
        EXPECT_EQ(expected, Unwrapped(lines, 1, expected));
    }
}

TEST(PdfSignatureAppearance, RotatedPageGetsThePureRotation)
{
    SignatureDoc d("[50 50 110 250]", 90);
    ASSERT_EQ(1, d.Sign("en-US"));
    folvane::PdfForm* form = d.Widget(4)->GetAppearanceForm();
    ASSERT_NE(nullptr, form);
    EXPECT_EQ("0 0 60 200", Box(form->GetBBox()));
    const folvane::PdfMatrix m = form->GetMatrix();
    EXPECT_EQ(0.0f, m.a);
    EXPECT_EQ(1.0f, m.b);
    EXPECT_EQ(-1.0f, m.c);
    EXPECT_EQ(0.0f, m.d);
    EXPECT_EQ(0.0f, m.e);
    EXPECT_EQ(0.0f, m.f);
}

TEST(PdfSignatureAppearance, NothingDrawnWhereNothingIsOurs)
{
    // A Rect without area: signed, true, nothing written.
    {
        SignatureDoc d("[50 50 250 50]");
        ASSERT_EQ(1, d.Sign("en-US"));
        EXPECT_TRUE(d.Widget(4)->GetDictionary().DictGet("AP").IsEmpty());
        EXPECT_TRUE(d.Widget(4)->RebuildAppearance());
    }
    // Unsigned: false and no AP.
    {
        SignatureDoc d("[50 50 250 110]");
        EXPECT_FALSE(d.Widget(4)->RebuildAppearance());
        EXPECT_TRUE(d.Widget(4)->GetDictionary().DictGet("AP").IsEmpty());
    }
    // Signed elsewhere: its appearance stays byte for byte, whatever its value claims.
    {
        SignatureDoc d("[50 50 250 110]");
        PdfAnnot* theirs = d.Widget(5);
        ASSERT_NE(nullptr, theirs);
        const FzObject before = theirs->GetDictionary().DictGet("AP").DictGet("N");
        const std::string bytes = fzdoctest::StreamText(before);
        EXPECT_TRUE(d.doc->GetSignatureInfo(5).isSigned);
        EXPECT_FALSE(theirs->RebuildAppearance());
        const FzObject after = theirs->GetDictionary().DictGet("AP").DictGet("N");
        EXPECT_EQ(before.GetObjectNumber(), after.GetObjectNumber());
        EXPECT_EQ(bytes, fzdoctest::StreamText(after));
        // Signing ours leaves theirs alone.
        ASSERT_EQ(1, d.Sign("en-US"));
        EXPECT_EQ(bytes, fzdoctest::StreamText(theirs->GetDictionary().DictGet("AP").DictGet("N")));
    }
    // Ours, cleared: no longer drawn.
    {
        SignatureDoc d("[50 50 250 110]");
        ASSERT_EQ(1, d.Sign("en-US"));
        ASSERT_EQ(1, d.doc->ClearSignature(4));
        EXPECT_FALSE(d.Widget(4)->RebuildAppearance());
    }
}

TEST(PdfSignatureAppearance, FittingIsBoundedForDegenerateBoxes)
{
    SignatureDoc d("[50 50 250 110]");
    ASSERT_NE(nullptr, d.page);
    std::unique_ptr<folvane::PdfForm> form(folvane::PdfForm::CreateNew(d.page, PdfRect{0, 0, 100, 60}, {}));
    ASSERT_NE(nullptr, form);
    folvane::PdfAnnotAppearanceBuilder& builder = *d.doc->GetAnnotAppearanceBuilder();
    const std::vector<std::vector<int32_t>> text = {{'A', 'n', 'a', ' ', 'T', 'e', 's', 't', 'e', 'r'}, {'x', 'y'}};
    struct Case {
        float w, h;
        int fits; // 1 fits, 0 stays empty, -1 either (characters wider than the box)
    };
    const Case cases[] = {
        {100, 60, 1}, {1, 1, 0}, {0.1f, 100, -1}, {100, 0.1f, 0}, {0, 60, 0},
        {-5, 60, 0}, {NAN, 60, 0}, {100, INFINITY, 0}, {1e-30f, 1e30f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        float size = c.h;
        const auto lines = builder.FitTextLinesToBox(*form, text, c.w, c.h, "SimSun", size);
        if (c.fits >= 0)
            EXPECT_EQ(c.fits == 1, !lines.empty());
        if (!lines.empty()) {
            EXPECT_LE(size * static_cast<float>(lines.size()), c.h + 0.11f);
            EXPECT_GE(lines.size(), 2u) << "each given line starts a line";
            EXPECT_GE(size, folvane::PdfSignatureAppearance::kMinFontSize);
        }
    }
    // A line wider than the box wraps; the size never grows.
    float size = 8;
    const auto wrapped = builder.FitTextLinesToBox(*form, {{'W', 'W', 'W', 'W', 'W', 'W'}}, 20, 200, "SimSun", size);
    EXPECT_GT(wrapped.size(), 1u);
    EXPECT_LE(size, 8.0f);
    size_t shown = 0;
    for (const auto& line : wrapped)
        shown += line.size();
    EXPECT_EQ(6u, shown);
}
