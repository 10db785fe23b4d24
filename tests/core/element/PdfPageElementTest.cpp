// Page elements: kinds and casts, boxes and conversions through nested forms on rotated pages
// with an offset crop box, holder marking with form bounds, attaching and detaching.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "PdfPageTestSupport.h"
#include "annot/PdfAnnot.h"
#include "document/PdfDocument.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "page/PdfPage.h"
#include "annot/PdfPageComment.h"
#include "annot/PdfPageField.h"
#include "element/PdfPageForm.h"
#include "element/PdfPageImage.h"
#include "annot/PdfPageLink.h"
#include "element/PdfPagePath.h"
#include "element/PdfPageShade.h"
#include "text/PdfPageText.h"
#include "types/PdfDowncast.h"

using folvane::FzObject;
using folvane::PdfDocument;
using folvane::PdfForm;
using folvane::PdfFormObject;
using folvane::PdfMatrix;
using folvane::PdfPage;
using folvane::PdfPageElement;
using folvane::PdfPoint;
using folvane::PdfRect;

namespace {

// A one-page document (page object 3) read from a file of a temporary folder.
class OnePage {
public:
    // The boxes string goes into the page dictionary as it is, so a test picks its own MediaBox,
    // CropBox and Rotate. The content is a lone moveto, which paints nothing: objects on the page
    // are those the test adds. If the file does not open, Page() stays null, which is why each
    // test asserts on it first.
    explicit OnePage(const std::string& boxes)
    {
        const std::string content = "0 0 m\n";
        const std::string bytes = fzdoctest::MakePdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R " + boxes + " /Contents 4 0 R /Resources << >> >>",
            "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        });
        const std::string path = m_dir.File("elements.pdf");
        fzdoctest::WriteFile(path, bytes);
        m_doc.reset(PdfDocument::OpenFile(path));
        if (m_doc) {
            m_doc->InitPageList();
            m_page.reset(m_doc->CreatePage(0));
        }
    }

    PdfPage* Page() const { return m_page.get(); }

private:
    // Members are destroyed in reverse order, so the page goes before its document and the
    // document before the folder holding its file. Keep this order when adding members.
    fzdoctest::TempDir m_dir;
    std::unique_ptr<PdfDocument> m_doc;
    std::unique_ptr<PdfPage> m_page;
};

// The crop box is 300 x 450 points and starts at (100, 50), so a conversion that forgets the
// offset or swaps the sides wrongly gives a visible difference. The two rotations turn in opposite
// directions.
constexpr const char* kRotatedBoxes[] = {
    "/MediaBox [0 0 612 792] /CropBox [100 50 400 500] /Rotate 90",
    "/MediaBox [0 0 612 792] /CropBox [100 50 400 500] /Rotate 270",
};

using pagetest::ExpectRect;
using pagetest::Scale;
using pagetest::Translation;

// The nested forms with one object in the inner form.
struct Nest : pagetest::NestedForms {
    // An object of the inner form, two placements away from the page. It is appended there, and
    // the tests do not delete it.
    pagetest::TestObject* leaf = nullptr;
};

Nest MakeNest(PdfPage* page)
{
    Nest n;
    // Assigns just the base part of n, which leaves leaf to be filled in below.
    static_cast<pagetest::NestedForms&>(n) = pagetest::MakeNestedForms(page);
    // The object is told its holder on construction and is also appended to it. Both directions
    // are needed: walks towards the page start from the object, and bounds are gathered from the
    // holder's list.
    n.leaf = new pagetest::TestObject(n.inner);
    n.leaf->SetBBox(PdfRect{1, 2, 3, 4});
    n.inner->AppendObject(n.leaf);
    return n;
}

} // namespace

TEST(PdfPageElementTest, KindsAnswerTheirTypeAndOwnCast)
{
    OnePage doc("/MediaBox [0 0 612 792]");
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    std::vector<std::unique_ptr<PdfPageElement>> elements;
    // The order matters: an element's place in this list is the type number expected from it, from
    // 0 for the comment to 7 for the text. The null data pointers are deliberate, as the neutral
    // answers below are those of elements with nothing behind them.
    elements.emplace_back(new folvane::PdfPageComment(page, nullptr, 24));
    elements.emplace_back(new folvane::PdfPageForm(page, nullptr));
    elements.emplace_back(new folvane::PdfPageImage(page, 1, nullptr));
    elements.emplace_back(new folvane::PdfPageLink(page, nullptr));
    elements.emplace_back(new folvane::PdfPagePath(page, 1, nullptr));
    elements.emplace_back(new folvane::PdfPageShade(page, nullptr));
    elements.emplace_back(new folvane::PdfPageField(page, nullptr, nullptr));
    elements.emplace_back(new folvane::PdfPageText(page, nullptr));
    for (size_t i = 0; i < elements.size(); ++i) {
        PdfPageElement* e = elements[i].get();
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<int>(i), e->GetType());
        // The folders above reach their own kinds by the checked downcast.
        const void* casts[] = {folvane::Downcast<folvane::PdfPageComment>(e), e->AsForm(), e->AsImage(),
                               folvane::Downcast<folvane::PdfPageLink>(e),    e->AsPath(), e->AsShade(),
                               folvane::Downcast<folvane::PdfPageField>(e),   folvane::Downcast<folvane::PdfPageText>(e)};
        for (size_t k = 0; k < 8; ++k)
            EXPECT_EQ(k == i ? static_cast<const void*>(e) : nullptr, casts[k]);
        // Neither a page object nor an annotation: neutral answers.
        EXPECT_EQ(nullptr, e->GetHolder());
        EXPECT_FALSE(e->IsInForm());
        EXPECT_TRUE(e->GetHolderMatrix().IsIdentity());
        ExpectRect(PdfRect(), e->GetBBox(), 0);
        EXPECT_EQ(nullptr, e->MarkHoldersModified(true));
        // With no object behind the element there is nothing to move, and both calls have to
        // return without touching the page.
        e->Attach();
        e->Detach();
    }
}

TEST(PdfPageElementTest, ObjectOnThePageUsesThePageTransformsAlone)
{
    for (const char* boxes : kRotatedBoxes) {
        SCOPED_TRACE(boxes);
        OnePage doc(boxes);
        PdfPage* page = doc.Page();
        ASSERT_NE(nullptr, page);
        auto* object = new pagetest::TestObject(page);
        object->SetBBox(PdfRect{150, 100, 250, 300});
        page->AppendObject(object);
        // The object sits directly on the page, so its holder matrix is the identity, and the
        // element's box is the object's PDF box put through the crop offset and rotation alone.
        folvane::PdfPageShade shade(page, object);
        EXPECT_FALSE(shade.IsInForm());
        EXPECT_TRUE(shade.GetHolderMatrix().IsIdentity());
        EXPECT_EQ(page, shade.GetHolder());
        ExpectRect(page->PdfToRotatedRect(object->GetBBox()), shade.GetBBox());
        ExpectRect(page->PdfToRotatedRect(PdfRect{0, 0, 10, 10}), shade.ObjectRectToPage(PdfRect{0, 0, 10, 10}));
    }
}

TEST(PdfPageElementTest, NestedFormsApplyTheInnerPlacementFirst)
{
    for (const char* boxes : kRotatedBoxes) {
        SCOPED_TRACE(boxes);
        OnePage doc(boxes);
        PdfPage* page = doc.Page();
        ASSERT_NE(nullptr, page);
        Nest n = MakeNest(page);
        folvane::PdfPagePath path(page, 1, n.leaf);
        EXPECT_TRUE(path.IsInForm());
        EXPECT_EQ(n.inner, path.GetHolder());
        // The forms scale by 2 and then move by (100, 50), so a leaf point (x, y) lands at (2x +
        // 100, 2y + 50). With the order reversed the offsets would be doubled too, giving e = 200
        // and f = 100.
        const PdfMatrix m = path.GetHolderMatrix();
        EXPECT_FLOAT_EQ(2, m.a);
        EXPECT_FLOAT_EQ(0, m.b);
        EXPECT_FLOAT_EQ(0, m.c);
        EXPECT_FLOAT_EQ(2, m.d);
        EXPECT_FLOAT_EQ(100, m.e);
        EXPECT_FLOAT_EQ(50, m.f);
        // Leaf box [1 2 3 4] -> PDF [102 54 106 58].
        ExpectRect(page->PdfToRotatedRect(PdfRect{102, 54, 106, 58}), path.GetBBox());

        // Round trips through the rotated page.
        const PdfPoint points[] = {{0, 0}, {1.5f, -2}, {37, 11}};
        // The point (1.5, -2) must come to (103, 46) in PDF space and then return to itself. The
        // middle step goes back through the page's own conversion, so an error that cancels out in
        // the round trip still shows.
        for (const PdfPoint& p : points) {
            const PdfPoint onPage = path.ObjectPointToPage(p);
            const PdfPoint pdf = page->RotatedToPdfPoint(onPage);
            EXPECT_NEAR(2 * p.x + 100, pdf.x, 1e-3f);
            EXPECT_NEAR(2 * p.y + 50, pdf.y, 1e-3f);
            const PdfPoint back = path.PagePointToObject(onPage);
            EXPECT_NEAR(p.x, back.x, 1e-3f);
            EXPECT_NEAR(p.y, back.y, 1e-3f);
        }
        // A quarter turn swaps which corners are lowest, so the conversions must put the edges
        // back in order for the rectangle to return equal.
        const PdfRect r{1, 1, 4, 9};
        ExpectRect(r, path.PageRectToObject(path.ObjectRectToPage(r)));
    }
}

TEST(PdfPageElementTest, RecordBasedBoxIsTheAnnotationRect)
{
    OnePage doc(kRotatedBoxes[0]);
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    // The Rect is written with its larger corner first. The element's box must come from the
    // ordered form, [120 90 300 400].
    const FzObject dict = ParseTestObject(page->GetLibDoc(), "<< /Subtype /Link /Rect [300 400 120 90] >>");
    ASSERT_FALSE(dict.IsEmpty());
    folvane::PdfAnnot annot(page, dict);
    folvane::PdfPageLink link(page, &annot);
    ExpectRect(page->PdfToRotatedRect(PdfRect{120, 90, 300, 400}), link.GetBBox());
    ExpectRect(link.GetBBox(), link.GetData().rect);
    EXPECT_EQ(nullptr, link.GetHolder());
}

TEST(PdfPageElementTest, MarkHoldersModifiedAlwaysRefreshesFormBounds)
{
    OnePage doc("/MediaBox [0 0 612 792]");
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    Nest n = MakeNest(page);
    // The leaf changes without telling anyone, and all three holders are marked modified
    // beforehand. A walk that stopped at a holder already marked would leave the form boxes at
    // their old size.
    n.leaf->SetBBox(PdfRect{0, 0, 50, 50});
    page->SetModified(true);
    n.outer->SetModified(true);
    n.inner->SetModified(true);
    folvane::PdfPagePath path(page, 1, n.leaf);

    // Returns the holder nearest to the object, the inner form, and not the page at the end of the
    // chain.
    EXPECT_EQ(n.inner, path.MarkHoldersModified(true));
    EXPECT_TRUE(page->IsModified());
    // Inner BBox grows to [0 0 50 50]; through scale 2 the inner object covers [0 0 100 100];
    // the outer form then covers that, placed by translate 100 0 and translate 0 50.
    ExpectRect(PdfRect{0, 0, 100, 100}, n.innerObject->GetBBox());
    // Each level builds on the one below, so the inner box has to be refreshed first: [0 0 100
    // 100] moved by (100, 50) gives [100 50 200 150].
    ExpectRect(PdfRect{100, 50, 200, 150}, n.outerObject->GetBBox());

    // Clearing walks the whole chain when every holder differs.
    path.MarkHoldersModified(false);
    EXPECT_FALSE(n.inner->IsModified());
    EXPECT_FALSE(n.outer->IsModified());
    EXPECT_FALSE(page->IsModified());
}

TEST(PdfPageElementTest, ImageDetachAndAttachKeepThePosition)
{
    OnePage doc("/MediaBox [0 0 612 792]");
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    auto* first = new pagetest::TestObject(page);
    auto* middle = new pagetest::TestObject(page);
    auto* last = new pagetest::TestObject(page);
    page->AppendObject(first);
    page->AppendObject(middle);
    page->AppendObject(last);
    {
        // The element lives in its own block so that it is destroyed while the page still exists,
        // and the state it leaves behind can be checked.
        folvane::PdfPageImage image(page, 1, middle);
        image.Detach();
        EXPECT_TRUE(image.IsDetached());
        EXPECT_EQ(2, page->GetObjectCount());
        EXPECT_TRUE(page->IsModified());
        // A second Detach must change nothing, and above all must not take another object out of
        // the page.
        image.Detach();
        EXPECT_EQ(2, page->GetObjectCount());
        // Clearing the flag first shows that Attach marks the page itself, and that the mark is
        // not left over from Detach.
        page->SetModified(false);
        image.Attach();
        EXPECT_FALSE(image.IsDetached());
        EXPECT_EQ(1, page->IndexOfObject(middle));
        EXPECT_TRUE(page->IsModified());
        // Detached when the element goes: the element deletes the object.
        image.Detach();
    }
    // The middle object was detached when its element ended, so the page is left with the first
    // and the last.
    EXPECT_EQ(2, page->GetObjectCount());
}

TEST(PdfPageElementTest, PathAttachesBeforeItsAnchorAndFormWhereItWas)
{
    OnePage doc("/MediaBox [0 0 612 792]");
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    auto* a = new pagetest::TestObject(page);
    auto* b = new pagetest::TestObject(page);
    auto* c = new pagetest::TestObject(page);
    page->AppendObject(a);
    page->AppendObject(b);
    page->AppendObject(c);

    folvane::PdfPagePath path(page, 1, c);
    path.Detach();
    // Attaching puts the object just before its anchor: the page goes from a, b to c, a, b.
    path.SetAnchor(a);
    path.Attach();
    EXPECT_EQ(0, page->IndexOfObject(c));

    // An anchor no longer in the holder appends.
    folvane::PdfPagePath other(page, 2, b);
    other.Detach();
    // The anchor is the detached object itself, so it cannot be found in the holder. The object is
    // appended, which gives index 2 in c, a, b.
    other.SetAnchor(b);
    other.Attach();
    EXPECT_EQ(2, page->IndexOfObject(b));

    // No anchor is set this time: the form element has to remember the index its object had when
    // it was detached.
    folvane::PdfPageForm cover(page, c, 1);
    cover.Detach();
    EXPECT_EQ(-1, page->IndexOfObject(c));
    // Back below the objects drawn after it, not on top of them.
    cover.Attach();
    EXPECT_EQ(0, page->IndexOfObject(c));
    EXPECT_EQ(0u, cover.GetFormObjectId());
}

TEST(PdfPageElementTest, AppearanceFormEndsTheChainAtTheAnnotationRect)
{
    OnePage doc("/MediaBox [0 0 612 792]");
    PdfPage* page = doc.Page();
    ASSERT_NE(nullptr, page);
    const FzObject dict = ParseTestObject(page->GetLibDoc(), "<< /Subtype /Square /Rect [100 200 140 260] >>");
    ASSERT_FALSE(dict.IsEmpty());
    folvane::PdfAnnot annot(page, dict);
    // BBox [0 0 10 10] under Matrix scale 2 covers [0 0 20 20]; Rect is 40 x 60 at (100, 200).
    PdfForm* appearance = PdfForm::CreateNew(page, PdfRect{0, 0, 10, 10}, Scale(2));
    ASSERT_NE(nullptr, appearance);
    annot.SetAppearanceForm(appearance);
    // Setting the form also links it back to its annotation. The holder walk needs that link to go
    // on from the form to the annotation's place on the page.
    EXPECT_EQ(&annot, appearance->GetOwnerAnnot());
    const PdfMatrix am = annot.GetAppearanceMatrix();
    EXPECT_FLOAT_EQ(2, am.a);
    EXPECT_FLOAT_EQ(3, am.d);
    EXPECT_FLOAT_EQ(100, am.e);
    EXPECT_FLOAT_EQ(200, am.f);

    pagetest::TestObject* leaf = new pagetest::TestObject(appearance);
    leaf->SetBBox(PdfRect{0, 0, 10, 10});
    appearance->AppendObject(leaf);
    folvane::PdfPagePath path(page, 1, leaf);
    // Matrix scale 2, then the appearance matrix: [4 0 0 6 100 200].
    const PdfMatrix m = path.GetHolderMatrix();
    EXPECT_FLOAT_EQ(4, m.a);
    EXPECT_FLOAT_EQ(6, m.d);
    EXPECT_FLOAT_EQ(100, m.e);
    EXPECT_FLOAT_EQ(200, m.f);
    ExpectRect(PdfRect{100, 200, 140, 260}, path.GetBBox());

    // The page's own placement walk does not follow annotations.
    PdfMatrix placement;
    // The placement starts as the identity and has to stay so: this walk adds neither the
    // appearance matrix nor the form's own scale by 2. Code that needs the place of an appearance
    // object has to use the element's holder matrix, as above.
    folvane::PdfPageObjectHolder::ConcatPageMatrix(appearance, placement);
    EXPECT_TRUE(placement.IsIdentity());
}
