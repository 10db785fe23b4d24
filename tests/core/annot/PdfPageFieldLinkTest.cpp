// Field and link elements: field kinds from type and flags (inherited too), the signature block,
// a field tree that loops, the order in which a link's targets are chosen, and the page's field
// deletions kept in step with what the annotation manager did and with the form tree.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AnnotDocTestSupport.h"
#include "FzDocTestSupport.h"
#include "PdfPageTestSupport.h"
#include "annot/PdfField.h"
#include "annot/PdfFieldManager.h"
#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfFieldEditor.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"
#include "annot/PdfPageField.h"
#include "annot/PdfPageLink.h"

using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPageField;
using folvane::PdfPageLink;
using folvane::PdfRect;
using pagetest::ExpectRect;

namespace {

// The test documents share one numbering: the page is object 3, the annotations start at 4 in the
// order given, and the extra objects follow the last annotation. The tests write their references
// by hand from this rule, so adding an annotation to a list shifts the number of each extra object
// behind it.
std::unique_ptr<PdfDocument> OpenDocument(fzdoctest::TempDir& dir, const std::string& catalogEntries,
                                          const std::vector<std::string>& annots,
                                          const std::vector<std::string>& extra = {})
{
    // The crop box starts at (10, 20) and not at the origin, so a rectangle read without being
    // moved into page space fails the checks.
    return annottest::OpenWithAnnots(dir, catalogEntries, "/MediaBox [0 0 612 792] /CropBox [10 20 600 780]",
                                     annots, extra);
}

// The record of the widget with that object number, read through a field element over it.
PdfPageField::Data FieldRecord(PdfPage& page, int widget)
{
    folvane::PdfFieldManager* fields = page.GetDocument()->GetFieldManager();
    folvane::PdfAnnot* annot = page.GetAnnotManager()->FindAnnot(widget);
    folvane::PdfField* field = fields ? fields->FindField(widget) : nullptr;
    EXPECT_TRUE(annot && field) << widget;
    // The element is a temporary; the record is returned by value and so outlives it.
    return PdfPageField(&page, annot, field).GetData();
}

} // namespace

TEST(PdfPageFieldTest, KindsFlagsAndInheritance)
{
    struct Case {
        std::string dict;
        int32_t kind;
        bool readOnly, required, noExport;
    };
    // The flag values are sums of the standard field bits: 32768 is radio, 65536 push button,
    // 131072 combo box, and 7 is read-only 1 plus required 2 plus no-export 4. Names are
    // case-sensitive, so /btn is no type and gives kNone, as a missing type does.
    const std::vector<Case> cases = {
        {"/FT /Btn /Ff 32768", PdfPageField::kRadioButton, false, false, false},
        {"/FT /Btn /Ff 65536", PdfPageField::kPushButton, false, false, false},
        // Both bits: a push button.
        {"/FT /Btn /Ff 98304", PdfPageField::kPushButton, false, false, false},
        {"/FT /Btn", PdfPageField::kCheckBox, false, false, false},
        {"/FT /Ch /Ff 131072", PdfPageField::kComboBox, false, false, false},
        {"/FT /Ch /Ff 7", PdfPageField::kListBox, true, true, true},
        {"/FT /Tx /Ff 2", PdfPageField::kTextField, false, true, false},
        {"/FT /btn", PdfPageField::kNone, false, false, false},
        {"", PdfPageField::kNone, false, false, false},
    };
    std::vector<std::string> annots;
    std::string fieldRefs;
    for (size_t i = 0; i < cases.size(); ++i) {
        // Case i becomes object 4 + i, and its name f0, f1 and so on lets the loop below tell a
        // mixed-up record from a wrong flag.
        annots.push_back("<< /Type /Annot /Subtype /Widget /Rect [20 30 120 50] /T (f" + std::to_string(i) + ") " +
                         cases[i].dict + " >>");
        fieldRefs += std::to_string(4 + i) + " 0 R ";
    }
    // A widget under a parent that holds the type, flags and name.
    const int kid = static_cast<int>(4 + cases.size());
    // With nine cases the kid is object 13 and the parent, as the first extra object, is 14.
    const int parent = kid + 1;
    annots.push_back("<< /Type /Annot /Subtype /Widget /Rect [20 30 120 50] /Parent " + std::to_string(parent) +
                     " 0 R >>");
    // The form lists the parent and not the kid, so the kid can be found only by walking down
    // Kids.
    fieldRefs += std::to_string(parent) + " 0 R";
    fzdoctest::TempDir dir;
    // 131073 is combo box 131072 plus read-only 1, so both the kind and a flag have to come from
    // the parent. The octal escapes \050 and \051 stand for parentheses inside the string, hence
    // the expected name "Parent (name)".
    std::unique_ptr<PdfDocument> doc = OpenDocument(
        dir, "/AcroForm << /Fields [" + fieldRefs + "] >>", annots,
        {"<< /FT /Ch /Ff 131073 /T (Parent \\050name\\051) /Kids [" + std::to_string(kid) + " 0 R] >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);

    for (size_t i = 0; i < cases.size(); ++i) {
        const PdfPageField::Data d = FieldRecord(*page, static_cast<int>(4 + i));
        EXPECT_EQ(cases[i].kind, d.kind) << cases[i].dict;
        EXPECT_EQ(cases[i].readOnly, d.readOnly) << cases[i].dict;
        EXPECT_EQ(cases[i].required, d.required) << cases[i].dict;
        EXPECT_EQ(cases[i].noExport, d.noExport) << cases[i].dict;
        EXPECT_EQ("f" + std::to_string(i), d.name);
        EXPECT_EQ(4 + i, d.widgetId);
        // Field and widget are one merged object here, so both ids are the same number; the
        // inherited case below has two different ones.
        EXPECT_EQ(4 + i, d.fieldId);
        EXPECT_EQ(3u, d.pageId);
        // The rectangle is relative to the crop box: 20 - 10 = 10, 30 - 20 = 10, 120 - 10 = 110
        // and 50 - 20 = 30.
        ExpectRect(PdfRect{10, 10, 110, 30}, d.rect);
        // Not a signature: the block keeps its defaults.
        EXPECT_TRUE(d.signature.visible);
        EXPECT_FALSE(d.signature.isSigned);
        EXPECT_EQ(0, d.signature.fieldObjectNumber);
    }
    const PdfPageField::Data inherited = FieldRecord(*page, kid);
    EXPECT_EQ(PdfPageField::kComboBox, inherited.kind);
    EXPECT_TRUE(inherited.readOnly);
    EXPECT_EQ("Parent (name)", inherited.name);
    EXPECT_EQ(static_cast<uint64_t>(kid), inherited.widgetId);
    EXPECT_EQ(static_cast<uint64_t>(parent), inherited.fieldId);

    // Every widget is a field element of the page, whatever its kind.
    EXPECT_EQ(page->GetAnnotManager()->GetFieldCount(), static_cast<int>(page->GetAnnotManager()->GetFieldElements().size()));
    EXPECT_FALSE(page->GetAnnotManager()->GetFieldElements().empty());
}

TEST(PdfPageFieldTest, SignatureBlock)
{
    fzdoctest::TempDir dir;
    // Widget 4 has a value, the signature dictionary 6; widget 5 has none and also has a rectangle
    // without area. Being a signature field and being signed are thus checked apart.
    std::unique_ptr<PdfDocument> doc = OpenDocument(
        dir, "/AcroForm << /Fields [4 0 R 5 0 R] /SigFlags 3 >>",
        {
            "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Signed) /Rect [20 30 120 50] /V 6 0 R >>",
            "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Empty) /Rect [0 0 0 0] >>",
        },
        {"<< /Type /Sig /Filter /Adobe.PPKLite /Name (Someone) /Reason (Approval) /Location (Here) "
         "/ContactInfo (mail) /M (D:20240101000000Z) /ByteRange [0 0 0 0] /Contents <00> >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    ASSERT_EQ(2u, page->GetAnnotManager()->GetFieldElements().size());

    const PdfPageField::Data s = page->GetAnnotManager()->GetFieldRecordById(4);
    EXPECT_EQ(PdfPageField::kSignature, s.kind);
    EXPECT_EQ("Signed", s.name);
    EXPECT_EQ(4, s.signature.fieldObjectNumber);
    EXPECT_TRUE(s.signature.isSigned);
    EXPECT_TRUE(s.signature.visible);
    EXPECT_EQ("Someone", s.signature.name);
    EXPECT_EQ("Approval", s.signature.reason);
    EXPECT_EQ("Here", s.signature.location);
    EXPECT_EQ("mail", s.signature.contactInfo);
    // The date stays the raw PDF string; it is not converted for display.
    EXPECT_EQ("D:20240101000000Z", s.signature.date);

    const PdfPageField::Data e = page->GetAnnotManager()->GetFieldRecordById(5);
    EXPECT_EQ(PdfPageField::kSignature, e.kind);
    EXPECT_EQ(5, e.signature.fieldObjectNumber);
    EXPECT_FALSE(e.signature.isSigned);
    // Visible stays true even though the rectangle is empty, so it must not be read as a statement
    // about the size of the widget.
    EXPECT_TRUE(e.signature.visible);
    EXPECT_TRUE(e.signature.name.empty());
}

// Kids that lead back up the tree and a Parent chain that loops end the walks.
TEST(PdfPageFieldTest, LoopingFieldTree)
{
    fzdoctest::TempDir dir;
    // Going down, 5 leads to 6 and 6 back to 5. Going up from widget 4, the parent 6 is its own
    // parent. A walk without a record of visited nodes or a depth limit would not end in either
    // direction.
    std::unique_ptr<PdfDocument> doc = OpenDocument(
        dir, "/AcroForm << /Fields [5 0 R] >>",
        {"<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /Parent 6 0 R >>"},
        {"<< /T (a) /Kids [6 0 R 4 0 R] >>", "<< /T (b) /Parent 6 0 R /Kids [5 0 R] >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    folvane::PdfFieldManager* fields = doc->GetFieldManager();
    ASSERT_TRUE(fields);
    // Widget 4 is still found, and counted once, although its branch sits beside the loop.
    ASSERT_EQ(1u, fields->GetAllFields().size());
    const PdfPageField::Data d = FieldRecord(*page, 4);
    EXPECT_EQ(PdfPageField::kNone, d.kind);
    // Neither node has a type, so the kind is kNone. The name comes from 6, the direct parent;
    // node 5 lists the widget in Kids but is not on its Parent chain, so "a" plays no part.
    EXPECT_EQ("b", d.name);
}

// Forty levels whose Kids name the next level twice would be walked 2^40 times if every path
// were followed; each node is read once.
TEST(PdfPageFieldTest, SharedBranchesAreReadOnce)
{
    constexpr int kLevels = 40;
    std::vector<std::string> levels;
    for (int i = 0; i < kLevels; ++i) {
        // Level i is object 5 + i. Level 0 is object 5 and names 6 twice; the last level, i = 39,
        // is object 44 and names widget 4 twice.
        const int next = i + 1 < kLevels ? 6 + i : 4;
        levels.push_back("<< /Kids [" + std::to_string(next) + " 0 R " + std::to_string(next) + " 0 R] >>");
    }
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenDocument(
        dir, "/AcroForm << /Fields [5 0 R] >>",
        {"<< /Type /Annot /Subtype /Widget /FT /Tx /T (deep) /Rect [0 0 10 10] >>"}, levels);
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    ASSERT_TRUE(doc->GetFieldManager());
    // The widget is reached through doubled references on all forty levels and must still give one
    // field. A walk that follows each path would show up as a test that does not finish.
    ASSERT_EQ(1u, doc->GetFieldManager()->GetAllFields().size());
    EXPECT_EQ(PdfPageField::kTextField, FieldRecord(*page, 4).kind);
}

TEST(PdfPageLinkTest, TargetOrderAndRecord)
{
    struct Case {
        std::string dict;
        uint32_t kind;
        std::string uri;
        std::string named;
    };
    // The order the rows pin down is Dest, then A, then U of AA, then D of AA. In the third row U
    // wins although D is written first. In the fifth row U is present but unusable, and the search
    // stops there with kind 0 instead of falling back to D.
    const std::vector<Case> cases = {
        // The destination wins over the action.
        {"/Dest [3 0 R /XYZ 30 40 0] /A << /S /URI /URI (http://a) >>", 1, "", ""},
        {"/A << /S /URI /URI (http://a) >> /AA << /U << /S /URI /URI (http://u) >> >>", 18, "http://a", ""},
        {"/AA << /D << /S /Named /N /NextPage >> /U << /S /URI /URI (http://u) >> >>", 18, "http://u", ""},
        {"/AA << /D << /S /Named /N /NextPage >> >>", 10, "", "NextPage"},
        // An entry that is no action makes none; AA without U or D neither.
        {"/AA << /U << /S /Unknown >> /D << /S /Named /N /NextPage >> >>", 0, "", ""},
        {"/AA << /E << /S /Named /N /NextPage >> >>", 0, "", ""},
        {"/A << /S /GoToR /F (other.pdf) /D [0 /Fit] >>", 3, "", ""},
    };
    std::vector<std::string> annots;
    for (const Case& c : cases)
        annots.push_back("<< /Type /Annot /Subtype /Link /Rect [20 30 120 50] /C [0 0 1] "
                         "/Border [0 0 2] /QuadPoints [20 50 120 50 20 30 120 30] " + c.dict + " >>");
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenDocument(dir, "", annots);
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);

    // Five of the seven rows have a nonzero kind; the count is taken from the records so that the
    // element list can be compared with it.
    size_t withAction = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        folvane::PdfAnnot* annot = page->GetAnnotManager()->FindAnnot(static_cast<int>(4 + i));
        ASSERT_TRUE(annot);
        const PdfPageLink::Data d = PdfPageLink(page, annot).GetData();
        EXPECT_EQ(cases[i].kind, d.action.kind) << cases[i].dict;
        EXPECT_EQ(cases[i].uri, d.action.uri) << cases[i].dict;
        EXPECT_EQ(cases[i].named, d.action.namedAction) << cases[i].dict;
        EXPECT_EQ(4 + i, d.id);
        ExpectRect(PdfRect{10, 10, 110, 30}, d.rect);
        EXPECT_FLOAT_EQ(2.0f, d.border.width);
        EXPECT_EQ((folvane::PdfColor{0, 0, 1}), d.color);
        // The eight QuadPoints numbers are four x, y pairs, so the size counts points and not
        // quads or single numbers.
        EXPECT_EQ(4u, d.quadPoints.size());
        withAction += d.action.kind != 0 ? 1 : 0;
    }
    // Links that lead nowhere are no elements.
    EXPECT_EQ(withAction, page->GetAnnotManager()->GetLinkElements().size());

    // Object 4 is the first row. Its target page 3 0 R becomes the zero-based index 0, and left
    // and top stay 30 and 40, without the crop box shift that the link's own rectangle gets. A
    // zoom of 0 in XYZ means "keep the current zoom" and is reported as NaN.
    const PdfPageLink::Data dest = page->GetAnnotManager()->GetLinkRecordById(4);
    EXPECT_EQ(1u, dest.action.destKind);
    EXPECT_EQ(0, dest.action.pageIndex);
    EXPECT_FLOAT_EQ(30.0f, dest.action.left);
    EXPECT_FLOAT_EQ(40.0f, dest.action.top);
    EXPECT_TRUE(std::isnan(dest.action.zoom));
    // Object 10 is the last row, 4 + 6. Its /Fit destination gives destination kind 2, where /XYZ
    // above gave 1.
    const PdfPageLink::Data remote = page->GetAnnotManager()->GetLinkRecordById(10);
    EXPECT_EQ("other.pdf", remote.action.filePath);
    EXPECT_EQ(2u, remote.action.destKind);

    // An empty record needs values that cannot pass for real ones: 0 is a valid page index and a
    // valid coordinate, so "not set" is -1 and NaN. The border width starts at 1, the PDF default.
    const PdfPageLink::Data none;
    EXPECT_EQ(0u, none.action.kind);
    EXPECT_EQ(-1, none.action.pageIndex);
    EXPECT_TRUE(std::isnan(none.action.left));
    EXPECT_FLOAT_EQ(1.0f, none.border.width);
}

namespace {

// Reads the Fields array afresh from the catalog, in its stored order, so a test can compare the
// form tree with what the field manager reports. Only root fields appear; a kid is not listed.
std::vector<int> FormFields(PdfDocument& doc)
{
    std::vector<int> numbers;
    const folvane::FzObject fields = doc.GetCatalog().DictGet("AcroForm").DictGet("Fields");
    for (int i = 0; i < fields.ArrayLength(); ++i)
        numbers.push_back(fields.ArrayGet(i).GetObjectNumber());
    return numbers;
}

// Writes the document to a new file in the test's directory and returns qpdf's JSON for its form,
// so the result is judged by another reader than the library. Callers pass different names to keep
// an earlier file from being overwritten.
std::string SavedAcroForm(PdfDocument& doc, fzdoctest::TempDir& dir, const std::string& name)
{
    const std::string out = dir.File(name);
    EXPECT_TRUE(doc.Save(out, folvane::PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    return fzdoctest::Run({"qpdf", "--json", "--json-key=acroform", out}).output;
}

} // namespace

TEST(PdfPageFieldTest, DeletedFieldLeavesTheFormAndComesBackOnce)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(fzdoctest::CorpusFile("form.pdf")));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    folvane::PdfFieldManager* fields = doc->GetFieldManager();
    ASSERT_TRUE(fields && fields->FindField(4));
    const std::vector<int> before = FormFields(*doc);
    ASSERT_EQ((std::vector<int>{4, 5, 6, 7}), before);
    // The record as the field's own element gives it.
    EXPECT_EQ(4, page->GetAnnotManager()->GetFieldCount());
    // Taken before the deletion, because this record is what the field is rebuilt from afterwards.
    const PdfPageField::Data record = FieldRecord(*page, 4);
    EXPECT_EQ("Name", record.name);

    ASSERT_TRUE(page->GetAnnotManager()->GetFieldEditor()->DeletePageField(4));
    EXPECT_EQ(nullptr, fields->FindField(4));
    EXPECT_EQ((std::vector<int>{5, 6, 7}), FormFields(*doc));
    const std::string json = SavedAcroForm(*doc, dir, "deleted.pdf");
    EXPECT_EQ(std::string::npos, json.find("\"partialname\": \"Name\"")) << json;
    // A field that stayed must be present too; otherwise an empty output from qpdf would satisfy
    // the check above.
    EXPECT_NE(std::string::npos, json.find("\"partialname\": \"Agree\"")) << json;

    // Put back: listed in Fields once, named and typed as before.
    PdfPageField::Data again = record;
    // AddPageField writes into the record it gets, so it works on a copy. The field returns under
    // its old number 4 but at the end of Fields, so the original order 4, 5, 6, 7 is not restored.
    ASSERT_TRUE(page->GetAnnotManager()->GetFieldEditor()->AddPageField(again, true));
    EXPECT_EQ((std::vector<int>{5, 6, 7, 4}), FormFields(*doc));
    EXPECT_EQ("Name", again.name);
    EXPECT_EQ(4u, again.widgetId);
    EXPECT_EQ(4, page->GetAnnotManager()->GetFieldCount());
    // On the page already: nothing more.
    EXPECT_FALSE(page->GetAnnotManager()->GetFieldEditor()->AddPageField(again, true));
    EXPECT_EQ(4, page->GetAnnotManager()->GetFieldCount());
    const std::string back = SavedAcroForm(*doc, dir, "back.pdf");
    EXPECT_NE(std::string::npos, back.find("\"partialname\": \"Name\"")) << back;
}

TEST(PdfPageFieldTest, RefusedDeletionChangesNothing)
{
    fzdoctest::TempDir dir;
    // The document starts without annotations and without a form; adding the signature field has
    // to create the Fields list checked below.
    std::unique_ptr<PdfDocument> doc = OpenDocument(dir, "", {});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    PdfPageField::Data d;
    d.kind = PdfPageField::kSignature;
    d.name = "Sig";
    d.rect = PdfRect{20, 20, 200, 60};
    ASSERT_TRUE(page->GetAnnotManager()->GetFieldEditor()->AddPageField(d, true));
    // The id was filled in by AddPageField. It is wider than an object number, which sits in its
    // low 32 bits.
    const int widget = static_cast<int>(d.widgetId & 0xffffffffu);
    ASSERT_EQ(1, page->GetAnnotManager()->GetFieldCount());
    folvane::PdfFieldManager* fields = doc->GetFieldManager();

    // A number this page does not hold (the page object, another page's widget): refused.
    for (int number : {3, widget + 1000, 0}) {
        // After each refusal the page's count, the field manager and the form tree are all
        // checked, since a deletion that fails halfway could leave them disagreeing.
        EXPECT_FALSE(page->GetAnnotManager()->GetFieldEditor()->DeletePageField(number)) << number;
        EXPECT_EQ(1, page->GetAnnotManager()->GetFieldCount()) << number;
        EXPECT_TRUE(fields->FindField(widget)) << number;
        EXPECT_EQ(std::vector<int>{widget}, FormFields(*doc)) << number;
    }
    EXPECT_EQ(d.name, page->GetAnnotManager()->GetFieldRecordById(widget).name);
    // The same widget can be deleted by its own number, so the refusals above were due to the
    // numbers passed.
    ASSERT_TRUE(page->GetAnnotManager()->GetFieldEditor()->DeletePageField(widget));
    EXPECT_EQ(0, page->GetAnnotManager()->GetFieldCount());
    EXPECT_TRUE(FormFields(*doc).empty());
}

TEST(PdfPageFieldTest, DeleteAllFieldsTakesWidgetsOutOfTheTreeUpToEmptyParents)
{
    // 4 and 5 share the field 7 (under the naming node 8); 6 is a root field.
    fzdoctest::TempDir dir;
    // The tree is 8 over 7 over the widgets 4 and 5, with 6 and 9 as further roots. Object 9 is a
    // field without a widget on the page, there to show that clearing the page does not clear the
    // form.
    std::unique_ptr<PdfDocument> doc = OpenDocument(
        dir, "/AcroForm << /Fields [8 0 R 6 0 R 9 0 R] >>",
        {"<< /Type /Annot /Subtype /Widget /Rect [20 30 120 50] /Parent 7 0 R >>",
         "<< /Type /Annot /Subtype /Widget /Rect [20 60 120 80] /Parent 7 0 R >>",
         "<< /Type /Annot /Subtype /Widget /Rect [20 90 120 110] /FT /Sig /T (sig) >>"},
        {"<< /FT /Tx /T (shared) /Parent 8 0 R /Kids [4 0 R 5 0 R] >>", "<< /T (group) /Kids [7 0 R] >>",
         "<< /FT /Tx /T (elsewhere) >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    ASSERT_EQ(3, page->GetAnnotManager()->GetFieldCount()) << "the text widgets too";
    folvane::PdfFieldManager* fields = doc->GetFieldManager();

    // One widget of two: only it leaves its parent's Kids.
    const PdfPageField::Data first = FieldRecord(*page, 4);
    ASSERT_TRUE(page->GetAnnotManager()->GetFieldEditor()->DeletePageField(4));
    // This is a reference to object 7, not a snapshot, so the same handle shows the Kids array
    // shrinking to 1 and growing back to 2.
    const folvane::FzObject shared = folvane::FzObject::NewIndirect(doc->GetLibraryDocument(), 7, 0);
    EXPECT_EQ(1, shared.DictGet("Kids").ArrayLength());
    // Node 7 still holds widget 5, so neither it nor 8 is empty and the roots keep their order.
    EXPECT_EQ((std::vector<int>{8, 6, 9}), FormFields(*doc));
    PdfPageField::Data firstAgain = first;
    ASSERT_TRUE(page->GetAnnotManager()->GetFieldEditor()->AddPageField(firstAgain, false));
    EXPECT_EQ(2, shared.DictGet("Kids").ArrayLength());

    // The result is the number of widgets removed. Once 4 and 5 are gone, 7 has no kids and leaves
    // 8, which is then empty itself and leaves Fields; 6 leaves as a root.
    EXPECT_EQ(3, page->GetAnnotManager()->DeleteAllFields());
    EXPECT_EQ(0, page->GetAnnotManager()->GetFieldCount());
    for (int widget : {4, 5, 6})
        EXPECT_EQ(nullptr, fields->FindField(widget)) << widget;
    // The shared field and its naming node went with their last widgets; 9 is no widget here.
    EXPECT_EQ(std::vector<int>{9}, FormFields(*doc));
    // With nothing left on the page a second call reports 0, so repeating it does no harm.
    EXPECT_EQ(0, page->GetAnnotManager()->DeleteAllFields());

    // Put back, the chain is listed again.
    PdfPageField::Data back = first;
    // Adding one widget brings back its whole chain: 7 under 8, and 8 at the end of Fields behind
    // 9. Widgets 5 and 6 stay deleted.
    ASSERT_TRUE(page->GetAnnotManager()->GetFieldEditor()->AddPageField(back, false));
    EXPECT_EQ((std::vector<int>{9, 8}), FormFields(*doc));
    // The name is that of the field itself, not the joined form "group.shared", and the field id
    // is again the parent 7 and not the widget.
    EXPECT_EQ("shared", back.name);
    EXPECT_EQ(7u, back.fieldId);
}
