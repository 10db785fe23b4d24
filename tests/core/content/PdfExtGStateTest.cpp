/*
 * Checks how an ExtGState dictionary changes the current graphics state and which applications are
 * remembered for writing. Entries such as line width, dash and font are applied at once, while
 * others, such as ca, are kept as a reference by name and matrix. The later tests check that a
 * reference disappears once newer ones set all its entries again, which keeps the list short on
 * pages with very many states. Two smaller tests cover state copies that share data until one is
 * changed, and the transparency group flags of pages and forms.
 */
#include <gtest/gtest.h>

#include "PdfContentParserTestSupport.h"
#include "PdfPageTestSupport.h"
#include "content/PdfAllStates.h"
#include "content/PdfForm.h"

using namespace folvane;

TEST(PdfExtGStateTest, ApplyTable)
{
    TestLibDoc t;
    PdfAllStates s(t.ctx());

    // LW is applied directly and leaves nothing to refer to later, so no reference is recorded for
    // GS0.
    ApplyExtGState(s, t.Get(), pagetest::Parse(t, "<< /Type /ExtGState /LW 2 >>"), FzObject(), "GS0");
    EXPECT_EQ(s.GetStrokeState().GetLineWidth(), 2.0f);
    EXPECT_EQ(s.GetGeneralState().GetExtGStates(), nullptr);

    // The CTM in force at the time of the call is stored with the reference, so it has to be set
    // before GS1 is applied; its scale of 2 is checked below.
    s.ctm = PdfMatrix{2, 0, 0, 2, 0, 0};
    const FzObject ca = pagetest::Parse(t, "<< /ca 0.5 /LC 1 /LJ 2 /ML 3 >>");
    ApplyExtGState(s, t.Get(), ca, FzObject(), "GS1");
    // Applying the same state twice must leave a single reference, since the second call sets
    // again all that the first one did.
    ApplyExtGState(s, t.Get(), ca, FzObject(), "GS1");
    const auto* refs = s.GetGeneralState().GetExtGStates();
    ASSERT_TRUE(refs);
    ASSERT_EQ(refs->size(), 1u);
    EXPECT_EQ((*refs)[0].name, "GS1");
    EXPECT_EQ((*refs)[0].matrix.a, 2.0f);
    EXPECT_EQ(s.GetStrokeState().GetLineCap(), 1);
    EXPECT_EQ(s.GetStrokeState().GetLineJoin(), 2);
    EXPECT_EQ(s.GetStrokeState().GetMiterLimit(), 3.0f);

    // The well-formed case: an array holding the dash lengths, followed by the phase.
    ApplyExtGState(s, t.Get(), pagetest::Parse(t, "<< /D [[3 2] 1] >>"), FzObject(), "D");
    EXPECT_EQ(*s.GetStrokeState().GetDashArray(), (std::vector<float>{3, 2}));
    EXPECT_EQ(s.GetStrokeState().GetDashPhase(), 1.0f);
    // The first element is a number where the dash array is expected. That gives an empty array,
    // while the second element is still taken as the phase, here 2.
    ApplyExtGState(s, t.Get(), pagetest::Parse(t, "<< /D [3 2] >>"), FzObject(), "D");
    EXPECT_TRUE(s.GetStrokeState().GetDashArray()->empty());
    EXPECT_EQ(s.GetStrokeState().GetDashPhase(), 2.0f);
    // With three elements D is ignored as a whole: the phase stays 2 from the call before and does
    // not become 1. A null LW likewise leaves the width at 2.
    ApplyExtGState(s, t.Get(), pagetest::Parse(t, "<< /D [[5] 1 2] /LW null >>"), FzObject(), "D");
    EXPECT_TRUE(s.GetStrokeState().GetDashArray()->empty());
    EXPECT_EQ(s.GetStrokeState().GetDashPhase(), 2.0f);
    EXPECT_EQ(s.GetStrokeState().GetLineWidth(), 2.0f);

    // A font that does not load changes neither font nor size; later entries still apply.
    ApplyExtGState(s, t.Get(), pagetest::Parse(t, "<< /Font [42 12] /LW 5 >>"), FzObject(), "F");
    EXPECT_FALSE(s.GetTextState().GetFont().IsLoaded());
    EXPECT_EQ(s.GetTextState().GetFontSize(), 1.0f);
    EXPECT_EQ(s.GetStrokeState().GetLineWidth(), 5.0f);
    // Here the font is a dictionary and loads, so the size of 12 takes effect together with it.
    ApplyExtGState(s, t.Get(), pagetest::Parse(t, "<< /Font [<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> 12] >>"),
                   FzObject(), "F");
    EXPECT_TRUE(s.GetTextState().GetFont().IsLoaded());
    EXPECT_EQ(s.GetTextState().GetFontSize(), 12.0f);
}

TEST(PdfExtGStateTest, CopiesShareParts)
{
    TestLibDoc t;
    PdfAllStates a(t.ctx());
    a.GetStrokeState().SetLineWidth(3);
    a.leading = 7;
    PdfAllStates b(a);
    // Equal pointers show that the copy shares the stroke data. The setter on b then has to split
    // it off first, or the width of a would change to 9 as well.
    EXPECT_EQ(b.GetStrokeState().GetData(), a.GetStrokeState().GetData());
    EXPECT_EQ(b.leading, 7.0f);
    b.GetStrokeState().SetLineWidth(9);
    EXPECT_EQ(a.GetStrokeState().GetLineWidth(), 3.0f);
    EXPECT_EQ(b.GetStrokeState().GetLineWidth(), 9.0f);
}

TEST(PdfExtGStateTest, TransparencyGroupTable)
{
    TestLibDoc t;
    FzObject grouped = parsertest::AddPage(t, "");
    grouped.DictPut("Group", pagetest::Parse(t, "<< /S /Transparency /K true >>"));
    parsertest::ParsedPage g(grouped);
    EXPECT_TRUE(g.page.GetTransparencyGroup().isGroup);
    EXPECT_FALSE(g.page.GetTransparencyGroup().isolated);
    EXPECT_TRUE(g.page.GetTransparencyGroup().knockout);

    parsertest::ParsedPage plain(parsertest::AddPage(t, ""));
    EXPECT_FALSE(plain.page.GetTransparencyGroup().isGroup);
    // Without a Group entry a page counts as isolated, whereas the form below does not. The two
    // defaults differ, so one cannot stand in for the other.
    EXPECT_TRUE(plain.page.GetTransparencyGroup().isolated);

    PdfForm form(nullptr, pagetest::AddStream(t, "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] >>", ""));
    EXPECT_FALSE(form.GetTransparencyGroup().isGroup);
    EXPECT_FALSE(form.GetTransparencyGroup().isolated);
    EXPECT_FALSE(form.GetTransparencyGroup().knockout);
}

// An application whose entries later ones all set again is dropped: it has no effect left.
TEST(PdfExtGStateTest, OverriddenApplicationsAreDropped)
{
    TestLibDoc t;
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> applied; // name, dictionary
        std::vector<std::string> kept;
    };
    // Coverage adds up over later calls: B sets ca and C sets CA, so together they drop A, though
    // neither would alone. LW does not keep A alive because it was applied when read. PrivA and
    // PrivB share one mark, so the later replaces the earlier. In A B A the name moves to the end,
    // as the list follows the latest application.
    const std::vector<Case> cases = {
        {"same entry", {{"A", "<< /ca 0.5 >>"}, {"B", "<< /ca 0.7 >>"}}, {"B"}},
        {"other entry", {{"A", "<< /ca 0.5 >>"}, {"B", "<< /BM /Multiply >>"}}, {"A", "B"}},
        {"part set again", {{"A", "<< /ca 0.5 /CA 0.5 >>"}, {"B", "<< /ca 0.7 >>"}}, {"A", "B"}},
        {"set again by two", {{"A", "<< /ca 0.5 /CA 0.5 >>"}, {"B", "<< /ca 0.7 >>"}, {"C", "<< /CA 0.2 >>"}},
         {"B", "C"}},
        {"entries applied when read do not count", {{"A", "<< /ca 0.5 /LW 3 >>"}, {"B", "<< /ca 0.7 >>"}}, {"B"}},
        {"entries outside the standard are one", {{"A", "<< /PrivA 1 >>"}, {"B", "<< /PrivB 2 >>"}}, {"B"}},
        {"A B A", {{"A", "<< /ca 0.5 >>"}, {"B", "<< /SMask /None >>"}, {"A", "<< /ca 0.5 >>"}}, {"B", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PdfAllStates s(t.ctx());
        for (const auto& a : c.applied)
            ApplyExtGState(s, t.Get(), pagetest::Parse(t, a.second.c_str()), FzObject(), a.first);
        const auto* refs = s.GetGeneralState().GetExtGStates();
        ASSERT_TRUE(refs);
        std::vector<std::string> names;
        for (const PdfExtGStateRef& r : *refs)
            names.push_back(r.name);
        EXPECT_EQ(names, c.kept);
    }

    // Applications whose entries are not known stay, and cover nothing.
    PdfGeneralState g;
    // X is added without a key mask, so nothing can prove it covered and it stays. B covers A
    // through the shared ca bit, which leaves X and B.
    g.AddExtGState("X", PdfMatrix());
    g.AddExtGState("A", PdfMatrix(), PdfGeneralState::KeyBit("ca"));
    g.AddExtGState("B", PdfMatrix(), PdfGeneralState::KeyBit("ca"));
    ASSERT_EQ(g.GetExtGStates()->size(), 2u);
    EXPECT_EQ((*g.GetExtGStates())[0].name, "X");
}

// A page that applies thousands of distinct states, one for each path: each object keeps the
// state in force, not the list of all applied so far (which grew with the square of the count).
TEST(PdfExtGStateTest, ThousandsOfStatesStayFewPerObject)
{
    TestLibDoc t;
    constexpr int kStates = 8000;
    std::string resources = "<< /ExtGState <<";
    std::string content;
    for (int i = 0; i < kStates; ++i) {
        const std::string name = "G" + std::to_string(i);
        // 0.8 * i is computed in floating point before the division, so the values rise in steps
        // of 0.0001 and stay distinct in the six decimals of to_string. All the states set the
        // same two entries, so each one fully covers the one before.
        resources += " /" + name + " << /ca " + std::to_string(0.2 + 0.8 * i / kStates) + " /CA 1 >>";
        content += "/" + name + " gs " + std::to_string(i % 100) + " 0 1 1 re f\n";
    }
    resources += " >> >>";
    parsertest::ParsedPage parsed(parsertest::AddPage(t, content, resources.c_str()));
    ASSERT_TRUE(parsed.ok);
    ASSERT_EQ(parsed.page.GetObjectCount(), kStates);
    size_t held = 0;
    for (int i = 0; i < kStates; ++i) {
        const auto* refs = parsed.page.GetObject(i)->GetGeneralState().GetExtGStates();
        ASSERT_TRUE(refs);
        held += refs->size();
        // The last reference has to be the state applied just before this path, which ties each
        // object to its own gs.
        ASSERT_EQ(refs->back().name, "G" + std::to_string(i));
    }
    // One reference per object makes 8000 in total. If all earlier states were kept, the sum would
    // be 8000 * 8001 / 2, about 32 million.
    EXPECT_EQ(held, static_cast<size_t>(kStates));
}
