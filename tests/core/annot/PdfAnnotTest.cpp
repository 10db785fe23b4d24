// Annotation reading that the page renderer relies on: kinds, flags and reply keys, the drawing
// order of the page's annotations, and the appearance form of the current state; the cached
// appearance forms the builder writes through, DA, and the held records written back.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnnotDocTestSupport.h"
#include "FzDocTestSupport.h"
#include "annot/PdfAnnot.h"
#include "annot/PdfPageAnnotManager.h"
#include "content/PdfForm.h"
#include "document/PdfDocument.h"
#include "fz/FzGeometryMath.h"
#include "navigation/PdfAction.h"
#include "navigation/PdfFileSpec.h"
#include "page/PdfPage.h"
#include "annot/PdfPageComment.h"

namespace {

using folvane::FzObject;
using folvane::PdfAnnot;
using folvane::PdfColor;
using folvane::PdfDocument;
using folvane::PdfForm;
using folvane::PdfMatrix;
using folvane::PdfPage;
using folvane::PdfRect;

// The string's bytes as stored, with no text decoding, so a test can compare exactly what was
// written. The copy goes by range and not up to the first zero byte.
std::string Bytes(const FzObject& string)
{
    const std::vector<char> bytes = string.ToStringBytes();
    return std::string(bytes.begin(), bytes.end());
}

// Source text of a form XObject with a 10 x 10 box that paints data. Length counts data alone; the
// line break before endstream is not part of it. The number of painting operators in data becomes
// the object count that tests use to tell one stream from another.
std::string Ap(const std::string& data)
{
    return "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length " + std::to_string(data.size()) +
           " >>\nstream\n" + data + "\nendstream";
}

// Objects 1-3 catalog, pages, page (Annots 4.. in the order given), then the annotations.
std::unique_ptr<PdfDocument> OpenWithAnnots(fzdoctest::TempDir& dir, const std::vector<std::string>& annots,
                                             const std::vector<std::string>& extra = {})
{
    std::string refs;
    // Annotation i is object 4 + i, so two annotations give "4 0 R 5 0 R ".
    for (size_t i = 0; i < annots.size(); ++i)
        refs += std::to_string(4 + i) + " 0 R ";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [" + refs + "] >>",
    };
    objects.insert(objects.end(), annots.begin(), annots.end());
    // The extra objects follow the annotations, the first one being number 4 + annots.size(): 10
    // with six annotations. The tests write these numbers out in their dictionaries, so adding an
    // annotation to a test means renumbering its references.
    objects.insert(objects.end(), extra.begin(), extra.end());
    // The file lies in the caller's directory. Tests declare dir before the document, so the
    // document is destroyed first and the directory after it.
    const std::string path = dir.File("annots.pdf");
    EXPECT_TRUE(fzdoctest::WriteFile(path, fzdoctest::MakePdf(objects)));
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    // A failed open is passed on as null, which the tests catch with ASSERT_TRUE. The page list is
    // set up here so that they can call LoadPage straight away.
    if (doc)
        doc->InitPageList();
    return doc;
}

TEST(PdfAnnotTest, KindFlagsAndReplyKeys)
{
    // The entries to put into an annotation dictionary, and what the accessors must read from it.
    struct Case {
        std::string dict;
        PdfAnnot::Type type;
        // The value of F as it stands; 0 when F is missing or is not a number.
        int flags;
        bool hidden, printable, viewable;
        // Object number of the annotation replied to; 0 without IRT, and also for an IRT written
        // inline, which has no number.
        uint64_t inReplyTo;
        // 1 for RT /Group, 0 for RT /R and for no RT at all.
        int replyType;
    };
    // F is a set of bits: 2 hides, 4 prints, 32 suppresses viewing. So 34 = 32 + 2 is hidden and
    // not viewable, and without the 4 not printable. With F missing the annotation is viewable but
    // not printable.
    const std::vector<Case> cases = {
        {"/Subtype /Square /F 4", PdfAnnot::kSquare, 4, false, true, true, 0, 0},
        {"/Subtype /Widget /F 34", PdfAnnot::kWidget, 34, true, false, false, 0, 0},
        {"/Subtype /Text /IRT 4 0 R /RT /Group", PdfAnnot::kText, 0, false, false, true, 4, 1},
        {"/Subtype /Text /IRT 4 0 R /RT /R", PdfAnnot::kText, 0, false, false, true, 4, 0},
        {"/Subtype /Text /IRT << >>", PdfAnnot::kText, 0, false, false, true, 0, 0},
        {"/Subtype /3D", PdfAnnot::k3D, 0, false, false, true, 0, 0},
        // Compared whole and case-sensitively; not a name is no kind.
        {"/Subtype /square", PdfAnnot::kUnknown, 0, false, false, true, 0, 0},
        {"/Subtype (Square)", PdfAnnot::kUnknown, 0, false, false, true, 0, 0},
        {"/F /Print", PdfAnnot::kUnknown, 0, false, false, true, 0, 0},
    };
    fzdoctest::TempDir dir;
    std::vector<std::string> annots;
    for (const Case& c : cases)
        annots.push_back("<< /Type /Annot /Rect [0 0 10 10] " + c.dict + " >>");
    std::unique_ptr<PdfDocument> doc = OpenWithAnnots(dir, annots);
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Annots keeps the order of cases, so index i is the annotation made from case i.
        PdfAnnot annot(page, page->GetDictionary().DictGet("Annots").ArrayGet(static_cast<int>(i)));
        EXPECT_EQ(c.type, annot.GetType()) << c.dict;
        EXPECT_EQ(c.flags, annot.GetFlags()) << c.dict;
        EXPECT_EQ(c.hidden, annot.IsHidden()) << c.dict;
        EXPECT_EQ(c.printable, annot.IsPrintable()) << c.dict;
        EXPECT_EQ(c.viewable, annot.IsViewable()) << c.dict;
        EXPECT_EQ(c.inReplyTo, annot.GetInReplyTo()) << c.dict;
        EXPECT_EQ(c.replyType, annot.GetReplyType()) << c.dict;
    }
    EXPECT_EQ(PdfAnnot::kWatermark, folvane::AnnotTypeFromName("Watermark"));
    EXPECT_STREQ("Widget", folvane::AnnotTypeToName(PdfAnnot::kWidget));
    EXPECT_EQ(nullptr, folvane::AnnotTypeToName(0));
    EXPECT_EQ(nullptr, folvane::AnnotTypeToName(29));
}

// Six annotations, of which four are drawn. Their order in Annots differs from the drawing order,
// so a plain walk over the array would fail.
TEST(PdfAnnotTest, DrawOrderPutsRedactionsLastThenUnknownKinds)
{
    fzdoctest::TempDir dir;
    // Object numbers 4.. in Annots order 4 5 6 7 8 9.
    std::unique_ptr<PdfDocument> doc = OpenWithAnnots(
        dir,
        {
            "<< /Type /Annot /Subtype /Redact /Rect [0 0 10 10] >>",          // 4
            "<< /Type /Annot /Subtype /Foo /Rect [0 0 10 10] /AP << /N 10 0 R >> >>", // 5
            "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] >>",          // 6
            "<< /Type /Annot /Subtype /Square /Rect [5 5 5 10] >>",           // 7: no area
            "<< /Type /Annot /Subtype /Bar /Rect [0 0 10 10] >>",             // 8: no appearance
            "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] >>",            // 9
        },
        {Ap("0 0 10 10 re f")});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    std::vector<int> order;
    for (PdfAnnot* a : page->GetAnnotManager()->GetAnnotsInDrawOrder())
        order.push_back(a->GetObjectNumber());
    // 6 and 9 are known kinds and keep their order in Annots, even without an appearance. The
    // redaction 4 comes after them although it is first in Annots, and 5, of an unknown kind,
    // comes last. 7 is left out because its Rect runs from x 5 to x 5, and 8 because an unknown
    // kind without an appearance has nothing to draw.
    EXPECT_EQ((std::vector<int>{6, 9, 4, 5}), order);
}

// LoadAppearanceForm picks the AP entry by currentMode, then the state by AS when that entry is a
// dictionary of states. It looks again on each call, unlike GetAppearanceForm in the next test,
// which keeps what it found.
TEST(PdfAnnotTest, AppearanceFormOfTheCurrentStateAndMode)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenWithAnnots(
        dir,
        {
            "<< /Type /Annot /Subtype /Widget /Rect [0 0 20 20] /AS /On /AP << /N << /On 8 0 R /Off 9 0 R >> "
            "/D 9 0 R >> >>",
            "<< /Type /Annot /Subtype /Widget /Rect [0 0 20 20] /AS /Maybe /AP << /N << /On 8 0 R >> >> >>",
            "<< /Type /Annot /Subtype /Square /Rect [100 100 120 140] /AP << /N 8 0 R >> >>",
            "<< /Type /Annot /Subtype /Square /Rect [0 0 20 20] /AP << /N 7 0 R >> >>",
        },
        {Ap("0 0 10 10 re f"), Ap("0 0 5 5 re f 5 5 5 5 re f")});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    const folvane::FzObject annots = page->GetDictionary().DictGet("Annots");

    PdfAnnot on(page, annots.ArrayGet(0));
    // The caller owns the form that is returned, hence the unique_ptr and the reset for each later
    // load.
    std::unique_ptr<folvane::PdfForm> form(on.LoadAppearanceForm());
    ASSERT_TRUE(form);
    EXPECT_EQ(8, form->GetDictionary().GetObjectNumber());
    // Object 8 paints one rectangle and object 9 two, so the count confirms which stream was
    // parsed.
    EXPECT_EQ(1, form->GetObjectCount());
    // D refers to a stream directly, so AS /On plays no part in the choice.
    on.currentMode = PdfAnnot::kDown;
    form.reset(on.LoadAppearanceForm());
    ASSERT_TRUE(form);
    EXPECT_EQ(2, form->GetObjectCount());
    // AP has no R entry, and the rollover mode does not fall back to N.
    on.currentMode = PdfAnnot::kRollover;
    EXPECT_EQ(nullptr, on.LoadAppearanceForm());

    // AS names a state that N does not have: the result is no form, not some other state's stream.
    PdfAnnot missingState(page, annots.ArrayGet(1));
    EXPECT_EQ(nullptr, missingState.LoadAppearanceForm());

    // The 10 x 10 box stretched over the 20 x 40 Rect at (100, 100).
    PdfAnnot square(page, annots.ArrayGet(2));
    form.reset(square.LoadAppearanceForm());
    ASSERT_TRUE(form);
    // Width 20 over 10 gives a = 2 and height 40 over 10 gives d = 4. The box starts at 0, so the
    // offsets are Rect's own corner, 100 and 100.
    const folvane::PdfMatrix m = square.GetAppearanceMatrix(*form);
    EXPECT_FLOAT_EQ(2, m.a);
    EXPECT_FLOAT_EQ(4, m.d);
    EXPECT_FLOAT_EQ(100, m.e);
    EXPECT_FLOAT_EQ(100, m.f);

    // An N entry that is the annotation itself is no stream.
    PdfAnnot selfRef(page, annots.ArrayGet(3));
    EXPECT_EQ(nullptr, selfRef.LoadAppearanceForm());
}

// The annotation's cached form of a mode: read from AP once, not refreshed behind its back.
TEST(PdfAnnotTest, CachedAppearanceFormsPerMode)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenWithAnnots(
        dir,
        {
            "<< /Type /Annot /Subtype /Square /Rect [0 0 20 20] >>",                                     // 4
            // 5
            "<< /Type /Annot /Subtype /Widget /Rect [0 0 20 20] /AS /Off /AP << /N << /On 8 0 R /Off 9 0 R >> >> >>",
            "<< /Type /Annot /Subtype /Widget /Rect [0 0 20 20] /AP << /N << /On 8 0 R /Off 9 0 R >> >> >>",  // 6
            "<< /Type /Annot /Subtype /Square /Rect [0 0 20 20] /AP << /N 8 0 R /D 9 0 R >> >>",          // 7
        },
        {Ap("0 0 10 10 re f"), Ap("0 0 5 5 re f 5 5 5 5 re f")});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    const FzObject annots = page->GetDictionary().DictGet("Annots");
    const folvane::FzLibDoc lib = doc->GetLibraryDocument();

    // No AP: null, and still null after AP has been added directly, until the entry is cleared.
    PdfAnnot bare(page, annots.ArrayGet(0));
    // This null is remembered as well: the mode counts as looked up, which is why the next read
    // does not see the new AP.
    EXPECT_EQ(nullptr, bare.GetAppearanceForm());
    FzObject ap = FzObject::NewDict(lib, 1);
    // N has to refer to a stream, so the entry is a reference to the existing object 8 and not a
    // copy of its dictionary.
    ap.DictPut("N", FzObject::NewIndirect(lib, 8, 0));
    // Writes the dictionary and leaves the cached forms as they are; ClearAppearanceForms is a
    // separate step that the caller must take.
    bare.SetAppearanceDict(ap);
    EXPECT_EQ(nullptr, bare.GetAppearanceForm());
    // The overload without a form works from the cached one. As that is still null, the scale is a
    // default matrix's and not the 2 that a 10 wide box on a 20 wide Rect would give.
    EXPECT_EQ(PdfMatrix().a, bare.GetAppearanceMatrix().a);
    bare.ClearAppearanceForms();
    // The annotation keeps this form: the pointer is not wrapped in a unique_ptr, as the result of
    // LoadAppearanceForm is.
    ASSERT_NE(nullptr, bare.GetAppearanceForm());
    EXPECT_EQ(8, bare.GetAppearanceForm()->GetDictionary().GetObjectNumber());
    EXPECT_EQ(&bare, bare.GetAppearanceForm()->GetOwnerAnnot());
    EXPECT_EQ(1, bare.GetAppearanceForm()->GetObjectCount());
    // A value that is no dictionary removes AP.
    bare.SetAppearanceDict(FzObject::NewInt(lib, 3));
    EXPECT_TRUE(bare.GetAppearanceDict().IsEmpty());

    // N of states: the AS state's stream; without AS none.
    PdfAnnot off(page, annots.ArrayGet(1));
    ASSERT_NE(nullptr, off.GetAppearanceForm());
    // AS is /Off, which N maps to object 9.
    EXPECT_EQ(9, off.GetAppearanceForm()->GetDictionary().GetObjectNumber());
    EXPECT_EQ(2, off.GetAppearanceForm()->GetObjectCount());
    PdfAnnot noState(page, annots.ArrayGet(2));
    EXPECT_EQ(nullptr, noState.GetAppearanceForm());
    // The state is set on the dictionary: the cache keeps its null until cleared.
    noState.SetAppearanceState("On");
    EXPECT_EQ("On", noState.GetAppearanceState());
    EXPECT_EQ(nullptr, noState.GetAppearanceForm());
    noState.ClearAppearanceForms();
    ASSERT_NE(nullptr, noState.GetAppearanceForm());
    EXPECT_EQ(8, noState.GetAppearanceForm()->GetDictionary().GetObjectNumber());
    // An empty state removes the AS key instead of writing an empty name.
    noState.SetAppearanceState("");
    EXPECT_TRUE(noState.GetDictionary().DictGet("AS").IsEmpty());

    // Created over a dictionary of states: N becomes the one reference; the other keys stay.
    PdfForm* created = off.CreateAppearanceForm(PdfAnnot::kNormal, PdfRect{0, 0, 20, 20}, PdfMatrix());
    ASSERT_NE(nullptr, created);
    // The new form replaces the cached one of this mode at once, with no ClearAppearanceForms in
    // between.
    EXPECT_EQ(created, off.GetAppearanceForm());
    EXPECT_EQ(&off, created->GetOwnerAnnot());
    const FzObject n = off.GetAppearanceDict().DictGet("N");
    // Both must hold: N is a reference, and what it refers to is a stream. The dictionary with On
    // and Off that stood here is gone from N.
    EXPECT_TRUE(n.IsIndirect());
    EXPECT_TRUE(n.IsStream());
    EXPECT_EQ(created->GetDictionary().GetObjectNumber(), n.GetObjectNumber());
    // The lambda is called on the spot and turns the box into one text, so that a failure prints
    // all four values together. It shows that GetAppearanceBBox returns the box given to
    // CreateAppearanceForm.
    EXPECT_EQ("0 0 20 20", [&] {
        const PdfRect b = off.GetAppearanceBBox();
        return std::to_string(int(b.x0)) + " " + std::to_string(int(b.y0)) + " " + std::to_string(int(b.x1)) + " " +
               std::to_string(int(b.y1));
    }());

    // Without AP: AP is made with N referring to the new form.
    PdfAnnot fresh(page, annots.ArrayGet(0));
    // This is the annotation used as bare above. It is without AP here only because the integer
    // passed to SetAppearanceDict removed it, so the two parts must keep their order.
    ASSERT_TRUE(fresh.GetAppearanceDict().IsEmpty());
    PdfForm* first = fresh.CreateAppearanceForm(PdfAnnot::kNormal, PdfRect{0, 0, 20, 20}, PdfMatrix());
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first->GetDictionary().GetObjectNumber(), fresh.GetAppearanceDict().DictGet("N").GetObjectNumber());
    // Only the entry of the requested mode is made.
    EXPECT_TRUE(fresh.GetAppearanceDict().DictGet("R").IsEmpty());
    // Changes the box of the form just created, which GetAppearanceBBox then reads back.
    fresh.SetAppearanceBBox(PdfRect{1, 2, 3, 4});
    EXPECT_EQ(3.0f, fresh.GetAppearanceBBox().x1);

    // Modes are cached apart; a form set for a mode leaves the dictionary alone.
    PdfAnnot modes(page, annots.ArrayGet(3));
    ASSERT_NE(nullptr, modes.GetAppearanceForm());
    EXPECT_EQ(8, modes.GetAppearanceForm()->GetDictionary().GetObjectNumber());
    // Switching the mode needs no clearing, because each mode has a cache entry of its own: N
    // stays object 8 while D is read as object 9.
    modes.currentMode = PdfAnnot::kDown;
    ASSERT_NE(nullptr, modes.GetAppearanceForm());
    EXPECT_EQ(9, modes.GetAppearanceForm()->GetDictionary().GetObjectNumber());
    modes.currentMode = PdfAnnot::kRollover;
    // Remembers that there is no rollover form; SetAppearanceForm below has to replace that null.
    EXPECT_EQ(nullptr, modes.GetAppearanceForm());
    PdfForm* rollover = PdfForm::CreateNew(page, PdfRect{0, 0, 1, 1}, PdfMatrix());
    ASSERT_NE(nullptr, rollover);
    // The annotation keeps this very pointer and becomes the form's owner annotation, so the test
    // does not delete it. AP gets no R entry: the form exists in the cache alone.
    modes.SetAppearanceForm(rollover, PdfAnnot::kRollover);
    EXPECT_EQ(rollover, modes.GetAppearanceForm());
    EXPECT_EQ(&modes, rollover->GetOwnerAnnot());
    EXPECT_TRUE(modes.GetAppearanceDict().DictGet("R").IsEmpty());
    // Back in the normal mode the form of object 8 is still there, untouched by what was set for
    // the rollover mode.
    modes.currentMode = PdfAnnot::kNormal;
    EXPECT_EQ(8, modes.GetAppearanceForm()->GetDictionary().GetObjectNumber());
}

// Producers that stamp one picture many times let the annotations share one AP dictionary.
TEST(PdfAnnotTest, NewFormOfOneAnnotationLeavesASharedAppearanceAlone)
{
    // Objects 4 and 5 are the annotations, 6 is the AP dictionary both refer to, and 7 is the
    // stream under its N.
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenWithAnnots(
        dir,
        {"<< /Type /Annot /Subtype /Square /Rect [0 0 20 20] /AP 6 0 R >>",
         "<< /Type /Annot /Subtype /Square /Rect [30 30 50 50] /AP 6 0 R >>"},
        {"<< /N 7 0 R >>", Ap("0 0 10 10 re f")});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    const FzObject annots = page->GetDictionary().DictGet("Annots");
    PdfAnnot one(page, annots.ArrayGet(0));
    // Writing the new N into object 6 would change the picture of the second annotation too. The
    // first annotation has to end up with an AP of its own.
    PdfForm* form = one.CreateAppearanceForm(PdfAnnot::kNormal, PdfRect{0, 0, 20, 20}, PdfMatrix());
    ASSERT_NE(nullptr, form);
    EXPECT_EQ(form->GetDictionary().GetObjectNumber(), one.GetAppearanceDict().DictGet("N").GetObjectNumber());
    PdfAnnot other(page, annots.ArrayGet(1));
    // Both levels are checked: the second annotation still refers to object 6, and the N in it is
    // still object 7.
    EXPECT_EQ(7, other.GetAppearanceDict().DictGet("N").GetObjectNumber());
    EXPECT_EQ(6, other.GetDictionary().DictGet("AP").GetObjectNumber());
}

// CreateAppearanceForm may touch AP only once it has a form. If N were changed first, a failure
// would lose the existing appearance.
TEST(PdfAnnotTest, FormThatCannotBeMadeLeavesTheAppearanceAsItWas)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc =
        OpenWithAnnots(dir, {"<< /Type /Annot /Subtype /Square /Rect [0 0 20 20] /AP << /N 5 0 R >> >>"},
                       {Ap("0 0 10 10 re f")});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    // Without a page there is no holder to make a form in.
    PdfAnnot orphan(nullptr, page->GetDictionary().DictGet("Annots").ArrayGet(0));
    EXPECT_EQ(nullptr, orphan.CreateAppearanceForm(PdfAnnot::kNormal, PdfRect{0, 0, 1, 1}, PdfMatrix()));
    // Without a page the existing N is not loaded as a form either, though the dictionary itself
    // can still be read.
    EXPECT_EQ(nullptr, orphan.GetAppearanceForm());
    EXPECT_EQ(5, orphan.GetAppearanceDict().DictGet("N").GetObjectNumber());
}

// The matrix has to map the form's BBox onto Rect, here (100, 100) to (120, 140), by scale and
// offset without rotation.
TEST(PdfAnnotTest, AppearanceMatrixPlacesTheBoxOnRect)
{
    struct Case {
        std::string bbox;
        PdfMatrix want;
    };
    PdfMatrix stretched;
    // A 10 x 20 box on a 20 x 40 Rect: 20 / 10 and 40 / 20 both give 2.
    stretched.a = 2, stretched.d = 2, stretched.e = 100, stretched.f = 100;
    // A box without width: no x scale, and the x offset is Rect's own.
    PdfMatrix flat;
    // The box is 15 high, from y 5 to y 20, so d = 40 / 15 = 2.667. The offset takes off the
    // scaled lower edge: f = 100 - 5 * 2.667 = 86.67, which puts y 5 at 100 and y 20 at 140. The
    // width is 0 and cannot be divided by, hence a = 0.
    flat.a = 0, flat.d = 40.0f / 15.0f, flat.e = 100, flat.f = 100 - 5 * (40.0f / 15.0f);
    const std::vector<Case> cases = {{"0 0 10 20", stretched}, {"5 5 5 20", flat}};
    std::vector<std::string> annots, extra;
    for (size_t i = 0; i < cases.size(); ++i) {
        // The form of case i is the extra object after all annotations: 4 + 2 + i, so 6 and 7.
        annots.push_back("<< /Type /Annot /Subtype /Square /Rect [100 100 120 140] /AP << /N " +
                         std::to_string(4 + cases.size() + i) + " 0 R >> >>");
        // The streams are empty because only the BBox matters here.
        extra.push_back("<< /Type /XObject /Subtype /Form /BBox [" + cases[i].bbox +
                        "] /Length 0 >>\nstream\n\nendstream");
    }
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenWithAnnots(dir, annots, extra);
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].bbox);
        PdfAnnot annot(page, page->GetDictionary().DictGet("Annots").ArrayGet(static_cast<int>(i)));
        const PdfMatrix m = annot.GetAppearanceMatrix();
        EXPECT_FLOAT_EQ(cases[i].want.a, m.a);
        EXPECT_FLOAT_EQ(0, m.b);
        EXPECT_FLOAT_EQ(0, m.c);
        EXPECT_FLOAT_EQ(cases[i].want.d, m.d);
        EXPECT_FLOAT_EQ(cases[i].want.e, m.e);
        EXPECT_FLOAT_EQ(cases[i].want.f, m.f);
    }
}

TEST(PdfAnnotTest, ImageXObjectIdOfTheNormalAppearance)
{
    fzdoctest::TempDir dir;
    // Objects 4 and 5 are the stamps, 6 is a form whose Resources are empty, and 7 is a one pixel
    // image. The pixel is not a zero byte, since the literal becomes a std::string and would end
    // there.
    std::unique_ptr<PdfDocument> doc = OpenWithAnnots(
        dir,
        {"<< /Type /Annot /Subtype /Stamp /Rect [0 0 20 20] /AP << /N 6 0 R >> >>",
         "<< /Type /Annot /Subtype /Stamp /Rect [0 0 20 20] /AP << /N << /Type /XObject >> >> >>"},
        {"<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << >> /Length 0 >>\nstream\n\nendstream",
         "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 1 >>"
         "\nstream\n\x80\nendstream"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    PdfAnnot stamp(page, page->GetDictionary().DictGet("Annots").ArrayGet(0));
    EXPECT_EQ(0u, stamp.GetImageXObjectId());
    // 0 means no image: the call must not leave an empty XObject dictionary behind either.
    stamp.SetImageXObjectId(0);
    EXPECT_TRUE(stamp.GetAppearanceDict().DictGet("N").DictGet("Resources").DictGet("XObject").IsEmpty());
    // The XObject dictionary is made for it.
    stamp.SetImageXObjectId(7);
    EXPECT_EQ(7u, stamp.GetImageXObjectId());
    // The image is entered in the resources of N under the key VYIMG, as a reference to object 7
    // and not as a copy.
    EXPECT_EQ(7, stamp.GetAppearanceDict().DictGet("N").DictGet("Resources").DictGet("XObject").DictGet("VYIMG")
                     .GetObjectNumber());
    // N written inline is no object to put a resource into.
    PdfAnnot inlineN(page, page->GetDictionary().DictGet("Annots").ArrayGet(1));
    inlineN.SetImageXObjectId(7);
    EXPECT_EQ(0u, inlineN.GetImageXObjectId());
    EXPECT_TRUE(inlineN.GetAppearanceDict().DictGet("N").DictGet("Resources").IsEmpty());
}

// The bytes of DA for each colour kind and font name, and the manager reading them back.
TEST(PdfAnnotTest, DefaultAppearanceBytesAndTheirReading)
{
    // What to set on a free text annotation, and the exact DA that must come out.
    struct Case {
        const char* name;
        PdfColor color;
        std::string font;
        float size;
        std::string da;
    };
    // The number of components picks the operator: 1 writes g, 3 rg, 4 k, and none writes no
    // colour. Components get three decimals and the size is rounded, 12.4 to 12 and 9.6 to 10. In
    // a name, characters that would end it are written as # and two hex digits: a blank, 0x20, as
    // #20 and a slash, 0x2F, as #2F.
    const std::vector<Case> cases = {
        {"red", PdfColor(1, 0, 0), "Helv", 12.4f, "1.000 0.000 0.000 rg /Helv 12 Tf"},
        {"blue", PdfColor(0, 0, 1), "Helv", 9.6f, "0.000 0.000 1.000 rg /Helv 10 Tf"},
        {"grey", PdfColor(std::vector<float>{0.5f}), "Helv", 10, "0.500 g /Helv 10 Tf"},
        {"cmyk", PdfColor(std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}), "F1", 9, "0.100 0.200 0.300 0.400 k /F1 9 Tf"},
        {"no colour", PdfColor(), "Helv", 12, "/Helv 12 Tf"},
        {"blank in the name", PdfColor(), "My Font", 12, "/My#20Font 12 Tf"},
        {"delimiter in the name", PdfColor(), "A/B", 12, "/A#2FB 12 Tf"},
    };
    std::vector<std::string> annots;
    for (size_t i = 0; i < cases.size(); ++i)
        annots.push_back("<< /Type /Annot /Subtype /FreeText /Rect [0 0 100 20] >>");
    // The square comes after one free text for each case, so its index is cases.size().
    annots.push_back("<< /Type /Annot /Subtype /Square /Rect [0 0 100 20] >>");
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenWithAnnots(dir, annots);
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    const FzObject list = page->GetDictionary().DictGet("Annots");
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        PdfAnnot annot(page, list.ArrayGet(static_cast<int>(i)));
        annot.SetFontName(c.font);
        annot.SetFontSize(c.size);
        annot.SetTextColor(c.color);
        // Puts the font, size and colour held by the annotation into DA, so the setters have to
        // come first.
        annot.WriteDefaultAppearance();
        const FzObject da = annot.GetDictionary().DictGet("DA");
        EXPECT_EQ(c.da, Bytes(da));
        // Read back as written.
        PdfAnnot again(page, list.ArrayGet(static_cast<int>(i)));
        again.SetFontName(folvane::PdfPageAnnotManager::ParseDAFontName(da));
        EXPECT_EQ(c.font, again.GetFontName());
        // The rounding was done on writing, so 12.4 comes back as 12.
        EXPECT_FLOAT_EQ(std::round(c.size), folvane::PdfPageAnnotManager::ParseDAFontSize(da));
        const PdfColor color = folvane::PdfPageAnnotManager::ParseDAColor(da);
        // An assert, because the loop below indexes both colours and must not run past the shorter
        // one.
        ASSERT_EQ(c.color.size(), color.size());
        for (size_t k = 0; k < color.size(); ++k)
            EXPECT_NEAR(c.color[k], color[k], 1e-6);
    }
    PdfAnnot square(page, list.ArrayGet(static_cast<int>(cases.size())));
    // A square has no default appearance: even with a font name set, no DA is written.
    square.SetFontName("Helv");
    square.WriteDefaultAppearance();
    EXPECT_TRUE(square.GetDictionary().DictGet("DA").IsEmpty());

    // A DA as another producer might write it, and what the three parsers must find in it.
    struct Parse {
        std::string da, font;
        float size;
        std::vector<float> color;
    };
    // Colour and font may come in either order, and numbers may lack the leading zero. A colour
    // needs as many operands as its operator takes: "0 0 rg" has two of three, so no colour
    // results, while font and size are still read.
    const std::vector<Parse> parses = {
        {"/Helv 12 Tf .5 g", "Helv", 12, {0.5f}},
        {"/F1 9 Tf .1 .2 .3 .4 k", "F1", 9, {0.1f, 0.2f, 0.3f, 0.4f}},
        {"0 0 1 rg /Helv 12 Tf", "Helv", 12, {0, 0, 1}},
        {"/My#20Font 9 Tf", "My Font", 9, {}},
        // The last colour operator is the one the text is drawn in.
        {"1 0 0 rg /Helv 9 Tf 0 g", "Helv", 9, {0}},
        // Too few operands for the operator: none.
        {"0 0 rg /Helv 9 Tf", "Helv", 9, {}},
        // A '#' without two hex digits is kept.
        {"/A#2 9 Tf", "A#2", 9, {}},
    };
    for (const Parse& c : parses) {
        SCOPED_TRACE(c.da);
        const FzObject da = FzObject::NewString(doc->GetLibraryDocument(), c.da.data(), static_cast<int>(c.da.size()));
        // Only carries the parsed font name through SetFontName and GetFontName; nothing is
        // written to the dictionary.
        PdfAnnot annot(page, list.ArrayGet(0));
        annot.SetFontName(folvane::PdfPageAnnotManager::ParseDAFontName(da));
        EXPECT_EQ(c.font, annot.GetFontName());
        EXPECT_FLOAT_EQ(c.size, folvane::PdfPageAnnotManager::ParseDAFontSize(da));
        const PdfColor color = folvane::PdfPageAnnotManager::ParseDAColor(da);
        ASSERT_EQ(c.color.size(), color.size());
        for (size_t k = 0; k < color.size(); ++k)
            EXPECT_NEAR(c.color[k], color[k], 1e-6);
    }
}

// A free text whose DA sets a grey keeps it when the comment is written again.
TEST(PdfAnnotTest, GreyTextColourSurvivesAnUpdate)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenWithAnnots(
        dir, {"<< /Type /Annot /Subtype /FreeText /Rect [20 20 120 60] /Contents (Grey) /DA (/Helv 12 Tf .5 g) >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    // Taken from the page's manager, not built here, so it is the object that UpdateComment
    // changes and whose dictionary is read at the end.
    PdfAnnot* annot = page->GetAnnotManager()->FindAnnot(4);
    ASSERT_TRUE(annot);
    // One component: the grey has been read as a grey and not spread over three RGB values.
    ASSERT_EQ(1u, annot->GetTextColor().size());
    // The record is handed back unchanged, so a difference in DA could only come from the reading
    // and writing.
    folvane::PdfPageComment::Data record = page->GetAnnotManager()->GetCommentRecordById(4);
    ASSERT_TRUE(page->GetAnnotManager()->UpdateComment(record, false));
    // The notation changes, the value does not: ".5 g" after the font becomes "0.500 g" before it.
    // A detour over RGB would end in an rg operator instead.
    EXPECT_EQ("0.500 g /Helv 12 Tf", Bytes(annot->GetDictionary().DictGet("DA")));
}

// After the turn the box is shifted so that its lower-left corner lies at (0, 0), wherever the
// original rect was.
TEST(PdfAnnotTest, RectRotationMatrixPutsTheTurnedBoxAtTheOrigin)
{
    struct Case {
        int degrees;
        PdfRect rect, want;
    };
    // A quarter turn swaps the sides, so the 20 x 10 box becomes 10 x 20; a half turn keeps them.
    // -90 has to give the same box as 270.
    const std::vector<Case> cases = {
        {90, {0, 0, 100, 50}, {0, 0, 50, 100}},
        {0, {10, 10, 30, 20}, {0, 0, 20, 10}},
        {180, {10, 10, 30, 20}, {0, 0, 20, 10}},
        {270, {10, 10, 30, 20}, {0, 0, 10, 20}},
        {-90, {10, 10, 30, 20}, {0, 0, 10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const PdfMatrix m = folvane::RectRotationMatrix(c.degrees, c.rect);
        const PdfRect got = folvane::FzGeometryMath::TransformRect(c.rect, m);
        EXPECT_NEAR(c.want.x0, got.x0, 1e-4);
        EXPECT_NEAR(c.want.y0, got.y0, 1e-4);
        EXPECT_NEAR(c.want.x1, got.x1, 1e-4);
        EXPECT_NEAR(c.want.y1, got.y1, 1e-4);
    }
    // Turned by 90: the lower-left corner goes to the lower right of the turned box.
    const folvane::PdfPoint corner =
        folvane::FzGeometryMath::TransformPoint({0, 0}, folvane::RectRotationMatrix(90, PdfRect{0, 0, 100, 50}));
    // The box alone cannot tell 90 from 270, a corner can. Turning 100 x 50 counterclockwise puts
    // it at x -50 to 0, and the shift by 50 that follows takes the corner (0, 0) to (50, 0).
    EXPECT_NEAR(50, corner.x, 1e-4);
    EXPECT_NEAR(0, corner.y, 1e-4);
}

// SetAction and SetFileSpec give the annotation a record to hold; the dictionary changes when
// WriteAction or WriteFileSpec is called.
TEST(PdfAnnotTest, HeldActionAndFileSpecificationAreWrittenBack)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenWithAnnots(
        dir, {"<< /Type /Annot /Subtype /Link /Rect [0 0 20 20] /Dest [3 0 R /Fit] >>",
              "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 20 20] /FS (old.txt) >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    const FzObject list = page->GetDictionary().DictGet("Annots");

    PdfAnnot link(page, list.ArrayGet(0));
    // No action is held yet, so there is nothing to write and no A entry may appear.
    link.WriteAction();
    EXPECT_TRUE(link.GetDictionary().DictGet("A").IsEmpty());
    // An action that writes no object leaves A and Dest alone.
    link.SetAction(new folvane::PdfAction(0));
    link.WriteAction();
    EXPECT_TRUE(link.GetDictionary().DictGet("A").IsEmpty());
    EXPECT_TRUE(link.GetDictionary().DictGet("Dest").IsArray());
    auto* uri = new folvane::PdfAction(folvane::ActionKindFromName("URI"));
    uri->uri = folvane::PdfString(std::string("https://example.org/"));
    // Replaces the action held before. Both were created with new and handed over, and the test
    // deletes neither.
    link.SetAction(uri);
    link.WriteAction();
    EXPECT_EQ("URI", link.GetDictionary().DictGet("A").DictGet("S").ToName());
    // A link has either an action or a destination, so writing A has to take Dest away.
    EXPECT_TRUE(link.GetDictionary().DictGet("Dest").IsEmpty());

    PdfAnnot attachment(page, list.ArrayGet(1));
    attachment.SetFileSpec(new folvane::PdfFileSpec("report.pdf"));
    attachment.WriteFileSpec();
    const FzObject fs = attachment.GetDictionary().DictGet("FS");
    // The old value was a plain string; it is replaced by a file specification dictionary with the
    // name under F.
    ASSERT_TRUE(fs.IsDict());
    EXPECT_EQ("report.pdf", fs.DictGet("F").ToPdfString().ToUtf8());
    // Holding none is written back as well: the FS key goes away instead of keeping the last file.
    attachment.SetFileSpec(nullptr);
    attachment.WriteFileSpec();
    EXPECT_TRUE(attachment.GetDictionary().DictGet("FS").IsEmpty());
}

// The render path: a signature widget without frame colours is not built, another widget is
// drawn in memory, a square without an appearance gets its N built.
TEST(PdfAnnotTest, RenderedFormOfAnAnnotationWithoutAppearance)
{
    fzdoctest::TempDir dir;
    // This helper also takes entries for the catalog and the page. Here objects 4 to 6 are the
    // annotations and 7 is the font, which DR offers under the name Helv that the text field's DA
    // uses.
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
        dir, "/AcroForm << /Fields [4 0 R 5 0 R] /DR << /Font << /Helv 7 0 R >> >> >>", "/MediaBox [0 0 200 200]",
        {
            "<< /Type /Annot /Subtype /Widget /FT /Sig /T (sig) /F 4 /Rect [10 10 90 40] >>",
            "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /F 4 /Rect [10 50 90 80] /V (Hello) "
            "/DA (/Helv 12 Tf 0 g) >>",
            "<< /Type /Annot /Subtype /Square /Rect [100 100 150 150] /C [1 0 0] /BS << /W 1 >> >>",
        },
        {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    // These belong to the page's manager and are not deleted here.
    PdfAnnot* signature = page->GetAnnotManager()->FindAnnot(4);
    PdfAnnot* text = page->GetAnnotManager()->FindAnnot(5);
    PdfAnnot* square = page->GetAnnotManager()->FindAnnot(6);
    ASSERT_TRUE(signature && text && square);

    // The caller owns what GetOrBuildAppearanceForm returns, so even a result expected to be null
    // goes into a unique_ptr.
    EXPECT_EQ(nullptr, std::unique_ptr<PdfForm>(signature->GetOrBuildAppearanceForm()));
    EXPECT_TRUE(signature->GetAppearanceDict().IsEmpty());

    std::unique_ptr<PdfForm> drawn(text->GetOrBuildAppearanceForm());
    ASSERT_TRUE(drawn);
    // The field's value was drawn into the form, yet AP is still missing: rendering a widget must
    // not change the document.
    EXPECT_GT(drawn->GetObjectCount(), 0);
    EXPECT_TRUE(text->GetAppearanceDict().IsEmpty());

    // Other kinds are built for display by the page's cache, never here into the dictionary.
    EXPECT_EQ(nullptr, std::unique_ptr<PdfForm>(square->GetOrBuildAppearanceForm()));
    EXPECT_TRUE(square->GetAppearanceDict().IsEmpty());
}

} // namespace
