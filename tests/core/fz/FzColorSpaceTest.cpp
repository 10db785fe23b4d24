/*
 * Checks the colour space wrapper against a real MuPDF context. Colour spaces written as PDF
 * source are parsed into the test document and loaded, then asked for their kind, name and
 * component count. Spaces obtained by loading, by keeping or from the device getters are all
 * dropped again while the document that owns the context is still alive. Malformed or empty input
 * has to give null instead of a space.
 */
#include <gtest/gtest.h>

#include <string>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "FzDocTestSupport.h"
#include "TestLibDoc.h"
#include "fz/FzColorSpace.h"

using namespace folvane;
using fzdoctest::AddParsed;

TEST(FzColorSpaceTest, ReferencesReportTheirKind)
{
    TestLibDoc t;
    fz_context* ctx = t.ctx();
    struct Case {
        const char* source; // null: a device space below
        std::string name;
        int n;
        bool indexed, lab, tint;
    };
    // The count is of the values a colour takes in the space itself, not in its base or alternate.
    // Indexed takes one index: highest index 1 means two entries of three RGB bytes, hence six
    // bytes. DeviceN takes two, for A and B, though its function yields three for DeviceRGB.
    const Case cases[] = {
        {"[/Indexed/DeviceRGB 1<000000FFFFFF>]", "Indexed(1,DeviceRGB)", 1, true, false, false},
        {"[/Lab<</WhitePoint[0.9505 1 1.089]>>]", "Lab", 3, false, true, false},
        {"[/Separation/Spot/DeviceGray<</FunctionType 2/Domain[0 1]/C0[1]/C1[0]/N 1>>]", "Separation(Spot)", 1,
         false, false, true},
        {"[/DeviceN[/A/B]/DeviceRGB<</FunctionType 2/Domain[0 1]/C0[0 0 0]/C1[1 1 1]/N 1>>]", "DeviceN(2,DeviceRGB,A,B)",
         2, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        fz_colorspace* cs = FzColorSpace::Load(t.Get(), AddParsed(t.Get(), c.source));
        ASSERT_NE(nullptr, cs);
        EXPECT_EQ(c.n, FzColorSpace::ComponentCount(ctx, cs));
        EXPECT_EQ(c.indexed, FzColorSpace::IsIndexed(ctx, cs));
        EXPECT_EQ(c.lab, FzColorSpace::IsLab(ctx, cs));
        EXPECT_EQ(c.tint, FzColorSpace::HasTintTransform(ctx, cs));
        EXPECT_FALSE(FzColorSpace::Name(ctx, cs).empty());
        // Keep returns the same pointer with one more reference, so two drops follow: one for
        // Keep, one for Load.
        fz_colorspace* kept = FzColorSpace::Keep(ctx, cs);
        EXPECT_EQ(cs, kept);
        FzColorSpace::Drop(ctx, kept);
        FzColorSpace::Drop(ctx, cs);
    }
    fz_colorspace* gray = FzColorSpace::DeviceGray(ctx);
    fz_colorspace* rgb = FzColorSpace::DeviceRgb(ctx);
    fz_colorspace* cmyk = FzColorSpace::DeviceCmyk(ctx);
    EXPECT_EQ("DeviceGray", FzColorSpace::Name(ctx, gray));
    EXPECT_EQ("DeviceRGB", FzColorSpace::Name(ctx, rgb));
    EXPECT_EQ("DeviceCMYK", FzColorSpace::Name(ctx, cmyk));
    EXPECT_EQ(4, FzColorSpace::ComponentCount(ctx, cmyk));
    EXPECT_FALSE(FzColorSpace::HasTintTransform(ctx, rgb));
    FzColorSpace::Drop(ctx, gray);
    FzColorSpace::Drop(ctx, rgb);
    FzColorSpace::Drop(ctx, cmyk);
    // Null in, neutral out.
    EXPECT_EQ(0, FzColorSpace::ComponentCount(ctx, nullptr));
    EXPECT_EQ("", FzColorSpace::Name(ctx, nullptr));
    EXPECT_EQ(nullptr, FzColorSpace::Keep(ctx, nullptr));
    FzColorSpace::Drop(ctx, nullptr);
}

TEST(FzColorSpaceTest, LoadFailsForWhatIsNoColourSpace)
{
    TestLibDoc t;
    // In order: an unknown name, Indexed without its highest index and table, a bare number, and
    // Separation without alternate space and tint function.
    const char* cases[] = {"/NoSuchSpace", "[/Indexed/DeviceRGB]", "42", "[/Separation/Spot]"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(nullptr, FzColorSpace::Load(t.Get(), AddParsed(t.Get(), text)));
    }
    EXPECT_EQ(nullptr, FzColorSpace::Load(t.Get(), FzObject()));
    // The object is a valid space here, so only the empty document can make the load fail.
    EXPECT_EQ(nullptr, FzColorSpace::Load(FzLibDoc(), AddParsed(t.Get(), "/DeviceRGB")));
}
