/*
 * Pins down, character for character and blanks included, the content-stream text that page
 * objects write. The fixture gives each test a new document and form; a test sets state on an
 * object held by that form and captures what a write call puts out through Written. WriteContent
 * joins the pieces in one order: marks open, q, the clip, the object's state and matrix, its body,
 * Q, marks close. Font names are looked up in the form, so a font has to be registered there to be
 * written under its name. The last test goes further and reads the stream that PdfContentWriter
 * stores in the form.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "PdfPageTestSupport.h"
#include "fz/FzPath.h"
#include "types/PdfStringMap.h"
#include "content/PdfContentWriter.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfTextObject.h"

using namespace folvane;
using pagetest::Add;
using pagetest::Parse;
using pagetest::TestObject;
using pagetest::Written;

namespace {

// SetUp runs before each test body, so each test has a form of its own and object ids start again
// at 1.
class PdfPageObjectTest : public ::testing::Test {
protected:
    void SetUp() override { form = pagetest::NewForm(t); }

    // A Helvetica font registered as /F1 in the form.
    PdfFont RegisterHelvetica()
    {
        // Helvetica is one of the standard PDF fonts, so the dictionary needs neither widths nor
        // an embedded font file.
        FzObject dict = Add(t, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>");
        form->AddFontResource("F1", dict);
        // The lookup goes by resource name, so the dictionary has to be registered under F1 first.
        return form->LoadFontResource("F1");
    }

    // Declared before the form on purpose of lifetime: members are destroyed in reverse order, so
    // the form goes while its document still exists.
    TestLibDoc t;
    std::unique_ptr<PdfForm> form;
};

TEST_F(PdfPageObjectTest, IdsComeFromTheHolderAndDefaultsWriteOnlyTheFrame)
{
    TestObject a(form.get());
    TestObject b(form.get());
    // Ids are counted by the holder: the first two objects made on a new form get 1 and 2.
    EXPECT_EQ(a.GetId(), 1);
    EXPECT_EQ(b.GetId(), 2);
    EXPECT_EQ(a.GetHolder(), form.get());
    EXPECT_FALSE(a.IsInEdit());
    EXPECT_TRUE(a.GetMatrix().IsIdentity());
    EXPECT_EQ(a.GetBBox().x1, 0);
    EXPECT_FALSE(a.IsForm());
    EXPECT_EQ(a.AsText(), nullptr);
    // With nothing set, the object writes no colour, stroke, clip or cm, just q and Q around the X
    // that TestObject writes as its body.
    EXPECT_EQ(Written([&](std::ostream& o) { a.WriteContent(o); }), "q  X Q\n");

    // An object without attributes still hands out a map, and a second request returns the same
    // one instead of a new map.
    PdfStringMap* attributes = a.GetAttributes();
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(a.GetAttributes(), attributes);
}

TEST_F(PdfPageObjectTest, ColoursAreWrittenWithTheirExactBlanks)
{
    // An empty pattern means that no pattern name is set. The stroke flag chooses both the colour
    // that is set and the one that is written.
    struct Case {
        const char* label;
        const char* space;
        std::vector<float> components;
        const char* pattern;
        bool stroke;
        const char* expected;
    };
    // A device space needs one operator after its components, lower case for fill and upper case
    // for stroke. A named space is selected with cs or CS first, then sc or SC follows with the
    // components, or scn or SCN as soon as a pattern name is there. Without a space nothing is
    // written, even though a component is given. The two blanks before rg, against one before RG,
    // are part of the expected text.
    const std::vector<Case> cases = {
        {"fill rgb", "DeviceRGB", {1, 0.5f, 0}, "", false, " 1.000000 0.500000 0.000000  rg "},
        {"stroke rgb", "DeviceRGB", {0, 0, 1}, "", true, " 0.000000 0.000000 1.000000 RG "},
        {"fill gray", "DeviceGray", {0.25f}, "", false, " 0.250000 g "},
        {"stroke gray", "DeviceGray", {1}, "", true, " 1.000000 G "},
        {"fill cmyk", "DeviceCMYK", {0, 0, 0, 1}, "", false, " 0.000000 0.000000 0.000000 1.000000 k "},
        {"stroke cmyk", "DeviceCMYK", {1, 0, 0, 0}, "", true, " 1.000000 0.000000 0.000000 0.000000 K "},
        {"named with components", "CS0", {0.5f}, "", false, "  /CS0 cs 0.500000  sc "},
        {"named stroke", "CS0", {0.5f, 1}, "", true, "  /CS0 CS 0.500000 1.000000  SC "},
        {"pattern", "Pattern", {}, "P1", false, "  /Pattern cs  /P1 scn "},
        {"uncoloured pattern", "CS1", {0.2f}, "P2", true, "  /CS1 CS 0.200000  /P2 SCN "},
        {"named, nothing more", "CS0", {}, "", false, "  /CS0 cs "},
        {"no space", "", {1}, "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TestObject o(form.get());
        o.GetColorState().SetColor(c.space, c.components.data(), static_cast<int>(c.components.size()), c.stroke);
        // SetColor takes no pattern name, so it follows in a second call. That call replaces the
        // components and does not add to them: the uncoloured pattern writes 0.200000 once.
        if (*c.pattern)
            o.GetColorState().SetComponents(c.components.data(), static_cast<int>(c.components.size()), c.pattern,
                                            c.stroke);
        EXPECT_EQ(Written([&](std::ostream& out) { o.WriteColor(out, c.stroke); }), c.expected);
    }

    // Stroke first, then fill.
    TestObject o(form.get());
    // Default colours that were set explicitly are written as black in gray for both kinds,
    // whereas an object whose colours were not touched writes none.
    o.GetColorState().SetDefaultColors();
    EXPECT_EQ(Written([&](std::ostream& out) { o.WriteColors(out); }), " 0.000000 G  0.000000 g ");
}

TEST_F(PdfPageObjectTest, StrokeStateWritesOnlyWhatDiffersFromTheDefaults)
{
    TestObject o(form.get());
    // Width 1 and miter limit 10 are the initial values of the PDF graphics state, so setting them
    // explicitly still writes nothing.
    o.GetStrokeState().SetLineWidth(1);
    o.GetStrokeState().SetMiterLimit(10);
    EXPECT_EQ(Written([&](std::ostream& out) { o.WriteStrokeState(out); }), "");

    o.GetStrokeState().SetLineWidth(2.5f);
    o.GetStrokeState().SetLineCap(1);
    o.GetStrokeState().SetLineJoin(2);
    o.GetStrokeState().SetMiterLimit(4);
    o.GetStrokeState().SetDash({3, 2}, 0);
    // Cap and join are written as integers, the other values with six decimals. The dash comes
    // last, as its array followed by the phase, here 0.
    EXPECT_EQ(Written([&](std::ostream& out) { o.WriteStrokeState(out); }),
              " 2.500000 w  1 J  2 j  4.000000 M  [  3.000000  2.000000  ] 0.000000 d ");
}

TEST_F(PdfPageObjectTest, ExtGStatesAreAppliedUnderTheirOwnMatrices)
{
    // An ExtGState is recorded with the matrix under which it applies, so the writer has to bring
    // the coordinate system to that matrix before each gs.
    const PdfMatrix identity;
    const PdfMatrix scaled{2, 0, 0, 2, 0, 0};
    const PdfMatrix moved{2, 0, 0, 2, 10, 0};

    TestObject o(form.get());
    o.GetGeneralState().AddExtGState("GS0", identity);
    o.GetGeneralState().AddExtGState("GS1", scaled);
    o.GetGeneralState().AddExtGState("GS2", moved);
    o.SetMatrix(PdfMatrix{2, 0, 0, 2, 10, 20});
    PdfMatrix m;
    // The first call leaves in m the matrix it has reached, and the second continues from there.
    // Starting again from the identity would apply the scaling twice.
    const std::string text = Written([&](std::ostream& out) {
        o.WriteExtGStates(out, &m);
        o.WriteObjectTransform(out, m);
    });
    // Each cm holds only the step from the matrix before it. From scaled to moved the x shift is
    // 5, since 5 * 2 = 10; from moved to the object's matrix the y shift is 10, since 10 * 2 = 20.
    // GS0 needs no cm because its matrix is the identity.
    EXPECT_EQ(text, " /GS0 gs "
                    " 2.000000 0.000000 0.000000 2.000000 0.000000 0.000000 cm  /GS1 gs "
                    " 1.000000 0.000000 0.000000 1.000000 5.000000 0.000000 cm  /GS2 gs "
                    " 1.000000 0.000000 0.000000 1.000000 0.000000 10.000000 cm ");
    // m is the matrix of the last ExtGState, GS2, and not yet that of the object.
    EXPECT_EQ(m.a, 2);
    EXPECT_EQ(m.e, 10);

    // Applying the same ExtGState twice in a row writes one gs.
    TestObject d(form.get());
    d.GetGeneralState().AddExtGState("A", identity);
    d.GetGeneralState().AddExtGState("A", identity);
    EXPECT_EQ(Written([&](std::ostream& out) { d.WriteExtGStates(out); }), " /A gs ");
}

TEST_F(PdfPageObjectTest, MarksOpenInOrderAndCloseOncePerMark)
{
    TestObject o(form.get());
    // Without marks there must be no EMC, because it would have no BMC or BDC to close.
    EXPECT_EQ(Written([&](std::ostream& out) { o.WriteEndMarks(out); }), "");
    // The three marks take the three written forms: a tag alone gives BMC, a property name gives
    // BDC with that name, and a dictionary is written inline before BDC.
    o.GetMarks().AddMark("Artifact", "", FzObject());
    o.GetMarks().AddMark("OC", "oc1", FzObject());
    o.GetMarks().AddMark("Span", "", Parse(t, "<</ActualText (x) /Lang (en)>>"));
    // The marks enclose the whole q and Q pair, and three opened marks are closed by three EMC.
    // The inline dictionary is printed in compact form, without the blanks it was parsed with.
    EXPECT_EQ(Written([&](std::ostream& out) { o.WriteContent(out); }),
              " /Artifact  BMC  /OC  /oc1 BDC  /Span <</ActualText(x)/Lang(en)>> BDC q  X Q\n EMC  EMC  EMC \n");
}

TEST_F(PdfPageObjectTest, AddingAMarkToSharedMarksLeavesTheOtherObjectAlone)
{
    TestObject a(form.get());
    a.GetMarks().AddMark("P", "", FzObject());
    TestObject b(form.get());
    b.SetMarks(a.GetMarks());
    // The premise of the test: both objects hold the same data. If they did not, the checks after
    // the change would hold without showing anything about sharing.
    ASSERT_EQ(a.GetMarks().GetData(), b.GetMarks().GetData());
    // Adding to shared marks has to give b data of its own first. That copy keeps the inherited P
    // at index 0 and gets Q behind it, while a still has its single mark.
    b.GetMarks().AddMark("Q", "", Parse(t, "<</K 1>>"));
    EXPECT_EQ(a.GetMarks().GetMarks()->size(), 1u);
    EXPECT_EQ(b.GetMarks().GetMarks()->size(), 2u);
    EXPECT_EQ((*b.GetMarks().GetMarks())[0].tag, "P");

    // Clone makes separate data at once, without waiting for a change. A reference count of 1
    // shows that the copy is its only holder, and the properties of Q come along.
    PdfContentMarks copy = PdfContentMarks::Clone(*b.GetMarks().GetData());
    EXPECT_NE(copy.GetData(), b.GetMarks().GetData());
    EXPECT_EQ(copy.GetData()->GetRefCount(), 1);
    EXPECT_EQ(pagetest::PrintOf((*copy.GetMarks())[1].properties), "<</K 1>>");
    EXPECT_FALSE(PdfContentMarks().HasMarks());
}

TEST_F(PdfPageObjectTest, ClipPathsAreWrittenInHolderSpaceBeforeTheObjectMatrix)
{
    TestObject o(form.get());
    fz_context* ctx = t.ctx();
    fz_path* path = FzPath::New(ctx);
    FzPath::MoveTo(ctx, path, 0, 0);
    FzPath::LineTo(ctx, path, 10, 0);
    FzPath::CurveTo(ctx, path, 10, 5, 5, 10, 0, 10);
    FzPath::ClosePath(ctx, path);
    // The second argument is the fill rule of the clip: 0 is written as W and 1 as W*. The n after
    // it ends the path without painting it.
    o.GetClipPath().AddPath(path, 0);
    // A rectangle as the content reader builds it; the library's own rectangle command is
    // spelled out the same way (FzPathTest).
    fz_path* rect = FzPath::New(ctx);
    FzPath::MoveTo(ctx, rect, 1, 2);
    FzPath::LineTo(ctx, rect, 3, 2);
    FzPath::LineTo(ctx, rect, 3, 4);
    FzPath::LineTo(ctx, rect, 1, 4);
    FzPath::ClosePath(ctx, rect);
    o.GetClipPath().AddPath(rect, 1);
    // The matrix shifts the object by 5, 5, but must not touch the clip coordinates.
    o.SetMatrix(PdfMatrix{1, 0, 0, 1, 5, 5});
    // The cm has to come after the clip paths. Written before them, it would move the clip point
    // 10, 0 to 15, 5. The empty BT and ET pair behind the paths belongs to the expected text as
    // well.
    EXPECT_EQ(Written([&](std::ostream& out) { o.WriteContent(out); }),
              "q 0.000000 0.000000 m 10.000000 0.000000 l "
              "10.000000 5.000000 5.000000 10.000000 0.000000 10.000000 c  h  W  n "
              "1.000000 2.000000 m 3.000000 2.000000 l 3.000000 4.000000 l 1.000000 4.000000 l  h  W*  n "
              " BT  ET "
              " 1.000000 0.000000 0.000000 1.000000 5.000000 5.000000 cm  X Q\n");
}

TEST_F(PdfPageObjectTest, NumbersUseSixDecimalsAndKeepNegativeZero)
{
    TestObject o(form.get());
    // The sign of -0.0f is kept in the output, and the rounding error of 0.1f disappears at six
    // decimals.
    o.SetMatrix(PdfMatrix{1, 0, 0, 1, -0.0f, 0.1f});
    EXPECT_EQ(Written([&](std::ostream& out) { o.WriteObjectTransform(out, PdfMatrix()); }),
              " 1.000000 0.000000 0.000000 1.000000 -0.000000 0.100000 cm ");
    std::ostringstream s;
    PdfContentFormat::WriteReal(s, -2.25);
    s << ' ';
    // This value needs the precision of a double; as a float it would come out as 123456792.
    PdfContentFormat::WriteReal(s, 123456789.0);
    s << ' ';
    // PDF has no notation for a number that is not a number, so zero is written in its place.
    PdfContentFormat::WriteReal(s, std::nan(""));
    s << ' ';
    PdfContentFormat::WriteInt(s, -7);
    EXPECT_EQ(s.str(), "-2.250000 123456789.000000 0.000000 -7");
}

TEST_F(PdfPageObjectTest, NamesAreEscapedWhereRegularNamesCannotHoldTheByte)
{
    // The name is a std::string so that a case can give its bytes with an explicit length.
    struct Case {
        std::string name;
        const char* expected;
    };
    // Blanks, delimiters, control characters and bytes above ASCII become # and two upper-case hex
    // digits. The # is escaped too, since a reader would otherwise take it and the digits after it
    // for an escape. Escaping goes byte by byte, so the two bytes C3 A9 give two escapes.
    const std::vector<Case> cases = {
        {"F1", "F1"},
        {"A B", "A#20B"},
        {"a#b", "a#23b"},
        {"x/y(z)", "x#2Fy#28z#29"},
        {"[<{%}>]", "#5B#3C#7B#25#7D#3E#5D"},
        {std::string("\xC3\xA9\t", 3), "#C3#A9#09"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::ostringstream s;
        PdfContentFormat::WriteName(s, c.name);
        EXPECT_EQ(s.str(), c.expected) << c.name;
    }
    TestObject o(form.get());
    // The same escaping has to reach resource names written by an object, or /G S would be read as
    // two tokens.
    o.GetGeneralState().AddExtGState("G S", PdfMatrix());
    EXPECT_EQ(Written([&](std::ostream& out) { o.WriteExtGStates(out); }), " /G#20S gs ");
}

TEST_F(PdfPageObjectTest, TextStateWritesFontNameSizeAndChangedParameters)
{
    PdfFont font = RegisterHelvetica();
    ASSERT_TRUE(font.IsLoaded());
    TestObject o(form.get());
    o.GetTextState().SetFont(font);
    o.GetTextState().SetFontSize(12);
    // Tf and Tr are written even with render mode 0. Scale, spacings and text matrix are left out
    // while they have their defaults.
    EXPECT_EQ(Written([&](std::ostream& out) { o.WriteTextState(out); }), " /F1 12.000000 Tf  0 Tr ");

    // The scale is held as a factor but written as a percentage: 0.5 becomes 50.000000 Tz.
    o.GetTextState().SetHorizontalScale(0.5f);
    o.GetTextState().SetCharSpacing(1);
    o.GetTextState().SetWordSpacing(-2);
    o.GetTextState().SetRenderMode(2);
    o.GetTextState().SetTextMatrix(1, 0, 0, 1, 72, 700);
    EXPECT_EQ(Written([&](std::ostream& out) { o.WriteTextState(out); }),
              " /F1 12.000000 Tf  50.000000 Tz  1.000000 Tc  -2.000000 Tw  2 Tr "
              " 1.000000 0.000000 0.000000 1.000000 72.000000 700.000000 Tm ");

    // A font the holder does not list is written with an empty name.
    TestObject stray(form.get());
    // Built straight from a dictionary and not registered in the form, so there is no resource
    // name to find. The size was not set either, and 1 is written for it.
    PdfFont other(FzFont(Add(t, "<</Type/Font/Subtype/Type1/BaseFont/Courier>>"), FzObject(), ""));
    stray.GetTextState().SetFont(other);
    EXPECT_EQ(Written([&](std::ostream& out) { stray.WriteTextState(out); }), " / 1.000000 Tf  0 Tr ");
}

TEST_F(PdfPageObjectTest, TextShowingEscapesBytesAndPlacesAdjustments)
{
    PdfFont font = RegisterHelvetica();
    PdfTextObject text(form.get());
    text.GetTextState().SetFont(font);
    text.GetTextState().SetFontSize(10);
    text.SetCharacters({"A", std::string("B(\\)\n\r", 6), "C"}, {0, -250, 0});
    ASSERT_EQ(text.GetCharCount(), 8);
    EXPECT_EQ(text.GetChar(1).code, 66u);
    EXPECT_EQ(text.GetChar(6).adjustment, -250);
    EXPECT_EQ(text.GetChar(99).code, 0u);
    // Setting the origin also lays the run out, which gives the object its box and the characters
    // their Unicode values.
    text.SetOrigin(PdfPoint{72, 700});
    EXPECT_GT(text.GetBBox().x1, 72);
    EXPECT_EQ(text.GetChar(0).unicode, std::vector<int32_t>{'A'});

    // Strings without an adjustment between them are joined into one, so A and the second string
    // share a pair of parentheses. Parentheses, backslash and line ends are escaped inside it.
    EXPECT_EQ(Written([&](std::ostream& out) { text.WriteTextShowing(out); }),
              " 72.000000 700.000000 TD  [(AB\\(\\\\\\)\\n\\r)-250.000000(C)] TJ ");
    EXPECT_EQ(Written([&](std::ostream& out) { text.WriteContent(out); }),
              "q  BT  /F1 10.000000 Tf  0 Tr  72.000000 700.000000 TD "
              " [(AB\\(\\\\\\)\\n\\r)-250.000000(C)] TJ  ET Q\n");

    // A last adjustment stands right before the bracket; clip-only and empty text write nothing.
    text.SetCharacters({"A"}, {100});
    EXPECT_EQ(Written([&](std::ostream& out) { text.WriteTextShowing(out); }),
              " 72.000000 700.000000 TD  [(A)100.000000] TJ ");
    // Mode 7 adds text to the clip without painting it, so as a page object it has nothing to
    // write.
    text.GetTextState().SetRenderMode(7);
    EXPECT_EQ(Written([&](std::ostream& out) { text.WriteContent(out); }), "");
    PdfTextObject empty(form.get());
    empty.GetTextState().SetFont(font);
    empty.SetCharacters({""}, {0});
    EXPECT_EQ(Written([&](std::ostream& out) { empty.WriteContent(out); }), "");
}

TEST_F(PdfPageObjectTest, ClippingTextIsWrittenWithItsOwnFontScaleAndMatrix)
{
    PdfFont font = RegisterHelvetica();
    std::vector<PdfTextObject*> clips = {new PdfTextObject(form.get())};
    PdfTextObject* clip = clips[0];
    clip->GetTextState().SetFont(font);
    clip->GetTextState().SetFontSize(20);
    clip->GetTextState().SetHorizontalScale(0.5f);
    clip->GetTextState().SetRenderMode(7);
    // The identity is set explicitly here, and the written Tm is this matrix combined with the
    // object's own.
    clip->GetTextState().SetTextMatrix(1, 0, 0, 1, 0, 0);
    clip->SetMatrix(PdfMatrix{1, 0, 0, 1, 10, 10});
    clip->SetCharacters({"Hi"}, {0});
    clip->SetOrigin(PdfPoint{10, 10});

    TestObject o(form.get());
    o.GetClipPath().AddTextClips(&clips);
    // Clipping text gets no cm: its object matrix is folded into Tm. The origin 10, 10 is then
    // mapped back through that matrix and becomes 0 0 TD. Unlike in ordinary text, Tr comes before
    // Tf here.
    EXPECT_EQ(Written([&](std::ostream& out) { o.WriteClip(out); }),
              " BT  7 Tr  /F1 20.000000 Tf  50.000000 Tz "
              " 1.000000 0.000000 0.000000 1.000000 10.000000 10.000000 Tm "
              " 0.000000 0.000000 TD  [(Hi)] TJ  ET ");
}

TEST_F(PdfPageObjectTest, FormObjectFrameAndExtGStateName)
{
    auto inner = pagetest::NewForm(t);
    inner->SetMatrix(PdfMatrix{2, 0, 0, 2, 0, 0});
    // release() gives up the pointer, so from here on the form object is responsible for the inner
    // form, which names it as its owner.
    PdfFormObject object(form.get(), inner.release());
    EXPECT_EQ(object.GetForm()->GetOwner(), &object);
    // Do needs a resource name, so a form object without one writes nothing, not even q and Q.
    EXPECT_EQ(Written([&](std::ostream& out) { object.WriteContent(out); }), "");

    object.SetXObjectName("Fm0");
    EXPECT_EQ(Written([&](std::ostream& out) { object.WriteContent(out); }), "q  /Fm0 Do Q\n");
    // The gs has to stand before Do to have an effect on the drawn form.
    object.SetExtGStateName("GS0");
    EXPECT_EQ(Written([&](std::ostream& out) { object.WriteContent(out); }), "q  /GS0 gs  /Fm0 Do Q\n");

    object.UpdateBounds(false);
    EXPECT_EQ(object.GetBBox().x1, 200);
    // The page matrix of the placing object stays 1 although the inner form scales by 2: the
    // form's own matrix applies to what lies inside it.
    EXPECT_EQ(object.GetPageMatrix().a, 1);
    EXPECT_EQ(object.GetType(), 0);
    // Called through the base class, AsForm has to lead back to the same object.
    EXPECT_EQ(static_cast<PdfPageObject&>(object).AsForm(), &object);
}

TEST_F(PdfPageObjectTest, PageMatrixClimbsThroughEnclosingForms)
{
    auto inner = pagetest::NewForm(t);
    inner->SetMatrix(PdfMatrix{1, 0, 0, 1, 5, 0});
    // Kept because inner is empty after release(), while the form is still needed as the holder of
    // deep.
    PdfForm* innerForm = inner.get();
    PdfFormObject placed(form.get(), inner.release());
    placed.SetMatrix(PdfMatrix{2, 0, 0, 2, 0, 0});
    // Declared after placed and therefore destroyed before it, while its holder still exists.
    TestObject deep(innerForm);
    deep.SetMatrix(PdfMatrix{1, 0, 0, 1, 1, 1});
    // object x form Matrix x placing object's matrix; the outer form stands alone.
    PdfMatrix m = deep.GetPageMatrix();
    EXPECT_EQ(m.a, 2);
    EXPECT_EQ(m.e, 12);
    EXPECT_EQ(m.f, 2);
}

// The process locale of the program decides nothing about the numbers written into content.
TEST_F(PdfPageObjectTest, WrittenNumbersIgnoreADecimalCommaLocale)
{
    pagetest::DecimalCommaLocale german;
    // GTEST_SKIP returns from the test, so nothing below runs without the comma locale.
    if (!german.IsActive())
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not available and could not be generated "
                        "(install the 'locales' package)";
    {
        // A new stream takes the global locale. Unless it really writes a comma here, the checks
        // below would pass without testing anything.
        std::ostringstream probe;
        probe << 1.5;
        ASSERT_EQ(probe.str(), "1,5") << "the locale did not switch to a decimal comma";
    }

    PdfFont font = RegisterHelvetica();
    auto* text = new PdfTextObject(form.get());
    text->GetTextState().SetFont(font);
    text->GetTextState().SetFontSize(10.5f);
    text->SetCharacters({"Hi"}, {-12.5f});
    text->SetOrigin(PdfPoint{72.25f, 700.5f});
    // The temporary vector lives until the end of this statement, so its pointer is valid during
    // the call only.
    text->GetColorState().SetColor("DeviceRGB", std::vector<float>{0.5f, 0.25f, 1}.data(), 3, false);
    text->GetStrokeState().SetLineWidth(1.5f);
    form->AppendObject(text);
    auto* box = new TestObject(form.get());
    box->GetStrokeState().SetDash({3.5f}, 0.5f);
    // 1000 is large enough to show the digit grouping of a locale, as in 1.000, next to its
    // decimal sign.
    box->SetMatrix(PdfMatrix{0.5f, 0, 0, 0.5f, 1000, -0.0f});
    form->AppendObject(box);
    form->SetModified(true);
    // The whole way is taken here: both objects are written in the order they were appended, and
    // the result is read back from the stream of the form.
    PdfContentWriter(form.get()).Write(false);

    const std::string stored = pagetest::Decoded(form->GetDictionary());
    EXPECT_EQ(stored,
              "q  BT  0.500000 0.250000 1.000000  rg  1.500000 w  /F1 10.500000 Tf  0 Tr "
              " 72.250000 700.500000 TD  [(Hi)-12.500000] TJ  ET Q\n"
              "q  [  3.500000  ] 0.500000 d  0.500000 0.000000 0.000000 0.500000 1000.000000 -0.000000 cm  X Q\n");
    // Points at the decimal comma by itself, even if the full text should differ for another
    // reason.
    EXPECT_EQ(stored.find(','), std::string::npos);
}

} // namespace
