// Path elements: rules and thin rectangles in rotated page space, the path record,
// style setters, geometry round trips, and attaching and detaching under the sanitizers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "OnePageDocument.h"
#include "PdfPageTestSupport.h"
#include "content/PdfPathObject.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "element/PdfPagePath.h"

using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPagePath;
using folvane::PdfPoint;
using folvane::PdfRect;
using pagetest::ExpectRect;

namespace {

// A one-page document with the content and boxes given, loaded with its edit model.
class ContentPage : public pagetest::OnePageDocument {
public:
    ContentPage(const std::string& content, const std::string& boxes = "/MediaBox [0 0 612 792]")
        : OnePageDocument("paths.pdf", boxes, content)
    {
    }

    PdfPagePath* Path(size_t i) const
    {
        return Page() && i < Page()->GetPathElements().size() ? Page()->GetPathElements()[i] : nullptr;
    }
};

void ExpectPoint(const PdfPoint& expected, const PdfPoint& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-3f);
    EXPECT_NEAR(expected.y, actual.y, 1e-3f);
}

} // namespace

TEST(PdfPagePathTest, RulesAndThinRectangles)
{
    struct Case {
        const char* content;
        const char* boxes;
        bool horizontal;
        bool vertical;
        bool thinHorizontal;
        bool thinVertical;
    };
    const char* upright = "/MediaBox [0 0 612 792]";
    const char* turned = "/MediaBox [0 0 612 792] /CropBox [100 50 400 500] /Rotate 90";
    const std::vector<Case> cases = {
        {"10 20 m 200 20 l S", upright, true, false, false, false},
        {"10 20 m 200 20 l h S", upright, true, false, false, false},
        {"10 20 m 10 300 l S", upright, false, true, false, false},
        // A corner is neither; an unstroked rule is none.
        {"10 20 m 200 20 l 200 100 l S", upright, false, false, false, false},
        {"10 20 m 200 20 l f", upright, false, false, false, false},
        // Vertical in PDF space is horizontal on the turned page, and the reverse.
        {"150 60 m 150 400 l S", turned, true, false, false, false},
        {"120 60 m 380 60 l S", turned, false, true, false, false},
        // The bound 2.0 is inclusive; an unfilled rectangle is no thin rectangle.
        {"10 10 100 2 re f", upright, false, false, true, false},
        {"10 10 100 2.01 re f", upright, false, false, false, false},
        {"10 10 100 2 re S", upright, false, false, false, false},
        {"10 10 2 100 re f", upright, false, false, false, true},
        {"150 60 2 100 re f", turned, false, false, true, false},
    };
    for (const Case& c : cases) {
        ContentPage doc(c.content, c.boxes);
        PdfPagePath* path = doc.Path(0);
        ASSERT_TRUE(path) << c.content;
        EXPECT_EQ(c.horizontal, path->GetHorizontalSegment(nullptr, nullptr)) << c.content;
        EXPECT_EQ(c.vertical, path->GetVerticalSegment(nullptr, nullptr)) << c.content;
        EXPECT_EQ(c.thinHorizontal, path->IsThinHorizontalRect()) << c.content;
        EXPECT_EQ(c.thinVertical, path->IsThinVerticalRect()) << c.content;
    }

    ContentPage doc("10 20 m 200 20 l S");
    PdfPoint s;
    PdfPoint e;
    ASSERT_TRUE(doc.Path(0)->GetHorizontalSegment(&s, &e));
    ExpectPoint(PdfPoint{10, 20}, s);
    ExpectPoint(PdfPoint{200, 20}, e);
}

TEST(PdfPagePathTest, RecordOfAPath)
{
    const PdfPagePath::Data fresh;
    EXPECT_FLOAT_EQ(10.0f, fresh.miterLimit);
    EXPECT_FLOAT_EQ(1.0f, fresh.lineWidth);
    EXPECT_FLOAT_EQ(0.0f, fresh.fillColor[0] + fresh.fillColor[1] + fresh.fillColor[2]);
    EXPECT_FLOAT_EQ(0.0f, fresh.strokeColor[0] + fresh.strokeColor[1] + fresh.strokeColor[2]);
    EXPECT_TRUE(fresh.segments.empty());

    // Under a matrix that scales by 2 the segment points are where the path is drawn, as the
    // rect is.
    ContentPage doc("q 2 0 0 2 0 0 cm 1 0 0 RG 0 0 1 rg 2 J 1 j 5 M 3 w [4 2] 1 d "
                    "10 10 m 50 10 l 50 20 40 30 30 30 c h B* Q",
                    "/MediaBox [0 0 612 792] /CropBox [5 5 600 700]");
    PdfPagePath* path = doc.Path(0);
    ASSERT_TRUE(path);
    const PdfPagePath::Data d = path->GetData();
    EXPECT_EQ(path->GetId(), d.id);
    EXPECT_EQ(1, d.id);
    EXPECT_TRUE(d.stroked);
    EXPECT_TRUE(d.filled);
    EXPECT_EQ(1, d.fillRule);
    EXPECT_FLOAT_EQ(1.0f, d.strokeColor[0]);
    EXPECT_FLOAT_EQ(0.0f, d.strokeColor[2]);
    EXPECT_FLOAT_EQ(1.0f, d.fillColor[2]);
    EXPECT_FLOAT_EQ(0.0f, d.fillColor[0]);
    EXPECT_EQ(2, d.lineCap);
    EXPECT_EQ(1, d.lineJoin);
    EXPECT_FLOAT_EQ(5.0f, d.miterLimit);
    EXPECT_FLOAT_EQ(3.0f, d.lineWidth);
    EXPECT_EQ((std::vector<float>{4, 2}), d.dashArray);
    EXPECT_FLOAT_EQ(1.0f, d.dashPhase);
    ASSERT_EQ(4u, d.segments.size());
    EXPECT_EQ(0, d.segments[0].kind);
    EXPECT_EQ(1, d.segments[1].kind);
    EXPECT_EQ(2, d.segments[2].kind);
    EXPECT_EQ(3, d.segments[3].kind);
    ASSERT_EQ(3u, d.segments[2].points.size());
    EXPECT_TRUE(d.segments[3].points.empty());
    // Doubled around the page origin, then shifted by the crop box's (5, 5).
    ExpectPoint(PdfPoint{15, 15}, d.segments[0].points[0]);
    ExpectPoint(PdfPoint{95, 15}, d.segments[1].points[0]);
    ExpectPoint(PdfPoint{55, 55}, d.segments[2].points[2]);
    // The box of the points is [15 15 95 55], and the stroke of width 3 (6 on the page) widens
    // it.
    EXPECT_LE(d.rect.x0, 15.0f);
    EXPECT_GE(d.rect.x1, 95.0f);
    EXPECT_LE(d.rect.x1, 110.0f);
    EXPECT_LE(d.rect.y0, 15.0f);
    EXPECT_GE(d.rect.y1, 55.0f);
}

TEST(PdfPagePathTest, StyleSettersAndGeometryOnATurnedPage)
{
    ContentPage doc("0 1 0 RG 1 1 0 rg 10 20 m 200 20 l S",
                    "/MediaBox [0 0 612 792] /CropBox [100 50 400 500] /Rotate 90");
    PdfPagePath* path = doc.Path(0);
    ASSERT_TRUE(path);
    float r, g, b;
    path->SetColorRGB(0.2f, 0.4f, 0.6f);
    path->GetFillColorRGB(&r, &g, &b);
    EXPECT_FLOAT_EQ(1.0f, r);
    EXPECT_FLOAT_EQ(1.0f, g);
    EXPECT_FLOAT_EQ(0.0f, b);
    path->GetStrokeColorRGB(&r, &g, &b);
    EXPECT_NEAR(0.4f, g, 1e-5f);
    path->SetFillColorRGB(0.5f, 0.25f, 0.0f);
    path->GetFillColorRGB(&r, &g, &b);
    EXPECT_NEAR(0.25f, g, 1e-5f);
    path->GetStrokeColorRGB(&r, &g, &b);
    EXPECT_NEAR(0.6f, b, 1e-5f);

    path->SetLineCap(1);
    path->SetLineJoin(2);
    path->SetMiterLimit(4);
    path->SetLineWidth(0.5f);
    path->SetDash({1, 2, 3}, 0.5f);
    path->SetFillRule(1);
    path->SetFilled(true);
    const PdfPagePath::Data d = path->GetData();
    EXPECT_EQ(1, d.lineCap);
    EXPECT_EQ(2, d.lineJoin);
    EXPECT_FLOAT_EQ(4.0f, d.miterLimit);
    EXPECT_FLOAT_EQ(0.5f, d.lineWidth);
    EXPECT_EQ((std::vector<float>{1, 2, 3}), d.dashArray);
    EXPECT_FLOAT_EQ(0.5f, d.dashPhase);
    EXPECT_TRUE(d.filled && d.stroked);
    EXPECT_EQ(1, d.fillRule);

    // A line given in rotated page space comes back as the same rule.
    path->SetFilled(false);
    path->SetLine(PdfPoint{30, 40}, PdfPoint{230, 40});
    PdfPoint s;
    PdfPoint e;
    ASSERT_TRUE(path->GetHorizontalSegment(&s, &e));
    ExpectPoint(PdfPoint{30, 40}, s);
    ExpectPoint(PdfPoint{230, 40}, e);
    ExpectRect(PdfRect{30, 40, 230, 40}, PdfRect{s.x, s.y, e.x, e.y});

    path->SetRect(20, 30, 100, 2);
    path->SetFilled(true);
    PdfRect rect;
    ASSERT_TRUE(path->GetRect(&rect));
    ExpectRect(PdfRect{20, 30, 120, 32}, rect);
    EXPECT_TRUE(path->IsThinHorizontalRect());
    EXPECT_FALSE(path->IsThinVerticalRect());

    path->SetInEdit();
    EXPECT_TRUE(path->IsInEdit());
    path->ClearInEdit();
    EXPECT_FALSE(path->IsInEdit());
}

// A detached element owns its object, an attached one does not: repeated cycles, a removed
// anchor, new and copied elements destroyed in either state stay clean under the sanitizers.
TEST(PdfPagePathTest, AttachAndDetachCycles)
{
    ContentPage doc("10 10 m 20 10 l S 30 30 m 40 30 l S 50 50 m 60 50 l S");
    PdfPage* page = doc.Page();
    ASSERT_TRUE(page);
    ASSERT_EQ(3u, page->GetPathElements().size());
    PdfPagePath* first = doc.Path(0);
    PdfPagePath* last = doc.Path(2);
    folvane::PdfPageObject* firstObject = first->GetPageObject();

    for (int i = 0; i < 3; ++i) {
        first->Detach();
        first->Detach();
        EXPECT_TRUE(first->IsDetached());
        EXPECT_EQ(2, page->GetObjectCount());
        first->SetAnchor(page->GetObject(0));
        first->Attach();
        first->Attach();
        EXPECT_FALSE(first->IsDetached());
        EXPECT_EQ(firstObject, page->GetObject(0));
        EXPECT_EQ(3, page->GetObjectCount());
    }

    // The anchor left the holder: the path is appended.
    last->Detach();
    first->SetAnchor(last->GetPageObject());
    first->Detach();
    first->Attach();
    EXPECT_EQ(firstObject, page->GetObject(page->GetObjectCount() - 1));
    last->Attach();

    // A new element and a copy start detached and own their objects.
    std::unique_ptr<PdfPagePath> fresh(PdfPagePath::CreateWithNewObject(page, page));
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->IsDetached());
    EXPECT_FALSE(fresh->IsStroked() || fresh->IsFilled());
    EXPECT_GT(fresh->GetId(), last->GetId());
    std::unique_ptr<PdfPagePath> copy(PdfPagePath::CreateCopy(*last));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->IsDetached());
    EXPECT_GT(copy->GetId(), fresh->GetId());
    EXPECT_TRUE(copy->IsStroked());
    ExpectRect(last->GetBBox(), copy->GetBBox());
    copy->SetAnchor(nullptr);
    copy->Attach();
    EXPECT_EQ(copy->GetPageObject(), page->GetObject(page->GetObjectCount() - 1));
    // The attached copy belongs to the page now; the detached new one goes with its element.
    copy.reset();
    fresh.reset();
    EXPECT_EQ(4, page->GetObjectCount());

    // Detached when destroyed: the element deletes the object.
    std::unique_ptr<PdfPagePath> owner(PdfPagePath::CreateCopy(*first));
    owner->Attach();
    owner->Detach();
    owner.reset();
    EXPECT_EQ(4, page->GetObjectCount());
}
