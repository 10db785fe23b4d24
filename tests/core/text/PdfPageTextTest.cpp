// The text element: virtual spaces, gap spaces, copies, new objects on turned pages and in
// forms, the render matrix, font heights, glyph operations, attaching and detaching, and the
// decoration lines.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "OnePageDocument.h"
#include "PdfPageTestSupport.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfTextObject.h"
#include "page/PdfPage.h"
#include "element/PdfPagePath.h"
#include "text/PdfPageText.h"
#include "text/PdfTextLine.h"

using folvane::PdfFont;
using folvane::PdfForm;
using folvane::PdfGlyphItem;
using folvane::PdfMatrix;
using folvane::PdfPage;
using folvane::PdfPageObject;
using folvane::PdfPageObjectHolder;
using folvane::PdfPagePath;
using folvane::PdfPageText;
using folvane::PdfPoint;
using folvane::PdfRect;
using folvane::PdfTextObject;
using pagetest::ExpectRect;
using pagetest::OnePageDocument;

namespace {

// Helvetica is one of the standard PDF fonts, so the object needs no widths and no embedded font
// file. As a simple font it uses one byte per character code, which is why the glyph items in
// these tests have a byte length of 1.
const char* const kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
// The reference 5 0 R holds because WithFont puts the font in front of the other extra objects. A
// test that passes its own resources replaces this dictionary whole and has to repeat the /F1
// entry.
const char* const kFontResources = "<< /Font << /F1 5 0 R >> >>";

// A page with Helvetica as /F1 (object 5); further objects from 6.
class TextPage : public OnePageDocument {
public:
    // The entries of extra are numbered from 6 in their order, so a resource string that names
    // /Fx0 6 0 R relies on the form being the first entry.
    explicit TextPage(const std::string& content, const std::string& boxes = "/MediaBox [0 0 612 792]",
                      const std::string& resources = kFontResources, const std::vector<std::string>& extra = {})
        : OnePageDocument("text.pdf", boxes, content, resources, WithFont(extra))
    {
    }

private:
    // Takes the list by value, so putting the font in front leaves the caller's list as it was.
    // Appending it instead would give it a number that depends on how many objects a test adds,
    // and /F1 would point at the wrong one.
    static std::vector<std::string> WithFont(std::vector<std::string> extra)
    {
        extra.insert(extra.begin(), kHelvetica);
        return extra;
    }
};

// A form XObject showing nothing, with Helvetica as /F1.
std::string Form(const std::string& matrix)
{
    // The content is one short path and no text, so text objects found in the form later are those
    // a test has put there. /Length below is the size of this string; the line break before
    // endstream is not counted.
    const std::string content = "0 0 m 1 1 l S";
    return "<< /Type /XObject /Subtype /Form /BBox [0 0 500 500] /Matrix [" + matrix +
           "] /Resources << /Font << /F1 5 0 R >> >> /Length " + std::to_string(content.size()) + " >>\nstream\n" +
           content + "\nendstream";
}

// Collects the holder's text objects in content order. The positions count text objects alone, so
// they differ from GetObject indices once paths or forms stand between them. Forms are not
// entered: text inside one needs a second call with the form as holder. The result is a snapshot
// of pointers and does not follow later attaching or detaching.
std::vector<PdfTextObject*> TextObjects(const PdfPageObjectHolder& holder)
{
    std::vector<PdfTextObject*> texts;
    for (int i = 0; i < holder.GetObjectCount(); ++i) {
        if (PdfTextObject* text = holder.GetObject(i)->AsText())
            texts.push_back(text);
    }
    return texts;
}

// Returns null when the holder has no form object, so the tests assert the result before using it.
PdfForm* FirstForm(const PdfPageObjectHolder& holder)
{
    for (int i = 0; i < holder.GetObjectCount(); ++i) {
        if (const folvane::PdfFormObject* form = holder.GetObject(i)->AsForm())
            return form->GetForm();
    }
    return nullptr;
}

// Casts each code point to a single char, so the result is right for ASCII alone, which covers the
// words used here. An empty list gives an empty string, so a refused range shows up as a mismatch
// and not as a crash.
std::string Utf8(const std::vector<int32_t>& codePoints)
{
    std::string s;
    for (int32_t u : codePoints)
        s += static_cast<char>(u);
    return s;
}

// Compares entry by entry, so a failure names the entry that is off. A tolerance of 0 asks for
// exact equality, which the tests use where the matrix should consist of plain 0, 1 and -1.
void ExpectMatrix(const PdfMatrix& expected, const PdfMatrix& actual, float tolerance = 1e-3f)
{
    EXPECT_NEAR(expected.a, actual.a, tolerance);
    EXPECT_NEAR(expected.b, actual.b, tolerance);
    EXPECT_NEAR(expected.c, actual.c, tolerance);
    EXPECT_NEAR(expected.d, actual.d, tolerance);
    EXPECT_NEAR(expected.e, actual.e, tolerance);
    EXPECT_NEAR(expected.f, actual.f, tolerance);
}

// Three text objects, found at 0, 1 and 2 by TextObjects. Each BT resets the text matrix, so the
// Td offsets are positions on the page. The third word is red and drawn in render mode 2, fill
// then stroke; its colour and mode stay in force for content appended after it, as no q and Q
// enclose them.
const char* const kThreeWords = "BT /F1 20 Tf 100 700 Td (Alpha) Tj ET "
                                "BT /F1 20 Tf 300 700 Td (Beta) Tj ET "
                                "BT 2 Tr 1 0 0 rg /F1 20 Tf 100 600 Td (Bold) Tj ET";

} // namespace

// A virtual space has no text object behind it, so its answers come from the values given at
// creation. The numbers are chosen to tell the sources apart: the origin (50, 60) lies outside the
// box, and the box height differs from the size.
TEST(PdfPageTextTest, VirtualSpaceAnswersAsOneBlankOfItsRecord)
{
    TextPage doc(kThreeWords);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    const PdfFont font = TextObjects(*page)[0]->GetTextState().GetFont();
    // After the font come the origin, the lower left corner, the upper right corner and the size.
    // The caller owns the returned element.
    std::unique_ptr<PdfPageText> space(PdfPageText::CreateVirtualSpace(page, page, font, PdfPoint{50, 60},
                                                                      PdfPoint{40, 55}, PdfPoint{48, 75}, 14));
    ASSERT_NE(nullptr, space);
    const PdfRect box{40, 55, 48, 75};
    EXPECT_TRUE(space->IsVirtualSpace());
    EXPECT_EQ(nullptr, space->GetTextObject());
    EXPECT_EQ(page, space->GetHolder());
    EXPECT_EQ(1, space->GetCharCount());
    EXPECT_EQ(std::vector<int32_t>{32}, space->GetCodePoints(0, 0));
    EXPECT_TRUE(space->IsBlank());
    EXPECT_TRUE(space->IsBlankAt(0));
    EXPECT_TRUE(space->StartsWithBlank());
    EXPECT_TRUE(space->EndsWithBlank());
    EXPECT_FALSE(space->IsWideAt(0));
    EXPECT_FALSE(space->StartsWithWide());
    EXPECT_FALSE(space->EndsWithWide());
    EXPECT_EQ(1.0f, space->GetHorizontalScale());
    EXPECT_EQ(0.0f, space->GetCharSpacing());
    EXPECT_FALSE(space->IsInEdit());
    // Marking a space as in edit has no effect: the flag still reads false afterwards.
    space->SetInEdit();
    EXPECT_FALSE(space->IsInEdit());
    ExpectRect(box, space->GetBBox());
    ExpectRect(box, space->GetCharBox(0));
    ExpectRect(box, space->GetRangeBox(0, 0));
    // The font height is the height of the box, 75 - 55 = 20, and not the size of 14 that the next
    // two checks expect.
    EXPECT_EQ(20.0f, space->GetFontHeight());
    EXPECT_EQ(14.0f, space->GetFontSize());
    EXPECT_EQ(14.0f, space->GetRenderedFontSize());
    EXPECT_EQ(50.0f, space->GetOrigin().x);
    EXPECT_EQ(60.0f, space->GetOrigin().y);
    EXPECT_EQ(font.GetLibraryFontName(), space->GetFontName());
    EXPECT_TRUE(space->GetRenderMatrix().IsIdentity());
    EXPECT_TRUE(space->IsHorizontal());
    // No glyphs to give or take, and no place in the content.
    EXPECT_TRUE(space->GetGlyphRun().glyphs.empty());
    EXPECT_TRUE(space->TakeGlyphs(0, 0).empty());
    EXPECT_FALSE(space->InsertGlyph(0, PdfGlyphItem{65, 1, 0}));
    // EncodeText takes the list by reference and removes what it could encode. The list still
    // holding one entry shows that a space consumes nothing, besides returning nothing.
    std::vector<int32_t> text = {65};
    EXPECT_TRUE(space->EncodeText(text).empty());
    EXPECT_EQ(1u, text.size());
    // The count is compared after the detach and attach pair, so neither call may leave a trace on
    // the page.
    const int objects = page->GetObjectCount();
    space->Detach();
    space->Attach();
    EXPECT_EQ(objects, page->GetObjectCount());

    // A copy of a space is a space of the same record.
    std::unique_ptr<PdfPageText> copy(space->Clone());
    ASSERT_NE(nullptr, copy);
    ASSERT_TRUE(copy->IsVirtualSpace());
    ExpectRect(box, copy->GetBBox());
    EXPECT_EQ(14.0f, copy->GetFontSize());
    EXPECT_EQ(page, copy->GetHolder());
    EXPECT_EQ(50.0f, copy->GetOrigin().x);
}

// Bold has no flag in the content: the element reads it from the render mode, so the word drawn
// with 2 Tr is bold although it uses the same font as the others. The second half covers the
// ranges, which include both ends.
TEST(PdfPageTextTest, ContentElementsTakeBoldFromFillThenStroke)
{
    TextPage doc(kThreeWords);
    ASSERT_NE(nullptr, doc.Page());
    const std::vector<PdfTextObject*> texts = TextObjects(*doc.Page());
    ASSERT_EQ(3u, texts.size());
    PdfPageText alpha(doc.Page(), texts[0]);
    PdfPageText bold(doc.Page(), texts[2]);
    EXPECT_FALSE(alpha.IsBold());
    EXPECT_TRUE(bold.IsBold());
    // The start values of -1 are no colour components, so a component left unwritten would fail
    // the checks below.
    float r = -1, g = -1, b = -1;
    bold.GetColorRGB(&r, &g, &b);
    EXPECT_EQ(1.0f, r);
    EXPECT_EQ(0.0f, g);
    EXPECT_EQ(0.0f, b);
    EXPECT_EQ("Alpha", Utf8(alpha.GetCodePoints(0, 4)));
    EXPECT_EQ("lph", Utf8(alpha.GetCodePoints(1, 3)));
    // A range that runs past the last character is refused whole, not cut: 3 to 9 over five
    // characters gives nothing, not "ha".
    EXPECT_TRUE(alpha.GetCodePoints(3, 9).empty());
    EXPECT_EQ(5, alpha.GetCharCount());
    EXPECT_FALSE(alpha.IsBlank());
    // Index 5 is one past the last of five characters. It gives an empty rectangle, as does the
    // reversed range from 3 to 2 below.
    ExpectRect(PdfRect(), alpha.GetCharBox(5));
    ExpectRect(PdfRect(), alpha.GetRangeBox(3, 2));
    // The box of a range reaches from the left edge of its first character to the right edge of
    // its last one.
    const PdfRect range = alpha.GetRangeBox(1, 2);
    EXPECT_EQ(alpha.GetCharBox(1).x0, range.x0);
    EXPECT_EQ(alpha.GetCharBox(2).x1, range.x1);
}

// Walks gap widths around the limit of one unit: 0.9 gives no space, exactly 1.0 does, and the
// negative one stands for neighbours that overlap. A second part checks which neighbour each
// property of the space comes from.
TEST(PdfPageTextTest, GapSpaceFillsOnlyGapsOfAtLeastOneUnit)
{
    TextPage doc(kThreeWords);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    const std::vector<PdfTextObject*> texts = TextObjects(*page);
    PdfPageText bold(page, texts[2]);
    const PdfRect left = bold.GetBBox();
    const PdfFont font = texts[0]->GetTextState().GetFont();
    struct Case {
        float gap;
        bool space;
    };
    for (const Case& c : {Case{0.9f, false}, Case{1.0f, true}, Case{7.5f, true}, Case{-3.0f, false}}) {
        SCOPED_TRACE(c.gap);
        // The right neighbour is higher at both ends than the left one.
        const float x0 = left.x1 + c.gap;
        // A virtual space serves as the right neighbour because its box and size can be set
        // freely. It has no text object, which is what makes the anchor null further down.
        std::unique_ptr<PdfPageText> right(PdfPageText::CreateVirtualSpace(
            page, page, font, PdfPoint{x0, 600}, PdfPoint{x0, left.y0 + 2}, PdfPoint{x0 + 5, left.y1 + 4}, 11));
        std::unique_ptr<PdfPageText> gap(PdfPageText::CreateGapSpace(bold, *right));
        if (!c.space) {
            EXPECT_EQ(nullptr, gap);
            continue;
        }
        ASSERT_NE(nullptr, gap);
        ASSERT_TRUE(gap->IsVirtualSpace());
        // The space fills the gap from edge to edge and takes the lower bottom and the higher top
        // of the two neighbours. The bottom of the right one is 2 higher and so does not count,
        // while its top is 4 higher and does. With a gap of 7.5 the box is 7.5 wide. The tolerance
        // is 0, so the edges must be copied, not recomputed.
        ExpectRect(PdfRect{left.x1, left.y0, x0, left.y1 + 4}, gap->GetBBox(), 0);
        EXPECT_EQ(left.x1, gap->GetOrigin().x);
        EXPECT_EQ(600.0f, gap->GetOrigin().y);
        // The size is the right neighbour's 11; the left one has 20.
        EXPECT_EQ(11.0f, gap->GetFontSize());
        EXPECT_EQ(nullptr, gap->GetAnchor());
        // Colour and bold from the left neighbour.
        EXPECT_TRUE(gap->IsBold());
        // Each start value is the opposite of what is expected, so a component that is not written
        // fails.
        float r = 0, g = 1, b = 1;
        gap->GetColorRGB(&r, &g, &b);
        EXPECT_EQ(1.0f, r);
        EXPECT_EQ(0.0f, g);
        EXPECT_EQ(0.0f, b);
        EXPECT_FALSE(gap->IsSuperscript());
        EXPECT_FALSE(gap->IsSubscript());
    }

    // Before a content element the space takes that element's object as anchor, its font and
    // its size on the page.
    PdfPageText beta(page, texts[1]);
    const PdfRect b = beta.GetBBox();
    // The left neighbour ends 2 units before beta, wide enough for a space. It has no loaded font
    // and a size of 5, so the font name and the size of 20 expected below can have come only from
    // beta.
    std::unique_ptr<PdfPageText> left2(PdfPageText::CreateVirtualSpace(
        page, page, PdfFont(), PdfPoint{b.x0 - 10, 700}, PdfPoint{b.x0 - 10, b.y0}, PdfPoint{b.x0 - 2, b.y1}, 5));
    std::unique_ptr<PdfPageText> gap(PdfPageText::CreateGapSpace(*left2, beta));
    ASSERT_NE(nullptr, gap);
    EXPECT_EQ(texts[1], gap->GetAnchor());
    EXPECT_EQ(20.0f, gap->GetFontSize());
    EXPECT_EQ(beta.GetFontName(), gap->GetFontName());
    EXPECT_FALSE(gap->IsBold());
    EXPECT_NEAR(beta.GetOrigin().y, gap->GetOrigin().y, 1e-4);
}

// The render matrix maps glyph space onto the page where each object's glyphs stand: a run
// that continues another after "Tj" starts at its own origin, not at the line's.
TEST(PdfPageTextTest, RenderMatrixStartsAtTheObjectsOrigin)
{
    // Tz is a percentage, so 2 Tz squeezes the second run to 0.02 of its width and the x scale of
    // its matrix is 20 * 0.02 = 0.4. It comes after the first Tj and leaves the advance of "Alpha"
    // as it was.
    TextPage doc("BT /F1 20 Tf 100 700 Td (Alpha) Tj 2 Tz (Beta) Tj ET");
    ASSERT_NE(nullptr, doc.Page());
    const std::vector<PdfTextObject*> texts = TextObjects(*doc.Page());
    ASSERT_EQ(2u, texts.size());
    PdfPageText alpha(doc.Page(), texts[0]);
    PdfPageText beta(doc.Page(), texts[1]);
    ExpectMatrix(PdfMatrix{20, 0, 0, 20, 100, 700}, alpha.GetRenderMatrix());
    const PdfPoint origin = beta.GetOrigin();
    // "Alpha" is about 51 units wide in Helvetica at 20, so the second run starts near 151. A
    // matrix built from the start of the line would place it at 100.
    EXPECT_GT(origin.x, 150.0f);
    ExpectMatrix(PdfMatrix{0.4f, 0, 0, 20, origin.x, 700}, beta.GetRenderMatrix());

    // The cached matrix stays; the current one follows the text.
    ASSERT_TRUE(alpha.MoveTo(PdfPoint{110, 700}));
    ExpectMatrix(PdfMatrix{20, 0, 0, 20, 100, 700}, alpha.GetRenderMatrix());
    ExpectMatrix(PdfMatrix{20, 0, 0, 20, 110, 700}, alpha.GetCurrentRenderMatrix());
}

// The answer combines the direction of the text matrix with the rotation of the page. The matrix 0
// 1 -1 0 turns text a quarter counterclockwise and /Rotate 90 shows the page turned clockwise, so
// together they read level; either one alone does not. Mirrored text runs to the left and does not
// count as horizontal.
TEST(PdfPageTextTest, HorizontalMeansAlongTheTurnedPage)
{
    struct Case {
        const char* name;
        const char* boxes;
        const char* matrix;
        bool horizontal;
    };
    const Case cases[] = {
        {"upright", "/MediaBox [0 0 612 792]", "1 0 0 1 100 100", true},
        {"turned text", "/MediaBox [0 0 612 792]", "0 1 -1 0 100 100", false},
        {"turned text on a turned page", "/MediaBox [0 0 612 792] /Rotate 90", "0 1 -1 0 100 100", true},
        {"upright text on a turned page", "/MediaBox [0 0 612 792] /Rotate 90", "1 0 0 1 100 100", false},
        {"mirrored", "/MediaBox [0 0 612 792]", "-1 0 0 1 100 100", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextPage doc(std::string("BT /F1 20 Tf ") + c.matrix + " Tm (Alpha) Tj ET", c.boxes);
        ASSERT_NE(nullptr, doc.Page());
        PdfPageText alpha(doc.Page(), TextObjects(*doc.Page())[0]);
        EXPECT_EQ(c.horizontal, alpha.IsHorizontal());
        // Vertical is not the opposite of horizontal: it stays false in each case, the turned ones
        // included.
        EXPECT_FALSE(alpha.IsVertical());
    }
}

// Sizes on the page count the text matrix, the object's matrix and the form's placement;
// "1 Tf" under a scaled text matrix is as large as "20 Tf".
TEST(PdfPageTextTest, RenderedSizeAndFontHeightCountEveryScale)
{
    struct Case {
        const char* name;
        const char* text;
        bool inForm;
        float fontSize;
        float rendered;
    };
    // In each row the product of size and scales comes to 20 on the page: 1 * 20 through the text
    // matrix, 10 * 2 through cm, 10 * 2 through the form. GetFontSize gives the number from Tf as
    // written, sign included, while the rendered size is positive.
    const Case cases[] = {
        {"plain", "BT /F1 20 Tf 100 700 Td (Alpha) Tj ET", false, 20, 20},
        {"scaled text matrix", "BT /F1 1 Tf 20 0 0 20 100 700 Tm (Alpha) Tj ET", false, 1, 20},
        {"negative size", "BT /F1 -20 Tf 100 700 Td (Alpha) Tj ET", false, -20, 20},
        {"scaled object", "q 2 0 0 2 0 0 cm BT /F1 10 Tf 50 300 Td (Alpha) Tj ET Q", false, 10, 20},
        {"in a form scaled by 2", "BT /F1 10 Tf 10 10 Td (Alpha) Tj ET", true, 10, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The form object is built for each case, but the page draws it with Do only when inForm
        // is set. Otherwise it is an unused resource, which keeps one resource dictionary valid
        // for both kinds.
        const std::string form = "<< /Type /XObject /Subtype /Form /BBox [0 0 500 500] /Matrix [2 0 0 2 0 0] "
                                 "/Resources << /Font << /F1 5 0 R >> >> /Length " +
                                 std::to_string(std::string(c.text).size()) + " >>\nstream\n" + c.text +
                                 "\nendstream";
        TextPage doc(c.inForm ? "/Fx0 Do" : c.text, "/MediaBox [0 0 612 792]",
                     "<< /Font << /F1 5 0 R >> /XObject << /Fx0 6 0 R >> >>", {form});
        ASSERT_NE(nullptr, doc.Page());
        // The two branches have unrelated pointer types, so one of them needs a cast to the common
        // base for the conditional to compile.
        const PdfPageObjectHolder* holder = c.inForm ? static_cast<PdfPageObjectHolder*>(FirstForm(*doc.Page())) : doc.Page();
        ASSERT_NE(nullptr, holder);
        ASSERT_EQ(1u, TextObjects(*holder).size());
        // The element gets the page along with an object that may live in a form; the form's own
        // scale has to be found from there, or the last case would report 10.
        PdfPageText alpha(doc.Page(), TextObjects(*holder)[0]);
        EXPECT_FLOAT_EQ(c.fontSize, alpha.GetFontSize());
        EXPECT_FLOAT_EQ(c.rendered, alpha.GetRenderedFontSize());
        const PdfRect bbox = alpha.GetFont().GetBBox();
        // Guards the next check: with an empty font box both sides would be 0 and the comparison
        // would pass without showing anything.
        ASSERT_GT(bbox.y1 - bbox.y0, 0.5f);
        // The font box is measured in units of the font size, so its height times the rendered 20
        // is the height on the page, the same for all five cases.
        EXPECT_NEAR((bbox.y1 - bbox.y0) * 20, alpha.GetFontHeight(), 1e-3);
    }
}

// Clone makes a second text object but leaves the page alone; Attach is what puts it into the
// content. In between, the copy is detached and has its source as anchor, which is how it finds
// its place.
TEST(PdfPageTextTest, CopiesAttachRightAfterTheirSource)
{
    TextPage doc(kThreeWords);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    const std::vector<PdfTextObject*> texts = TextObjects(*page);
    PdfPageText alpha(page, texts[0]);
    PdfPageText bold(page, texts[2]);
    // Set before cloning, so that the check further down can show that the copy takes over the
    // flag.
    alpha.SetInEdit();
    std::unique_ptr<PdfPageText> copy(alpha.Clone());
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(nullptr, copy->GetTextObject());
    EXPECT_NE(texts[0], copy->GetTextObject());
    EXPECT_TRUE(copy->IsDetached());
    EXPECT_EQ(texts[0], copy->GetAnchor());
    EXPECT_EQ("Alpha", Utf8(copy->GetCodePoints(0, 4)));
    EXPECT_TRUE(copy->IsInEdit());
    // Still three objects: the copy exists outside the page until it is attached.
    EXPECT_EQ(3, page->GetObjectCount());
    copy->Attach();
    EXPECT_FALSE(copy->IsDetached());
    ASSERT_EQ(4, page->GetObjectCount());
    EXPECT_EQ(texts[0], page->GetObject(0));
    EXPECT_EQ(copy->GetTextObject(), page->GetObject(1));
    EXPECT_EQ(texts[1], page->GetObject(2));
    EXPECT_TRUE(page->IsModified());

    std::unique_ptr<PdfPageText> boldCopy(bold.Clone());
    ASSERT_NE(nullptr, boldCopy);
    EXPECT_TRUE(boldCopy->IsBold());
    EXPECT_TRUE(boldCopy->IsDetached());
}

// A new object gets a text matrix that cancels the page's rotation or the form's mirroring, and a
// size divided by the form's scale, so that it appears upright and as large as asked for.
TEST(PdfPageTextTest, NewObjectsStandUprightOnTurnedPagesAndInMirroredForms)
{
    {
        SCOPED_TRACE("page turned by 90");
        TextPage doc("", "/MediaBox [0 0 612 792] /Rotate 90");
        PdfPage* page = doc.Page();
        ASSERT_NE(nullptr, page);
        const PdfFont font = page->LoadFontResource("F1");
        ASSERT_TRUE(font.IsLoaded());
        std::unique_ptr<PdfPageText> text(PdfPageText::CreateWithNewObject(page, page, font, 12));
        ASSERT_NE(nullptr, text);
        ASSERT_NE(nullptr, text->GetTextObject());
        EXPECT_TRUE(text->IsDetached());
        // Without an anchor or an earlier place, attaching such an element would put it at the end
        // of the content.
        EXPECT_EQ(nullptr, text->GetAnchor());
        EXPECT_TRUE(text->GetTextObject()->IsMadeByEditing());
        // The quarter turn counterclockwise undoes the page's clockwise /Rotate 90, which is why
        // IsHorizontal is true below.
        ExpectMatrix(PdfMatrix{0, 1, -1, 0, 0, 0}, text->GetTextObject()->GetTextState().GetTextMatrix(), 0);
        EXPECT_EQ(12.0f, text->GetFontSize());
        EXPECT_TRUE(text->IsHorizontal());
    }
    struct Case {
        const char* matrix;
        PdfMatrix textMatrix;
        float size;
    };
    // Size 12 is asked for each time: a scale of 2 gives 12 / 2 = 6 and a scale of 4 gives 3.
    // Mirroring in x or y returns as -1 in the text matrix, and the offset 30 40 leaves no trace
    // in it. A form that is merely turned, as in the last row, gets the identity matrix: its scale
    // is counted but its turn is not undone.
    const Case forms[] = {
        {"-2 0 0 2 30 40", PdfMatrix{-1, 0, 0, 1, 0, 0}, 6},
        {"2 0 0 -2 30 40", PdfMatrix{1, 0, 0, -1, 0, 0}, 6},
        {"4 0 0 4 0 0", PdfMatrix(), 3},
        {"0 2 -2 0 0 0", PdfMatrix(), 6},
    };
    for (const Case& c : forms) {
        SCOPED_TRACE(c.matrix);
        TextPage doc("/Fx0 Do", "/MediaBox [0 0 612 792]", "<< /Font << /F1 5 0 R >> /XObject << /Fx0 6 0 R >> >>",
                     {Form(c.matrix)});
        ASSERT_NE(nullptr, doc.Page());
        PdfForm* form = FirstForm(*doc.Page());
        ASSERT_NE(nullptr, form);
        const PdfFont font = form->LoadFontResource("F1");
        ASSERT_TRUE(font.IsLoaded());
        std::unique_ptr<PdfPageText> text(PdfPageText::CreateWithNewObject(doc.Page(), form, font, 12));
        ASSERT_NE(nullptr, text);
        EXPECT_EQ(form, text->GetHolder());
        ExpectMatrix(c.textMatrix, text->GetTextObject()->GetTextState().GetTextMatrix(), 0);
        EXPECT_FLOAT_EQ(c.size, text->GetFontSize());
        EXPECT_FLOAT_EQ(12.0f, text->GetRenderedFontSize());
    }
    {
        SCOPED_TRACE("sizes that show nothing");
        TextPage doc("");
        const PdfFont font = doc.Page()->LoadFontResource("F1");
        // Zero, a negative size and NaN are each replaced by 1. NaN fails every comparison, so a
        // check written as size <= 0 would let it through.
        for (float size : {0.0f, -4.0f, std::nanf("")}) {
            std::unique_ptr<PdfPageText> text(PdfPageText::CreateWithNewObject(doc.Page(), doc.Page(), font, size));
            ASSERT_NE(nullptr, text);
            EXPECT_EQ(1.0f, text->GetFontSize());
        }
    }
}

// Attaching puts the object after its anchor while the anchor is in the holder, else back at
// the place it was detached from, else at the end; the anchor is never followed when gone.
TEST(PdfPageTextTest, AttachGoesAfterTheAnchorOrBackToItsPlace)
{
    // The appended word becomes texts[3]. The test then follows one page through a chain of moves,
    // so each expected order builds on the step before.
    TextPage doc(std::string(kThreeWords) + " BT /F1 20 Tf 100 500 Td (Gamma) Tj ET");
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    const std::vector<PdfTextObject*> texts = TextObjects(*page);
    ASSERT_EQ(4u, texts.size());
    // Reads the words from the page afresh on each call. The elements it makes are temporary
    // views: when they go away, the objects in the content stay, as the later orders show.
    auto order = [page]() {
        std::string s;
        for (PdfTextObject* text : TextObjects(*page)) {
            if (!s.empty())
                s += ' ';
            s += Utf8(PdfPageText(page, text).GetCodePoints(0, text->GetCharCount() - 1));
        }
        return s;
    };
    PdfPageText beta(page, texts[1]);
    beta.Detach();
    EXPECT_TRUE(beta.IsDetached());
    EXPECT_TRUE(page->IsModified());
    EXPECT_EQ("Alpha Bold Gamma", order());
    // Still answers for its object while out of the content.
    EXPECT_EQ("Beta", Utf8(beta.GetCodePoints(0, 3)));
    beta.Attach();
    EXPECT_FALSE(beta.IsDetached());
    EXPECT_EQ("Alpha Beta Bold Gamma", order());

    // The anchor goes away while the run is out: back to where it was taken from.
    beta.SetAnchor(texts[3]);
    beta.Detach();
    {
        PdfPageText gamma(page, texts[3]);
        gamma.Detach();
    }
    EXPECT_EQ("Alpha Bold", order());
    beta.Attach();
    // Beta returns to its old index 1, between Alpha and Bold, as its anchor is no longer in the
    // page.
    EXPECT_EQ("Alpha Beta Bold", order());

    // Here the anchor is still in the content and wins over the place beta was taken from, so beta
    // lands after Bold.
    beta.SetAnchor(texts[2]);
    beta.Detach();
    beta.Attach();
    EXPECT_EQ("Alpha Bold Beta", order());

    // A copy whose source is gone goes to the end.
    std::unique_ptr<PdfPageText> copy;
    {
        PdfPageText alpha(page, texts[0]);
        copy.reset(alpha.Clone());
        // The copy has this object as anchor and has never had a place of its own, so once the
        // source is out neither rule applies and the end of the content remains.
        alpha.Detach();
    }
    ASSERT_NE(nullptr, copy);
    copy->Attach();
    EXPECT_EQ("Bold Beta Alpha", order());

    // A new element that never went into the content frees its object with it.
    std::unique_ptr<PdfPageText> fresh(
        PdfPageText::CreateWithNewObject(page, page, texts[1]->GetTextState().GetFont(), 10));
    ASSERT_NE(nullptr, fresh);
    fresh->AppendGlyph(PdfGlyphItem{65, 1, 0});
    EXPECT_EQ(1, fresh->GetCharCount());
    fresh.reset();
    EXPECT_EQ("Bold Beta Alpha", order());
}

// EncodeText works from the front, returns the glyphs it could make and leaves the remainder in
// the list, so a caller can go on from there with another font.
TEST(PdfPageTextTest, EncodeTextStopsAtTheFirstCodePointTheFontCannotShow)
{
    TextPage doc(kThreeWords);
    ASSERT_NE(nullptr, doc.Page());
    PdfPageText alpha(doc.Page(), TextObjects(*doc.Page())[0]);
    struct Case {
        std::vector<int32_t> input;
        size_t encoded;
        std::vector<int32_t> rest;
    };
    // In the second row the 'b' could be shown, but it comes after 0x4E00, which Helvetica has no
    // code for, so both stay in the list. An empty list gives no glyphs and stays empty.
    const Case cases[] = {
        {{'A', 'b', 0x4E00}, 2, {0x4E00}},
        {{'A', 0x4E00, 'b'}, 1, {0x4E00, 'b'}},
        {{0x4E00, 'A'}, 0, {0x4E00, 'A'}},
        {{'x', 'y'}, 2, {}},
        {{}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.size());
        // A working copy, as EncodeText shortens its argument and the input is needed for the
        // comparison below.
        std::vector<int32_t> codePoints = c.input;
        const std::vector<PdfGlyphItem> glyphs = alpha.EncodeText(codePoints);
        // Has to be an ASSERT: the loop below uses the same index for the input and would read
        // past its end if there were too many glyphs.
        ASSERT_EQ(c.encoded, glyphs.size());
        EXPECT_EQ(c.rest, codePoints);
        for (size_t i = 0; i < glyphs.size(); ++i) {
            EXPECT_EQ(c.input[i], glyphs[i].code);
            EXPECT_EQ(1, glyphs[i].byteLength);
            EXPECT_EQ(0.0f, glyphs[i].adjustment);
        }
    }
}

TEST(PdfPageTextTest, GlyphsGoOutAndComeBackWithTheirAdjustments)
{
    // A number in a TJ array is subtracted in thousandths of the font size, so -200 at size 20
    // widens the word by 200 / 1000 * 20 = 4 units. It is kept on the glyph before it, the 'l' at
    // index 1.
    TextPage doc("BT /F1 20 Tf 100 700 Td [(Al) -200 (pha)] TJ ET");
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    PdfPageText alpha(page, TextObjects(*page)[0]);
    const float width = alpha.GetBBox().x1 - alpha.GetBBox().x0;
    const std::vector<PdfGlyphItem> all = alpha.GetGlyphs(0, 4);
    ASSERT_EQ(5u, all.size());
    EXPECT_EQ(-200.0f, all[1].adjustment);
    EXPECT_TRUE(alpha.GetGlyphs(3, 5).empty());
    EXPECT_EQ(5u, alpha.GetGlyphRun().glyphs.size());
    EXPECT_TRUE(alpha.GetGlyphRun().font.IsLoaded());

    // Takes out 'l' and 'p' and returns them. The adjustment leaves with its glyph, so the
    // remaining "Aha" closes up.
    const std::vector<PdfGlyphItem> taken = alpha.TakeGlyphs(1, 2);
    ASSERT_EQ(2u, taken.size());
    EXPECT_EQ('l', taken[0].code);
    EXPECT_EQ(-200.0f, taken[0].adjustment);
    EXPECT_EQ("Aha", Utf8(alpha.GetCodePoints(0, 2)));
    EXPECT_TRUE(page->IsModified());
    // Only three characters are left, so the range lies wholly outside and nothing is taken.
    EXPECT_TRUE(alpha.TakeGlyphs(5, 6).empty());
    EXPECT_EQ(3, alpha.GetCharCount());

    ASSERT_TRUE(alpha.InsertGlyphs(1, taken));
    EXPECT_EQ("Alpha", Utf8(alpha.GetCodePoints(0, 4)));
    // The old width returns only if the adjustment came back as well; without it the word would be
    // 4 units narrower.
    EXPECT_NEAR(width, alpha.GetBBox().x1 - alpha.GetBBox().x0, 1e-3);
    EXPECT_EQ(-200.0f, alpha.GetGlyphs(1, 1)[0].adjustment);
}

// A list with one glyph item that stands for no glyph changes nothing, nor does an insertion
// outside the characters; a successful insertion drops the clip of its object only.
TEST(PdfPageTextTest, GlyphListsAreTakenWholeOrNotAtAll)
{
    // The clip is set within q and Q around both words, so the two objects start with the same
    // clip. That makes it possible to show later that changing one leaves the other's alone.
    TextPage doc("q 0 0 612 792 re W n BT /F1 20 Tf 100 700 Td (Alpha) Tj ET "
                 "BT /F1 20 Tf 300 700 Td (Beta) Tj ET Q");
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    const std::vector<PdfTextObject*> texts = TextObjects(*page);
    ASSERT_EQ(2u, texts.size());
    ASSERT_TRUE(texts[0]->GetClipPath().HasPaths());
    ASSERT_TRUE(texts[1]->GetClipPath().HasPaths());
    PdfPageText alpha(page, texts[0]);
    const PdfGlyphItem b{'B', 1, 0};
    // A byte length of 0 marks an item that stands for no glyph. The refused cases below add a
    // length of 5, too long for a character code.
    const PdfGlyphItem none{'C', 0, 0};

    // The items around the bad one are valid, so adding them one at a time would already have
    // changed the word before the bad one was met. The list has to be checked before the first
    // change.
    alpha.AppendGlyphs({b, none, b});
    alpha.AppendGlyph(none);
    struct Case {
        const char* name;
        int index;
        std::vector<PdfGlyphItem> glyphs;
    };
    // An insertion index may be 0 to the character count: with five characters 5 would be the end
    // and 6 is refused. An empty list counts as refused too, not as a success that does nothing.
    const Case refused[] = {
        {"before the start", -1, {b}},
        {"past the end", 6, {b}},
        {"nothing", 0, {}},
        {"a glyph of no bytes", 0, {b, none}},
        {"a glyph of five bytes", 0, {PdfGlyphItem{'B', 5, 0}}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(alpha.InsertGlyphs(c.index, c.glyphs));
    }
    EXPECT_FALSE(alpha.InsertGlyph(0, none));
    EXPECT_EQ("Alpha", Utf8(alpha.GetCodePoints(0, 4)));
    // Refused calls must not mark the page as modified or touch the clip, besides leaving the text
    // alone.
    EXPECT_FALSE(page->IsModified());
    EXPECT_TRUE(texts[0]->GetClipPath().HasPaths());

    alpha.AppendGlyphs({b, b});
    EXPECT_EQ("AlphaBB", Utf8(alpha.GetCodePoints(0, 6)));
    EXPECT_TRUE(page->IsModified());
    // Appending keeps the clip, unlike the insertion below, although both add glyphs at the end.
    EXPECT_TRUE(texts[0]->GetClipPath().HasPaths());
    // "AlphaBB" has seven characters, so index 7 is the position right after the last one and
    // still valid.
    ASSERT_TRUE(alpha.InsertGlyph(7, b));
    EXPECT_EQ("AlphaBBB", Utf8(alpha.GetCodePoints(0, 7)));
    EXPECT_FALSE(texts[0]->GetClipPath().HasPaths());
    EXPECT_TRUE(texts[1]->GetClipPath().HasPaths());
}

TEST(PdfPageTextTest, GlyphRunReplacesTheCharactersOnlyWithALoadedFont)
{
    TextPage doc(kThreeWords);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    PdfPageText alpha(page, TextObjects(*page)[0]);
    // The run starts with a font that is not loaded, so its glyph codes could not be shown and the
    // whole run is ignored, without marking the page. The next step turns it round: a loaded font
    // but no glyphs, which leaves the five characters in place.
    folvane::PdfGlyphRun run;
    run.glyphs = {PdfGlyphItem{'X', 1, 0}, PdfGlyphItem{'Y', 1, 0}};
    alpha.SetGlyphRun(run);
    EXPECT_EQ("Alpha", Utf8(alpha.GetCodePoints(0, 4)));
    EXPECT_FALSE(page->IsModified());

    folvane::PdfGlyphRun empty;
    empty.font = alpha.GetFont();
    alpha.SetGlyphRun(empty);
    EXPECT_EQ(5, alpha.GetCharCount());

    run.font = page->LoadFontResource("F1");
    ASSERT_TRUE(run.font.IsLoaded());
    alpha.SetGlyphRun(run);
    EXPECT_EQ("XY", Utf8(alpha.GetCodePoints(0, 1)));
    EXPECT_EQ(2, alpha.GetCharCount());
    EXPECT_TRUE(page->IsModified());

    // A space only takes the font.
    std::unique_ptr<PdfPageText> space(
        PdfPageText::CreateVirtualSpace(page, page, PdfFont(), PdfPoint{0, 0}, PdfPoint{0, 0}, PdfPoint{5, 5}, 10));
    space->SetGlyphRun(run);
    EXPECT_TRUE(space->GetFont().IsLoaded());
    EXPECT_EQ(1, space->GetCharCount());
}

// New text written through the element reaches the saved file: on the page and in a form that
// mirrors, where it still reads left to right.
TEST(PdfPageTextTest, NewTextIsWrittenIntoThePageAndIntoForms)
{
    TextPage doc("BT /F1 20 Tf 100 700 Td (Alpha) Tj ET /Fx0 Do", "/MediaBox [0 0 612 792]",
                 "<< /Font << /F1 5 0 R >> /XObject << /Fx0 6 0 R >> >>", {Form("-2 0 0 2 500 100")});
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    PdfForm* form = FirstForm(*page);
    ASSERT_NE(nullptr, form);
    struct Case {
        PdfPageObjectHolder* holder;
        const char* word;
        PdfPoint at;
    };
    // Each position is in the space of its holder. The form's matrix -2 0 0 2 500 100 takes (100,
    // 40) to (-200 + 500, 80 + 100) = (300, 180) on the page.
    for (const Case& c : {Case{page, "Hello", PdfPoint{100, 400}}, Case{form, "World", PdfPoint{100, 40}}}) {
        SCOPED_TRACE(c.word);
        std::unique_ptr<PdfPageText> text(
            PdfPageText::CreateWithNewObject(page, c.holder, c.holder->LoadFontResource("F1"), 16));
        ASSERT_NE(nullptr, text);
        // Both words have five letters, which the fixed length relies on; a word of another length
        // needs it changed here and in the check below.
        std::vector<int32_t> codePoints(c.word, c.word + 5);
        const std::vector<PdfGlyphItem> glyphs = text->EncodeText(codePoints);
        ASSERT_EQ(5u, glyphs.size());
        text->AppendGlyphs(glyphs);
        // A new object has its origin at zero, so the position is set before attaching.
        text->GetTextObject()->SetOrigin(c.at);
        text->Attach();
        EXPECT_FALSE(text->IsDetached());
        EXPECT_EQ(c.holder, text->GetHolder());
        EXPECT_TRUE(text->IsHorizontal());
        // In the form the object is made with size 8, which the scale of 2 brings back to 16 on
        // the page.
        EXPECT_NEAR(16.0f, text->GetRenderedFontSize(), 1e-4);
    }
    const std::string saved = doc.File("new-text.pdf");
    ASSERT_TRUE(doc.Save(saved));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    // Runs the pdftotext program with output to standard output, so an independent reader has to
    // find the words. They are looked for one by one, so the order in which they are printed does
    // not matter.
    const fzdoctest::RunResult words = fzdoctest::Run({"pdftotext", "-raw", saved, "-"});
    EXPECT_NE(std::string::npos, words.output.find("Alpha")) << words.output;
    EXPECT_NE(std::string::npos, words.output.find("Hello")) << words.output;
    EXPECT_NE(std::string::npos, words.output.find("World")) << words.output;
}

namespace {

// The kinds of the holder's objects in order: T text, P path, other kinds their type number.
std::string Kinds(const PdfPageObjectHolder& holder)
{
    std::string s;
    for (int i = 0; i < holder.GetObjectCount(); ++i) {
        const PdfPageObject* object = holder.GetObject(i);
        s += object->IsText() ? 'T' : object->IsPath() ? 'P' : static_cast<char>('0' + object->GetType());
    }
    return s;
}

} // namespace

// Decoration lines stand right after their text, strike-through first: after a detach and an
// attach, and for a copy, which goes right after its source.
TEST(PdfPageTextTest, DecorationLinesFollowTheirTextInAndOutOfTheContent)
{
    TextPage doc(kThreeWords);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    const std::vector<PdfTextObject*> texts = TextObjects(*page);
    PdfPageText beta(page, texts[1]);
    // The underline is set first on purpose: the strike-through still has to come before it in the
    // content, so the order does not depend on the order of the calls. A null line with index -1
    // means that the text is not laid out within a line.
    beta.SetUnderline(true, nullptr, -1);
    beta.SetStrikeOut(true, nullptr, -1);
    ASSERT_NE(nullptr, beta.GetUnderlineLine());
    ASSERT_NE(nullptr, beta.GetStrikeOutLine());
    const PdfPageObject* underline = beta.GetUnderlineLine()->GetPageObject();
    const PdfPageObject* strikeOut = beta.GetStrikeOutLine()->GetPageObject();
    // Stops the test if the number of objects is off, before the fixed indices below are used.
    ASSERT_EQ("TTPPT", Kinds(*page));
    EXPECT_EQ(strikeOut, page->GetObject(2));
    EXPECT_EQ(underline, page->GetObject(3));

    beta.Detach();
    // Detaching takes the two paths out together with the text. The line elements themselves stay
    // and report that they are detached, ready for the next attach.
    EXPECT_EQ("TT", Kinds(*page));
    EXPECT_TRUE(beta.GetUnderlineLine()->IsDetached());
    beta.Attach();
    ASSERT_EQ("TTPPT", Kinds(*page));
    EXPECT_EQ(texts[1], page->GetObject(1));
    EXPECT_EQ(strikeOut, page->GetObject(2));
    EXPECT_EQ(underline, page->GetObject(3));

    std::unique_ptr<PdfPageText> copy(beta.Clone());
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(nullptr, copy->GetUnderlineLine());
    ASSERT_NE(nullptr, copy->GetStrikeOutLine());
    // The copy gets lines of its own, with different ids, so editing or detaching one text does
    // not move the other's lines.
    EXPECT_NE(beta.GetUnderlineLine()->GetId(), copy->GetUnderlineLine()->GetId());
    EXPECT_TRUE(copy->IsUnderline());
    EXPECT_TRUE(copy->IsStrikeOut());
    copy->Attach();
    // The order is Alpha, Beta, the copy, the copy's two lines, Beta's two lines, Bold. The copy
    // goes directly after the text object it came from and so stands between that text and its
    // lines; the lines are not skipped.
    ASSERT_EQ("TTTPPPPT", Kinds(*page));
    EXPECT_EQ(texts[1], page->GetObject(1));
    EXPECT_EQ(copy->GetTextObject(), page->GetObject(2));
    EXPECT_EQ(copy->GetStrikeOutLine()->GetPageObject(), page->GetObject(3));
    EXPECT_EQ(copy->GetUnderlineLine()->GetPageObject(), page->GetObject(4));
    EXPECT_EQ(strikeOut, page->GetObject(5));

    // In edit together.
    copy->SetInEdit();
    EXPECT_TRUE(copy->GetUnderlineLine()->IsInEdit());
    EXPECT_TRUE(copy->GetStrikeOutLine()->IsInEdit());
    copy->ClearInEdit();
    EXPECT_FALSE(copy->GetStrikeOutLine()->IsInEdit());

    // A copy that never goes into the content takes its object and lines with it.
    std::unique_ptr<PdfPageText> unused(beta.Clone());
    ASSERT_NE(nullptr, unused);
    unused.reset();
    // The count is still the 8 from before the second copy was made, so neither making nor
    // dropping it touches the page.
    EXPECT_EQ(8, page->GetObjectCount());

    const std::string saved = doc.File("lines.pdf");
    ASSERT_TRUE(doc.Save(saved));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
}

// Given its line, an underline sits on the line's bottom and runs on to the next element when
// that one starts right of the text; the stroke is 5 % of the shown size on the page.
TEST(PdfPageTextTest, UnderlineRunsOnToTheNextElementOfItsLine)
{
    struct Case {
        const char* name;
        bool inForm;
    };
    for (const Case& c : {Case{"on the page", false}, Case{"in a form scaled by 2", true}}) {
        SCOPED_TRACE(c.name);
        // In the form, size 10 at (50, 350) under a scale of 2 shows as size 20 at (100, 700),
        // just like the text on the page. Both cases can therefore share their expected positions.
        const std::string text = c.inForm ? "BT /F1 10 Tf 50 350 Td (Alpha) Tj ET" : "BT /F1 20 Tf 100 700 Td (Alpha) Tj ET";
        const std::string form = "<< /Type /XObject /Subtype /Form /BBox [0 0 500 500] /Matrix [2 0 0 2 0 0] "
                                 "/Resources << /Font << /F1 5 0 R >> >> /Length " +
                                 std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream";
        TextPage doc(c.inForm ? "/Fx0 Do" : text, "/MediaBox [0 0 612 792]",
                     "<< /Font << /F1 5 0 R >> /XObject << /Fx0 6 0 R >> >>", {form});
        PdfPage* page = doc.Page();
        ASSERT_NE(nullptr, page);
        PdfPageObjectHolder* holder = c.inForm ? static_cast<PdfPageObjectHolder*>(FirstForm(*page)) : page;
        ASSERT_NE(nullptr, holder);
        // Not held by a unique_ptr as elsewhere: both runs are handed to the line below and are
        // not deleted here. The line is declared after doc and so is destroyed before the
        // document.
        auto* alpha = new PdfPageText(page, TextObjects(*holder)[0]);
        const PdfRect box = alpha->GetBBox();
        ASSERT_NEAR(20.0f, alpha->GetRenderedFontSize(), 1e-4);

        folvane::PdfTextLine line;
        line.AppendRun(alpha);
        // The next element starts 3 units right of the text and reaches lower.
        line.AppendRun(PdfPageText::CreateVirtualSpace(page, holder, PdfFont(), PdfPoint{box.x1 + 3, 700},
                                                       PdfPoint{box.x1 + 3, box.y0 - 4},
                                                       PdfPoint{box.x1 + 9, box.y1}, 20));
        // The line's box must take in both runs before the decorations are placed, as the
        // underline is measured from its bottom.
        line.UpdateBBox();
        // Alpha was appended first and the space second, so index 1 names the element that follows
        // the text.
        alpha->SetUnderline(true, &line, 1);
        alpha->SetStrikeOut(true, &line, 1);
        ASSERT_NE(nullptr, alpha->GetUnderlineLine());
        // The stroke is 5 % of 20, so 1 unit on the page. Inside the form the width is written in
        // form units, where the scale of 2 makes 0.5 show as 1.
        EXPECT_NEAR(c.inForm ? 0.5f : 1.0f, alpha->GetUnderlineLine()->GetLineWidth(), 1e-4);
        PdfPoint start, end;
        ASSERT_TRUE(alpha->GetUnderlineLine()->GetHorizontalSegment(&start, &end));
        EXPECT_NEAR(box.x0, start.x, 1e-3);
        EXPECT_NEAR(box.x1 + 3, end.x, 1e-3);
        // The segment is the middle of the stroke. Half of its 1 unit width puts it 0.5 below the
        // line's bottom, so the upper edge of the stroke touches that bottom.
        EXPECT_NEAR(box.y0 - 4 - 0.5f, start.y, 1e-3);
        ASSERT_TRUE(alpha->GetStrikeOutLine()->GetHorizontalSegment(&start, &end));
        EXPECT_NEAR(box.x1 + 3, end.x, 1e-3);
        // The strike-through uses the text's own box and not the line's: it runs at 30 % of the
        // box height above its bottom, but ends at the next element like the underline.
        EXPECT_NEAR(box.y0 + 0.3f * (box.y1 - box.y0), start.y, 1e-3);

        // Without the line: under the text's own box, as long as the text.
        alpha->UpdateDecorations(nullptr, -1);
        ASSERT_TRUE(alpha->GetUnderlineLine()->GetHorizontalSegment(&start, &end));
        EXPECT_NEAR(box.x1, end.x, 1e-3);
        EXPECT_NEAR(box.y0 - 0.5f, start.y, 1e-3);

        // Glyph edits lay the lines out again.
        alpha->TakeGlyphs(3, 4);
        ASSERT_TRUE(alpha->GetUnderlineLine()->GetHorizontalSegment(&start, &end));
        EXPECT_NEAR(alpha->GetBBox().x1, end.x, 1e-3);
        EXPECT_LT(end.x, box.x1 - 5);
    }
}

// The part split off keeps the style of the run it came from, its own underline included.
TEST(PdfPageTextTest, SplitOffTailKeepsStyleAndItsOwnUnderline)
{
    TextPage doc(kThreeWords);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    PdfPageText alpha(page, TextObjects(*page)[0]);
    alpha.SetItalic(true);
    alpha.SetUnderline(true, nullptr, -1);
    ASSERT_EQ("TPTT", Kinds(*page));
    // Index 1 is the last character that stays, so "Alpha" becomes "Al" and "pha".
    std::unique_ptr<PdfPageText> tail(alpha.SplitAfter(1));
    ASSERT_NE(nullptr, tail);
    EXPECT_EQ("Al", Utf8(alpha.GetCodePoints(0, 1)));
    EXPECT_EQ("pha", Utf8(tail->GetCodePoints(0, 2)));
    EXPECT_TRUE(tail->IsItalic());
    EXPECT_TRUE(tail->IsUnderline());
    ASSERT_NE(nullptr, tail->GetUnderlineLine());
    // The tail stands after the first part's underline, not between that text and its line, and is
    // followed by its own underline. Each text thus keeps its line right behind it.
    ASSERT_EQ("TPTPTT", Kinds(*page));
    EXPECT_EQ(alpha.GetUnderlineLine()->GetPageObject(), page->GetObject(1));
    EXPECT_EQ(tail->GetTextObject(), page->GetObject(2));
    EXPECT_EQ(tail->GetUnderlineLine()->GetPageObject(), page->GetObject(3));
    // Both underlines must be laid out again: the first ends where "Al" now ends, and the second
    // covers the tail alone.
    PdfPoint start, end;
    ASSERT_TRUE(alpha.GetUnderlineLine()->GetHorizontalSegment(&start, &end));
    EXPECT_NEAR(alpha.GetBBox().x1, end.x, 1e-3);
    ASSERT_TRUE(tail->GetUnderlineLine()->GetHorizontalSegment(&start, &end));
    EXPECT_NEAR(tail->GetBBox().x0, start.x, 1e-3);
    EXPECT_NEAR(tail->GetBBox().x1, end.x, 1e-3);
}

// Sizes and placements that show nothing, or overflow, give finite answers and finite lines.
TEST(PdfPageTextTest, DegenerateSizesAndPlacementsStayFinite)
{
    struct Case {
        const char* name;
        const char* text;
        const char* formMatrix;
    };
    // Each row upsets a different calculation: a size of zero, a product of size and matrix scale
    // that a float cannot hold, and a form whose scale of zero cannot be divided by when a new
    // size is worked out.
    const Case cases[] = {
        {"zero size", "BT /F1 0 Tf 100 300 Td (Alpha) Tj ET", nullptr},
        {"overflowing size", "BT /F1 100000000000000000000000000000000000000 Tf 100000000000000000000000000000000000000 0 0 100000000000000000000000000000000000000 100 300 Tm (Alpha) Tj ET", nullptr},
        {"form of no extent", "BT /F1 10 Tf 10 10 Td (Alpha) Tj ET", "0 0 0 0 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.text;
        const std::string form = std::string("<< /Type /XObject /Subtype /Form /BBox [0 0 500 500] /Matrix [") +
                                 (c.formMatrix ? c.formMatrix : "1 0 0 1 0 0") +
                                 "] /Resources << /Font << /F1 5 0 R >> >> /Length " + std::to_string(text.size()) +
                                 " >>\nstream\n" + text + "\nendstream";
        TextPage doc(c.formMatrix ? "/Fx0 Do" : text, "/MediaBox [0 0 612 792]",
                     "<< /Font << /F1 5 0 R >> /XObject << /Fx0 6 0 R >> >>", {form});
        PdfPage* page = doc.Page();
        ASSERT_NE(nullptr, page);
        PdfPageObjectHolder* holder = c.formMatrix ? static_cast<PdfPageObjectHolder*>(FirstForm(*page)) : page;
        ASSERT_NE(nullptr, holder);
        const std::vector<PdfTextObject*> texts = TextObjects(*holder);
        ASSERT_EQ(1u, texts.size());
        PdfPageText alpha(page, texts[0]);
        EXPECT_TRUE(std::isfinite(alpha.GetRenderedFontSize()));
        EXPECT_TRUE(std::isfinite(alpha.GetFontHeight()));
        // The direction may be undefined here, so the answer is not checked; the call just has to
        // return.
        alpha.IsHorizontal();
        alpha.SetUnderline(true, nullptr, -1);
        // Whether text that shows nothing gets an underline is left open. If there is one, its
        // width must be finite and above zero.
        if (PdfPagePath* line = alpha.GetUnderlineLine()) {
            EXPECT_TRUE(std::isfinite(line->GetLineWidth()));
            EXPECT_GT(line->GetLineWidth(), 0.0f);
        }
        // The size asked for is 12, which the third case cannot reach on a form scaled by 0. The
        // element still has to carry a usable size of its own. It is not attached, so it does not
        // take part in the save.
        std::unique_ptr<PdfPageText> fresh(
            PdfPageText::CreateWithNewObject(page, holder, holder->LoadFontResource("F1"), 12));
        ASSERT_NE(nullptr, fresh);
        EXPECT_TRUE(std::isfinite(fresh->GetFontSize()));
        EXPECT_GT(fresh->GetFontSize(), 0.0f);
        // Saving shows that the odd numbers also leave the file well formed: an infinite or NaN
        // value has no valid notation in PDF.
        const std::string saved = doc.File("degenerate.pdf");
        ASSERT_TRUE(doc.Save(saved));
        EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    }
}
