// Style and geometry edits of a text element: size, scripts, italic, bold, scale, font, the
// decoration lines, splitting and erasing by a rectangle, moving, and text in a flat form.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "content/PdfClipPath.h"
#include "fz/FzPath.h"
#include "ImageTestSupport.h"
#include "OnePageDocument.h"
#include "PdfPageTestSupport.h"
#include "content/PdfForm.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "content/PdfFormObject.h"
#include "content/PdfPathObject.h"
#include "content/PdfTextObject.h"
#include "page/PdfPage.h"
#include "element/PdfPagePath.h"
#include "text/PdfPageText.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"
#include "text/PdfTextStyle.h"

using folvane::PdfMatrix;
using folvane::PdfPage;
using folvane::PdfPageObject;
using folvane::PdfPageObjectHolder;
using folvane::PdfPagePath;
using folvane::PdfPageText;
using folvane::PdfPoint;
using folvane::PdfRect;
using folvane::PdfTextObject;
using folvane::PdfTextStyle;

namespace {

// F1 Helvetica, F2 Courier, F3 Helvetica whose map reads every "A" as U+10FFFD (no font has
// it), F4 Helvetica in WinAnsi, F5 Courier whose map reads "A".."J" as Hebrew letters, F6
// Helvetica whose map reads "A" as "fi" (objects 12, 13); the objects of `extra` follow from 14.
std::vector<std::string> FontObjects(const std::vector<std::string>& extra)
{
    // The one bfchar entry gives code 41 as a UTF-16 surrogate pair: DBFF is 3FF above D800 and
    // DFFD is 3FD above DC00, so the value is 10000 + 3FF x 400 + 3FD = 10FFFD in hex.
    const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /M def "
                             "/CMapType 2 def 1 begincodespacerange <00> <FF> endcodespacerange 1 beginbfchar "
                             "<41> <DBFFDFFD> endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
    // A bfrange counts up from its target: code 41 gives U+05D0, 42 gives U+05D1, and so on to 4A,
    // which gives U+05D9. The ten letters of kTen's string are thus ten Hebrew letters in a row.
    const std::string hebrew = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /H def "
                               "/CMapType 2 def 1 begincodespacerange <00> <FF> endcodespacerange 1 beginbfrange "
                               "<41> <4A> <05D0> endbfrange endcmap CMapName currentdict /CMap defineresource pop end end";
    // The target holds two UTF-16 units, 0066 and 0069, so a single character code carries two
    // code points. This is what lets a test tell the number of characters from the number of
    // letters.
    const std::string ligature = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /L def "
                                 "/CMapType 2 def 1 begincodespacerange <00> <FF> endcodespacerange 1 beginbfchar "
                                 "<41> <00660069> endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
    // The position in this list fixes the object number, since the first entry is object 5 in the
    // page's font resources. The /ToUnicode references 8, 11 and 13 and the numbers in TextPage's
    // resources rely on it, so a new entry in the middle would shift them all; add new objects at
    // the end and let the first `extra` number move with them.
    std::vector<std::string> objects = {
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 8 0 R >>",
        "<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /ToUnicode 11 0 R >>",
        "<< /Length " + std::to_string(hebrew.size()) + " >>\nstream\n" + hebrew + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 13 0 R >>",
        "<< /Length " + std::to_string(ligature.size()) + " >>\nstream\n" + ligature + "\nendstream",
    };
    objects.insert(objects.end(), extra.begin(), extra.end());
    return objects;
}

// A one-page document whose content stream is the test's own string and whose resources name the
// six fonts. Tests reach the text through Texts() and Run(), edit it, then look at the objects or
// at what Content() writes.
class TextPage : public pagetest::OnePageDocument {
public:
    // `xobjects` is put into the resource dictionary as it stands, so it has to be a whole key
    // with its value, such as "/XObject << /Fx0 14 0 R >>", where 14 is the first object of
    // `extra`.
    explicit TextPage(const std::string& content, const std::vector<std::string>& extra = {},
                      const std::string& xobjects = "")
        : OnePageDocument("text.pdf", "/MediaBox [0 0 612 792]", content,
                          "<< /Font << /F1 5 0 R /F2 6 0 R /F3 7 0 R /F4 9 0 R /F5 10 0 R /F6 12 0 R >> " + xobjects + " >>",
                          FontObjects(extra))
    {
    }

    // The text objects of the holder (the page when none is given), in content order.
    std::vector<PdfTextObject*> Texts(const PdfPageObjectHolder* holder = nullptr) const
    {
        if (!holder)
            holder = Page();
        std::vector<PdfTextObject*> texts;
        // Other kinds of object are skipped, so an index into the result counts text objects and
        // not page objects. Null entries are stepped over before AsText() is asked.
        for (auto it = holder->Begin(); it != holder->End(); ++it) {
            if (*it && (*it)->AsText())
                texts.push_back((*it)->AsText());
        }
        return texts;
    }

    // Wraps the text object at this index in a new element. The list is built afresh on each call,
    // so an edit that adds or removes text objects changes what an index means. at() throws for an
    // index out of range, a negative one included, as the cast makes it huge.
    std::unique_ptr<PdfPageText> Run(int index) const
    {
        return std::make_unique<PdfPageText>(Page(), Texts().at(static_cast<size_t>(index)));
    }

    // The operators the holder would write now.
    static std::string Content(const PdfPageObjectHolder& holder)
    {
        std::ostringstream out;
        holder.WriteObjects(out);
        return out.str();
    }
};

std::string Lower(std::string s)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char above 0x7F may have.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

::testing::AssertionResult AllFinite(const std::string& content)
{
    // Lower case finds "NaN", "nan", "Inf" and "INF" alike. The search runs over the whole
    // content, so a shown string or a resource name with these letters in it would fail too;
    // choose test text without them.
    const std::string lower = Lower(content);
    if (lower.find("nan") == std::string::npos && lower.find("inf") == std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "a number that is not finite reached the content:\n" << content;
}

std::string Text(const PdfPageText& run)
{
    std::string text;
    const PdfTextObject* object = run.GetTextObject();
    if (!object)
        return text;
    for (const folvane::PdfTextChar& c : object->GetChars()) {
        for (int32_t u : c.unicode)
            text += u < 0x80 ? static_cast<char>(u) : '?';
    }
    return text;
}

void ExpectMatrix(const PdfMatrix& expected, const PdfMatrix& actual, float tolerance)
{
    EXPECT_NEAR(expected.a, actual.a, tolerance);
    EXPECT_NEAR(expected.b, actual.b, tolerance);
    EXPECT_NEAR(expected.c, actual.c, tolerance);
    EXPECT_NEAR(expected.d, actual.d, tolerance);
    EXPECT_NEAR(expected.e, actual.e, tolerance);
    EXPECT_NEAR(expected.f, actual.f, tolerance);
}

// Ten Courier characters of 12 units each from x 100, baseline 700.
const char* const kTen = "BT /F2 20 Tf 100 700 Td (ABCDEFGHIJ) Tj ET";

} // namespace

// The shown size is the Tf size times what the matrix scales by, so the same 12 units can be
// reached by different Tf values. The test fixes which one is written and makes sure that a zero
// size or a zero matrix, where a ratio of sizes has no value, leaves finite numbers.
TEST(PdfPageTextEditTest, FontSizeIsShownAtTheAskedSizeAndNothingWrittenIsNaN)
{
    struct Case {
        const char* name;
        const char* content;
        float wantedTf;
        bool shownIsAsked; // false where the matrices cannot show any size
    };
    // The first case goes from -10 to -12, since the sign of Tf turns the glyphs over. In the
    // second, 1 Tf under a scale of 10 ends as 12 Tf shown at 12, so the scale has left the
    // matrix. The third starts from a size of nothing. In the last, Tf is set to 12, but a matrix
    // of zeros shows nothing at any size.
    const Case cases[] = {
        {"negative Tf keeps its sign", "BT /F1 -10 Tf 100 700 Td (Hello) Tj ET", -12, true},
        {"unit Tf under a scaled Tm", "BT /F1 1 Tf 10 0 0 10 100 700 Tm (Hello) Tj ET", 12, true},
        {"Tf 0", "BT /F1 0 Tf 100 700 Td (Hello) Tj ET", 12, true},
        {"Tm 0 0 0 0", "BT /F1 10 Tf 0 0 0 0 100 700 Tm (Hello) Tj ET", 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextPage doc(c.content);
        ASSERT_NE(nullptr, doc.Page());
        std::unique_ptr<PdfPageText> run = doc.Run(0);
        run->SetFontSize(12);
        EXPECT_FLOAT_EQ(c.wantedTf, run->GetFontSize());
        if (c.shownIsAsked) {
            EXPECT_NEAR(12, run->GetRenderedFontSize(), 1e-3);
        }
        const PdfMatrix tm = run->GetTextObject()->GetTextState().GetTextMatrix();
        // Dividing by a size or a scale of zero would show up here as an infinite or NaN entry,
        // even where the size getters look right.
        for (float v : {tm.a, tm.b, tm.c, tm.d, tm.e, tm.f})
            EXPECT_TRUE(std::isfinite(v));
        EXPECT_TRUE(doc.Page()->IsModified());
        EXPECT_TRUE(AllFinite(TextPage::Content(*doc.Page())));
    }

    // Tc counts in text space: when the Tm scale moves into Tf it keeps its width on the page
    // (5 units here), while the glyphs grow with the size.
    TextPage doc("BT /F1 1 Tf 10 0 0 10 100 700 Tm 0.5 Tc (Hello) Tj ET");
    ASSERT_NE(nullptr, doc.Page());
    std::unique_ptr<PdfPageText> run = doc.Run(0);
    // The distance between two left edges is one advance: the glyph width plus the spacing. For
    // "H", 0.722 em in Helvetica, it is 0.722 x 10 + 0.5 x 10 = 12.22 at first.
    const float before = run->GetCharBox(1).x0 - run->GetCharBox(0).x0;
    run->SetFontSize(20);
    // Without the spacing the glyph part is 7.22, which doubles from size 10 to 20, giving 14.44 +
    // 5 = 19.44. A Tc left at 0.5 once the matrix scale is gone would give 14.94.
    EXPECT_NEAR((before - 5) * 2 + 5, run->GetCharBox(1).x0 - run->GetCharBox(0).x0, 0.01);
}

// Going straight from one script to the other must first undo the earlier one. Otherwise the size
// would be halved twice, to 5, and the two offsets would add up.
TEST(PdfPageTextEditTest, SubscriptThenSuperscriptHalvesOnceAndStandsAboveTheBaseline)
{
    TextPage doc("BT /F1 20 Tf 100 700 Td (Hello) Tj ET");
    ASSERT_NE(nullptr, doc.Page());
    std::unique_ptr<PdfPageText> run = doc.Run(0);
    // Origin and height are read before the first edit, because both offsets below are shares of
    // the height of the full-size text and not of the halved one.
    const PdfPoint start = run->GetOrigin();
    const float height = run->GetFontHeight();
    ASSERT_GT(height, 0);

    run->SetSubscript(true);
    EXPECT_TRUE(run->IsSubscript());
    EXPECT_FLOAT_EQ(10, run->GetFontSize());
    EXPECT_NEAR(start.y - 0.1f * height, run->GetOrigin().y, 1e-3);

    run->SetSuperscript(true);
    EXPECT_TRUE(run->IsSuperscript());
    EXPECT_FALSE(run->IsSubscript());
    EXPECT_FLOAT_EQ(10, run->GetFontSize());
    EXPECT_NEAR(start.x, run->GetOrigin().x, 1e-3);
    // The offset counts from the baseline the text had at the start. If the superscript were put
    // on top of the subscript's drop, the text would stand at 0.4 - 0.1 = 0.3 of the height
    // instead.
    EXPECT_NEAR(start.y + 0.4f * height, run->GetOrigin().y, 1e-3);

    // Asking again changes nothing.
    run->SetSuperscript(true);
    // A second halving would give 5 here.
    EXPECT_FLOAT_EQ(10, run->GetFontSize());
}

// The script offset depends on the height, and a size change alters the height. An offset worked
// out again when the script goes off would therefore miss the first baseline, so the element has
// to remember the distance it moved.
TEST(PdfPageTextEditTest, ScriptOffMovesBackByTheStoredOffsetAfterASizeChange)
{
    for (bool superscript : {false, true}) {
        SCOPED_TRACE(superscript ? "superscript" : "subscript");
        TextPage doc("BT /F1 20 Tf 100 700 Td (Hello) Tj ET");
        ASSERT_NE(nullptr, doc.Page());
        std::unique_ptr<PdfPageText> run = doc.Run(0);
        const PdfPoint start = run->GetOrigin();
        // One body serves both scripts; `superscript` picks the setter.
        auto set = [&](bool on) { superscript ? run->SetSuperscript(on) : run->SetSubscript(on); };
        set(true);
        // If the script had not moved the text at all, the check that it comes back would pass
        // without testing anything.
        ASSERT_NE(start.y, run->GetOrigin().y);
        // A new height now: going back must still use what the text moved by.
        run->SetFontSize(30);
        set(false);
        EXPECT_FALSE(run->IsSuperscript());
        EXPECT_FALSE(run->IsSubscript());
        EXPECT_NEAR(start.y, run->GetOrigin().y, 1e-3);
        // The size of 30 was set while the script was on, so it is the halved size. Turning the
        // script off doubles it to 60 and does not go back to the 20 of the start.
        EXPECT_NEAR(60, run->GetFontSize(), 1e-3);
    }
}

TEST(PdfPageTextEditTest, ItalicShearsTheTextMatrixAndComesBack)
{
    // The matrix turns, skews and scales unevenly, so a shear multiplied on the wrong side gives
    // other numbers. A plain scale such as 10 0 0 10 would hide that mistake.
    TextPage doc("BT /F1 20 Tf 2 0.5 -0.25 1.5 100 700 Tm (Hello) Tj ET");
    ASSERT_NE(nullptr, doc.Page());
    std::unique_ptr<PdfPageText> run = doc.Run(0);
    const PdfMatrix before = run->GetTextObject()->GetTextState().GetTextMatrix();

    run->SetItalic(true);
    EXPECT_TRUE(run->IsItalic());
    // [1 0 s 1 0 0] x Tm: the shear applies first, in text space.
    const float s = 0.3249197f;
    // The shear s is the tangent of 18 degrees. With these numbers c becomes 0.3249 x 2 - 0.25 =
    // 0.3998 and d becomes 0.3249 x 0.5 + 1.5 = 1.6625, while a, b and the origin stay. Multiplied
    // on the other side, the shear would change a to 2.1625.
    const PdfMatrix sheared{before.a, before.b, s * before.a + before.c, s * before.b + before.d, before.e, before.f};
    ExpectMatrix(sheared, run->GetTextObject()->GetTextState().GetTextMatrix(), 1e-5f);
    run->SetItalic(true);
    // Asking for italic again must not shear again, which would take c on to 1.0497.
    ExpectMatrix(sheared, run->GetTextObject()->GetTextState().GetTextMatrix(), 1e-5f);

    run->SetItalic(false);
    EXPECT_FALSE(run->IsItalic());
    // The tolerance is wider than above because the shear and its removal both round.
    ExpectMatrix(before, run->GetTextObject()->GetTextState().GetTextMatrix(), 1e-4f);
}

// Bold is made by drawing filled text as fill then stroke, render mode 2, with a line width that
// goes with the size. The cases fix which text is changed, how wide the stroke is and where its
// colour comes from.
TEST(PdfPageTextEditTest, BoldStrokesOnlyFilledTextWithItsOwnColour)
{
    struct Case {
        const char* name;
        const char* content;
        bool on;
        int mode;
        bool flag;
        float width;
    };
    // The width 0.6 is 0.03 x 20, the Tf size, and it stays 0.6 under a cm that doubles the scale.
    // With Tf 0 there is no size to take a share of, and 1 is used. Stroke-only text keeps mode 1
    // and the width of 1 that PDF starts with. The last case goes the other way: mode 2 with 3 w
    // becomes mode 0 with width 0.
    const Case cases[] = {
        {"stroke-only text stays", "BT 1 Tr /F1 20 Tf 100 700 Td (Hello) Tj ET", true, 1, false, 1.0f},
        {"filled text gets a stroke", "BT 0 Tr /F1 20 Tf 100 700 Td (Hello) Tj ET", true, 2, true, 0.6f},
        {"under a cm the stroke is thinner", "2 0 0 2 0 0 cm BT /F1 20 Tf 50 350 Td (Hello) Tj ET", true, 2, true, 0.6f},
        {"no shown size", "BT /F1 0 Tf 100 700 Td (Hello) Tj ET", true, 2, true, 1.0f},
        {"bold text drawn fill-then-stroke comes off", "BT 2 Tr 3 w /F1 20 Tf 100 700 Td (Hello) Tj ET", false, 0,
         false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The operator k sets the fill colour and leaves the stroke colour at its default black.
        // Finding these four numbers on the stroke side below therefore proves that they were
        // taken over from the fill.
        TextPage doc(std::string("0.1 0.2 0.3 0.4 k ") + c.content);
        ASSERT_NE(nullptr, doc.Page());
        std::unique_ptr<PdfPageText> run = doc.Run(0);
        run->SetBold(c.on);
        PdfTextObject* text = run->GetTextObject();
        EXPECT_EQ(c.mode, text->GetTextState().GetRenderMode());
        EXPECT_EQ(c.flag, run->IsBold());
        EXPECT_NEAR(c.width, text->GetStrokeState().GetLineWidth(), 1e-4);
        // The other cases end with no new stroke, so there is no stroke colour to compare for
        // them.
        if (c.mode == 2) {
            // The pointers are asserted first, because EXPECT_STREQ and the dereference below need
            // something to read.
            ASSERT_NE(nullptr, text->GetColorState().GetStrokeColorSpace());
            EXPECT_STREQ("DeviceCMYK", text->GetColorState().GetStrokeColorSpace());
            ASSERT_NE(nullptr, text->GetColorState().GetStrokeColor());
            EXPECT_EQ(std::vector<float>({0.1f, 0.2f, 0.3f, 0.4f}), *text->GetColorState().GetStrokeColor());
            // The mode must reach the written operators too, not just the text state.
            EXPECT_NE(std::string::npos, TextPage::Content(*doc.Page()).find("2 Tr"));
        }
    }

    // On, then off again: back to plain fill.
    TextPage doc("BT /F1 20 Tf 100 700 Td (Hello) Tj ET");
    ASSERT_NE(nullptr, doc.Page());
    std::unique_ptr<PdfPageText> run = doc.Run(0);
    run->SetBold(true);
    run->SetBold(false);
    EXPECT_FALSE(run->IsBold());
    EXPECT_EQ(0, run->GetTextObject()->GetTextState().GetRenderMode());
    // Turning bold off sets the width to 0; it does not bring back the default of 1 that the text
    // had before.
    EXPECT_EQ(0, run->GetTextObject()->GetStrokeState().GetLineWidth());
}

// The factor replaces the size of the present scale, with 1 for full width, and does not multiply
// it. A negative scale mirrors the text, and that sign is kept.
TEST(PdfPageTextEditTest, HorizontalScaleZeroIsFullWidthAndTheSignStays)
{
    struct Case {
        const char* tz;
        float factor;
        float wanted;
    };
    // With -50 Tz and 0.8 the result is -0.8; multiplying would have given -0.4. A factor of 0
    // stands for full width, so it gives 1, or -1 where the text was mirrored.
    const Case cases[] = {
        {"100 Tz", 0, 1}, {"100 Tz", 1.5f, 1.5f}, {"-50 Tz", 0.8f, -0.8f}, {"-50 Tz", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tz) + " x " + std::to_string(c.factor));
        TextPage doc(std::string("BT ") + c.tz + " /F1 20 Tf 100 700 Td (Hello) Tj ET");
        ASSERT_NE(nullptr, doc.Page());
        std::unique_ptr<PdfPageText> run = doc.Run(0);
        // The sign is dropped because box widths are positive for mirrored text as well.
        const float old = std::fabs(run->GetTextObject()->GetTextState().GetHorizontalScale());
        const float before = run->GetBBox().x1 - run->GetBBox().x0;
        run->SetHorizontalScale(c.factor);
        EXPECT_FLOAT_EQ(c.wanted, run->GetTextObject()->GetTextState().GetHorizontalScale());
        // The boxes follow the new width.
        const float after = run->GetBBox().x1 - run->GetBBox().x0;
        // From a scale of 0.5 to 0.8 the box grows by 0.8 / 0.5 = 1.6 times, which shows that the
        // layout was redone after the scale was set.
        EXPECT_NEAR(before * std::fabs(c.wanted) / old, after, 0.05);
    }
}

// SetFontName first tries the font that the page number and resource key point to. If that one
// cannot show all the characters, it looks for a font by name, and if that fails too it returns
// false and must leave the element as it was.
TEST(PdfPageTextEditTest, FontNameComesByKeyThenByNameElseNothingChanges)
{
    // The four runs stand in the order Run() counts them: 0 has plain letters with a TJ number, 1
    // has the accented letter written as octal 351, which is E9 in WinAnsi, 2 has the character
    // that no font can show, and 3 has the ligature.
    TextPage doc("BT /F1 20 Tf 100 700 Td [(He) -250 (llo)] TJ ET "
                 "BT /F4 20 Tf 100 600 Td (\351t\351) Tj ET "
                 "BT /F3 20 Tf 100 500 Td [(A) -120 (A)] TJ ET "
                 "BT /F6 20 Tf 100 400 Td (AB) Tj ET");
    ASSERT_NE(nullptr, doc.Page());
    PdfPage* page = doc.Page();
    // The page number is the low 32 bits of the object id; the upper bits are masked off before
    // the narrowing cast.
    const int pageNumber = static_cast<int>(page->GetObjectId() & 0xFFFFFFFFu);

    {
        SCOPED_TRACE("the keyed font shows every character");
        std::unique_ptr<PdfPageText> run = doc.Run(0);
        // F2 is Courier and not Arial, so getting F2 shows that the key goes before the name.
        EXPECT_TRUE(run->SetFontName("Arial", pageNumber, "F2"));
        EXPECT_EQ("F2", run->GetFontResourceName());
        EXPECT_EQ("Hello", Text(*run));
        // The -250 was a gap meant for the widths of the old font, so the change of font sets the
        // adjustments to 0.
        for (const folvane::PdfTextChar& c : run->GetTextObject()->GetChars())
            EXPECT_EQ(0, c.adjustment);
        // Courier: every character is 12 units wide.
        EXPECT_NEAR(12, run->GetCharBox(1).x1 - run->GetCharBox(1).x0, 0.01);
    }
    {
        SCOPED_TRACE("the keyed font lacks the character: by name");
        std::unique_ptr<PdfPageText> run = doc.Run(1);
        const std::string before = run->GetFontResourceName();
        // F2 has no /Encoding, and the built-in encoding of Courier has no code for the accented
        // letter. The key is therefore passed over and the name decides.
        EXPECT_TRUE(run->SetFontName("Arial", pageNumber, "F2"));
        // The resource name is neither the old one nor the keyed one, so the run now uses a third
        // font.
        EXPECT_NE(before, run->GetFontResourceName());
        EXPECT_NE("F2", run->GetFontResourceName());
        ASSERT_EQ(3, run->GetCharCount());
        EXPECT_EQ((std::vector<int32_t>{0xE9, 't', 0xE9}), run->GetCodePoints(0, 2));
    }
    {
        SCOPED_TRACE("a ligature keeps both its letters");
        std::unique_ptr<PdfPageText> run = doc.Run(3);
        // Two characters hold three letters: "A" reads as "fi" through the map, and "B", which the
        // map does not list, reads as itself.
        ASSERT_EQ(2, run->GetCharCount());
        ASSERT_EQ((std::vector<int32_t>{'f', 'i'}), run->GetTextObject()->GetChars()[0].unicode);
        EXPECT_TRUE(run->SetFontName("Arial", pageNumber, "F2"));
        EXPECT_EQ("F2", run->GetFontResourceName());
        // The range ends at the last character, whatever the count is now, as the new font may
        // need one character for "f" and another for "i". What has to stay the same is the run of
        // code points.
        EXPECT_EQ((std::vector<int32_t>{'f', 'i', 'B'}), run->GetCodePoints(0, run->GetCharCount() - 1));
    }
    {
        SCOPED_TRACE("no font shows it: unchanged");
        std::unique_ptr<PdfPageText> run = doc.Run(2);
        // This has to be a copy. The list fetched after the call is a reference to the object's
        // own characters, and comparing that with itself would prove nothing.
        const std::vector<folvane::PdfTextChar> before = run->GetTextObject()->GetChars();
        ASSERT_EQ(2u, before.size());
        // Makes sure the map was read; if the character were a plain "A", Courier could show it
        // and nothing would be refused.
        ASSERT_EQ((std::vector<int32_t>{0x10FFFD}), before[0].unicode);
        // The blocks above have already changed this page, so the flag is cleared to show what
        // this one call does.
        page->SetModified(false);
        EXPECT_FALSE(run->SetFontName("Liberation Serif", pageNumber, "F2"));
        EXPECT_EQ("F3", run->GetFontResourceName());
        const std::vector<folvane::PdfTextChar>& after = run->GetTextObject()->GetChars();
        ASSERT_EQ(before.size(), after.size());
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(before[i].code, after[i].code);
            EXPECT_EQ(before[i].adjustment, after[i].adjustment);
        }
        // The TJ number belongs to the character before it, so it sits on index 0.
        EXPECT_EQ(-120, after[0].adjustment);
        EXPECT_FALSE(page->IsModified());
    }
}

TEST(PdfPageTextEditTest, DecorationLinesStandAfterTheTextInTheTextColour)
{
    // The path drawn after the text serves as a mark: its index shows where the decoration lines
    // were put in and that they were taken out again.
    TextPage doc("BT /F1 20 Tf 100 700 Td (Hello) Tj ET 0 0 m 10 10 l S");
    ASSERT_NE(nullptr, doc.Page());
    PdfPage* page = doc.Page();
    std::unique_ptr<PdfPageText> run = doc.Run(0);
    PdfTextObject* text = run->GetTextObject();
    PdfPageObject* after = page->GetObject(page->IndexOfObject(text) + 1);
    ASSERT_NE(nullptr, after);
    // The colour is set before the lines exist, so they must pick it up when they are made. The
    // change to red further down tests lines that are already there.
    run->SetColorRGB(0, 0, 1);

    // With no text line and -1 for the next element, the underline ends at the right edge of its
    // own element.
    run->SetUnderline(true, nullptr, -1);
    run->SetStrikeOut(true, nullptr, -1);
    ASSERT_NE(nullptr, run->GetUnderlineLine());
    ASSERT_NE(nullptr, run->GetStrikeOutLine());
    const int at = page->IndexOfObject(text);
    // The underline was added first but comes second: a new line goes directly behind the text and
    // pushes the earlier one back. The order is text, strike-through, underline, then the path
    // that was there before.
    EXPECT_EQ(at + 1, page->IndexOfObject(run->GetStrikeOutLine()->GetPageObject()));
    EXPECT_EQ(at + 2, page->IndexOfObject(run->GetUnderlineLine()->GetPageObject()));
    EXPECT_EQ(at + 3, page->IndexOfObject(after));
    for (PdfPagePath* line : {run->GetUnderlineLine(), run->GetStrikeOutLine()}) {
        EXPECT_TRUE(line->IsStroked());
        // Starting at -1 makes the checks fail if the getter writes nothing.
        float r = -1, g = -1, b = -1;
        line->GetStrokeColorRGB(&r, &g, &b);
        EXPECT_NEAR(0, r, 1e-3);
        EXPECT_NEAR(1, b, 1e-3);
        EXPECT_GT(line->GetLineWidth(), 0);
    }
    // The underline lies below the text, the strike-through across it.
    const PdfRect box = run->GetBBox();
    PdfPoint s, e;
    ASSERT_TRUE(run->GetUnderlineLine()->GetHorizontalSegment(&s, &e));
    // The y axis points up, so a line below the text has a smaller y than the bottom of the box.
    EXPECT_LT(s.y, box.y0);
    EXPECT_NEAR(box.x0, s.x, 0.01);
    EXPECT_NEAR(box.x1, e.x, 0.01);
    ASSERT_TRUE(run->GetStrikeOutLine()->GetHorizontalSegment(&s, &e));
    EXPECT_GT(s.y, box.y0);
    EXPECT_LT(s.y, box.y1);

    // A new colour reaches the lines.
    run->SetColorRGB(1, 0, 0);
    float r = 0, g = 0, b = 0;
    run->GetUnderlineLine()->GetStrokeColorRGB(&r, &g, &b);
    EXPECT_NEAR(1, r, 1e-3);
    EXPECT_NEAR(0, b, 1e-3);

    // Off: the path leaves the content.
    const int count = page->GetObjectCount();
    run->SetUnderline(false, nullptr, -1);
    EXPECT_EQ(nullptr, run->GetUnderlineLine());
    EXPECT_FALSE(run->IsUnderline());
    EXPECT_EQ(count - 1, page->GetObjectCount());
    // With the underline gone the order is text at `at`, strike-through at `at` + 1 and the old
    // path at `at` + 2, so the strike-through was left in place.
    EXPECT_EQ(at + 2, page->IndexOfObject(after));
}

// When several elements of a line are underlined together, the line has to cross the gaps between
// them. Here "Hello" ends near 145.6, as its widths add up to 2.278 em x 20, and its underline has
// to go on to 200, where "World" starts.
TEST(PdfPageTextEditTest, UnderlinesOfOneRangeRunOnToTheNextElementOfTheLine)
{
    TextPage doc("BT /F1 20 Tf 100 700 Td (Hello) Tj ET BT /F1 20 Tf 200 700 Td (World) Tj ET");
    ASSERT_NE(nullptr, doc.Page());
    folvane::PdfTextLine line;
    // release() gives up the unique_ptr's hold, so from here on nothing in the test deletes the
    // elements; they are reached again through GetRun().
    line.AppendRun(doc.Run(0).release());
    line.AppendRun(doc.Run(1).release());
    line.UpdateBBox();
    PdfPageText* first = line.GetRun(0);
    PdfPageText* second = line.GetRun(1);
    // The last argument is the index in the line of the element to run on to. The second element
    // has none after it and passes -1, so its underline stops at its own right edge.
    first->SetUnderline(true, &line, 1);
    second->SetUnderline(true, &line, -1);
    PdfPoint s, e;
    ASSERT_TRUE(first->GetUnderlineLine()->GetHorizontalSegment(&s, &e));
    EXPECT_NEAR(first->GetBBox().x0, s.x, 0.01);
    EXPECT_NEAR(second->GetBBox().x0, e.x, 0.01);
    ASSERT_TRUE(second->GetUnderlineLine()->GetHorizontalSegment(&s, &e));
    EXPECT_NEAR(second->GetBBox().x1, e.x, 0.01);
}

// A split leaves the text before the cut in the element and returns the part inside the rectangle.
// When text is left on both sides, what follows comes back through `rest`. If nothing is inside
// the rectangle, or the text is turned or laid out right to left, the answer is null and nothing
// may change.
TEST(PdfPageTextEditTest, SplitOutRectLeavesEachPartWhereItStoodOrRefuses)
{
    struct Case {
        const char* name;
        const char* content;
        bool typed; // made by the editor: Hebrew is then laid out right to left
        PdfRect rect;
        const char* element;
        const char* answer; // null: refused
        const char* rest;   // null: none
        int answerFrom;     // the original index of each part's first character
        int elementFrom;
    };
    // This matrix turns the text by 90 degrees, so the baseline runs up the page. The rectangle of
    // that case does cover glyphs, yet the split is refused.
    const char* const turned = "BT /F2 20 Tf 0 1 -1 0 300 300 Tm (ABCDEFGHIJ) Tj ET";
    const char* const hebrew = "BT /F5 20 Tf 100 700 Td (ABCDEFGHIJ) Tj ET";
    // Slanted boxes reach into their neighbours' advance.
    const char* const slanted = "BT /F2 20 Tf 1 0 0.3249197 1 100 700 Tm (ABCDEFGHIJ) Tj ET";
    const char* const clipped = "q 0 0 300 800 re W n BT /F2 20 Tf 100 700 Td (ABCDEFGHIJ) Tj ET Q";
    // Character i covers 100 + 12i to 112 + 12i. For 137 to 171, "C" ends at 136 and "G" starts at
    // 172, so just D, E and F are met, and D and F are taken although one unit of each lies
    // outside. A rectangle that starts at 220, where "J" ends, shares an edge but no area and
    // takes nothing. If all is taken, the element stays on the page with no characters.
    const Case cases[] = {
        {"middle", kTen, false, PdfRect{137, 695, 171, 705}, "ABC", "DEF", "GHIJ", 3, 0},
        {"start", kTen, false, PdfRect{90, 695, 135, 705}, "DEFGHIJ", "ABC", nullptr, 0, 3},
        {"end", kTen, false, PdfRect{173, 695, 300, 705}, "ABCDEF", "GHIJ", nullptr, 6, 0},
        {"whole", kTen, false, PdfRect{90, 695, 300, 705}, "", "ABCDEFGHIJ", nullptr, 0, 0},
        {"slanted middle", slanted, false, PdfRect{145, 695, 165, 705}, "ABC", "DEF", "GHIJ", 3, 0},
        {"clipped start", clipped, false, PdfRect{90, 695, 135, 705}, "DEFGHIJ", "ABC", nullptr, 0, 3},
        {"turned a quarter", turned, false, PdfRect{250, 300, 350, 500}, "ABCDEFGHIJ", nullptr, nullptr, 0, 0},
        {"rect beside the text", kTen, false, PdfRect{400, 695, 500, 705}, "ABCDEFGHIJ", nullptr, nullptr, 0, 0},
        {"rect touching an edge", kTen, false, PdfRect{220, 695, 260, 705}, "ABCDEFGHIJ", nullptr, nullptr, 0, 0},
        {"typed right to left", hebrew, true, PdfRect{137, 695, 171, 705}, "??????????", nullptr, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextPage doc(c.content);
        ASSERT_NE(nullptr, doc.Page());
        PdfPage* page = doc.Page();
        std::unique_ptr<PdfPageText> run = doc.Run(0);
        if (c.typed) {
            run->GetTextObject()->SetMadeByEditing(true);
            // The layout has to be redone after the flag is set, as it is the flag that makes the
            // Hebrew run right to left. The assertion after it keeps the case from passing for
            // another reason.
            run->GetTextObject()->UpdateLayout(1.0f);
            ASSERT_TRUE(run->GetTextObject()->IsLaidOutRightToLeft());
        }
        const bool clip = run->GetTextObject()->GetClipPath().HasPaths();
        const int count = page->GetObjectCount();
        PdfPageText* restOut = nullptr;
        // Both parts come back as raw pointers that the caller has to delete. They are wrapped at
        // once, so that a failed ASSERT, which leaves the function early, does not leak them.
        std::unique_ptr<PdfPageText> answer(run->SplitOutRect(c.rect, &restOut));
        std::unique_ptr<PdfPageText> rest(restOut);
        EXPECT_EQ(c.element, Text(*run));
        if (!c.answer) {
            // A refusal leaves no trace: no parts, no new objects, and the text checked above is
            // still whole.
            EXPECT_EQ(nullptr, answer);
            EXPECT_EQ(nullptr, rest);
            EXPECT_EQ(count, page->GetObjectCount());
            continue;
        }
        ASSERT_NE(nullptr, answer);
        EXPECT_EQ(c.answer, Text(*answer));
        // Every part starts where the pen stood before its first character (Courier: 12 units
        // a character from x 100), still under the clip it had.
        auto expectInPlace = [clip](const PdfPageText& part, int from) {
            // For the part that starts with "D", index 3, the origin has to be 100 + 36 = 136. A
            // part that kept the origin of the whole run would be drawn at 100, over the letters
            // before it.
            EXPECT_NEAR(100 + 12 * from, part.GetOrigin().x, 0.01);
            EXPECT_NEAR(700, part.GetOrigin().y, 0.01);
            EXPECT_EQ(clip, part.GetTextObject()->GetClipPath().HasPaths());
        };
        expectInPlace(*answer, c.answerFrom);
        expectInPlace(*run, c.elementFrom);
        const int at = page->IndexOfObject(run->GetTextObject());
        if (c.rest) {
            ASSERT_NE(nullptr, rest);
            EXPECT_EQ(c.rest, Text(*rest));
            // In the cases that have a rest it starts with "G", index 6 at x 172. A new case with
            // a rest that starts elsewhere would need a field of its own for this.
            expectInPlace(*rest, 6);
            // The element, the part after the cut, then the part inside.
            EXPECT_EQ(at + 1, page->IndexOfObject(rest->GetTextObject()));
            EXPECT_EQ(at + 2, page->IndexOfObject(answer->GetTextObject()));
        } else {
            EXPECT_EQ(nullptr, rest);
            EXPECT_EQ(at + 1, page->IndexOfObject(answer->GetTextObject()));
        }
        EXPECT_TRUE(page->IsModified());
    }
}

// Characters that follow each other in the string need not do so on the page. Erasing goes by
// position, so it may take several separate ranges of one string, and what stays must not move to
// close the gaps.
TEST(PdfPageTextEditTest, EraseInRectTakesEveryCoveredRangeAndRelaysTheUnderline)
{
    // The TJ numbers draw "X" left of "AB", then go on with "CD" right of "AB".
    TextPage doc("BT /F2 20 Tf 100 700 Td [(AB) 3000 (X) -3000 (CD)] TJ ET");
    ASSERT_NE(nullptr, doc.Page());
    PdfPage* page = doc.Page();
    std::unique_ptr<PdfPageText> run = doc.Run(0);
    ASSERT_EQ("ABXCD", Text(*run));
    // A TJ number moves the pen left by a thousandth of the font size for each unit: "AB" ends at
    // 124, and 3000 / 1000 x 20 = 60 takes it back to 64. "X" covers 64 to 76, and -3000 then
    // moves the pen right to 136, so "CD" covers 136 to 160.
    const PdfRect x = run->GetCharBox(2);
    ASSERT_NEAR(64, x.x0, 0.01);
    run->SetUnderline(true, nullptr, -1);

    // A quarter of the height covers nothing.
    const PdfRect a = run->GetCharBox(0);
    const float quarter = (a.y1 - a.y0) * 0.25f;
    // This rectangle covers the full width of "AB" and "CD" but just the lowest quarter of their
    // height, so the overlap in both directions counts.
    EXPECT_FALSE(run->EraseInRect(PdfRect{99, a.y0, 160, a.y0 + quarter}));
    EXPECT_EQ("ABXCD", Text(*run));

    // The underline has already marked the page as changed, so the flag is cleared for the erase
    // to set it.
    page->SetModified(false);
    // The rectangle from 99 to 160 holds "AB" and "CD", which are indices 0 to 1 and 3 to 4. "X"
    // lies between them in the string but to their left on the page, so it stays.
    EXPECT_TRUE(run->EraseInRect(PdfRect{99, a.y0 - 1, 160, a.y1 + 1}));
    EXPECT_EQ("X", Text(*run));
    // "X" is now the first character, but it must still stand at 64 and not at the 100 where the
    // string used to start.
    EXPECT_NEAR(x.x0, run->GetCharBox(0).x0, 0.01);
    EXPECT_TRUE(page->IsModified());
    PdfPoint s, e;
    ASSERT_TRUE(run->GetUnderlineLine()->GetHorizontalSegment(&s, &e));
    // The underline shrinks to the 64 to 76 of the one character left.
    EXPECT_NEAR(x.x0, s.x, 0.01);
    EXPECT_NEAR(x.x1, e.x, 0.01);
}

// The form's matrix is all zeros, so it has no inverse and a point on the page cannot be turned
// into a point in the form. Moves have to be refused, while edits that need a scale must still
// come up with a usable number.
TEST(PdfPageTextEditTest, TextInAFlatFormIsNeverMovedAndGetsFiniteWidths)
{
    const std::string form = "BT /F1 20 Tf 10 10 Td (Flat) Tj ET";
    // The form is the first extra object and so has number 14. It needs its own /Resources, with
    // the same Helvetica object 5 that the page uses.
    TextPage doc("/Fx0 Do",
                 {"<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Matrix [0 0 0 0 0 0] "
                  "/Resources << /Font << /F1 5 0 R >> >> /Length " +
                  std::to_string(form.size()) + " >>\nstream\n" + form + "\nendstream"},
                 "/XObject << /Fx0 14 0 R >>");
    ASSERT_NE(nullptr, doc.Page());
    ASSERT_GT(doc.Page()->GetObjectCount(), 0);
    folvane::PdfFormObject* formObject = doc.Page()->GetObject(0)->AsForm();
    ASSERT_NE(nullptr, formObject);
    folvane::PdfForm* holder = formObject->GetForm();
    ASSERT_NE(nullptr, holder);
    ASSERT_EQ(1u, doc.Texts(holder).size());
    PdfTextObject* text = doc.Texts(holder)[0];
    // The element belongs to the page, but its text object lives in the form's list of objects, so
    // edits have to act on that holder.
    PdfPageText run(doc.Page(), text);
    const PdfPoint origin = text->GetOrigin();

    EXPECT_FALSE(run.MoveTo(PdfPoint{200, 300}));
    EXPECT_EQ(origin.x, text->GetOrigin().x);
    EXPECT_EQ(origin.y, text->GetOrigin().y);
    // A script moves the text: refused as a whole.
    run.SetSuperscript(true);
    EXPECT_FALSE(run.IsSuperscript());
    // A script both halves the size and shifts the text. The size is still 20, so the half that
    // could have been done was not done either.
    EXPECT_EQ(20, text->GetTextState().GetFontSize());

    run.SetBold(true);
    EXPECT_TRUE(std::isfinite(text->GetStrokeState().GetLineWidth()));
    EXPECT_GT(text->GetStrokeState().GetLineWidth(), 0);
    run.SetUnderline(true, nullptr, -1);
    ASSERT_NE(nullptr, run.GetUnderlineLine());
    EXPECT_TRUE(std::isfinite(run.GetUnderlineLine()->GetLineWidth()));
    run.SetFontSize(12);
    // The text is written as part of the form, so it is the form's operators that are searched and
    // not those of the page.
    EXPECT_TRUE(AllFinite(TextPage::Content(*holder)));
}

// Both texts are drawn under the same clip rectangle. Moving one has to shift its clip without
// touching the clip of the other, so the path must not be changed in place where it is shared.
TEST(PdfPageTextEditTest, MoveToTakesOnlyItsOwnClipAlongAndClearIfOutsideEmptiesTextAway)
{
    TextPage doc("q 0 0 300 800 re W n BT /F1 20 Tf 100 700 Td (One) Tj 0 -50 Td (Two) Tj ET Q");
    ASSERT_NE(nullptr, doc.Page());
    ASSERT_EQ(2u, doc.Texts().size());
    std::unique_ptr<PdfPageText> one = doc.Run(0);
    std::unique_ptr<PdfPageText> two = doc.Run(1);
    ASSERT_TRUE(one->GetTextObject()->GetClipPath().HasPaths());
    ASSERT_TRUE(two->GetTextObject()->GetClipPath().HasPaths());

    // Measures the first path of the clip, which is enough here because the content sets a single
    // rectangle.
    auto clipBox = [](const PdfPageText& text) {
        const folvane::PdfClipPath& clip = text.GetTextObject()->GetClipPath();
        return folvane::FzPath::Bound(clip.GetContext(), clip.GetPaths()->front().path, nullptr, folvane::PdfMatrix());
    };
    EXPECT_TRUE(one->MoveTo(PdfPoint{150, 720}));
    EXPECT_NEAR(150, one->GetOrigin().x, 1e-3);
    EXPECT_NEAR(720, one->GetOrigin().y, 1e-3);
    // The clip goes with the text (what it hid stays hidden); the other text's clip stays.
    ASSERT_TRUE(one->GetTextObject()->GetClipPath().HasPaths());
    ASSERT_TRUE(two->GetTextObject()->GetClipPath().HasPaths());
    // The move from (100, 700) to (150, 720) is a shift of 50 and 20, so the clip that started at
    // (0, 0) now starts at (50, 20).
    EXPECT_NEAR(50, clipBox(*one).x0, 1e-3);
    EXPECT_NEAR(20, clipBox(*one).y0, 1e-3);
    EXPECT_NEAR(0, clipBox(*two).x0, 1e-3);
    EXPECT_NEAR(0, clipBox(*two).y0, 1e-3);

    // A rect that meets the text leaves it; one away from it empties it.
    two->ClearIfOutside(PdfRect{90, 640, 120, 660});
    // "Two" starts at (100, 650), inside the first rectangle, and keeps all its letters although
    // the rectangle may not hold the whole word.
    EXPECT_EQ("Two", Text(*two));
    two->ClearIfOutside(PdfRect{400, 100, 500, 200});
    // The element loses its characters but is still there to be asked about them.
    EXPECT_EQ(0, two->GetCharCount());
}

// A virtual space has no text in the content yet. Setters on it record the style for later use, so
// they must neither draw anything nor depend on a text object.
TEST(PdfPageTextEditTest, VirtualSpaceRecordsFlagsColourAndPlace)
{
    TextPage doc("BT /F1 20 Tf 100 700 Td (Hello) Tj ET");
    ASSERT_NE(nullptr, doc.Page());
    PdfPage* page = doc.Page();
    // The points are the origin, then the lower left and upper right corners of the box; the last
    // number is the font size.
    std::unique_ptr<PdfPageText> space(PdfPageText::CreateVirtualSpace(
        page, page, page->LoadFontResource("F1"), PdfPoint{100, 700}, PdfPoint{100, 695}, PdfPoint{110, 715}, 20));
    ASSERT_NE(nullptr, space);
    ASSERT_NE(nullptr, space->GetVirtualSpace());

    space->SetSuperscript(true);
    space->SetSubscript(true);
    // The two scripts exclude each other here as well, and the later call wins.
    EXPECT_TRUE(space->IsSubscript());
    EXPECT_FALSE(space->IsSuperscript());
    space->SetBold(true);
    space->SetUnderline(true, nullptr, -1);
    EXPECT_TRUE(space->IsBold());
    EXPECT_TRUE(space->IsUnderline());
    // The flag is set, but there is no text to measure and so no path is made.
    EXPECT_EQ(nullptr, space->GetUnderlineLine());
    space->SetColorRGB(0.25f, 0.5f, 0.75f);
    // The value 0.5 has an exact float form, which is why it can be compared without a tolerance.
    EXPECT_EQ(0.5f, space->GetVirtualSpace()->color[1]);
    space->SetFontSize(40);
    // A new size is not taken over: the space keeps the 20 it was made with.
    EXPECT_EQ(20, space->GetVirtualSpace()->fontSize);
    EXPECT_TRUE(space->SetFontName("Arial", 0, ""));

    EXPECT_TRUE(space->MoveTo(PdfPoint{150, 710}));
    EXPECT_EQ(150, space->GetVirtualSpace()->origin.x);
    EXPECT_EQ(710, space->GetVirtualSpace()->origin.y);
    // The box moves with the origin, by 50 and 10: 100 to 110 becomes 150 to 160, and 695 to 715
    // becomes 705 to 725.
    pagetest::ExpectRect(PdfRect{150, 705, 160, 725}, space->GetVirtualSpace()->box);
}

TEST(PdfTextStyleTest, MatchesTextComparesFontSizeColourAndFlagsAtTwoDecimals)
{
    TextPage doc("1 0 0 rg BT /F1 20 Tf 100 700 Td (Hello) Tj ET 0 g BT /F1 20 Tf 100 600 Td (Low) Tj ET");
    ASSERT_NE(nullptr, doc.Page());
    std::unique_ptr<PdfPageText> run = doc.Run(0);
    std::unique_ptr<PdfPageText> low = doc.Run(1);
    // The subscript halves the shown size to 10 while the size it came from is 20; the subscript
    // cases below tell these two apart.
    low->SetSubscript(true);
    // Two empty names would be equal and would make the comparison of fonts worthless.
    ASSERT_FALSE(run->GetFontName().empty());

    PdfTextStyle base;
    base.fontName = run->GetFontName();
    base.fontSize = 20;
    base.color[0] = 1;
    // What the comparison leaves out.
    base.charScale = 3;
    base.charSpacing = 2;
    base.thirdFontName = "Other";

    // `change` can be a plain function pointer because the lambdas capture nothing.
    struct Case {
        const char* name;
        void (*change)(PdfTextStyle&);
        bool subscriptRun;
        bool matches;
    };
    // Values are compared after rounding to two decimals: 20.004 gives 20.00 and matches, 20.006
    // gives 20.01 and does not, and 0.996 gives 1.00. A subscript is compared at 20, the size it
    // came from, so a style that asks for the shown 10 does not match.
    const Case cases[] = {
        {"the same", [](PdfTextStyle&) {}, false, true},
        {"size rounds to the same", [](PdfTextStyle& s) { s.fontSize = 20.004f; }, false, true},
        {"size rounds away", [](PdfTextStyle& s) { s.fontSize = 20.006f; }, false, false},
        {"red rounds to the same", [](PdfTextStyle& s) { s.color[0] = 0.996f; }, false, true},
        {"green differs", [](PdfTextStyle& s) { s.color[1] = 0.01f; }, false, false},
        {"another font", [](PdfTextStyle& s) { s.fontName = "Courier"; }, false, false},
        {"bold differs", [](PdfTextStyle& s) { s.bold = true; }, false, false},
        {"underline differs", [](PdfTextStyle& s) { s.underline = true; }, false, false},
        {"subscript at the size it came from", [](PdfTextStyle& s) { s.subscript = true; s.color[0] = 0; }, true,
         true},
        {"subscript at the shown size", [](PdfTextStyle& s) { s.subscript = true; s.color[0] = 0; s.fontSize = 10; },
         true, false},
        {"subscript flag missing", [](PdfTextStyle& s) { s.color[0] = 0; }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps the changes from piling up.
        PdfTextStyle style = base;
        c.change(style);
        EXPECT_EQ(c.matches, style.MatchesText(c.subscriptRun ? low.get() : run.get()));
    }
    EXPECT_FALSE(base.MatchesText(nullptr));

    // The font name stands in when the library name differs.
    PdfTextStyle byName = base;
    byName.fontName = run->GetPdfFontName();
    EXPECT_TRUE(byName.MatchesText(run.get()));
}

namespace {

// The decoded content of a saved page, all its streams in order, as qpdf reads them.
std::string SavedPageContent(const std::string& path, int page)
{
    // For each page qpdf prints a line such as "page 1: 4 0 R", then a "content:" heading, then
    // one indented reference for each content stream. The loop below walks through these lines.
    const fzdoctest::RunResult pages = fzdoctest::Run({"qpdf", "--show-pages", path});
    std::istringstream in(pages.output);
    std::string line;
    std::string content;
    bool inPage = false;
    while (std::getline(in, line)) {
        // The colon is part of the search, so that page 1 does not also match page 10.
        if (line.rfind("page ", 0) == 0) {
            inPage = line.rfind("page " + std::to_string(page) + ":", 0) == 0;
            continue;
        }
        // Only references of generation 0 are recognised; lines without one are skipped.
        const size_t ref = line.find(" 0 R");
        if (!inPage || ref == std::string::npos || line.find("content:") != std::string::npos)
            continue;
        // Takes what stands between the indent and " 0 R": "    13 0 R" gives "13".
        const std::string number = line.substr(line.find_first_not_of(' '), ref - line.find_first_not_of(' '));
        content += fzdoctest::Run({"qpdf", "--show-object=" + number, "--filtered-stream-data", path}).output;
        // The break keeps the last operator of one stream from running into the first of the next.
        content += "\n";
    }
    return content;
}

// Writes one object by itself. The result is later searched for in the saved page, so it has to be
// taken after the last edit to that object and match the saved text character for character.
std::string Written(const PdfPageObject& object)
{
    std::ostringstream out;
    object.WriteContent(out);
    return out.str();
}

// A set drops order and repeats, so two texts can be compared even if another reader puts their
// words in a different order.
std::set<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::set<std::string> words;
    std::string word;
    while (in >> word)
        words.insert(word);
    return words;
}

// The largest share of red pixels along one pixel row within [x0, x1] (points), over the rows
// from y0 to y1 (points, y upwards).
double RedRowShare(const imagetest::Raster& raster, float scale, float x0, float x1, float y0, float y1)
{
    const float pageHeight = static_cast<float>(raster.height) / scale;
    double best = 0;
    // Raster rows count down from the top, so y1 gives the first row: on a page 792 high at scale
    // 2, y 700 is row (792 - 700) x 2 = 184. Rows are rounded outwards so that a thin line is not
    // missed, columns inwards so that pixels beyond the ends do not lower the share.
    const int top = std::max(0, static_cast<int>(std::floor((pageHeight - y1) * scale)));
    const int bottom = std::min(raster.height - 1, static_cast<int>(std::ceil((pageHeight - y0) * scale)));
    const int left = std::max(0, static_cast<int>(std::ceil(x0 * scale)));
    const int right = std::min(raster.width - 1, static_cast<int>(std::floor(x1 * scale)));
    // If no columns are left after rounding, the loop is not entered and the result is 0, which
    // also avoids a division by zero.
    for (int y = top; y <= bottom && left < right; ++y) {
        int red = 0;
        for (int x = left; x <= right; ++x) {
            const unsigned char* p = raster.At(x, y);
            // Red has to be above 150 and more than 60 above both green and blue. That lets in the
            // paler pixels at the edge of a line, such as 200, 100, 100, but not white or grey,
            // where the three are equal.
            if (p[0] > 150 && p[1] + 60 < p[0] && p[2] + 60 < p[0])
                ++red;
        }
        // The best row counts and not the average, since a line may fill one or two rows of the
        // band searched.
        best = std::max(best, static_cast<double>(red) / (right - left + 1));
    }
    return best;
}

} // namespace

// A page set by TeX (every font at 1 Tf under a scaled Tm), one edit per run, saved: the file
// is sound, the content holds each style as readers draw it, and no word is lost.
TEST(PdfPageTextEditTest, EditsOfATeXPageAreDrawnByOtherReaders)
{
    const std::string source = fzdoctest::CorpusFile("makeindex.pdf");
    fzdoctest::TempDir dir;
    std::unique_ptr<folvane::PdfDocument> doc(folvane::PdfDocument::OpenFile(source));
    ASSERT_NE(nullptr, doc);
    doc->InitPageList();
    doc->SetTextBlockGranularity(3);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_NE(nullptr, page);

    // Runs are found by their text. emplace keeps the first one when a text such as "and" occurs
    // again. The words have no spaces between them because the runs hold none as characters. The
    // elements still belong to the page's blocks.
    std::map<std::string, PdfPageText*> runs;
    for (folvane::PdfTextBlock* block : page->GetTextBlocks()) {
        for (int p = 0; p < block->GetParagraphCount(); ++p) {
            const folvane::PdfTextParagraph* paragraph = block->GetParagraph(p);
            for (int l = 0; l < paragraph->GetLineCount(); ++l) {
                const folvane::PdfTextLine* line = paragraph->GetLine(l);
                for (int r = 0; r < line->GetRunCount(); ++r)
                    runs.emplace(Text(*line->GetRun(r)), line->GetRun(r));
            }
        }
    }
    auto run = [&runs](const std::string& text) {
        const auto it = runs.find(text);
        return it == runs.end() ? nullptr : it->second;
    };
    PdfPageText* bold = run("LeslieLamport");
    PdfPageText* italic = run("17February1987");
    PdfPageText* underlined = run("MakeIndex");
    PdfPageText* struck = run("myfile.tex");
    PdfPageText* plainRed = run("\\makeindex");
    PdfPageText* up = run("makeidx");
    PdfPageText* down = run("and");
    PdfPageText* larger = run("commandsareinplace.");
    PdfPageText* green = run("commandinthepreamble(betweenthe");
    PdfPageText* narrow = run("mustmakethefollowingchangestoyourdocument:");
    PdfPageText* spaced = run("describehowtogeneratetheindexafterthe");
    // A text that is not found gives null; this stops the test before any edit.
    for (PdfPageText* r : {bold, italic, underlined, struck, plainRed, up, down, larger, green, narrow, spaced})
        ASSERT_NE(nullptr, r);
    // Confirms that the size sits in the matrix on this page and Tf is 1, which is the case the
    // edits below are meant to meet.
    ASSERT_NEAR(1, bold->GetFontSize(), 1e-6);

    bold->SetBold(true);
    italic->SetItalic(true);
    // The colour goes first, so that the lines added next are red like their text.
    for (PdfPageText* r : {underlined, struck, plainRed})
        r->SetColorRGB(1, 0, 0);
    underlined->SetUnderline(true, nullptr, -1);
    struck->SetStrikeOut(true, nullptr, -1);
    up->SetSuperscript(true);
    down->SetSubscript(true);
    larger->SetFontSize(12);
    green->SetColorRGB(0, 0.6f, 0);
    narrow->SetHorizontalScale(0.9f);
    // Character spacing counts in text space, and with Tf 1 that makes 0.02 two percent of the em.
    spaced->SetCharSpacing(0.02f);
    ASSERT_NE(nullptr, underlined->GetUnderlineLine());
    ASSERT_NE(nullptr, struck->GetStrikeOutLine());
    EXPECT_NEAR(12, larger->GetRenderedFontSize(), 1e-3);
    EXPECT_TRUE(up->IsSuperscript());
    EXPECT_TRUE(down->IsSubscript());
    // The boxes are taken after the edits and before saving; they tell where to look for red in
    // the picture at the end.
    const PdfRect underBox = underlined->GetBBox();
    const PdfRect struckBox = struck->GetBBox();
    const PdfRect plainBox = plainRed->GetBBox();
    // What the writer gives each edited object, to be found again in the saved stream.
    const std::string underlinedText = Written(*underlined->GetTextObject()) + Written(*underlined->GetUnderlineLine()->GetPageObject());
    const std::string struckText = Written(*struck->GetTextObject()) + Written(*struck->GetStrikeOutLine()->GetPageObject());
    const std::string italicText = Written(*italic->GetTextObject());

    const std::string saved = dir.File("edited.pdf");
    folvane::PdfSaveOptions options;
    ASSERT_TRUE(doc->Save(saved, options));
    // qpdf reads the file on its own, so a broken cross-reference or stream shows up here and not
    // just in this library's reader.
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));

    const std::string content = SavedPageContent(saved, 1);
    ASSERT_FALSE(content.empty());
    EXPECT_NE(std::string::npos, content.find(" 2 Tr ")) << content;
    EXPECT_TRUE(AllFinite(content));
    // The lines follow their text directly.
    EXPECT_NE(std::string::npos, content.find(underlinedText)) << underlinedText;
    EXPECT_NE(std::string::npos, content.find(struckText)) << struckText;
    // The italic text matrix is the shear of the upright one: c / d = tan 18 degrees.
    const size_t at = content.find(italicText);
    ASSERT_NE(std::string::npos, at) << italicText;
    // Cuts this one object out of the page, so that the search for Tm below cannot hit the matrix
    // of another text.
    const std::string italicWritten = content.substr(at, italicText.size());
    const size_t tm = italicWritten.find(" Tm");
    ASSERT_NE(std::string::npos, tm);
    // The matrix is the six numbers between the last " Tr " before Tm and Tm itself; the 4 skips
    // the length of " Tr ". This relies on the writer putting Tm straight after Tr.
    std::istringstream numbers(italicWritten.substr(0, tm).substr(italicWritten.rfind(" Tr ", tm) + 4));
    float m[6] = {0, 0, 0, 0, 0, 0};
    for (float& v : m)
        numbers >> v;
    // The next check divides by d.
    ASSERT_NE(0, m[3]);
    // For upright text with equal scales a and d, the shear gives c = s x a, so c / d is s
    // whatever the size is.
    EXPECT_NEAR(0.3249197f, m[2] / m[3], 1e-4) << italicWritten;

    const fzdoctest::RunResult before = fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", source, "-"});
    const fzdoctest::RunResult after = fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", saved, "-"});
    ASSERT_EQ(0, before.status);
    ASSERT_EQ(0, after.status);
    const std::set<std::string> words = Words(after.output);
    // Words may be added but not lost: a changed size or spacing can make the reader break words
    // in other places, so the sets need not be equal.
    for (const std::string& word : Words(before.output))
        EXPECT_EQ(1u, words.count(word)) << word;

    // Red rows: along the underline below the title, across the struck word; the red word
    // without lines has none at either height.
    const float scale = 2;
    // A resolution of 144 pixels per inch is 2 pixels per point, which has to agree with `scale`
    // above.
    const imagetest::Raster raster = imagetest::PopplerRender(saved, dir.File("edited"), 1, 144);
    ASSERT_GT(raster.width, 0);
    // One unit is left off at both ends to keep out the half-covered pixels there. The band is the
    // two units just below the box, where the underline has to fill more than nine tenths of a
    // row.
    EXPECT_GT(RedRowShare(raster, scale, underBox.x0 + 1, underBox.x1 - 1, underBox.y0 - 2, underBox.y0), 0.9);
    // The strike-through is looked for at 30 percent of the box height, within one unit either
    // way.
    const float strikeY = struckBox.y0 + 0.3f * (struckBox.y1 - struckBox.y0);
    EXPECT_GT(RedRowShare(raster, scale, struckBox.x0 + 1, struckBox.x1 - 1, strikeY - 1, strikeY + 1), 0.9);
    const float plainY = plainBox.y0 + 0.3f * (plainBox.y1 - plainBox.y0);
    // The same two bands on the red word without lines: below the box hardly any red may show,
    // while across the letters, which are red themselves, the limit is the same 0.9 that the
    // struck word has to pass.
    EXPECT_LT(RedRowShare(raster, scale, plainBox.x0 + 1, plainBox.x1 - 1, plainBox.y0 - 2, plainBox.y0), 0.5);
    EXPECT_LT(RedRowShare(raster, scale, plainBox.x0 + 1, plainBox.x1 - 1, plainY - 1, plainY + 1), 0.9);
}
