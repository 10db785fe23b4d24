// Free-text appearances around the comment's text block: the box grown to the text, the
// decorations (box, callout line, line ending) replaced on every generation, the callout
// snapped to its box, rotated pages, free texts from files without appearance, and what other
// readers draw of the saved file.

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnnotDocTestSupport.h"
#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "annot/PdfAnnot.h"
#include "annot/PdfAnnotAppearanceBuilder.h"
#include "annot/PdfFreeTextAppearance.h"
#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfFreeTextEditor.h"
#include "api/FolvaneBitmapApi.h"
#include "api/FolvanePageApi.h"
#include "api/FolvaneUndoApi.h"
#include "content/PdfForm.h"
#include "content/PdfPageObject.h"
#include "content/PdfPathObject.h"
#include "content/PdfTextObject.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "fz/FzPath.h"
#include "page/PdfPage.h"
#include "annot/PdfPageComment.h"
#include "text/PdfTextBlock.h"
#include "types/PdfBitmap.h"
#include "types/PdfMatrix.h"
#include "types/PdfStringMap.h"
#include "undo/PdfUndoRedoManager.h"

namespace {

using folvane::FzObject;
using folvane::PdfAnnot;
using folvane::PdfAnnotAppearanceBuilder;
using folvane::PdfColor;
using folvane::PdfDocument;
using folvane::PdfFreeTextAppearance;
using folvane::PdfPage;
using folvane::PdfPageComment;
using folvane::PdfPoint;
using folvane::PdfRect;

// Compares the four edges separately with EXPECT, so one failure still reports the other edges.
// The tolerance is absolute, in page units, and callers widen it where the expected value is
// itself rounded or measured.
void ExpectRect(const PdfRect& want, const PdfRect& got, float tolerance = 1e-3f)
{
    EXPECT_NEAR(want.x0, got.x0, tolerance);
    EXPECT_NEAR(want.y0, got.y0, tolerance);
    EXPECT_NEAR(want.x1, got.x1, tolerance);
    EXPECT_NEAR(want.y1, got.y1, tolerance);
}

// Like ExpectRect, with the expected point first, so that failure messages label the two values
// correctly.
void ExpectPoint(const PdfPoint& want, const PdfPoint& got, float tolerance = 1e-3f)
{
    EXPECT_NEAR(want.x, got.x, tolerance);
    EXPECT_NEAR(want.y, got.y, tolerance);
}

// Maps a point as a PDF row vector: x' = a*x + c*y + e and y' = b*x + d*y + f. With a = d = 1, b =
// c = 0, e = -10 and f = -20, the point (10, 20) goes to (0, 0).
PdfPoint Apply(const folvane::PdfMatrix& m, const PdfPoint& p)
{
    return PdfPoint{m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f};
}

// Reads the mark from the object's "path" attribute. An object without attributes or without that
// key counts as "text" whatever its real type, so an unmarked path would be reported as text too.
std::string MarkOf(folvane::PdfPageObject& object)
{
    folvane::PdfStringMap* attributes = object.GetAttributes();
    return attributes && attributes->Contains("path") ? attributes->Get("path") : "text";
}

// The form's objects by their mark ("text" for the others), in order.
std::vector<std::string> Marks(const PdfAnnot& annot)
{
    std::vector<std::string> marks;
    // An annotation without an appearance form gives an empty list, because the loop condition
    // tests the form first. Callers therefore check the size before they index the result.
    folvane::PdfForm* form = annot.GetAppearanceForm();
    for (int i = 0; form && i < form->GetObjectCount(); ++i)
        marks.push_back(MarkOf(*form->GetObject(i)));
    return marks;
}

// Returns the first object carrying the mark, as a path that still belongs to the form, or null
// when there is no form or no such mark. A rebuild replaces the decorations, so fetch the pointer
// again afterwards instead of keeping it.
folvane::PdfPathObject* Marked(const PdfAnnot& annot, const std::string& mark)
{
    folvane::PdfForm* form = annot.GetAppearanceForm();
    for (int i = 0; form && i < form->GetObjectCount(); ++i) {
        if (MarkOf(*form->GetObject(i)) == mark)
            return form->GetObject(i)->AsPath();
    }
    return nullptr;
}

// Pairs up the decoded coordinates and ignores the drawing commands, so a line through three
// points gives three entries. The points are in the form's space, which on a turned page is not
// the space of the CL entry.
std::vector<PdfPoint> PathPoints(const PdfDocument& doc, const folvane::PdfPathObject& path)
{
    folvane::FzPath::Commands commands;
    folvane::FzPath::Decode(doc.GetLibraryDocument().ctx, path.GetPath(), commands);
    std::vector<PdfPoint> points;
    // Testing i + 1 against the size keeps the unsigned arithmetic right for an empty path and
    // leaves out an unpaired last coordinate.
    for (size_t i = 0; i + 1 < commands.coords.size(); i += 2)
        points.push_back(PdfPoint{commands.coords[i], commands.coords[i + 1]});
    return points;
}

// Returns the content of the normal appearance stream, or an empty string when AP is missing or N
// is not a stream. A count over the empty string is 0, so a test that expects one rectangle also
// fails when the appearance is gone.
std::string ApText(const PdfAnnot& annot)
{
    const FzObject ap = annot.GetDictionary().DictGet("AP");
    const FzObject n = ap.IsDict() ? ap.DictGet("N") : FzObject();
    return n.IsStream() ? fzdoctest::StreamText(n) : std::string();
}

// Counts occurrences, moving on by one character after a hit so that overlapping ones count as
// well: "aa" occurs twice in "aaa". The tests pass " re" to count the rectangle operators in a
// content stream.
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A 200 x 200 page (Rotate as given) with the annotations as objects 4.., then `extra`.
struct FreeTextDoc {
    // Must stay declared before doc: the constructor hands it to OpenWithAnnots while initialising
    // doc, and members are destroyed in reverse order, so the document is closed before its
    // directory goes.
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc;
    // Borrowed from doc and null when the document could not be opened, hence the ASSERT_TRUE on
    // it at the start of the tests.
    PdfPage* page = nullptr;

    explicit FreeTextDoc(int rotate = 0, const std::vector<std::string>& annots = {})
        : doc(annottest::OpenWithAnnots(dir, "", "/MediaBox [0 0 200 200] /Rotate " + std::to_string(rotate), annots))
    {
        page = doc ? doc->LoadPage(0) : nullptr;
    }

    // A new free text through the page, its appearance refreshed; null when none was made.
    // Rect, inner box and points in rotated space.
    PdfAnnot* Add(int32_t subtype, const PdfRect& rect, const std::string& contents, float bw = 1,
                  const PdfRect& inner = PdfRect(), const std::vector<PdfPoint>& points = {}, int32_t ending = 0,
                  const PdfColor& fill = PdfColor(1, 1, 0), const PdfColor& textColor = PdfColor(0, 0, 1))
    {
        // The rectangles and points go in as given, before growth or snapping, so the tests can
        // compare the finished annotation with these inputs.
        PdfPageComment::Data d;
        d.subtype = subtype;
        d.rect = rect;
        d.innerRect = inner;
        d.points = points;
        d.fontName = "Helvetica";
        d.fontSize = 12;
        d.color = textColor;
        d.interiorColor = fill;
        d.border.width = bw;
        d.lineEndingStart = ending;
        // The text goes in as typed below.
        if (!page->GetAnnotManager()->AddComment(d, false))
            return nullptr;
        // The id is not set above; it is read from d after AddComment has run, so the two steps
        // cannot change places.
        const int id = Id(d);
        // The appearance is built before any typing, so an annotation added with empty contents,
        // which is returned just below, has its decorations as well.
        page->GetAnnotManager()->RefreshCommentAppearance(id);
        PdfAnnot* annot = page->GetAnnotManager()->FindAnnot(id);
        if (!annot || contents.empty())
            return annot;
        // Typed as a user types it; each character refreshes the appearance.
        const PdfRect box = annot->GetTextBlock()->GetRect();
        // The click lands one unit right of and one unit below the text block's top-left corner,
        // with y running up, so that it falls inside the block and not on its edge.
        if (!page->GetAnnotManager()->GetFreeTextEditor()->SetCommentFocus(id, PdfPoint{box.x0 + 1, box.y1 - 1}))
            return nullptr;
        // A '\r' in the contents is typed like the other characters and starts a new line. The
        // cast through uint8_t keeps a char above 0x7F from turning into a negative code where
        // char is signed. One refused character gives null, although the annotation stays on the
        // page.
        for (char c : contents) {
            if (!page->GetAnnotManager()->GetFreeTextEditor()->AddCharInComment(id, static_cast<uint8_t>(c)))
                return nullptr;
        }
        return annot;
    }

    // Keeps the low 32 bits of the comment id, which serve as the annotation's object number in
    // the lookups here: 0x200000004 would give 4.
    static int Id(const PdfPageComment::Data& d) { return static_cast<int>(d.id & 0xffffffffu); }

    std::string Save(const std::string& name)
    {
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns one. The path comes back even after a failed save, and callers then check
        // or open the file.
        const std::string out = dir.File(name);
        EXPECT_TRUE(doc->Save(out, folvane::PdfSaveOptions()));
        return out;
    }
};

// A box fits when its height is at least the text height plus two border widths. One that does not
// fit keeps its top and moves its bottom down to the text height plus two border widths plus 1.
// With text 30 and border 1, a height of 32 stays, while a height of 20 grows to 33, so y0 = 120 -
// 33 = 87. Without a border, 10 - 20 - 1 gives -11: the bottom may pass below zero.
TEST(PdfFreeTextAppearanceTest, GrowthRule)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        PdfRect box;
        float bw, textHeight;
        PdfRect want;
        bool grew;
    } cases[] = {
        {"grows downward", {100, 100, 200, 120}, 1, 30, {100, 87, 200, 120}, true},
        {"tall enough stays", {100, 80, 200, 120}, 1, 30, {100, 80, 200, 120}, false},
        {"exactly tall enough stays", {100, 88, 200, 120}, 1, 30, {100, 88, 200, 120}, false},
        {"no border", {0, 0, 10, 10}, 0, 20, {0, -11, 10, 10}, true},
        {"height not finite", {100, 100, 200, 120}, 1, inf, {100, 100, 200, 120}, false},
        {"height not a number", {100, 100, 200, 120}, 1, std::nanf(""), {100, 100, 200, 120}, false},
        {"taller than the page", {100, 100, 200, 120}, 1, 250, {100, 100, 200, 120}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // GrowToText changes the box in place, so it works on a copy. In the rows that expect
        // false, the wanted box equals the input, which also checks that a refused growth leaves
        // the box untouched.
        PdfRect box = c.box;
        EXPECT_EQ(c.grew, PdfFreeTextAppearance::GrowToText(box, c.bw, c.textHeight, 200));
        ExpectRect(c.want, box);
    }
}

// The end moves to the side midpoint nearest the tip, and the knee is set straight out from that
// side at the old length of the last segment. In the first row the left midpoint (100, 125) is
// nearest to (0, 0), and the segment from (50, 50) to (60, 60) is 14.142 long, so the knee lands
// at x = 100 - 14.142 = 85.858. In both tie rows the tip is 62.5 from the two midpoints and the
// top one is taken.
TEST(PdfFreeTextAppearanceTest, CalloutSnapRule)
{
    const PdfRect box{100, 100, 200, 150};
    const struct {
        const char* name;
        std::vector<PdfPoint> line, want;
    } cases[] = {
        {"three points attach left", {{0, 0}, {50, 50}, {60, 60}}, {{0, 0}, {85.858f, 125}, {100, 125}}},
        // The tip is 50 from both the top and the right midpoint.
        // Tips as far from the top midpoint as from the right one, and from the left one.
        {"top wins a tie with right", {{200, 187.5f}, {230, 200}, {260, 200}}, {{200, 187.5f}, {150, 180}, {150, 150}}},
        {"left never wins a tie", {{100, 187.5f}, {0, 0}, {0, 10}}, {{100, 187.5f}, {150, 160}, {150, 150}}},
        {"two points move the end only", {{150, 10}, {300, 300}}, {{150, 10}, {150, 100}}},
        {"five points move the last two", {{0, 0}, {10, 0}, {20, 0}, {50, 50}, {60, 60}},
         {{0, 0}, {10, 0}, {20, 0}, {85.858f, 125}, {100, 125}}},
        {"one point stays", {{5, 5}}, {{5, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PdfPoint> line = c.line;
        PdfFreeTextAppearance::SnapCallout(line, box);
        // The sizes must agree before the loop indexes line by the length of want. Snapping moves
        // points but neither adds nor removes them, even for a line of a single point.
        ASSERT_EQ(c.want.size(), line.size());
        for (size_t i = 0; i < line.size(); ++i)
            ExpectPoint(c.want[i], line[i], 2e-3f);
    }
}

// The matrix turns the box about its centre and then shifts it so that its new lower-left corner
// is at the origin. For 90 degrees, (10, 20) lies (-50, -25) from the centre (60, 45), which turns
// into (25, -50). Adding half the turned size, (25, 50), gives (50, 0).
TEST(PdfFreeTextAppearanceTest, RotationAboutCenterMatrixPutsTheTurnedBoxAtTheOrigin)
{
    const PdfRect box{10, 20, 110, 70};
    // Without rotation only the shift by (-10, -20) remains, so the opposite corner (110, 70)
    // lands on the box size, (100, 50).
    const folvane::PdfMatrix none = PdfAnnotAppearanceBuilder::RotationAboutCenterMatrix(0, box);
    ExpectPoint({0, 0}, Apply(none, {10, 20}));
    ExpectPoint({100, 50}, Apply(none, {110, 70}));
    // Turned by 90 degrees counter-clockwise: the box becomes 50 wide and 100 high.
    const folvane::PdfMatrix turned = PdfAnnotAppearanceBuilder::RotationAboutCenterMatrix(90, box);
    ExpectPoint({50, 0}, Apply(turned, {10, 20}));
    ExpectPoint({50, 100}, Apply(turned, {110, 20}));
    ExpectPoint({0, 100}, Apply(turned, {110, 70}));
    ExpectPoint({0, 0}, Apply(turned, {10, 70}));
}

TEST(PdfFreeTextAppearanceTest, PlainBoxGrowsToItsTextAndIsReplacedEachTime)
{
    FreeTextDoc t;
    ASSERT_TRUE(t.page);
    PdfAnnot* annot = t.Add(PdfPageComment::kFreeText, {100, 100, 200, 120}, "one\rtwo\rthree");
    ASSERT_TRUE(annot);
    const folvane::PdfTextBlock* block = annot->GetTextBlock();
    ASSERT_TRUE(block);
    const float hb = std::fabs(block->GetRect().y1 - block->GetRect().y0);
    // The text has to be taller than the 20 units of the starting box, or the growth checks below
    // would prove nothing.
    ASSERT_GT(hb, 20);
    // Typed line by line, the box grew with one unit to spare each time; put back at its first
    // size it grows to the text exactly.
    ExpectRect({100, 120 - hb - 3, 200, 120}, annot->GetRect(), 1.0f);
    // SetRect takes PDF space while the test's numbers are in rotated space, hence the conversion.
    // The rebuild then grows the box in a single step from its first size.
    annot->SetRect(t.page->RotatedToPdfRect({100, 100, 200, 120}));
    ASSERT_TRUE(annot->RebuildAppearance());
    // The 3 is two border widths of 1 plus the spare unit of the growth rule; the top edge stays
    // at 120.
    const PdfRect want{100, 120 - hb - 3, 200, 120};
    ExpectRect(want, annot->GetRect(), 1e-2f);
    folvane::PdfForm* form = annot->GetAppearanceForm();
    ASSERT_TRUE(form);
    ExpectRect(want, form->GetBBox(), 1e-2f);
    ExpectPoint({0, 0}, Apply(form->GetMatrix(), {want.x0, want.y0}), 1e-2f);

    const std::vector<std::string> marks = Marks(*annot);
    ASSERT_GE(marks.size(), 2u);
    // The border comes first because objects are painted in order: its yellow fill would otherwise
    // cover the text.
    EXPECT_EQ("border", marks[0]);
    folvane::PdfPathObject* border = Marked(*annot, "border");
    PdfRect drawn;
    ASSERT_TRUE(border->IsRectangle(&drawn));
    // A stroke is centred on its path, so the rectangle is inset by half the border width of 1.
    // That puts the outer edge of the line exactly on Rect.
    ExpectRect({100.5f, want.y0 + 0.5f, 199.5f, 119.5f}, drawn, 1e-2f);
    EXPECT_TRUE(border->IsFill());
    EXPECT_TRUE(border->IsStroke());
    // Every object carries the opacity state.
    for (int i = 0; i < form->GetObjectCount(); ++i) {
        const auto* states = form->GetObject(i)->GetGeneralState().GetExtGStates();
        EXPECT_TRUE(states && states->size() == 1 && states->front().name == "VYGS") << i;
    }

    // Collects the objects after the border at index 0. They are compared by address after the
    // rebuilds: the border is replaced, but the text objects must remain the very same ones.
    std::vector<folvane::PdfPageObject*> texts;
    for (int i = 1; i < form->GetObjectCount(); ++i)
        texts.push_back(form->GetObject(i));
    const PdfRect grown = annot->GetRect();
    // Rebuilding twice shows that the result is stable: the second run starts from the decorations
    // of the first. The box is now hb + 3 high and needs hb + 2, so it does not grow again.
    ASSERT_TRUE(annot->RebuildAppearance());
    ASSERT_TRUE(annot->RebuildAppearance());
    EXPECT_EQ(marks, Marks(*annot));
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i], form->GetObject(static_cast<int>(i + 1))) << i;
    ExpectRect(grown, annot->GetRect());
    EXPECT_EQ(1u, Count(ApText(*annot), " re"));

    // A box tall enough for its text keeps its Rect.
    PdfAnnot* roomy = t.Add(PdfPageComment::kFreeText, {20, 20, 180, 90}, "short");
    ASSERT_TRUE(roomy);
    ExpectRect(t.page->RotatedToPdfRect({20, 20, 180, 90}), roomy->GetRect());
}

// A typewriter's Rect is not the one passed in: it is derived from the text block, widened by the
// border width of 2 on each side.
TEST(PdfFreeTextAppearanceTest, TypewriterFollowsItsTextWithoutABox)
{
    FreeTextDoc t;
    ASSERT_TRUE(t.page);
    PdfAnnot* annot = t.Add(PdfPageComment::kFreeTextTypewriter, {40, 100, 160, 120}, "typed", 2);
    ASSERT_TRUE(annot);
    const PdfRect text = annot->GetTextBlock()->GetRect();
    const PdfRect want{text.x0 - 2, text.y0 - 2, text.x1 + 2, text.y1 + 2};
    ExpectRect(want, annot->GetRect());
    ExpectRect(want, annot->GetAppearanceForm()->GetBBox());
    ExpectPoint({0, 0}, Apply(annot->GetAppearanceForm()->GetMatrix(), {want.x0, want.y0}));
    for (const std::string& mark : Marks(*annot))
        EXPECT_EQ("text", mark);
    // MarkOf reports an unmarked path as "text", so the loop above would miss a box drawn without
    // a mark. Searching the stream for a rectangle operator closes that gap.
    EXPECT_EQ(0u, Count(ApText(*annot), " re"));
}

TEST(PdfFreeTextAppearanceTest, CalloutSnapsDrawsItsLineAndEnding)
{
    FreeTextDoc t;
    ASSERT_TRUE(t.page);
    // No border: the box is filled yellow without a stroke; the arrow is filled yellow and
    // outlined blue.
    PdfAnnot* annot = t.Add(PdfPageComment::kFreeTextCallout, {0, 0, 200, 150}, "callout", 0, {100, 100, 200, 150},
                            {{0, 0}, {50, 50}, {60, 60}}, 3);
    ASSERT_TRUE(annot);
    // The same numbers as the first row of CalloutSnapRule: the tip stays, the end goes to the
    // middle of the left side and the knee sits 14.142 in front of it.
    const std::vector<PdfPoint> cl = annot->GetCalloutLine();
    ASSERT_EQ(3u, cl.size());
    ExpectPoint({0, 0}, cl[0]);
    ExpectPoint({85.858f, 125}, cl[1]);
    ExpectPoint({100, 125}, cl[2]);

    // The order is the painting order: the tail lies beneath the filled box, the text above the
    // box, and the line ending comes last.
    std::vector<std::string> marks = Marks(*annot);
    ASSERT_GE(marks.size(), 4u);
    EXPECT_EQ("text", marks[2]);
    EXPECT_EQ("tail", marks[0]);
    EXPECT_EQ("border", marks[1]);
    EXPECT_EQ("el", marks.back());
    folvane::PdfPathObject* border = Marked(*annot, "border");
    EXPECT_TRUE(border->IsFill());
    EXPECT_FALSE(border->IsStroke());
    folvane::PdfPathObject* ending = Marked(*annot, "el");
    EXPECT_TRUE(ending->IsFill());
    EXPECT_TRUE(ending->IsStroke());
    // Turns a missing colour into a default PdfColor, so that the comparison can run without
    // dereferencing null.
    auto colour = [](const std::vector<float>* c) { return c ? PdfColor(*c) : PdfColor(); };
    EXPECT_EQ(PdfColor(1, 1, 0), colour(border->GetColorState().GetFillColor()));
    EXPECT_EQ(PdfColor(1, 1, 0), colour(ending->GetColorState().GetFillColor()));
    EXPECT_EQ(PdfColor(0, 0, 1), colour(ending->GetColorState().GetStrokeColor()));
    // Without a border the line is not stroked.
    EXPECT_FALSE(Marked(*annot, "tail")->IsStroke());
    // The tail goes from the tip through the knee to the box.
    const std::vector<PdfPoint> tail = PathPoints(*t.doc, *Marked(*annot, "tail"));
    ASSERT_EQ(3u, tail.size());
    ExpectPoint({85.858f, 125}, tail[1]);

    // Rect holds the arrow at the tip; RD is the inner box's distance from it.
    const PdfRect rect = annot->GetRect();
    // The tip is at (0, 0) and the arrow spreads to both sides of it, so Rect must reach into
    // negative coordinates or the ending would be clipped by BBox.
    EXPECT_LT(rect.x0, 0);
    EXPECT_LT(rect.y0, 0);
    ExpectRect({100, 100, 200, 150}, annot->GetInnerRect());
    ExpectRect(rect, annot->GetAppearanceForm()->GetBBox());

    ASSERT_TRUE(annot->RebuildAppearance());
    EXPECT_EQ(marks, Marks(*annot));
    // Rect already includes the room for the arrow. A rebuild must work it out afresh from the
    // inner box and the line, or the annotation would grow a little each time.
    ExpectRect(rect, annot->GetRect());
    EXPECT_EQ(1u, Count(ApText(*annot), " re"));
}

TEST(PdfFreeTextAppearanceTest, CalloutOfManyPointsOnATurnedPageMatchesItsForm)
{
    FreeTextDoc t(90);
    ASSERT_TRUE(t.page);
    const std::vector<PdfPoint> points = {{10, 10}, {20, 30}, {30, 10}, {40, 40}, {60, 60}};
    PdfAnnot* annot =
        t.Add(PdfPageComment::kFreeTextCallout, {0, 0, 190, 150}, "turned", 1, {100, 100, 190, 150}, points, 5);
    ASSERT_TRUE(annot);
    // The matrix turns the box by 90 degrees about its centre, its lower-left corner at 0 0.
    PdfAnnot* plain = t.Add(PdfPageComment::kFreeText, {10, 10, 90, 50}, "plain");
    ASSERT_TRUE(plain);
    const folvane::PdfForm* plainForm = plain->GetAppearanceForm();
    const folvane::PdfMatrix want = PdfAnnotAppearanceBuilder::RotationAboutCenterMatrix(90, plainForm->GetBBox());
    const folvane::PdfMatrix m = plainForm->GetMatrix();
    // Compares the six matrix entries separately, so that a failure shows the pair that differs.
    for (const auto& pair : {std::make_pair(want.a, m.a), std::make_pair(want.b, m.b), std::make_pair(want.c, m.c),
                             std::make_pair(want.d, m.d), std::make_pair(want.e, m.e), std::make_pair(want.f, m.f)})
        EXPECT_NEAR(pair.first, pair.second, 1e-3);
    // The expected matrix comes from the builder's own helper, so agreement alone could hide a
    // missing turn in both. For a quarter turn b is plus or minus 1, while an unturned matrix has
    // 0.
    EXPECT_NEAR(1, std::fabs(m.b), 1e-4);
    // The callout's form turns the same way, whatever its line ending added to BBox.
    const folvane::PdfMatrix turned = annot->GetAppearanceForm()->GetMatrix();
    // Only b and c are compared, because e and f depend on the size and position of BBox, which
    // differ between the two annotations.
    EXPECT_NEAR(m.b, turned.b, 1e-4);
    EXPECT_NEAR(m.c, turned.c, 1e-4);

    // CL keeps its five points; its end sits on a side midpoint of the inner box (PDF space).
    const std::vector<PdfPoint> cl = annot->GetCalloutLine();
    ASSERT_EQ(5u, cl.size());
    const PdfRect inner = annot->GetInnerRect();
    const float cx = (inner.x0 + inner.x1) / 2, cy = (inner.y0 + inner.y1) / 2;
    // Accepts the midpoint of whichever side was chosen: one coordinate must match the centre and
    // the other must match one of the two edges across from it. On a turned page a side in rotated
    // space is a different side in PDF space.
    const bool onMidpoint = (std::fabs(cl[4].x - cx) < 1e-3f && (std::fabs(cl[4].y - inner.y0) < 1e-3f ||
                                                                   std::fabs(cl[4].y - inner.y1) < 1e-3f)) ||
                            (std::fabs(cl[4].y - cy) < 1e-3f && (std::fabs(cl[4].x - inner.x0) < 1e-3f ||
                                                                   std::fabs(cl[4].x - inner.x1) < 1e-3f));
    EXPECT_TRUE(onMidpoint) << cl[4].x << " " << cl[4].y;
    // The tail is drawn in the form's (rotated) space through every point of CL.
    const std::vector<PdfPoint> tail = PathPoints(*t.doc, *Marked(*annot, "tail"));
    ASSERT_EQ(5u, tail.size());
    for (size_t i = 0; i < 5; ++i)
        ExpectPoint(t.page->PdfToRotatedPoint(cl[i]), tail[i]);
}

// A fixture page of a plain free text, a typewriter and a callout with a closed arrow, saved
// and drawn by poppler and MuPDF's own renderer: the fill and the line inside each Rect.
TEST(PdfFreeTextAppearanceTest, OtherReadersDrawEveryVariant)
{
    for (int rotate : {0, 90}) {
        SCOPED_TRACE(rotate);
        FreeTextDoc t(rotate);
        ASSERT_TRUE(t.page);
        PdfAnnot* plain = t.Add(PdfPageComment::kFreeText, {10, 150, 90, 190}, "plain");
        PdfAnnot* typewriter = t.Add(PdfPageComment::kFreeTextTypewriter, {110, 160, 190, 180}, "typed");
        // From the tip (20, 20) the left midpoint (100, 85) is nearest. The last segment is 22.36
        // long, so the knee moves to about (77.64, 85). The line then passes near (35, 37), inside
        // the small square that is searched for blue below.
        PdfAnnot* callout = t.Add(PdfPageComment::kFreeTextCallout, {10, 10, 190, 110}, "callout", 1,
                                  {100, 60, 190, 110}, {{20, 20}, {50, 50}, {70, 60}}, 3);
        ASSERT_TRUE(plain && typewriter && callout);
        const std::string out = t.Save("variants.pdf");
        ASSERT_TRUE(fzdoctest::QpdfChecks(out));
        const imagetest::Raster poppler = imagetest::PopplerRender(out, t.dir.File("poppler"));
        const imagetest::Raster mupdf = imagetest::MutoolRender(out, t.dir.File("mupdf.ppm"));
        for (const imagetest::Raster* raster : {&poppler, &mupdf}) {
            SCOPED_TRACE(raster == &poppler ? "poppler" : "mutool");
            // At 200 by 200 pixels one page unit is one pixel, also after a quarter turn of the
            // square page. The pixel lookups below depend on that.
            ASSERT_EQ(200, raster->width);
            ASSERT_EQ(200, raster->height);
            // Device pixels of a rotated-space point: y runs down from the top.
            auto at = [&](const PdfPoint& rotated) {
                // Row 0 is the top of the image, so y is flipped: (86, 153) is read from column
                // 86, row 199 - 153 = 46.
                return raster->At(static_cast<int>(rotated.x), 199 - static_cast<int>(rotated.y));
            };
            // The limits are loose because renderers blend edge pixels; they need only tell the
            // yellow fill from blue text and white paper.
            auto yellow = [](const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] < 80; };
            auto bluish = [](const unsigned char* p) { return p[2] > 120 && p[0] < 120 && p[1] < 120; };
            // Fill near the top-left corner of each box, inside the border.
            EXPECT_TRUE(yellow(at({86, 153})));
            // This point is 4 units in from the right and top edges of the callout's inner box,
            // clear of the border and of the short word, which starts at the left.
            EXPECT_TRUE(yellow(at({186, 106})));
            // Text inside the plain box and the callout's box: blue pixels.
            auto bluePixelsIn = [&](const PdfRect& r) {
                int n = 0;
                for (int y = static_cast<int>(r.y0); y < static_cast<int>(r.y1); ++y)
                    for (int x = static_cast<int>(r.x0); x < static_cast<int>(r.x1); ++x)
                        n += bluish(at({static_cast<float>(x), static_cast<float>(y)}));
                return n;
            };
            // GetRect is in PDF space and the pixel lookup takes rotated space, so the rectangle
            // is converted first; on the turned page the two differ.
            EXPECT_GT(bluePixelsIn(t.page->PdfToRotatedRect(plain->GetRect())), 5);
            EXPECT_GT(bluePixelsIn(t.page->PdfToRotatedRect(typewriter->GetRect())), 5);
            EXPECT_GT(bluePixelsIn(t.page->PdfToRotatedRect(callout->GetInnerRect())), 5);
            // The callout's line between tip and knee, blue; the arrow at the tip, filled.
            EXPECT_GT(bluePixelsIn({33, 33, 38, 38}), 0);
            // Nothing drawn outside the three Rects.
            int outside = 0;
            for (int y = 0; y < 200; ++y) {
                for (int x = 0; x < 200; ++x) {
                    const unsigned char* p = raster->At(x, y);
                    // Nearly white pixels count as bare paper, so faint blending at an edge is not
                    // taken for drawing.
                    if (p[0] > 230 && p[1] > 230 && p[2] > 230)
                        continue;
                    // Takes the pixel's centre back to rotated space: x = 0, y = 0 becomes (0.5,
                    // 199.5). The 1.5 units of margin below allow for antialiasing just outside a
                    // Rect.
                    const PdfPoint r{x + 0.5f, 199.5f - y};
                    bool in = false;
                    for (const PdfAnnot* a : {plain, typewriter, callout}) {
                        const PdfRect box = t.page->PdfToRotatedRect(a->GetRect());
                        in = in || (r.x >= box.x0 - 1.5f && r.x <= box.x1 + 1.5f && r.y >= box.y0 - 1.5f &&
                                    r.y <= box.y1 + 1.5f);
                    }
                    outside += !in;
                }
            }
            EXPECT_EQ(0, outside);
        }
    }
}

// A free text another program wrote without appearance: built for display and drawn here at
// render, as poppler draws it from DA and Contents, while the file keeps having none.
TEST(PdfFreeTextAppearanceTest, FreeTextWithoutAppearanceIsDrawn)
{
    // Counts blue pixels in a rectangle of an unrotated 200 by 200 page, flipping y to image rows.
    // The upper bounds are exclusive, so a rectangle reaching to 200 stays inside the raster.
    auto blueInside = [](const imagetest::Raster& raster, const PdfRect& r) {
        int n = 0;
        for (int y = static_cast<int>(r.y0); y < static_cast<int>(r.y1); ++y) {
            for (int x = static_cast<int>(r.x0); x < static_cast<int>(r.x1); ++x) {
                const unsigned char* p = raster.At(x, 199 - y);
                n += p[2] > 120 && p[0] < 120 && p[1] < 120;
            }
        }
        return n;
    };
    FreeTextDoc t(0, {"<< /Type /Annot /Subtype /FreeText /Rect [40 100 160 130] /DA (/Helv 12 Tf 0 0 1 rg) "
                      "/Contents (Hello) /F 4 >>",
                      "<< /Type /Annot /Subtype /FreeText /Rect [40 20 160 50] /DA (/Helv 12 Tf 0 0 1 rg) >>"});
    ASSERT_TRUE(t.page);
    // The fixture file inside the temporary directory, rendered from disk before the document is
    // touched. It gives the reference: poppler already draws the text from DA and Contents.
    const std::string original = t.dir.File("annotated-page.pdf");
    const imagetest::Raster before = imagetest::PopplerRender(original, t.dir.File("before"));
    ASSERT_EQ(200, before.width);
    EXPECT_GT(blueInside(before, {40, 100, 160, 130}), 5);

    // The C API's document handle is the PdfDocument pointer itself under another type, so no
    // reference is taken and t.doc keeps ownership.
    const folvane_document handle = reinterpret_cast<folvane_document>(t.doc.get());
    folvane_bitmap bitmap = FOLVANE_RenderPageBitmap(handle, 0, static_cast<FOLVANE_BITMAP_FORMAT>(2), 1.0f,
                                                     FOLVANE_PAGE_ROTATE_NONE, nullptr, 0, nullptr);
    ASSERT_TRUE(bitmap);
    const imagetest::Raster engine = imagetest::RasterOverWhite(*reinterpret_cast<const folvane::PdfBitmap*>(bitmap));
    // The raster is still read after this, so RasterOverWhite must have taken its pixels out of
    // the bitmap before it is destroyed.
    FOLVANE_DestroyBitmap(bitmap);
    ASSERT_EQ(200, engine.width);
    EXPECT_GT(blueInside(engine, {40, 100, 160, 130}), 5);
    // The second annotation has no Contents and must leave no blue. The searched area covers its
    // Rect from 20 to 50 and stops at 95, below the first annotation's bottom edge at 100.
    EXPECT_EQ(0, blueInside(engine, {0, 0, 200, 95}));

    PdfAnnot* hello = t.page->GetAnnotManager()->FindAnnot(4);
    PdfAnnot* empty = t.page->GetAnnotManager()->FindAnnot(5);
    ASSERT_TRUE(hello && empty);
    // Checked after rendering: the appearance built for display must not find its way into the
    // annotation's dictionary, or a later save would write it out.
    EXPECT_TRUE(hello->GetDictionary().DictGet("AP").IsEmpty());
    EXPECT_TRUE(empty->GetDictionary().DictGet("AP").IsEmpty());
    // Drawing a page is not an edit, so it must leave nothing for the user to undo.
    EXPECT_EQ(0u, t.doc->GetUndoRedoManager()->GetUndoCount());

    const std::string out = t.Save("drawn.pdf");
    ASSERT_TRUE(fzdoctest::QpdfChecks(out));
    const imagetest::Raster after = imagetest::PopplerRender(out, t.dir.File("after"));
    ASSERT_EQ(200, after.width);
    EXPECT_GT(blueInside(after, {40, 100, 160, 130}), 5);
}

TEST(PdfFreeTextAppearanceTest, ReopenedAndTypedKeepsOneBorder)
{
    FreeTextDoc t;
    ASSERT_TRUE(t.page);
    PdfAnnot* annot = t.Add(PdfPageComment::kFreeText, {40, 100, 160, 140}, "saved");
    ASSERT_TRUE(annot);
    // The object number is used to find the annotation in the reopened files, so the test also
    // relies on saving not renumbering it.
    const int id = annot->GetObjectNumber();
    const std::string first = t.Save("first.pdf");

    std::unique_ptr<PdfDocument> back(PdfDocument::OpenFile(first));
    ASSERT_TRUE(back);
    back->InitPageList();
    PdfPage* page = back->LoadPage(0);
    ASSERT_TRUE(page);
    // The click is inside the box but right of the short word, which puts the caret after its last
    // character; the expected "saved!" depends on this.
    ASSERT_TRUE(page->GetAnnotManager()->GetFreeTextEditor()->SetCommentFocus(id, PdfPoint{150, 130}));
    ASSERT_TRUE(page->GetAnnotManager()->GetFreeTextEditor()->AddCharInComment(id, '!'));
    PdfAnnot* reopened = page->GetAnnotManager()->FindAnnot(id);
    ASSERT_TRUE(reopened);
    EXPECT_EQ("saved!", reopened->GetContents().ToUtf8());
    const std::vector<std::string> marks = Marks(*reopened);
    // The border now comes from the file and not from this session. It must still be recognised as
    // the old decoration and replaced, or typing would add a second one.
    EXPECT_EQ(1, std::count(marks.begin(), marks.end(), "border"));
    const std::string out = t.dir.File("second.pdf");
    ASSERT_TRUE(back->Save(out, folvane::PdfSaveOptions()));
    ASSERT_TRUE(fzdoctest::QpdfChecks(out));
    std::unique_ptr<PdfDocument> again(PdfDocument::OpenFile(out));
    ASSERT_TRUE(again);
    again->InitPageList();
    PdfPage* last = again->LoadPage(0);
    ASSERT_TRUE(last);
    // Looks at the stream as written to the second file, which also catches a duplicate that the
    // objects in memory would not show.
    EXPECT_EQ(1u, Count(ApText(*last->GetAnnotManager()->FindAnnot(id)), " re"));
}

TEST(PdfFreeTextAppearanceTest, TypingIntoACalloutUndoneAndRedone)
{
    FreeTextDoc t;
    ASSERT_TRUE(t.page);
    PdfAnnot* annot = t.Add(PdfPageComment::kFreeTextCallout, {10, 10, 190, 120}, "", 1, {100, 90, 190, 120},
                            {{20, 20}, {50, 50}, {70, 60}}, 3);
    ASSERT_TRUE(annot);
    const int id = annot->GetObjectNumber();
    // Add returned before typing because the contents are empty, so this is the box before any
    // growth.
    const PdfRect innerBefore = annot->GetInnerRect();
    ASSERT_TRUE(t.page->GetAnnotManager()->GetFreeTextEditor()->SetCommentFocus(id, PdfPoint{110, 110}));
    for (const char c : std::string("first\rsecond\rthird\rfourth"))
        ASSERT_TRUE(t.page->GetAnnotManager()->GetFreeTextEditor()->AddCharInComment(id, static_cast<uint8_t>(c))) << c;
    EXPECT_EQ("first\rsecond\rthird\rfourth", annot->GetContents().ToUtf8());
    const PdfRect grown = annot->GetInnerRect();
    // Four lines do not fit 30 units: the box grew downward, its top kept.
    EXPECT_LT(grown.y0, innerBefore.y0);
    EXPECT_FLOAT_EQ(innerBefore.y1, grown.y1);
    // Shared by the states after typing, after undo and after redo: the decorations must be there
    // exactly once each time, whatever the text then is.
    auto checkDecorations = [&] {
        const std::vector<std::string> marks = Marks(*annot);
        EXPECT_EQ(1, std::count(marks.begin(), marks.end(), "border"));
        EXPECT_EQ(1, std::count(marks.begin(), marks.end(), "tail"));
        EXPECT_EQ(1, std::count(marks.begin(), marks.end(), "el"));
        // The box holds the text.
        const PdfRect text = annot->GetTextBlock()->GetRect();
        const PdfRect box = t.page->PdfToRotatedRect(annot->GetInnerRect());
        EXPECT_LE(box.y0, text.y0 + 0.01f);
        EXPECT_EQ(1u, Count(ApText(*annot), " re"));
    };
    checkDecorations();

    const folvane_document handle = reinterpret_cast<folvane_document>(t.doc.get());
    // The number of steps is read and not assumed to be one per character, so the loops hold
    // however typing is grouped. The test goes on using annot after the last undo, so none of the
    // steps may remove the annotation.
    const int steps = t.doc->GetUndoRedoManager()->GetUndoCount();
    ASSERT_GT(steps, 0);
    for (int i = 0; i < steps; ++i)
        FOLVANE_DestroyUndoInfo(FOLVANE_Undo(handle));
    EXPECT_EQ("", annot->GetContents().ToUtf8());
    checkDecorations();
    // It grows, never shrinks.
    EXPECT_FLOAT_EQ(grown.y0, annot->GetInnerRect().y0);
    for (int i = 0; i < steps; ++i)
        FOLVANE_DestroyUndoInfo(FOLVANE_Redo(handle));
    EXPECT_EQ("first\rsecond\rthird\rfourth", annot->GetContents().ToUtf8());
    checkDecorations();
    EXPECT_TRUE(fzdoctest::QpdfChecks(t.Save("typed.pdf")));
}

} // namespace

namespace {

// The size comes from DA (10) and the colour from C (red), not from the blue in DA. A "\r\n"
// counts as one break, so the text splits into "ab", "cd", an empty line and "ef", at y = 150,
// 140, 130 and 120.
TEST(PdfFreeTextAppearanceTest, PlainTextLinesOneFontSizeApart)
{
    FreeTextDoc t(0, {"<< /Type /Annot /Subtype /FreeText /Rect [10 10 190 190] /DA (/Helv 10 Tf 0 0 1 rg) "
                      "/C [1 0 0] >>"});
    ASSERT_TRUE(t.page);
    PdfAnnot* annot = t.page->GetAnnotManager()->FindAnnot(4);
    ASSERT_TRUE(annot);
    std::unique_ptr<folvane::PdfForm> form(folvane::PdfForm::CreateNew(t.page, PdfRect{0, 0, 200, 200}, {}));
    ASSERT_TRUE(form);
    PdfAnnotAppearanceBuilder* builder = t.doc->GetAnnotAppearanceBuilder();
    std::vector<folvane::PdfTextObject*> lines =
        builder->MakePlainTextLines(*annot, *form, "ab\r\ncd\n\nef", PdfPoint{20, 150});
    // The builder returns raw pointers that the caller owns. They are wrapped before the first
    // ASSERT, which may leave the test early.
    std::vector<std::unique_ptr<folvane::PdfTextObject>> owned(lines.begin(), lines.end());
    // The empty third line takes its place but makes no object.
    ASSERT_EQ(3u, owned.size());
    const float ys[] = {150, 140, 120};
    for (size_t i = 0; i < owned.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(2, owned[i]->GetCharCount());
        ExpectPoint({20, ys[i]}, owned[i]->GetOrigin());
        EXPECT_EQ(10.0f, owned[i]->GetTextState().GetFontSize());
        const std::vector<float>* fill = owned[i]->GetColorState().GetFillColor();
        ASSERT_TRUE(fill);
        EXPECT_EQ(PdfColor(1, 0, 0), PdfColor(*fill));
    }

    // Runs follow one another along the line; a code point no font shows is dropped.
    std::vector<folvane::PdfTextObject*> runs =
        builder->MakeFontRunTexts(*form, {'x', 'y', 0x10FFFF, 'z'}, "Helv", 12, PdfColor(0, 0, 1), PdfPoint{5, 5});
    // These runs belong to the caller as well. How many there are depends on the fonts chosen, so
    // the checks below look at their order and total, not at a fixed number.
    std::vector<std::unique_ptr<folvane::PdfTextObject>> ownedRuns(runs.begin(), runs.end());
    ASSERT_FALSE(ownedRuns.empty());
    int chars = 0;
    float x = 5;
    for (size_t i = 0; i < ownedRuns.size(); ++i) {
        const PdfPoint origin = ownedRuns[i]->GetOrigin();
        EXPECT_FLOAT_EQ(5, origin.y);
        // The first run starts at the given point, and later ones must start strictly further
        // right; equal positions would mean that runs are drawn over each other.
        if (i == 0)
            EXPECT_FLOAT_EQ(5, origin.x);
        else
            EXPECT_GT(origin.x, x);
        x = origin.x;
        chars += ownedRuns[i]->GetCharCount();
    }
    // Four code points went in and 0x10FFFF was dropped, which leaves x, y and z.
    EXPECT_EQ(3, chars);
}

} // namespace
