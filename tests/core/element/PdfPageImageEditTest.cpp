// Image and white-out edits of the page: one undo step each and none for a refused one; undo
// and redo exact, the element always either in the page's list or held by its step; steps
// dropped before the page or its elements go; saved files other readers accept.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "OnePageDocument.h"
#include "PdfPageTestSupport.h"
#include "api/PdfUndoInfo.h"
#include "content/PdfImageObject.h"
#include "document/PdfDocument.h"
#include "fz/FzGeometryMath.h"
#include "fz/FzPath.h"
#include "page/PdfPage.h"
#include "element/PdfPageForm.h"
#include "element/PdfPageImage.h"
#include "page/PdfImageUndoRedoCmd.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::PdfImage;
using folvane::PdfImageUndoRedoCmd;
using folvane::PdfMatrix;
using folvane::PdfPage;
using folvane::PdfPageForm;
using folvane::PdfPageImage;
using folvane::PdfPoint;
using folvane::PdfRect;
using folvane::PdfUndoRedoManager;

namespace {

// A 2 x 2 RGB image XObject: red, green / blue, white.
std::string ImageObject()
{
    const std::string pixels("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12);
    return "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
           "/BitsPerComponent 8 /Length 12 >>\nstream\n" + pixels + "\nendstream";
}

// Three placements of image 5, side by side.
class ThreeImages : public pagetest::OnePageDocument {
public:
    explicit ThreeImages(const std::string& boxes = "/MediaBox [0 0 200 200]")
        : OnePageDocument("images.pdf", boxes,
                          "q 20 0 0 20 10 10 cm /Im0 Do Q q 20 0 0 20 50 10 cm /Im0 Do Q "
                          "q 20 0 0 20 90 10 cm /Im0 Do Q",
                          "<< /XObject << /Im0 5 0 R >> >>", {ImageObject()})
    {
    }
    PdfUndoRedoManager* Undo() const { return Doc()->GetUndoRedoManager(); }
    PdfPageImage* Image(size_t i) const
    {
        return i < Page()->GetImageElements().size() ? Page()->GetImageElements()[i] : nullptr;
    }
};

PdfImage Jpeg(PdfPage* page, int width, int height, unsigned char grey)
{
    PdfImage image;
    const std::string jpeg = imagetest::MakeJpeg(width, height, 3, false, std::vector<unsigned char>(3, grey));
    EXPECT_TRUE(image.LoadJpeg(page->GetLibDoc(), reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(),
                               width, height));
    return image;
}

void ExpectMatrix(const PdfMatrix& want, const PdfMatrix& got)
{
    EXPECT_NEAR(want.a, got.a, 1e-3f);
    EXPECT_NEAR(want.b, got.b, 1e-3f);
    EXPECT_NEAR(want.c, got.c, 1e-3f);
    EXPECT_NEAR(want.d, got.d, 1e-3f);
    EXPECT_NEAR(want.e, got.e, 1e-3f);
    EXPECT_NEAR(want.f, got.f, 1e-3f);
}

PdfImageUndoRedoCmd* TopImageStep(PdfUndoRedoManager* undo)
{
    return dynamic_cast<PdfImageUndoRedoCmd*>(undo->PeekUndo());
}

PdfRect ClipBounds(const PdfPageImage* image)
{
    const folvane::PdfImageObject* object = image->GetImageObject();
    const auto* paths = object ? object->GetClipPath().GetPaths() : nullptr;
    if (!paths || paths->empty())
        return PdfRect();
    return folvane::FzPath::Bound(object->GetContext(), paths->front().path, nullptr, PdfMatrix());
}

} // namespace

// Deleted first of three: undo brings the same element back at the end of the list and its
// object back at index 0; redo holds it again. Reported as target 8 with the page.
TEST(PdfPageImageEditTest, DeleteUndoRedoMovesTheSameElement)
{
    ThreeImages doc;
    PdfPage* page = doc.Page();
    ASSERT_TRUE(page);
    ASSERT_EQ(3u, page->GetImageElements().size());
    PdfPageImage* first = doc.Image(0);
    folvane::PdfPageObject* object = first->GetPageObject();
    const int32_t id = first->GetId();

    EXPECT_EQ(0, page->DeleteImage(999));
    EXPECT_EQ(0u, doc.Undo()->GetUndoCount());
    ASSERT_EQ(1, page->DeleteImage(id));
    EXPECT_EQ(2u, page->GetImageElements().size());
    EXPECT_EQ(2, page->GetObjectCount());
    ASSERT_EQ(1u, doc.Undo()->GetUndoCount());
    EXPECT_EQ(first, TopImageStep(doc.Undo())->GetHeldElement());
    std::unique_ptr<folvane::PdfUndoInfo> info(folvane::BuildUndoInfoRecord(doc.Undo()->PeekUndo()));
    ASSERT_TRUE(info);
    EXPECT_EQ(8, info->target);
    EXPECT_EQ(1, info->operation);
    ASSERT_EQ(1u, info->pages.size());
    EXPECT_EQ(3, info->pages[0].objNum);
    EXPECT_TRUE(info->objects.empty());

    ASSERT_EQ(1, doc.Undo()->Undo());
    ASSERT_EQ(3u, page->GetImageElements().size());
    EXPECT_EQ(first, doc.Image(2));
    EXPECT_EQ(id, doc.Image(2)->GetId());
    EXPECT_EQ(0, page->IndexOfObject(object));
    ASSERT_EQ(1, doc.Undo()->Redo());
    EXPECT_EQ(2u, page->GetImageElements().size());
    EXPECT_EQ(-1, page->IndexOfObject(object));

    const std::string saved = doc.File("deleted.pdf");
    ASSERT_TRUE(doc.Save(saved));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    const fzdoctest::RunResult list = fzdoctest::Run({"pdfimages", "-list", saved});
    ASSERT_EQ(0, list.status);
    size_t lines = 0;
    for (char ch : list.output)
        lines += ch == '\n';
    EXPECT_EQ(4u, lines) << list.output;
}

// An added image: pixel size at the anchor, top-left corner; add, undo, redo, undo move the
// same element; an empty image adds nothing and pushes nothing.
TEST(PdfPageImageEditTest, AddUndoRedoAndRefusals)
{
    ThreeImages doc;
    PdfPage* page = doc.Page();
    ASSERT_TRUE(page);
    EXPECT_EQ(0, page->AddImage(PdfImage(), 0, 0, PdfPoint{10, 190}).id);
    EXPECT_EQ(0u, doc.Undo()->GetUndoCount());

    const PdfImage pixels = Jpeg(page, 8, 4, 40);
    const PdfPageImage::Data d = page->AddImage(pixels, 0, 0, PdfPoint{20, 150});
    ASSERT_GT(d.id, 0);
    pagetest::ExpectRect(PdfRect{20, 146, 28, 150}, d.rect);
    ASSERT_EQ(4u, page->GetImageElements().size());
    PdfPageImage* added = doc.Image(3);
    ASSERT_EQ(1u, doc.Undo()->GetUndoCount());
    EXPECT_EQ(0, std::unique_ptr<folvane::PdfUndoInfo>(folvane::BuildUndoInfoRecord(doc.Undo()->PeekUndo()))->operation);

    ASSERT_EQ(1, doc.Undo()->Undo());
    EXPECT_EQ(3u, page->GetImageElements().size());
    EXPECT_EQ(added, dynamic_cast<PdfImageUndoRedoCmd*>(doc.Undo()->PeekRedo())->GetHeldElement());
    ASSERT_EQ(1, doc.Undo()->Redo());
    EXPECT_EQ(added, doc.Image(3));
    EXPECT_EQ(nullptr, TopImageStep(doc.Undo())->GetHeldElement());
    ASSERT_EQ(1, doc.Undo()->Undo());
    EXPECT_EQ(3u, page->GetImageElements().size());

    // Unknown ids: false for every edit, nothing pushed.
    const size_t steps = doc.Undo()->GetUndoCount();
    EXPECT_FALSE(page->RotateImage(999, 30));
    EXPECT_FALSE(page->FlipImage(999, true, false));
    EXPECT_FALSE(page->SetImageRect(999, PdfRect{0, 0, 10, 10}));
    EXPECT_FALSE(page->SetImageOpacity(999, 0.5f));
    EXPECT_FALSE(page->SetImageTopBottom(999, true));
    EXPECT_FALSE(page->UpdateImageZOrder(999, 1));
    EXPECT_FALSE(page->ReplaceImage(999, pixels));
    EXPECT_FALSE(page->ReplaceImage(doc.Image(0)->GetId(), PdfImage()));
    EXPECT_FALSE(page->DeleteWhiteout(999));
    EXPECT_EQ(steps, doc.Undo()->GetUndoCount());
}

// Matrix, opacity, order and image edits: each one step, undo and redo exact.
TEST(PdfPageImageEditTest, EditsUndoneAndRedone)
{
    ThreeImages doc;
    PdfPage* page = doc.Page();
    ASSERT_TRUE(page);
    PdfPageImage* image = doc.Image(0);
    const int32_t id = image->GetId();
    const PdfMatrix start = image->GetMatrix();
    PdfUndoRedoManager* undo = doc.Undo();

    ASSERT_TRUE(page->RotateImage(id, 90));
    const PdfMatrix turned = image->GetMatrix();
    ASSERT_EQ(1, undo->Undo());
    ExpectMatrix(start, image->GetMatrix());
    ASSERT_EQ(1, undo->Redo());
    ExpectMatrix(turned, image->GetMatrix());
    ASSERT_EQ(1, undo->Undo());

    ASSERT_TRUE(page->FlipImage(id, true, false));
    ExpectMatrix(PdfMatrix{-20, 0, 0, 20, 30, 10}, image->GetMatrix());
    ASSERT_EQ(1, undo->Undo());
    ExpectMatrix(start, image->GetMatrix());

    ASSERT_TRUE(page->SetImageRect(id, PdfRect{100, 100, 160, 130}));
    pagetest::ExpectRect(PdfRect{100, 100, 160, 130}, image->GetBBox());
    ASSERT_EQ(1, undo->Undo());
    ExpectMatrix(start, image->GetMatrix());
    ASSERT_EQ(1, undo->Redo());
    pagetest::ExpectRect(PdfRect{100, 100, 160, 130}, image->GetBBox());

    ASSERT_TRUE(page->SetImageOpacity(id, 1.5f));
    EXPECT_FLOAT_EQ(1.0f, TopImageStep(undo)->newOpacity);
    ASSERT_TRUE(page->SetImageOpacity(id, 0.3f));
    EXPECT_NEAR(0.3f, image->GetOpacity(), 1e-3f);
    ASSERT_EQ(1, undo->Undo());
    EXPECT_FLOAT_EQ(1.0f, image->GetOpacity());

    // Order: the third image (index 2) stepped down by 5 goes to 0; undo puts it back.
    PdfPageImage* third = doc.Image(2);
    ASSERT_EQ(2, third->GetOrderIndex());
    ASSERT_TRUE(page->UpdateImageZOrder(third->GetId(), -5));
    EXPECT_EQ(2, TopImageStep(undo)->oldIndex);
    EXPECT_EQ(0, TopImageStep(undo)->newIndex);
    EXPECT_EQ(0, third->GetOrderIndex());
    ASSERT_EQ(1, undo->Undo());
    EXPECT_EQ(2, third->GetOrderIndex());
    ASSERT_TRUE(page->SetImageTopBottom(third->GetId(), false));
    EXPECT_EQ(0, third->GetOrderIndex());
    ASSERT_TRUE(page->SetImageTopBottom(third->GetId(), true));
    EXPECT_EQ(2, third->GetOrderIndex());

    // Replace: undo shows the old image, redo the new one, the step then holds the old one.
    const PdfImage wider = Jpeg(page, 4, 1, 128);
    ASSERT_TRUE(page->ReplaceImage(id, wider));
    EXPECT_EQ(4, PdfPageImage::Data(*image).image.GetWidth());
    ExpectMatrix(PdfMatrix{60, 0, 0, 30, 100, 100}, image->GetMatrix());
    ASSERT_EQ(1, undo->Undo());
    EXPECT_EQ(2, PdfPageImage::Data(*image).image.GetWidth());
    ASSERT_EQ(1, undo->Redo());
    EXPECT_EQ(4, PdfPageImage::Data(*image).image.GetWidth());
    EXPECT_EQ(2, TopImageStep(undo)->image.GetWidth());

    const std::string saved = doc.File("edited.pdf");
    ASSERT_TRUE(doc.Save(saved));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    const fzdoctest::RunResult list = fzdoctest::Run({"pdfimages", "-list", saved});
    ASSERT_EQ(0, list.status);
    EXPECT_NE(std::string::npos, list.output.find("     4     1  ")) << list.output;
}

// White-outs: added, deleted and undone back at its old place below a later one; a second
// delete before the undo refused; a failed white-out leaves nothing.
TEST(PdfPageImageEditTest, WhiteOutsAddDeleteUndo)
{
    ThreeImages doc;
    PdfPage* page = doc.Page();
    ASSERT_TRUE(page);
    PdfUndoRedoManager* undo = doc.Undo();

    PdfPageForm::Data none;
    none.rectangle = true;
    EXPECT_FALSE(page->AddWhiteout(none));
    EXPECT_TRUE(page->GetFormElements().empty());
    EXPECT_EQ(0u, undo->GetUndoCount());

    PdfPageForm::Data a;
    a.rectangle = true;
    a.color = folvane::PdfColor(1, 1, 1);
    a.points = {PdfPoint{0, 0}};
    a.rect = PdfRect{0, 0, 60, 60};
    ASSERT_TRUE(page->AddWhiteout(a));
    PdfPageForm::Data b = a;
    b.color = folvane::PdfColor(1, 0, 0);
    b.rect = PdfRect{30, 30, 90, 90};
    ASSERT_TRUE(page->AddWhiteout(b));
    ASSERT_EQ(2u, page->GetFormElements().size());
    EXPECT_EQ(2u, undo->GetUndoCount());
    PdfPageForm* first = page->GetFormElements()[0];
    folvane::PdfPageObject* object = first->GetPageObject();
    const int index = page->IndexOfObject(object);
    ASSERT_GE(index, 0);

    ASSERT_TRUE(page->DeleteWhiteout(a.GetId()));
    EXPECT_FALSE(page->DeleteWhiteout(a.GetId()));
    EXPECT_EQ(3u, undo->GetUndoCount());
    EXPECT_EQ(nullptr, folvane::BuildUndoInfoRecord(undo->PeekUndo()));
    ASSERT_EQ(1, undo->Undo());
    ASSERT_EQ(2u, page->GetFormElements().size());
    EXPECT_EQ(first, page->GetFormElements()[1]);
    EXPECT_EQ(index, page->IndexOfObject(object));
    EXPECT_LT(page->IndexOfObject(object), page->IndexOfObject(page->GetFormElements()[0]->GetPageObject()));

    // The later red one covers the overlap.
    const std::string saved = doc.File("whiteout.pdf");
    ASSERT_TRUE(doc.Save(saved));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    const imagetest::Raster raster = imagetest::PopplerRender(saved, doc.File("whiteout"));
    ASSERT_GT(raster.width, 0);
    // Raster rows run down from the top.
    const unsigned char* p = raster.At(45, 200 - 45);
    EXPECT_GT(p[0], 200);
    EXPECT_LT(p[1], 80);

    // Undo of both adds, redo of one.
    ASSERT_EQ(1, undo->Undo());
    ASSERT_EQ(1, undo->Undo());
    EXPECT_TRUE(page->GetFormElements().empty());
    ASSERT_EQ(1, undo->Redo());
    EXPECT_EQ(1u, page->GetFormElements().size());
}

// Steps that hold the page go before the page does, and before a reload frees their elements.
TEST(PdfPageImageEditTest, StepsDroppedWithThePageOrItsElements)
{
    {
        ThreeImages doc;
        ASSERT_TRUE(doc.Page());
        ASSERT_EQ(1, doc.Page()->DeleteImage(doc.Image(0)->GetId()));
        ASSERT_TRUE(doc.Page()->RotateImage(doc.Image(0)->GetId(), 10));
        doc.Doc()->UnloadPage(0, true);
        EXPECT_EQ(0u, doc.Undo()->GetUndoCount());
        EXPECT_EQ(0, doc.Undo()->Undo());
        EXPECT_EQ(0, doc.Undo()->Redo());
    }
    {
        ThreeImages doc;
        PdfPage* page = doc.Page();
        ASSERT_TRUE(page);
        ASSERT_EQ(1, page->DeleteImage(doc.Image(0)->GetId()));
        ASSERT_TRUE(page->FlipImage(doc.Image(0)->GetId(), false, true));
        ASSERT_EQ(1, doc.Undo()->Undo());
        ASSERT_TRUE(page->ReloadPageObjects(0));
        EXPECT_EQ(0u, doc.Undo()->GetUndoCount());
        EXPECT_EQ(0u, doc.Undo()->GetRedoCount());
    }
}

// The image XObject placed twice: only the first placement goes, with no step.
TEST(PdfPageImageEditTest, RemoveImageByXObjectTakesTheFirstPlacement)
{
    ThreeImages doc;
    PdfPage* page = doc.Page();
    ASSERT_TRUE(page);
    PdfPageImage* second = doc.Image(1);
    EXPECT_EQ(0, page->RemoveImageByXObject(77));
    ASSERT_EQ(1, page->RemoveImageByXObject(5));
    ASSERT_EQ(2u, page->GetImageElements().size());
    EXPECT_EQ(second, doc.Image(0));
    EXPECT_EQ(0u, doc.Undo()->GetUndoCount());
    EXPECT_EQ(1u, page->GetImageRecordsInRect(PdfRect{45, 0, 75, 40}).size());
    EXPECT_TRUE(page->GetImageRecordsInRect(PdfRect{0, 100, 200, 200}).empty());
}

// On a turned page with an offset crop box the edits land where they were asked in rotated
// page space: moved into a rectangle, faded, flipped; the old place is left blank.
TEST(PdfPageImageEditTest, SavedEditsOnATurnedPageWithAnOffsetCropBox)
{
    ThreeImages doc("/MediaBox [0 0 200 200] /CropBox [5 0 200 190] /Rotate 90");
    PdfPage* page = doc.Page();
    ASSERT_TRUE(page);
    // Only the first image, moved into {100, 100, 160, 160}; the others go.
    const int32_t id = doc.Image(0)->GetId();
    ASSERT_EQ(1, page->DeleteImage(doc.Image(1)->GetId()));
    ASSERT_EQ(1, page->DeleteImage(doc.Image(1)->GetId()));
    const PdfRect before = doc.Image(0)->GetBBox();
    ASSERT_TRUE(page->SetImageRect(id, PdfRect{100, 100, 160, 160}));
    ASSERT_TRUE(page->FlipImage(id, true, false));
    ASSERT_TRUE(page->SetImageOpacity(id, 0.5f));
    pagetest::ExpectRect(PdfRect{100, 100, 160, 160}, doc.Image(0)->GetBBox());

    const std::string saved = doc.File("turned.pdf");
    ASSERT_TRUE(doc.Save(saved));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    const imagetest::Raster r = imagetest::PopplerRender(saved, doc.File("turned"));
    ASSERT_GT(r.width, 0);
    // Rotated page space runs up from the displayed page's bottom left.
    auto at = [&](float x, float yUp) {
        return r.At(static_cast<int>(x), r.height - 1 - static_cast<int>(yUp));
    };
    auto white = [](const unsigned char* p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; };
    auto faded = [](const unsigned char* p) { return p[0] >= 100 && p[1] >= 100 && p[2] >= 100; };
    int coloured = 0;
    for (const PdfPoint q : {PdfPoint{115, 115}, PdfPoint{145, 115}, PdfPoint{115, 145}, PdfPoint{145, 145}}) {
        const unsigned char* p = at(q.x, q.y);
        coloured += white(p) ? 0 : 1;
        // Half opacity over white: no channel near black.
        EXPECT_TRUE(faded(p)) << q.x << "," << q.y;
    }
    // Red, green and blue quadrants show; the white one does not count.
    EXPECT_EQ(3, coloured);
    EXPECT_TRUE(white(at((before.x0 + before.x1) / 2, (before.y0 + before.y1) / 2)));
}

// Turned or fitted under a clip path that cuts off the right of both images: undo puts the
// matrix back and turns the clip back by the inverse of the applied transform, redo does both
// again; the other image's clip stays. After the undo the saved page is clipped as before.
TEST(PdfPageImageEditTest, ClippedImageEditsUndoneAndRedone)
{
    struct Case {
        const char* name;
        std::function<bool(PdfPage*, int32_t)> edit;
    };
    const std::vector<Case> cases = {
        {"rotate 90", [](PdfPage* p, int32_t id) { return p->RotateImage(id, 90); }},
        {"rotate 30", [](PdfPage* p, int32_t id) { return p->RotateImage(id, 30); }},
        {"rect", [](PdfPage* p, int32_t id) { return p->SetImageRect(id, PdfRect{100, 120, 190, 180}); }},
    };
    for (const char* boxes : {"/MediaBox [0 0 200 200]", "/MediaBox [0 0 200 200] /CropBox [5 0 200 190] /Rotate 90"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(boxes) + ": " + c.name);
            pagetest::OnePageDocument doc("clipped.pdf", boxes,
                                          "q 5 5 40 80 re W n q 60 0 0 30 10 10 cm /Im0 Do Q "
                                          "q 60 0 0 30 10 50 cm /Im0 Do Q Q",
                                          "<< /XObject << /Im0 5 0 R >> >>", {ImageObject()});
            PdfPage* page = doc.Page();
            ASSERT_TRUE(page);
            ASSERT_EQ(2u, page->GetImageElements().size());
            PdfPageImage* image = page->GetImageElements()[0];
            PdfPageImage* other = page->GetImageElements()[1];
            const PdfRect clip = ClipBounds(image);
            const PdfRect otherClip = ClipBounds(other);
            pagetest::ExpectRect(PdfRect{5, 5, 45, 85}, clip);
            const PdfMatrix start = image->GetMatrix();
            PdfUndoRedoManager* undo = doc.Doc()->GetUndoRedoManager();

            ASSERT_TRUE(c.edit(page, image->GetId()));
            PdfImageUndoRedoCmd* step = TopImageStep(undo);
            ASSERT_TRUE(step);
            const PdfMatrix edited = image->GetMatrix();
            const PdfRect turned = ClipBounds(image);
            pagetest::ExpectRect(folvane::FzGeometryMath::TransformRect(clip, step->applied), turned, 1e-2f);
            EXPECT_GT(std::fabs(turned.x0 - clip.x0) + std::fabs(turned.y0 - clip.y0), 1.0f);
            ExpectMatrix(step->oldMatrix, start);
            ExpectMatrix(step->newMatrix, edited);

            ASSERT_EQ(1, undo->Undo());
            ExpectMatrix(start, image->GetMatrix());
            pagetest::ExpectRect(clip, ClipBounds(image), 1e-2f);
            ASSERT_EQ(1, undo->Redo());
            ExpectMatrix(edited, image->GetMatrix());
            pagetest::ExpectRect(turned, ClipBounds(image), 1e-2f);
            ASSERT_EQ(1, undo->Undo());
            pagetest::ExpectRect(clip, ClipBounds(image), 1e-2f);
            pagetest::ExpectRect(otherClip, ClipBounds(other));

            // A rectangle the image cannot fill exactly could not be undone (the clip would
            // stay collapsed): refused without a step.
            const size_t steps = undo->GetUndoCount();
            for (const PdfRect& flat : {PdfRect{100, 120, 100, 180}, PdfRect{100, 120, 190, 120},
                                        PdfRect{std::nanf(""), 120, 190, 180}})
                EXPECT_FALSE(page->SetImageRect(image->GetId(), flat));
            EXPECT_EQ(steps, undo->GetUndoCount());
            ExpectMatrix(start, image->GetMatrix());
            pagetest::ExpectRect(clip, ClipBounds(image), 1e-2f);

            if (std::string(boxes).find("Rotate") != std::string::npos)
                continue;
            // The lower image: red over blue on its left half (x 10 to 40), green over white on
            // its right, the clip ends at x 45. Raster rows run down from the top.
            const std::string saved = doc.File("undone.pdf");
            ASSERT_TRUE(doc.Save(saved));
            EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
            const imagetest::Raster r = imagetest::PopplerRender(saved, doc.File("undone"));
            ASSERT_EQ(200, r.width);
            EXPECT_TRUE(imagetest::NearColour(r.At(20, 200 - 32), {255, 0, 0}, 10));
            EXPECT_TRUE(imagetest::NearColour(r.At(37, 200 - 32), {255, 0, 0}, 10));
            EXPECT_TRUE(imagetest::NearColour(r.At(43, 200 - 32), {0, 255, 0}, 10));
            EXPECT_TRUE(imagetest::NearColour(r.At(55, 200 - 32), {255, 255, 255}, 2));
        }
    }
}

// Opacity over a graphics state two images share: 1.5 is kept as 1.0; undo and redo give the
// edited image the old or the new opacity and leave the other image, and the state it uses,
// as they were.
TEST(PdfPageImageEditTest, OpacityUndoLeavesAnImageSharingTheOldStateAlone)
{
    pagetest::OnePageDocument doc("shared.pdf", "/MediaBox [0 0 200 100]",
                                  "q /G0 gs 100 0 0 100 0 0 cm /Im0 Do Q q /G0 gs 100 0 0 100 100 0 cm /Im0 Do Q",
                                  "<< /XObject << /Im0 5 0 R >> /ExtGState << /G0 6 0 R >> >>",
                                  {ImageObject(), "<< /Type /ExtGState /ca 0.4 /CA 0.4 >>"});
    PdfPage* page = doc.Page();
    ASSERT_TRUE(page);
    ASSERT_EQ(2u, page->GetImageElements().size());
    PdfPageImage* edited = page->GetImageElements()[0];
    PdfPageImage* other = page->GetImageElements()[1];
    PdfUndoRedoManager* undo = doc.Doc()->GetUndoRedoManager();
    ASSERT_NEAR(0.4f, other->GetOpacity(), 1e-4f);
    const std::string otherName = other->GetImageObject()->GetExtGStateName();

    auto otherUntouched = [&] {
        EXPECT_EQ(otherName, other->GetImageObject()->GetExtGStateName());
        EXPECT_NEAR(0.4f, other->GetOpacity(), 1e-4f);
        const folvane::FzObject state = page->GetExtGState("G0");
        EXPECT_EQ(6, state.GetObjectNumber());
        EXPECT_NEAR(0.4f, state.DictGet("ca").ToReal(), 1e-4f);
        EXPECT_NEAR(0.4f, state.DictGet("CA").ToReal(), 1e-4f);
    };
    ASSERT_TRUE(page->SetImageOpacity(edited->GetId(), 1.5f));
    ASSERT_TRUE(TopImageStep(undo));
    EXPECT_NEAR(0.4f, TopImageStep(undo)->oldOpacity, 1e-4f);
    EXPECT_FLOAT_EQ(1.0f, TopImageStep(undo)->newOpacity);
    EXPECT_FLOAT_EQ(1.0f, edited->GetOpacity());
    otherUntouched();

    ASSERT_EQ(1, undo->Undo());
    EXPECT_NEAR(0.4f, edited->GetOpacity(), 1e-4f);
    otherUntouched();
    ASSERT_EQ(1, undo->Redo());
    EXPECT_FLOAT_EQ(1.0f, edited->GetOpacity());
    otherUntouched();
    const std::string redone = doc.File("redone.pdf");
    ASSERT_TRUE(doc.Save(redone));
    EXPECT_TRUE(fzdoctest::QpdfChecks(redone));
    ASSERT_EQ(1, undo->Undo());
    otherUntouched();
    const std::string undone = doc.File("undone.pdf");
    ASSERT_TRUE(doc.Save(undone));
    EXPECT_TRUE(fzdoctest::QpdfChecks(undone));

    // Top-left pixels are red: full strength after the redo, 0.4 over white otherwise.
    const std::vector<int> full{255, 0, 0}, faded{255, 153, 153};
    const imagetest::Raster a = imagetest::PopplerRender(redone, doc.File("redone"));
    const imagetest::Raster b = imagetest::PopplerRender(undone, doc.File("undone"));
    ASSERT_EQ(200, a.width);
    ASSERT_EQ(200, b.width);
    EXPECT_TRUE(imagetest::NearColour(a.At(10, 10), full, 8));
    EXPECT_TRUE(imagetest::NearColour(a.At(110, 10), faded, 10));
    EXPECT_TRUE(imagetest::NearColour(b.At(10, 10), faded, 10));
    EXPECT_TRUE(imagetest::NearColour(b.At(110, 10), faded, 10));
}

// The cipher-text box of a redaction on a turned page: one form element whose object is drawn
// last, in the interior colour over the asked area; no step, the history left as it was. A
// rectangle that cannot be drawn adds nothing.
TEST(PdfPageImageEditTest, CipherTextBoxAddsNoStep)
{
    ThreeImages doc("/MediaBox [0 0 200 200] /CropBox [5 0 200 190] /Rotate 90");
    PdfPage* page = doc.Page();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->RotateImage(doc.Image(0)->GetId(), 10));
    folvane::PdfUndoRedoCmd* step = doc.Undo()->PeekUndo();
    const int objects = page->GetObjectCount();

    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    for (const PdfRect& bad : {PdfRect{nan, 0, 50, 50}, PdfRect{0, 0, inf, 50}, PdfRect{0, -inf, 50, 50}}) {
        folvane::PdfPageComment::Data comment;
        comment.rect = bad;
        comment.interiorColor = folvane::PdfColor(0, 0, 0);
        EXPECT_FALSE(page->ApplyCipherText(comment));
    }
    EXPECT_TRUE(page->GetFormElements().empty());
    EXPECT_EQ(objects, page->GetObjectCount());

    folvane::PdfPageComment::Data comment;
    comment.rect = PdfRect{20, 110, 80, 150};
    comment.color = folvane::PdfColor(1, 0, 0);
    comment.interiorColor = folvane::PdfColor(0, 0, 1);
    ASSERT_TRUE(page->ApplyCipherText(comment));
    ASSERT_EQ(1u, page->GetFormElements().size());
    PdfPageForm* box = page->GetFormElements()[0];
    EXPECT_EQ(2, box->GetKind());
    EXPECT_EQ(objects, page->IndexOfObject(box->GetPageObject()));
    pagetest::ExpectRect(comment.rect, box->GetBBox(), 1e-2f);
    EXPECT_EQ(1u, doc.Undo()->GetUndoCount());
    EXPECT_EQ(step, doc.Undo()->PeekUndo());

    const std::string saved = doc.File("cipher.pdf");
    ASSERT_TRUE(doc.Save(saved));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    const imagetest::Raster r = imagetest::PopplerRender(saved, doc.File("cipher"));
    ASSERT_GT(r.width, 0);
    auto at = [&](float x, float yUp) {
        return r.At(static_cast<int>(x), r.height - 1 - static_cast<int>(yUp));
    };
    EXPECT_TRUE(imagetest::NearColour(at(50, 130), {0, 0, 255}, 8));
    EXPECT_TRUE(imagetest::NearColour(at(21, 111), {0, 0, 255}, 8));
    EXPECT_TRUE(imagetest::NearColour(at(90, 130), {255, 255, 255}, 2));
    EXPECT_TRUE(imagetest::NearColour(at(50, 160), {255, 255, 255}, 2));

    // The earlier step still undoes; the box stays.
    ASSERT_EQ(1, doc.Undo()->Undo());
    EXPECT_EQ(1u, page->GetFormElements().size());
}
