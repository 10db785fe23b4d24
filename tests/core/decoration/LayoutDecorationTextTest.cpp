// Decoration text laid out in a form: lines and empty lines, underline offsets, bold and italic,
// runs in the named and a default font, texts that are not UTF-8 and texts past the limits.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "OnePageDocument.h"
#include "content/PdfForm.h"
#include "content/PdfPageObject.h"
#include "content/PdfPathObject.h"
#include "content/PdfTextObject.h"
#include "decoration/LayoutDecorationText.h"
#include "decoration/PdfCompoundTypeManager.h"
#include "page/PdfPage.h"
#include "resources/PdfFontService.h"

using folvane::LayoutDecorationText;
using folvane::PdfRect;

namespace {

// Lays text out into a form and reads the resulting page objects back to check their number,
// positions and styles. The fixture keeps one blank page, a form made for that page and the
// manager that the layout needs. A test calls Run, which empties the form and fills it again, then
// collects the results through Texts and Lines in object order. The box carries the bounds out of
// the layout. Pointers collected before a Run must not be used after it.
class Layout : public ::testing::Test {
protected:
    // Runs once, before the first test, because the font service is one shared instance.
    static void SetUpTestSuite() { folvane::PdfFontService::Instance().Initialize({}); }

    Layout() : doc("layout.pdf", "/MediaBox [0 0 300 300]", "")
    {
        form.reset(folvane::PdfForm::CreateNew(doc.Page(), PdfRect{0, 0, 1, 1}, folvane::PdfMatrix()));
        manager.reset(new folvane::PdfCompoundTypeManager(doc.Doc()));
    }

    // Tests call this several times on one fixture, so leftovers in the form would shift the
    // indexes in Texts and Lines. The box is not reset here.
    bool Run(const std::string& text, float size, bool underline = false, bool bold = false, bool italic = false,
             const std::string& font = "Helvetica")
    {
        form->DeleteAllObjects();
        return LayoutDecorationText(manager.get(), form.get(), box, text, font, folvane::PdfColor(0.0f, 0.0f, 1.0f),
                                    size, underline, bold, italic);
    }

    std::vector<folvane::PdfTextObject*> Texts() const
    {
        std::vector<folvane::PdfTextObject*> texts;
        for (int i = 0; i < form->GetObjectCount(); ++i) {
            if (folvane::PdfTextObject* t = form->GetObject(i)->AsText())
                texts.push_back(t);
        }
        return texts;
    }

    std::vector<folvane::PdfPathObject*> Lines() const
    {
        std::vector<folvane::PdfPathObject*> lines;
        for (int i = 0; i < form->GetObjectCount(); ++i) {
            if (folvane::PdfPathObject* p = form->GetObject(i)->AsPath())
                lines.push_back(p);
        }
        return lines;
    }

    // Keep the document first: members are destroyed in reverse order, so the manager and the form
    // go before the document they were built from.
    pagetest::OnePageDocument doc;
    std::unique_ptr<folvane::PdfForm> form;
    std::unique_ptr<folvane::PdfCompoundTypeManager> manager;
    PdfRect box;
};

} // namespace

TEST_F(Layout, LinesSplitAtLineFeedsAndEmptyLinesLeaveAGap)
{
    struct Case {
        const char* name;
        std::string text;
        bool laidOut;
        size_t texts;
    };
    // In the last row the byte C3 opens a two-byte sequence and "(" cannot continue it, so the
    // whole text is refused, even the valid A before it.
    const Case cases[] = {
        {"carriage return and line feed", "A\r\nB", true, 2},
        {"an empty line between", "A\n\nB", true, 2},
        {"a trailing line feed", "A\n", true, 1},
        {"empty", "", false, 0},
        {"only line feeds", "\n\n", true, 0},
        {"not UTF-8", std::string("A\xC3(B"), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 7s differ from the 0 and 1 that a successful layout writes, so a refused text can be
        // seen to leave the box untouched.
        box = PdfRect{7, 7, 7, 7};
        EXPECT_EQ(c.laidOut, Run(c.text, 10.0f));
        EXPECT_EQ(c.texts, Texts().size());
        if (!c.laidOut) {
            EXPECT_EQ(0, form->GetObjectCount());
            EXPECT_EQ(7.0f, box.x0);
        } else {
            EXPECT_EQ(0.0f, box.x0);
            EXPECT_EQ(1.0f, box.y1);
            EXPECT_GE(box.x1, 1.0f);
        }
    }
    ASSERT_TRUE(Run("A\nB", 10.0f));
    // Copied as a number because the next Run empties the form. The empty line then lowers B by
    // one font size, 10 units.
    const float single = Texts()[1]->GetOrigin().y;
    ASSERT_TRUE(Run("A\n\nB", 10.0f));
    EXPECT_NEAR(single - 10.0f, Texts()[1]->GetOrigin().y, 0.01f);
    // The first line's origin.
    EXPECT_EQ(1.0f, Texts()[0]->GetOrigin().x);
    // The box top is at 1, and one font size of 10 below it gives the baseline at -9.
    EXPECT_EQ(-9.0f, Texts()[0]->GetOrigin().y);
}

TEST_F(Layout, UnderlineBoldAndItalicAsTheConstantsSay)
{
    ASSERT_TRUE(Run("Ag\nB", 10.0f, true));
    const std::vector<folvane::PdfPathObject*> lines = Lines();
    ASSERT_EQ(2u, lines.size());
    const std::vector<folvane::PdfTextObject*> texts = Texts();
    ASSERT_EQ(2u, texts.size());
    const float bottom = texts[0]->GetBBox().y0;
    // At size 10 the stroke is 0.20625 wide. The line runs two widths under the text (0.4125), and
    // the next baseline lies three widths (0.61875) plus the font size under it.
    EXPECT_NEAR(0.20625f, lines[0]->GetStrokeState().GetLineWidth(), 1e-5f);
    // The stroked box spreads evenly about the line: its middle is where the line runs.
    const auto middleY = [](const PdfRect& r) { return (r.y0 + r.y1) / 2.0f; };
    const auto middleX = [](const PdfRect& r) { return (r.x0 + r.x1) / 2.0f; };
    EXPECT_NEAR(bottom - 0.4125f, middleY(lines[0]->GetBBox()), 0.01f);
    EXPECT_NEAR(bottom - 0.61875f - 10.0f, texts[1]->GetOrigin().y, 0.01f);
    EXPECT_NEAR(middleX(texts[0]->GetBBox()), middleX(lines[0]->GetBBox()), 0.01f);
    EXPECT_NEAR(box.y0, middleY(lines[1]->GetBBox()) - 0.20625f, 0.01f);

    ASSERT_TRUE(Run("Bold", 20.0f, false, true));
    // Mode 2 fills and strokes the glyphs, so the stroke width sets how heavy bold looks: 0.6 is
    // 0.03 of size 20. At size 0 that product would be zero, and 1 is expected instead.
    EXPECT_EQ(2, Texts()[0]->GetTextState().GetRenderMode());
    EXPECT_NEAR(0.6f, Texts()[0]->GetStrokeState().GetLineWidth(), 1e-5f);
    ASSERT_TRUE(Run("Bold", 0.0f, false, true));
    EXPECT_EQ(1.0f, Texts()[0]->GetStrokeState().GetLineWidth());
    ASSERT_TRUE(Run("Both", 12.0f, false, true, true));
    const folvane::PdfMatrix m = Texts()[0]->GetTextState().GetTextMatrix();
    EXPECT_EQ(2, Texts()[0]->GetTextState().GetRenderMode());
    // This is the tangent of 18 degrees: a point 10 above the baseline moves about 3.25 to the
    // right, while a and d keep the glyph size.
    EXPECT_NEAR(0.3249197f, m.c, 1e-6f);
    EXPECT_EQ(1.0f, m.a);
    EXPECT_EQ(1.0f, m.d);
}

TEST_F(Layout, MixedScriptsGoToTwoFontsSideBySide)
{
    ASSERT_TRUE(Run("Latin \xE4\xB8\xAD\xE6\x96\x87", 12.0f));
    const std::vector<folvane::PdfTextObject*> texts = Texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_FALSE(folvane::PdfFont::IsSameFont(texts[0]->GetTextState().GetFont(), texts[1]->GetTextState().GetFont()));
    EXPECT_NEAR(texts[0]->GetOrigin().x + std::fabs(texts[0]->GetBBox().x1 - texts[0]->GetBBox().x0),
                texts[1]->GetOrigin().x, 0.01f);
    EXPECT_EQ(texts[0]->GetOrigin().y, texts[1]->GetOrigin().y);
}

TEST_F(Layout, HugeTextsAreCut)
{
    std::string many;
    for (int i = 0; i < 5000; ++i)
        many += "x\n";
    // Each kept line holds one x and so gives one text object, which makes the object count the
    // line count. Text past a limit is dropped and the call still succeeds.
    ASSERT_TRUE(Run(many, 1.0f));
    EXPECT_EQ(folvane::kMaxDecorationTextLines, Texts().size());
    ASSERT_TRUE(Run(std::string(200000, 'y'), 1.0f));
    size_t chars = 0;
    for (folvane::PdfTextObject* t : Texts())
        chars += static_cast<size_t>(t->GetCharCount());
    EXPECT_EQ(folvane::kMaxDecorationTextCodePoints, chars);
}
