/*
 * Follows text objects from byte strings to laid-out characters and back to content text.
 * SetCharacters splits strings into codes with the font of the text state, so the font has to be
 * set first. A layout, run by UpdateLayout or by SetOrigin, then derives positions, Unicode values
 * and boxes from widths, spacing and matrices, and edits of the characters are followed by a new
 * layout. Writing uses codes, adjustments and origin, plus trailing blanks that were trimmed from
 * view. The final tests cover a vertical font and compare the word positions with those found by
 * Poppler.
 */
#include <gtest/gtest.h>

#include <memory>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "PdfPageTestSupport.h"
#include "fz/FtGsub.h"
#include "resources/PdfFont.h"
#include "content/PdfForm.h"
#include "content/PdfTextObject.h"

using namespace folvane;
using pagetest::Add;
using pagetest::Written;

namespace {

// Helvetica widths, thousandths of the em.
constexpr float kA = 667, kB = 667, kC = 722, kSpace = 278;

// Code and length are just fillers here: the tests using this helper look at the Unicode values
// alone.
PdfTextChar CharWith(std::vector<int32_t> unicode)
{
    PdfTextChar c;
    c.code = 1;
    c.codeLength = 1;
    c.unicode = std::move(unicode);
    return c;
}

class PdfTextObjectTest : public ::testing::Test {
protected:
    void SetUp() override { form = pagetest::NewForm(t); }

    PdfFont Helvetica()
    {
        // Each call registers the font under F1 again, and the object is then loaded through that
        // name.
        form->AddFontResource("F1", Add(t, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>"));
        return form->LoadFontResource("F1");
    }

    // Font and size go in before the characters, since without a font SetCharacters leaves the
    // object empty. The result is not laid out yet; the caller does that with UpdateLayout or
    // SetOrigin.
    std::unique_ptr<PdfTextObject> Text(const PdfFont& font, float size, const std::vector<std::string>& strings,
                                        const std::vector<float>& adjustments)
    {
        auto text = std::make_unique<PdfTextObject>(form.get());
        text->GetTextState().SetFont(font);
        text->GetTextState().SetFontSize(size);
        text->SetCharacters(strings, adjustments);
        return text;
    }

    // The form is declared after the document, so it is destroyed first.
    TestLibDoc t;
    std::unique_ptr<PdfForm> form;
};

TEST_F(PdfTextObjectTest, CharactersTakeTheStringsAdjustmentsOnTheirLastCharacter)
{
    PdfFont font = Helvetica();
    // Adjustments replace each other and are not added up: B first gets -250 and then 7 from the
    // empty string, C gets 30 and then 40. A is not the last of its string and stays at 0.
    auto text = Text(font, 10, {"AB", "", "C", ""}, {-250, 7, 30, 40});
    ASSERT_EQ(text->GetCharCount(), 3);
    EXPECT_EQ(text->GetChar(0).code, 65u);
    EXPECT_EQ(text->GetChar(0).codeLength, 1);
    EXPECT_EQ(text->GetChar(0).adjustment, 0);
    // An empty string still hands its adjustment to the last character so far.
    EXPECT_EQ(text->GetChar(1).adjustment, 7);
    EXPECT_EQ(text->GetChar(2).adjustment, 40);
    EXPECT_TRUE(text->GetChar(0).unicode.empty()); // derived by the layout only

    // Filling again replaces everything; without a font the object stays empty.
    text->SetCharacters({"Z"}, {0});
    EXPECT_EQ(text->GetCharCount(), 1);
    PdfTextObject bare(form.get());
    // Without a font there is no way to split the bytes into codes, so nothing is stored and the
    // layout advances by zero. Asking for index -1 yields an empty character.
    bare.SetCharacters({"AB"}, {0});
    EXPECT_EQ(bare.GetCharCount(), 0);
    EXPECT_EQ(bare.UpdateLayout(1).x, 0);
    EXPECT_EQ(bare.GetChar(-1).codeLength, 0);
}

TEST_F(PdfTextObjectTest, LayoutAdvancesBySpacingAndAdjustments)
{
    PdfFont font = Helvetica();
    // Tc and Tw go into the text state, but scale is the argument of UpdateLayout.
    struct Case {
        const char* name;
        std::vector<std::string> strings;
        std::vector<float> adjustments;
        float tc, tw, scale;
        float expected;
    };
    // At size 10 a width of 667 thousandths takes 6.67 units, so the three letters together take
    // 20.56.
    const float abc = (kA + kB + kC) / 100;
    // Tc counts after the last character too: 20.56 + 3 = 23.56. An adjustment is subtracted in
    // thousandths of the size, so 250 moves back by 2.5 and -1000 moves on by 10, but one behind
    // the last character has no effect. Scaling comes last and takes in the spacing: 23.56 / 2 =
    // 11.78.
    const Case cases[] = {
        {"plain", {"ABC"}, {0}, 0, 0, 1, abc},
        {"Tc after every character", {"ABC"}, {0}, 1, 0, 1, abc + 3},
        {"last adjustment does not move", {"ABC"}, {500}, 1, 0, 1, abc + 3},
        {"inner adjustment moves back", {"AB", "C"}, {250, 0}, 0, 0, 1, abc - 2.5f},
        {"inner adjustment moves on", {"A", "BC"}, {-1000, 0}, 0, 0, 1, abc + 10},
        {"Tw on a one-byte space", {"A C"}, {0}, 0, 2, 1, (kA + kSpace + kC) / 100 + 2},
        {"scale applies to the result", {"ABC"}, {0}, 1, 0, 0.5f, (abc + 3) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = Text(font, 10, c.strings, c.adjustments);
        text->GetTextState().SetCharSpacing(c.tc);
        text->GetTextState().SetWordSpacing(c.tw);
        // The advance is the distance from the start of the run to the point where following text
        // would go on.
        const PdfPoint advance = text->UpdateLayout(c.scale);
        EXPECT_NEAR(advance.x, c.expected, 1e-3);
        EXPECT_EQ(advance.y, 0);
    }
}

TEST_F(PdfTextObjectTest, LayoutPlacesCharactersAndBoxes)
{
    PdfFont font = Helvetica();
    auto text = Text(font, 10, {"AB"}, {0});
    text->GetTextState().SetCharSpacing(1);
    text->GetTextState().SetHorizontalScale(0.5f);
    text->SetOrigin(PdfPoint{100, 200});
    // Copies, not references: the values of this first layout are compared with later ones further
    // down.
    const PdfTextChar a = text->GetChar(0);
    const PdfTextChar b = text->GetChar(1);
    EXPECT_EQ(a.unicode, std::vector<int32_t>{'A'});
    EXPECT_FLOAT_EQ(a.position, 0);
    EXPECT_FLOAT_EQ(a.advance, kA / 100);
    // Tc is part of the distance to the next character, 6.67 + 1 = 7.67, but not of the advance of
    // A.
    EXPECT_FLOAT_EQ(b.position, kA / 100 + 1);
    EXPECT_FALSE(a.blankGlyph);
    // Positions are before horizontal scaling; the boxes are after it.
    EXPECT_NEAR(a.box.x0, 100, 1e-3);
    EXPECT_NEAR(a.box.x1, 100 + 0.5f * kA / 100, 1e-3);
    // Half of 7.67 is 3.835, so B starts at 103.835. The box of A ends at 103.335, and the gap is
    // the halved Tc.
    EXPECT_NEAR(b.box.x0, 100 + 0.5f * (kA / 100 + 1), 1e-3);
    EXPECT_NEAR(b.box.x1, 100 + 0.5f * (kA / 100 + 1 + kB / 100), 1e-3);
    // Characters share the run's vertical extent: the glyphs' heights at size 10.
    EXPECT_EQ(a.box.y0, b.box.y0);
    EXPECT_NEAR(a.box.y0, 200, 0.5);
    EXPECT_NEAR(a.box.y1, 200 + 7.2f, 0.5);
    const PdfRect box = text->GetBBox();
    EXPECT_NEAR(box.x1, b.box.x1, 0.5);

    // Stroking modes grow the object's box by half the line width, not the characters'.
    const PdfRect filled = box;
    text->GetTextState().SetRenderMode(1);
    text->GetStrokeState().SetLineWidth(4);
    // The setters alone do not move the box; a new layout has to follow. Half of the line width 4
    // is added on each side.
    text->UpdateLayout(1);
    EXPECT_NEAR(text->GetBBox().x0, filled.x0 - 2, 1e-3);
    EXPECT_NEAR(text->GetBBox().y1, filled.y1 + 2, 1e-3);
    EXPECT_NEAR(text->GetChar(0).box.x0, a.box.x0, 1e-3);

    // The text and object matrices place the run; the origin replaces their translation.
    text->GetTextState().SetRenderMode(0);
    text->GetTextState().SetHorizontalScale(1);
    text->GetTextState().SetTextMatrix(2, 0, 0, 2, 500, 500);
    text->SetOrigin(PdfPoint{10, 20});
    // The matrix doubles the distance from the origin: 10 + 2 * 7.67 = 25.34. Its shift of 500
    // does not show.
    EXPECT_NEAR(text->GetChar(1).box.x0, 10 + 2 * (kA / 100 + 1), 1e-3);
}

// Drawing lays a run out without its code points and character boxes; the first reader gets
// the whole layout, the same as one made at once, without measuring the glyphs again, and edits
// then behave as on an object laid out in full.
TEST_F(PdfTextObjectTest, ALayoutForDrawingIsCompletedByItsFirstReader)
{
    PdfFont font = Helvetica();
    // The strings of each case come to four characters, which the measure count below relies on.
    struct Case {
        const char* what;
        std::vector<std::string> strings;
        std::vector<float> adjustments;
        float spacing, scale;
        int mode;
        PdfMatrix textMatrix;
    };
    const Case cases[] = {
        {"plain", {"AB C"}, {0}, 0, 1, 0, PdfMatrix{}},
        {"adjusted, spaced, scaled", {"AB", "C "}, {-120, 40}, 1.5f, 0.5f, 0, PdfMatrix{2, 0, 0, 2, 30, 40}},
        {"stroked and rotated", {"BA  "}, {0}, 0, 1, 2, PdfMatrix{0, 1, -1, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two equal runs: the first is laid out in full, the second for drawing only.
        std::unique_ptr<PdfTextObject> texts[2];
        PdfPoint advances[2];
        for (int i = 0; i < 2; ++i) {
            texts[i] = Text(font, 12, c.strings, c.adjustments);
            texts[i]->GetTextState().SetCharSpacing(c.spacing);
            texts[i]->GetTextState().SetHorizontalScale(c.scale);
            texts[i]->GetTextState().SetRenderMode(c.mode);
            texts[i]->GetTextState().SetTextMatrix(c.textMatrix);
            texts[i]->GetStrokeState().SetLineWidth(3);
            // The false holds back the layout that SetOrigin would otherwise run, so that the
            // second object gets no full layout before the one for drawing.
            texts[i]->SetOrigin(PdfPoint{72, 500}, false);
        }
        advances[0] = texts[0]->UpdateLayout(c.scale);
        // Taken after the full layout, so that the difference counts the drawing layout alone.
        const uint64_t measures = PdfTextObject::GetMeasureCount();
        advances[1] = texts[1]->LayOutForDrawing(c.scale);
        // One measurement for each of the four characters.
        EXPECT_EQ(PdfTextObject::GetMeasureCount() - measures, 4u);
        const PdfTextObject& full = *texts[0];
        PdfTextObject& drawn = *texts[1];
        // Compared exactly and not within a tolerance: both ways must reach the very same numbers.
        EXPECT_EQ(advances[0].x, advances[1].x);
        EXPECT_EQ(advances[0].y, advances[1].y);
        // What drawing reads is there and the same.
        const PdfRect a = full.GetBBox(), b = drawn.GetBBox();
        EXPECT_TRUE(a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1);
        ASSERT_EQ(full.GetCharCount(), drawn.GetCharCount());
        for (int k = 0; k < full.GetCharCount(); ++k) {
            // GetDrawnChars shows the characters as they are, without completing the layout;
            // GetChars below completes it.
            const PdfTextChar& x = full.GetDrawnChars()[k];
            const PdfTextChar& y = drawn.GetDrawnChars()[k];
            EXPECT_EQ(x.code, y.code);
            EXPECT_EQ(x.position, y.position);
            EXPECT_EQ(x.advance, y.advance);
            // Not read yet.
            EXPECT_TRUE(y.unicode.empty());
        }
        const auto write = [](const PdfTextObject& t) {
            return Written([&](std::ostream& out) { t.WriteContent(out); });
        };
        // Written before anything read it, the same content.
        EXPECT_EQ(write(full), write(drawn));
        // The first reader completes it without measuring again.
        const uint64_t beforeRead = PdfTextObject::GetMeasureCount();
        const std::vector<PdfTextChar>& read = drawn.GetChars();
        // An unchanged count shows that boxes and blank flags come from what the drawing layout
        // had already measured.
        EXPECT_EQ(PdfTextObject::GetMeasureCount(), beforeRead);
        for (int k = 0; k < full.GetCharCount(); ++k) {
            const PdfTextChar& x = full.GetDrawnChars()[k];
            const PdfTextChar& y = read[k];
            EXPECT_EQ(x.unicode, y.unicode);
            EXPECT_EQ(x.blankGlyph, y.blankGlyph);
            EXPECT_TRUE(x.box.x0 == y.box.x0 && x.box.y0 == y.box.y0 && x.box.x1 == y.box.x1 && x.box.y1 == y.box.y1);
            EXPECT_TRUE(x.glyphBox.x0 == y.glyphBox.x0 && x.glyphBox.y1 == y.glyphBox.y1);
        }
        // Edits after it: the same characters and boxes as on the object laid out at once.
        for (PdfTextObject* t : {texts[0].get(), texts[1].get()}) {
            // Inserting at 1 leaves character 0 in its place, so the second round still takes the
            // same character from full, although the first round has edited it.
            t->InsertChars(1, full.GetChar(0));
            t->TrimTrailingBlanks();
        }
        ASSERT_EQ(full.GetCharCount(), drawn.GetCharCount());
        for (int k = 0; k < full.GetCharCount(); ++k) {
            EXPECT_EQ(full.GetChar(k).unicode, drawn.GetChar(k).unicode);
            EXPECT_EQ(full.GetChar(k).box.x1, drawn.GetChar(k).box.x1);
        }
        EXPECT_EQ(write(full), write(drawn));
    }
}

TEST_F(PdfTextObjectTest, BlankGlyphsAreFlaggedAndTrimmedAtTheEnd)
{
    PdfFont font = Helvetica();
    auto text = Text(font, 10, {"AB  "}, {0});
    // Blank glyphs are recognised by the layout, so it has to run before trimming.
    text->UpdateLayout(1);
    ASSERT_EQ(text->GetCharCount(), 4);
    EXPECT_TRUE(text->GetChar(3).blankGlyph);
    EXPECT_FALSE(text->GetChar(0).blankGlyph);
    // The blank glyph's box is its advance, one em high.
    EXPECT_NEAR(text->GetChar(3).glyphBox.x1, kSpace / 1000, 1e-4);
    EXPECT_NEAR(text->GetChar(3).glyphBox.y1, 1, 1e-4);
    EXPECT_TRUE(text->EndsWithBlank());
    text->TrimTrailingBlanks();
    ASSERT_EQ(text->GetCharCount(), 2);
    EXPECT_FALSE(text->EndsWithBlank());
    // The box has to shrink with the characters: A and B alone take 13.34.
    EXPECT_NEAR(text->GetBBox().x1 - text->GetBBox().x0, (kA + kB) / 100, 0.6);

    // A visible glyph that reads as a space stops the trimming.
    FzObject cmap = pagetest::AddStream(t, "<<>>",
                                        "begincmap 1 begincodespacerange <00> <FF> endcodespacerange "
                                        "2 beginbfchar <20> <0020> <41> <0020> endbfchar endcmap");
    form->AddFontResource("F2", Add(t, ("<</Type/Font/Subtype/Type1/BaseFont/Helvetica/ToUnicode " +
                                        std::to_string(cmap.GetObjectNumber()) + " 0 R>>").c_str()));
    auto visible = Text(form->LoadFontResource("F2"), 10, {"B A "}, {0});
    visible->UpdateLayout(1);
    // Characters are B, space, A, space. Trimming takes the last one and stops at A: IsBlankChar
    // goes by the Unicode value, while trimming also needs an empty glyph.
    EXPECT_TRUE(PdfTextObject::IsBlankChar(visible->GetChar(2)));
    visible->TrimTrailingBlanks();
    EXPECT_EQ(visible->GetCharCount(), 3);

    // A Type 3 glyph is a small content stream; this one only declares its width.
    FzObject glyph = pagetest::AddStream(t, "<<>>", "0 0 d0");
    form->AddFontResource("T3", Add(t, ("<</Type/Font/Subtype/Type3/FontBBox[0 0 1000 1000]/FontMatrix[0.001 0 0 0.001 0 0]"
                                        "/CharProcs<</space " + std::to_string(glyph.GetObjectNumber()) +
                                        " 0 R>>/Encoding<</Differences[32/space]>>/FirstChar 32/LastChar 32"
                                        "/Widths[500]/ToUnicode " +
                                        std::to_string(pagetest::AddStream(t, "<<>>",
                                            "begincmap 1 begincodespacerange <00> <FF> endcodespacerange "
                                            "1 beginbfchar <20> <0020> endbfchar endcmap").GetObjectNumber()) +
                                        " 0 R>>").c_str()));
    PdfFont type3 = form->LoadFontResource("T3");
    ASSERT_TRUE(type3.IsLoaded());
    auto painted = Text(type3, 10, {"  "}, {0});
    painted->UpdateLayout(1);
    // Both characters read as spaces, so the run ends with a blank, yet trimming leaves the
    // characters of this Type 3 font alone.
    EXPECT_TRUE(painted->EndsWithBlank());
    painted->TrimTrailingBlanks();
    EXPECT_EQ(painted->GetCharCount(), 2);
}

// Trimmed blanks leave what the object shows but not what it writes, until its characters change.
TEST_F(PdfTextObjectTest, TrimmedBlanksAreWrittenUntilTheCharactersChange)
{
    PdfFont font = Helvetica();
    // The layout comes first, because trimming depends on the blank flags that it sets.
    auto trimmed = [&](const std::vector<std::string>& strings, const std::vector<float>& adjustments) {
        auto text = Text(font, 10, strings, adjustments);
        text->UpdateLayout(1);
        text->TrimTrailingBlanks();
        return text;
    };
    auto shown = [](const PdfTextObject& text) {
        return Written([&](std::ostream& out) { text.WriteTextShowing(out); });
    };
    const std::string whole = " 0.000000 0.000000 TD  [(AB)-250.000000( )30.000000( )] TJ ";

    // The two blanks leave the character count and go into the held list, each with its
    // adjustment, so the written text stays as it was.
    auto text = trimmed({"AB", " ", " "}, {-250, 30, 0});
    ASSERT_EQ(text->GetCharCount(), 2);
    EXPECT_FALSE(text->EndsWithBlank());
    EXPECT_EQ(text->GetHeldBlanks().size(), 2u);
    EXPECT_EQ(shown(*text), whole);
    // A second trim finds nothing more to take and keeps what it holds.
    text->TrimTrailingBlanks();
    EXPECT_EQ(shown(*text), whole);
    // A full clone carries the held blanks along. A range of the same two characters does not,
    // although it keeps the adjustment of B.
    std::unique_ptr<PdfTextObject> clone(PdfTextObject::Clone(*text));
    EXPECT_EQ(clone->GetCharCount(), 2);
    EXPECT_EQ(shown(*clone), whole);
    std::unique_ptr<PdfTextObject> part(PdfTextObject::CloneRange(*text, 0, 2));
    EXPECT_EQ(shown(*part), " 0.000000 0.000000 TD  [(AB)-250.000000] TJ ");

    // Based on A, but with a code that shows up as Z in the written text.
    PdfTextChar z = text->GetChar(0);
    z.code = 'Z';
    z.adjustment = 0;
    // Each edit starts from a freshly trimmed run, and written is the TJ part expected after it.
    struct Case {
        const char* name;
        std::function<void(PdfTextObject&)> edit;
        const char* written;
    };
    // TakeChars includes both of its bounds, so 0, 0 takes A. A change made to the shown
    // characters drops the held blanks, even when it happens at the front. Indices count the two
    // shown characters only, so 2, 3 cannot reach the held blanks and is refused.
    const Case cases[] = {
        {"take", [](PdfTextObject& t) { t.TakeChars(0, 0); }, "[(B)-250.000000] TJ"},
        {"insert", [&](PdfTextObject& t) { t.InsertChars(0, z); }, "[(ZAB)-250.000000] TJ"},
        {"insert a list", [&](PdfTextObject& t) { t.InsertChars(2, std::vector<PdfTextChar>{z}); },
         "[(AB)-250.000000(Z)] TJ"},
        {"append", [&](PdfTextObject& t) { t.AppendChars(z); }, "[(AB)-250.000000(Z)] TJ"},
        {"append a list", [&](PdfTextObject& t) { t.AppendChars(std::vector<PdfTextChar>{z}); },
         "[(AB)-250.000000(Z)] TJ"},
        {"set", [](PdfTextObject& t) { t.SetCharacters({"C"}, {0}); }, "[(C)] TJ"},
        // Edits refused change nothing and keep the blanks.
        {"take out of range", [](PdfTextObject& t) { t.TakeChars(2, 3); }, "[(AB)-250.000000( )30.000000( )] TJ"},
        {"insert out of range", [&](PdfTextObject& t) { t.InsertChars(3, z); },
         "[(AB)-250.000000( )30.000000( )] TJ"},
        {"append nothing", [](PdfTextObject& t) { t.AppendChars(std::vector<PdfTextChar>{}); },
         "[(AB)-250.000000( )30.000000( )] TJ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto edited = trimmed({"AB", " ", " "}, {-250, 30, 0});
        c.edit(*edited);
        const std::string written = shown(*edited);
        // The comparison starts at the bracket, leaving out the TD, which is the same in these
        // cases. The blank added here follows TJ.
        EXPECT_EQ(written.substr(written.find('[')), std::string(c.written) + " ");
        // Trimming after the edit holds nothing dropped before.
        edited->TrimTrailingBlanks();
        EXPECT_EQ(shown(*edited), written);
    }

    // A run of blanks only shows nothing and still writes a whole TJ; one without any
    // characters writes an empty array, not an open string.
    auto blanks = trimmed({"  "}, {0});
    // Nothing is left to show and the box has no width, but WriteContent must still write the
    // object because of the held blanks.
    EXPECT_EQ(blanks->GetCharCount(), 0);
    EXPECT_EQ(blanks->GetBBox().Width(), 0);
    EXPECT_EQ(shown(*blanks), " 0.000000 0.000000 TD  [(  )] TJ ");
    EXPECT_NE(Written([&](std::ostream& out) { blanks->WriteContent(out); }).find("[(  )] TJ"), std::string::npos);
    PdfTextObject empty(form.get());
    EXPECT_EQ(shown(empty), " 0.000000 0.000000 TD  [] TJ ");
    EXPECT_TRUE(Written([&](std::ostream& out) { empty.WriteContent(out); }).empty());
}

TEST_F(PdfTextObjectTest, CharacterOperationsCheckTheirIndices)
{
    PdfFont font = Helvetica();
    auto text = Text(font, 10, {"ABC"}, {0});
    text->SetOrigin(PdfPoint{0, 0});
    // Taken from the laid-out run and inserted again below. It carries no position of its own that
    // counts, since each insertion lays the run out anew.
    const PdfTextChar c = text->GetChar(2);

    EXPECT_TRUE(text->CopyChars(-1, 1).empty());
    // The upper bound is included and must be a valid index. 3 is one too far, and the whole
    // request is refused instead of being cut to fit.
    EXPECT_TRUE(text->CopyChars(1, 3).empty());
    ASSERT_EQ(text->CopyChars(1, 2).size(), 2u);
    EXPECT_EQ(text->CopyChars(1, 2)[1].code, 'C');

    EXPECT_FALSE(text->InsertChars(4, c));
    EXPECT_FALSE(text->InsertChars(-1, c));
    // An empty list is refused even at a valid index, so false does not point to a bad index
    // alone.
    EXPECT_FALSE(text->InsertChars(0, std::vector<PdfTextChar>{}));
    EXPECT_FALSE(text->InsertChars(4, std::vector<PdfTextChar>{c}));
    EXPECT_EQ(text->GetCharCount(), 3);
    // Index = count appends, and the layout follows.
    ASSERT_TRUE(text->InsertChars(3, c));
    ASSERT_EQ(text->GetCharCount(), 4);
    // The inserted C starts behind A, B and C, at 20.56.
    EXPECT_FLOAT_EQ(text->GetChar(3).position, (kA + kB + kC) / 100);
    EXPECT_NEAR(text->GetBBox().x1, (kA + kB + 2 * kC) / 100, 0.5);

    // A and B leave the run and C C remains, so the second C moves up to 7.22.
    std::vector<PdfTextChar> taken = text->TakeChars(0, 1);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].code, 'A');
    ASSERT_EQ(text->GetCharCount(), 2);
    EXPECT_FLOAT_EQ(text->GetChar(1).position, kC / 100);
    EXPECT_TRUE(text->TakeChars(5, 6).empty());
    EXPECT_EQ(text->GetCharCount(), 2);

    text->AppendChars(std::vector<PdfTextChar>{});
    EXPECT_EQ(text->GetCharCount(), 2);
    // The run is now C C A B, and the C appended next starts at (2 * 722 + 667 + 667) / 100 =
    // 27.78.
    text->AppendChars(taken);
    text->AppendChars(c);
    EXPECT_EQ(text->GetCharCount(), 5);
    EXPECT_FLOAT_EQ(text->GetChar(4).position, (2 * kC + kA + kB) / 100);
    ASSERT_TRUE(text->InsertChars(0, taken));
    EXPECT_EQ(text->GetChar(1).code, 'B');
}

TEST_F(PdfTextObjectTest, ClonesCopyCharactersAndClonedRangesDropTheMatrix)
{
    PdfFont font = Helvetica();
    auto text = Text(font, 10, {"ABCD"}, {0});
    text->SetMatrix(PdfMatrix{2, 0, 0, 2, 5, 5});
    text->SetOrigin(PdfPoint{10, 10});
    text->SetInEdit(true);

    // A clone gets an id of its own but keeps matrix, edit flag, origin, text state and the
    // Unicode values already derived.
    std::unique_ptr<PdfTextObject> clone(PdfTextObject::Clone(*text));
    EXPECT_NE(clone->GetId(), text->GetId());
    EXPECT_EQ(clone->GetCharCount(), 4);
    EXPECT_EQ(clone->GetMatrix().a, 2);
    EXPECT_TRUE(clone->IsInEdit());
    EXPECT_EQ(clone->GetOrigin().x, 10);
    EXPECT_EQ(clone->GetChar(3).unicode, std::vector<int32_t>{'D'});
    EXPECT_EQ(clone->GetTextState().GetFontSize(), 10);

    // The end is left out here, unlike in TakeChars and CopyChars: 1, 3 means B and C. The matrix
    // goes back to the identity, while the origin stays.
    std::unique_ptr<PdfTextObject> range(PdfTextObject::CloneRange(*text, 1, 3));
    ASSERT_EQ(range->GetCharCount(), 2);
    EXPECT_EQ(range->GetChar(0).code, 'B');
    EXPECT_EQ(range->GetChar(1).code, 'C');
    EXPECT_EQ(range->GetMatrix().a, 1);
    EXPECT_EQ(range->GetMatrix().e, 0);
    EXPECT_EQ(range->GetOrigin().y, 10);
    std::unique_ptr<PdfTextObject> none(PdfTextObject::CloneRange(*text, 2, 2));
    EXPECT_EQ(none->GetCharCount(), 0);
    // Bounds past the characters are held to them.
    std::unique_ptr<PdfTextObject> tail(PdfTextObject::CloneRange(*text, 3, 99));
    ASSERT_EQ(tail->GetCharCount(), 1);
    EXPECT_EQ(tail->GetChar(0).code, 'D');
    // A start behind the end gives an empty object, just like equal bounds.
    std::unique_ptr<PdfTextObject> reversed(PdfTextObject::CloneRange(*text, 3, 1));
    EXPECT_EQ(reversed->GetCharCount(), 0);
    // The negative start is raised to 0, which leaves A alone.
    std::unique_ptr<PdfTextObject> head(PdfTextObject::CloneRange(*text, -4, 1));
    EXPECT_EQ(head->GetCharCount(), 1);
}

TEST(PdfTextObjectCharTest, BlankAndCjkSets)
{
    struct Case {
        std::vector<int32_t> unicode;
        bool blank;
        bool cjk;
    };
    // Both tests accept a character with exactly one code point; two blanks or two ideographs in
    // one character count as neither. The blank set has gaps: U+2000 is in it, U+2001 and the
    // no-break space U+00A0 are not. The ideographic space U+3000 is blank but not CJK, and
    // U+20000 shows that values above 16 bits are handled.
    const Case cases[] = {
        {{' '}, true, false},     {{0x3000}, true, false},  {{0xA0}, false, false},
        {{0x2001}, false, false}, {{0x2000}, true, false},  {{0x205F}, true, false},
        {{0x3005}, false, true},  {{0x4E00}, false, true},  {{0x3001}, false, false},
        {{0x3021}, false, true},  {{0xAC00}, false, true},  {{0x20000}, false, true},
        {{0xFF9E}, false, false}, {{0x4E00, 0x4E01}, false, false}, {{' ', ' '}, false, false},
        {{}, false, false},       {{'A'}, false, false},
    };
    for (const Case& c : cases) {
        const PdfTextChar ch = CharWith(c.unicode);
        // The failure message names the first code point, or -1 where there is none, as an empty
        // vector must not be indexed.
        EXPECT_EQ(PdfTextObject::IsBlankChar(ch), c.blank) << (c.unicode.empty() ? -1 : c.unicode[0]);
        EXPECT_EQ(PdfTextObject::IsCjkChar(ch), c.cjk) << (c.unicode.empty() ? -1 : c.unicode[0]);
    }
}

TEST_F(PdfTextObjectTest, BlankAndCjkEnds)
{
    PdfTextObject text(form.get());
    // An object without characters counts as blank as a whole, but has no first or last character
    // to start or end with one.
    EXPECT_TRUE(text.IsBlank());
    EXPECT_FALSE(text.StartsWithBlank());
    EXPECT_FALSE(text.EndsWithCjk());
    // Without a font the layout leaves the given Unicode values alone.
    text.AppendChars(std::vector<PdfTextChar>{CharWith({0x3000}), CharWith({0x4E00})});
    EXPECT_FALSE(text.IsBlank());
    EXPECT_TRUE(text.StartsWithBlank());
    EXPECT_FALSE(text.EndsWithBlank());
    EXPECT_TRUE(text.EndsWithCjk());
    EXPECT_FALSE(text.StartsWithCjk());
    // Takes the ideograph away and leaves the blank alone.
    text.TakeChars(1, 1);
    EXPECT_TRUE(text.IsBlank());
}

TEST_F(PdfTextObjectTest, RenderedFontSizeLeavesOutZeroScales)
{
    PdfFont font = Helvetica();
    // A negative size and a negative scale check that the rendered sizes are given as absolute
    // values.
    auto text = Text(font, -12, {"A"}, {0});
    text->GetTextState().SetHorizontalScale(-0.5f);
    text->GetTextState().SetTextMatrix(2, 0, 0, 3, 0, 0);
    // The height is 12 * 3 = 36. The width takes in the horizontal scale: 12 * 0.5 * 2 = 12.
    EXPECT_FLOAT_EQ(text->GetRenderedFontSize(), 36);
    EXPECT_FLOAT_EQ(text->GetRenderedFontWidth(), 12);
    // A matrix of zeros would make the size 0; its factor is left out, so the 36 stays.
    text->SetMatrix(PdfMatrix{0, 0, 0, 0, 0, 0});
    EXPECT_FLOAT_EQ(text->GetRenderedFontSize(), 36);
    // With a quarter turn the scales sit off the diagonal. The y axis is stretched by 4 and the x
    // axis by 2, giving 36 * 4 = 144 and 12 * 2 = 24.
    text->SetMatrix(PdfMatrix{0, 2, 4, 0, 0, 0});
    EXPECT_FLOAT_EQ(text->GetRenderedFontSize(), 144);
    EXPECT_FLOAT_EQ(text->GetRenderedFontWidth(), 24);
}

TEST_F(PdfTextObjectTest, WritingMapsTheOriginBackAndEscapesMultiByteCodes)
{
    PdfFont font = Helvetica();
    auto text = Text(font, 10, {"A"}, {0});
    text->GetTextState().SetTextMatrix(2, 0, 0, 2, 50, 0);
    text->SetOrigin(PdfPoint{172, 700});
    // The origin is held after the text matrix but TD works before it, so it is mapped back: (172
    // - 50) / 2 = 61 and 700 / 2 = 350.
    EXPECT_EQ(Written([&](std::ostream& out) { text->WriteTextShowing(out); }),
              " 61.000000 350.000000 TD  [(A)] TJ ");

    // Codes are written by their own byte counts, escapes inside.
    PdfTextChar wide;
    // The low byte is an opening parenthesis. It has to be escaped even as the second byte of a
    // code, because a reader of the string looks at single bytes.
    wide.code = 0x0028;
    wide.codeLength = 2;
    PdfTextChar zero;
    // A code of 0 still has a length of one byte and must not disappear from the string.
    zero.code = 0;
    zero.codeLength = 1;
    zero.adjustment = 120;
    PdfTextChar newline;
    newline.code = 0x0A0D;
    newline.codeLength = 2;
    PdfTextObject bytes(form.get());
    bytes.AppendChars(std::vector<PdfTextChar>{wide, zero, newline});
    // High bytes go first, so 0x0A0D becomes \n\r. The expected part with zero bytes needs its
    // explicit length of 4, as a plain literal would end at the first of them.
    EXPECT_EQ(Written([&](std::ostream& out) { bytes.WriteTextShowing(out); }),
              std::string(" 0.000000 0.000000 TD  [(") + std::string("\0\\(\0", 4) + ")120.000000(\\n\\r)] TJ ");
}

// A vertical font advances down the y axis and stacks its character boxes.
TEST(PdfTextObjectVerticalTest, VerticalRunAdvancesDownwards)
{
    // The font below refers to objects 204 and 205 of this document, so it cannot be built in an
    // empty one.
    TestLibDoc t(fzdoctest::CorpusFile("luaharfbuzz.pdf"));
    std::unique_ptr<PdfForm> form = pagetest::NewForm(t);
    // Identity-V reads two bytes per code and makes the font vertical.
    form->AddFontResource("V", Add(t, "<</Type/Font/Subtype/Type0/BaseFont/T/Encoding/Identity-V"
                                      "/DescendantFonts[204 0 R]/ToUnicode 205 0 R>>"));
    PdfFont font = form->LoadFontResource("V");
    ASSERT_TRUE(font.IsVertical());
    {
        PdfTextObject text(form.get());
        text.GetTextState().SetFont(font);
        text.GetTextState().SetFontSize(10);
        text.GetTextState().SetCharSpacing(1);
        // 'A', 'B' and a lone byte that no two-byte code takes.
        text.SetCharacters({std::string("\x00\x24\x00\x25\x41", 5)}, {0});
        ASSERT_EQ(text.GetCharCount(), 3);
        EXPECT_EQ(text.GetChar(2).code, 0u);
        EXPECT_EQ(text.GetChar(2).codeLength, 1);
        // The lone byte is taken out again, so that only A and B are laid out and written.
        text.TakeChars(2, 2);
        text.SetOrigin(PdfPoint{100, 500});
        const PdfPoint advance = text.UpdateLayout(1);
        EXPECT_EQ(advance.x, 0);
        // Each character goes down by 10, and Tc adds a positive 1, which shortens the step to 9.
        // For two characters that makes -18.
        EXPECT_NEAR(advance.y, -10 + 1 - 10 + 1, 1e-4);
        EXPECT_NEAR(text.GetChar(1).position, -9, 1e-4);
        EXPECT_NEAR(text.GetChar(0).advance, -10, 1e-4);
        const PdfRect a = text.GetChar(0).box;
        const PdfRect b = text.GetChar(1).box;
        EXPECT_NEAR(a.y1, 500, 1e-3);
        // A spans 500 to 490 and B 491 to 481. They overlap by 1 because Tc pulls B upwards.
        EXPECT_NEAR(a.y0, 490, 1e-3);
        EXPECT_NEAR(b.y1, 491, 1e-3);
        EXPECT_NEAR(b.y0, 481, 1e-3);
        EXPECT_EQ(a.x0, b.x0);
        // In vertical writing the origin lies above the glyph and not at its left edge, so the box
        // reaches to both sides of x = 100.
        EXPECT_LT(a.x0, 100);
        EXPECT_GT(a.x1, 100);
        EXPECT_EQ(text.GetChar(1).unicode, std::vector<int32_t>{'B'});
        EXPECT_EQ(Written([&](std::ostream& out) { text.WriteTextShowing(out); }),
                  std::string(" 100.000000 500.000000 TD  [(") + std::string("\0$\0%", 4) + ")] TJ ");
    }
    // Clearing goes through the context of the document, so it has to happen while t still exists.
    // The text object is already gone with the inner block.
    ft2gsub_clear_cache(t.ctx());
}

// Poppler reads the written run and finds its words where the layout put the characters.
TEST_F(PdfTextObjectTest, PopplerFindsTheWordsWhereTheLayoutPutThem)
{
    PdfFont font = Helvetica();
    // The adjustment of -3000 opens a gap of 3000 / 1000 * 20 = 60 units, wide enough for the run
    // to be read as two words.
    auto text = Text(font, 20, {"Hel", "lo"}, {-3000, 0});
    text->GetTextState().SetTextMatrix(1, 0, 0, 1, 0, 0);
    text->SetOrigin(PdfPoint{72, 700});
    const std::string content = Written([&](std::ostream& out) { text->WriteContent(out); });

    fzdoctest::TempDir dir;
    const std::string path = dir.File("text.pdf");
    // The references depend on the order of this list: catalog 1, pages 2, page 3, content 4, font
    // 5. The content length is taken from the string that was really written.
    ASSERT_TRUE(fzdoctest::WriteFile(
        path, fzdoctest::MakePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R "
                                  ">> >> /Contents 4 0 R >>",
                                  "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                                      "\nendstream",
                                  "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"})));
    // Checks the file itself first, so that a difference below can be put down to the text and not
    // to a broken document.
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
    const fzdoctest::RunResult r = fzdoctest::Run({"pdftotext", "-bbox", path, "-"});
    ASSERT_EQ(r.status, 0) << r.output;
    // Lines of the form <word xMin="72.000000" yMin=".." xMax="102.000000" yMax="..">Hel</word>.
    std::vector<std::pair<float, float>> boxes;
    std::vector<std::string> words;
    // The 2 skips the equals sign and the opening quote, and stof stops by itself at the closing
    // one. A missing attribute gives -1, which matches no expected position.
    auto attribute = [](const std::string& line, const char* name) {
        const size_t at = line.find(std::string(name) + "=\"");
        return at == std::string::npos ? -1.0f : std::stof(line.substr(at + std::strlen(name) + 2));
    };
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
        const size_t open = line.find("<word ");
        const size_t close = line.find("</word>");
        if (open == std::string::npos || close == std::string::npos)
            continue;
        boxes.emplace_back(attribute(line, "xMin"), attribute(line, "xMax"));
        // The word starts after the bracket that ends its opening tag, so the search begins at
        // that tag.
        const size_t text = line.find('>', open) + 1;
        words.push_back(line.substr(text, close - text));
    }
    // An ASSERT, because the checks below index the boxes and need exactly these two words.
    ASSERT_EQ(words, (std::vector<std::string>{"Hel", "lo"}));
    // Characters 0 to 2 form the first word and 3 to 4 the second, so the edges come from the
    // first and last character of each.
    EXPECT_NEAR(boxes[0].first, text->GetChar(0).box.x0, 0.05);
    EXPECT_NEAR(boxes[0].second, text->GetChar(2).box.x1, 0.05);
    EXPECT_NEAR(boxes[1].first, text->GetChar(3).box.x0, 0.05);
    EXPECT_NEAR(boxes[1].second, text->GetChar(4).box.x1, 0.05);
    // Calculated without the layout as a cross-check: H, e and l take 1500 * 0.02 = 30 units, so
    // the second word starts at 72 + 30 + 60 = 162.
    EXPECT_NEAR(boxes[1].first, 72 + (722 + 556 + 222) * 0.02f + 60, 0.05);
}

} // namespace
