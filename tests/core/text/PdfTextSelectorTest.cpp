// Find inside one text block: blank runs, line and paragraph breaks, gaps between runs, case,
// whole words, direction, and how a repeated find goes on from the previous hit.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "OnePageDocument.h"
#include "content/PdfPageObject.h"
#include "content/PdfTextObject.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextCursor.h"
#include "resources/PdfFontService.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"
#include "text/PdfTextSelector.h"

using folvane::PdfTextBlock;
using folvane::PdfTextCursor;
using folvane::PdfTextPosition;
using folvane::PdfTextSelector;

namespace {

// Bits that are or-ed together, as in kWhole | kBack. Options of 0 mean a forward search that
// ignores case and also finds text inside words.
constexpr uint32_t kWhole = PdfTextSelector::kWholeWord;
constexpr uint32_t kCase = PdfTextSelector::kMatchCase;
constexpr uint32_t kBack = PdfTextSelector::kBackward;

// Paragraphs of lines of runs. A run starting with '+' follows the previous one without a gap
// (the same text line of the content); other runs of a line stand well apart.
using Layout = std::vector<std::vector<std::vector<std::string>>>;

const char* const kFont = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

// Writes each run that stands apart as its own text object, and a '+' run as a second Tj in the
// same one, so it starts where the first ended. {"say Hel", "+lo there"} gives "BT /F1 10 Tf 50
// 700 Td (say Hel) Tj (lo there) Tj ET". Text goes in unescaped: balanced parentheses are legal in
// a PDF string, but a lone one or a backslash would change what is read.
std::string ContentOf(const Layout& layout)
{
    std::string content;
    int row = 0;
    for (const auto& paragraph : layout) {
        for (const auto& line : paragraph) {
            // Lines are 14 units apart and runs start 250 apart, from x 50.
            const int y = 700 - 14 * row++;
            for (size_t r = 0; r < line.size(); ++r) {
                const std::string& text = line[r];
                // Only a later run of a line may start with '+': the first one has to open the
                // text object with BT and set the font.
                if (text[0] == '+') {
                    content += " (" + text.substr(1) + ") Tj";
                    continue;
                }
                // Closes the previous run's text object; the line's last one is closed after the
                // loop.
                if (r > 0)
                    content += " ET ";
                content += "BT /F1 10 Tf " + std::to_string(50 + 250 * static_cast<int>(r)) + " " +
                           std::to_string(y) + " Td (" + text + ") Tj";
            }
            content += " ET\n";
        }
        // Leaves one row free between paragraphs. After two lines at 700 and 686 the next
        // paragraph begins at 658.
        ++row;
    }
    return content;
}

// One block over the page's text objects, grouped as the layout says.
// The same font with A, B and C read as three ideographs.
const char* const kIdeographFont =
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding /ToUnicode 6 0 R >>";
// /Length counts the bytes from /CIDInit to the last "end", without the newline before endstream.
// Whoever changes the map has to change it too.
const char* const kIdeographCMap =
    "<< /Length 249 >>\nstream\n/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T def "
    "1 begincodespacerange <00> <FF> endcodespacerange 3 beginbfchar <41> <4E2D> <42> <6587> <43> <5B57> "
    "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end\nendstream";

// Writes the layout as a real page, then groups the page's text objects into lines and paragraphs
// by hand. The positions the tests expect thus follow the layout and not the page's own grouping
// into blocks.
class SelectorDoc : public pagetest::OnePageDocument {
public:
    // The resources name the font as object 5, and the ideograph font names its map as object 6,
    // so the order of the extra objects must stay font first, then map.
    explicit SelectorDoc(const Layout& layout, bool ideographs = false)
        : OnePageDocument("find.pdf", "/MediaBox [0 0 612 792]", ContentOf(layout), "<< /Font << /F1 5 0 R >> >>",
                          ideographs ? std::vector<std::string>{kIdeographFont, kIdeographCMap}
                                     : std::vector<std::string>{kFont})
    {
        // Leaves block null and complete false, which the tests assert on before they search.
        if (!Page())
            return;
        std::vector<folvane::PdfPageObject*> objects;
        for (auto it = Page()->Begin(); it != Page()->End(); ++it) {
            if (*it && (*it)->AsText())
                objects.push_back(*it);
        }
        // Runs and text objects are paired by order alone: each run writes one Tj, and next counts
        // through the page's text objects across lines and paragraphs.
        size_t next = 0;
        block.reset(new PdfTextBlock(Page()));
        for (const auto& paragraphRuns : layout) {
            auto* paragraph = new folvane::PdfTextParagraph();
            for (const auto& lineRuns : paragraphRuns) {
                auto* line = new folvane::PdfTextLine();
                for (size_t r = 0; r < lineRuns.size() && next < objects.size(); ++r)
                    line->AppendRun(new folvane::PdfPageText(Page(), objects[next++]));
                // A line's box is updated once its runs are in, and the block's once its
                // paragraphs are.
                line->UpdateBBox();
                paragraph->AppendLine(line);
            }
            block->AppendParagraph(paragraph);
        }
        block->UpdateBBox();
        // True when no text object of the page was left without a run.
        complete = next == objects.size();
    }

    std::unique_ptr<PdfTextBlock> block;
    bool complete = false;
};

// For ASCII only: where char is signed, a byte from 0x80 up would turn into a huge code point.
std::vector<uint32_t> U(const std::string& ascii)
{
    return std::vector<uint32_t>(ascii.begin(), ascii.end());
}

using Pos = std::tuple<int, int, int, int>;

// Makes positions comparable in one check and printable by gtest when they differ.
Pos P(const PdfTextPosition& p)
{
    return Pos{p.paragraph, p.line, p.run, p.character};
}

const Pos kNone{-1, -1, -1, -1};

class PdfTextSelectorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { folvane::PdfFontService::Instance().Initialize({}); }
};

} // namespace

TEST_F(PdfTextSelectorTest, FindsTheFirstHitOfEachQuery)
{
    // The block holds no run for the space between "sat" and "on": "on" is run 1, and the blank
    // that "sat on" matches comes from the gap alone.
    const Layout words = {{{"The cat sat", "on"}, {"the mat."}}, {{"Cat"}}};
    // By glyph: a is 0, b is 4, "concat" 6 to 11, "cats" 13 to 16, the "cat" in parentheses 19 to
    // 21, "cat9" 24 to 27 and the last "cat" 29 to 31. The first plain hit for "cat" is thus 9,
    // the first whole word 19, and the last whole word 29.
    const Layout cats = {{{"a   b concat cats (cat) cat9 cat"}}};
    // "Hello" starts at glyph 4 of run 0 and ends with glyph 1 of run 1.
    const Layout split = {{{"say Hel", "+lo there"}}};
    // The c at 1 breaks the candidate begun at 0 and must itself begin the next, or the hit at 1
    // to 3 is lost. The same goes for the a at 6 in "aab".
    const Layout repeated = {{{"ccat aab"}}};
    const Layout xcat = {{{"xcat cat"}}};
    struct Case {
        const char* name;
        const Layout* layout;
        std::string query;
        uint32_t options;
        // Positions of the first and the last glyph of the hit, both part of it; kNone in both
        // says that nothing is found.
        Pos first;
        Pos last;
    } cases[] = {
        {"plain", &words, "cat", 0, {0, 0, 0, 4}, {0, 0, 0, 6}},
        {"case kept", &words, "Cat", kCase, {1, 0, 0, 0}, {1, 0, 0, 2}},
        {"case kept, no such text", &words, "CAT", kCase, kNone, kNone},
        {"case folded", &words, "CAT", 0, {0, 0, 0, 4}, {0, 0, 0, 6}},
        {"gap between runs reads as a blank", &words, "sat on", 0, {0, 0, 0, 8}, {0, 0, 1, 1}},
        {"a line break reads as a blank", &words, "on the", 0, {0, 0, 1, 0}, {0, 1, 0, 2}},
        {"never across a paragraph", &words, "mat. Cat", 0, kNone, kNone},
        {"backward takes the last", &words, "cat", kBack, {1, 0, 0, 0}, {1, 0, 0, 2}},
        {"query blanks trimmed", &words, "  sat   ", 0, {0, 0, 0, 8}, {0, 0, 0, 10}},
        {"blank runs are one blank", &cats, "a  b", 0, {0, 0, 0, 0}, {0, 0, 0, 4}},
        {"a blank never matches a letter", &cats, "ab", 0, kNone, kNone},
        {"inside a word", &cats, "cat", 0, {0, 0, 0, 9}, {0, 0, 0, 11}},
        {"whole word skips concat and cats", &cats, "cat", kWhole, {0, 0, 0, 19}, {0, 0, 0, 21}},
        {"whole word backward skips cat9", &cats, "cat", kWhole | kBack, {0, 0, 0, 29}, {0, 0, 0, 31}},
        {"whole word of a prefix", &cats, "conc", kWhole, kNone, kNone},
        {"a retry after a broken candidate", &cats, "cats", 0, {0, 0, 0, 13}, {0, 0, 0, 16}},
        {"the letter that broke a candidate starts the next", &repeated, "cat", 0, {0, 0, 0, 1}, {0, 0, 0, 3}},
        {"and again", &repeated, "ab", 0, {0, 0, 0, 6}, {0, 0, 0, 7}},
        {"whole word after a word ending in it", &xcat, "cat", kWhole, {0, 0, 0, 5}, {0, 0, 0, 7}},
        {"a word split across two runs", &split, "Hello", 0, {0, 0, 0, 4}, {0, 0, 1, 1}},
        {"whole word across two runs", &split, "hello", kWhole, {0, 0, 0, 4}, {0, 0, 1, 1}},
        {"longer than the text", &split, "say Hello there and more", 0, kNone, kNone},
    };
    for (const Case& c : cases) {
        // Each case gets its own document and cursor, so no search goes on from the hit of
        // another.
        SelectorDoc doc(*c.layout);
        ASSERT_TRUE(doc.block && doc.complete) << c.name;
        PdfTextCursor cursor;
        const bool found = doc.block->FindText(cursor, U(c.query), c.options);
        // Return value, positions and findMatch have to tell the same story, for hits and for
        // misses.
        EXPECT_EQ(c.first != kNone, found) << c.name;
        EXPECT_EQ(c.first, P(cursor.selectionStart)) << c.name;
        EXPECT_EQ(c.last, P(cursor.selectionEnd)) << c.name;
        EXPECT_EQ(found, cursor.findMatch) << c.name;
        if (found) {
            EXPECT_EQ(c.first, P(cursor.caret)) << c.name;
            EXPECT_FALSE(cursor.selectionRects.empty()) << c.name;
        }
    }
}

// The cursor is the only memory between calls: findMatch says whether its selection is a hit to go
// on from. A failed find has two outcomes. With no text left in the search direction the old hit
// stays; with text left but no match the selection, the caret and the flag are cleared.
TEST_F(PdfTextSelectorTest, RepeatedFindGoesOnFromTheHit)
{
    SelectorDoc doc({{{"cat dog cat"}}});
    ASSERT_TRUE(doc.block && doc.complete);
    PdfTextBlock& block = *doc.block;
    PdfTextCursor cursor;
    ASSERT_TRUE(block.FindText(cursor, U("cat"), 0));
    EXPECT_EQ((Pos{0, 0, 0, 0}), P(cursor.selectionStart));
    // The search goes on after glyph 2, the end of the first hit, and finds the second "cat" at 8.
    ASSERT_TRUE(block.FindText(cursor, U("cat"), 0));
    EXPECT_EQ((Pos{0, 0, 0, 8}), P(cursor.selectionStart));
    // The hit ends on the block's last glyph: nothing is left to search, the hit stays.
    EXPECT_FALSE(block.FindText(cursor, U("cat"), 0));
    EXPECT_EQ((Pos{0, 0, 0, 8}), P(cursor.selectionStart));
    EXPECT_EQ((Pos{0, 0, 0, 10}), P(cursor.selectionEnd));
    EXPECT_TRUE(cursor.findMatch);
    // Backwards from that hit: the first one again.
    ASSERT_TRUE(block.FindText(cursor, U("cat"), kBack));
    EXPECT_EQ((Pos{0, 0, 0, 0}), P(cursor.selectionStart));
    // Nothing before the first glyph: the hit stays.
    EXPECT_FALSE(block.FindText(cursor, U("cat"), kBack));
    EXPECT_EQ((Pos{0, 0, 0, 0}), P(cursor.selectionStart));
    // Text is left after it but holds no hit: the selection goes.
    EXPECT_FALSE(block.FindText(cursor, U("bird"), 0));
    EXPECT_EQ(kNone, P(cursor.selectionStart));
    EXPECT_EQ(kNone, P(cursor.caret));
    EXPECT_TRUE(cursor.selectionRects.empty());
    EXPECT_FALSE(cursor.findMatch);

    // A selection made by hand is no find hit: the search starts over at the block's start.
    cursor.selectionStart = PdfTextPosition{0, 0, 0, 8};
    cursor.selectionEnd = PdfTextPosition{0, 0, 0, 10};
    cursor.findMatch = false;
    ASSERT_TRUE(block.FindText(cursor, U("cat"), 0));
    EXPECT_EQ((Pos{0, 0, 0, 0}), P(cursor.selectionStart));

    // Blanks only: nothing is searched and the cursor stays as it was.
    EXPECT_FALSE(block.FindText(cursor, U(" \t "), 0));
    EXPECT_EQ((Pos{0, 0, 0, 0}), P(cursor.selectionStart));
    EXPECT_TRUE(cursor.findMatch);

    // A stale hit past the block's end ends the scan without a hit and without harm.
    cursor.selectionStart = PdfTextPosition{5, 0, 0, 0};
    cursor.selectionEnd = PdfTextPosition{5, 0, 0, 2};
    EXPECT_FALSE(block.FindText(cursor, U("cat"), 0));
    // Going backwards, the search takes the last hit of the block.
    ASSERT_TRUE(block.FindText(cursor, U("cat"), kBack));
    EXPECT_EQ((Pos{0, 0, 0, 8}), P(cursor.selectionStart));
}

// A query with ideographs passes over blanks, line breaks and even paragraph breaks, which a query
// of letters does not cross.
TEST_F(PdfTextSelectorTest, IdeographsRunAcrossBlanksAndBreaks)
{
    // A, B and C read as the ideographs 4E2D, 6587 and 5B57.
    SelectorDoc doc({{{"xA B"}, {"C A"}}, {{"B"}}}, true);
    ASSERT_TRUE(doc.block && doc.complete);
    // By position: x is 0, A is 1 and B is 3 on the first line, C is 0 and A is 2 on the second,
    // and B is 0 in the next paragraph. The query for C, A, B thus runs from the second line of
    // paragraph 0 into paragraph 1.
    struct Case {
        std::vector<uint32_t> query;
        uint32_t options;
        Pos first;
        Pos last;
    } cases[] = {
        // A letter before an ideograph: the whole-word rule does not hold ideographs.
        {{0x4E2D}, kWhole, {0, 0, 0, 1}, {0, 0, 0, 1}},
        // The query's blank next to an ideograph goes, the text's blank is passed over.
        {{0x4E2D, ' ', 0x6587}, 0, {0, 0, 0, 1}, {0, 0, 0, 3}},
        {{0x4E2D, 0x6587, 0x5B57}, kWhole, {0, 0, 0, 1}, {0, 1, 0, 0}},
        {{0x5B57, 0x4E2D, 0x6587}, 0, {0, 1, 0, 0}, {1, 0, 0, 0}},
        {{0x6587, 0x5B57}, kBack, {0, 0, 0, 3}, {0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        PdfTextCursor cursor;
        EXPECT_TRUE(doc.block->FindText(cursor, c.query, c.options)) << c.query.size();
        EXPECT_EQ(c.first, P(cursor.selectionStart)) << c.query.size();
        EXPECT_EQ(c.last, P(cursor.selectionEnd)) << c.query.size();
    }
}

TEST(PdfTextSelectorClassTest, NormalisesQueriesAndClassifiesCodePoints)
{
    // Of a run of blanks the first is kept as it is, so 0x3000 followed by a tab stays 0x3000 and
    // does not become a space. Blanks at the ends go, and so does one next to an ideograph. 0x2001
    // is not a blank here and stays even at the front.
    struct Case {
        std::vector<uint32_t> query;
        std::vector<uint32_t> normalized;
        // True when an ideograph stands anywhere in the query, also behind a letter.
        bool ideograph;
    } cases[] = {
        {{'a', ' ', ' ', 'b'}, {'a', ' ', 'b'}, false},
        {{' ', 'a', '\t', ' '}, {'a'}, false},
        {{'a', 0x3000, '\t', 'b'}, {'a', 0x3000, 'b'}, false},
        {{0x4E2D, ' ', 0x6587}, {0x4E2D, 0x6587}, true},
        {{'a', ' ', 0x6587}, {'a', 0x6587}, true},
        {{0x2001, 'a'}, {0x2001, 'a'}, false},
        // Ligatures read as their letters; other presentation forms stay.
        {{0xFB01, 'l', 'e'}, {'f', 'i', 'l', 'e'}, false},
        {{0xFB00, 0xFB02, 0xFB03, 0xFB04, 0xFB05, 0xFB06, 0xFB13},
         {'f', 'f', 'f', 'l', 'f', 'f', 'i', 'f', 'f', 'l', 's', 't', 's', 't', 0xFB13}, false},
        {{' ', ' '}, {}, false},
        {{}, {}, false},
    };
    for (const Case& c : cases) {
        // Starts with the wrong answer, so the call must write the flag in each case, also for an
        // empty query.
        bool ideograph = !c.ideograph;
        EXPECT_EQ(c.normalized, PdfTextSelector::NormalizeSearchText(c.query, &ideograph));
        EXPECT_EQ(c.ideograph, ideograph);
    }
    // Control characters such as 0x01 count as blanks, but 0 does not. The set is narrower than
    // Unicode's spaces: 0x2001, 0x2007 and the no-break space 0xA0 are left out.
    for (uint32_t c : {0x01u, 0x20u, 0x1680u, 0x2000u, 0x2006u, 0x205Fu, 0x3000u})
        EXPECT_TRUE(PdfTextSelector::IsTextBlank(c)) << c;
    for (uint32_t c : {0x00u, 0x21u, 0x2001u, 0x2007u, 0xA0u, 0xFFFFFFFFu})
        EXPECT_FALSE(PdfTextSelector::IsTextBlank(c)) << c;
    // Wider than Chinese characters: Hangul, Hiragana and half-width Katakana count too. 0x9FBF is
    // in and 0x9FC0 out, which pins the upper end of that range.
    for (uint32_t c : {0x1100u, 0x3042u, 0x4E2Du, 0x9FBFu, 0xAC00u, 0xFF66u, 0x20000u, 0x2FA1Fu})
        EXPECT_TRUE(PdfTextSelector::IsIdeographic(c)) << c;
    for (uint32_t c : {0x41u, 0x3007u, 0x9FC0u, 0xFF9Eu, 0x2A6E0u})
        EXPECT_FALSE(PdfTextSelector::IsIdeographic(c)) << c;
    // The casts give the list one element type; a mix of char and unsigned literals would not
    // compile. Opening and closing marks count alike, which lets a whole-word search find the
    // "cat" in "(cat)".
    for (uint32_t c : {uint32_t('('), uint32_t('.'), uint32_t('}'), 0x80u, 0xB7u, 0x2014u, 0x3002u, 0xFF0Cu, 0xFF9Fu})
        EXPECT_TRUE(PdfTextSelector::IsBoundaryPunctuation(c)) << c;
    for (uint32_t c : {uint32_t('a'), uint32_t('0'), uint32_t('#'), uint32_t('*'), 0x95u, 0x2028u, 0x301Cu})
        EXPECT_FALSE(PdfTextSelector::IsBoundaryPunctuation(c)) << c;
}
