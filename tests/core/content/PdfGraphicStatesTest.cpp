/*
 * Checks the parts of a graphics state: general, clip, colour, text and stroke. Each part keeps
 * its values in a record that copies share until one of them is changed, and many tests compare
 * the addresses from GetData to see whether a record was shared, changed in place or copied. The
 * rest covers what the parts answer: defaults without a record, conversion of colours to RGB, the
 * meaning of text render modes, the list of ExtGState entries, and the deep copies of clip paths
 * and text clips.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PdfPageTestSupport.h"
#include "content/PdfGraphicStates.h"
#include "content/PdfTextObject.h"
#include "fz/FzPath.h"

using namespace folvane;
using pagetest::Parse;

namespace {

// Closes after three corners, so the bounds span 0..size on both axes, which is what the tests
// measure. The caller passes the new path on to AddPath and does not drop it.
fz_path* NewSquarePath(fz_context* ctx, float size)
{
    fz_path* path = FzPath::New(ctx);
    FzPath::MoveTo(ctx, path, 0, 0);
    FzPath::LineTo(ctx, path, size, 0);
    FzPath::LineTo(ctx, path, size, size);
    FzPath::ClosePath(ctx, path);
    return path;
}

// No stroke state is passed, so the result is the bare outline without any line width, and the
// default matrix leaves it unscaled.
PdfRect PathBounds(fz_context* ctx, const fz_path* path)
{
    return FzPath::Bound(ctx, path, nullptr, PdfMatrix());
}

// The getters answer even though nothing has been set. Colours are the exception to usable
// defaults: they give null until SetDefaultColors or a setter runs, so callers have to check the
// pointer.
TEST(PdfGraphicStates, FreshStateAnswersPdfDefaults)
{
    TestLibDoc t;
    PdfGraphicStates s(t.ctx());
    EXPECT_EQ(s.GetStrokeState().GetLineWidth(), 1.0f);
    EXPECT_EQ(s.GetStrokeState().GetMiterLimit(), 10.0f);
    EXPECT_EQ(s.GetStrokeState().GetLineCap(), 0);
    EXPECT_EQ(s.GetStrokeState().GetLineJoin(), 0);
    EXPECT_EQ(s.GetStrokeState().GetDashArray(), nullptr);
    EXPECT_EQ(s.GetStrokeState().GetDashPhase(), 0.0f);
    EXPECT_EQ(s.GetTextState().GetFontSize(), 1.0f);
    EXPECT_EQ(s.GetTextState().GetHorizontalScale(), 1.0f);
    EXPECT_EQ(s.GetTextState().GetRenderMode(), 0);
    EXPECT_TRUE(s.GetTextState().GetTextMatrix().IsIdentity());
    EXPECT_FALSE(s.GetTextState().GetFont().IsLoaded());
    EXPECT_EQ(s.GetGeneralState().GetFlatness(), 1.0f);
    EXPECT_EQ(s.GetGeneralState().GetRenderingIntent(), "");
    EXPECT_EQ(s.GetGeneralState().GetExtGStates(), nullptr);
    EXPECT_EQ(s.GetColorState().GetFillColorSpace(), nullptr);
    EXPECT_EQ(s.GetColorState().GetStrokeColorSpace(), nullptr);
    EXPECT_EQ(s.GetColorState().GetFillColor(), nullptr);
    EXPECT_EQ(s.GetColorState().GetFillPatternName(), nullptr);
    EXPECT_FALSE(s.GetClipPath().HasPaths());
    EXPECT_FALSE(s.GetClipPath().HasTextClips());
    EXPECT_EQ(s.GetClipPath().GetPaths(), nullptr);
}

// Each part: a setter on one of two states that share the record leaves the other unchanged,
// and afterwards each holds its own record.
TEST(PdfGraphicStates, EveryPartCopiesOnWrite)
{
    TestLibDoc t;
    // `record` returns the address of the part's shared data, and `isChanged` looks for the one
    // value that `set` writes. Together they tell a copied record from one that was changed for
    // both states.
    struct Case {
        const char* part;
        std::function<void(PdfGraphicStates&)> set;
        std::function<const void*(const PdfGraphicStates&)> record;
        std::function<bool(const PdfGraphicStates&)> isChanged;
    };
    const float red[3] = {1, 0, 0};
    // The new values differ from those given to both states beforehand, for instance flatness 5
    // against 2. The clip case adds a second path, so a size of 2 marks the change.
    const std::vector<Case> cases = {
        {"general", [](PdfGraphicStates& s) { s.GetGeneralState().SetFlatness(5); },
         [](const PdfGraphicStates& s) -> const void* { return s.GetGeneralState().GetData(); },
         [](const PdfGraphicStates& s) { return s.GetGeneralState().GetFlatness() == 5; }},
        {"clip", [&](PdfGraphicStates& s) { s.GetClipPath().AddPath(NewSquarePath(t.ctx(), 3), 1); },
         [](const PdfGraphicStates& s) -> const void* { return s.GetClipPath().GetData(); },
         [](const PdfGraphicStates& s) { return s.GetClipPath().GetPaths()->size() == 2; }},
        {"colour", [&](PdfGraphicStates& s) { s.GetColorState().SetColor("DeviceRGB", red, 3, false); },
         [](const PdfGraphicStates& s) -> const void* { return s.GetColorState().GetData(); },
         [](const PdfGraphicStates& s) { return std::string(s.GetColorState().GetFillColorSpace()) == "DeviceRGB"; }},
        {"text", [](PdfGraphicStates& s) { s.GetTextState().SetFontSize(12); },
         [](const PdfGraphicStates& s) -> const void* { return s.GetTextState().GetData(); },
         [](const PdfGraphicStates& s) { return s.GetTextState().GetFontSize() == 12; }},
        {"stroke", [](PdfGraphicStates& s) { s.GetStrokeState().SetLineWidth(3); },
         [](const PdfGraphicStates& s) -> const void* { return s.GetStrokeState().GetData(); },
         [](const PdfGraphicStates& s) { return s.GetStrokeState().GetLineWidth() == 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        PdfGraphicStates a(t.ctx());
        // Give every part a record first, so that the two states share one.
        a.GetGeneralState().SetFlatness(2);
        a.GetClipPath().AddPath(NewSquarePath(t.ctx(), 1), 0);
        a.GetColorState().SetDefaultColors();
        a.GetTextState().SetFontSize(2);
        a.GetStrokeState().SetLineWidth(2);

        PdfGraphicStates b(a);
        // Sharing has to be shown before the setter runs; otherwise different addresses at the end
        // would say nothing about copying on write.
        ASSERT_EQ(c.record(a), c.record(b));
        c.set(b);
        EXPECT_TRUE(c.isChanged(b));
        EXPECT_FALSE(c.isChanged(a));
        EXPECT_NE(c.record(a), c.record(b));
    }
}

TEST(PdfGraphicStates, ExclusiveRecordIsChangedInPlaceAndAssignmentShares)
{
    TestLibDoc t;
    PdfGraphicStates a(t.ctx());
    a.GetStrokeState().SetLineWidth(2);
    // Nobody else holds this record, so the next setter may change it directly. The address
    // staying the same shows that no needless copy is made.
    const void* record = a.GetStrokeState().GetData();
    a.GetStrokeState().SetLineCap(1);
    EXPECT_EQ(a.GetStrokeState().GetData(), record);

    PdfGraphicStates b(t.ctx());
    b = a;
    EXPECT_EQ(b.GetStrokeState().GetData(), record);
    // Assigning a state to itself must not let go of the record before taking it again. The line
    // cap set through `a` has to be readable afterwards.
    b = b;
    EXPECT_EQ(b.GetStrokeState().GetLineCap(), 1);
    EXPECT_EQ(b.GetContext(), t.ctx());
}

TEST(PdfColorState, ComponentsAndPatternNamesFollowTheSetters)
{
    PdfColorState c;
    const float gray[1] = {0.5f};
    // The space is set first and the components follow with the pattern name, the order in which a
    // content stream gives them. The final true selects the stroke side throughout.
    c.SetColor("Pattern", nullptr, 0, true);
    c.SetComponents(gray, 1, "P1", true);
    EXPECT_STREQ(c.GetStrokeColorSpace(), "Pattern");
    EXPECT_STREQ(c.GetStrokePatternName(), "P1");
    ASSERT_EQ(c.GetStrokeColor()->size(), 1u);

    // Choosing another space drops the old pattern name, so a plain grey is not later taken for
    // the pattern P1.
    c.SetColor("DeviceGray", gray, 1, true);
    EXPECT_STREQ(c.GetStrokePatternName(), "");
    // The fill side is untouched by stroke setters.
    EXPECT_STREQ(c.GetFillColorSpace(), "");

    c.SetDefaultColors();
    EXPECT_STREQ(c.GetFillColorSpace(), "DeviceGray");
    EXPECT_STREQ(c.GetStrokeColorSpace(), "DeviceGray");
    EXPECT_EQ(*c.GetFillColor(), std::vector<float>{0.0f});
    EXPECT_EQ(*c.GetStrokeColor(), std::vector<float>{0.0f});
}

TEST(PdfColorState, RgbConversionUsesTheLibraryOrWritesNothing)
{
    TestLibDoc t;
    auto form = pagetest::NewForm(t);
    // These names mean something only to this holder, which is why the cases say whether it is
    // passed along.
    form->AddResource("ColorSpace", "CS0", Parse(t, "/DeviceCMYK"));
    form->AddResource("ColorSpace", "Pal", Parse(t, "[/Indexed /DeviceRGB 2 <ff000000ff000000ff>]"));

    struct Case {
        const char* space;
        std::vector<float> components;
        bool withHolder;
        bool converts;
        float r, g, b;
    };
    const std::vector<Case> cases = {
        {"DeviceCMYK", {0, 0, 0, 1}, false, true, 0, 0, 0},
        {"DeviceRGB", {1, 0.5f, 0}, false, true, 1, 0.5f, 0},
        {"DeviceGray", {1}, false, true, 1, 1, 1},
        {"DeviceRGB", {1, 0.5f}, false, false, 0, 0, 0},   // too few components
        {"CS0", {0, 0, 0, 1}, true, true, 0, 0, 0},        // a ColorSpace resource
        {"CS0", {0, 0, 0, 1}, false, false, 0, 0, 0},      // named space without a holder
        // A palette index picks its entry; one past the palette takes the last.
        {"Pal", {0}, true, true, 1, 0, 0},
        {"Pal", {1}, true, true, 0, 1, 0},
        {"Pal", {2}, true, true, 0, 0, 1},
        {"Pal", {9}, true, true, 0, 0, 1},
        {"Missing", {0.5f}, true, false, 0, 0, 0},
        {"", {0.5f}, true, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        PdfColorState state(t.ctx());
        state.SetColor(c.space, c.components.data(), static_cast<int>(c.components.size()), false);
        // Colour components lie in 0..1, so -1 shows that an output was left alone. Starting from
        // 0 would make a failed conversion look like black.
        float r = -1, g = -1, b = -1;
        state.GetFillColorRGB(c.withHolder ? form.get() : nullptr, &r, &g, &b);
        if (c.converts) {
            EXPECT_NEAR(r, c.r, 0.02);
            EXPECT_NEAR(g, c.g, 0.02);
            EXPECT_NEAR(b, c.b, 0.02);
        } else {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(g, -1);
            EXPECT_EQ(b, -1);
        }
    }

    // Sides are independent, and a state without a record converts nothing.
    PdfColorState stroke(t.ctx());
    const float blue[3] = {0, 0, 1};
    // Only the stroke side gets a colour. The fill query must leave r at -1 and not fall back to
    // the blue of the other side.
    stroke.SetColor("DeviceRGB", blue, 3, true);
    float r = -1, g = -1, b = -1;
    stroke.GetFillColorRGB(nullptr, &r, &g, &b);
    EXPECT_EQ(r, -1);
    stroke.GetStrokeColorRGB(nullptr, &r, &g, &b);
    EXPECT_NEAR(b, 1, 0.001);
    PdfColorState none(t.ctx());
    r = -1;
    none.GetStrokeColorRGB(nullptr, &r, &g, &b);
    EXPECT_EQ(r, -1);
}

TEST(PdfTextState, RenderModeQueries)
{
    TestLibDoc t;
    PdfFont trueType(FzFont(pagetest::Add(t, "<</Type/Font/Subtype/TrueType/BaseFont/Arial>>"), FzObject(), "F1"));
    PdfFont type3(FzFont(pagetest::Add(t, "<</Type/Font/Subtype/Type3/FontBBox[0 0 1000 1000]"
                                          "/FontMatrix[0.001 0 0 0.001 0 0]/CharProcs<<>>/Encoding<</Differences[]>>"
                                          "/FirstChar 0/LastChar 0/Widths[0]>>"),
                         FzObject(), "T3"));
    // A state without a loaded font answers false to the queries, so a font that failed to load
    // would upset the table below for the wrong reason.
    ASSERT_TRUE(trueType.IsLoaded());
    ASSERT_EQ(type3.GetFontType(), 3);

    struct Case {
        int mode;
        bool filled, stroked, clips;
    };
    // Modes 4 to 7 repeat the fill and stroke of 0 to 3 and add the clip: 6 is 2 plus clipping.
    // Values outside 0..7 do nothing.
    const Case cases[] = {
        {0, true, false, false}, {1, false, true, false}, {2, true, true, false}, {3, false, false, false},
        {4, true, false, true},  {5, false, true, true},  {6, true, true, true},  {7, false, false, true},
        {8, false, false, false}, {-1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        PdfTextState s;
        s.SetFont(trueType);
        s.SetRenderMode(c.mode);
        EXPECT_EQ(s.IsFilled(), c.filled);
        EXPECT_EQ(s.IsStroked(), c.stroked);
        EXPECT_EQ(s.AddsToClip(), c.clips);
        // Type 3 glyphs are painted by their own content streams, so the render mode has no say
        // and each query is false whatever the mode.
        s.SetFont(type3);
        EXPECT_FALSE(s.IsFilled());
        EXPECT_FALSE(s.IsStroked());
        EXPECT_FALSE(s.AddsToClip());
    }
    // The default mode is 0, which would fill, yet the answer is false because there is no font to
    // draw with.
    PdfTextState none;
    EXPECT_FALSE(none.IsFilled());
    EXPECT_FALSE(none.IsVertical());
}

TEST(PdfTextState, CopyKeepsTheFontAndTheMatrix)
{
    TestLibDoc t;
    PdfFont font(FzFont(pagetest::Add(t, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>"), FzObject(), "F1"));
    PdfTextState a;
    a.SetFont(font);
    a.SetTextMatrix(2, 0, 0, 2, 10, 20);
    PdfTextState b(a);
    // Setting the size gives `b` its own record. That copy has to bring along the font and the
    // matrix set on `a`, while `a` keeps its default size of 1.
    b.SetFontSize(9);
    EXPECT_TRUE(PdfFont::IsSameFont(b.GetFont(), font));
    EXPECT_EQ(b.GetTextMatrix().e, 10);
    EXPECT_EQ(a.GetFontSize(), 1.0f);
}

TEST(PdfGeneralState, ExtGStateListKeepsLatestApplicationOnce)
{
    PdfMatrix identity;
    PdfMatrix moved{1, 0, 0, 1, 5, 0};
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, PdfMatrix>> added;
        std::vector<std::pair<std::string, PdfMatrix>> expected;
    };
    // An entry is the same only if both name and matrix match. Adding it again moves it to the
    // end, since a later entry overrides earlier ones: A B A becomes B A. With a moved first A,
    // both stay and the order is kept.
    const std::vector<Case> cases = {
        {"same twice", {{"A", identity}, {"A", identity}}, {{"A", identity}}},
        {"A B A", {{"A", identity}, {"B", identity}, {"A", identity}}, {{"B", identity}, {"A", identity}}},
        {"other matrix", {{"A", identity}, {"A", moved}}, {{"A", identity}, {"A", moved}}},
        {"A(moved) B A", {{"A", moved}, {"B", identity}, {"A", identity}},
         {{"A", moved}, {"B", identity}, {"A", identity}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PdfGeneralState s;
        for (const auto& a : c.added)
            s.AddExtGState(a.first, a.second);
        const std::vector<PdfExtGStateRef>* list = s.GetExtGStates();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->size(), c.expected.size());
        for (size_t i = 0; i < list->size(); ++i) {
            EXPECT_EQ((*list)[i].name, c.expected[i].first);
            // Comparing `e` is enough, because the two matrices used here differ in nothing else.
            EXPECT_EQ((*list)[i].matrix.e, c.expected[i].second.e);
        }
    }

    // Repeating the last entry copies nothing, even when the record is shared.
    PdfGeneralState a;
    a.AddExtGState("A", identity);
    PdfGeneralState b(a);
    b.AddExtGState("A", identity);
    EXPECT_EQ(a.GetData(), b.GetData());
    // A new name does change the list, so `b` now gets its own record and the list of `a` stays at
    // one entry.
    b.AddExtGState("B", identity);
    EXPECT_NE(a.GetData(), b.GetData());
    EXPECT_EQ(a.GetExtGStates()->size(), 1u);
}

TEST(PdfClipPath, CopiesClonePathsAndTextClips)
{
    TestLibDoc t;
    auto form = pagetest::NewForm(t);
    PdfClipPath a(t.ctx());
    a.AddPath(NewSquarePath(t.ctx(), 10), 1);
    // The null entry checks that gaps in the list are passed over; just one text clip is counted
    // further down.
    std::vector<PdfTextObject*> texts = {new PdfTextObject(form.get()), nullptr};
    texts[0]->GetTextState().SetFontSize(7);
    // Takes over the text objects and sets the entries to null, so the test must not delete them
    // or use them through this list again.
    a.AddTextClips(&texts);
    EXPECT_EQ(texts[0], nullptr);
    ASSERT_TRUE(a.HasTextClips());
    a.AddTextClips(nullptr);

    PdfClipPath b(a);
    // The transform is the write that separates the two records. The paths are raw pointers, so
    // copying them without cloning would scale the path of `a` as well; instead its bounds stay at
    // 10 while those of `b` become 20.
    b.Transform(PdfMatrix{2, 0, 0, 2, 0, 0});
    ASSERT_NE(a.GetData(), b.GetData());
    const fz_path* pathA = (*a.GetPaths())[0].path;
    const fz_path* pathB = (*b.GetPaths())[0].path;
    EXPECT_NE(pathA, pathB);
    EXPECT_EQ(PathBounds(t.ctx(), pathA).x1, 10);
    EXPECT_EQ(PathBounds(t.ctx(), pathB).x1, 20);
    EXPECT_EQ((*b.GetPaths())[0].fillRule, 1);
    ASSERT_EQ(b.GetTextClips()->size(), 1u);
    // The text clips are cloned too, so each record has its own object, and the font size of 7
    // shows that the clone keeps its state.
    EXPECT_NE((*a.GetTextClips())[0], (*b.GetTextClips())[0]);
    EXPECT_EQ((*b.GetTextClips())[0]->GetTextState().GetFontSize(), 7);
}

} // namespace
