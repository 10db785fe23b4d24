// Single-line label texts of appearance forms: the font chosen for the largest code point, the
// layout stopping at the first code point the font cannot show, "..." shortening against a
// width limit, the fill colour, and the strict UTF-8 reading of captions.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnnotDocTestSupport.h"
#include "FzDocTestSupport.h"
#include "annot/PdfAnnotAppearanceBuilder.h"
#include "annot/PdfLabelText.h"
#include "content/PdfColorState.h"
#include "content/PdfForm.h"
#include "content/PdfTextObject.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "resources/PdfFont.h"

namespace {

using folvane::PdfColor;
using folvane::PdfLabelText;
using folvane::PdfRect;
using folvane::PdfTextObject;

std::vector<int32_t> U(const std::u32string& text)
{
    return std::vector<int32_t>(text.begin(), text.end());
}

struct LabelDoc {
    fzdoctest::TempDir dir;
    std::unique_ptr<folvane::PdfDocument> doc;
    folvane::PdfPage* page = nullptr;
    std::unique_ptr<folvane::PdfForm> form;

    LabelDoc() : doc(annottest::OpenWithAnnots(dir, "", "/MediaBox [0 0 200 200]", {}))
    {
        page = doc ? doc->LoadPage(0) : nullptr;
        if (page)
            form.reset(folvane::PdfForm::CreateNew(page, PdfRect{0, 0, 100, 50}, {}));
    }

    folvane::PdfAnnotAppearanceBuilder& Builder() { return *doc->GetAnnotAppearanceBuilder(); }

    std::unique_ptr<PdfTextObject> Label(std::vector<int32_t>& codePoints, const std::string& font = "SimSun",
                                         float size = 9, const PdfColor& color = PdfColor(0, 0, 0))
    {
        return std::unique_ptr<PdfTextObject>(Builder().MakeLabelText(*form, codePoints, {}, font, size, color));
    }

    std::unique_ptr<PdfTextObject> Fitted(std::vector<int32_t>& codePoints, float maxWidth)
    {
        return std::unique_ptr<PdfTextObject>(
            Builder().MakeFittedLabelText(*form, codePoints, {}, "SimSun", 9, maxWidth, PdfColor(0, 0, 0)));
    }
};

float Width(const PdfTextObject& text)
{
    return text.GetBBox().x1 - text.GetBBox().x0;
}

// The shown text as the characters' Unicode values.
std::u32string Shown(const PdfTextObject& text)
{
    std::u32string out;
    for (const folvane::PdfTextChar& ch : text.GetChars()) {
        for (int32_t u : ch.unicode)
            out += static_cast<char32_t>(u);
    }
    return out;
}

TEST(PdfLabelTextTest, FontChosenForTheLargestCodePoint)
{
    LabelDoc d;
    ASSERT_TRUE(d.form);
    struct Case {
        const char* name;
        std::u32string text;
        std::string font;
        bool bold;
    };
    const std::vector<Case> cases = {
        {"latin", U"APPROVED", "SimSun", false},
        {"latin bold", U"APPROVED", "SimSun-Bold", true},
        {"ideographs", U"已批准", "SimSun", false},
        // The machine's CJK face for the bold name is its regular one (Noto Serif CJK SC here).
        {"ideographs bold", U"已批准", "SimSun-Bold", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> codePoints = U(c.text);
        std::unique_ptr<PdfTextObject> text = d.Label(codePoints, c.font);
        ASSERT_TRUE(text);
        const folvane::PdfFont font = text->GetTextState().GetFont();
        ASSERT_TRUE(font.IsLoaded());
        EXPECT_EQ(c.text, Shown(*text));
        EXPECT_TRUE(codePoints.empty());
        EXPECT_GT(Width(*text), 0);
        // The face the machine gave, named for the reader of a failure.
        const std::string face = font.GetLibraryFontName();
        SCOPED_TRACE(face);
        const bool bold = face.find("Bold") != std::string::npos || font.IsSyntheticBold();
        if (c.bold)
            EXPECT_TRUE(bold);
        // The font is a resource of the form the text is written into.
        EXPECT_FALSE(d.form->FindFontResourceName(text->GetTextState()).empty());
    }
}

TEST(PdfLabelTextTest, LayoutEndsAtTheFirstCodePointTheFontCannotShow)
{
    LabelDoc d;
    ASSERT_TRUE(d.form);
    // U+0007 has no glyph in any face; the largest code point still picks the font.
    std::vector<int32_t> codePoints = U(U"ABCD\u0007EFG");
    std::unique_ptr<PdfTextObject> text = d.Label(codePoints);
    ASSERT_TRUE(text);
    EXPECT_EQ(U"ABCD", Shown(*text));
    EXPECT_EQ(U(U"\u0007EFG"), codePoints);

    // An empty list gives a text object, without characters.
    std::vector<int32_t> none;
    std::unique_ptr<PdfTextObject> empty = d.Label(none);
    ASSERT_TRUE(empty);
    EXPECT_EQ(0, empty->GetCharCount());

    // The records of the layout itself: code, byte length and the adjustment of each index.
    std::vector<int32_t> two = U(U"AB");
    const std::vector<folvane::PdfTextChar> records = d.Builder().LayOutCodePoints(*text, two, {-250.0f});
    ASSERT_EQ(2u, records.size());
    EXPECT_FLOAT_EQ(-250.0f, records[0].adjustment);
    EXPECT_FLOAT_EQ(0.0f, records[1].adjustment);
    EXPECT_GT(records[0].codeLength, 0);
    EXPECT_TRUE(records[0].unicode.empty());
    EXPECT_TRUE(two.empty());
}

TEST(PdfLabelTextTest, FittedTextIsShortenedWithDots)
{
    LabelDoc d;
    ASSERT_TRUE(d.form);
    const std::u32string author = U"Maximilian Alexander Longnamer";
    ASSERT_EQ(30u, author.size());

    std::vector<int32_t> codePoints = U(author);
    std::unique_ptr<PdfTextObject> cut = d.Fitted(codePoints, 40);
    ASSERT_TRUE(cut);
    const std::u32string shown = Shown(*cut);
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(U"...", shown.substr(shown.size() - 3));
    EXPECT_EQ(author.substr(0, shown.size() - 3), shown.substr(0, shown.size() - 3));
    EXPECT_LE(Width(*cut), 40.0f);
    // One more character would not have fitted.
    std::vector<int32_t> longer = U(author.substr(0, shown.size() - 2) + U"...");
    std::unique_ptr<PdfTextObject> over = d.Label(longer);
    EXPECT_GT(Width(*over), 40.0f);

    // Exactly as wide as the limit: whole (the test is strictly greater).
    std::vector<int32_t> probe = U(U"Maxim");
    const float exact = Width(*d.Label(probe));
    std::vector<int32_t> same = U(U"Maxim");
    EXPECT_EQ(U"Maxim", Shown(*d.Fitted(same, exact)));

    // Not even one character fits: the dots alone, even wider than the limit.
    std::vector<int32_t> tight = U(author);
    std::unique_ptr<PdfTextObject> dots = d.Fitted(tight, 0.5f);
    ASSERT_TRUE(dots);
    EXPECT_EQ(U"...", Shown(*dots));
    EXPECT_GT(Width(*dots), 0.5f);
}

TEST(PdfLabelTextTest, FillColourOnlyForColoursThatConvert)
{
    LabelDoc d;
    ASSERT_TRUE(d.form);
    struct Case {
        const char* name;
        PdfColor color;
        std::vector<float> fill; // empty: no fill colour
    };
    const std::vector<Case> cases = {
        {"rgb", PdfColor(0, 0.5f, 1), {0, 0.5f, 1}},
        {"gray", PdfColor(std::vector<float>{1}), {1, 1, 1}},
        {"two components", PdfColor(std::vector<float>{1, 0}), {}},
        {"empty", PdfColor(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> codePoints = U(U"OK");
        std::unique_ptr<PdfTextObject> text = d.Label(codePoints, "SimSun", 12, c.color);
        ASSERT_TRUE(text);
        const std::vector<float>* fill = text->GetColorState().GetFillColor();
        if (c.fill.empty()) {
            EXPECT_TRUE(!fill || fill->empty());
            continue;
        }
        ASSERT_TRUE(fill);
        ASSERT_EQ(3u, fill->size());
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(c.fill[i], (*fill)[i], 1e-3);
        EXPECT_STREQ("DeviceRGB", text->GetColorState().GetFillColorSpace());
    }
}

TEST(PdfLabelTextTest, StrictUtf8)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<int32_t> want;
    };
    const std::vector<Case> cases = {
        {"ascii", "1.00in", U(U"1.00in")},
        {"two, three and four bytes", "\xC3\xA9\xE5\xB7\xB2\xF0\x9F\x98\x80", {0xE9, 0x5DF2, 0x1F600}},
        {"cut at the very end", "12\xE5\xB7", {'1', '2'}},
        {"stray continuation byte", "a\x80z", {}},
        {"overlong slash", "\xC0\xAF", {}},
        {"surrogate", "\xED\xA0\x80", {}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {}},
        {"lead byte then ascii", "\xE5" "ab", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, PdfLabelText::CodePointsFromUtf8(c.bytes));
    }
}

} // namespace
