// Annotation reading that the page renderer relies on: kinds, flags and reply keys, the drawing
// order of the page's annotations, and the appearance form of the current state.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "annot/PdfAnnot.h"
#include "annot/PdfPageAnnotManager.h"
#include "content/PdfForm.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"

namespace {

using folvane::PdfAnnot;
using folvane::PdfDocument;
using folvane::PdfPage;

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
    for (size_t i = 0; i < annots.size(); ++i)
        refs += std::to_string(4 + i) + " 0 R ";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [" + refs + "] >>",
    };
    objects.insert(objects.end(), annots.begin(), annots.end());
    objects.insert(objects.end(), extra.begin(), extra.end());
    const std::string path = dir.File("annots.pdf");
    EXPECT_TRUE(fzdoctest::WriteFile(path, fzdoctest::MakePdf(objects)));
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    if (doc)
        doc->InitPageList();
    return doc;
}

TEST(PdfAnnotTest, KindFlagsAndReplyKeys)
{
    struct Case {
        std::string dict;
        PdfAnnot::Type type;
        int flags;
        bool hidden, printable, viewable;
        uint64_t inReplyTo;
        int replyType;
    };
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
    EXPECT_EQ((std::vector<int>{6, 9, 4, 5}), order);
}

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
    std::unique_ptr<folvane::PdfForm> form(on.LoadAppearanceForm());
    ASSERT_TRUE(form);
    EXPECT_EQ(8, form->GetDictionary().GetObjectNumber());
    EXPECT_EQ(1, form->GetObjectCount());
    on.currentMode = PdfAnnot::kDown;
    form.reset(on.LoadAppearanceForm());
    ASSERT_TRUE(form);
    EXPECT_EQ(2, form->GetObjectCount());
    on.currentMode = PdfAnnot::kRollover;
    EXPECT_EQ(nullptr, on.LoadAppearanceForm());

    PdfAnnot missingState(page, annots.ArrayGet(1));
    EXPECT_EQ(nullptr, missingState.LoadAppearanceForm());

    // The 10 x 10 box stretched over the 20 x 40 Rect at (100, 100).
    PdfAnnot square(page, annots.ArrayGet(2));
    form.reset(square.LoadAppearanceForm());
    ASSERT_TRUE(form);
    const folvane::PdfMatrix m = square.GetAppearanceMatrix(*form);
    EXPECT_FLOAT_EQ(2, m.a);
    EXPECT_FLOAT_EQ(4, m.d);
    EXPECT_FLOAT_EQ(100, m.e);
    EXPECT_FLOAT_EQ(100, m.f);

    // An N entry that is the annotation itself is no stream.
    PdfAnnot selfRef(page, annots.ArrayGet(3));
    EXPECT_EQ(nullptr, selfRef.LoadAppearanceForm());
}

} // namespace
