// The object renderer: the walk over a page's objects (boxes, visible area, cancellation), clip
// sharing, the object kinds, colour resolution and the two bitmap entry points, seen through
// the draw device's call trace.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "content/PdfPageObject.h"
#include "content/PdfParseStop.h"

using folvane::PdfIntRect;
using folvane::PdfObjectRenderer;
using folvane::PdfPage;
using rendertest::RenderDoc;
using rendertest::Trace;

namespace {

// Content that selects /F1 needs these resources passed along with it.
const char* const kHelvetica = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

TEST(PdfObjectRendererTest, PaintsIntoTheBitmapThroughThePageTransform)
{
    RenderDoc doc("1 0 0 rg 10 20 100 50 re f");
    ASSERT_NE(doc.Page(), nullptr);
    // Starts at 0 so that the 1 expected below must have been written by the render call.
    int result = 0;
    doc.Render(PdfIntRect{0, 0, 200, 200}, nullptr, nullptr, &result);
    EXPECT_EQ(result, 1);
    // Page y 20..70 is device y 130..180.
    EXPECT_EQ(doc.Pixel(50, 150), (std::vector<int>{255, 0, 0}));
    // Both remaining samples lie outside the rectangle and must keep the white background: the
    // first is above it, the second to the right of its edge at x = 110.
    EXPECT_EQ(doc.Pixel(50, 100), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(doc.Pixel(150, 150), (std::vector<int>{255, 255, 255}));
}

// The two fills inside q and Q share one clip, which is pushed before the first and kept for the
// second. The fill after Q has no clip, so the pop must come before it.
TEST(PdfObjectRendererTest, ObjectsSharingAClipPushItOnce)
{
    RenderDoc doc("q 0 0 100 100 re W n 10 10 20 20 re f 40 40 20 20 re f Q 60 60 20 20 re f");
    const Trace t(doc.Render());
    EXPECT_EQ(t.Names(), (std::vector<std::string>{"clip_path", "fill_path", "fill_path", "pop_clip", "fill_path"}));
}

TEST(PdfObjectRendererTest, ObjectsWithADegenerateBoxMakeNoCall)
{
    const char* const contents[] = {
        "10 10 m 100 10 l f",                                   // an unstroked horizontal line
        "q 0 0 0 50 cm BI /W 1 /H 1 /CS /G /BPC 8 ID \xff EI Q", // an image squeezed to no width
    };
    for (const char* content : contents) {
        RenderDoc doc(content);
        ASSERT_NE(doc.Page(), nullptr) << content;
        // The object must exist on the page. Otherwise an empty trace could come from the parser
        // dropping it and would say nothing about the renderer's skip.
        ASSERT_EQ(doc.Page()->GetObjectCount(), 1) << content;
        EXPECT_TRUE(doc.Render().empty()) << content;
    }
}

TEST(PdfObjectRendererTest, VisibleAreaSkipsObjectsOutsideTheDeviceRectangle)
{
    // Page (10,10)-(50,50) is device (10,150)-(50,190); page (90,90)-(150,150) overlaps device
    // (0,0)-(100,100) by a corner.
    RenderDoc doc("10 10 40 40 re f 90 90 60 60 re f");
    // The first object starts at device y 150, below the area, and is skipped. The second spans
    // device (90,50)-(150,110) and touches it, so one fill remains.
    EXPECT_EQ(Trace(doc.Render(PdfIntRect{0, 0, 100, 100})).Count("fill_path"), 1);
    // An empty rectangle means no limit rather than nothing visible, so both objects are drawn.
    EXPECT_EQ(Trace(doc.Render(PdfIntRect{0, 0, 0, 0})).Count("fill_path"), 2);
    EXPECT_EQ(Trace(doc.Render(PdfIntRect{0, 0, 200, 200})).Count("fill_path"), 2);
}

// Each mode is drawn under the same rectangular clip, and the counts tell clip and paint apart.
// Mode 7 still pushes the object's clip although it paints nothing, whereas mode 3 is dropped
// before the clip is reached.
TEST(PdfObjectRendererTest, TextRenderModesDecideClipAndPaint)
{
    struct Case {
        const char* mode;
        int clips, fills, strokes;
    } const cases[] = {
        {"0", 1, 1, 0},
        {"1", 1, 0, 1},
        {"2", 1, 1, 1},
        {"3", 0, 0, 0}, // invisible: not even the clip
        {"7", 1, 0, 0}, // clip only: the object's clip, no paint
    };
    for (const Case& c : cases) {
        RenderDoc doc(std::string("q 0 0 100 100 re W n BT /F1 24 Tf ") + c.mode + " Tr 20 20 Td (AB) Tj ET Q",
                      kHelvetica);
        ASSERT_NE(doc.Page(), nullptr);
        const Trace t(doc.Render());
        EXPECT_EQ(t.Count("clip_path"), c.clips) << c.mode;
        EXPECT_EQ(t.Count("fill_text"), c.fills) << c.mode;
        EXPECT_EQ(t.Count("stroke_text"), c.strokes) << c.mode;
    }
}

// Both strings are shown in mode 7 within one BT ... ET, so their outlines join into a single text
// clip that applies to the fill after ET. Two clips in a row would intersect, and A and B do not
// overlap.
TEST(PdfObjectRendererTest, TextClipsOfClippingModesAccumulateIntoOneClip)
{
    RenderDoc doc("BT /F1 24 Tf 7 Tr 20 20 Td (A) Tj 0 40 Td (B) Tj ET 0 0 200 200 re f", kHelvetica);
    const Trace t(doc.Render());
    EXPECT_EQ(t.Count("clip_text"), 1);
    EXPECT_EQ(t.Count("fill_path"), 1);
}

TEST(PdfObjectRendererTest, Type3TextIsFilledWhateverTheModeAndNeverStroked)
{
    // This becomes object 5 and the font object 6, the numbers used by CharProcs and by the page's
    // resources. The order in which they are handed to RenderDoc must match.
    const std::string glyph = rendertest::Stream("", "1000 0 d0 0 0 1000 1000 re f");
    const std::string font = "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0]"
                             " /CharProcs << /a 5 0 R >> /Encoding << /Differences [65 /a] >> /FirstChar 65"
                             " /LastChar 65 /Widths [1000] /Resources << >> >>";
    // Modes 1 and 7 would give a stroke or no paint with an ordinary font. Here they give one fill
    // as well, because a Type 3 glyph is painted by its own content stream.
    for (const char* mode : {"0", "1", "2", "7"}) {
        RenderDoc doc(std::string("BT /T3 20 Tf ") + mode + " Tr 20 20 Td (A) Tj ET", "<< /Font << /T3 6 0 R >> >>",
                      {glyph, font});
        ASSERT_NE(doc.Page(), nullptr);
        const Trace t(doc.Render());
        EXPECT_EQ(t.Count("fill_text"), 1) << mode;
        EXPECT_EQ(t.Count("stroke_text"), 0) << mode;
    }
}

// Checks the colour space and components that arrive at the device. RGB components are clamped to
// 0..1, so 1.5 -0.2 0.5 becomes 1 0 0.5, while CMYK stays CMYK instead of being converted.
TEST(PdfObjectRendererTest, ColoursAreResolvedForTheDevice)
{
    std::string palette;
    // Builds a hex table of 256 RGB entries, black except for the last, which is red. Index 255 is
    // thus the top entry, and the device is expected to get it as 1.
    for (int i = 0; i < 256; ++i)
        palette += i == 255 ? "FF0000" : "000000";
    struct Case {
        std::string content;
        std::string resources;
        const char* space; // null: nothing painted
        std::vector<float> color;
    } const cases[] = {
        {"1.5 -0.2 0.5 rg", "<< >>", "DeviceRGB", {1, 0, 0.5f}},
        {"0.2 0.3 0.4 0.5 k", "<< >>", "DeviceCMYK", {0.2f, 0.3f, 0.4f, 0.5f}},
        {"/CS0 cs 255 sc", "<< /ColorSpace << /CS0 [/Indexed /DeviceRGB 255 <" + palette + ">] >> >>", "Indexed", {1}},
        // A name the holder's ColorSpace resources do not have: gray with the first component.
        {"/CSX cs 0.3 0.9 0.9 sc", "<< >>", "DeviceGray", {0.3f}},
        {"/CS0 cs 0.7 sc", "<< /ColorSpace << /CS0 /Nonsense >> >>", nullptr, {}},
        // A shading pattern whose shading does not load paints nothing.
        {"/Pattern cs /P0 scn", "<< /Pattern << /P0 << /PatternType 2 /Shading 99 0 R >> >> >>", nullptr, {}},
        {"/Pattern cs /P0 scn", "<< /Pattern << /P0 << /PatternType 7 >> >> >>", nullptr, {}},
    };
    for (const Case& c : cases) {
        RenderDoc doc(c.content + " 10 10 50 50 re f", c.resources);
        ASSERT_NE(doc.Page(), nullptr) << c.content;
        const Trace t(doc.Render());
        // An unusable colour must leave the trace empty, with no clip pushed for an object that
        // then paints nothing. The continue also keeps the lookup of the first fill below from
        // running on an empty list.
        if (!c.space) {
            EXPECT_TRUE(t.Lines().empty()) << c.content << "\n" << t.Text();
            continue;
        }
        ASSERT_EQ(t.Count("fill_path"), 1) << c.content << "\n" << t.Text();
        const std::string line = t.Calls("fill_path")[0];
        EXPECT_TRUE(rendertest::HasColor(line, c.space, c.color)) << c.content << "\n" << line;
    }
}

// A shading has no outline of its own, so the rectangle serves as a clip and the shading is
// painted through it. No fill_path is expected, and the clip must be popped afterwards.
TEST(PdfObjectRendererTest, ShadingPatternsPaintInsideTheShapesClip)
{
    RenderDoc doc("/Pattern cs /P0 scn 10 10 50 50 re f",
                  "<< /Pattern << /P0 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB"
                  " /Coords [0 0 100 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>"
                  " >> >> >> >>");
    const Trace t(doc.Render());
    EXPECT_EQ(t.Names(), (std::vector<std::string>{"clip_path", "fill_shade", "pop_clip"}));
}

TEST(PdfObjectRendererTest, ImagesPaintWithTheirMaskOrTheFillColour)
{
    // The image is handed over as object 5 and its soft mask as object 6, which is what /SMask
    // refers to. The mask becomes a clip around the image's paint call.
    const std::string masked = rendertest::Stream(
        "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /SMask 6 0 R",
        "\x80");
    const std::string mask =
        rendertest::Stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                           "\xff");
    const std::string stencil =
        rendertest::Stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ImageMask true /BitsPerComponent 1", "\x00");
    struct Case {
        std::string content;
        std::string image;
        std::vector<std::string> names;
        std::string paint; // the painting call
    } const cases[] = {
        {"/Im0 Do", masked, {"clip_image_mask", "fill_image", "pop_clip"}, "fill_image a=1"},
        {"/G0 gs /Im0 Do", masked, {"clip_image_mask", "fill_image", "pop_clip"}, "fill_image a=0.5"},
        // A blend mode groups the masked image, not isolated, at full opacity.
        {"/G1 gs /Im0 Do", masked, {"begin_group", "clip_image_mask", "fill_image", "pop_clip", "end_group"},
         "fill_image a=1"},
        {"0 0 1 rg /Im0 Do", stencil, {"fill_image_mask"}, "fill_image_mask cs=DeviceRGB c=0,0,1 a=1"},
    };
    for (const Case& c : cases) {
        RenderDoc doc("q 50 0 0 50 10 10 cm " + c.content + " Q",
                      "<< /XObject << /Im0 5 0 R >> /ExtGState << /G0 << /ca 0.5 >> /G1 << /BM /Multiply >> >> >>",
                      {c.image, mask});
        ASSERT_NE(doc.Page(), nullptr) << c.content;
        const Trace t(doc.Render());
        EXPECT_EQ(t.Names(), c.names) << c.content << "\n" << t.Text();
        // Cuts the expected line at its first space to get the call's name: "fill_image a=0.5"
        // gives "fill_image". The whole line is compared afterwards, so alpha and colour are
        // checked too.
        const std::string paint = c.paint.substr(0, c.paint.find(' '));
        ASSERT_EQ(t.Count(paint), 1) << c.content;
        EXPECT_EQ(t.Calls(paint)[0], c.paint);
        if (t.Count("begin_group") == 1) {
            EXPECT_TRUE(rendertest::IsGroup(t.Calls("begin_group")[0], false, false, 1, 1));
        }
    }
}

// Covers three ways to stop a render: a flag that is already set, the client's question before an
// object, and its general stop request. A stopped render still reports 1, so the result does not
// tell a caller whether the page is complete.
TEST(PdfObjectRendererTest, CancellationStopsBeforeTheFirstObject)
{
    RenderDoc doc("10 10 50 50 re f 60 60 20 20 re f");
    const int32_t set = 1;
    int result = 0;
    EXPECT_TRUE(doc.Render(PdfIntRect{0, 0, 200, 200}, &set, nullptr, &result).empty());
    EXPECT_EQ(result, 1);
    // A flag that is present but 0 cancels nothing, so the pointer's value counts and not its
    // presence.
    const int32_t clear = 0;
    EXPECT_EQ(Trace(doc.Render(PdfIntRect{0, 0, 200, 200}, &clear)).Count("fill_path"), 2);

    // The client is asked before every object, first about the page being drawn.
    struct Client : folvane::PdfRenderClient {
        bool ShouldStopBeforeObject(PdfPage* page) override
        {
            pages.push_back(page);
            // The page is recorded before the comparison. With stopAt 1 the first question sees
            // one entry and goes on, and the second sees two and stops. A negative stopAt lets the
            // walk finish.
            return stopAt >= 0 && static_cast<int>(pages.size()) > stopAt;
        }
        bool NeedToStop() override { return needToStop; }
        std::vector<PdfPage*> pages;
        int stopAt = -1;
        bool needToStop = false;
    };
    Client second;
    second.stopAt = 1;
    // One object is painted and the question before the second ends the walk. Two recorded pages
    // show that no further question follows.
    EXPECT_EQ(Trace(doc.Render(PdfIntRect{0, 0, 200, 200}, nullptr, &second)).Count("fill_path"), 1);
    EXPECT_EQ(second.pages, (std::vector<PdfPage*>{doc.Page(), doc.Page()}));
    Client stop;
    // stopAt keeps its default of -1 here, so the object question never stops the walk and the
    // empty trace is due to NeedToStop alone.
    stop.needToStop = true;
    EXPECT_TRUE(doc.Render(PdfIntRect{0, 0, 200, 200}, nullptr, &stop, &result).empty());
    EXPECT_EQ(result, 1);
}

// A pattern cell is parsed while the page is drawn: the walk's stop is asked while it is read,
// so that a cell fanning out through forms to 2^28 fills ends at the question that stops it.
TEST(PdfObjectRendererTest, AStopEndsThePatternCellBeingRead)
{
    constexpr int kLevels = 28;
    // Object 5 the pattern, 6 ... 5 + kLevels the forms; each form paints the next twice.
    std::vector<std::string> extra = {rendertest::Stream(
        "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 200 200] /XStep 200 /YStep 200 "
        "/Resources << /XObject << /X 6 0 R >> >>",
        "/X Do")};
    for (int i = 1; i <= kLevels; ++i) {
        // Form i is object 5 + i, so 6 + i names the next form: object 6 paints object 7. The last
        // form gets no resources because it paints a rectangle instead of a form.
        const std::string resources =
            i < kLevels ? "/Resources << /XObject << /X " + std::to_string(6 + i) + " 0 R >> >>" : "";
        extra.push_back(rendertest::Stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] " + resources,
                                           i < kLevels ? "/X Do /X Do" : "0 0 1 rg 0 0 100 100 re f"));
    }
    RenderDoc doc("/Pattern cs /P0 scn 0 0 200 200 re f", "<< /Pattern << /P0 5 0 R >> >>", extra);
    ASSERT_NE(doc.Page(), nullptr);
    // With a single object on the page, the walk itself asks once before the cell is read. The
    // counts below depend on that.
    ASSERT_EQ(doc.Page()->GetObjectCount(), 1);

    struct Client : folvane::PdfRenderClient {
        bool ShouldStopBeforeObject(PdfPage*) override { return false; }
        // Answers no stopAt times and yes from then on. With stopAt 4, the fifth question is the
        // first to be told to stop.
        bool NeedToStop() override { return asked++ >= stopAt; }
        int asked = 0;
        int stopAt = 0;
    };
    for (int stopAt : {1, 4}) {
        SCOPED_TRACE(stopAt);
        Client client;
        client.stopAt = stopAt;
        // The renderer is created here instead of going through doc.Render because its parse stop
        // is read after the page is done.
        PdfObjectRenderer renderer;
        folvane::PdfBitmap bitmap;
        ASSERT_TRUE(bitmap.Allocate(200, 200, 5));
        EXPECT_EQ(renderer.RenderPage(doc.Page(), &bitmap, PdfIntRect{0, 0, 200, 200}, true, folvane::PdfMatrix(),
                                      false, nullptr, &client),
                  1);
        // The first question comes before the page's object, the rest while the cell is read.
        const folvane::PdfParseStop* stop = renderer.GetParseStop();
        ASSERT_NE(stop, nullptr);
        EXPECT_TRUE(stop->IsStopped());
        // The page walk uses up one of the client's refusals, so the question answered yes is
        // number stopAt + 1 overall and number stopAt for the parser. For stopAt 4 these are the
        // fifth and the fourth.
        EXPECT_EQ(stop->GetQuestionCount(), stopAt);
        // One question is asked per kOperatorsPerQuestion operators, so an exact multiple shows
        // that reading ended at the very question that was answered yes.
        EXPECT_EQ(stop->GetOperatorCount(), stopAt * folvane::PdfParseStop::kOperatorsPerQuestion);
        // Once stopped, each walk of the cell asks once more before it gives up.
        EXPECT_LT(client.asked, stopAt + 1 + 64);
    }
}

// Draws object 1 alone. The single fill_path in the trace shows that object 0 is left out, and the
// clip calls show that the object's own clip still applies.
TEST(PdfObjectRendererTest, RenderObjectDrawsTheObjectWithItsClipOnly)
{
    RenderDoc doc("20 20 30 30 re f q 0 0 100 100 re W n 10 10 150 150 re f Q");
    ASSERT_EQ(doc.Page()->GetObjectCount(), 2);
    std::vector<std::string> trace;
    PdfObjectRenderer renderer;
    renderer.SetTrace(&trace);
    folvane::PdfBitmap bitmap;
    ASSERT_TRUE(bitmap.Allocate(200, 200, 3));
    EXPECT_EQ(renderer.RenderObject(doc.Page(), doc.Page()->GetObject(1), &bitmap, PdfIntRect{0, 0, 200, 200},
                                    folvane::PdfMatrix()),
              1);
    EXPECT_EQ(Trace(trace).Names(), (std::vector<std::string>{"clip_path", "fill_path", "pop_clip"}));
    // Gray and alpha: inside the clip black, outside it white.
    EXPECT_EQ(bitmap.GetRow(150)[2 * 50], 0);
    // Two bytes per pixel make 2 * x the gray byte of column x. Row 50 is about page y 150, which
    // lies inside the rectangle but beyond the clip's edge at 100, so it stays white.
    EXPECT_EQ(bitmap.GetRow(50)[2 * 150], 255);
}

TEST(PdfObjectRendererTest, BitmapsTheDeviceCannotDrawOnFail)
{
    RenderDoc doc("10 10 50 50 re f");
    PdfObjectRenderer renderer;
    folvane::PdfBitmap gray;
    // The allocation has to succeed, so the 0 expected below comes from the renderer refusing the
    // bitmap and not from a bitmap without memory.
    ASSERT_TRUE(gray.Allocate(20, 20, 2));
    EXPECT_EQ(renderer.RenderPage(doc.Page(), &gray, PdfIntRect{0, 0, 20, 20}, true, folvane::PdfMatrix(), false,
                                  nullptr, nullptr),
              0);
    EXPECT_EQ(renderer.RenderPage(nullptr, &gray, PdfIntRect{0, 0, 20, 20}, true, folvane::PdfMatrix(), false,
                                  nullptr, nullptr),
              0);
}

// A view that flattens the page is not an error: the call returns 1, and the trace stays empty
// because no object reaches the device.
TEST(PdfObjectRendererTest, SingularViewDrawsNothing)
{
    RenderDoc doc("10 10 50 50 re f");
    std::vector<std::string> trace;
    PdfObjectRenderer renderer;
    renderer.SetTrace(&trace);
    folvane::PdfBitmap bitmap;
    ASSERT_TRUE(bitmap.Allocate(20, 20, 5));
    folvane::PdfMatrix flat;
    // With d at 0 the page's height collapses and the matrix has no inverse.
    flat.d = 0;
    EXPECT_EQ(renderer.RenderPage(doc.Page(), &bitmap, PdfIntRect{0, 0, 20, 20}, true, flat, false, nullptr, nullptr), 1);
    EXPECT_TRUE(trace.empty());
}

} // namespace
