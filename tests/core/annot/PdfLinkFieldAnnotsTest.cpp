// Links and form-field widgets added, put back, changed and deleted through a page's annotation
// manager, the document's field registry (kinds, flags, names, the form tree), the annotations
// one Annots entry files, and what qpdf and poppler read from the saved files.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AnnotDocTestSupport.h"
#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "PdfPageTestSupport.h"
#include "annot/PdfAnnot.h"
#include "annot/PdfField.h"
#include "annot/PdfFieldManager.h"
#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfFieldEditor.h"
#include "annot/PdfLinkEditor.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"
#include "annot/PdfPageField.h"
#include "annot/PdfPageLink.h"

using folvane::FzObject;
using folvane::PdfAnnot;
using folvane::PdfDocument;
using folvane::PdfField;
using folvane::PdfFieldManager;
using folvane::PdfPage;
using folvane::PdfPageAnnotManager;
using folvane::PdfPageField;
using folvane::PdfPageLink;
using folvane::PdfRect;

namespace {

// The page is 612 by 792 points with no Rotate entry, so at 72 dpi one point is one pixel and a
// PDF height y lies 792 - y pixels below the top. The render check at the end of this file counts
// on that.
const std::string kUpright = "/MediaBox [0 0 612 792]";
// Action kind the records use for a URI action. A record whose kind is 0 means something else to
// WriteLink: change the look and leave the action alone.
constexpr uint32_t kActionUri = 18;

// Serialises the whole object, so one string comparison covers its type, its order and its number
// format, as with "[0 0 1]" for a colour.
std::string PrintOf(const FzObject& o)
{
    std::ostringstream out;
    o.Print(out);
    return out.str();
}

// The low 32 bits of a record's id are the object number, and generation 0 is assumed. The result
// is a reference and not a snapshot: a test can take it once and see later writes to the same
// object through it.
FzObject ObjectOf(PdfDocument& doc, uint64_t id)
{
    return FzObject::NewIndirect(doc.GetLibraryDocument(), static_cast<int>(id & 0xffffffffu), 0);
}

// The number the document's next new object gets; taking it adds one object.
int NextObjectNumber(PdfDocument& doc)
{
    // Used in pairs: a first call returns n, and a second returns n + 1 exactly when nothing else
    // was added to the document in between.
    return FzObject::AddObject(doc.GetLibraryDocument(), FzObject::NewNull(doc.GetLibraryDocument())).GetObjectNumber();
}

// Keeps the order and any repeats of the Annots array, so comparing with a one-element vector
// proves both that the annotation is listed and that it is listed once.
std::vector<int> AnnotsOf(PdfPage& page)
{
    std::vector<int> numbers;
    const FzObject annots = page.GetDictionary().DictGet("Annots");
    for (int i = 0; i < annots.ArrayLength(); ++i)
        numbers.push_back(annots.ArrayGet(i).GetObjectNumber());
    return numbers;
}

// Reads just the top level of the form tree and does not descend into Kids. A field merged with
// its widget shows up here under the widget's own number.
std::vector<int> FieldsOf(PdfDocument& doc)
{
    std::vector<int> numbers;
    const FzObject fields = doc.GetCatalog().DictGet("AcroForm").DictGet("Fields");
    for (int i = 0; i < fields.ArrayLength(); ++i)
        numbers.push_back(fields.ArrayGet(i).GetObjectNumber());
    return numbers;
}

std::string Save(PdfDocument& doc, fzdoctest::TempDir& dir, const std::string& name)
{
    const std::string out = dir.File(name);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot be
    // used in a function that returns a string. A failed save is reported here and the test goes
    // on with the path.
    EXPECT_TRUE(doc.Save(out, folvane::PdfSaveOptions()));
    return out;
}

std::string AcroFormJson(const std::string& path)
{
    // The JSON is searched as plain text by the caller, so expectations depend on qpdf's spacing
    // and key order.
    return fzdoctest::Run({"qpdf", "--json", "--json-key=acroform", path}).output;
}

// Leaves widgetId unset, which makes InsertField create a new object and write its id back into
// the record. Tests that address an existing widget set widgetId themselves, and those that want
// another kind overwrite kind.
PdfPageField::Data TextField(const std::string& name, const PdfRect& rect)
{
    PdfPageField::Data d;
    d.kind = PdfPageField::kTextField;
    d.name = name;
    d.rect = rect;
    return d;
}

// The id stays unset, so InsertLink makes a new annotation. The same call with an id filled in
// puts an existing Link object back on the page instead.
PdfPageLink::Data UriLink(const PdfRect& rect, const std::string& uri)
{
    PdfPageLink::Data d;
    d.rect = rect;
    d.action.kind = kActionUri;
    d.action.uri = uri;
    return d;
}

} // namespace

// Separates what is counted from what is drawn. Object 4 is of an unknown kind but has an
// appearance and an area, so it is drawn without being counted; 5 lacks the appearance and 6 has
// no width, so both are left out.
TEST(PdfLinkFieldAnnots, OneEntryFilesKnownKindsAndDrawableUnknownOnes)
{
    // 4 /Foo drawn, 5 /Foo without AP, 6 /Foo of no width, 7 a Square listed twice, 8 its AP.
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
        dir, "", kUpright,
        {"<< /Type /Annot /Subtype /Foo /Rect [10 10 50 50] /AP << /N 8 0 R >> >>",
         "<< /Type /Annot /Subtype /Foo /Rect [10 10 50 50] >>",
         "<< /Type /Annot /Subtype /Foo /Rect [10 10 10 50] /AP << /N 8 0 R >> >>",
         "<< /Type /Annot /Subtype /Square /Rect [60 60 90 90] /C [1 0 0] >>"},
        {"<< /Type /XObject /Subtype /Form /BBox [0 0 40 40] /Length 0 >>\nstream\n\nendstream"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    // Annots now reads 4, 5, 6, 7, 7. The array is changed behind the manager's back, so
    // RebuildAnnotElements has to run before the second entry for 7 can have any effect.
    page->GetDictionary().DictGet("Annots").ArrayPush(FzObject::NewIndirect(doc->GetLibraryDocument(), 7, 0));
    PdfPageAnnotManager* annots = page->GetAnnotManager();
    page->GetAnnotManager()->RebuildAnnotElements();

    EXPECT_EQ(1, annots->GetAnnotCount());
    ASSERT_TRUE(annots->FindAnnot(7));
    // The known Square comes first although 4 stands before it in Annots, and it appears once
    // despite its two entries.
    const std::vector<PdfAnnot*> drawn = annots->GetAnnotsInDrawOrder();
    ASSERT_EQ(2u, drawn.size());
    EXPECT_EQ(7, drawn[0]->GetObjectNumber());
    EXPECT_EQ(4, drawn[1]->GetObjectNumber());
    EXPECT_EQ(1, page->GetAnnotManager()->GetCommentCount());

    // A deleted comment can be put back until the page is read again.
    ASSERT_TRUE(page->GetAnnotManager()->DeleteComment(7, false));
    // The rebuild reads the page afresh and drops the store of deleted annotations, so 7 can no
    // longer be taken back from it.
    page->GetAnnotManager()->RebuildAnnotElements();
    EXPECT_EQ(nullptr, annots->TakeDeletedAnnot(7));
}

// Follows one link through its life: object made, listed on the page, restyled, removed and put
// back. The object number must stay the same from insertion onwards.
TEST(PdfLinkFieldAnnots, NewLinkIsWrittenFromItsRecordAndPutBackByItsId)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(dir, "", kUpright, {});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    PdfPageAnnotManager* annots = page->GetAnnotManager();

    // Made alone: F 0 and nothing of the record's look yet.
    PdfPageLink::Data bare = UriLink(PdfRect{10, 10, 60, 30}, "https://example.org/");
    // CreateLinkAnnot makes the object and stores its id in the record, but does not list it in
    // Annots. InsertLink further down does both and also writes border, colour and date.
    PdfAnnot* made = annots->GetLinkEditor()->CreateLinkAnnot(bare);
    ASSERT_TRUE(made);
    EXPECT_GT(bare.id & 0xffffffffu, 0u);
    const FzObject bareDict = ObjectOf(*doc, bare.id);
    EXPECT_EQ(0, bareDict.DictGet("F").ToInt());
    EXPECT_TRUE(bareDict.DictGet("BS").IsEmpty());
    EXPECT_TRUE(bareDict.DictGet("C").IsEmpty());
    EXPECT_TRUE(AnnotsOf(*page).empty());

    // Width 2 and a blue colour are set so that BS and C have values to check; the bare link above
    // has neither key.
    PdfPageLink::Data d = UriLink(PdfRect{100, 600, 300, 640}, "https://example.org/a");
    d.border.width = 2.0f;
    d.color = folvane::PdfColor(0, 0, 1);
    PdfPageLink* link = annots->InsertLink(d);
    ASSERT_TRUE(link);
    const int number = static_cast<int>(d.id & 0xffffffffu);
    EXPECT_EQ(std::vector<int>{number}, AnnotsOf(*page));
    const FzObject dict = ObjectOf(*doc, d.id);
    EXPECT_EQ("https://example.org/a", dict.DictGet("A").DictGet("URI").ToPdfString().ToUtf8());
    EXPECT_EQ(2.0f, dict.DictGet("BS").DictGet("W").ToReal());
    EXPECT_EQ("[0 0 1]", PrintOf(dict.DictGet("C")));
    EXPECT_FALSE(dict.DictGet("M").IsEmpty());
    EXPECT_EQ(kActionUri, link->GetData().action.kind);

    // A record with action kind 0 changes the look and leaves the action.
    PdfPageLink::Data moved = link->GetData();
    moved.action = folvane::PdfActionInfo();
    moved.rect = PdfRect{110, 610, 310, 650};
    // WriteLink finds the object through the id carried in the record. The reference taken earlier
    // as dict sees the new Rect without being fetched again.
    EXPECT_TRUE(annots->GetLinkEditor()->WriteLink(moved));
    EXPECT_EQ("https://example.org/a", dict.DictGet("A").DictGet("URI").ToPdfString().ToUtf8());
    pagetest::ExpectRect(PdfRect{110, 610, 310, 650}, dict.DictGet("Rect").ToRect());

    // Deleted, then put back by its id: the same object listed again, once.
    EXPECT_TRUE(annots->RemoveLink(number));
    // The second removal finds no element and reports false.
    EXPECT_FALSE(annots->RemoveLink(number));
    EXPECT_EQ(0, annots->GetLinkCount());
    EXPECT_TRUE(AnnotsOf(*page).empty());
    // Removing a link takes it out of Annots but leaves its object in the document, which is what
    // makes putting it back by id possible.
    EXPECT_TRUE(dict.IsDict());
    // The copy carries the id of the removed link and still has action kind 0, so InsertLink has
    // to reuse the old object rather than build one from the record.
    PdfPageLink::Data again = moved;
    link = annots->InsertLink(again);
    ASSERT_TRUE(link);
    EXPECT_EQ(std::vector<int>{number}, AnnotsOf(*page));
    // On the page already, or not a Link: nothing is added.
    EXPECT_EQ(nullptr, annots->InsertLink(again));
    PdfPageLink::Data notLink = moved;
    // The page's own dictionary is a real object with a valid number, so the insertion is refused
    // for what the object is and not because it is absent.
    notLink.id = static_cast<uint64_t>(page->GetDictionary().GetObjectNumber());
    EXPECT_EQ(nullptr, annots->InsertLink(notLink));
    EXPECT_EQ(std::vector<int>{number}, AnnotsOf(*page));
}

// Reads a link into a record, changes its look and writes it back. Script, form submission and
// destination have no full counterpart in the record, so UpdateLink must leave those keys of the
// dictionary as they were.
TEST(PdfLinkFieldAnnots, ActionsTheRecordCannotCarryStayWhole)
{
    struct Case {
        const char* what;
        std::string action;
        // A piece of text that occurs in the action and nowhere else in the annotation, so finding
        // it in the saved object shows that the action survived.
        const char* kept;
    };
    const std::vector<Case> cases = {
        {"script", "/A << /S /JavaScript /JS (app.alert\\(1\\)) >>", "app.alert"},
        {"form submission", "/A << /S /SubmitForm /F << /FS /URL /F (https://example.org/s) >> /Flags 4 >>", "Flags"},
        {"destination", "/Dest [3 0 R /XYZ 0 700 0]", "XYZ"},
    };
    for (const Case& c : cases) {
        fzdoctest::TempDir dir;
        std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
            dir, "", kUpright, {"<< /Type /Annot /Subtype /Link /Rect [10 10 60 30] /Border [0 0 1] " + c.action + " >>"});
        ASSERT_TRUE(doc) << c.what;
        PdfPage* page = doc->LoadPage(0);
        ASSERT_TRUE(page) << c.what;
        ASSERT_EQ(1, page->GetAnnotManager()->GetLinkCount()) << c.what;
        // Starting from the record read off the page, and not from a fresh one, keeps the id and
        // the action kind that the reader assigned.
        PdfPageLink::Data d = page->GetAnnotManager()->GetLinkRecordByIndex(0);
        d.rect = PdfRect{100, 100, 200, 140};
        d.border.width = 3.0f;
        ASSERT_TRUE(page->GetAnnotManager()->GetLinkEditor()->UpdateLink(d)) << c.what;
        const std::string out = Save(*doc, dir, "out.pdf");
        EXPECT_TRUE(fzdoctest::QpdfChecks(out)) << c.what;
        // The link is the first annotation and therefore object 4. qpdf prints arrays with a space
        // inside each bracket, which the Rect text below has to match.
        const std::string shown = fzdoctest::Run({"qpdf", "--show-object=4", out}).output;
        EXPECT_NE(std::string::npos, shown.find(c.kept)) << c.what << ": " << shown;
        EXPECT_NE(std::string::npos, shown.find("/Rect [ 100 100 200 140 ]")) << c.what << ": " << shown;
    }
}

// Object 5 is a Link with neither action nor destination, so it gets no element and the link count
// is 1. DeleteAllLinks still returns 2, because it must take such links out of Annots too; the
// Square, object 6, remains.
TEST(PdfLinkFieldAnnots, DeleteAllLinksTakesLinksWithoutElementsToo)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
        dir, "", kUpright,
        {"<< /Type /Annot /Subtype /Link /Rect [10 10 60 30] /A << /S /URI /URI (https://example.org/) >> >>",
         "<< /Type /Annot /Subtype /Link /Rect [10 40 60 60] >>",
         "<< /Type /Annot /Subtype /Square /Rect [60 60 90 90] >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(1, page->GetAnnotManager()->GetLinkCount());
    EXPECT_EQ(2, page->GetAnnotManager()->DeleteAllLinks());
    EXPECT_EQ(0, page->GetAnnotManager()->GetLinkCount());
    EXPECT_EQ(std::vector<int>{6}, AnnotsOf(*page));
    EXPECT_EQ(0, page->GetAnnotManager()->DeleteAllLinks());
}

// Checks the mapping from field kind to FT and Ff in both directions, then that an unknown kind
// leaves no trace. The low bits of Ff are 1 for read-only, 2 for required and 4 for no-export; the
// kind adds its own higher bit.
TEST(PdfLinkFieldAnnots, FieldKindsWriteTypeFlagsAndName)
{
    struct Case {
        int32_t kind;
        bool readOnly, required, noExport;
        const char* ft;
        int ff;
    };
    // In the combo box row all three switches are on, so Ff is 0x20000 plus 1 + 2 + 4, that is
    // 0x20000 | 7. The push button has none on and keeps just its kind bit, 0x10000.
    const std::vector<Case> cases = {
        {PdfPageField::kPushButton, false, false, false, "Btn", 0x10000},
        {PdfPageField::kCheckBox, true, false, false, "Btn", 1},
        {PdfPageField::kRadioButton, false, true, false, "Btn", 0x8000 | 2},
        {PdfPageField::kSignature, false, false, false, "Sig", 0},
        {PdfPageField::kListBox, false, false, true, "Ch", 4},
        {PdfPageField::kComboBox, true, true, true, "Ch", 0x20000 | 7},
        {PdfPageField::kTextField, false, false, false, "Tx", 0},
    };
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(dir, "", kUpright, {});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    PdfPageAnnotManager* annots = page->GetAnnotManager();
    std::vector<PdfPageField*> elements;
    for (const Case& c : cases) {
        // The kind number goes into the name so that each name is different and the uniqueness
        // rule does not rename any of them.
        PdfPageField::Data d = TextField("f" + std::to_string(c.kind), PdfRect{20, 20, 120, 40});
        d.kind = c.kind;
        d.readOnly = c.readOnly;
        d.required = c.required;
        d.noExport = c.noExport;
        elements.push_back(annots->InsertField(d));
        ASSERT_TRUE(elements.back()) << c.kind;
        const FzObject widget = ObjectOf(*doc, d.widgetId);
        // Field and widget are one merged dictionary, so both ids of the record are the same and
        // T, FT and Ff sit beside the annotation's own keys.
        EXPECT_EQ(d.widgetId, d.fieldId) << c.kind;
        // 4 is the Print bit of the annotation flags.
        EXPECT_EQ(4, widget.DictGet("F").ToInt()) << c.kind;
        EXPECT_EQ(c.ft, widget.DictGet("FT").ToName()) << c.kind;
        EXPECT_EQ(c.ff, widget.DictGet("Ff").ToInt()) << c.kind;
        // A flag value of 0 must leave the key out. A missing key also reads as 0, so the
        // comparison above cannot tell the two apart.
        EXPECT_EQ(c.ff == 0, widget.DictGet("Ff").IsEmpty()) << c.kind;
        EXPECT_EQ("f" + std::to_string(c.kind), widget.DictGet("T").ToPdfString().ToUtf8()) << c.kind;
        // The record reads back as it was written.
        const PdfPageField::Data back = elements.back()->GetData();
        EXPECT_EQ(c.kind, back.kind);
        EXPECT_EQ(c.readOnly, back.readOnly);
        EXPECT_EQ(c.required, back.required);
        EXPECT_EQ(c.noExport, back.noExport);
    }
    EXPECT_EQ(cases.size(), AnnotsOf(*page).size());
    EXPECT_EQ(cases.size(), FieldsOf(*doc).size());

    // A kind outside the table makes nothing at all.
    const std::vector<int> annotsBefore = AnnotsOf(*page);
    const std::vector<int> fieldsBefore = FieldsOf(*doc);
    // Taken before the failing inserts as the reference point for the object count.
    const int next = NextObjectNumber(*doc);
    for (int32_t kind : {0, 8, -1}) {
        PdfPageField::Data d = TextField("nothing", PdfRect{20, 20, 120, 40});
        d.kind = kind;
        EXPECT_EQ(nullptr, annots->InsertField(d)) << kind;
        EXPECT_EQ(0u, d.widgetId) << kind;
    }
    // The probe above used number next itself, so next + 1 here means the three refused inserts
    // did not create a single object.
    EXPECT_EQ(next + 1, NextObjectNumber(*doc));
    EXPECT_EQ(annotsBefore, AnnotsOf(*page));
    EXPECT_EQ(fieldsBefore, FieldsOf(*doc));
    EXPECT_EQ(static_cast<int>(cases.size()), annots->GetAnnotCount());
}

// Covers two shapes of the form tree: a field node whose widgets are its Kids, and a widget that
// is its own field. Because object 6 has a Kids entry that is not an array, it must be registered
// as a leaf and not walked as a parent.
TEST(PdfLinkFieldAnnots, RegistryReadsLeavesAndSharedFieldNodes)
{
    // 4 and 5: two widgets of the field 7; 6: a node whose Kids is a dictionary.
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
        dir, "/AcroForm << /Fields [7 0 R 6 0 R] >>", kUpright,
        {"<< /Type /Annot /Subtype /Widget /Rect [10 10 60 30] /Parent 7 0 R >>",
         "<< /Type /Annot /Subtype /Widget /Rect [10 40 60 60] /Parent 7 0 R >>",
         "<< /Type /Annot /Subtype /Widget /Rect [10 70 60 90] /FT /Tx /T (leaf) /Kids << /A 1 >> >>"},
        {"<< /FT /Tx /T (shared) /Kids [5 0 R 4 0 R] >>"});
    ASSERT_TRUE(doc);
    PdfFieldManager* fields = doc->GetFieldManager();
    ASSERT_TRUE(fields);
    ASSERT_TRUE(fields->FindField(6));
    EXPECT_EQ(PdfField::kText, fields->FindField(6)->GetFieldType());
    const std::vector<PdfField*> shared = fields->GetWidgetsOfField(7);
    ASSERT_EQ(2u, shared.size());
    // Kids lists 5 before 4, yet the widgets come back as 4 and then 5.
    EXPECT_EQ(4u, shared[0]->GetWidgetObjectId());
    EXPECT_EQ(5u, shared[1]->GetWidgetObjectId());
    EXPECT_EQ("shared", shared[0]->GetPartialName().ToUtf8());

    // Writes go to the field node, both widgets see them; empty values remove the keys.
    const FzObject node = shared[0]->GetFieldObject();
    shared[0]->SetFlags(3);
    // The value is written through one widget and read through the other, which works because both
    // resolve to the same parent node.
    EXPECT_EQ(3, shared[1]->GetFlags());
    shared[0]->SetFlags(0);
    EXPECT_TRUE(node.DictGet("Ff").IsEmpty());
    shared[0]->SetPartialName(folvane::PdfString(std::string()));
    EXPECT_TRUE(node.DictGet("T").IsEmpty());
    // A name outside ASCII has to survive the conversion to a PDF string and back to UTF-8.
    shared[0]->SetPartialName(folvane::PdfString(std::string("Größe")));
    EXPECT_EQ("Größe", shared[1]->GetPartialName().ToUtf8());
    shared[0]->SetFieldType(PdfField::kChoice);
    EXPECT_EQ("Ch", node.DictGet("FT").ToName());
    // The type must be written to the parent alone; a copy on the widget would give the field two
    // places to disagree.
    EXPECT_TRUE(shared[0]->GetWidgetObject().DictGet("FT").IsEmpty());

    // A widget registered already is given back and nothing is written.
    PdfPageField::Data d = TextField("other", PdfRect{});
    d.widgetId = 4;
    EXPECT_EQ(shared[0], fields->AddField(d, shared[0]->GetWidgetObject()));
    EXPECT_EQ("Größe", shared[0]->GetPartialName().ToUtf8());
}

// Names must differ between fields, but a field does not collide with itself. The checks build on
// each other: each new or changed name is taken for the steps after it.
TEST(PdfLinkFieldAnnots, NamesAreUniqueAmongTheOtherFields)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
        dir, "/AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R] >>", kUpright,
        {"<< /Type /Annot /Subtype /Widget /Rect [10 10 60 30] /FT /Tx /T (VY_Text) >>",
         "<< /Type /Annot /Subtype /Widget /Rect [10 40 60 60] /FT /Tx /T (VY_Text1) >>",
         "<< /Type /Annot /Subtype /Widget /Rect [10 70 60 90] /FT /Tx /T (Email) >>",
         "<< /Type /Annot /Subtype /Widget /Rect [10 100 60 120] /FT /Btn /T (Agree) >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    PdfPageAnnotManager* annots = page->GetAnnotManager();
    PdfFieldManager* fields = doc->GetFieldManager();

    // An empty name takes the kind's default, numbered past the names taken.
    PdfPageField::Data d = TextField("", PdfRect{100, 100, 200, 120});
    PdfPageField* added = annots->InsertField(d);
    ASSERT_TRUE(added);
    EXPECT_EQ("VY_Text2", d.name);
    EXPECT_EQ("VY_Text2", ObjectOf(*doc, d.widgetId).DictGet("T").ToPdfString().ToUtf8());
    PdfPageField::Data box = TextField("", PdfRect{100, 130, 120, 150});
    box.kind = PdfPageField::kCheckBox;
    PdfPageField* check = annots->InsertField(box);
    ASSERT_TRUE(check);
    EXPECT_EQ("VY_CheckBox", box.name);

    struct Case {
        int widget;
        std::string wanted;
        std::string got;
    };
    // The rows run in order and share one document. Row three names widget 6 VY_Text3, since
    // VY_Text, 1 and 2 are taken; row four then finds that name in use and appends 1 to the full
    // text, giving VY_Text31 and not VY_Text4.
    const std::vector<Case> cases = {
        {6, "Email", "Email"},    // its own name stays
        {6, "Agree", "Agree1"},   // another field's name does not
        {6, "", "VY_Text3"},      // the default, past VY_Text2 of the new field
        {7, "VY_Text3", "VY_Text31"}, // numbered after the name asked for
    };
    for (const Case& c : cases) {
        PdfPageField::Data r = TextField(c.wanted, PdfRect{10, 10, 60, 30});
        r.widgetId = static_cast<uint64_t>(c.widget);
        // SetFieldName returns 1 on success and stores the name it settled on in the record, which
        // may differ from the one asked for.
        EXPECT_EQ(1, fields->SetFieldName(r)) << c.wanted;
        EXPECT_EQ(c.got, r.name) << c.wanted;
        EXPECT_EQ(c.got, fields->FindField(c.widget)->GetPartialName().ToUtf8()) << c.wanted;
    }
    // Unregistered widget, or a default for a kind without one.
    PdfPageField::Data none = TextField("x", PdfRect{});
    none.widgetId = 99;
    EXPECT_EQ(0, fields->SetFieldName(none));
    PdfPageField::Data noKind = TextField("", PdfRect{});
    // Widget 4 is registered, but kind 9 has no default name to put in place of the empty one, so
    // the call returns 0 and the old name stays.
    noKind.widgetId = 4;
    noKind.kind = 9;
    EXPECT_EQ(0, fields->SetFieldName(noKind));
    EXPECT_EQ("VY_Text", fields->FindField(4)->GetPartialName().ToUtf8());

    std::string base = "VY_Text";
    // By now VY_Text, VY_Text1, VY_Text2 and VY_Text3 are all in use, so 4 is the first free
    // number.
    EXPECT_EQ("VY_Text4", fields->MakeUniqueFieldName(base, 0));
    base = "Fresh";
    // A start number other than 0 is appended even though "Fresh" itself is free. The string is
    // changed in place, which is why it is passed as a variable.
    EXPECT_EQ("Fresh5", fields->MakeUniqueFieldName(base, 5));
    EXPECT_EQ("Fresh5", base);
}

// Adds the same field to a file that already has a form and to one that has none, where the
// AcroForm entry has to be created. Both saved files are then judged by qpdf and pdfinfo instead
// of by this library.
TEST(PdfLinkFieldAnnots, TextFieldSavedIntoFormAndIntoFileWithoutForm)
{
    struct Case {
        const char* what;
        bool corpus;
    };
    for (const Case& c : {Case{"form.pdf", true}, Case{"no AcroForm", false}}) {
        fzdoctest::TempDir dir;
        std::unique_ptr<PdfDocument> doc;
        if (c.corpus) {
            doc.reset(PdfDocument::OpenFile(fzdoctest::CorpusFile("form.pdf")));
            // A failed open leaves doc null; the guard lets the ASSERT_TRUE below report that
            // instead of a crash here.
            if (doc)
                doc->InitPageList();
        } else {
            doc = annottest::OpenWithAnnots(dir, "", kUpright, {});
        }
        ASSERT_TRUE(doc) << c.what;
        PdfPage* page = doc->LoadPage(0);
        ASSERT_TRUE(page) << c.what;
        PdfPageField::Data d = TextField("Email", PdfRect{150, 500, 400, 520});
        d.required = true;
        ASSERT_TRUE(page->GetAnnotManager()->GetFieldEditor()->AddPageField(d, true)) << c.what;
        const std::string out = Save(*doc, dir, "out.pdf");
        EXPECT_TRUE(fzdoctest::QpdfChecks(out)) << c.what;
        EXPECT_NE(std::string::npos, fzdoctest::Run({"pdfinfo", out}).output.find("Form:            AcroForm")) << c.what;
        const std::string json = AcroFormJson(out);
        const std::string object = "\"object\": \"" + std::to_string(d.widgetId & 0xffffffffu) + " 0 R\"";
        const size_t at = json.find("\"partialname\": \"Email\"");
        ASSERT_NE(std::string::npos, at) << c.what << json;
        // Cuts out the JSON entry of this one field. qpdf sorts the keys, so alternativename opens
        // an entry, and fieldflags, fieldtype and object all come before partialname. Searching
        // backwards from the name therefore finds the start of the same entry and not of another
        // field's.
        const size_t start = json.rfind("\"alternativename\"", at);
        const std::string entry = json.substr(start, at - start);
        EXPECT_NE(std::string::npos, entry.find("\"fieldtype\": \"/Tx\"")) << entry;
        // 2 is the required bit set in the record above.
        EXPECT_NE(std::string::npos, entry.find("\"fieldflags\": 2")) << entry;
        EXPECT_NE(std::string::npos, entry.find(object)) << entry;
        // form.pdf keeps its own four fields.
        if (c.corpus)
            EXPECT_NE(std::string::npos, json.find("\"partialname\": \"Name\"")) << json;
    }
}

TEST(PdfLinkFieldAnnots, LinkSavedWithItsEntriesAndDrawnWhereItsRectIs)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(dir, "", kUpright, {});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    PdfPageLink::Data d = UriLink(PdfRect{100, 600, 300, 700}, "https://example.org/");
    ASSERT_TRUE(page->GetAnnotManager()->GetLinkEditor()->AddLink(d));
    // The record is read back by id before the change, so it holds the link as stored, and
    // UpdateLink receives a complete record with a new border and colour.
    PdfPageLink::Data update = page->GetAnnotManager()->GetLinkRecordById(static_cast<int>(d.id & 0xffffffffu));
    update.border.width = 4.0f;
    update.color = folvane::PdfColor(1, 0, 0);
    ASSERT_TRUE(page->GetAnnotManager()->GetLinkEditor()->UpdateLink(update));
    const std::string out = Save(*doc, dir, "link.pdf");
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    const std::string number = std::to_string(d.id & 0xffffffffu);
    // Restricts the output to the link's own object, so a key found in it cannot come from another
    // part of the file.
    const std::string json =
        fzdoctest::Run({"qpdf", "--json=2", "--json-key=qpdf", "--json-object=" + number, out}).output;
    for (const char* key : {"\"/Rect\"", "\"/BS\"", "\"/C\"", "\"/A\"", "https://example.org/", "\"/W\": 4"})
        EXPECT_NE(std::string::npos, json.find(key)) << key << "\n" << json;

    // A red border inside the Rect (72 dpi: y from the top), white well outside it.
    const imagetest::Raster raster = imagetest::PopplerRender(out, dir.File("link"));
    // Pixels are read below, so an empty raster has to stop the test first.
    ASSERT_GT(raster.width, 0);
    // The thresholds leave room for antialiasing and still reject white, whose green and blue are
    // far above 80.
    auto red = [&](int x, int y) {
        const unsigned char* p = raster.At(x, y);
        return p[0] > 200 && p[1] < 80 && p[2] < 80;
    };
    // The left edge covers x from 100 to 104, so 101 hits it. The top of the Rect, y = 700, is 792
    // - 700 = 92 pixels down, so row 93 hits the top edge. Row 150 is y = 642, between the two
    // horizontal edges.
    EXPECT_TRUE(red(101, 150));       // left edge
    EXPECT_TRUE(red(200, 93));        // top edge
    EXPECT_FALSE(red(200, 150));      // inside
    EXPECT_FALSE(red(90, 150));       // outside
}
