/*
 * Checks that page content parses into the expected paths, clips, marks and graphics state, and
 * that the writer turns those objects back into equivalent content. The main table sends each
 * snippet through a parse, a forced write-back and a second parse of the same page object, then
 * compares the Signature text of both rounds. The remaining tests cover what needs its own setup:
 * skip flags, resources, split or missing content, and the writer's return codes and stored text.
 * In the round trip the page dictionary is the link: the first parse stores its result there and
 * the second reads it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PdfContentParserTestSupport.h"
#include "PdfPageTestSupport.h"
#include "fz/FzPath.h"
#include "content/PdfContentWriter.h"
#include "content/PdfForm.h"
#include "content/PdfPathObject.h"

using namespace folvane;
using parsertest::AddPage;
using parsertest::ParsedPage;
using parsertest::Signature;

namespace {

// Gives null both for a missing object and for one that is not a path. The table's checks use the
// result directly, which relies on the object count having been asserted before they run.
PdfPathObject* PathAt(const PdfPageObjectHolder& holder, int index)
{
    PdfPageObject* o = holder.GetObject(index);
    return o ? o->AsPath() : nullptr;
}

// GetPaths can be null when the object has no clip, which counts as zero here. An empty clip path
// still counts as one.
size_t ClipCount(const PdfPageObject& o)
{
    const auto* paths = o.GetClipPath().GetPaths();
    return paths ? paths->size() : 0;
}

// Dereferences the path list unchecked, so assert ClipCount first and keep index below it. The
// identity matrix leaves the bounds in the space the clip is stored in.
PdfRect ClipBound(const PdfPageObject& o, size_t index)
{
    return FzPath::Bound(o.GetContext(), (*o.GetClipPath().GetPaths())[index].path, nullptr, PdfMatrix());
}

// One round-trip snippet. The same object count and the same check have to hold for both parses,
// so a check may test only what survives writing. An empty check means that the count and the
// signature are enough.
struct Case {
    const char* name;
    const char* content;
    int objects;
    std::function<void(const PdfPageObjectHolder&)> check;
};

} // namespace

// Each snippet parses, writes back as the page's only stream and parses again to the same
// objects; the checks run on both parses.
TEST(PdfContentParserTest, SnippetsSurviveParseWriteParse)
{
    // An ASSERT inside a check leaves only that lambda; the loop below carries on with the same
    // case. In the last entry the 33rd number discards all the operands collected so far, so w
    // finds none and the width is 0, just as for the bare w.
    const std::vector<Case> cases = {
        {"scaled state restored before a rectangle", "q 2 0 0 2 0 0 cm Q 10 10 50 20 re f", 1,
         [](const PdfPageObjectHolder& h) {
             // Q has undone the scale by the time the path is painted, so neither the object's
             // matrix nor its coordinates may show the factor 2.
             EXPECT_TRUE(h.GetObject(0)->GetMatrix().IsIdentity());
             PdfRect r;
             ASSERT_TRUE(PathAt(h, 0)->IsRectangle(&r));
             EXPECT_FLOAT_EQ(r.x0, 10);
             // re takes a width and a height, not a second corner: 10 + 20 = 30.
             EXPECT_FLOAT_EQ(r.y1, 30);
         }},
        {"clip sits on the second object", "2 0 0 2 0 0 cm 0 0 10 10 re W n 5 5 20 20 re f", 1,
         [](const PdfPageObjectHolder& h) {
             const PdfPageObject& o = *h.GetObject(0);
             ASSERT_EQ(ClipCount(o), 1u);
             // The clip was made under a scale of 2 and is stored with that scale applied, so the
             // 10 by 10 rectangle reaches 20 on both axes.
             const PdfRect b = ClipBound(o, 0);
             EXPECT_FLOAT_EQ(b.x1, 20);
             EXPECT_FLOAT_EQ(b.y1, 20);
         }},
        {"clip without a path clips everything", "W n 0 0 10 10 re f", 1,
         [](const PdfPageObjectHolder& h) {
             // W followed by n with no current path records one empty clip, which hides whatever
             // is painted later. With f in place of n, as in the next case, no clip is recorded.
             ASSERT_EQ(ClipCount(*h.GetObject(0)), 1u);
             EXPECT_TRUE(h.GetObject(0)->IsClippedOut());
         }},
        {"clip and fill without a path do nothing", "W f 0 0 10 10 re f", 1,
         [](const PdfPageObjectHolder& h) { EXPECT_EQ(ClipCount(*h.GetObject(0)), 0u); }},
        {"nested marked content", "/OC /oc1 BDC /Span << /ActualText (x) >> BDC 0 0 5 5 re f EMC EMC 1 1 2 2 re f", 2,
         [](const PdfPageObjectHolder& h) {
             const auto* marks = h.GetObject(0)->GetMarks().GetMarks();
             ASSERT_TRUE(marks);
             ASSERT_EQ(marks->size(), 2u);
             // Marks are listed from the outermost to the innermost. OC refers to its properties
             // by name, while Span carries an inline dictionary, so the two fill different fields.
             EXPECT_EQ((*marks)[0].tag, "OC");
             EXPECT_EQ((*marks)[0].propertyName, "oc1");
             EXPECT_EQ((*marks)[1].tag, "Span");
             EXPECT_TRUE((*marks)[1].properties.IsDict());
             EXPECT_FALSE(h.GetObject(1)->GetMarks().HasMarks());
         }},
        {"pattern fill", "/Pattern cs /P0 scn 0 0 10 10 re f", 1,
         [](const PdfPageObjectHolder& h) {
             const PdfColorState& c = h.GetObject(0)->GetColorState();
             EXPECT_STREQ(c.GetFillColorSpace(), "Pattern");
             // A pattern set without an underlying colour has no components, so the colour is an
             // empty list rather than null and the name alone identifies the paint.
             EXPECT_TRUE(c.GetFillColor()->empty());
             EXPECT_STREQ(c.GetFillPatternName(), "P0");
         }},
        {"device spaces get their initial colour", "/DeviceCMYK cs /CS0 CS 0.1 0.2 0.3 SC 0 0 10 10 re B", 1,
         [](const PdfPageObjectHolder& h) {
             const PdfColorState& c = h.GetObject(0)->GetColorState();
             // Selecting the space with cs resets the colour even though no sc follows; for
             // DeviceCMYK that is black, with only the last component at 1.
             EXPECT_EQ(*c.GetFillColor(), (std::vector<float>{0, 0, 0, 1}));
             EXPECT_STREQ(c.GetStrokeColorSpace(), "CS0");
             EXPECT_EQ(c.GetStrokeColor()->size(), 3u);
         }},
        {"w without an operand", "w 0 0 m 10 0 l S", 1,
         [](const PdfPageObjectHolder& h) { EXPECT_EQ(h.GetObject(0)->GetStrokeState().GetLineWidth(), 0.0f); }},
        {"stroke parameters", "3 w 1 J 2 j 4 M [2 1] 0.5 d 0 0 m 10 10 l S", 1,
         [](const PdfPageObjectHolder& h) {
             const PdfStrokeState& s = h.GetObject(0)->GetStrokeState();
             EXPECT_EQ(s.GetLineWidth(), 3.0f);
             EXPECT_EQ(s.GetLineCap(), 1);
             EXPECT_EQ(s.GetLineJoin(), 2);
             EXPECT_EQ(s.GetMiterLimit(), 4.0f);
             // d takes two operands, the array and then the phase, so [2 1] 0.5 splits into these
             // two values.
             EXPECT_EQ(*s.GetDashArray(), (std::vector<float>{2, 1}));
             EXPECT_EQ(s.GetDashPhase(), 0.5f);
         }},
        {"lone moves and empty paints create nothing", "5 5 m S f 0 0 m 10 0 l 10 10 l h f* Q Q", 1,
         [](const PdfPageObjectHolder& h) {
             // S after a lone move and f with no path add no object, and the two Q without a
             // matching q are ignored. The triangle painted by f* is therefore object 0.
             EXPECT_TRUE(PathAt(h, 0)->IsFill());
             EXPECT_EQ(PathAt(h, 0)->GetFillRule(), 1);
         }},
        {"curves and closing operators", "0 0 m 10 0 10 10 0 10 c 5 5 6 6 v 7 7 8 8 y b*", 1,
         [](const PdfPageObjectHolder& h) {
             EXPECT_TRUE(PathAt(h, 0)->HasCurve());
             EXPECT_TRUE(PathAt(h, 0)->IsStroke());
             // b* closes, fills and strokes in one operator; the star selects the even-odd rule,
             // reported as 1.
             EXPECT_EQ(PathAt(h, 0)->GetFillRule(), 1);
         }},
        {"unknown keywords and compatibility sections", "BX foo 1 2 bar EX baz 0 0 10 10 re f", 1, nullptr},
        {"a 33rd number drops the operands",
         "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 w "
         "0 0 10 10 re f",
         1, [](const PdfPageObjectHolder& h) { EXPECT_EQ(h.GetObject(0)->GetStrokeState().GetLineWidth(), 0.0f); }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case keeps the streams written by one snippet away from the
        // next.
        TestLibDoc t;
        FzObject pageObj = AddPage(t, c.content);
        ASSERT_FALSE(pageObj.IsEmpty());
        std::string first;
        {
            // The scope ends the first parsed page before the second parse starts; only the page
            // object and the signature text outlive it.
            ParsedPage p(pageObj);
            ASSERT_TRUE(p.ok);
            ASSERT_EQ(p.page.GetObjectCount(), c.objects);
            if (c.check)
                c.check(p.page);
            // The signature is taken before writing, so it describes the objects as parsed from
            // the original snippet.
            first = Signature(p.page);
            // Nothing has been modified, so without force the write would be skipped and the
            // second parse would only read the original snippet again.
            EXPECT_EQ(p.page.WriteBack(true), 1);
        }
        ParsedPage second(pageObj);
        ASSERT_TRUE(second.ok);
        ASSERT_EQ(second.page.GetObjectCount(), c.objects);
        if (c.check)
            c.check(second.page);
        EXPECT_EQ(Signature(second.page), first);
    }
}

// Without the flag this content gives one object, since W n only clips and f paints. With
// SkipPaths neither part leaves an object, yet the parse still reports success.
TEST(PdfContentParserTest, SkipPathsRecordsNoClip)
{
    TestLibDoc t;
    FzObject pageObj = AddPage(t, "0 0 10 10 re W n 0 0 5 5 re f");
    ParsedPage p(pageObj, SkipPaths);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.page.GetObjectCount(), 0);
}

TEST(PdfContentParserTest, ExtGStateOperatorAndStateStack)
{
    TestLibDoc t;
    FzObject pageObj = AddPage(t, "q /G1 gs 0 0 10 10 re f Q /Missing gs 0 0 10 10 re f",
                               "<< /ExtGState << /G1 << /LW 4 /ca 0.5 >> >> >>");
    ParsedPage p(pageObj);
    ASSERT_EQ(p.page.GetObjectCount(), 2);
    // LW goes straight into the stroke state, while ca is kept as a reference to the named
    // dictionary. Both have to be seen on the first object.
    const auto* refs = p.page.GetObject(0)->GetGeneralState().GetExtGStates();
    ASSERT_TRUE(refs);
    ASSERT_EQ(refs->size(), 1u);
    EXPECT_EQ((*refs)[0].name, "G1");
    EXPECT_EQ(p.page.GetObject(0)->GetStrokeState().GetLineWidth(), 4.0f);
    // Q drops the reference along with the rest of the state, and a name that is not in the
    // resources adds none, so the list is null rather than empty.
    EXPECT_EQ(p.page.GetObject(1)->GetGeneralState().GetExtGStates(), nullptr);
    EXPECT_NE(parsertest::Written(*p.page.GetObject(0)).find(" /G1 gs "), std::string::npos);
}

TEST(PdfContentParserTest, BrokenContentKeepsObjectsBefore)
{
    TestLibDoc t;
    // An unknown keyword of any length is skipped, as the library's interpreter skips it.
    FzObject pageObj = AddPage(t, "0 0 10 10 re f verylongkeyword 0 0 5 5 re f");
    ParsedPage p(pageObj);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.page.GetObjectCount(), 2);

    // An inline image becomes an object and what follows still parses.
    FzObject inlinePage = AddPage(t, "BI /W 1 /H 1 /BPC 8 /CS /G ID \xff EI 0 0 5 5 re f");
    // One gray pixel of 8 bits is a single data byte. It follows the space after ID, and the
    // parser has to resume behind EI to find the rectangle.
    ParsedPage q(inlinePage);
    EXPECT_TRUE(q.ok);
    ASSERT_EQ(q.page.GetObjectCount(), 2);
    EXPECT_TRUE(q.page.GetObject(0)->IsImage());
    EXPECT_TRUE(q.page.GetObject(1)->IsPath());
}

TEST(PdfContentParserTest, WriterStoresOneFlateStreamAndWrapsIt)
{
    TestLibDoc t;
    FzObject pageObj = AddPage(t, "0 0 10 10 re f");
    ParsedPage p(pageObj);
    ASSERT_EQ(p.page.GetObjectCount(), 1);
    // Only a differs from identity, so the value 0.5 is easy to find at the front of the cm
    // operands in the expected prefix.
    PdfMatrix m;
    m.a = 0.5f;
    EXPECT_EQ(PdfContentWriter(&p.page).WriteWrapped(true, m), 1);
    const FzObject contents = p.page.GetContents();
    EXPECT_EQ(contents.DictGet("Filter").ToName(), "FlateDecode");
    // The bytes come back decoded although the stream is stored with a Flate filter, so they can
    // be compared as plain content.
    FzBuffer data = contents.ReadStream();
    const std::string text(reinterpret_cast<const char*>(data.GetData()), data.GetLength());
    // rfind with position 0 tests for a prefix. The outer q and cm come from the wrapping and the
    // second q opens the page's own content; the two Q at the end close them in reverse order.
    EXPECT_EQ(text.rfind("q  0.500000 0.000000 0.000000 1.000000 0.000000 0.000000 cm q ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 5), " Q\n Q");

    // Unmodified and not forced: nothing is written.
    FzObject other = AddPage(t, "1 1 2 2 re f");
    ParsedPage o(other);
    const std::string before = parsertest::Signature(o.page);
    // A skipped write also returns 1, so the return value cannot show whether anything was stored;
    // the raw text has to be compared.
    EXPECT_EQ(o.page.WriteBack(false), 1);
    FzBuffer raw = o.page.GetContents().ReadStream();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw.GetData()), raw.GetLength()), "1 1 2 2 re f");
    EXPECT_FALSE(before.empty());
}

TEST(PdfContentParserTest, WriterReportsFailedStoreAndKeepsOldContent)
{
    TestLibDoc t;
    // A direct form dictionary cannot take stream data.
    PdfForm direct(nullptr, pagetest::Parse(t, "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] >>"));
    // Marked as modified and, below, written with force, the form cannot take the route of a
    // skipped write, which would return 1. The 0 therefore reports the failed store.
    direct.SetModified(true);
    EXPECT_EQ(PdfContentWriter(&direct).Write(true), 0);
    EXPECT_EQ(PdfContentWriter(&direct).WriteWrapped(true, PdfMatrix()), 0);
    EXPECT_EQ(direct.WriteBack(true), 0);

    // An empty holder written with force stores empty content.
    FzObject pageObj = AddPage(t, "0 0 1 1 re f");
    parsertest::ParsedPage p(pageObj);
    p.page.DeleteAllObjects();
    EXPECT_EQ(PdfContentWriter(&p.page).Write(true), 1);
    EXPECT_EQ(pagetest::Decoded(p.page.GetContents()), "");
    // Without objects there is no inner q and Q pair; the wrapper alone remains, with the matrix
    // written out even though it is identity.
    EXPECT_EQ(PdfContentWriter(&p.page).WriteWrapped(true, PdfMatrix()), 1);
    EXPECT_EQ(pagetest::Decoded(p.page.GetContents()),
              "q  1.000000 0.000000 0.000000 1.000000 0.000000 0.000000 cm  Q");
}

TEST(PdfContentParserTest, ContentArrayIsOneStreamAndMissingContentIsEmpty)
{
    TestLibDoc t;
    FzObject pageObj = AddPage(t, "");
    // The split falls between the two operands of l: 10 ends the first stream and 0 starts the
    // second. The line appears only if operands survive the change of stream; the leading space
    // keeps the two numbers apart.
    FzObject a = pagetest::AddStream(t, "<< >>", "0 0 m 10");
    FzObject b = pagetest::AddStream(t, "<< >>", " 0 l S");
    FzObject array = FzObject::NewArray(t.Get(), 2);
    array.ArrayPush(a);
    array.ArrayPush(b);
    pageObj.DictPut("Contents", array);
    {
        ParsedPage p(pageObj);
        EXPECT_TRUE(p.ok);
        ASSERT_EQ(p.page.GetObjectCount(), 1);
        EXPECT_TRUE(PathAt(p.page, 0)->IsStroke());
    }
    // A page without Contents counts as an empty page, not as a parse error.
    pageObj.DictDelete("Contents");
    ParsedPage none(pageObj);
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(none.page.GetObjectCount(), 0);
}
