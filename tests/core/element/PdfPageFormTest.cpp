// White-out and cipher-text forms: the stroke through the points, the filled rectangle, names,
// the record, stacking across detach and attach, and the saved page as other readers draw it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "OnePageDocument.h"
#include "PdfPageTestSupport.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfPathObject.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "fz/FzPath.h"
#include "page/PdfPage.h"
#include "element/PdfPageForm.h"

using folvane::FzObject;
using folvane::PdfColor;
using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPageForm;
using folvane::PdfPathObject;
using folvane::PdfPoint;
using folvane::PdfRect;
using pagetest::ExpectRect;

namespace {

class CoverPage : public pagetest::OnePageDocument {
public:
    CoverPage(const std::string& boxes, const std::string& content, const std::string& resources = "<< >>")
        : OnePageDocument("cover.pdf", boxes, content, resources)
    {
    }
};

PdfPathObject* CoverPath(const PdfPageForm& element)
{
    folvane::PdfPageObject* object = element.GetPageObject();
    if (!object || !object->IsForm() || !object->AsForm()->GetForm())
        return nullptr;
    folvane::PdfForm* form = object->AsForm()->GetForm();
    return form->GetObjectCount() == 1 ? form->GetObject(0)->AsPath() : nullptr;
}

folvane::FzPath::Commands Commands(const PdfPathObject* path)
{
    folvane::FzPath::Commands c;
    folvane::FzPath::Decode(path->GetContext(), path->GetPath(), c);
    return c;
}

PdfPageForm::Data Stroke(std::vector<PdfPoint> points)
{
    PdfPageForm::Data d;
    d.color = PdfColor(0, 0, 1);
    d.lineCap = 1;
    d.lineWidth = 4;
    d.points = std::move(points);
    return d;
}

} // namespace

TEST(PdfPageFormTest, WhiteOutStrokes)
{
    struct Case {
        const char* name;
        std::vector<PdfPoint> points;
        std::string commands;
        std::vector<float> coords;
    };
    const Case cases[] = {
        // The library folds the degenerate curve and the repeated end into the one line.
        {"two points: the straight segment", {{10, 20}, {30, 20}}, "MLL", {10, 20, 20, 20, 30, 20}},
        {"a corner is rounded between the midpoints", {{0, 0}, {10, 0}, {10, 10}}, "MLCL",
         {0, 0, 5, 0, 5, 0, 10, 0, 10, 5, 10, 10}},
        {"one point: a dot", {{7, 8}}, "ML", {7, 8, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoverPage doc("/MediaBox [0 0 612 792]", "");
        PdfPage* page = doc.Page();
        ASSERT_NE(nullptr, page);
        PdfPageForm element(page);
        PdfPageForm::Data d = Stroke(c.points);
        ASSERT_TRUE(element.CreateWhiteOut(d));
        EXPECT_EQ(1, element.GetKind());
        const PdfPathObject* path = CoverPath(element);
        ASSERT_NE(nullptr, path);
        EXPECT_TRUE(path->IsStroke());
        EXPECT_FALSE(path->IsFill());
        EXPECT_EQ(1, path->GetStrokeState().GetLineJoin());
        EXPECT_EQ(1, path->GetStrokeState().GetLineCap());
        EXPECT_FLOAT_EQ(4, path->GetStrokeState().GetLineWidth());
        EXPECT_STREQ("DeviceRGB", path->GetColorState().GetStrokeColorSpace());
        EXPECT_EQ((std::vector<float>{0, 0, 1}), *path->GetColorState().GetStrokeColor());
        const folvane::FzPath::Commands cmd = Commands(path);
        EXPECT_EQ(c.commands, std::string(cmd.commands.begin(), cmd.commands.end()));
        ASSERT_EQ(c.coords.size(), cmd.coords.size());
        for (size_t i = 0; i < c.coords.size(); ++i)
            EXPECT_FLOAT_EQ(c.coords[i], cmd.coords[i]) << i;
        // The record: the new form's id and the box of what it draws.
        EXPECT_EQ(element.GetFormObjectId(), d.GetId());
        EXPECT_NE(0, d.objectNumber);
        ExpectRect(page->PdfToRotatedRect(element.GetPageObject()->GetBBox()), d.rect);
        const PdfPageForm::Data read(element);
        EXPECT_EQ(d.GetId(), read.GetId());
        ExpectRect(d.rect, read.rect);
        EXPECT_TRUE(read.color.empty());
        EXPECT_TRUE(read.points.empty());
    }
}

TEST(PdfPageFormTest, RefusalsChangeNothing)
{
    CoverPage doc("/MediaBox [0 0 612 792]", "0 0 5 5 re f");
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    PdfPageForm element(page);
    PdfPageForm::Data d;
    d.rectangle = true;
    d.rect = PdfRect{0, 0, 10, 10};
    EXPECT_FALSE(element.CreateWhiteOut(d));
    EXPECT_EQ(0u, element.GetFormObjectId());
    EXPECT_EQ(0, d.objectNumber);
    EXPECT_EQ(1, page->GetObjectCount());
    EXPECT_TRUE(page->GetResources().DictGet("XObject").IsEmpty());
    // An element that already holds its cover does not make a second one.
    d.points = {{1, 1}};
    ASSERT_TRUE(element.CreateWhiteOut(d));
    PdfPageForm::Data again = d;
    EXPECT_FALSE(element.CreateWhiteOut(again));
    element.Detach();
    EXPECT_FALSE(element.CreateCipherText(PdfRect{0, 0, 5, 5}, PdfColor(1, 0, 0)));
    EXPECT_EQ(1, page->GetObjectCount());
}

TEST(PdfPageFormTest, RectanglesNamesAndStacking)
{
    CoverPage doc("/MediaBox [0 0 612 792] /CropBox [100 50 400 500] /Rotate 90", "0 0 612 792 re f");
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    PdfPageForm lower(page);
    PdfPageForm::Data a;
    a.rectangle = true;
    a.points = {{0, 0}};
    a.color = PdfColor(std::vector<float>{1});
    a.rect = PdfRect{10, 20, 110, 70};
    ASSERT_TRUE(lower.CreateWhiteOut(a));
    // Filled, and drawn exactly over the requested area of the turned page.
    const PdfPathObject* path = CoverPath(lower);
    ASSERT_NE(nullptr, path);
    EXPECT_TRUE(path->IsFill());
    EXPECT_EQ((std::vector<float>{1, 1, 1}), *path->GetColorState().GetFillColor());
    ExpectRect(PdfRect{10, 20, 110, 70}, a.rect);
    EXPECT_EQ("VYX0", lower.GetPageObject()->AsForm()->GetXObjectName());

    PdfPageForm upper(page);
    folvane::PdfPageComment::Data redaction;
    redaction.rect = PdfRect{0, 0, 50, 50};
    redaction.color = PdfColor(0, 1, 0);
    redaction.interiorColor = PdfColor(std::vector<float>{0, 0, 0, 1});
    ASSERT_TRUE(upper.CreateCipherText(redaction.rect, redaction.interiorColor));
    // The interior colour, turned into RGB, fills; the border colour plays no part.
    const PdfPathObject* cipher = CoverPath(upper);
    ASSERT_NE(nullptr, cipher);
    EXPECT_TRUE(cipher->IsFill());
    EXPECT_FALSE(cipher->IsStroke());
    ASSERT_EQ(3u, cipher->GetColorState().GetFillColor()->size());
    EXPECT_NEAR(0, (*cipher->GetColorState().GetFillColor())[1], 0.05f);
    EXPECT_EQ(2, upper.GetKind());
    EXPECT_EQ("VYX1", upper.GetPageObject()->AsForm()->GetXObjectName());
    ExpectRect(PdfRect{0, 0, 50, 50}, upper.GetBBox());
    EXPECT_EQ(1, page->IndexOfObject(lower.GetPageObject()));
    EXPECT_EQ(2, page->IndexOfObject(upper.GetPageObject()));

    // Deleting and restoring the lower cover keeps it under the later one.
    lower.Detach();
    EXPECT_TRUE(lower.IsDetached());
    EXPECT_EQ(-1, page->IndexOfObject(lower.GetPageObject()));
    lower.Attach();
    EXPECT_EQ(1, page->IndexOfObject(lower.GetPageObject()));
    EXPECT_EQ(2, page->IndexOfObject(upper.GetPageObject()));
    // When its place is gone it goes on top.
    lower.Detach();
    upper.Detach();
    delete page->RemoveObjectAt(0);
    lower.Attach();
    upper.Attach();
    EXPECT_EQ(0, page->IndexOfObject(lower.GetPageObject()));
    EXPECT_EQ(1, page->IndexOfObject(upper.GetPageObject()));
}

TEST(PdfPageFormTest, SavedWhiteOutCoversItsAreaForOtherReaders)
{
    // A black page; the white-out is red so that its colour shows. The page is turned and its
    // crop box is offset, so the cover must land on the rotated-space rectangle.
    CoverPage doc("/MediaBox [0 0 200 100] /CropBox [0 0 200 100] /Rotate 90", "0 g 0 0 200 100 re f");
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    std::unique_ptr<PdfPageForm> cover(new PdfPageForm(page));
    PdfPageForm::Data d;
    d.rectangle = true;
    d.points = {{0, 0}};
    d.color = PdfColor(1, 0, 0);
    d.rect = PdfRect{20, 40, 60, 120};
    ASSERT_TRUE(cover->CreateWhiteOut(d));
    PdfPageForm stroke(page);
    PdfPageForm::Data s = Stroke({{10, 180}, {90, 180}});
    s.lineWidth = 10;
    ASSERT_TRUE(stroke.CreateWhiteOut(s));
    // The page's white-out operation marks the page; the element leaves that to it.
    page->SetModified(true);
    const std::string saved = doc.File("whiteout.pdf");
    ASSERT_TRUE(doc.Save(saved));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    const imagetest::Raster r = imagetest::PopplerRender(saved, doc.File("whiteout"), 1, 72);
    ASSERT_EQ(100, r.width);
    ASSERT_EQ(200, r.height);
    auto at = [&](int x, int yUp) { return &r.rgb[((r.height - 1 - yUp) * r.width + x) * 3]; };
    // Inside the rectangle (rotated space, y up), outside it, inside and beside the stroke.
    EXPECT_TRUE(imagetest::NearColour(at(40, 80), {255, 0, 0}, 10));
    EXPECT_TRUE(imagetest::NearColour(at(21, 41), {255, 0, 0}, 10));
    EXPECT_TRUE(imagetest::NearColour(at(70, 80), {0, 0, 0}, 10));
    EXPECT_TRUE(imagetest::NearColour(at(40, 130), {0, 0, 0}, 10));
    EXPECT_TRUE(imagetest::NearColour(at(50, 180), {0, 0, 255}, 10));
    EXPECT_TRUE(imagetest::NearColour(at(50, 190), {0, 0, 0}, 10));
}
