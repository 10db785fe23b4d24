/*
 * Checks how the parser turns text and image operators into objects, and where it places them.
 * Positions are worked out by hand from the text matrix, rise, CTM and the advance of one
 * Helvetica letter, then compared within a small tolerance. Further tests follow text that joins
 * the clip at ET, the colour an image object carries, and the flags that leave out text or images.
 * Each test builds its own document, and the pages share one font resource where they need text.
 */
#include <gtest/gtest.h>

#include <string>

#include "FzDocTestSupport.h"
#include "PdfContentParserTestSupport.h"
#include "content/PdfImageObject.h"
#include "content/PdfTextObject.h"

using namespace folvane;
using parsertest::AddPage;
using parsertest::ParsedPage;

namespace {

// The name F1 is the only font here, so a Tf with another name, such as F9, finds nothing. The
// dictionary carries no widths; the expected advances are those of Helvetica itself.
const char* kHelvetica = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
// Helvetica's advance of "A" at size 10.
constexpr float kA = 6.67f;

// Null for a missing object as well as for one that is not text.
const PdfTextObject* TextAt(const PdfPageObjectHolder& holder, int index)
{
    const PdfPageObject* o = holder.GetObject(index);
    return o ? o->AsText() : nullptr;
}

// Each case shows its text at x = 0 and is followed by a probe "(A) Tj". The probe's origin
// reveals how far the operator moved the text position, even when it made no object.
TEST(PdfContentParserTextTest, TextShowingOperators)
{
    struct Case {
        const char* name;
        const char* content;
        int objects;       // text objects made (the probe "(A) Tj" adds one more)
        int chars;         // characters of the first object
        float firstX;      // origin x of the first object
        float probeX;      // origin x of the probe after it
    };
    // TJ numbers are thousandths of the font size and are subtracted: at size 10, -500 moves 5 to
    // the right and 100 + 100 moves 2 back. An array of numbers alone is dropped whole, so [ -500
    // 300 ] does not even move the probe by 2. One empty string is enough to make an object, with
    // no characters.
    const Case cases[] = {
        {"tj", "(AA) Tj", 1, 2, 0, 2 * kA},
        {"empty tj", "() Tj", 0, 0, 0, 0},
        {"only numbers", "[ -500 300 ] TJ", 0, 0, 0, 0},
        {"kerned pair", "[(A) -500 (A)] TJ", 1, 2, 0, 2 * kA + 5},
        {"leading adjustment", "[-1000 (A)] TJ", 1, 1, 10, 10 + kA},
        {"trailing adjustments", "[(A) 100 () 100] TJ", 1, 1, 0, kA - 2},
        // Empty strings are passed over, so the number leads.
        {"only empty strings", "[() -200 ()] TJ", 1, 0, 2, 2},
        {"quote moves a line", "12 TL (A) '", 1, 1, 0, kA},
    };
    TestLibDoc t;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FzObject pageObj = AddPage(t, std::string("BT /F1 10 Tf 0 100 Td ") + c.content + " (A) Tj ET", kHelvetica);
        ParsedPage p(pageObj);
        ASSERT_TRUE(p.ok);
        ASSERT_EQ(p.page.GetObjectCount(), c.objects + 1);
        // The probe comes last, so its index equals the number of objects made before it.
        const PdfTextObject* probe = TextAt(p.page, c.objects);
        ASSERT_NE(probe, nullptr);
        EXPECT_NEAR(probe->GetOrigin().x, c.probeX, 0.02);
        // With no object from the case itself, index 0 is the probe, and the checks below would
        // test the wrong text.
        if (c.objects == 0)
            continue;
        const PdfTextObject* first = TextAt(p.page, 0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetCharCount(), c.chars);
        EXPECT_NEAR(first->GetOrigin().x, c.firstX, 0.02);
    }
}

TEST(PdfContentParserTextTest, AdjustmentsStayOnTheLastCharacterOfTheirString)
{
    TestLibDoc t;
    FzObject pageObj = AddPage(t, "BT /F1 10 Tf [(AB) -500 (C) 100 () 100] TJ ET", kHelvetica);
    ParsedPage p(pageObj);
    ASSERT_EQ(p.page.GetObjectCount(), 1);
    const PdfTextObject* text = TextAt(p.page, 0);
    ASSERT_EQ(text->GetCharCount(), 3);
    EXPECT_FLOAT_EQ(text->GetChar(0).adjustment, 0);
    // A number belongs to the character before it, so -500 lands on B, the last one of its string,
    // and not on A.
    EXPECT_FLOAT_EQ(text->GetChar(1).adjustment, -500);
    // The empty string has no character to hold an adjustment, so the numbers on both sides of it
    // add up on C: 100 + 100 = 200.
    EXPECT_FLOAT_EQ(text->GetChar(2).adjustment, 200);
}

TEST(PdfContentParserTextTest, OriginGoesThroughTextMatrixRiseAndCtm)
{
    TestLibDoc t;
    FzObject pageObj =
        AddPage(t, "2 0 0 2 10 20 cm BT /F1 10 Tf 1 0 0 1 5 6 Tm 3 Ts (A) Tj 1 0 0 rg (A) Tj ET", kHelvetica);
    ParsedPage p(pageObj);
    ASSERT_EQ(p.page.GetObjectCount(), 2);
    const PdfTextObject* a = TextAt(p.page, 0);
    // The CTM applies to the text position after the rise is added: (5, 6 + 3) becomes (10 + 2 *
    // 5, 20 + 2 * 9) = (20, 38).
    EXPECT_NEAR(a->GetOrigin().x, 10 + 2 * 5, 0.01);
    EXPECT_NEAR(a->GetOrigin().y, 20 + 2 * (6 + 3), 0.01);
    EXPECT_NEAR(a->GetMatrix().a, 2, 1e-5);
    // The text matrix keeps its own unscaled offset; the factor 2 is held by the object's matrix
    // alone.
    EXPECT_NEAR(a->GetTextState().GetTextMatrix().e, 5, 1e-5);
    // Two Tj in one BT..ET: two objects, the second where the first ended.
    const PdfTextObject* b = TextAt(p.page, 1);
    // The advance is in text space and is scaled too: 10 + 2 * (5 + 6.67) = 33.34.
    EXPECT_NEAR(b->GetOrigin().x, 10 + 2 * (5 + kA), 0.05);
    EXPECT_STREQ(b->GetColorState().GetFillColorSpace(), "DeviceRGB");
}

TEST(PdfContentParserTextTest, NoFontOrSkipTextMakesNothing)
{
    TestLibDoc t;
    FzObject noFont = AddPage(t, "BT (A) Tj /F9 10 Tf (A) Tj ET 0 0 1 1 re f", kHelvetica);
    // The first Tj comes before any Tf and the second after a name that does not resolve. Neither
    // makes an object, and the path after ET is still read.
    ParsedPage p(noFont);
    ASSERT_EQ(p.page.GetObjectCount(), 1);
    EXPECT_TRUE(p.page.GetObject(0)->IsPath());

    FzObject text = AddPage(t, "BT /F1 10 Tf (A) Tj ET", kHelvetica);
    ParsedPage skipped(text, SkipText);
    EXPECT_EQ(skipped.page.GetObjectCount(), 0);
}

TEST(PdfContentParserTextTest, ClippingTextJoinsTheClipAtEndOfText)
{
    TestLibDoc t;
    {
        FzObject pageObj = AddPage(t, "BT /F1 10 Tf 7 Tr (A) Tj ET 0 0 5 5 re f", kHelvetica);
        ParsedPage p(pageObj);
        ASSERT_EQ(p.page.GetObjectCount(), 2);
        EXPECT_TRUE(p.page.GetObject(0)->IsText());
        // Mode 7 only adds to the clip, and the clip takes effect at ET. The text object itself
        // must not carry it; the rectangle after it must.
        EXPECT_FALSE(p.page.GetObject(0)->GetClipPath().HasTextClips());
        const PdfPageObject* after = p.page.GetObject(1);
        ASSERT_TRUE(after->GetClipPath().HasTextClips());
        EXPECT_EQ(after->GetClipPath().GetTextClips()->size(), 1u);
    }
    {
        // The mode no longer clips at ET: the pending copy is discarded.
        FzObject pageObj = AddPage(t, "BT /F1 10 Tf 7 Tr (A) Tj 0 Tr ET 0 0 5 5 re f", kHelvetica);
        ParsedPage p(pageObj);
        // The text object is still made; only its part in the clip is gone.
        ASSERT_EQ(p.page.GetObjectCount(), 2);
        EXPECT_FALSE(p.page.GetObject(1)->GetClipPath().HasTextClips());
    }
    {
        // The clip ends with the graphic state that held it.
        FzObject pageObj = AddPage(t, "q BT /F1 10 Tf 4 Tr (A) Tj ET Q 0 0 5 5 re f", kHelvetica);
        ParsedPage p(pageObj);
        ASSERT_EQ(p.page.GetObjectCount(), 2);
        EXPECT_FALSE(p.page.GetObject(1)->GetClipPath().HasTextClips());
    }
}

TEST(PdfContentParserTextTest, ImagesFromDoAndInlineImages)
{
    TestLibDoc t;
    FzObject image = fzdoctest::AddStream(
        t.Get(), "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray >>",
        std::string(1, '\x80'));
    // The image is an indirect object, so the resources refer to it by number, with generation 0.
    const std::string res = "<< /XObject << /Im1 " + std::to_string(image.GetObjectNumber()) + " 0 R >> >>";
    FzObject pageObj = AddPage(t,
                               "1 0 0 rg q 20 0 0 10 5 5 cm /Im1 Do Q "
                               "BI /W 1 /H 1 /IM true ID \x80 EI "
                               "BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI",
                               res.c_str());
    {
        ParsedPage p(pageObj);
        ASSERT_TRUE(p.ok);
        ASSERT_EQ(p.page.GetObjectCount(), 3);
        const PdfImageObject* xobject = p.page.GetObject(0)->AsImage();
        ASSERT_NE(xobject, nullptr);
        EXPECT_EQ(xobject->GetXObjectName(), "Im1");
        // The object number sits in the lower 32 bits of the id; the mask removes the upper half
        // before the comparison.
        EXPECT_EQ(xobject->GetXObjectId() & 0xffffffffu, static_cast<uint64_t>(image.GetObjectNumber()));
        EXPECT_NEAR(xobject->GetBBox().x0, 5, 1e-4);
        // An image fills the unit square, which the matrix 20 0 0 10 5 5 maps to x from 5 to 25
        // and y from 5 to 15.
        EXPECT_NEAR(xobject->GetBBox().x1, 25, 1e-4);
        EXPECT_NEAR(xobject->GetBBox().y1, 15, 1e-4);
        EXPECT_EQ(xobject->GetColorState().GetData(), nullptr);

        // A stencil mask paints in the fill colour of the moment; a plain image has none.
        const PdfImageObject* mask = p.page.GetObject(1)->AsImage();
        ASSERT_NE(mask, nullptr);
        // An inline image has no resource name. The red fill was set before q, so it is still in
        // force after Q when this mask is painted.
        EXPECT_TRUE(mask->GetXObjectName().empty());
        ASSERT_NE(mask->GetColorState().GetFillColor(), nullptr);
        EXPECT_STREQ(mask->GetColorState().GetFillColorSpace(), "DeviceRGB");
        const PdfImageObject* plain = p.page.GetObject(2)->AsImage();
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->GetColorState().GetData(), nullptr);
    }
    // The flag covers both kinds: the image drawn by Do and the two inline ones.
    ParsedPage skipped(pageObj, SkipImages);
    EXPECT_EQ(skipped.page.GetObjectCount(), 0);
}

} // namespace
