// Transparency in rendering: opacities, blend modes and groups from ExtGState resources, what a
// form hands its children, transfer functions, soft masks and tiling patterns, and hostile
// nesting of patterns, soft masks and forms.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderTestSupport.h"

using folvane::PdfIntRect;
using rendertest::RenderDoc;
using rendertest::Stream;
using rendertest::Trace;

namespace {

std::string ExtGState(const std::string& entries)
{
    return "<< /ExtGState << /G0 << " + entries + " >> >> >>";
}

TEST(PdfRenderTransparencyTest, OpacityAndBlendModeOfAPath)
{
    struct Case {
        std::string gs;
        std::vector<std::string> names;
        int blend;          // of the group; -1 without group
        float fillAlpha;
    } const cases[] = {
        {"/ca 0.5", {"fill_path"}, -1, 0.5f},
        {"/ca 0.5 /BM /Multiply", {"begin_group", "fill_path", "end_group"}, 1, 0.5f},
        {"/BM [/Foo /Screen]", {"begin_group", "fill_path", "end_group"}, 2, 1},
        {"/BM [/Foo]", {"fill_path"}, -1, 1},
        {"/BM [/Foo /Normal /Screen]", {"fill_path"}, -1, 1},
        {"/BM /Foo", {"fill_path"}, -1, 1},
        {"/ca 7", {"fill_path"}, -1, 1},
    };
    for (const Case& c : cases) {
        RenderDoc doc("/G0 gs 10 10 50 50 re f", ExtGState(c.gs));
        ASSERT_NE(doc.Page(), nullptr) << c.gs;
        const Trace t(doc.Render());
        EXPECT_EQ(t.Names(), c.names) << c.gs << "\n" << t.Text();
        if (c.blend >= 0 && t.Count("begin_group") == 1) {
            EXPECT_TRUE(rendertest::IsGroup(t.Calls("begin_group")[0], true, false, c.blend, 1)) << c.gs;
        }
        if (t.Count("fill_path") == 1) {
            EXPECT_TRUE(rendertest::HasAlpha(t.Calls("fill_path")[0], c.fillAlpha)) << c.gs;
        }
    }
}

// A form XObject (object 5) painting one square, with `group` inside its dictionary.
std::string Form(const std::string& group, const std::string& content = "10 10 50 50 re f")
{
    return Stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << >> " + group, content);
}

TEST(PdfRenderTransparencyTest, FormGroupsCarryTheOpacityOfTheirForm)
{
    const std::string resources = "<< /XObject << /Fm0 5 0 R >> /ExtGState << /G0 << /ca 0.5 >> >> >>";
    // An isolated group: the group takes the opacity, the children draw at full opacity.
    RenderDoc grouped("/G0 gs /Fm0 Do", resources, {Form("/Group << /S /Transparency /I true >>")});
    Trace t(grouped.Render());
    EXPECT_EQ(t.Names(), (std::vector<std::string>{"clip_rect", "begin_group", "fill_path", "end_group", "pop_clip"}))
        << t.Text();
    EXPECT_TRUE(rendertest::IsGroup(t.Calls("begin_group")[0], true, false, 0, 0.5f));
    EXPECT_TRUE(rendertest::HasAlpha(t.Calls("fill_path")[0], 1));

    // Without a group the children inherit the opacity.
    RenderDoc plain("/G0 gs /Fm0 Do", resources, {Form("")});
    t = Trace(plain.Render());
    EXPECT_EQ(t.Count("begin_group"), 0);
    EXPECT_TRUE(rendertest::HasAlpha(t.Calls("fill_path")[0], 0.5f));

    // A child's own ExtGState wins over what it inherits.
    RenderDoc own("/G0 gs /Fm0 Do", resources,
                  {Stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /ExtGState << /H << /ca 0.25 >> >> >>",
                          "/H gs 10 10 50 50 re f")});
    t = Trace(own.Render());
    EXPECT_TRUE(rendertest::HasAlpha(t.Calls("fill_path")[0], 0.25f));
}

TEST(PdfRenderTransparencyTest, TransferFunctionsDrawInAnIsolatedGroup)
{
    // A name: a group, but no tables.
    RenderDoc identity("/G0 gs 10 10 50 50 re f", ExtGState("/TR /Identity /ca 0.5"));
    Trace t(identity.Render());
    EXPECT_EQ(t.Names(), (std::vector<std::string>{"begin_group", "fill_path", "end_group"})) << t.Text();
    EXPECT_TRUE(rendertest::IsGroup(t.Calls("begin_group")[0], true, false, 0, 1));
    EXPECT_TRUE(rendertest::HasAlpha(t.Calls("fill_path")[0], 0.5f));

    // A function: its tables are applied to the group before it ends.
    RenderDoc inverted("/G0 gs 10 10 50 50 re f",
                       ExtGState("/TR << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>"));
    t = Trace(inverted.Render());
    EXPECT_EQ(t.Names(), (std::vector<std::string>{"begin_group", "fill_path", "apply_transfer", "end_group"}))
        << t.Text();

    // Any other name is no transfer function at all.
    RenderDoc other("/G0 gs 10 10 50 50 re f", ExtGState("/TR /Default"));
    EXPECT_EQ(Trace(other.Render()).Names(), (std::vector<std::string>{"fill_path"}));
}

// A soft mask whose content (object 5) is a form of BBox 0 0 50 50.
std::vector<std::string> MaskForm(const std::string& content = "0 0 50 50 re f", const std::string& resources = "<< >>")
{
    return {Stream("/Type /XObject /Subtype /Form /BBox [0 0 50 50] /Group << /S /Transparency /CS /DeviceGray >>"
                   " /Resources " + resources,
                   content)};
}

TEST(PdfRenderTransparencyTest, SoftMasksCoverTheirBounds)
{
    const std::vector<int> red{255, 0, 0};
    const std::vector<int> white{255, 255, 255};
    // A red square (page 10..110) under a mask whose content is a black square (page 0..50).
    // Device (80, 120) is page (80, 80), outside the mask's BBox; device (30, 170) is page
    // (30, 30), inside it.
    const std::string square = "/G0 gs 1 0 0 rg 10 10 100 100 re f";

    // A luminosity mask covers the whole device: outside its BBox the backdrop (white: show)
    // decides, inside the black content hides. The content is cut to the BBox.
    RenderDoc luminosity(square, ExtGState("/SMask << /S /Luminosity /G 5 0 R /BC [1] >>"), MaskForm());
    Trace t(luminosity.Render());
    EXPECT_EQ(t.Names(), (std::vector<std::string>{"begin_mask", "clip_rect", "fill_path", "pop_clip", "end_mask",
                                                   "fill_path", "pop_clip"}))
        << t.Text();
    EXPECT_EQ(t.Calls("begin_mask")[0], "begin_mask lum=1");
    EXPECT_EQ(luminosity.Pixel(80, 120), red);
    EXPECT_EQ(luminosity.Pixel(30, 170), white);

    // An alpha mask covers only its BBox: the content shows the square inside, nothing outside.
    RenderDoc alpha(square, ExtGState("/SMask << /S /Alpha /G 5 0 R >>"), MaskForm());
    t = Trace(alpha.Render());
    EXPECT_EQ(t.Calls("begin_mask")[0], "begin_mask lum=0");
    EXPECT_EQ(alpha.Pixel(80, 120), white);
    EXPECT_EQ(alpha.Pixel(30, 170), red);

    // A mask's transfer function maps the mask values: inverted, the alpha mask shows the
    // square outside the content only.
    RenderDoc inverted(square,
                       ExtGState("/SMask << /S /Alpha /G 5 0 R /TR << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0]"
                                 " /N 1 >> >>"),
                       MaskForm());
    t = Trace(inverted.Render());
    EXPECT_EQ(t.Names(), (std::vector<std::string>{"begin_mask", "clip_rect", "fill_path", "pop_clip",
                                                   "apply_transfer", "end_mask", "fill_path", "pop_clip"}))
        << t.Text();
    EXPECT_EQ(inverted.Pixel(30, 170), white);

    // Without G there is no mask; /None takes a mask away.
    RenderDoc noG(square, ExtGState("/SMask << /S /Alpha >>"));
    EXPECT_EQ(Trace(noG.Render()).Names(), (std::vector<std::string>{"fill_path"}));
    RenderDoc none("/G0 gs /G1 gs 10 10 100 100 re f",
                   "<< /ExtGState << /G0 << /SMask << /S /Alpha /G 5 0 R >> >> /G1 << /SMask /None >> >> >>",
                   MaskForm());
    EXPECT_EQ(Trace(none.Render()).Names(), (std::vector<std::string>{"fill_path"}));
}

// A tiling pattern (object 5) of cells 100 x 100 with one square.
std::string Pattern(const std::string& entries, const std::string& content = "0 0 50 50 re f",
                    const std::string& resources = "<< >>")
{
    return Stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 100 100] /Resources " + resources + " " +
                      entries,
                  content);
}

const char* const kPatternResources = "<< /Pattern << /P0 5 0 R >> >>";

TEST(PdfRenderTransparencyTest, TilingPatternsPaintCellsOrTiles)
{
    struct Case {
        const char* shape;
        const char* entries;
        int fills, tiles;
    } const cases[] = {
        {"10 10 50 50 re", "/XStep 100 /YStep 100", 1, 0},      // inside one cell
        {"80 80 40 40 re", "/XStep 100 /YStep 100", 4, 0},      // across the corner of four cells
        {"0 0 200 200 re", "/XStep 100 /YStep 100", 1, 1},      // more than a step: the device repeats
        {"80 80 40 40 re", "/XStep -100 /YStep 100", 4, 0},     // steps may be negative
        {"10 10 50 50 re", "/XStep 0 /YStep 100", 0, 0},        // no step: nothing
        {"10 10 50 50 re", "/YStep 100", 0, 0},
        {"10 10 50 50 re", "/XStep 100 /YStep 100 /Matrix [0 0 0 0 0 0]", 0, 0}, // singular
    };
    for (const Case& c : cases) {
        RenderDoc doc(std::string("/Pattern cs /P0 scn ") + c.shape + " f", kPatternResources, {Pattern(c.entries)});
        ASSERT_NE(doc.Page(), nullptr) << c.shape << c.entries;
        const Trace t(doc.Render());
        EXPECT_EQ(t.Count("fill_path"), c.fills) << c.shape << c.entries << "\n" << t.Text();
        EXPECT_EQ(t.Count("begin_tile"), c.tiles) << c.shape << c.entries;
        // The pattern is clipped to the shape, and everything opened is closed.
        EXPECT_EQ(t.Count("clip_path"), 1) << c.shape << c.entries;
        EXPECT_EQ(t.Lines().back(), t.Calls("pop_clip").empty() ? "" : t.Calls("pop_clip").back());
    }
}

TEST(PdfRenderTransparencyTest, UncolouredPatternsPaintInTheColourGiven)
{
    RenderDoc doc("/Pattern cs 0.25 /P0 scn 10 10 50 50 re f", kPatternResources,
                  {Pattern("/XStep 100 /YStep 100 /PaintType 2", "0 0 50 50 re f")});
    const Trace t(doc.Render());
    ASSERT_EQ(t.Count("fill_path"), 1) << t.Text();
    EXPECT_TRUE(rendertest::HasColor(t.Calls("fill_path")[0], "DeviceGray", {0.25f})) << t.Text();
}

TEST(PdfRenderTransparencyTest, SelfReferencingPatternsAndMasksTerminate)
{
    // The pattern's cell paints with the pattern itself.
    RenderDoc pattern("/Pattern cs /P0 scn 80 80 40 40 re f", kPatternResources,
                      {Pattern("/XStep 100 /YStep 100", "/Pattern cs /P0 scn 0 0 50 50 re f", kPatternResources)});
    Trace t(pattern.Render());
    EXPECT_EQ(t.Count("fill_path"), 0);
    EXPECT_LE(t.Count("clip_path"), 5);

    // The mask's content is masked by the mask itself.
    const char* const gs = "<< /ExtGState << /G0 << /SMask << /S /Luminosity /G 5 0 R >> >> >> >>";
    RenderDoc mask("/G0 gs 10 10 100 100 re f", gs, MaskForm("/G0 gs 0 0 50 50 re f", gs));
    t = Trace(mask.Render());
    EXPECT_EQ(t.Count("begin_mask"), 1) << t.Text();
    EXPECT_EQ(t.Count("fill_path"), 2);
}

TEST(PdfRenderTransparencyTest, DeepNestingStopsAtTheWalkLimit)
{
    // Forms as deep as the parser reads them are drawn whole.
    const int forms = static_cast<int>(folvane::PdfObjectRenderer::kMaxWalkDepth);
    std::vector<std::string> chain;
    for (int i = 0; i < forms; ++i) {
        const bool last = i == forms - 1;
        const std::string res = last ? "<< >>" : "<< /XObject << /X " + std::to_string(6 + i) + " 0 R >> >>";
        chain.push_back(Stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources " + res,
                               last ? "0 0 10 10 re f" : "/X Do"));
    }
    RenderDoc nested("/X Do", "<< /XObject << /X 5 0 R >> >>", chain);
    ASSERT_NE(nested.Page(), nullptr);
    EXPECT_EQ(Trace(nested.Render()).Count("fill_path"), 1);

    // Patterns are read while drawing: a chain of distinct patterns, each painting with the
    // next, ends at the limit.
    const int patterns = 100;
    chain.clear();
    for (int i = 0; i < patterns; ++i) {
        const bool last = i == patterns - 1;
        const std::string res = last ? "<< >>" : "<< /Pattern << /P0 " + std::to_string(6 + i) + " 0 R >> >>";
        chain.push_back(Pattern("/XStep 100 /YStep 100", last ? "0 0 50 50 re f" : "/Pattern cs /P0 scn 0 0 50 50 re f",
                                res));
    }
    RenderDoc deep("/Pattern cs /P0 scn 10 10 50 50 re f", kPatternResources, chain);
    ASSERT_NE(deep.Page(), nullptr);
    const Trace t(deep.Render());
    EXPECT_EQ(t.Count("fill_path"), 0);
    EXPECT_LE(t.Count("clip_path"), forms + 1);
}

} // namespace
