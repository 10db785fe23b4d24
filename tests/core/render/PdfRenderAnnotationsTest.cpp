// The annotation pass of a page rendering (which annotations are drawn for the comments and
// printing flags, where their appearances land) and the stored-content page thumbnail.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "fz/FzPage.h"
#include "resources/PdfImage.h"

namespace {

using folvane::PdfIntRect;
using folvane::PdfMatrix;
using folvane::PdfObjectRenderer;
using rendertest::PageSpec;
using rendertest::RenderDoc;
using rendertest::Stream;
using rendertest::Trace;

// A page whose only annotation (object 5) has the entries given and a 10 x 10 appearance
// (object 6) that fills its box.
PageSpec AnnotPage(const std::string& entries, const std::string& rect = "[100 100 120 140]")
{
    PageSpec spec;
    spec.content = "";
    spec.pageExtra = "/Annots [5 0 R]";
    spec.extra = {
        "<< /Type /Annot " + entries + " /Rect " + rect + " /AP << /N 6 0 R >> >>",
        Stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 1 rg 0 0 10 10 re f"),
    };
    return spec;
}

int FillsDrawn(RenderDoc& doc, bool comments, bool printing, const int32_t* cancel = nullptr)
{
    std::vector<std::string> trace;
    folvane::PdfBitmap bitmap;
    EXPECT_TRUE(bitmap.Allocate(200, 200, 5));
    PdfObjectRenderer renderer;
    renderer.SetTrace(&trace);
    EXPECT_EQ(1, renderer.RenderPage(doc.Page(), &bitmap, PdfIntRect{0, 0, 200, 200}, comments, PdfMatrix(), printing,
                                     cancel, nullptr));
    return Trace(trace).Count("fill_path");
}

TEST(PdfRenderAnnotationsTest, CommentsFlagAndAnnotationFlagsChooseWhatIsDrawn)
{
    struct Case {
        std::string entries;
        // Drawn for (comments, printing): (off, screen) (on, screen) (off, print) (on, print).
        bool drawn[4];
    };
    const std::vector<Case> cases = {
        {"/Subtype /Square", {false, true, false, false}},
        {"/Subtype /Square /F 4", {false, true, false, true}},
        {"/Subtype /Widget", {true, true, false, false}},
        {"/Subtype /Widget /F 4", {true, true, true, true}},
        {"/Subtype /Link /F 4", {true, true, true, true}},
        {"/Subtype /Widget /F 6", {false, false, false, false}},  // Hidden wins
        {"/Subtype /Widget /F 36", {false, false, true, true}},   // NoView still prints
        {"/Subtype /Stamp /F 4", {false, true, false, true}},
        {"/Subtype /Redact /F 4", {false, true, false, true}},
        {"/Subtype /Foo /F 4", {true, true, true, true}},         // unknown kinds are no comments
        // Text: a comment, a group reply is one too, a plain or state reply is not.
        {"/Subtype /Text /F 4", {false, true, false, true}},
        {"/Subtype /Text /F 4 /IRT 3 0 R /RT /Group", {false, true, false, true}},
        {"/Subtype /Text /F 4 /IRT 3 0 R", {true, true, true, true}},
        {"/Subtype /Text /F 4 /IRT 3 0 R /RT /R", {true, true, true, true}},
    };
    for (const Case& c : cases) {
        RenderDoc doc(AnnotPage(c.entries));
        ASSERT_TRUE(doc.Page()) << c.entries;
        int k = 0;
        for (bool printing : {false, true}) {
            for (bool comments : {false, true}) {
                EXPECT_EQ(c.drawn[k] ? 1 : 0, FillsDrawn(doc, comments, printing))
                    << c.entries << " comments " << comments << " printing " << printing;
                ++k;
            }
        }
    }
}

TEST(PdfRenderAnnotationsTest, AppearanceIsStretchedOverTheRectAndClippedToItsBox)
{
    // The appearance paints beyond its box: only the box, laid over Rect, shows.
    PageSpec spec = AnnotPage("/Subtype /Widget");
    spec.extra[1] = Stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 1 rg -50 -50 200 200 re f");
    RenderDoc doc(spec);
    ASSERT_TRUE(doc.Page());
    const Trace trace(doc.Render());
    EXPECT_EQ(1, trace.Count("clip_rect")) << trace.Text();
    // Rect [100 100 120 140] on a 200-high page: device x 100..120, y 60..100.
    EXPECT_EQ((std::vector<int>{0, 0, 255}), doc.Pixel(110, 80));
    EXPECT_EQ((std::vector<int>{255, 255, 255}), doc.Pixel(125, 80));
    EXPECT_EQ((std::vector<int>{255, 255, 255}), doc.Pixel(110, 55));
    // No clip is left behind.
    EXPECT_EQ(trace.Count("clip_rect") + trace.Count("clip_path"), trace.Count("pop_clip")) << trace.Text();
}

TEST(PdfRenderAnnotationsTest, AnnotationsAreDrawnAfterACancelledObjectWalk)
{
    PageSpec spec = AnnotPage("/Subtype /Widget");
    spec.content = "1 0 0 rg 0 0 50 50 re f";
    RenderDoc doc(spec);
    ASSERT_TRUE(doc.Page());
    const int32_t cancel = 1;
    EXPECT_EQ(1, FillsDrawn(doc, true, false, &cancel));
    EXPECT_EQ(2, FillsDrawn(doc, true, false));
}

TEST(PdfRenderAnnotationsTest, ThumbnailFitsTheSizeAndTurns)
{
    // The made page is 200 x 200; its media box is made 612 x 792.
    RenderDoc letter("1 0 0 rg 0 0 612 396 re f");
    ASSERT_TRUE(letter.Page());
    ASSERT_TRUE(letter.Page()->GetFzPage());
    letter.Page()->GetFzPage()->SetMediaBox(folvane::PdfRect{0, 0, 612, 792});
    PdfObjectRenderer renderer;
    struct Case {
        float rotation;
        int width, height;
    };
    for (const Case& c : {Case{0, 78, 100}, Case{90, 100, 78}, Case{180, 78, 100}}) {
        std::unique_ptr<folvane::PdfImage> image(renderer.RenderPageThumbnail(letter.Page(), 100, 100, c.rotation));
        ASSERT_TRUE(image) << c.rotation;
        EXPECT_NEAR(c.width, image->GetWidth(), 1) << c.rotation;
        EXPECT_NEAR(c.height, image->GetHeight(), 1) << c.rotation;
    }
    EXPECT_EQ(nullptr, renderer.RenderPageThumbnail(nullptr, 100, 100, 0));
    EXPECT_EQ(nullptr, renderer.RenderPageThumbnail(letter.Page(), 0, 100, 0));
}

} // namespace
