// The text-block functions of the engine interface: failure values and null rules over all of
// them, list sizes, caller values, device conversions on a turned page, the undo step each edit
// leaves (and the none a no-op leaves), find and replace-all.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "OnePageDocument.h"
#include "api/FolvaneConvert.h"
#include "api/FolvaneTextBlockApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "resources/PdfFontService.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::PdfPage;
using folvane::PdfPoint;
using folvane::PdfRect;

namespace {

// NaN compares false with everything, so a check written as a plain range comparison can let it
// through. The tests below put it into float arguments and into single struct fields to show that
// such input is refused.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// "Alpha Beta" on one line, "banana" below: three letters a in the last word.
const char* const kText = "BT /F1 20 Tf 100 700 Td (Alpha) Tj ET "
                          "BT /F1 20 Tf 156.7 700 Td (Beta) Tj ET "
                          "BT /F1 20 Tf 100 600 Td (banana) Tj ET";
// The reference 5 0 R has to reach kFont, the one extra object handed to the base class. The
// number and the position in that list belong together, and without the match /F1 would name no
// font.
const char* const kResources = "<< /Font << /F1 5 0 R >> >>";
const char* const kFont = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

// Builds a one-page document from a page box and a content stream, then gives the tests two views
// of it: the C handle for calling the interface and the C++ objects for checking what the call
// did. Both refer to the same document, so an edit through H() shows at once in Page() and Undo().
class ApiDoc : public pagetest::OnePageDocument {
public:
    // The defaults give the upright three-word page. A test passes its own boxes when rotation or
    // cropping matters, and its own text when stray letters would spoil a count.
    explicit ApiDoc(const std::string& boxes = "/MediaBox [0 0 612 792]", const char* text = kText)
        : OnePageDocument("textapi.pdf", boxes, text, kResources, {kFont})
    {
        // A failed open leaves Doc() null, and a constructor cannot use a fatal assertion, so the
        // tests assert on Page() themselves. The grouping level is set here, before a test asks
        // for blocks, so that block indices refer to one fixed grouping.
        if (Doc())
            Doc()->SetTextBlockGranularity(3);
    }
    // The handle is the document pointer under another type. It carries no ownership and is good
    // only as long as this ApiDoc lives.
    folvane_document H() const { return reinterpret_cast<folvane_document>(Doc()); }
    // Dereferences Doc() unchecked, so use it after the test has established that the document
    // opened.
    folvane::PdfUndoRedoManager& Undo() const { return *Doc()->GetUndoRedoManager(); }
    // The device point of a rotated-space point of the page.
    FOLVANE_POINT_s Device(const PdfPoint& p) const
    {
        // The interface has its own point struct, separate from PdfPoint, so the coordinates are
        // copied across one by one.
        const PdfPoint d = Page()->RotatedToDevicePoint(p);
        return FOLVANE_POINT_s{d.x, d.y};
    }
    // The device centre of the run's first character that holds `ch` in block order.
    FOLVANE_POINT_s At(const std::string& word, int character = 1) const
    {
        // Walks block, paragraph, line and run, and stops at the first run whose whole text equals
        // the word. A run that merely contains the word does not match, so take the points before
        // an edit splits or changes the run. The character index counts from zero: At("Alpha", 2)
        // is the centre of the p.
        for (const folvane::PdfTextBlock* block : Page()->GetTextBlocks()) {
            for (int p = 0; p < block->GetParagraphCount(); ++p) {
                const folvane::PdfTextParagraph* paragraph = block->GetParagraph(p);
                for (int l = 0; l < paragraph->GetLineCount(); ++l) {
                    const folvane::PdfTextLine* line = paragraph->GetLine(l);
                    for (int r = 0; r < line->GetRunCount(); ++r) {
                        const folvane::PdfPageText* run = line->GetRun(r);
                        std::string s;
                        // The range is inclusive, hence the count minus one. Narrowing to char is
                        // enough because the page texts of these tests are plain ASCII.
                        for (int32_t u : run->GetCodePoints(0, run->GetCharCount() - 1))
                            s += static_cast<char>(u);
                        if (s == word) {
                            // The block's frame to rotated page space, then to the device.
                            const PdfRect box = run->GetCharBox(character);
                            // The centre of the box keeps the point clear of the neighbouring
                            // characters, so rounding in the conversions does not move the hit to
                            // another one.
                            return Device(block->ToRotated(PdfPoint{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2}));
                        }
                    }
                }
            }
        }
        // A fatal assertion needs a function that returns nothing, so this records the failure and
        // carries on. The point returned lies far off the page, and the caller's next assertion on
        // a hit then fails as well.
        ADD_FAILURE() << "no run " << word;
        return FOLVANE_POINT_s{-1000, -1000};
    }
};

class FolvaneTextBlockApiTest : public ::testing::Test {
protected:
    // The font service is one shared instance, so it is initialized once before the first test of
    // the suite and not per document.
    static void SetUpTestSuite() { folvane::PdfFontService::Instance().Initialize({}); }
};

std::vector<int32_t> Ints(const std::string& ascii)
{
    // Widens char by char, which gives code points for ASCII only. An empty string gives an empty
    // vector, whose data pointer may be null; callers that pass it on have to allow for that.
    return std::vector<int32_t>(ascii.begin(), ascii.end());
}

// Each export with arguments that would work, as a number.
struct Export {
    const char* name;
    // What the call returns for a null document or a page that cannot be loaded. It is 1 for
    // IsTextBlockEmpty, where a block that cannot be reached counts as empty, and 0 for the rest.
    int64_t failure;
    // Takes the document and the page index; the other arguments are fixed inside the lambda. The
    // 64-bit result holds both signed and unsigned 32-bit returns unchanged, so one comparison
    // serves the whole table.
    std::function<int64_t(folvane_document, int32_t)> call;
};

std::vector<Export> AllExports()
{
    // These are static for two reasons: lambdas without a capture may name static locals, and the
    // objects must outlive this function because the returned table still points at them when the
    // calls run.
    static FOLVANE_DEVICE_RECT_F_s rects[8];
    static FOLVANE_DEVICE_RECT_F_s rect = {100, 100, 200, 130};
    static FOLVANE_POINT_s point = {120, 90};
    static FOLVANE_TEXT_STYLE_s style = {};
    static FOLVANE_TEXT_CURSOR_s cursor;
    static FOLVANE_RGB_s rgb = {1, 0, 0};
    static int32_t out = 0;
    static int32_t buffer[16];
    static const int32_t text[] = {'a'};
    using D = folvane_document;
    // The capacities 8 and 16 in the calls equal the sizes of rects and buffer above, so change
    // them together. An export added here also changes the count that the first test expects.
    return {
        {"GetTextBlockGranularity", 0, [](D d, int32_t) { return FOLVANE_GetTextBlockGranularity(d); }},
        {"GetTextBlockRectList", 0, [](D d, int32_t p) { return FOLVANE_GetTextBlockRectList(d, p, rects, 8); }},
        {"GetTextBlockRectByIndex", 0, [](D d, int32_t p) { return FOLVANE_GetTextBlockRectByIndex(d, p, 0, &rect); }},
        {"GetTextBlockIndexAtPos", 0,
         [](D d, int32_t p) { return FOLVANE_GetTextBlockIndexAtPos(d, p, &point, &out); }},
        {"IsTextBlockEmpty", 1, [](D d, int32_t p) { return FOLVANE_IsTextBlockEmpty(d, p, 0); }},
        {"AddTextBlockAtPos", 0, [](D d, int32_t p) { return FOLVANE_AddTextBlockAtPos(d, p, &point, &style, &out); }},
        {"DeleteTextBlock", 0, [](D d, int32_t p) { return FOLVANE_DeleteTextBlock(d, p, 0); }},
        {"UpdateTextBlockRect", 0, [](D d, int32_t p) { return FOLVANE_UpdateTextBlockRect(d, p, &rect); }},
        {"GetTextBlockCursor", 0, [](D d, int32_t p) { return FOLVANE_GetTextBlockCursor(d, p, &cursor); }},
        {"SetTextBlockFocus", 0, [](D d, int32_t p) { return FOLVANE_SetTextBlockFocus(d, p, &point); }},
        {"KillTextBlockFocus", 0, [](D d, int32_t p) { return FOLVANE_KillTextBlockFocus(d, p, 0, 0); }},
        {"MoveTextBlockCursor", 0, [](D d, int32_t p) { return FOLVANE_MoveTextBlockCursor(d, p, 2); }},
        {"AddCharInTextBlock", 0, [](D d, int32_t p) { return FOLVANE_AddCharInTextBlock(d, p, 'x'); }},
        {"DeleteCharInTextBlock", 0, [](D d, int32_t p) { return FOLVANE_DeleteCharInTextBlock(d, p, 0); }},
        {"SetTextBlockFontName", 0, [](D d, int32_t p) { return FOLVANE_SetTextBlockFontName(d, p, "Courier"); }},
        {"SetTextBlockFontSize", 0, [](D d, int32_t p) { return FOLVANE_SetTextBlockFontSize(d, p, 10); }},
        {"SetTextBlockFontColor", 0, [](D d, int32_t p) { return FOLVANE_SetTextBlockFontColor(d, p, &rgb); }},
        {"SetTextBlockBold", 0, [](D d, int32_t p) { return FOLVANE_SetTextBlockBold(d, p, 1); }},
        {"SetTextBlockItalic", 0, [](D d, int32_t p) { return FOLVANE_SetTextBlockItalic(d, p, 1); }},
        {"SetTextBlockUnderline", 0, [](D d, int32_t p) { return FOLVANE_SetTextBlockUnderline(d, p, 1); }},
        {"SetTextBlockStrikethrough", 0, [](D d, int32_t p) { return FOLVANE_SetTextBlockStrikethrough(d, p, 1); }},
        {"SetTextBlockSuperscript", 0, [](D d, int32_t p) { return FOLVANE_SetTextBlockSuperscript(d, p, 1); }},
        {"SetTextBlockSubscript", 0, [](D d, int32_t p) { return FOLVANE_SetTextBlockSubscript(d, p, 1); }},
        {"SetTextBlockCharScale", 0, [](D d, int32_t p) { return FOLVANE_SetTextBlockCharScale(d, p, 1.5f); }},
        {"SetTextBlockCharSpacing", 0, [](D d, int32_t p) { return FOLVANE_SetTextBlockCharSpacing(d, p, 1); }},
        {"UpdateTextBlockIndent", 0, [](D d, int32_t p) { return FOLVANE_UpdateTextBlockIndent(d, p, 5); }},
        {"SetTextBlockAlignment", 0, [](D d, int32_t p) { return FOLVANE_SetTextBlockAlignment(d, p, 1); }},
        {"SetTextBlockLineGap", 0, [](D d, int32_t p) { return FOLVANE_SetTextBlockLineGap(d, p, 2); }},
        {"SetTextBlockParagraphGap", 0, [](D d, int32_t p) { return FOLVANE_SetTextBlockParagraphGap(d, p, 2); }},
        {"SetTextBlockTextStyle", 0, [](D d, int32_t p) { return FOLVANE_SetTextBlockTextStyle(d, p, &style); }},
        {"GetTextBlockSelectionLineCount", 0,
         [](D d, int32_t p) { return FOLVANE_GetTextBlockSelectionLineCount(d, p); }},
        {"GetTextBlockSelectionLineRect", 0,
         [](D d, int32_t p) { return FOLVANE_GetTextBlockSelectionLineRect(d, p, 0, &rect); }},
        {"GetTextBlockSelectionLineUnicode", 0,
         [](D d, int32_t p) { return FOLVANE_GetTextBlockSelectionLineUnicode(d, p, 0, buffer, 16); }},
        {"UpdateTextBlockSelectionAtPos", 0,
         [](D d, int32_t p) { return FOLVANE_UpdateTextBlockSelectionAtPos(d, p, &point); }},
        {"UpdateTextBlockSelection", 0,
         [](D d, int32_t p) { return FOLVANE_UpdateTextBlockSelection(d, p, &point, &point); }},
        {"DeleteTextBlockSelection", 0, [](D d, int32_t p) { return FOLVANE_DeleteTextBlockSelection(d, p); }},
        {"ReplaceTextInTextBlock", 0, [](D d, int32_t p) { return FOLVANE_ReplaceTextInTextBlock(d, p, text, 1); }},
        {"FindTextInTextBlock", 0,
         [](D d, int32_t p) { return FOLVANE_FindTextInTextBlock(d, p, text, 1, nullptr); }},
        {"ReplaceAllTextInTextBlock", 0,
         [](D d, int32_t p) { return FOLVANE_ReplaceAllTextInTextBlock(d, p, text, 1, text, 1, nullptr); }},
        {"AddTextLinesInTextBlock", 0, [](D d, int32_t p) { return FOLVANE_AddTextLinesInTextBlock(d, p, text, 1); }},
    };
}

} // namespace

TEST_F(FolvaneTextBlockApiTest, NullDocumentAndUnloadablePageGiveTheFailureValue)
{
    const std::vector<Export> exports = AllExports();
    // With the granularity pair's setter, which returns nothing.
    EXPECT_EQ(40u, exports.size());
    // There is no result to compare, so the check is simply that the call returns when given a
    // null document.
    FOLVANE_SetTextBlockGranularity(nullptr, 2);
    ApiDoc doc;
    ASSERT_NE(nullptr, doc.Page());
    for (const Export& e : exports) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.failure, e.call(nullptr, 0));
        // The granularity getter takes no page, so with a live document it would succeed and
        // return 3 instead of its failure value. It is left out of the page checks for that
        // reason.
        if (std::string(e.name) != "GetTextBlockGranularity") {
            // The document has one page, index 0, so 99 lies past the end and -1 before the start.
            EXPECT_EQ(e.failure, e.call(doc.H(), 99));
            EXPECT_EQ(e.failure, e.call(doc.H(), -1));
        }
    }
    // The refused calls ran against a live document as well, and none of them may have left an
    // undo step there.
    EXPECT_EQ(0u, doc.Undo().GetUndoCount());
}

TEST_F(FolvaneTextBlockApiTest, NullRequiredPointersAndValuesThatAreNotFiniteChangeNothing)
{
    ApiDoc doc;
    ASSERT_NE(nullptr, doc.Page());
    const folvane_document d = doc.H();
    // Focus comes first because the style and typing calls also return 0 when no block is focused.
    // Without it the cases below would pass for the wrong reason.
    FOLVANE_POINT_s alpha = doc.At("Alpha");
    ASSERT_EQ(1, FOLVANE_SetTextBlockFocus(d, 0, &alpha));
    // A selection, so that every style edit would change text.
    FOLVANE_POINT_s beta = doc.At("Beta", 3);
    // The selection runs from the l of Alpha, index 1, to the final a of Beta, index 3.
    ASSERT_EQ(1, FOLVANE_UpdateTextBlockSelection(d, 0, &alpha, &beta));
    // Here and in the next three values a single field is NaN and the others are ordinary numbers,
    // so a check that looks at the first field alone would be caught.
    const FOLVANE_POINT_s nanPoint = {kNaN, 10};
    const FOLVANE_DEVICE_RECT_F_s nanRect = {0, 0, kNaN, 10};
    FOLVANE_TEXT_STYLE_s nanStyle = {};
    nanStyle.fontSize = kNaN;
    const FOLVANE_RGB_s nanColor = {0, kNaN, 0};
    const int32_t text[] = {'x'};
    const int32_t index = -7;
    // Pairs a label with one refused call. The integer cases sit just outside what is accepted: a
    // character of 0 or -1, and 0x110000, one past the last Unicode code point 0x10FFFF. Some
    // cases pass a null output pointer too, which is allowed by itself; the 0 comes from the other
    // argument.
    struct Case {
        const char* name;
        std::function<int64_t()> call;
    } cases[] = {
        {"index at null point", [&] { return FOLVANE_GetTextBlockIndexAtPos(d, 0, nullptr, nullptr); }},
        {"index at NaN", [&] { return FOLVANE_GetTextBlockIndexAtPos(d, 0, &nanPoint, nullptr); }},
        {"add without style", [&] { return FOLVANE_AddTextBlockAtPos(d, 0, nullptr, nullptr, nullptr); }},
        {"add at NaN", [&] { return FOLVANE_AddTextBlockAtPos(d, 0, &nanPoint, &nanStyle, nullptr); }},
        {"rect null", [&] { return FOLVANE_UpdateTextBlockRect(d, 0, nullptr); }},
        {"rect NaN", [&] { return FOLVANE_UpdateTextBlockRect(d, 0, &nanRect); }},
        {"focus null", [&] { return FOLVANE_SetTextBlockFocus(d, 0, nullptr); }},
        {"focus NaN", [&] { return FOLVANE_SetTextBlockFocus(d, 0, &nanPoint); }},
        {"font name null", [&] { return FOLVANE_SetTextBlockFontName(d, 0, nullptr); }},
        {"size NaN", [&] { return FOLVANE_SetTextBlockFontSize(d, 0, kNaN); }},
        {"size infinite", [&] { return FOLVANE_SetTextBlockFontSize(d, 0, INFINITY); }},
        {"colour null", [&] { return FOLVANE_SetTextBlockFontColor(d, 0, nullptr); }},
        {"colour NaN", [&] { return FOLVANE_SetTextBlockFontColor(d, 0, &nanColor); }},
        {"scale NaN", [&] { return FOLVANE_SetTextBlockCharScale(d, 0, kNaN); }},
        {"spacing NaN", [&] { return FOLVANE_SetTextBlockCharSpacing(d, 0, kNaN); }},
        {"indent NaN", [&] { return FOLVANE_UpdateTextBlockIndent(d, 0, kNaN); }},
        {"line gap NaN", [&] { return FOLVANE_SetTextBlockLineGap(d, 0, kNaN); }},
        {"paragraph gap NaN", [&] { return FOLVANE_SetTextBlockParagraphGap(d, 0, kNaN); }},
        {"style null", [&] { return FOLVANE_SetTextBlockTextStyle(d, 0, nullptr); }},
        {"style NaN", [&] { return FOLVANE_SetTextBlockTextStyle(d, 0, &nanStyle); }},
        {"word at null", [&] { return FOLVANE_UpdateTextBlockSelectionAtPos(d, 0, nullptr); }},
        {"select from null", [&] { return FOLVANE_UpdateTextBlockSelection(d, 0, nullptr, &alpha); }},
        {"select to null", [&] { return FOLVANE_UpdateTextBlockSelection(d, 0, &alpha, nullptr); }},
        {"select to NaN", [&] { return FOLVANE_UpdateTextBlockSelection(d, 0, &alpha, &nanPoint); }},
        {"replace null", [&] { return FOLVANE_ReplaceTextInTextBlock(d, 0, nullptr, 1); }},
        {"find null", [&] { return FOLVANE_FindTextInTextBlock(d, 0, nullptr, 1, nullptr); }},
        {"find nothing", [&] { return FOLVANE_FindTextInTextBlock(d, 0, text, 0, nullptr); }},
        {"replace all null", [&] { return FOLVANE_ReplaceAllTextInTextBlock(d, 0, nullptr, 1, text, 1, nullptr); }},
        {"replace all by null", [&] { return FOLVANE_ReplaceAllTextInTextBlock(d, 0, text, 1, nullptr, 1, nullptr); }},
        {"lines null", [&] { return FOLVANE_AddTextLinesInTextBlock(d, 0, nullptr, 1); }},
        {"lines null, no count", [&] { return FOLVANE_AddTextLinesInTextBlock(d, 0, nullptr, 0); }},
        {"char 0", [&] { return FOLVANE_AddCharInTextBlock(d, 0, 0); }},
        {"char -1", [&] { return FOLVANE_AddCharInTextBlock(d, 0, -1); }},
        {"char past Unicode", [&] { return FOLVANE_AddCharInTextBlock(d, 0, 0x110000); }},
        {"move up-left", [&] { return FOLVANE_MoveTextBlockCursor(d, 0, 4); }},
        {"selection line -7", [&] { return FOLVANE_GetTextBlockSelectionLineRect(d, 0, index, nullptr); }},
    };
    // A copy and not a reference, so that it keeps the focus and selection from before the calls
    // while the page's own cursor could change.
    const folvane::PdfTextCursor before = doc.Page()->GetTextCursor();
    const size_t blocks = doc.Page()->GetTextBlocks().size();
    // The state is compared after each call and not once at the end, so the trace names the case
    // that changed something. The cases share one document, and a change by one would also disturb
    // those after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(0, c.call());
        EXPECT_EQ(0u, doc.Undo().GetUndoCount());
        EXPECT_EQ(blocks, doc.Page()->GetTextBlocks().size());
        // A refused point must not behave like a miss. A finite point that hits no block takes the
        // focus away, as the last test shows, while a null or NaN point leaves the focus and
        // selection as they were.
        EXPECT_EQ(before.blockIndex, doc.Page()->GetTextCursor().blockIndex);
        EXPECT_EQ(before.selectionRects.size(), doc.Page()->GetTextCursor().selectionRects.size());
    }
    EXPECT_FALSE(doc.Page()->IsTextDirty());
}

TEST_F(FolvaneTextBlockApiTest, RectListWritesOnlyIntoABufferThatHoldsEveryBlock)
{
    ApiDoc doc;
    ASSERT_NE(nullptr, doc.Page());
    // A null buffer with capacity 0 asks for the count alone, which is how a caller learns what to
    // allocate.
    const uint32_t count = FOLVANE_GetTextBlockRectList(doc.H(), 0, nullptr, 0);
    // Fatal on purpose: the count is unsigned, and with no blocks the count - 1 below would wrap
    // to a huge capacity.
    ASSERT_GE(count, 1u);
    EXPECT_EQ(doc.Page()->GetTextBlocks().size(), count);
    // No real coordinate here is expected to be -5, so a value that has changed shows that the
    // call wrote to the buffer.
    std::vector<FOLVANE_DEVICE_RECT_F_s> rects(count, FOLVANE_DEVICE_RECT_F_s{-5, -5, -5, -5});
    // One entry short: the full count still comes back, but nothing is written, not even the
    // entries that would fit. A caller must compare the result with its capacity before it reads
    // the buffer.
    EXPECT_EQ(count, FOLVANE_GetTextBlockRectList(doc.H(), 0, rects.data(), count - 1));
    for (const FOLVANE_DEVICE_RECT_F_s& r : rects)
        EXPECT_EQ(-5, r.x0);
    EXPECT_EQ(count, FOLVANE_GetTextBlockRectList(doc.H(), 0, rects.data(), count));
    for (uint32_t i = 0; i < count; ++i) {
        FOLVANE_DEVICE_RECT_F_s one = {};
        // The list and the single lookup have to agree on order and on conversion; comparing x0
        // and y1 covers two opposite corners.
        EXPECT_EQ(1, FOLVANE_GetTextBlockRectByIndex(doc.H(), 0, static_cast<int32_t>(i), &one));
        EXPECT_FLOAT_EQ(one.x0, rects[i].x0);
        EXPECT_FLOAT_EQ(one.y1, rects[i].y1);
    }
    // Out of range: the zero rectangle converted, and still 1.
    FOLVANE_DEVICE_RECT_F_s none = {};
    EXPECT_EQ(1, FOLVANE_GetTextBlockRectByIndex(doc.H(), 0, 50, &none));
    EXPECT_FLOAT_EQ(none.x0, none.x1);
    // The output pointer is optional. A null one skips the write and does not count as a failure.
    EXPECT_EQ(1, FOLVANE_GetTextBlockRectByIndex(doc.H(), 0, 0, nullptr));
}

TEST_F(FolvaneTextBlockApiTest, LinesSplitAtLineFeedsOnly)
{
    // The expected number of lines and how many of them are empty. A line feed ends a line and
    // does not open another: a b 10 gives one line, two feeds alone give two empty lines, and no
    // input gives none. A carriage return, 13, stays inside its line as a character.
    struct Case {
        std::vector<int32_t> text;
        size_t lines;
        size_t empty;
    } cases[] = {
        {{'a', 'b', 10, 'c', 'd'}, 2, 0}, {{'a', 'b', 10}, 1, 0}, {{10}, 1, 1},
        {{10, 10}, 2, 2},                  {{}, 0, 0},              {{'a', 13, 'b'}, 1, 0},
        {{'a', -1, 0x110000, 'b'}, 1, 0},
    };
    for (const Case& c : cases) {
        const auto lines = folvane::ConvertTextLinesFromApi(c.text.data(), static_cast<uint32_t>(c.text.size()));
        EXPECT_EQ(c.lines, lines.size());
        size_t empty = 0;
        for (const auto& line : lines) {
            empty += line.empty() ? 1 : 0;
            // Code 10 is consumed as the terminator and must not show up in a line. The upper
            // bound covers the case with -1, which would turn into 0xFFFFFFFF as an unsigned
            // value, and 0x110000.
            for (uint32_t u : line)
                EXPECT_TRUE(u != 10 && u <= 0x10FFFF);
        }
        EXPECT_EQ(c.empty, empty);
    }
    EXPECT_EQ((std::vector<uint32_t>{'a', 13, 'b'}),
              folvane::ConvertTextLinesFromApi(std::vector<int32_t>{'a', 13, 'b'}.data(), 3).front());
}

TEST_F(FolvaneTextBlockApiTest, TypingEnterAndOneUndoPerAction)
{
    ApiDoc doc;
    ASSERT_NE(nullptr, doc.Page());
    const folvane_document d = doc.H();
    FOLVANE_POINT_s alpha = doc.At("Alpha", 2);
    int32_t index = -1;
    // This lookup also puts the caret into the block it hits. The typing below needs a focused
    // block, and nothing else in this test sets one.
    ASSERT_EQ(1, FOLVANE_GetTextBlockIndexAtPos(d, 0, &alpha, &index));
    // The pointer is kept through the edits and undos that follow, so the test relies on the block
    // object staying in place while its content changes.
    folvane::PdfTextBlock* block = doc.Page()->GetTextBlocks()[static_cast<size_t>(index)];
    const int paragraphs = block->GetParagraphCount();
    // 13 breaks the paragraph at the caret.
    EXPECT_EQ(1, FOLVANE_AddCharInTextBlock(d, 0, 13));
    EXPECT_EQ(paragraphs + 1, block->GetParagraphCount());
    EXPECT_EQ(1u, doc.Undo().GetUndoCount());
    EXPECT_TRUE(doc.Page()->IsTextDirty());
    EXPECT_TRUE(doc.Page()->IsDirty());
    // Two lines, xy and z, in one call. Together they form one undo step, although they add three
    // characters and a line break.
    const std::vector<int32_t> typed = Ints("xy\nz");
    EXPECT_EQ(1, FOLVANE_AddTextLinesInTextBlock(d, 0, typed.data(), static_cast<uint32_t>(typed.size())));
    EXPECT_EQ(2u, doc.Undo().GetUndoCount());
    const int chars = block->GetCharCount();
    // The argument 0 deletes backwards from the caret, like Backspace; the value 1, used in the
    // next test, deletes the character after it.
    EXPECT_EQ(1, FOLVANE_DeleteCharInTextBlock(d, 0, 0));
    EXPECT_EQ(chars - 1, block->GetCharCount());
    EXPECT_EQ(3u, doc.Undo().GetUndoCount());
    // Each undo takes back one whole action.
    folvane_undo_info info = FOLVANE_Undo(d);
    // The caller owns the record that an undo returns and has to release it, even when its content
    // is of no interest.
    FOLVANE_DestroyUndoInfo(info);
    EXPECT_EQ(chars, block->GetCharCount());
    FOLVANE_DestroyUndoInfo(FOLVANE_Undo(d));
    // The second undo removes x, y and z in one go. The line feed is not part of the character
    // count, so the difference is 3 and not 4.
    EXPECT_EQ(chars - 3, block->GetCharCount());
    FOLVANE_DestroyUndoInfo(FOLVANE_Undo(d));
    EXPECT_EQ(paragraphs, block->GetParagraphCount());
    EXPECT_EQ(0, FOLVANE_CanUndo(d));
}

// Every style and paragraph edit over a selection is one step that one undo takes back whole;
// a character style without a selection changes the caret's style only and leaves no step.
TEST_F(FolvaneTextBlockApiTest, EachEditIsOneStepAndANoOpIsNone)
{
    const FOLVANE_RGB_s red = {1, 0, 0};
    FOLVANE_TEXT_STYLE_s style = {};
    // The record holds the font name in a fixed array, so the copy is bounded by the size of that
    // array.
    std::snprintf(style.fontName, sizeof style.fontName, "Courier");
    style.fontSize = 9;
    style.bold = 1;
    style.charScale = 1;
    // An edit to be run twice: with a selection, where it must leave exactly one step, and at a
    // bare caret. The values differ from the page's own 20-unit Helvetica so that the edit has
    // something to change.
    struct Case {
        const char* name;
        std::function<int32_t(folvane_document)> edit;
    } cases[] = {
        {"font", [](folvane_document d) { return FOLVANE_SetTextBlockFontName(d, 0, "Times-Roman"); }},
        {"size", [](folvane_document d) { return FOLVANE_SetTextBlockFontSize(d, 0, 30); }},
        {"colour", [&](folvane_document d) { return FOLVANE_SetTextBlockFontColor(d, 0, &red); }},
        {"bold", [](folvane_document d) { return FOLVANE_SetTextBlockBold(d, 0, 1); }},
        {"italic", [](folvane_document d) { return FOLVANE_SetTextBlockItalic(d, 0, 1); }},
        {"underline", [](folvane_document d) { return FOLVANE_SetTextBlockUnderline(d, 0, 1); }},
        {"strikethrough", [](folvane_document d) { return FOLVANE_SetTextBlockStrikethrough(d, 0, 1); }},
        {"superscript", [](folvane_document d) { return FOLVANE_SetTextBlockSuperscript(d, 0, 1); }},
        {"subscript", [](folvane_document d) { return FOLVANE_SetTextBlockSubscript(d, 0, 1); }},
        {"scale", [](folvane_document d) { return FOLVANE_SetTextBlockCharScale(d, 0, 1.5f); }},
        {"spacing", [](folvane_document d) { return FOLVANE_SetTextBlockCharSpacing(d, 0, 2); }},
        {"line gap", [](folvane_document d) { return FOLVANE_SetTextBlockLineGap(d, 0, 8); }},
        {"paragraph gap", [](folvane_document d) { return FOLVANE_SetTextBlockParagraphGap(d, 0, 8); }},
        {"style", [&](folvane_document d) { return FOLVANE_SetTextBlockTextStyle(d, 0, &style); }},
        {"delete selection", [](folvane_document d) { return FOLVANE_DeleteTextBlockSelection(d, 0); }},
        {"delete char", [](folvane_document d) { return FOLVANE_DeleteCharInTextBlock(d, 0, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document per case, so a count of 1 belongs to this edit alone and no earlier step
        // can hide an error.
        ApiDoc doc;
        ASSERT_NE(nullptr, doc.Page());
        const folvane_document d = doc.H();
        FOLVANE_POINT_s from = doc.At("Alpha", 1);
        FOLVANE_POINT_s to = doc.At("Alpha", 3);
        ASSERT_EQ(1, FOLVANE_SetTextBlockFocus(d, 0, &from));
        ASSERT_EQ(1, FOLVANE_UpdateTextBlockSelection(d, 0, &from, &to));
        ASSERT_EQ(1, FOLVANE_GetTextBlockSelectionLineCount(d, 0));
        const std::string saved = doc.File("before.pdf");
        ASSERT_TRUE(doc.Save(saved));
        // The text is read back from the saved file by an outside tool, so the comparison after
        // the undo covers what is written to disk and not just the state in memory.
        const std::string text = fzdoctest::Run({"pdftotext", "-raw", saved, "-"}).output;
        EXPECT_EQ(1, c.edit(d));
        EXPECT_EQ(1u, doc.Undo().GetUndoCount());
        EXPECT_TRUE(doc.Page()->IsTextDirty());
        // After one undo nothing is left to take back and the edit can be redone, which shows that
        // it was stored as a single step.
        FOLVANE_DestroyUndoInfo(FOLVANE_Undo(d));
        EXPECT_EQ(0, FOLVANE_CanUndo(d));
        EXPECT_EQ(1, FOLVANE_CanRedo(d));
        const std::string undone = doc.File("undone.pdf");
        ASSERT_TRUE(doc.Save(undone));
        EXPECT_EQ(text, fzdoctest::Run({"pdftotext", "-raw", undone, "-"}).output);

        // No selection: no step, the redo stack and the flags stay.
        ApiDoc fresh;
        const folvane_document f = fresh.H();
        FOLVANE_POINT_s caret = fresh.At("Alpha", 2);
        ASSERT_EQ(1, FOLVANE_SetTextBlockFocus(f, 0, &caret));
        // Paragraph settings reach the caret's paragraph; a character goes after the caret.
        const std::string name = c.name;
        if (name == "delete char" || name == "line gap" || name == "paragraph gap")
            continue;
        // The call reports success although nothing on the page changed. That includes deleting a
        // selection when there is none.
        EXPECT_EQ(1, c.edit(f));
        EXPECT_EQ(0u, fresh.Undo().GetUndoCount());
        EXPECT_FALSE(fresh.Page()->IsTextDirty());
    }
}

TEST_F(FolvaneTextBlockApiTest, BoldWithoutSelectionKeepsTheRedoStackAndTheFlags)
{
    ApiDoc doc;
    ASSERT_NE(nullptr, doc.Page());
    const folvane_document d = doc.H();
    FOLVANE_POINT_s caret = doc.At("Alpha", 2);
    ASSERT_EQ(1, FOLVANE_SetTextBlockFocus(d, 0, &caret));
    // Typing and undoing leaves one entry on the redo stack. A newly recorded step would discard
    // it, so a redo that is still possible later shows that nothing was recorded.
    ASSERT_EQ(1, FOLVANE_AddCharInTextBlock(d, 0, 'q'));
    FOLVANE_DestroyUndoInfo(FOLVANE_Undo(d));
    ASSERT_EQ(1, FOLVANE_CanRedo(d));
    // Typing the q marked the page as changed. Both flags are cleared so that whatever they show
    // afterwards comes from the calls below, which include setting the focus again.
    doc.Page()->SetModified(false);
    doc.Page()->SetTextDirty(false);
    ASSERT_EQ(1, FOLVANE_SetTextBlockFocus(d, 0, &caret));
    EXPECT_EQ(1, FOLVANE_SetTextBlockBold(d, 0, 1));
    EXPECT_EQ(1, FOLVANE_CanRedo(d));
    EXPECT_EQ(0, FOLVANE_CanUndo(d));
    EXPECT_FALSE(doc.Page()->IsTextDirty());
    EXPECT_FALSE(doc.Page()->IsDirty());
    FOLVANE_TEXT_CURSOR_s cursor = {};
    // With no text restyled, the cursor record is where the new caret style can be seen.
    ASSERT_EQ(1, FOLVANE_GetTextBlockCursor(d, 0, &cursor));
    EXPECT_EQ(1, cursor.style.bold);
    // Only exactly 1 is on.
    EXPECT_EQ(1, FOLVANE_SetTextBlockBold(d, 0, 2));
    ASSERT_EQ(1, FOLVANE_GetTextBlockCursor(d, 0, &cursor));
    EXPECT_EQ(0, cursor.style.bold);
    // Backspace at the block's start changes nothing either.
    FOLVANE_POINT_s start = doc.At("Alpha", 0);
    // From the middle of the A the point moves towards its left side, so the caret lands before
    // the first letter and there is nothing to delete backwards.
    start.x -= 5;
    ASSERT_EQ(1, FOLVANE_SetTextBlockFocus(d, 0, &start));
    EXPECT_EQ(1, FOLVANE_DeleteCharInTextBlock(d, 0, 0));
    EXPECT_EQ(1, FOLVANE_CanRedo(d));
}

TEST_F(FolvaneTextBlockApiTest, AStyleRecordFlagIsOnOnlyAtOne)
{
    ApiDoc doc;
    ASSERT_NE(nullptr, doc.Page());
    // 1 is on, while 2 and -1 are nonzero and still off, so the flag is compared with 1 and not
    // treated as a truth value.
    for (int32_t bold : {1, 2, -1}) {
        SCOPED_TRACE(bold);
        FOLVANE_TEXT_STYLE_s style = {};
        style.bold = bold;
        style.italic = bold;
        const FOLVANE_POINT_s at = {50, 50};
        int32_t index = -1;
        // A new block takes the focus along with the given style, which is why the cursor can be
        // read back at once and must name the index just returned.
        ASSERT_EQ(1, FOLVANE_AddTextBlockAtPos(doc.H(), 0, &at, &style, &index));
        FOLVANE_TEXT_CURSOR_s cursor = {};
        ASSERT_EQ(1, FOLVANE_GetTextBlockCursor(doc.H(), 0, &cursor));
        EXPECT_EQ(index, cursor.blockIndex);
        EXPECT_EQ(bold == 1 ? 1 : 0, cursor.style.bold);
        EXPECT_EQ(bold == 1 ? 1 : 0, cursor.style.italic);
        // The style record leaves the font name empty and the size 0, and the new block falls back
        // to Courier at 12.
        EXPECT_STREQ("Courier", cursor.style.fontName);
        EXPECT_FLOAT_EQ(12, cursor.style.fontSize);
    }
}

// A Rotate 90 page whose crop box does not start at the origin: the device rectangle of a block
// leads back to the block, and a rectangle moved in device space moves the block as far. The
// text is set upright in PDF space (it runs down the view) and turned back (it reads across).
TEST_F(FolvaneTextBlockApiTest, BlockRectangleThroughDeviceSpaceOnATurnedCroppedPage)
{
    struct Case {
        const char* name;
        const char* text;
        bool alongY;  // the text runs down the view
    };
    // The second text uses a matrix that turns it a quarter turn counter-clockwise. The page's own
    // clockwise turn of 90 cancels that, so the text reads across in the view.
    const Case cases[] = {
        {"upright in PDF space", kText, true},
        {"turned back", "BT /F1 20 Tf 0 20 -20 0 500 100 Tm (Alpha) Tj ET "
                        "BT /F1 20 Tf 0 20 -20 0 500 156.7 Tm (Beta) Tj ET "
                        "BT /F1 20 Tf 0 20 -20 0 400 100 Tm (banana) Tj ET", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The crop box starts at 50, 80 and measures 510 by 680, so the turned view is 680 wide
        // and 510 high. With a shifted origin and unequal sides, a forgotten offset or swapped
        // axes would show in the numbers.
        ApiDoc doc("/MediaBox [0 0 612 792] /CropBox [50 80 560 760] /Rotate 90", c.text);
        ASSERT_NE(nullptr, doc.Page());
        const folvane_document d = doc.H();
        FOLVANE_POINT_s alpha = doc.At("Alpha", 2);
        int32_t index = -1;
        ASSERT_EQ(1, FOLVANE_GetTextBlockIndexAtPos(d, 0, &alpha, &index));
        FOLVANE_DEVICE_RECT_F_s device = {};
        ASSERT_EQ(1, FOLVANE_GetTextBlockRectByIndex(d, 0, index, &device));
        // Along the text as the view shows it.
        EXPECT_EQ(c.alongY, device.y1 - device.y0 > device.x1 - device.x0);
        // Two routes to the same rectangle: from the interface's device values back to rotated
        // page space, and straight from the block's own frame. If they agree, the conversion loses
        // neither the offset nor the turn.
        const PdfRect back = doc.Page()->DeviceToRotatedRect(folvane::ConvertRectFromApi(device));
        const folvane::PdfTextBlock* block = doc.Page()->GetTextBlocks()[static_cast<size_t>(index)];
        const PdfRect own = block->ToRotated(block->GetRect());
        EXPECT_NEAR(own.x0, back.x0, 0.01f);
        EXPECT_NEAR(own.y0, back.y0, 0.01f);
        EXPECT_NEAR(own.x1, back.x1, 0.01f);
        EXPECT_NEAR(own.y1, back.y1, 0.01f);
        // The centre of the device rectangle hits the block.
        const FOLVANE_POINT_s centre = {(device.x0 + device.x1) / 2, (device.y0 + device.y1) / 2};
        int32_t hit = -1;
        EXPECT_EQ(1, FOLVANE_GetTextBlockIndexAtPos(d, 0, &centre, &hit));
        EXPECT_EQ(index, hit);

        // Half a unit off in place and size: nothing.
        FOLVANE_DEVICE_RECT_F_s nudged = {device.x0 + 0.5f, device.y0 + 0.5f, device.x1 + 0.5f, device.y1 + 0.5f};
        // Here 0 means that there was nothing to do, not that the argument was bad. A caller that
        // sends back a rectangle with rounding noise therefore creates no undo step.
        EXPECT_EQ(0, FOLVANE_UpdateTextBlockRect(d, 0, &nudged));
        EXPECT_EQ(0u, doc.Undo().GetUndoCount());
        EXPECT_FALSE(doc.Page()->IsTextDirty());
        // Five device units right: the block's device rectangle follows.
        FOLVANE_DEVICE_RECT_F_s moved = {device.x0 + 5, device.y0, device.x1 + 5, device.y1};
        EXPECT_EQ(1, FOLVANE_UpdateTextBlockRect(d, 0, &moved));
        EXPECT_EQ(1u, doc.Undo().GetUndoCount());
        FOLVANE_DEVICE_RECT_F_s now = {};
        ASSERT_EQ(1, FOLVANE_GetTextBlockRectByIndex(d, 0, index, &now));
        EXPECT_NEAR(moved.x0, now.x0, 0.05f);
        EXPECT_NEAR(moved.y0, now.y0, 0.05f);
        EXPECT_NEAR(moved.x1, now.x1, 0.05f);
        EXPECT_NEAR(moved.y1, now.y1, 0.05f);
        // Takes the move back so that the resize below starts from the original device rectangle.
        FOLVANE_DestroyUndoInfo(FOLVANE_Undo(d));
        ASSERT_EQ(1, FOLVANE_GetTextBlockRectByIndex(d, 0, index, &now));
        EXPECT_NEAR(device.x0, now.x0, 0.05f);
        // Wider by 40 along the text, at its end: the block takes it as its frame, one step.
        FOLVANE_DEVICE_RECT_F_s wider = device;
        (c.alongY ? wider.y1 : wider.x1) += 40;
        EXPECT_EQ(1, FOLVANE_UpdateTextBlockRect(d, 0, &wider));
        EXPECT_EQ(1, FOLVANE_CanUndo(d));
        ASSERT_EQ(1, FOLVANE_GetTextBlockRectByIndex(d, 0, index, &now));
        EXPECT_NEAR(wider.x1, now.x1, 0.05f);
        EXPECT_NEAR(wider.x0, now.x0, 0.05f);
        EXPECT_NEAR(wider.y1, now.y1, 0.05f);
        EXPECT_NEAR(wider.y0, now.y0, 0.05f);
        FOLVANE_DestroyUndoInfo(FOLVANE_Undo(d));
        ASSERT_EQ(1, FOLVANE_GetTextBlockRectByIndex(d, 0, index, &now));
        EXPECT_NEAR(device.x1, now.x1, 0.05f);
        EXPECT_NEAR(device.y1, now.y1, 0.05f);
    }
}

TEST_F(FolvaneTextBlockApiTest, TheCursorAtASuperscriptCaretReportsTheSizeTyped)
{
    ApiDoc doc;
    ASSERT_NE(nullptr, doc.Page());
    const folvane_document d = doc.H();
    FOLVANE_TEXT_STYLE_s style = {};
    style.fontSize = 14;
    style.superscript = 1;
    const FOLVANE_POINT_s at = {60, 300};
    int32_t index = -1;
    ASSERT_EQ(1, FOLVANE_AddTextBlockAtPos(d, 0, &at, &style, &index));
    // The character is typed with the caret's style, so the run it creates is already a
    // superscript.
    ASSERT_EQ(1, FOLVANE_AddCharInTextBlock(d, 0, 'x'));
    const folvane::PdfTextBlock* block = doc.Page()->GetTextBlocks()[static_cast<size_t>(index)];
    const folvane::PdfPageText* run = block->GetParagraph(0)->GetLine(0)->GetRun(0);
    ASSERT_NE(nullptr, run);
    FOLVANE_TEXT_CURSOR_s cursor = {};
    ASSERT_EQ(1, FOLVANE_GetTextBlockCursor(d, 0, &cursor));
    EXPECT_EQ(1, cursor.style.superscript);
    EXPECT_FLOAT_EQ(14, cursor.style.fontSize);
    // A superscript run is drawn at half the size: with 14 asked for, the run measures 7 on the
    // page, and the cursor has to report 2 * 7 = 14. Reporting the drawn size would shrink the
    // text again when a caller sends the value back.
    EXPECT_FLOAT_EQ(2 * run->GetFontSizeOnPage(), cursor.style.fontSize);
    // The caret is a vertical segment in device space, y down.
    EXPECT_FLOAT_EQ(cursor.caretTop.x, cursor.caretBottom.x);
    EXPECT_LT(cursor.caretTop.y, cursor.caretBottom.y);
}

TEST_F(FolvaneTextBlockApiTest, ReplaceAllEndsAndClearsTheHistory)
{
    // The first case replaces a by aa in banana, giving b aa n aa n aa. The search has to go on
    // after the inserted text, since searching it again would find the query without end. In the
    // last case the text stays the same, but the three replacements still count.
    struct Case {
        const char* name;
        std::string with;
        int32_t replaced;
        const char* text;
    } cases[] = {
        {"longer, holding the query", "aa", 3, "baanaanaa"},
        {"empty", "", 3, "bnn"},
        {"the same", "a", 3, "banana"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page holds banana alone, because the letters a in Alpha and Beta would add to the
        // expected count of 3.
        ApiDoc doc("/MediaBox [0 0 612 792]", "BT /F1 20 Tf 100 600 Td (banana) Tj ET");
        ASSERT_NE(nullptr, doc.Page());
        const folvane_document d = doc.H();
        // A step before: the replacement takes it with the rest of the history.
        FOLVANE_POINT_s n = doc.At("banana", 2);
        ASSERT_EQ(1, FOLVANE_SetTextBlockFocus(d, 0, &n));
        ASSERT_EQ(1, FOLVANE_SetTextBlockCharSpacing(d, 0, 0));
        const std::vector<int32_t> query = Ints("a");
        const std::vector<int32_t> with = Ints(c.with);
        // An empty replacement goes in as a null pointer with length 0 and deletes the hits. A
        // null pointer with a nonzero length is refused, as the null test above shows.
        EXPECT_EQ(c.replaced, FOLVANE_ReplaceAllTextInTextBlock(d, 0, query.data(), 1,
                                                                with.empty() ? nullptr : with.data(),
                                                                static_cast<uint32_t>(with.size()), nullptr));
        EXPECT_EQ(0, FOLVANE_CanUndo(d));
        // With the history empty, an undo returns null and there is no record to release.
        EXPECT_EQ(nullptr, FOLVANE_Undo(d));
        const std::string path = doc.File("replaced.pdf");
        ASSERT_TRUE(doc.Save(path));
        EXPECT_TRUE(fzdoctest::QpdfChecks(path));
        // Searches within the output instead of comparing it whole, since the tool adds line ends
        // around the text.
        EXPECT_NE(std::string::npos, fzdoctest::Run({"pdftotext", "-raw", path, "-"}).output.find(c.text));
    }
}

TEST_F(FolvaneTextBlockApiTest, FindSelectsTheHitAndReplaceSelectsTheNewText)
{
    ApiDoc doc;
    ASSERT_NE(nullptr, doc.Page());
    const folvane_document d = doc.H();
    const std::vector<int32_t> beta = Ints("beta");
    FOLVANE_TEXT_FIND_OPTIONS_s matchCase = {0, 1, 0};
    // The lower-case query does not match Beta when case counts. With null options, two lines
    // further on, the same query finds it, so case is ignored by default.
    EXPECT_EQ(0, FOLVANE_FindTextInTextBlock(d, 0, beta.data(), 4, &matchCase));
    // A search without a hit leaves nothing selected.
    EXPECT_EQ(0, FOLVANE_GetTextBlockSelectionLineCount(d, 0));
    EXPECT_EQ(1, FOLVANE_FindTextInTextBlock(d, 0, beta.data(), 4, nullptr));
    ASSERT_EQ(1, FOLVANE_GetTextBlockSelectionLineCount(d, 0));
    int32_t found[4] = {};
    EXPECT_EQ(4u, FOLVANE_GetTextBlockSelectionLineUnicode(d, 0, 0, nullptr, 0));
    // The same convention as the rectangle list: the result is the full length of 4, and a buffer
    // of 3 stays untouched, so a partly copied line does not occur.
    EXPECT_EQ(4u, FOLVANE_GetTextBlockSelectionLineUnicode(d, 0, 0, found, 3));
    EXPECT_EQ(0, found[0]);
    EXPECT_EQ(4u, FOLVANE_GetTextBlockSelectionLineUnicode(d, 0, 0, found, 4));
    EXPECT_EQ((std::vector<int32_t>{'B', 'e', 't', 'a'}), std::vector<int32_t>(found, found + 4));
    // The selection covers one line, so line index 1 is past its end and has length 0.
    EXPECT_EQ(0u, FOLVANE_GetTextBlockSelectionLineUnicode(d, 0, 1, found, 4));
    const std::vector<int32_t> gamma = Ints("Gamma");
    // Replaces the selected hit and selects what was inserted, so the reads below return the five
    // letters of Gamma although the hit had four.
    EXPECT_EQ(1, FOLVANE_ReplaceTextInTextBlock(d, 0, gamma.data(), 5));
    EXPECT_EQ(1u, doc.Undo().GetUndoCount());
    int32_t now[8] = {};
    EXPECT_EQ(5u, FOLVANE_GetTextBlockSelectionLineUnicode(d, 0, 0, now, 8));
    EXPECT_EQ(gamma, std::vector<int32_t>(now, now + 5));
    FOLVANE_DEVICE_RECT_F_s line = {};
    EXPECT_EQ(1, FOLVANE_GetTextBlockSelectionLineRect(d, 0, 0, &line));
    EXPECT_LT(line.x0, line.x1);
    EXPECT_LT(line.y0, line.y1);
    EXPECT_EQ(0, FOLVANE_GetTextBlockSelectionLineRect(d, 0, 1, &line));
    // Moving the caret ends the selection; the focus goes with KillTextBlockFocus.
    EXPECT_EQ(1, FOLVANE_MoveTextBlockCursor(d, 0, 0));
    EXPECT_EQ(0, FOLVANE_GetTextBlockSelectionLineCount(d, 0));
    EXPECT_EQ(1, FOLVANE_KillTextBlockFocus(d, 0, 0, 0));
    FOLVANE_TEXT_CURSOR_s cursor = {};
    EXPECT_EQ(1, FOLVANE_GetTextBlockCursor(d, 0, &cursor));
    EXPECT_EQ(-1, cursor.blockIndex);
    // Without a focused block a style call fails with 0. That differs from a focused caret without
    // a selection, where it returns 1 and changes the caret's style.
    EXPECT_EQ(0, FOLVANE_SetTextBlockBold(d, 0, 1));
}

TEST_F(FolvaneTextBlockApiTest, APointSelectsTheWordUnderItFocusingItsBlockFirst)
{
    ApiDoc doc;
    ASSERT_NE(nullptr, doc.Page());
    const folvane_document d = doc.H();
    FOLVANE_POINT_s beta = doc.At("Beta", 1);
    // No focus is set beforehand; the call finds the block under the point, focuses it and selects
    // the word there.
    EXPECT_EQ(1, FOLVANE_UpdateTextBlockSelectionAtPos(d, 0, &beta));
    FOLVANE_TEXT_CURSOR_s cursor = {};
    ASSERT_EQ(1, FOLVANE_GetTextBlockCursor(d, 0, &cursor));
    EXPECT_GE(cursor.blockIndex, 0);
    EXPECT_EQ(1, cursor.hasSelection);
    int32_t word[8] = {};
    ASSERT_EQ(4u, FOLVANE_GetTextBlockSelectionLineUnicode(d, 0, 0, word, 8));
    EXPECT_EQ((std::vector<int32_t>{'B', 'e', 't', 'a'}), std::vector<int32_t>(word, word + 4));
    // Nothing under the point: no focus, nothing selected, still 1.
    const FOLVANE_POINT_s nowhere = {2, 2};
    // Drops the focus first, so that the next call starts from none and the result for an empty
    // spot is not a leftover of the Beta selection.
    EXPECT_EQ(1, FOLVANE_KillTextBlockFocus(d, 0, cursor.blockIndex, 1));
    EXPECT_EQ(1, FOLVANE_UpdateTextBlockSelectionAtPos(d, 0, &nowhere));
    EXPECT_EQ(0, FOLVANE_GetTextBlockSelectionLineCount(d, 0));
    // Focusing, selecting and dropping the focus are not edits and leave no undo step.
    EXPECT_EQ(0u, doc.Undo().GetUndoCount());
}

TEST_F(FolvaneTextBlockApiTest, GranularityAlwaysClearsTheHistory)
{
    ApiDoc doc;
    ASSERT_NE(nullptr, doc.Page());
    const folvane_document d = doc.H();
    FOLVANE_POINT_s caret = doc.At("Alpha", 2);
    ASSERT_EQ(1, FOLVANE_SetTextBlockFocus(d, 0, &caret));
    ASSERT_EQ(1, FOLVANE_AddCharInTextBlock(d, 0, 'q'));
    // Makes sure that there is a step to lose; otherwise the check after setting the granularity
    // would prove nothing.
    ASSERT_EQ(1, FOLVANE_CanUndo(d));
    EXPECT_EQ(3, FOLVANE_GetTextBlockGranularity(d));
    // Sets the value that is already in force. The history goes even so, which means that a caller
    // cannot treat a repeated setting as having no effect.
    FOLVANE_SetTextBlockGranularity(d, 3);
    EXPECT_EQ(0, FOLVANE_CanUndo(d));
    EXPECT_EQ(3, FOLVANE_GetTextBlockGranularity(d));
    FOLVANE_SetTextBlockGranularity(d, 1);
    EXPECT_EQ(1, FOLVANE_GetTextBlockGranularity(d));
}

TEST_F(FolvaneTextBlockApiTest, DeletingABlockAndTheEmptyRules)
{
    ApiDoc doc;
    ASSERT_NE(nullptr, doc.Page());
    const folvane_document d = doc.H();
    FOLVANE_POINT_s alpha = doc.At("Alpha", 2);
    int32_t index = -1;
    ASSERT_EQ(1, FOLVANE_GetTextBlockIndexAtPos(d, 0, &alpha, &index));
    EXPECT_EQ(0, FOLVANE_IsTextBlockEmpty(d, 0, index));
    // An index out of range counts as empty and returns 1, while deleting at the same index
    // returns 0. An answer of empty therefore does not say that the block exists.
    EXPECT_EQ(1, FOLVANE_IsTextBlockEmpty(d, 0, 99));
    EXPECT_EQ(0, FOLVANE_DeleteTextBlock(d, 0, 99));
    EXPECT_EQ(1, FOLVANE_DeleteTextBlock(d, 0, index));
    // The deleted block stays in the list as an empty one, so the index remains usable and undo
    // can fill the same slot again.
    EXPECT_EQ(1, FOLVANE_IsTextBlockEmpty(d, 0, index));
    EXPECT_EQ(1u, doc.Undo().GetUndoCount());
    // An empty block lists as a flat rectangle.
    std::vector<FOLVANE_DEVICE_RECT_F_s> rects(FOLVANE_GetTextBlockRectList(d, 0, nullptr, 0));
    FOLVANE_GetTextBlockRectList(d, 0, rects.data(), static_cast<uint32_t>(rects.size()));
    EXPECT_FLOAT_EQ(rects[static_cast<size_t>(index)].x0, rects[static_cast<size_t>(index)].x1);
    // A miss leaves no block focused.
    const FOLVANE_POINT_s nowhere = {1, 1};
    EXPECT_EQ(0, FOLVANE_GetTextBlockIndexAtPos(d, 0, &nowhere, nullptr));
    FOLVANE_TEXT_CURSOR_s cursor = {};
    // Reading the cursor succeeds without a focus; a block index of -1 is what tells the caller
    // that there is none.
    EXPECT_EQ(1, FOLVANE_GetTextBlockCursor(d, 0, &cursor));
    EXPECT_EQ(-1, cursor.blockIndex);
    FOLVANE_DestroyUndoInfo(FOLVANE_Undo(d));
    EXPECT_EQ(0, FOLVANE_IsTextBlockEmpty(d, 0, index));
}
