// One line of runs on a hand-made page: caret positions, hit tests, words and breaks, taking and
// inserting runs, and styles over run ranges that keep the runs packed.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/PdfClipPath.h"
#include "fz/FzPath.h"
#include "OnePageDocument.h"
#include "PartialToUnicodeDocument.h"
#include "content/PdfPageObject.h"
#include "content/PdfTextObject.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "text/PdfPageText.h"
#include "text/PdfTextCursor.h"
#include "text/PdfTextLine.h"
#include "text/TextBlockTestSupport.h"

using folvane::PdfPageText;
using folvane::PdfPoint;
using folvane::PdfRect;
using folvane::PdfTextCursor;
using folvane::PdfTextLine;
using folvane::PdfTextPosition;

namespace {

// "Alpha" "Beta" "Gamma", 20 pt, on one baseline with gaps of about 9 units.
const char* const kThree = "BT /F1 20 Tf 100 700 Td (Alpha) Tj ET "
                           "BT /F1 20 Tf 160 700 Td (Beta) Tj ET "
                           "BT /F1 20 Tf 210 700 Td (Gamma) Tj ET";

// F2 shows Latin glyphs whose text is ideographs: A is 中, B is 文.
std::vector<std::string> Fonts()
{
    // The order of these strings matters: LinePage's resources name F1 as object 5 and F2 as
    // object 6, and F2 in turn names its map as object 7. A font added between them would shift
    // those numbers.
    return {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 7 0 R >>",
            pagetest::PartialToUnicodeCMap("<41> <4E2D> <42> <6587>", 2)};
}

// A line built over every text object of the page, in content order.
class LinePage {
public:
    // Builds the page from a raw content stream, then wraps each of its text objects in a run.
    // Other page objects are passed over, so run indexes count text objects only.
    explicit LinePage(const std::string& content)
        : m_doc("line.pdf", "/MediaBox [0 0 612 792]", content, "<< /Font << /F1 5 0 R /F2 6 0 R >> >>", Fonts()),
          m_line(new PdfTextLine())
    {
        folvane::PdfPage* page = m_doc.Page();
        // Without a page the line simply stays empty, and a test notices at its first check of the
        // text or the run count.
        if (!page)
            return;
        for (int i = 0; i < page->GetObjectCount(); ++i) {
            if (folvane::PdfTextObject* text = page->GetObject(i)->AsText())
                m_line->AppendRun(new PdfPageText(page, text));
        }
        // The box is worked out once, after the last run is in, because tests read GetRect
        // straight after construction.
        m_line->UpdateBBox();
    }

    folvane::PdfPage* Page() const { return m_doc.Page(); }
    PdfTextLine& Line() const { return *m_line; }
    PdfPageText* Run(int i) const { return m_line->GetRun(i); }
    // The box is measured at the moment of the call. After an edit the same indexes can name
    // another glyph, so tests that need an old place must copy the box first.
    PdfRect Glyph(int run, int glyph) const { return m_line->GetRun(run)->GetCharBox(glyph); }

private:
    // Declared before the line so that it is destroyed after it: the runs were built on this
    // document's page and text objects.
    pagetest::OnePageDocument m_doc;
    std::unique_ptr<PdfTextLine> m_line;
};

// The glyph range is inclusive, so a run without glyphs asks for 0 to -1 and yields an empty
// string; the cropping test relies on that.
std::string RunText(const PdfPageText& run)
{
    std::vector<uint32_t> text;
    for (int32_t u : run.GetCodePoints(0, run.GetCharCount() - 1))
        text.push_back(static_cast<uint32_t>(u));
    return texttest::Utf8(text);
}

// The runs' text joined by '|'.
std::string LineText(const PdfTextLine& line)
{
    std::string text;
    // The bar goes before every run but the first, so an empty run still shows: three runs of
    // which the last has no glyphs read "Alpha|Ba|".
    for (int r = 0; r < line.GetRunCount(); ++r)
        text += (r ? "|" : "") + RunText(*line.GetRun(r));
    return text;
}

// Reduces a position to its run and glyph, leaving out its other members. As vectors, two
// positions compare in one check and a failure prints both numbers.
std::vector<int> Pos(const PdfTextPosition& p)
{
    return {p.run, p.character};
}

// Builds the expected side of a comparison in the same form as the overload for a real position.
std::vector<int> Pos(int run, int glyph)
{
    return {run, glyph};
}

// Takes a snapshot by value, so the boxes from before an edit remain available to compare with the
// line after it.
std::vector<PdfRect> Boxes(const PdfTextLine& line)
{
    std::vector<PdfRect> boxes;
    for (int r = 0; r < line.GetRunCount(); ++r)
        boxes.push_back(line.GetRun(r)->GetBBox());
    return boxes;
}

// Origins are kept besides the boxes because a change of style can alter a run's box while its
// start stays in place, and the tests tell the two apart.
std::vector<PdfPoint> Origins(const PdfTextLine& line)
{
    std::vector<PdfPoint> origins;
    for (int r = 0; r < line.GetRunCount(); ++r)
        origins.push_back(line.GetRun(r)->GetOrigin());
    return origins;
}

// Compares each run's box and start with a snapshot. Both vectors must have been taken from the
// same line at the same moment, since origins is indexed by the run count that boxes was checked
// against.
void ExpectSameGeometry(const PdfTextLine& line, const std::vector<PdfRect>& boxes,
                        const std::vector<PdfPoint>& origins)
{
    // An ASSERT in a helper only leaves the helper: on a different run count the indexing below is
    // avoided, but the calling test goes on.
    ASSERT_EQ(boxes.size(), static_cast<size_t>(line.GetRunCount()));
    for (int r = 0; r < line.GetRunCount(); ++r) {
        SCOPED_TRACE(r);
        const PdfRect b = line.GetRun(r)->GetBBox();
        const PdfPoint o = line.GetRun(r)->GetOrigin();
        EXPECT_NEAR(boxes[static_cast<size_t>(r)].x0, b.x0, 1e-3);
        EXPECT_NEAR(boxes[static_cast<size_t>(r)].x1, b.x1, 1e-3);
        EXPECT_NEAR(boxes[static_cast<size_t>(r)].y0, b.y0, 1e-3);
        EXPECT_NEAR(boxes[static_cast<size_t>(r)].y1, b.y1, 1e-3);
        EXPECT_NEAR(origins[static_cast<size_t>(r)].x, o.x, 1e-3);
        EXPECT_NEAR(origins[static_cast<size_t>(r)].y, o.y, 1e-3);
    }
}

} // namespace

// A caret position names the glyph the caret stands after, and glyph -2 stands for the place
// before the first glyph. The tables below cover the kinds of position, single steps, and the
// direct setters with the positions they refuse.
TEST(PdfTextLineTest, CaretPositionsStepsAndEnds)
{
    LinePage doc(kThree);
    PdfTextLine& line = doc.Line();
    ASSERT_EQ("Alpha|Beta|Gamma", LineText(line));
    EXPECT_EQ(line.GetRun(0), line.GetFirstText());
    EXPECT_EQ(line.GetRun(2), line.GetLastText());

    // As the rows show, 0 is no position, 1 the start of the line, 2 a place within the line, 3
    // the last glyph of a run that another follows, and 4 the end of the line. With five glyphs in
    // Alpha, (0,4) gives 3 and (0,5) gives 0, while Gamma's (2,4) gives 4.
    const struct {
        int run, glyph, kind;
    } kinds[] = {
        {0, -2, 1}, {-2, -2, 1}, {-2, 0, 0}, {2, -2, 2}, {1, -1, 0}, {0, 2, 2},
        {0, 4, 3},  {1, 3, 3},   {2, 3, 2},  {2, 4, 4},  {3, 0, 0}, {0, 5, 0},
    };
    for (const auto& k : kinds)
        EXPECT_EQ(k.kind, line.GetPositionKind(k.run, k.glyph)) << k.run << "," << k.glyph;

    // Steps: where from, which way, whether it moves, where to, and on which glyph edge the
    // caret stands.
    const struct {
        // A step across a run boundary goes from last glyph to first glyph: right from (0,4) lands
        // on (1,0), past Beta's B, not on a separate place before the B. Only the first run's -2
        // is reached by stepping, going left from (0,0).
        int run, glyph;
        bool right, moves;
        int toRun, toGlyph;
        bool leftEdge;
    } steps[] = {
        {0, -2, true, true, 0, 0, false},  {0, 4, true, true, 1, 0, false},  {1, 3, true, true, 2, 0, false},
        {2, 4, true, false, 2, 4, false},  {0, 0, false, true, 0, -2, true}, {0, -2, false, false, 0, -2, true},
        {1, 0, false, true, 0, 4, false},  {2, -2, false, true, 1, 3, false}, {2, 3, false, true, 2, 2, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.run << "," << s.glyph << (s.right ? " right" : " left"));
        PdfTextCursor cursor;
        cursor.caret = PdfTextPosition{0, 0, s.run, s.glyph};
        EXPECT_EQ(s.moves, s.right ? line.MoveCaretRight(cursor) : line.MoveCaretLeft(cursor));
        EXPECT_EQ(Pos(s.toRun, s.toGlyph), Pos(cursor.caret));
        EXPECT_EQ(0, cursor.caret.paragraph);
        // A refused step must leave the position as it was, which is checked above. The cursor was
        // new and has no earlier rectangle to compare, so the geometry checks are skipped.
        if (!s.moves)
            continue;
        // Position -2 has no glyph box of its own, so the start of the line is measured on glyph
        // 0, by its left edge.
        const PdfRect glyph = doc.Glyph(s.toRun, std::max(s.toGlyph, 0));
        EXPECT_FLOAT_EQ(s.leftEdge ? glyph.x0 : glyph.x1, cursor.caretRect.x0);
        // On a line with runs the caret is a vertical stroke without width, standing on the line's
        // bottom and not reaching above its top.
        EXPECT_FLOAT_EQ(cursor.caretRect.x0, cursor.caretRect.x1);
        EXPECT_FLOAT_EQ(line.GetRect().y0, cursor.caretRect.y0);
        EXPECT_GT(cursor.caretRect.y1, cursor.caretRect.y0);
        EXPECT_LE(cursor.caretRect.y1, line.GetRect().y1);
    }

    // The two end setters choose the position themselves; SetCaretAt takes only real glyph
    // indexes. It refuses glyph 4 of the four-glyph Beta, the absent run 3, and -2, and each
    // refusal leaves the caret at (1,2).
    PdfTextCursor cursor;
    EXPECT_TRUE(line.SetCaretAtStart(cursor));
    EXPECT_EQ(Pos(0, -2), Pos(cursor.caret));
    EXPECT_TRUE(line.SetCaretAtEnd(cursor));
    EXPECT_EQ(Pos(2, 4), Pos(cursor.caret));
    EXPECT_FLOAT_EQ(doc.Glyph(2, 4).x1, cursor.caretRect.x0);
    EXPECT_TRUE(line.SetCaretAt(cursor, 1, 2));
    EXPECT_EQ(Pos(1, 2), Pos(cursor.caret));
    EXPECT_FALSE(line.SetCaretAt(cursor, 1, 4));
    EXPECT_FALSE(line.SetCaretAt(cursor, 3, 0));
    EXPECT_FALSE(line.SetCaretAt(cursor, 0, -2));
    EXPECT_EQ(Pos(1, 2), Pos(cursor.caret));
    EXPECT_NEAR(100, line.GetOrigin().x, 1e-3);
}

// Runs each point through two lookups: SetCaretAtPos finds the caret place for a click,
// SetCaretAtGlyphPos the glyph it points at.
TEST(PdfTextLineTest, ClicksPlaceTheCaretAndHitGlyphs)
{
    LinePage doc(kThree);
    const PdfTextLine& line = doc.Line();
    const PdfRect box = line.GetRect();
    // Halfway up the line, so that only x decides the outcome in every row but the one above the
    // line.
    const float y = (box.y0 + box.y1) * 0.5f;
    // x at a fraction of a glyph's width.
    auto at = [&](int run, int glyph, float part) {
        // Part 0 is the glyph's left edge and part 1 its right edge: on a glyph from 120 to 130,
        // 0.29 gives 122.9 and 0.31 gives 123.1.
        const PdfRect g = doc.Glyph(run, glyph);
        return PdfPoint{g.x0 + part * (g.x1 - g.x0), y};
    };
    // The switch lies at 30 % of a glyph's width: before it the caret goes in front of the glyph,
    // after it behind. For points within the line's height and not past its end, the hit is the
    // glyph that follows the caret, so 0.31 of Beta's e gives caret (1,1) and hit (1,2). Above the
    // line both lookups give the line's start.
    const struct {
        const char* name;
        PdfPoint point;
        std::vector<int> caret;
        bool hits;
        std::vector<int> hit;
    } clicks[] = {
        {"just inside 30 % of Beta's e", at(1, 1, 0.29f), Pos(1, 0), true, Pos(1, 1)},
        {"just past 30 % of Beta's e", at(1, 1, 0.31f), Pos(1, 1), true, Pos(1, 2)},
        {"left part of Alpha's A", at(0, 0, 0.1f), Pos(0, -2), true, Pos(0, 0)},
        {"left part of Beta's B", at(1, 0, 0.1f), Pos(0, 4), true, Pos(1, 0)},
        {"right part of Gamma's m", at(2, 2, 0.8f), Pos(2, 2), true, Pos(2, 3)},
        {"in the gap before Gamma", PdfPoint{doc.Glyph(2, 0).x0 - 2, y}, Pos(1, 3), true, Pos(2, 0)},
        {"above the line", PdfPoint{at(1, 1, 0.5f).x, box.y1 + 5}, Pos(0, -2), true, Pos(0, -2)},
        {"right of every run", PdfPoint{box.x1 + 10, y}, Pos(2, 4), false, Pos(-1, -1)},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.name);
        PdfTextCursor cursor;
        // The caret lookup succeeds for every row, even for points off the line. The glyph lookup
        // fails only for the point beyond the last run.
        EXPECT_TRUE(line.SetCaretAtPos(cursor, c.point));
        EXPECT_EQ(c.caret, Pos(cursor.caret));
        PdfTextCursor hit;
        EXPECT_EQ(c.hits, line.SetCaretAtGlyphPos(hit, c.point));
        EXPECT_EQ(c.hit, Pos(hit.caret));
    }
    // The caret after a glyph stands on its right edge.
    PdfTextCursor cursor;
    // Half of the glyph is past the 30 % mark, so the caret goes behind Beta's e.
    line.SetCaretAtPos(cursor, at(1, 1, 0.5f));
    EXPECT_FLOAT_EQ(doc.Glyph(1, 1).x1, cursor.caretRect.x0);
}

TEST(PdfTextLineTest, CaretStyleComesFromTheRunAndScriptsReportTheirFullSize)
{
    LinePage doc(kThree);
    PdfTextLine& line = doc.Line();
    PdfTextCursor cursor;
    // SetCaretAt fills in the values that come from the run. Alignment is not one of them, so this
    // value has to survive the call.
    cursor.style.alignment = 2;
    ASSERT_TRUE(line.SetCaretAt(cursor, 0, 1));
    EXPECT_FALSE(cursor.style.fontName.empty());
    EXPECT_EQ("Helvetica", cursor.style.secondFontName);
    EXPECT_EQ("F1", cursor.style.thirdFontName);
    EXPECT_EQ(doc.Page()->GetObjectId(), cursor.style.fontAttributes);
    // Comparing the ids alone would also pass if both were zero.
    EXPECT_NE(0u, cursor.style.fontAttributes);
    EXPECT_NEAR(20, cursor.style.fontSize, 1e-3);
    EXPECT_FLOAT_EQ(1, cursor.style.charScale);
    EXPECT_FALSE(cursor.style.superscript);
    EXPECT_EQ(2, cursor.style.alignment);

    // Superscript halves the rendered size from 20 to 10. The caret style reports 20 with the flag
    // set, so whoever applies the style again doesn't shrink the text twice.
    ASSERT_TRUE(line.SetSuperscript(1, 1, true));
    ASSERT_NEAR(10, doc.Run(1)->GetRenderedFontSize(), 1e-3);
    ASSERT_TRUE(line.SetCaretAt(cursor, 1, 0));
    EXPECT_TRUE(cursor.style.superscript);
    EXPECT_NEAR(20, cursor.style.fontSize, 1e-3);
    // The raised run's caret still starts on the line's bottom.
    EXPECT_FLOAT_EQ(line.GetRect().y0, cursor.caretRect.y0);
}

// A line without runs has only the rectangle it was given. Caret calls succeed and answer with
// that rectangle, while word and break lookups have no text to work on and fail.
TEST(PdfTextLineTest, EmptyLineAnswersWithItsCaretRect)
{
    PdfTextLine line;
    const PdfRect rect{50, 100, 250, 120};
    line.SetEmptyRect(rect);
    EXPECT_FLOAT_EQ(250, line.GetRect().x1);
    EXPECT_FLOAT_EQ(50, line.GetOrigin().x);
    EXPECT_FLOAT_EQ(100, line.GetOrigin().y);

    using Op = std::function<bool(const PdfTextLine&, PdfTextCursor&)>;
    // The position given to SetCaretAt and the points given to the last two calls make no
    // difference here: all seven must give the same answer.
    const Op ops[] = {
        [](const PdfTextLine& l, PdfTextCursor& c) { return l.SetCaretAtStart(c); },
        [](const PdfTextLine& l, PdfTextCursor& c) { return l.SetCaretAtEnd(c); },
        [](const PdfTextLine& l, PdfTextCursor& c) { return l.SetCaretAt(c, 0, 0); },
        [](const PdfTextLine& l, PdfTextCursor& c) { return l.MoveCaretRight(c); },
        [](const PdfTextLine& l, PdfTextCursor& c) { return l.MoveCaretLeft(c); },
        [](const PdfTextLine& l, PdfTextCursor& c) { return l.SetCaretAtPos(c, PdfPoint{60, 110}); },
        [](const PdfTextLine& l, PdfTextCursor& c) { return l.SetCaretAtGlyphPos(c, PdfPoint{60, 110}); },
    };
    for (size_t i = 0; i < sizeof(ops) / sizeof(ops[0]); ++i) {
        SCOPED_TRACE(i);
        PdfTextCursor cursor;
        // Starts from a run that the line doesn't have, so the -2, -2 expected below can only come
        // from the call itself.
        cursor.caret = PdfTextPosition{0, 0, 0, 3};
        EXPECT_TRUE(ops[i](line, cursor));
        EXPECT_EQ(Pos(-2, -2), Pos(cursor.caret));
        EXPECT_FLOAT_EQ(rect.x0, cursor.caretRect.x0);
        // Unlike a caret between glyphs, this one has the full width of the empty rectangle, from
        // 50 to 250.
        EXPECT_FLOAT_EQ(rect.x1, cursor.caretRect.x1);
        EXPECT_FLOAT_EQ(rect.y1, cursor.caretRect.y1);
    }
    // With no runs, the start of the line is (-2,-2) only; (0,-2) would need a run 0.
    EXPECT_EQ(1, line.GetPositionKind(-2, -2));
    EXPECT_EQ(0, line.GetPositionKind(0, -2));
    EXPECT_EQ(nullptr, line.GetFirstText());
    EXPECT_EQ(nullptr, line.GetLastText());
    PdfTextPosition a, b;
    EXPECT_FALSE(line.GetWordAtPos(a, b, PdfPoint{60, 110}));
    EXPECT_FALSE(line.FindBreakToFit(a, 100));
    EXPECT_FALSE(line.FindBreakToWrap(a, 1));
    EXPECT_TRUE(line.GetGlyphRuns(0, 0).empty());

    // Updating an empty line keeps its left edge and height but narrows it to one unit, so 50 to
    // 250 becomes 50 to 51.
    line.UpdateBBox();
    EXPECT_FLOAT_EQ(51, line.GetRect().x1);
    EXPECT_FLOAT_EQ(120, line.GetRect().y1);
    // The first argument is the run from which the move begins; on an empty line -1 moves the
    // rectangle itself. The left edge goes from 50 to 55 and the bottom from 100 to 90, and the
    // origin follows both.
    line.Translate(-1, 5, -10);
    EXPECT_FLOAT_EQ(55, line.GetRect().x0);
    EXPECT_FLOAT_EQ(56, line.GetRect().x1);
    EXPECT_FLOAT_EQ(90, line.GetRect().y0);
    EXPECT_FLOAT_EQ(55, line.GetOrigin().x);
    EXPECT_FLOAT_EQ(90, line.GetOrigin().y);

    // A line with runs keeps its own place.
    LinePage doc(kThree);
    const PdfRect before = doc.Line().GetRect();
    // SetEmptyRect has no effect on a line with runs: its right edge and its origin at 100 stay.
    doc.Line().SetEmptyRect(rect);
    EXPECT_FLOAT_EQ(before.x1, doc.Line().GetRect().x1);
    EXPECT_FLOAT_EQ(100, doc.Line().GetOrigin().x);
    // Translate(-1) moves no run.
    doc.Line().Translate(-1, 30, 0);
    EXPECT_FLOAT_EQ(100, doc.Line().GetOrigin().x);
}

// Changing a run's width must shift each later run by exactly the change of its right edge,
// keeping the gaps, and switching the style back must return them. By Helvetica's widths Alpha is
// about 51.1 units wide, so scale 1.5 moves Beta and Gamma right by about 25.6, while size 14
// pulls them left by about 15.3.
TEST(PdfTextLineTest, WiderOrNarrowerRunsPushTheRestAndComeBack)
{
    using Change = std::function<bool(PdfTextLine&, int, bool)>;
    const struct {
        const char* name;
        Change change;
    } rows[] = {
        {"bold", [](PdfTextLine& l, int i, bool on) { return l.SetBold(i, i, on); }},
        {"scale", [](PdfTextLine& l, int i, bool on) { return l.SetCharScale(i, i, on ? 1.5f : 1.0f); }},
        {"size", [](PdfTextLine& l, int i, bool on) { return l.SetFontSize(i, i, on ? 14.0f : 20.0f); }},
        {"italic", [](PdfTextLine& l, int i, bool on) { return l.SetItalic(i, i, on); }},
    };
    for (const auto& row : rows) {
        // Stops before the last run, so there is always a later run to be pushed.
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(testing::Message() << row.name << " on run " << i);
            LinePage doc(kThree);
            PdfTextLine& line = doc.Line();
            const std::vector<PdfPoint> origins = Origins(line);
            const std::vector<PdfRect> boxes = Boxes(line);
            ASSERT_TRUE(row.change(line, i, true));
            const float change = line.GetRun(i)->GetBBox().x1 - boxes[static_cast<size_t>(i)].x1;
            // Bold and italic need not change the width by a whole unit, so for them only the
            // agreement between the run's change and the shift of the rest is tested.
            if (std::string(row.name) != "bold" && std::string(row.name) != "italic") {
                EXPECT_GT(std::fabs(change), 1.0f);
            }
            for (int r = 0; r < 3; ++r) {
                const float moved = line.GetRun(r)->GetOrigin().x - origins[static_cast<size_t>(r)].x;
                // Runs up to and including i keep their start; only those after it move, and only
                // along the line.
                EXPECT_NEAR(r > i ? change : 0.0f, moved, 1e-3) << r;
                EXPECT_NEAR(origins[static_cast<size_t>(r)].y, line.GetRun(r)->GetOrigin().y, 1e-3) << r;
            }
            EXPECT_NEAR(boxes[2].x1 + change, line.GetRect().x1, 1e-3);
            // The way back is computed from already shifted places, so the starts are compared a
            // little more loosely than after the first change.
            ASSERT_TRUE(row.change(line, i, false));
            for (int r = i + 1; r < 3; ++r)
                EXPECT_NEAR(origins[static_cast<size_t>(r)].x, line.GetRun(r)->GetOrigin().x, 1e-2) << r;
        }
    }

    // Spacing leaves exactly the spacing between each run of the range and the next.
    LinePage doc(kThree);
    PdfTextLine& line = doc.Line();
    const float gap12 = line.GetRun(2)->GetBBox().x0 - line.GetRun(1)->GetBBox().x1;
    // The gap after Alpha becomes 3 in place of almost 9. Gamma moves along with Beta, so the gap
    // between those two is untouched.
    ASSERT_TRUE(line.SetCharSpacing(0, 0, 3));
    EXPECT_NEAR(3, line.GetRun(1)->GetBBox().x0 - line.GetRun(0)->GetBBox().x1, 1e-3);
    EXPECT_NEAR(gap12, line.GetRun(2)->GetBBox().x0 - line.GetRun(1)->GetBBox().x1, 1e-3);
    // Gamma is the last run and has no next run to set apart, so for it only the stored spacing
    // changes.
    ASSERT_TRUE(line.SetCharSpacing(1, 2, 2));
    EXPECT_NEAR(2, line.GetRun(2)->GetBBox().x0 - line.GetRun(1)->GetBBox().x1, 1e-3);
    EXPECT_NEAR(2, line.GetRun(2)->GetCharSpacing(), 1e-6);
}

// Runs are handed over as raw pointers: TakeTexts gives them to the caller, and InsertTexts takes
// them back and nulls the caller's entries.
TEST(PdfTextLineTest, TakenRunsCloseTheGapAndInsertedOnesPushTheRest)
{
    LinePage doc("BT /F1 20 Tf 100 700 Td (Alpha) Tj ET BT /F1 20 Tf 160 700 Td (Beta) Tj ET "
                 "BT /F1 20 Tf 210 700 Td (Gamma) Tj ET BT /F1 20 Tf 290 700 Td (Delta) Tj ET");
    PdfTextLine& line = doc.Line();
    ASSERT_EQ(4, line.GetRunCount());
    const float betaStart = line.GetRun(1)->GetOrigin().x;
    // A reversed range and one that ends past the last run, here index 4 of 0 to 3, take nothing
    // at all, not even the part that exists.
    EXPECT_TRUE(line.TakeTexts(2, 1).empty());
    EXPECT_TRUE(line.TakeTexts(1, 4).empty());
    std::vector<PdfPageText*> taken = line.TakeTexts(1, 2);
    ASSERT_EQ(2u, taken.size());
    EXPECT_EQ("Beta", RunText(*taken[0]));
    EXPECT_EQ("Alpha|Delta", LineText(line));
    // The rest closes up to where the first taken run began: Delta moves from 290 to Beta's 160,
    // so the gap after Alpha stays as it was.
    EXPECT_NEAR(betaStart, line.GetRun(1)->GetOrigin().x, 1e-3);
    EXPECT_NEAR(line.GetRun(1)->GetBBox().x1, line.GetRect().x1, 1e-3);

    std::vector<PdfPageText*> none;
    // An empty list is refused, and so is index 3 on a line of two runs. The refused call leaves
    // the list usable, as the next insert with it shows.
    EXPECT_FALSE(line.InsertTexts(0, none));
    EXPECT_FALSE(line.InsertTexts(3, taken));
    // Back at 1: Delta starts on Gamma's right edge.
    ASSERT_TRUE(line.InsertTexts(1, taken));
    EXPECT_EQ(nullptr, taken[0]);
    EXPECT_EQ("Alpha|Beta|Gamma|Delta", LineText(line));
    EXPECT_NEAR(line.GetRun(2)->GetBBox().x1, line.GetRun(3)->GetOrigin().x, 1e-3);
    EXPECT_NEAR(100, line.GetRun(0)->GetOrigin().x, 1e-3);

    // At the end nothing moves; at 0 every old run starts after the new one.
    std::vector<PdfPageText*> last = line.TakeTexts(3, 3);
    // Recorded with Delta out of the line, so the three starts can be compared once it is back at
    // the end.
    const std::vector<PdfPoint> origins = Origins(line);
    ASSERT_TRUE(line.InsertTexts(3, last));
    ASSERT_EQ(4, line.GetRunCount());
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(origins[static_cast<size_t>(r)].x, line.GetRun(r)->GetOrigin().x, 1e-3) << r;
    std::vector<PdfPageText*> first = line.TakeTexts(3, 3);
    ASSERT_EQ(1u, first.size());
    // Read while Delta is out of the line. The insert at 0 leaves it at its old place to the right
    // and moves the others behind it, so Alpha starts on this edge.
    const float deltaRight = first[0]->GetBBox().x1;
    ASSERT_TRUE(line.InsertTexts(0, first));
    EXPECT_EQ("Delta|Alpha|Beta|Gamma", LineText(line));
    EXPECT_NEAR(deltaRight, line.GetRun(1)->GetOrigin().x, 1e-3);
    // The pushed runs move as one block: the distance from Alpha to Beta is the same as before.
    EXPECT_NEAR(origins[1].x - origins[0].x, line.GetRun(2)->GetOrigin().x - line.GetRun(1)->GetOrigin().x, 1e-3);
}

// Runs every style through the same cycle: record the values of runs 0 and 1, set new ones,
// restore, and compare with the start. Invalid and reversed ranges follow on the same line.
TEST(PdfTextLineTest, EveryValueReadsSetsAndRestores)
{
    using Set = std::function<bool(PdfTextLine&, int, int)>;
    // Records the runs' values and gives back what restores them.
    using Record = std::function<Set(const PdfTextLine&, int, int)>;
    // Each row pairs a setter with a recorder. The recorder copies the current values into the
    // function it returns, so they outlast the change made afterwards. The flag at the end is what
    // the setter returns for a range whose first index is after its last.
    const struct {
        const char* name;
        Set set;
        Record record;
        bool emptyRange;
    } rows[] = {
        {"font", [](PdfTextLine& l, int f, int t) { return l.SetFont(f, t, "Courier", 0, ""); },
         [](const PdfTextLine& l, int f, int t) -> Set {
             auto v = l.GetGlyphRuns(f, t);
             return [v](PdfTextLine& m, int a, int b) { return m.RestoreFonts(a, b, v, 0); };
         },
         false},
        {"size", [](PdfTextLine& l, int f, int t) { return l.SetFontSize(f, t, 31); },
         [](const PdfTextLine& l, int f, int t) -> Set {
             auto v = l.GetFontSizes(f, t);
             return [v](PdfTextLine& m, int a, int b) { return m.RestoreFontSizes(a, b, v, 0); };
         },
         false},
        {"colour", [](PdfTextLine& l, int f, int t) { return l.SetFontColor(f, t, 1, 0, 0); },
         [](const PdfTextLine& l, int f, int t) -> Set {
             auto v = l.GetFontColors(f, t);
             return [v](PdfTextLine& m, int a, int b) { return m.RestoreFontColors(a, b, v, 0); };
         },
         true},
        {"bold", [](PdfTextLine& l, int f, int t) { return l.SetBold(f, t, true); },
         [](const PdfTextLine& l, int f, int t) -> Set {
             auto v = l.GetBolds(f, t);
             return [v](PdfTextLine& m, int a, int b) { return m.RestoreBold(a, b, v, 0); };
         },
         false},
        {"italic", [](PdfTextLine& l, int f, int t) { return l.SetItalic(f, t, true); },
         [](const PdfTextLine& l, int f, int t) -> Set {
             auto v = l.GetItalics(f, t);
             return [v](PdfTextLine& m, int a, int b) { return m.RestoreItalic(a, b, v, 0); };
         },
         false},
        {"underline", [](PdfTextLine& l, int f, int t) { return l.SetUnderline(f, t, true); },
         [](const PdfTextLine& l, int f, int t) -> Set {
             auto v = l.GetUnderlines(f, t);
             return [v](PdfTextLine& m, int a, int b) { return m.RestoreUnderline(a, b, v, 0); };
         },
         true},
        {"strike-through", [](PdfTextLine& l, int f, int t) { return l.SetStrikethrough(f, t, true); },
         [](const PdfTextLine& l, int f, int t) -> Set {
             auto v = l.GetStrikethroughs(f, t);
             return [v](PdfTextLine& m, int a, int b) { return m.RestoreStrikethrough(a, b, v, 0); };
         },
         true},
        {"superscript", [](PdfTextLine& l, int f, int t) { return l.SetSuperscript(f, t, true); },
         [](const PdfTextLine& l, int f, int t) -> Set {
             auto v = l.GetSuperscripts(f, t);
             return [v](PdfTextLine& m, int a, int b) { return m.RestoreSuperscript(a, b, v, 0); };
         },
         false},
        {"subscript", [](PdfTextLine& l, int f, int t) { return l.SetSubscript(f, t, true); },
         [](const PdfTextLine& l, int f, int t) -> Set {
             auto v = l.GetSubscripts(f, t);
             return [v](PdfTextLine& m, int a, int b) { return m.RestoreSubscript(a, b, v, 0); };
         },
         false},
        {"scale", [](PdfTextLine& l, int f, int t) { return l.SetCharScale(f, t, 1.7f); },
         [](const PdfTextLine& l, int f, int t) -> Set {
             auto v = l.GetCharScales(f, t);
             return [v](PdfTextLine& m, int a, int b) { return m.RestoreCharScales(a, b, v, 0); };
         },
         false},
        {"spacing", [](PdfTextLine& l, int f, int t) { return l.SetCharSpacing(f, t, 4); },
         [](const PdfTextLine& l, int f, int t) -> Set {
             // Spacing needs two lists. Setting it also overwrites the distances between the runs,
             // so the old spacing values alone couldn't put the runs back in place.
             std::vector<float> spacings, gaps;
             l.GetCharSpacings(f, t, spacings, gaps);
             return [spacings, gaps](PdfTextLine& m, int a, int b) {
                 return m.RestoreCharSpacings(a, b, spacings, gaps, 0);
             };
         },
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh page, so nothing one style leaves behind can reach the next row.
        LinePage doc(kThree);
        PdfTextLine& line = doc.Line();
        const std::vector<PdfRect> boxes = Boxes(line);
        const std::vector<PdfPoint> origins = Origins(line);
        float r = 0, g = 0, b = 0;
        line.GetRun(1)->GetColorRGB(&r, &g, &b);

        // Must come before the setter: the recording holds whatever the runs have at this moment.
        const Set restore = row.record(line, 0, 1);
        ASSERT_TRUE(row.set(line, 0, 1));
        float r2 = 0, g2 = 0, b2 = 0;
        line.GetRun(1)->GetColorRGB(&r2, &g2, &b2);
        // Each style shows in its own way: in the box, a flag or the colour. At least one sign
        // must be seen on run 1, or the restore check below would pass without anything having
        // changed.
        const bool geometryChanged = Boxes(line)[1].x1 != boxes[1].x1 || Boxes(line)[1].y0 != boxes[1].y0;
        const bool flagChanged = line.GetRun(1)->IsUnderline() || line.GetRun(1)->IsStrikeOut();
        EXPECT_TRUE(geometryChanged || flagChanged || r2 != r || line.GetRun(1)->IsBold() ||
                    line.GetRun(1)->IsItalic());
        // A recording that does not cover the range is refused.
        const Set tooShort = row.record(line, 0, 0);
        // This recording holds run 0 only, while the range asks for two runs.
        EXPECT_FALSE(tooShort(line, 0, 1));
        ASSERT_TRUE(restore(line, 0, 1));
        ExpectSameGeometry(line, boxes, origins);
        line.GetRun(1)->GetColorRGB(&r2, &g2, &b2);
        EXPECT_FLOAT_EQ(r, r2);
        EXPECT_FALSE(line.GetRun(0)->IsBold() || line.GetRun(1)->IsItalic() || line.GetRun(1)->IsUnderline() ||
                     line.GetRun(1)->IsStrikeOut() || line.GetRun(0)->IsSuperscript() ||
                     line.GetRun(1)->IsSubscript());
        EXPECT_EQ("Alpha|Beta|Gamma", LineText(line));

        // first > last: nothing changes; only colour, the decorations and restorers say yes.
        EXPECT_EQ(row.emptyRange, row.set(line, 2, 1));
        EXPECT_TRUE(restore(line, 2, 1));
        EXPECT_FALSE(row.set(line, 0, 3));
        EXPECT_FALSE(restore(line, -1, 0));
        EXPECT_TRUE(row.record(line, 2, 1)(line, 2, 1));
        ExpectSameGeometry(line, boxes, origins);
        EXPECT_FALSE(line.GetRun(2)->IsUnderline() || line.GetRun(2)->IsBold());
    }
    LinePage doc(kThree);
    std::vector<float> spacings, gaps;
    // A reversed range gives false. Otherwise there is one gap for each run of the range: the
    // distance to the next run, and 0 for the last run of this range, which is also the last on
    // the line.
    EXPECT_FALSE(doc.Line().GetCharSpacings(2, 1, spacings, gaps));
    EXPECT_TRUE(doc.Line().GetCharSpacings(1, 2, spacings, gaps));
    ASSERT_EQ(2u, gaps.size());
    EXPECT_NEAR(doc.Run(2)->GetBBox().x0 - doc.Run(1)->GetBBox().x1, gaps[0], 1e-4);
    EXPECT_FLOAT_EQ(0, gaps[1]);
}

// Unlike TakeTexts, taking by rectangle splits runs at glyph boundaries and leaves what remains
// where it stood.
TEST(PdfTextLineTest, RectangleSplitsOffTheTextInsideWithASpaceOverTheGap)
{
    LinePage doc(kThree);
    PdfTextLine& line = doc.Line();
    const PdfRect box = line.GetRect();
    // From inside Alpha's h to inside Beta's e.
    const PdfRect rect{doc.Glyph(0, 3).x0 + 1, box.y0 + 2, doc.Glyph(1, 1).x1 - 1, box.y1 - 2};
    // Read before the split, when t is still glyph 2 of Beta; afterwards it is the first glyph of
    // a new run.
    const float betaT = doc.Glyph(1, 2).x0;
    // The result is a line of its own that the caller must delete, hence the smart pointer; null
    // means that nothing lay inside.
    std::unique_ptr<PdfTextLine> taken(line.TakeTextsInRect(rect));
    ASSERT_NE(nullptr, taken);
    // The rectangle stops a unit short of the outer edges of h and e, yet both are taken whole. A
    // virtual space run is added between the two pieces and fills exactly the gap of almost 9
    // units between Alpha and Beta.
    EXPECT_EQ("ha| |Be", LineText(*taken));
    ASSERT_EQ(3, taken->GetRunCount());
    EXPECT_TRUE(taken->GetRun(1)->IsVirtualSpace());
    EXPECT_NEAR(taken->GetRun(0)->GetBBox().x1, taken->GetRun(1)->GetBBox().x0, 1e-3);
    EXPECT_NEAR(taken->GetRun(2)->GetBBox().x0, taken->GetRun(1)->GetBBox().x1, 1e-3);
    EXPECT_NEAR(taken->GetRun(0)->GetBBox().x0, taken->GetRect().x0, 1e-3);
    EXPECT_NEAR(taken->GetRun(0)->GetOrigin().x, taken->GetOrigin().x, 1e-3);

    EXPECT_EQ("Alp|ta|Gamma", LineText(line));
    // The t keeps its place although the glyphs before it are gone.
    EXPECT_NEAR(betaT, line.GetRun(1)->GetBBox().x0, 1e-2);

    // A rectangle above the line takes nothing and changes nothing.
    EXPECT_EQ(nullptr, line.TakeTextsInRect(PdfRect{box.x0, box.y1 + 10, box.x1, box.y1 + 30}));
    EXPECT_EQ("Alp|ta|Gamma", LineText(line));
}

// Both searches return the last glyph that stays on the line. FindBreakToFit takes the width
// available from the left, FindBreakToWrap the width that has to go from the right end.
TEST(PdfTextLineTest, BreaksFallAfterBlanksAndIdeographs)
{
    // One long word; words with blanks across two runs; a run that starts with a blank; and
    // ideographs after Latin text.
    LinePage word("BT /F1 20 Tf 100 700 Td (Extraordinarily) Tj ET");
    PdfTextPosition p;
    EXPECT_FALSE(word.Line().FindBreakToWrap(p, 0));
    const int n = word.Run(0)->GetCharCount();
    // The word has 15 letters, so n - 4 is 11. The width covers everything right of that letter
    // less 0.01, so the last three letters must go and, with no blank to break at, the word itself
    // is cut.
    const float tail = word.Line().GetRect().x1 - (word.Glyph(0, n - 4).x1 + 0.01f);
    ASSERT_TRUE(word.Line().FindBreakToWrap(p, tail));
    EXPECT_EQ(Pos(0, n - 4), Pos(p));
    // No break exists if not even the first glyph fits, nor for a width that is not a number.
    EXPECT_FALSE(word.Line().FindBreakToFit(p, (word.Glyph(0, 0).x1 - word.Glyph(0, 0).x0) * 0.5f));
    EXPECT_FALSE(word.Line().FindBreakToFit(p, std::nanf("")));

    // "One Two Three" in three runs placed end to end.
    LinePage three("BT /F1 20 Tf 100 700 Td (One Two) Tj ET BT /F1 20 Tf 181.14 700 Td ( Thr) Tj ET "
                   "BT /F1 20 Tf 216.7 700 Td (ee) Tj ET");
    // The start positions follow from Helvetica's widths: "One Two" is 4.057 times the font size,
    // or 81.14 units at 20, so the second run starts at 181.14. Its 35.56 units lead to the third
    // at 216.7.
    const PdfTextLine& line = three.Line();
    ASSERT_EQ("One Two| Thr|ee", LineText(line));
    const float left = line.GetRect().x0;
    // Half a unit of slack lets the named glyph fit without making room for the next one.
    auto fitTo = [&](int run, int glyph) { return three.Glyph(run, glyph).x1 + 0.5f - left; };
    // A width that ends inside a word falls back to the last blank before it, even across runs:
    // ending in "ee" goes back over "Thr" to the blank at (1,0). If the next glyph is a blank, the
    // word before it may end the line, so (0,2) stands.
    const struct {
        const char* name;
        float width;
        std::vector<int> at;
    } fits[] = {
        {"inside Two", fitTo(0, 5), Pos(0, 3)},
        {"on the blank", fitTo(0, 3), Pos(0, 3)},
        {"before a blank", fitTo(0, 2), Pos(0, 2)},
        {"inside ee after a run that starts with a blank", fitTo(2, 0), Pos(1, 0)},
        {"the whole line", line.GetRect().x1 + 1 - left, Pos(2, 1)},
    };
    for (const auto& f : fits) {
        SCOPED_TRACE(f.name);
        PdfTextPosition at;
        ASSERT_TRUE(line.FindBreakToFit(at, f.width));
        EXPECT_EQ(f.at, Pos(at));
    }
    PdfTextPosition at;
    // The extra 0.1 takes away a little of the h as well. The limit then lies inside "Thr", and
    // the break goes back to the blank in front of it.
    ASSERT_TRUE(line.FindBreakToWrap(at, line.GetRect().x1 - three.Glyph(1, 2).x1 + 0.1f));
    EXPECT_EQ(Pos(1, 0), Pos(at));

    // Each ideograph is a break of its own.
    LinePage cjk("BT /F1 20 Tf 100 700 Td (Alpha) Tj ET BT /F2 20 Tf 151.14 700 Td (ABAB) Tj ET");
    ASSERT_EQ("Alpha|中文中文", LineText(cjk.Line()));
    const float cjkLeft = cjk.Line().GetRect().x0;
    // Three ideographs fit, and the break stays right after the third instead of going back to an
    // earlier place.
    ASSERT_TRUE(cjk.Line().FindBreakToFit(at, cjk.Glyph(1, 2).x1 + 0.5f - cjkLeft));
    EXPECT_EQ(Pos(1, 2), Pos(at));
    // Gives the width to remove so that the named glyph just stays, with 0.1 to spare.
    auto wrapAfter = [&](int run, int glyph) { return cjk.Line().GetRect().x1 - (cjk.Glyph(run, glyph).x1 + 0.1f); };
    ASSERT_TRUE(cjk.Line().FindBreakToWrap(at, wrapAfter(1, 1)));
    EXPECT_EQ(Pos(1, 1), Pos(at));
    // Latin text before ideographs may end the line; inside a Latin word the word is cut.
    ASSERT_TRUE(cjk.Line().FindBreakToWrap(at, wrapAfter(0, 4)));
    EXPECT_EQ(Pos(0, 4), Pos(at));
    // Alpha has no blank to go back to, so the cut falls at the limit, after the p.
    ASSERT_TRUE(cjk.Line().FindBreakToWrap(at, wrapAfter(0, 2)));
    EXPECT_EQ(Pos(0, 2), Pos(at));
}

// A word is looked up by its glyphs and not by its runs: it may span runs that touch, and a blank
// or a clear gap ends it.
TEST(PdfTextLineTest, WordUnderThePoint)
{
    // "Two" goes on in the run after it; " ee" stands apart and starts with a blank.
    LinePage doc("BT /F1 20 Tf 100 700 Td (One Two) Tj ET BT /F1 20 Tf 181.14 700 Td (Thr) Tj ET "
                 "BT /F1 20 Tf 230 700 Td ( ee) Tj ET");
    const PdfTextLine& line = doc.Line();
    ASSERT_EQ("One Two|Thr| ee", LineText(line));
    const float y = (line.GetRect().y0 + line.GetRect().y1) * 0.5f;
    auto mid = [&](int run, int glyph) {
        const PdfRect g = doc.Glyph(run, glyph);
        return PdfPoint{(g.x0 + g.x1) * 0.5f, y};
    };
    // A blank belongs to the word before it, so the one at (0,3) gives "One". "Two" and "Thr"
    // touch at 181.14 and form one word, (0,4) to (1,2). "Thr" ends at about 211, so a point just
    // before 230 lies in the gap and still gives that word.
    const struct {
        const char* name;
        PdfPoint point;
        std::vector<int> start, end;
    } words[] = {
        {"the blank between One and Two", mid(0, 3), Pos(0, 0), Pos(0, 2)},
        {"the middle of One", mid(0, 1), Pos(0, 0), Pos(0, 2)},
        {"Two, which goes on in the next run", mid(0, 5), Pos(0, 4), Pos(1, 2)},
        {"Thr", mid(1, 1), Pos(0, 4), Pos(1, 2)},
        {"the gap before ee", PdfPoint{doc.Glyph(2, 0).x0 - 3, y}, Pos(0, 4), Pos(1, 2)},
        {"ee", mid(2, 2), Pos(2, 1), Pos(2, 2)},
    };
    for (const auto& w : words) {
        SCOPED_TRACE(w.name);
        PdfTextPosition start, end;
        ASSERT_TRUE(line.GetWordAtPos(start, end, w.point));
        EXPECT_EQ(w.start, Pos(start));
        EXPECT_EQ(w.end, Pos(end));
    }
    PdfTextPosition start, end;
    // A point one unit above the line finds no word, although its x lies within "One".
    EXPECT_FALSE(line.GetWordAtPos(start, end, PdfPoint{mid(0, 1).x, line.GetRect().y1 + 1}));
}

// Inserting and deleting glyphs moves the later runs, whereas erasing by rectangle and cropping
// leave the remaining glyphs in place.
TEST(PdfTextLineTest, GlyphEditsRepackAndRectanglesEraseOrClip)
{
    LinePage doc(kThree);
    PdfTextLine& line = doc.Line();
    const std::vector<PdfPoint> origins = Origins(line);
    const std::vector<PdfRect> boxes = Boxes(line);

    const std::vector<folvane::PdfGlyphItem> glyphs = doc.Run(0)->GetGlyphs(1, 2); // "lp"
    ASSERT_EQ(2u, glyphs.size());
    // An absent run and a glyph index past the end are both refused without any change to the
    // line.
    EXPECT_FALSE(line.InsertChars(3, 0, glyphs));
    EXPECT_FALSE(line.InsertChars(0, 9, glyphs));
    ExpectSameGeometry(line, boxes, origins);
    // Index 5 equals Alpha's glyph count and so appends. The copied l and p add about 15.6 units
    // at size 20, and both later runs move by the same amount.
    ASSERT_TRUE(line.InsertChars(0, 5, glyphs));
    EXPECT_EQ("Alphalp|Beta|Gamma", LineText(line));
    const float grown = line.GetRun(0)->GetBBox().x1 - boxes[0].x1;
    EXPECT_GT(grown, 5.0f);
    for (int r = 1; r < 3; ++r)
        EXPECT_NEAR(origins[static_cast<size_t>(r)].x + grown, line.GetRun(r)->GetOrigin().x, 1e-3) << r;
    EXPECT_TRUE(line.DeleteChars(3, 0, 0).empty());
    // Both indexes are inclusive. The removed glyphs are returned in order, and the line closes up
    // again, so it matches the snapshot from before the insert.
    const std::vector<folvane::PdfGlyphItem> removed = line.DeleteChars(0, 5, 6);
    ASSERT_EQ(2u, removed.size());
    EXPECT_EQ(glyphs[0].code, removed[0].code);
    ExpectSameGeometry(line, boxes, origins);

    // Edit mode on the line reaches its runs; the first and the last stand for all of them.
    line.BeginEdit();
    EXPECT_TRUE(doc.Run(0)->IsInEdit() && doc.Run(2)->IsInEdit());
    line.EndEdit();
    EXPECT_FALSE(doc.Run(0)->IsInEdit() || doc.Run(2)->IsInEdit());

    // "et" of Beta goes; its "a" stays where it stood. The page has no rotation or offset, so
    // its PDF space is the rotated page space.
    const PdfRect e = doc.Glyph(1, 1);
    const PdfRect t = doc.Glyph(1, 2);
    const PdfRect a = doc.Glyph(1, 3);
    EXPECT_FALSE(line.EraseInRect(PdfRect{e.x0, e.y1 + 20, t.x1, e.y1 + 40}));
    // The rectangle reaches half a unit into B and a on either side, and that slight overlap must
    // not erase them.
    ASSERT_TRUE(line.EraseInRect(PdfRect{e.x0 - 0.5f, e.y0 - 1, t.x1 + 0.5f, e.y1 + 1}));
    EXPECT_EQ("Alpha|Ba|Gamma", LineText(line));
    EXPECT_NEAR(a.x0, doc.Glyph(1, 1).x0, 1e-2);

    // Cropped to the first two runs: Gamma loses its glyphs and the box ends at Beta.
    const PdfRect box = line.GetRect();
    // Cropping keeps the emptied run in the line, which the trailing bar shows, but the line's box
    // no longer counts it.
    line.ClipToRect(PdfRect{box.x0 - 1, box.y0 - 1, doc.Run(1)->GetBBox().x1 + 1, box.y1 + 1});
    EXPECT_EQ("Alpha|Ba|", LineText(line));
    EXPECT_NEAR(doc.Run(1)->GetBBox().x1, line.GetRect().x1, 1e-3);
    // The caret passes over the run that has no glyphs.
    PdfTextCursor cursor;
    cursor.caret = PdfTextPosition{0, 0, 1, 1};
    // Beta's a is now the last glyph with a place for the caret. Stepping right fails, and the end
    // of the line and a click beyond it both give (1,1).
    EXPECT_FALSE(line.MoveCaretRight(cursor));
    EXPECT_TRUE(line.SetCaretAtEnd(cursor));
    EXPECT_EQ(Pos(1, 1), Pos(cursor.caret));
    EXPECT_TRUE(line.SetCaretAtPos(cursor, PdfPoint{box.x1 + 5, (box.y0 + box.y1) * 0.5f}));
    EXPECT_EQ(Pos(1, 1), Pos(cursor.caret));
}

TEST(PdfTextLineTest, ZeroMovesLeaveTheRunsClippingAndRealMovesTakeItAlong)
{
    LinePage doc("q 50 650 400 100 re W n BT /F1 20 Tf 100 700 Td (Alpha) Tj ET "
                 "BT /F1 20 Tf 160 700 Td (Beta) Tj ET BT /F1 20 Tf 210 700 Td (Gamma) Tj ET Q");
    PdfTextLine& line = doc.Line();
    ASSERT_EQ(3, line.GetRunCount());
    auto clipped = [&](int r) { return doc.Run(r)->GetTextObject()->GetClipPath().HasPaths(); };
    // Makes sure that the page's clipping reached all three text objects; without this the checks
    // further down would prove nothing.
    ASSERT_TRUE(clipped(0) && clipped(1) && clipped(2));

    line.Translate(0, 0, 0);
    ASSERT_TRUE(line.SetFontColor(0, 2, 0, 0, 1));
    ASSERT_TRUE(line.SetUnderline(1, 1, true));
    // The last run has none after it, so taking it out and putting it back at the end moves
    // nothing.
    std::vector<PdfPageText*> last = line.TakeTexts(2, 2);
    ASSERT_TRUE(line.InsertTexts(2, last));
    EXPECT_TRUE(clipped(0) && clipped(1) && clipped(2));

    const float x = doc.Run(1)->GetOrigin().x;
    // The move begins at run 1, so Alpha and its clipping stay while Beta and Gamma go 5 units to
    // the right.
    line.Translate(1, 5, 0);
    EXPECT_NEAR(x + 5, doc.Run(1)->GetOrigin().x, 1e-3);
    ASSERT_TRUE(clipped(0) && clipped(1) && clipped(2));
    auto clipLeft = [&](int r) {
        const folvane::PdfClipPath& clip = doc.Run(r)->GetTextObject()->GetClipPath();
        // Measures the first clip path without a stroke or a further matrix. It needs at least one
        // path, which the assertion before it ensures. The rectangle starts at 50, so a clip that
        // moved along starts at 55.
        return folvane::FzPath::Bound(clip.GetContext(), clip.GetPaths()->front().path, nullptr, folvane::PdfMatrix()).x0;
    };
    EXPECT_NEAR(50, clipLeft(0), 1e-3);
    EXPECT_NEAR(55, clipLeft(1), 1e-3);
    EXPECT_NEAR(55, clipLeft(2), 1e-3);
}

// TeX sets every font at 1 Tf under a scaled text matrix: the line's sizes, caret style and
// repacking work in page units all the same.
TEST(PdfTextLineTest, ALineOfATeXPageRepacksInPageUnits)
{
    std::unique_ptr<folvane::PdfDocument> doc(folvane::PdfDocument::OpenFile(fzdoctest::CorpusFile("makeindex.pdf")));
    ASSERT_NE(nullptr, doc);
    doc->InitPageList();
    // Set before the page is loaded and its text blocks are read.
    doc->SetTextBlockGranularity(4);
    folvane::PdfPage* page = doc->LoadPage(0);
    ASSERT_NE(nullptr, page);
    // A content run with a run after it.
    PdfTextLine* line = nullptr;
    // Index of the chosen run. It has a meaning only together with the line found by the search
    // below.
    int i = -1;
    // Takes the first fitting run of the page. Every inner loop also tests the line pointer, so
    // once a line is found the remaining passes do nothing.
    for (folvane::PdfTextBlock* block : page->GetSourceTextBlocks()) {
        for (int p = 0; p < block->GetParagraphCount() && !line; ++p) {
            for (int l = 0; l < block->GetParagraph(p)->GetLineCount() && !line; ++l) {
                PdfTextLine* candidate = block->GetParagraph(p)->GetLine(l);
                // Stops one run early, so the chosen run always has a neighbour that a larger size
                // can push.
                for (int r = 0; r + 1 < candidate->GetRunCount() && !line; ++r) {
                    if (candidate->GetRun(r)->GetTextObject() && candidate->GetRun(r)->GetCharCount() > 2) {
                        line = candidate;
                        i = r;
                    }
                }
            }
        }
    }
    ASSERT_NE(nullptr, line);
    // Confirms that the file really shows the case in question: a font size of 1 whose rendered
    // size, checked next, is clearly larger.
    ASSERT_NEAR(1, std::fabs(line->GetRun(i)->GetFontSize()), 1e-6);
    const float shown = line->GetRun(i)->GetRenderedFontSize();
    ASSERT_GT(shown, 4.0f);

    PdfTextCursor cursor;
    ASSERT_TRUE(line->SetCaretAt(cursor, i, 0));
    // The caret style gives the size in page units, not the 1 stored with the font.
    EXPECT_NEAR(shown, cursor.style.fontSize, 1e-3);
    EXPECT_GT(cursor.caretRect.y1 - cursor.caretRect.y0, shown * 0.5f);

    const std::vector<PdfRect> boxes = Boxes(*line);
    const std::vector<PdfPoint> origins = Origins(*line);
    const std::vector<float> sizes = line->GetFontSizes(i, i);
    // The setter takes page units as well, so twice the shown size must come back as the rendered
    // size.
    ASSERT_TRUE(line->SetFontSize(i, i, shown * 2));
    EXPECT_NEAR(shown * 2, line->GetRun(i)->GetRenderedFontSize(), 1e-2);
    const float change = line->GetRun(i)->GetBBox().x1 - boxes[static_cast<size_t>(i)].x1;
    EXPECT_GT(change, 1.0f);
    for (int r = 0; r < line->GetRunCount(); ++r)
        EXPECT_NEAR(origins[static_cast<size_t>(r)].x + (r > i ? change : 0), line->GetRun(r)->GetOrigin().x, 1e-2) << r;
    ASSERT_TRUE(line->RestoreFontSizes(i, i, sizes, 0));
    for (int r = 0; r < line->GetRunCount(); ++r) {
        EXPECT_NEAR(boxes[static_cast<size_t>(r)].x1, line->GetRun(r)->GetBBox().x1, 1e-2) << r;
        EXPECT_NEAR(origins[static_cast<size_t>(r)].y, line->GetRun(r)->GetOrigin().y, 1e-2) << r;
    }
}

// Producers that place every glyph on its own make lines of hundreds of runs: styling a range of
// them moves every run as styling its runs one by one does, and the restore gives the places back.
TEST(PdfTextLineTest, ManyOneGlyphRunsStyledAsARangeStandAsStyledOneByOne)
{
    // The starts are 3 units apart, while an n at 12 pt is about 6.7 wide, so neighbouring runs
    // overlap and their gaps are negative. The line runs on to about 924, well past the page's
    // 612, and must still hold all 300 runs.
    const int count = 300;
    std::string content;
    for (int i = 0; i < count; ++i)
        content += "BT /F1 12 Tf " + std::to_string(20 + i * 3) + " 700 Td (n) Tj ET ";
    LinePage doc(content);
    // A second copy of the page, styled run by run, gives the reference for the range call.
    LinePage single(content);
    PdfTextLine& line = doc.Line();
    ASSERT_EQ(count, line.GetRunCount());
    const std::vector<PdfRect> boxes = Boxes(line);
    const std::vector<PdfPoint> origins = Origins(line);

    const std::vector<bool> bolds = line.GetBolds(50, 249);
    ASSERT_TRUE(line.SetBold(50, 249, true));
    for (int i = 50; i <= 249; ++i)
        ASSERT_TRUE(single.Line().SetBold(i, i, true));
    // Asks for an average push of at least 0.1 from each of the 200 runs, so the comparison below
    // can't pass on two lines that never moved.
    EXPECT_GT(line.GetRun(299)->GetOrigin().x - origins[299].x, 200 * 0.1f);
    ExpectSameGeometry(line, Boxes(single.Line()), Origins(single.Line()));
    ASSERT_TRUE(line.RestoreBold(50, 249, bolds, 0));
    ExpectSameGeometry(line, boxes, origins);

    // The distance from a run to the next one. It needs a next run, so r may go up to count - 2.
    auto gap = [&line](int r) { return line.GetRun(r + 1)->GetBBox().x0 - line.GetRun(r)->GetBBox().x1; };
    std::vector<float> spacings;
    std::vector<float> oldGaps;
    ASSERT_TRUE(line.GetCharSpacings(0, count - 1, spacings, oldGaps));
    // All overlaps are replaced by a small positive gap, so almost every run moves, and the shifts
    // add up along the line.
    ASSERT_TRUE(line.SetCharSpacing(0, count - 1, 0.5f));
    for (int r = 0; r + 1 < count; ++r)
        EXPECT_NEAR(0.5f, gap(r), 1e-2) << r;
    // The recorded gaps are negative, and the restore has to accept them to bring the overlapping
    // runs back to their places.
    ASSERT_TRUE(line.RestoreCharSpacings(0, count - 1, spacings, oldGaps, 0));
    ExpectSameGeometry(line, boxes, origins);
}
