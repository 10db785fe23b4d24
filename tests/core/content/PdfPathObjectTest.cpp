/*
 * Checks how path objects are written and what they report about their geometry. Most tests build
 * a path from short segment lists, append it to a page and then ask for its content text,
 * rectangle, axis-parallel line or bounds. The path stays in its own coordinates and the object
 * matrix is written as cm, whereas IsRectangle and GetAxisLine give their results with the matrix
 * applied. Recognising a rectangle also decides whether re may replace the single segments. The
 * last test parses real page content to get objects with a clip.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PdfContentParserTestSupport.h"
#include "fz/FzPath.h"
#include "content/PdfPathObject.h"

using namespace folvane;

namespace {

// One path command with its coordinates: M and L need two values, C needs six and Z none. Build
// reads them by index without checking, so a list that is too short would be read past its end.
struct Seg {
    char cmd;
    std::vector<float> v;
};

// A path object of `page` built from segments.
PdfPathObject* Build(PdfPageObjectHolder& holder, const std::vector<Seg>& segs)
{
    // The object is created for this holder and appended to it below; callers use the returned
    // pointer without deleting it.
    auto* o = new PdfPathObject(&holder);
    for (const Seg& s : segs) {
        switch (s.cmd) {
        case 'M': o->MoveTo(s.v[0], s.v[1]); break;
        case 'L': o->LineTo(s.v[0], s.v[1]); break;
        case 'C': o->CurveTo(s.v[0], s.v[1], s.v[2], s.v[3], s.v[4], s.v[5]); break;
        case 'Z': o->ClosePath(); break;
        // An unknown letter is skipped silently, so a typing error in a table would just shorten
        // the path.
        default: break;
        }
    }
    holder.AppendObject(o);
    return o;
}

// The members depend on each other in this order: the document, a page with empty content in it,
// then the parsed page. Initialisation follows the declarations and destruction reverses them.
struct PageFixture {
    TestLibDoc t;
    FzObject pageObj = parsertest::AddPage(t, "");
    parsertest::ParsedPage parsed{pageObj};
    PdfPageObjectHolder& holder() { return parsed.page; }
};

} // namespace

TEST(PdfPathObjectTest, ExactPathText)
{
    PageFixture f;
    PdfPathObject* square = Build(f.holder(), {{'M', {0, 0}}, {'L', {0, 10}}, {'L', {20, 10}}, {'L', {20, 0}}, {'Z', {}}});
    square->SetFill(true);
    // Four axis-parallel sides shrink to re with corner, width and height: 0 0 20 10. The f alone
    // shows that only filling is on.
    EXPECT_EQ(parsertest::Written(*square), "q 0.000000 0.000000 20.000000 10.000000 re  f Q\n");

    // Rotated: still re, the matrix goes into cm.
    square->SetMatrix(PdfMatrix{0, 1, -1, 0, 5, 0});
    EXPECT_EQ(parsertest::Written(*square),
              "q  0.000000 1.000000 -1.000000 0.000000 5.000000 0.000000 cm 0.000000 0.000000 20.000000 "
              "10.000000 re  f Q\n");

    PdfPathObject* line = Build(f.holder(), {{'M', {10, 20}}, {'L', {100, 20}}});
    line->SetStroke(true);
    EXPECT_EQ(parsertest::Written(*line), "q 10.000000 20.000000 m 100.000000 20.000000 l  S Q\n");

    // The curve keeps this path from becoming a re, so its segments are written one by one and h
    // stands for the closing segment.
    PdfPathObject* both = Build(f.holder(), {{'M', {0, 0}}, {'L', {5, 0}}, {'C', {6, 1, 7, 2, 8, 3}}, {'Z', {}}});
    both->SetStroke(true);
    both->SetFill(true);
    // Rule 1 is even-odd, which gives B* when the path is both filled and stroked.
    both->SetFillRule(1);
    EXPECT_EQ(parsertest::Written(*both),
              "q 0.000000 0.000000 m 5.000000 0.000000 l 6.000000 1.000000 7.000000 2.000000 8.000000 3.000000 c "
              " h  B* Q\n");
    // With rule 2 neither B nor B* may appear, although SetFill(true) still stands.
    both->SetFillRule(2);
    EXPECT_EQ(parsertest::Written(*both).find("B"), std::string::npos);

    // An open stroked outline keeps its open corner instead of becoming a closed re.
    PdfPathObject* open = Build(f.holder(), {{'M', {0, 0}}, {'L', {0, 10}}, {'L', {10, 10}}, {'L', {10, 0}}, {'L', {0, 0}}});
    open->SetStroke(true);
    // The outline counts as a rectangle even though no Z closes it. A null pointer asks for the
    // answer alone, without the coordinates.
    EXPECT_TRUE(open->IsRectangle(nullptr));
    // A re would close the outline, and the stroke would get a join at 0, 0 where the open path
    // has two line ends.
    EXPECT_EQ(parsertest::Written(*open).find(" re "), std::string::npos);
    // Filling closes open subpaths by itself, so re covers the same area and may be used once the
    // stroke is off.
    open->SetStroke(false);
    open->SetFill(true);
    EXPECT_NE(parsertest::Written(*open).find(" re "), std::string::npos);

    // No path, and a path that does not start with a move: nothing.
    auto* empty = new PdfPathObject(&f.holder());
    f.holder().AppendObject(empty);
    EXPECT_EQ(parsertest::Written(*empty), "");
    // Here a path is set but holds no commands. The object still writes its frame, with n to end
    // the path without painting.
    PdfPathObject* lineOnly = Build(f.holder(), {});
    lineOnly->SetPath(FzPath::New(lineOnly->GetContext()));
    EXPECT_EQ(parsertest::Written(*lineOnly), "q  n Q\n");
}

TEST(PdfPathObjectTest, RectangleTable)
{
    struct Case {
        const char* name;
        std::vector<Seg> segs;
        bool rect;
    };
    // Four points need a closing Z, or a fifth point in its place that shares x or y with the
    // first: 0, 3 passes with x = 0, while 3, 3 matches neither. Sides must be parallel to the
    // axes, and a rectangle without width does not count.
    const std::vector<Case> cases = {
        {"closed square", {{'M', {0, 0}}, {'L', {0, 10}}, {'L', {10, 10}}, {'L', {10, 0}}, {'Z', {}}}, true},
        {"five points back at start", {{'M', {0, 0}}, {'L', {0, 10}}, {'L', {10, 10}}, {'L', {10, 0}}, {'L', {0, 0}}}, true},
        {"fifth point shares x", {{'M', {0, 0}}, {'L', {0, 10}}, {'L', {10, 10}}, {'L', {10, 0}}, {'L', {0, 3}}}, true},
        {"fifth point off both axes", {{'M', {0, 0}}, {'L', {0, 10}}, {'L', {10, 10}}, {'L', {10, 0}}, {'L', {3, 3}}}, false},
        {"zero width", {{'M', {0, 0}}, {'L', {0, 10}}, {'L', {0, 10}}, {'L', {0, 0}}, {'Z', {}}}, false},
        {"slanted side", {{'M', {0, 0}}, {'L', {1, 10}}, {'L', {10, 10}}, {'L', {10, 0}}, {'Z', {}}}, false},
        {"four commands", {{'M', {0, 0}}, {'L', {0, 10}}, {'L', {10, 10}}, {'Z', {}}}, false},
        {"curve", {{'M', {0, 0}}, {'C', {0, 1, 0, 2, 0, 10}}, {'L', {10, 10}}, {'L', {10, 0}}, {'Z', {}}}, false},
    };
    PageFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfPathObject* o = Build(f.holder(), c.segs);
        // The result must include the matrix: 0 becomes 0 * 2 + 1 = 1 and 10 becomes 10 * 2 + 1 =
        // 21.
        o->SetMatrix(PdfMatrix{2, 0, 0, 2, 1, 1});
        PdfRect r;
        EXPECT_EQ(o->IsRectangle(&r), c.rect);
        if (c.rect) {
            EXPECT_FLOAT_EQ(r.x0, 1);
            EXPECT_FLOAT_EQ(r.y0, 1);
            EXPECT_FLOAT_EQ(r.x1, 21);
            EXPECT_FLOAT_EQ(r.y1, 21);
        }
    }
}

TEST(PdfPathObjectTest, AxisLineTable)
{
    // The start and end points are compared only where line is true; the other cases leave them
    // empty.
    struct Case {
        const char* name;
        std::vector<Seg> segs;
        bool stroke;
        PdfMatrix matrix;
        bool line;
        PdfPoint start, end;
    };
    // The polyline loses its middle point and reports 1, 5 to 9, 5. The quarter turn maps 1, 5 to
    // -5, 1 and 9, 5 to -5, 9, so a horizontal line becomes vertical. A closing Z does no harm,
    // but a curve is refused even when its points all lie on one axis.
    const std::vector<Case> cases = {
        {"horizontal polyline", {{'M', {1, 5}}, {'L', {4, 5}}, {'L', {9, 5}}}, true, PdfMatrix(), true, {1, 5}, {9, 5}},
        {"unstroked", {{'M', {1, 5}}, {'L', {9, 5}}}, false, PdfMatrix(), false, {}, {}},
        {"rotated becomes vertical", {{'M', {1, 5}}, {'L', {9, 5}}}, true, PdfMatrix{0, 1, -1, 0, 0, 0}, true, {-5, 1}, {-5, 9}},
        {"closed vertical", {{'M', {2, 0}}, {'L', {2, 8}}, {'Z', {}}}, true, PdfMatrix(), true, {2, 0}, {2, 8}},
        {"bends", {{'M', {0, 0}}, {'L', {5, 0}}, {'L', {5, 5}}}, true, PdfMatrix(), false, {}, {}},
        {"diagonal", {{'M', {0, 0}}, {'L', {5, 5}}}, true, PdfMatrix(), false, {}, {}},
        {"curve", {{'M', {0, 0}}, {'C', {1, 0, 2, 0, 3, 0}}}, true, PdfMatrix(), false, {}, {}},
    };
    PageFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfPathObject* o = Build(f.holder(), c.segs);
        o->SetStroke(c.stroke);
        o->SetMatrix(c.matrix);
        PdfPoint a, b;
        // An ASSERT, so that the points are not compared when the answer itself is wrong.
        ASSERT_EQ(o->GetAxisLine(&a, &b), c.line);
        if (c.line) {
            EXPECT_FLOAT_EQ(a.x, c.start.x);
            EXPECT_FLOAT_EQ(a.y, c.start.y);
            EXPECT_FLOAT_EQ(b.x, c.end.x);
            EXPECT_FLOAT_EQ(b.y, c.end.y);
        }
    }
}

TEST(PdfPathObjectTest, BoundsCloneAndSmoothCurve)
{
    PageFixture f;
    auto* o = new PdfPathObject(&f.holder());
    f.holder().AppendObject(o);
    o->SetStroke(true);
    // The width is set before the box is read, because the box includes the stroke.
    o->GetStrokeState().SetLineWidth(2);
    o->GetStrokeState().SetLineJoin(1);
    o->SetLine(PdfPoint{0, 10}, PdfPoint{100, 10});
    // The stroke widens the box evenly on both sides of the line.
    EXPECT_LT(o->GetBBox().y0, 10);
    // A sum of 20 puts the middle of the box at y = 10, whatever the exact widening is.
    EXPECT_FLOAT_EQ(o->GetBBox().y0 + o->GetBBox().y1, 20);
    // If the stroke widens each side by w, the height is 2w and the width 100 + 2w, so the two
    // must differ by exactly 100.
    EXPECT_FLOAT_EQ(o->GetBBox().x1 - o->GetBBox().x0, 100 + (o->GetBBox().y1 - o->GetBBox().y0));

    o->SetMatrix(PdfMatrix{2, 0, 0, 2, 0, 0});
    // This clone takes neither the matrix nor the box of its source. It gets a path of its own but
    // goes on sharing the stroke state data.
    PdfPathObject* copy = PdfPathObject::Clone(*o, nullptr);
    f.holder().AppendObject(copy);
    EXPECT_TRUE(copy->GetMatrix().IsIdentity());
    EXPECT_EQ(copy->GetBBox().x1, 0);
    EXPECT_NE(copy->GetPath(), o->GetPath());
    EXPECT_EQ(copy->GetStrokeState().GetData(), o->GetStrokeState().GetData());
    // Moving the copy must leave the source where it was; its line still starts at x = 0.
    copy->Translate(5, 0);
    PdfPoint a, b;
    ASSERT_TRUE(o->GetAxisLine(&a, &b));
    EXPECT_FLOAT_EQ(a.x, 0);

    auto* smooth = new PdfPathObject(&f.holder());
    f.holder().AppendObject(smooth);
    std::vector<PdfPoint> one = {PdfPoint{3, 4}};
    // The list is changed in place: a single point comes back as three.
    smooth->AppendSmoothCurve(one);
    EXPECT_EQ(one.size(), 3u);
    std::vector<PdfPoint> bend = {PdfPoint{0, 0}, PdfPoint{10, 10}, PdfPoint{20, 0}};
    smooth->AppendSmoothCurve(bend);
    FzPath::Commands c;
    // Decoding gives the stored commands, which must start with a move, since a curve needs a
    // current point.
    FzPath::Decode(smooth->GetContext(), smooth->GetPath(), c);
    ASSERT_FALSE(c.commands.empty());
    EXPECT_EQ(c.commands[0], 'M');
    EXPECT_TRUE(smooth->HasCurve());
}

TEST(PdfPathObjectTest, ClippedOut)
{
    TestLibDoc t;
    // The clip covers 0 to 10. The first square, from 50 to 60, lies wholly outside it; the
    // second, from 5 to 15, overlaps it. The clip rectangle itself does not count as an object.
    FzObject pageObj = parsertest::AddPage(t, "0 0 10 10 re W n 50 50 10 10 re f 5 5 10 10 re f");
    parsertest::ParsedPage p(pageObj);
    ASSERT_EQ(p.page.GetObjectCount(), 2);
    EXPECT_TRUE(p.page.GetObject(0)->IsClippedOut());
    EXPECT_FALSE(p.page.GetObject(1)->IsClippedOut());
    FzObject plain = parsertest::AddPage(t, "50 50 10 10 re f");
    parsertest::ParsedPage q(plain);
    // The same square as before, but without a clip there is nothing to cut it off.
    EXPECT_FALSE(q.page.GetObject(0)->IsClippedOut());
}
