/*
 * Builds small PDF documents in memory, reads them through the content reader and checks the tree
 * of page objects that comes out. The helpers add form streams and pages, and ReadPage parses a
 * page so that a test can walk from the page to a form object, to its PdfForm, and on to the
 * objects inside. Many tests then edit or write back that tree and read the stored dictionary or
 * stream again, so both directions are covered. Expected rectangles mostly follow from the 100 by
 * 100 BBox that AddForm gives its forms.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "PdfContentParserTestSupport.h"
#include "content/PdfAllStates.h"
#include "content/PdfContentReader.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "content/PdfPathObject.h"
#include "content/PdfShadeObject.h"
#include "document/PdfDocument.h"

using namespace folvane;
using parsertest::AddPage;
using parsertest::ParsedPage;

namespace {

// Works for objects that already have a number in the document. The generation is written as 0,
// which fits the objects the tests have just added.
std::string Ref(const FzObject& object)
{
    return std::to_string(object.GetObjectNumber()) + " 0 R";
}

// A form XObject whose content is `content`; `extra` adds dictionary entries (Resources, ...).
FzObject AddForm(const TestLibDoc& t, const std::string& content, const std::string& extra = "")
{
    // `extra` lands inside the same dictionary after the BBox, so callers pass bare key and value
    // pairs such as "/Matrix [1 0 0 1 5 0]" without their own brackets.
    return fzdoctest::AddStream(t.Get(), "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] " + extra + " >>",
                                content);
}

// Reads a page through the content reader, as the page's reload does.
struct ReadPage {
    ReadPage(const FzObject& pageObj, uint32_t flags = 0) : fz(pageObj), page(nullptr, &fz)
    {
        // The result is kept instead of asserted, because a constructor cannot use the ASSERT
        // macros; tests that depend on it check `ok` themselves.
        ok = PdfContentReader(&page).Parse(nullptr, flags);
    }
    // Must stay declared before `page`: members are built in declaration order and `page` is given
    // the address of `fz`. Destruction runs the other way round, so `fz` also outlives the page
    // that points to it.
    FzPage fz;
    PdfPage page;
    bool ok = false;
};

// Gives null both when there is no object at the index and when the object is not a form, so a
// test needs one ASSERT_NE for both cases.
PdfFormObject* FormAt(const PdfPageObjectHolder& holder, int index)
{
    PdfPageObject* o = holder.GetObject(index);
    return o ? o->AsForm() : nullptr;
}

// Compares the six entries with an absolute tolerance of 1e-4, which suits the small numbers used
// here but would be too strict for large offsets held in floats.
bool SameMatrix(const PdfMatrix& m, const PdfMatrix& e)
{
    const float a[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
    const float b[6] = {e.a, e.b, e.c, e.d, e.e, e.f};
    for (int i = 0; i < 6; ++i) {
        if (std::fabs(a[i] - b[i]) > 1e-4f)
            return false;
    }
    return true;
}

// Uses EXPECT, not ASSERT, so a wrong rectangle reports every edge that is off in one run.
void ExpectRect(const PdfRect& r, float x0, float y0, float x1, float y1)
{
    EXPECT_NEAR(r.x0, x0, 1e-3);
    EXPECT_NEAR(r.y0, y0, 1e-3);
    EXPECT_NEAR(r.x1, x1, 1e-3);
    EXPECT_NEAR(r.y1, y1, 1e-3);
}

TEST(PdfFormTest, FormUnderScaledCtmAndClipIsReadInFormSpace)
{
    TestLibDoc t;
    // The Matrix moves the BBox from 0..100 to 5..105 in x. The page's scale of 2 then gives
    // 10..210 in x and 0..200 in y, which is the box expected of the form object.
    FzObject form = AddForm(t, "0 0 10 10 re f", "/Matrix [1 0 0 1 5 0]");
    // Clip, colour and scale are all set before the Do, so the test can tell which of them stay on
    // the form object and which reach the path inside. The rectangle after the Do shows that the
    // page goes on being parsed.
    FzObject pageObj = AddPage(t, "0 0 50 50 re W n 1 0 0 rg 2 0 0 2 0 0 cm /X1 Do 0 0 1 1 re f",
                               ("<< /XObject << /X1 " + Ref(form) + " >> >>").c_str());
    ReadPage p(pageObj);
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.page.GetObjectCount(), 2);
    PdfFormObject* fo = FormAt(p.page, 0);
    ASSERT_NE(fo, nullptr);
    EXPECT_EQ(fo->GetType(), 0);
    EXPECT_EQ(fo->GetXObjectName(), "X1");
    EXPECT_TRUE(SameMatrix(fo->GetMatrix(), PdfMatrix{2, 0, 0, 2, 0, 0}));
    EXPECT_TRUE(fo->GetClipPath().HasPaths());
    // BBox through the form's Matrix, then the object's matrix.
    ExpectRect(fo->GetBBox(), 10, 0, 210, 200);

    PdfForm* inner = fo->GetForm();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetOwner(), fo);
    ASSERT_EQ(inner->GetObjectCount(), 1);
    const PdfPageObject* path = inner->GetObject(0);
    // The scale and the clip belong to the form object. If the inner path carried them too, they
    // would take effect twice when the form is drawn.
    EXPECT_TRUE(path->GetMatrix().IsIdentity());
    EXPECT_FALSE(path->GetClipPath().HasPaths());
    // The colour in force at the Do is inherited.
    ASSERT_NE(path->GetColorState().GetFillColor(), nullptr);
    EXPECT_STREQ(path->GetColorState().GetFillColorSpace(), "DeviceRGB");
    EXPECT_FLOAT_EQ((*path->GetColorState().GetFillColor())[0], 1.0f);

    // The form object writes the CTM as its cm, not the form's own Matrix.
    const std::string written = parsertest::Written(*fo);
    // The fifth number tells the two matrices apart: with the form's own shift of 5 multiplied in,
    // it would be 5 * 2 = 10 instead of 0.
    EXPECT_NE(written.find("2.000000 0.000000 0.000000 2.000000 0.000000 0.000000 cm"), std::string::npos) << written;
    EXPECT_NE(written.find(" /X1 Do Q\n"), std::string::npos) << written;
}

// The content sets no colour, so the values come from the state the page parse begins with. The
// spaces must be named outright, since a PdfColorState without a record answers null.
TEST(PdfFormTest, PageObjectsStartFromDeviceGrayZero)
{
    TestLibDoc t;
    FzObject pageObj = AddPage(t, "0 0 10 10 re f");
    ReadPage p(pageObj);
    ASSERT_EQ(p.page.GetObjectCount(), 1);
    const PdfColorState& color = p.page.GetObject(0)->GetColorState();
    EXPECT_STREQ(color.GetFillColorSpace(), "DeviceGray");
    EXPECT_STREQ(color.GetStrokeColorSpace(), "DeviceGray");
    ASSERT_NE(color.GetFillColor(), nullptr);
    EXPECT_FLOAT_EQ((*color.GetFillColor())[0], 0.0f);
}

TEST(PdfFormTest, FormParsesFromTheGivenStates)
{
    TestLibDoc t;
    FzObject dict = AddForm(t, "0 0 10 10 re f");
    PdfForm form(nullptr, dict);
    PdfAllStates states(t.ctx());
    const float blue[3] = {0, 0, 1};
    // The last argument picks the side, false for fill and true for stroke. The inner rectangle is
    // filled, so the fill side is the one it can show.
    states.GetColorState().SetColor("DeviceRGB", blue, 3, false);
    states.GetStrokeState().SetLineWidth(3);
    // The given states play the part of the graphics state at a Do. The second parse below passes
    // null instead, and the count must still be 1; appended objects would make it 2.
    ASSERT_TRUE(form.ParseContent(&states, 0));
    ASSERT_EQ(form.GetObjectCount(), 1);
    const PdfPageObject* o = form.GetObject(0);
    EXPECT_STREQ(o->GetColorState().GetFillColorSpace(), "DeviceRGB");
    EXPECT_FLOAT_EQ((*o->GetColorState().GetFillColor())[2], 1.0f);
    // Parsing again replaces the objects.
    ASSERT_TRUE(form.ParseContent(nullptr, 0));
    EXPECT_EQ(form.GetObjectCount(), 1);
}

// The two flags differ in what is left behind: NoFormContent still creates the form object but
// leaves its PdfForm without objects, while SkipForms creates no object at all.
TEST(PdfFormTest, NoFormContentAndSkipForms)
{
    TestLibDoc t;
    FzObject form = AddForm(t, "0 0 10 10 re f");
    const std::string res = "<< /XObject << /X1 " + Ref(form) + " >> >>";
    FzObject pageObj = AddPage(t, "/X1 Do", res.c_str());
    {
        ReadPage p(pageObj, NoFormContent);
        ASSERT_EQ(p.page.GetObjectCount(), 1);
        ASSERT_NE(FormAt(p.page, 0), nullptr);
        EXPECT_EQ(FormAt(p.page, 0)->GetForm()->GetObjectCount(), 0);
    }
    {
        // Forms that were not read keep their content when the page is written.
        ReadPage p(pageObj, NoFormContent);
        // The argument true makes the page write although nothing was marked as modified. The
        // unread form has no objects, so writing it from them would replace its stream with
        // nothing.
        ASSERT_EQ(p.page.WriteBack(true), 1);
        EXPECT_EQ(fzdoctest::StreamText(form), "0 0 10 10 re f");
        PdfForm* f = FormAt(p.page, 0)->GetForm();
        EXPECT_TRUE(f->IsContentSkipped());
        // An explicit parse is the way to load the content later. It also clears the skipped mark,
        // after which the object list stands for the real content.
        ASSERT_TRUE(f->ParseContent(nullptr, 0));
        EXPECT_FALSE(f->IsContentSkipped());
        EXPECT_EQ(f->GetObjectCount(), 1);
    }
    {
        ReadPage p(pageObj, SkipForms);
        EXPECT_EQ(p.page.GetObjectCount(), 0);
    }
}

TEST(PdfFormTest, UpdateBBoxGrowsButNeverShrinks)
{
    TestLibDoc t;
    FzObject dict = AddForm(t, "");
    PdfForm empty(nullptr, dict);
    // With no objects the returned rectangle is empty, but the stored BBox keeps its 0..100. A
    // form that loses its objects therefore does not shrink to nothing.
    ExpectRect(empty.UpdateBBox(true), 0, 0, 0, 0);
    ExpectRect(empty.GetBBox(), 0, 0, 100, 100);
    ExpectRect(empty.UpdateBBox(false), 0, 0, 100, 100);

    FzObject moved = AddForm(t, "150 10 20 20 re f");
    PdfForm form(nullptr, moved);
    ASSERT_TRUE(form.ParseContent(nullptr, 0));
    // The rectangle covers 150..170 by 10..30. Joined with the old 0..100 box, only the right edge
    // moves, to 170; the top stays at 100 because 30 lies below it.
    ExpectRect(form.UpdateBBox(true), 0, 0, 170, 100);
    ExpectRect(form.GetBBox(), 0, 0, 170, 100);
}

TEST(PdfFormTest, WritingAMovedObjectGrowsTheFormBBox)
{
    TestLibDoc t;
    FzObject dict = AddForm(t, "0 0 10 10 re f");
    FzObject pageObj = AddPage(t, "/X1 Do", ("<< /XObject << /X1 " + Ref(dict) + " >> >>").c_str());
    ReadPage p(pageObj);
    ASSERT_EQ(p.page.GetObjectCount(), 1);
    PdfForm* form = FormAt(p.page, 0)->GetForm();
    ASSERT_EQ(form->GetObjectCount(), 1);
    PdfPathObject* path = form->GetObject(0)->AsPath();
    ASSERT_NE(path, nullptr);
    path->Translate(100, 0);
    // The form's BBox is grown from the boxes of its objects, so the path's bounds are refreshed
    // after the move and before the write.
    path->UpdateBounds();
    // Both the form that holds the path and the page that starts the write are marked, because
    // WriteBack(false) is not told to write regardless.
    form->SetModified(true);
    p.page.SetModified(true);
    ASSERT_EQ(p.page.WriteBack(false), 1);
    ExpectRect(dict.DictGet("BBox").ToRect(), 0, 0, 110, 100);
    // A second PdfForm reads the stored stream, which proves that the move itself was saved and
    // not just the larger box: 0..10 shifted by 100 is 100..110.
    PdfForm again(nullptr, dict);
    ASSERT_TRUE(again.ParseContent(nullptr, 0));
    ASSERT_EQ(again.GetObjectCount(), 1);
    ExpectRect(again.GetObject(0)->GetBBox(), 100, 0, 110, 10);
}

TEST(PdfFormTest, SelfAndMutuallyPaintingFormsTerminate)
{
    TestLibDoc t;
    // X1 paints itself; A and B paint each other.
    FzObject self = AddForm(t, "0 0 1 1 re f /X1 Do");
    // The Resources can only be added now, since they refer to the form by its own number, which
    // exists once the stream has been added.
    self.DictPut("Resources", fzdoctest::ParseObject(t.Get(), "<< /XObject << /X1 " + Ref(self) + " >> >>"));
    FzObject a = AddForm(t, "/B Do");
    FzObject b = AddForm(t, "0 0 1 1 re f /A Do");
    const std::string res = "<< /XObject << /A " + Ref(a) + " /B " + Ref(b) + " /X1 " + Ref(self) + " >> >>";
    a.DictPut("Resources", fzdoctest::ParseObject(t.Get(), res));
    b.DictPut("Resources", fzdoctest::ParseObject(t.Get(), res));
    FzObject pageObj = AddPage(t, "/X1 Do /A Do", res.c_str());
    ReadPage p(pageObj);
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.page.GetObjectCount(), 2);

    // The nested X1 is still created as an object with its name, so the Do survives a rewrite, but
    // its content is not read again. The levels are page, X1, then an empty X1.
    PdfForm* x1 = FormAt(p.page, 0)->GetForm();
    ASSERT_EQ(x1->GetObjectCount(), 2);
    PdfFormObject* again = FormAt(*x1, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetXObjectName(), "X1");
    EXPECT_EQ(again->GetForm()->GetObjectCount(), 0);

    // The cycle is cut when A turns up inside itself: the page holds A, A holds B, and B holds its
    // rectangle and an empty A.
    PdfForm* fa = FormAt(p.page, 1)->GetForm();
    ASSERT_EQ(fa->GetObjectCount(), 1);
    PdfForm* fb = FormAt(*fa, 0)->GetForm();
    ASSERT_EQ(fb->GetObjectCount(), 2);
    PdfFormObject* backToA = FormAt(*fb, 1);
    ASSERT_NE(backToA, nullptr);
    EXPECT_EQ(backToA->GetForm()->GetObjectCount(), 0);

    // Writing everything back keeps the content of the forms that were not read again.
    ASSERT_EQ(p.page.WriteBack(true), 1);
    // Each stream in a cycle is reached twice, once with its objects and once as an unread copy.
    // Writing the unread copy as if it were empty would wipe the content just stored.
    for (const FzObject* form : {&self, &a, &b}) {
        const std::string text = fzdoctest::StreamText(*form);
        EXPECT_NE(text.find(" Do"), std::string::npos) << text;
    }
    EXPECT_NE(fzdoctest::StreamText(self).find(" re "), std::string::npos);
    EXPECT_NE(fzdoctest::StreamText(b).find(" re "), std::string::npos);

    // A form standing alone that paints itself stops as well.
    PdfForm alone(nullptr, self);
    // No Do led to this form, so it must count itself as being parsed. Otherwise its first inner
    // X1 would be read one level too deep and hold objects.
    ASSERT_TRUE(alone.ParseContent(nullptr, 0));
    ASSERT_EQ(alone.GetObjectCount(), 2);
    EXPECT_EQ(FormAt(alone, 1)->GetForm()->GetObjectCount(), 0);
}

TEST(PdfFormTest, FormWithoutResourcesUsesTheNearestHolderWithResources)
{
    TestLibDoc t;
    FzObject inner = AddForm(t, "0 0 1 1 re f");
    FzObject outer = AddForm(t, "/In Do");
    const std::string res = "<< /XObject << /Out " + Ref(outer) + " /In " + Ref(inner) + " >> >>";
    // Only the page has Resources. The name In used inside the outer form is therefore found by
    // going up through the owners to the page.
    FzObject pageObj = AddPage(t, "/Out Do", res.c_str());
    ReadPage p(pageObj);
    ASSERT_EQ(p.page.GetObjectCount(), 1);
    PdfForm* out = FormAt(p.page, 0)->GetForm();
    ASSERT_EQ(out->GetObjectCount(), 1);
    PdfForm* in = FormAt(*out, 0)->GetForm();
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(in->GetObjectCount(), 1);

    FzObject font = fzdoctest::ParseObject(t.Get(), "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // New resources go where lookups end, here two levels up. Giving the inner form a dictionary
    // of its own would stop the lookup there and hide the page's XObjects from it.
    in->AddFontResource("F9", font);
    EXPECT_TRUE(p.page.GetResources().DictGet("Font").DictGet("F9").IsDict());
    EXPECT_TRUE(inner.DictGet("Resources").IsEmpty());
    EXPECT_TRUE(outer.DictGet("Resources").IsEmpty());

    // A form without owner and without Resources gets its own on the first resource.
    FzObject lone = AddForm(t, "");
    // With no owner to ask, an empty answer is normal until something is added; the dictionary is
    // then created on the form itself.
    PdfForm alone(nullptr, lone);
    EXPECT_TRUE(alone.GetResources().IsEmpty());
    alone.AddFontResource("F1", font);
    EXPECT_TRUE(lone.DictGet("Resources").DictGet("Font").DictGet("F1").IsDict());
}

TEST(PdfFormTest, WriteBackStoresTheFormStreamUnderItsNumber)
{
    TestLibDoc t;
    FzObject dict = AddForm(t, "0 0 10 10 re f");
    const int number = dict.GetObjectNumber();
    PdfForm form(nullptr, dict);
    ASSERT_TRUE(form.ParseContent(nullptr, 0));
    ASSERT_EQ(form.WriteBack(true), 1);
    // Pages and other forms refer to the stream by number, so the rewrite has to fill the existing
    // object and not add a new one.
    EXPECT_EQ(dict.GetObjectNumber(), number);
    EXPECT_EQ(dict.DictGet("Filter").ToName(), "FlateDecode");
    const std::string text = fzdoctest::StreamText(dict);
    EXPECT_NE(text.find(" re "), std::string::npos) << text;
    PdfForm again(nullptr, dict);
    ASSERT_TRUE(again.ParseContent(nullptr, 0));
    // Comparing signatures checks that the rewritten operators give the same objects, even where
    // the text differs from the original stream.
    EXPECT_EQ(parsertest::Signature(again), parsertest::Signature(form));
}

TEST(PdfFormTest, ShadingObjects)
{
    TestLibDoc t;
    const char* res = "<< /Shading << /Sh1 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
                      "/BBox [0 0 100 50] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >> >>";
    // The missing shading creates no object, so the path that follows it ends up at index 1.
    FzObject pageObj = AddPage(t, "1 0 0 rg 0 0 80 80 re W n 2 0 0 1 10 0 cm /Sh1 sh /Missing sh 0 0 1 1 re f", res);
    ReadPage p(pageObj);
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.page.GetObjectCount(), 2);
    PdfPageObject* o = p.page.GetObject(0);
    ASSERT_TRUE(o->IsShade());
    PdfShadeObject* shade = o->AsShade();
    EXPECT_EQ(shade->GetType(), 3);
    EXPECT_EQ(shade->GetShadingName(), "Sh1");
    EXPECT_NE(shade->GetShade(), nullptr);
    EXPECT_TRUE(SameMatrix(shade->GetMatrix(), PdfMatrix{2, 0, 0, 1, 10, 0}));
    // The shading's own BBox of 100 by 50 goes through the matrix: x runs from 0 * 2 + 10 = 10 to
    // 100 * 2 + 10 = 210, and y is unchanged.
    ExpectRect(shade->GetBBox(), 10, 0, 210, 50);
    EXPECT_TRUE(shade->GetClipPath().HasPaths());
    // No colours nor stroke state are taken or written.
    EXPECT_EQ(shade->GetColorState().GetData(), nullptr);
    const std::string written = parsertest::Written(*shade);
    EXPECT_NE(written.find(" /Sh1 sh Q\n"), std::string::npos) << written;
    EXPECT_EQ(written.find(" rg"), std::string::npos) << written;
    EXPECT_TRUE(p.page.GetObject(1)->IsPath());

    {
        ReadPage skipped(pageObj, SkipShadings);
        EXPECT_EQ(skipped.page.GetObjectCount(), 1);
    }
    // The operator is written from the stored name. Dropping the loaded shade thus leaves the
    // output as it was.
    shade->SetShade(nullptr);
    EXPECT_EQ(shade->GetShade(), nullptr);
    EXPECT_NE(parsertest::Written(*shade).find(" /Sh1 sh Q\n"), std::string::npos);
    shade->SetShadingName("");
    EXPECT_EQ(parsertest::Written(*shade).find(" sh"), std::string::npos);
}

// A shading without BBox (axial with Extend) reaches as far as its clip. The library bounds it
// by its infinite rectangle, which once became the BBox of the edited form ([-2147483648 ...]),
// so the form lost its clip and painted the whole page.
TEST(PdfFormTest, ShadingWithoutBBoxIsBoundedByItsClip)
{
    TestLibDoc t;
    const std::string shading = "<< /Shading << /Sh0 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
                                "/Extend [true true] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] "
                                "/C1 [0 0 1] /N 1 >> >> >> >>";
    // The same shading is painted twice, once bounded by nothing but the form and once inside a 20
    // by 20 clip, followed by a green square that can be moved.
    FzObject dict = AddForm(t, "/Sh0 sh q 10 10 20 20 re W n /Sh0 sh Q 0 1 0 rg 40 40 10 10 re f",
                            "/Resources " + shading);
    FzObject pageObj = AddPage(t, "/X1 Do", ("<< /XObject << /X1 " + Ref(dict) + " >> >>").c_str());
    FzObject loose = AddPage(t, "/Sh0 sh", shading.c_str());

    fzdoctest::TempDir dir;
    const std::string before = dir.File("before.pdf"), after = dir.File("after.pdf");
    // Saved before the edit, so the two renderings differ by nothing but the move and the write.
    ASSERT_TRUE(parsertest::SaveDocument(t, before));

    {
        // A shading painted straight on a page fills the page: it gets the media box, so that
        // it is drawn (an empty box would hide it).
        ReadPage unclipped(loose);
        ASSERT_EQ(unclipped.page.GetObjectCount(), 1);
        ExpectRect(unclipped.page.GetObject(0)->GetBBox(), 0, 0, 200, 200);
    }
    ReadPage p(pageObj);
    ASSERT_TRUE(p.ok);
    PdfForm* form = FormAt(p.page, 0)->GetForm();
    ASSERT_EQ(form->GetObjectCount(), 3);
    ExpectRect(form->GetObject(0)->GetBBox(), 0, 0, 100, 100); // the form's BBox
    ExpectRect(form->GetObject(1)->GetBBox(), 10, 10, 30, 30);  // the clip
    PdfPathObject* path = form->GetObject(2)->AsPath();
    ASSERT_NE(path, nullptr);
    // The square goes from 40..50 to 60..70 on both axes, still inside the form, so the write has
    // no reason to grow the BBox.
    path->Translate(20, 20);
    path->UpdateBounds();
    form->SetModified(true);
    p.page.SetModified(true);
    ASSERT_EQ(p.page.WriteBack(false), 1);
    ExpectRect(dict.DictGet("BBox").ToRect(), 0, 0, 100, 100);
    ASSERT_TRUE(parsertest::SaveDocument(t, after));
    EXPECT_TRUE(fzdoctest::QpdfChecks(after));

    const imagetest::Raster was = imagetest::PopplerRender(before, dir.File("before"));
    const imagetest::Raster now = imagetest::PopplerRender(after, dir.File("after"));
    ASSERT_EQ(was.width, 200);
    ASSERT_EQ(now.width, 200);
    // Outside the form the page stays white; inside, the shading and the moved square show.
    for (const imagetest::Raster* r : {&was, &now}) {
        // Raster rows count from the top of a 200 high page, so (150, 50) is the page point (150,
        // 150), outside the form. Row 198 lies near the bottom, where x = 1 is almost pure red;
        // the tolerance of 8 covers the slight blend towards blue.
        EXPECT_TRUE(imagetest::NearColour(r->At(150, 50), {255, 255, 255}, 0));
        EXPECT_TRUE(imagetest::NearColour(r->At(1, 198), {255, 0, 0}, 8));
    }
    // Row 155 is y = 45 on the page, within the square's first place; row 135 is y = 65, within
    // its place after the move.
    EXPECT_TRUE(imagetest::NearColour(was.At(45, 155), {0, 255, 0}, 0));
    EXPECT_TRUE(imagetest::NearColour(now.At(65, 135), {0, 255, 0}, 0));
}

// Dumps are a debugging aid: they go to the user's cache, never beside the document.
TEST(PdfFormTest, DumpContentWritesOnlyIntoTheDumpFolder)
{
    fzdoctest::TempDir dir;
    const std::string cache = dir.File("cache");
    // Points the cache at the temporary folder, so the test leaves the real one alone. The
    // variable holds for the whole process and is removed at the end for the tests that follow.
    ASSERT_EQ(setenv("XDG_CACHE_HOME", cache.c_str(), 1), 0);
    const std::string path = dir.File("doc.pdf");
    // The form is the third object, which is where the 3 in the load call and in the dump's file
    // name comes from.
    ASSERT_TRUE(fzdoctest::WriteFile(path, fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>",
        "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Length 12 >>\nstream\n0 0 1 1 re f\nendstream"})));
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    ASSERT_NE(doc, nullptr);
    // A file of the dump's name beside the document is the user's, not ours.
    ASSERT_TRUE(fzdoctest::WriteFile(path + "_form_3.txt", "keep"));
    PdfForm form(doc.get(), FzObject::LoadObject(doc->GetLibraryDocument(), 3, 0));
    form.DumpContent();
    EXPECT_EQ(fzdoctest::ReadFile(path + "_form_3.txt"), "keep");
    EXPECT_EQ(fzdoctest::ReadFile(cache + "/folvane/dumps/doc.pdf_form_3.txt"), "0 0 1 1 re f");
    struct stat st;
    ASSERT_EQ(stat((cache + "/folvane/dumps").c_str(), &st), 0);
    // The mask 077 selects the group and other permission bits; all must be off, as dumps hold
    // document content.
    EXPECT_EQ(st.st_mode & 077, 0u);
    unsetenv("XDG_CACHE_HOME");
}

TEST(PdfFormTest, FailingDoCreatesNothingAndParsingGoesOn)
{
    TestLibDoc t;
    FzObject ps = fzdoctest::AddStream(t.Get(), "<< /Type /XObject /Subtype /PS >>", "");
    FzObject nosub = fzdoctest::AddStream(t.Get(), "<< /Type /XObject >>", "");
    FzObject ps2 = AddForm(t, "0 0 1 1 re f", "/Subtype2 /PS");
    const std::string res =
        "<< /XObject << /P " + Ref(ps) + " /N " + Ref(nosub) + " /Q " + Ref(ps2) + " >> >>";
    // Four Do operators fail in different ways: an unknown name, a PS subtype, no subtype, and a
    // form marked by Subtype2 as PS. Only the final rectangle may become an object.
    FzObject pageObj = AddPage(t, "/Nope Do /P Do /N Do /Q Do 0 0 1 1 re f", res.c_str());
    ReadPage p(pageObj);
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.page.GetObjectCount(), 1);
    EXPECT_TRUE(p.page.GetObject(0)->IsPath());

    // Here no XObject resources are given at all, so the lookup fails one step earlier and the
    // path must still be read.
    FzObject noXObjects = AddPage(t, "/X Do 0 0 1 1 re f");
    ReadPage q(noXObjects);
    ASSERT_EQ(q.page.GetObjectCount(), 1);
}

} // namespace
