// Link and field steps: one per edit and none for a refused one, undone and redone through the
// annotation manager with the same annotation objects, on loaded pages and through temporary
// pages, and saved files that other readers accept.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AnnotDocTestSupport.h"
#include "FzDocTestSupport.h"
#include "PdfPageTestSupport.h"
#include "annot/PdfFieldManager.h"
#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfFieldEditor.h"
#include "annot/PdfLinkEditor.h"
#include "api/PdfUndoInfo.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"
#include "annot/PdfPageField.h"
#include "annot/PdfPageLink.h"
#include "annot/PdfFieldUndoRedoCmd.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::FzObject;
using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPageField;
using folvane::PdfPageLink;
using folvane::PdfRect;
using folvane::PdfUndoRedoManager;

namespace {

constexpr uint32_t kActionUri = 18;

PdfPageLink::Data UriLink(const PdfRect& rect, const std::string& uri)
{
    PdfPageLink::Data d;
    d.rect = rect;
    d.action.kind = kActionUri;
    d.action.uri = uri;
    return d;
}

int Low(uint64_t id)
{
    return static_cast<int>(id & 0xffffffffu);
}

std::vector<int> LinkIds(const PdfPage& page)
{
    std::vector<int> ids;
    for (const PdfPageLink* link : page.GetAnnotManager()->GetLinkElements())
        ids.push_back(link->GetObjectNumber());
    return ids;
}

std::vector<int> AnnotsOf(const PdfPage& page)
{
    std::vector<int> numbers;
    const FzObject annots = page.GetDictionary().DictGet("Annots");
    for (int i = 0, n = annots.ArrayLength(); i < n; ++i)
        numbers.push_back(annots.ArrayGet(i).GetObjectNumber());
    return numbers;
}

std::vector<int> FormFields(PdfDocument& doc)
{
    std::vector<int> numbers;
    const FzObject fields = doc.GetCatalog().DictGet("AcroForm").DictGet("Fields");
    for (int i = 0; i < fields.ArrayLength(); ++i)
        numbers.push_back(fields.ArrayGet(i).GetObjectNumber());
    return numbers;
}

std::string SaveChecked(PdfDocument& doc, fzdoctest::TempDir& dir, const std::string& name)
{
    const std::string out = dir.File(name);
    EXPECT_TRUE(doc.Save(out, folvane::PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    return out;
}

std::unique_ptr<folvane::PdfUndoInfo> TopInfo(PdfDocument& doc, bool undo)
{
    PdfUndoRedoManager* m = doc.GetUndoRedoManager();
    return std::unique_ptr<folvane::PdfUndoInfo>(folvane::BuildUndoInfoRecord(undo ? m->PeekUndo() : m->PeekRedo()));
}

} // namespace

// Add, update and delete of a link on form.pdf: one step each, reported as target 5 with the
// link and its page; undo and redo put the same Link object back with its old Rect and action.
TEST(PdfLinkUndoRedoCmdTest, AddUpdateDeleteUndoneAndRedoneOnTheSameObject)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(fzdoctest::CorpusFile("form.pdf")));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    PdfUndoRedoManager* undo = doc->GetUndoRedoManager();
    const std::vector<int> annotsBefore = AnnotsOf(*page);

    PdfPageLink::Data d = UriLink(PdfRect{100, 600, 300, 640}, "https://example.org/a");
    ASSERT_TRUE(page->GetAnnotManager()->GetLinkEditor()->AddLink(d));
    const int id = Low(d.id);
    ASSERT_GT(id, 0);
    EXPECT_EQ(1u, undo->GetUndoCount());
    auto info = TopInfo(*doc, true);
    ASSERT_TRUE(info);
    EXPECT_EQ(5, info->target);
    EXPECT_EQ(0, info->operation);
    ASSERT_EQ(1u, info->objects.size());
    EXPECT_EQ(id, info->objects[0].objectId.objNum);
    EXPECT_EQ(Low(page->GetObjectId()), info->objects[0].pageId.objNum);
    EXPECT_TRUE(info->pages.empty());

    ASSERT_EQ(1, undo->Undo());
    EXPECT_TRUE(LinkIds(*page).empty());
    EXPECT_EQ(annotsBefore, AnnotsOf(*page));
    ASSERT_EQ(1, undo->Redo());
    EXPECT_EQ(std::vector<int>{id}, LinkIds(*page));

    // Update: Rect and action change, undo gives both back.
    PdfPageLink::Data moved = page->GetAnnotManager()->GetLinkRecordById(id);
    moved.rect = PdfRect{120, 500, 320, 540};
    moved.action.uri = "https://example.org/b";
    ASSERT_TRUE(page->GetAnnotManager()->GetLinkEditor()->UpdateLink(moved));
    EXPECT_EQ(2u, undo->GetUndoCount());
    info = TopInfo(*doc, true);
    ASSERT_TRUE(info);
    EXPECT_EQ(2, info->operation);
    ASSERT_EQ(1, undo->Undo());
    PdfPageLink::Data back = page->GetAnnotManager()->GetLinkRecordById(id);
    pagetest::ExpectRect(PdfRect{100, 600, 300, 640}, back.rect);
    EXPECT_EQ("https://example.org/a", back.action.uri);
    ASSERT_EQ(1, undo->Redo());
    back = page->GetAnnotManager()->GetLinkRecordById(id);
    pagetest::ExpectRect(PdfRect{120, 500, 320, 540}, back.rect);
    EXPECT_EQ("https://example.org/b", back.action.uri);

    // Refused edits push nothing.
    PdfPageLink::Data unknown = moved;
    unknown.id = 9999;
    EXPECT_FALSE(page->GetAnnotManager()->GetLinkEditor()->UpdateLink(unknown));
    EXPECT_FALSE(page->GetAnnotManager()->GetLinkEditor()->DeleteLink(9999));
    EXPECT_EQ(2u, undo->GetUndoCount());

    ASSERT_TRUE(page->GetAnnotManager()->GetLinkEditor()->DeleteLink(id));
    EXPECT_EQ(3u, undo->GetUndoCount());
    EXPECT_EQ(1, TopInfo(*doc, true)->operation);
    ASSERT_EQ(1, undo->Undo());
    EXPECT_EQ(std::vector<int>{id}, LinkIds(*page));
    EXPECT_EQ("https://example.org/b", page->GetAnnotManager()->GetLinkRecordById(id).action.uri);

    const std::string out = SaveChecked(*doc, dir, "links.pdf");
    const std::string json =
        fzdoctest::Run({"qpdf", "--json=2", "--json-key=qpdf", "--json-object=" + std::to_string(id), out}).output;
    for (const char* key : {"\"/Subtype\": \"/Link\"", "\"/Rect\"", "https://example.org/b"})
        EXPECT_NE(std::string::npos, json.find(key)) << key << "\n" << json;
    EXPECT_EQ(0, fzdoctest::Run({"pdfinfo", out}).status);

    ASSERT_EQ(1, undo->Redo());
    EXPECT_TRUE(LinkIds(*page).empty());
    EXPECT_EQ(annotsBefore, AnnotsOf(*page));
}

// A step whose page was unloaded acts through a temporary page: the loaded page shows it.
TEST(PdfLinkUndoRedoCmdTest, DeleteUndoneAfterThePageWasUnloaded)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
        dir, "", "/MediaBox [0 0 612 792]",
        {"<< /Type /Annot /Subtype /Link /Rect [10 10 60 30] /A << /S /URI /URI (http://a) >> >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    ASSERT_EQ(std::vector<int>{4}, LinkIds(*page));
    ASSERT_TRUE(page->GetAnnotManager()->GetLinkEditor()->DeleteLink(4));
    doc->UnloadPage(0, true);
    ASSERT_EQ(nullptr, doc->GetLoadedPage(0));

    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(std::vector<int>{4}, LinkIds(*page));
    EXPECT_EQ("http://a", page->GetAnnotManager()->GetLinkRecordById(4).action.uri);
}

// Fields: a signature field added, updated and deleted with one step each (none without the
// undo flag), a text field of form.pdf (no element of its own) deleted and put back by undo
// through a temporary page, and saved files that keep the Widget and the AcroForm Fields.
TEST(PdfFieldUndoRedoCmdTest, AddUpdateDeleteAndUndo)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(fzdoctest::CorpusFile("form.pdf")));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    PdfUndoRedoManager* undo = doc->GetUndoRedoManager();
    folvane::PdfFieldManager* fields = doc->GetFieldManager();
    ASSERT_TRUE(fields);
    ASSERT_EQ((std::vector<int>{4, 5, 6, 7}), FormFields(*doc));

    PdfPageField::Data quiet;
    quiet.kind = PdfPageField::kSignature;
    quiet.name = "Quiet";
    quiet.rect = PdfRect{20, 20, 200, 60};
    ASSERT_TRUE(page->GetAnnotManager()->GetFieldEditor()->AddPageField(quiet, false));
    EXPECT_EQ(0u, undo->GetUndoCount());

    PdfPageField::Data d;
    d.kind = PdfPageField::kSignature;
    d.name = "Sig";
    d.rect = PdfRect{20, 100, 200, 140};
    ASSERT_TRUE(page->GetAnnotManager()->GetFieldEditor()->AddPageField(d, true));
    const int widget = Low(d.widgetId);
    EXPECT_EQ(1u, undo->GetUndoCount());
    // Field steps report nothing.
    EXPECT_EQ(nullptr, TopInfo(*doc, true));
    ASSERT_EQ(1, undo->Undo());
    EXPECT_EQ(nullptr, fields->FindField(widget));
    EXPECT_TRUE(page->GetAnnotManager()->GetFieldRecordById(widget).widgetId == 0);
    ASSERT_EQ(1, undo->Redo());
    EXPECT_TRUE(fields->FindField(widget));
    EXPECT_EQ("Sig", page->GetAnnotManager()->GetFieldRecordById(widget).name);

    PdfPageField::Data renamed = page->GetAnnotManager()->GetFieldRecordById(widget);
    renamed.name = "Signed";
    renamed.rect = PdfRect{30, 110, 210, 150};
    ASSERT_TRUE(page->GetAnnotManager()->GetFieldEditor()->UpdatePageField(renamed));
    EXPECT_EQ(2u, undo->GetUndoCount());
    ASSERT_EQ(1, undo->Undo());
    EXPECT_EQ("Sig", page->GetAnnotManager()->GetFieldRecordById(widget).name);
    pagetest::ExpectRect(PdfRect{20, 100, 200, 140}, page->GetAnnotManager()->GetFieldRecordById(widget).rect);
    ASSERT_EQ(1, undo->Redo());
    EXPECT_EQ("Signed", page->GetAnnotManager()->GetFieldRecordById(widget).name);

    EXPECT_FALSE(page->GetAnnotManager()->GetFieldEditor()->DeletePageField(9999));
    EXPECT_EQ(2u, undo->GetUndoCount());

    // The text field "Name" has no element; its step still holds what was there.
    ASSERT_TRUE(page->GetAnnotManager()->GetFieldEditor()->DeletePageField(4));
    EXPECT_EQ(3u, undo->GetUndoCount());
    EXPECT_EQ(nullptr, fields->FindField(4));
    doc->UnloadPage(0, true);
    ASSERT_EQ(1, undo->Undo());
    EXPECT_TRUE(fields->FindField(4));
    const std::string out = SaveChecked(*doc, dir, "fields.pdf");
    const std::string json = fzdoctest::Run({"qpdf", "--json", "--json-key=acroform", out}).output;
    for (const char* name : {"\"partialname\": \"Name\"", "\"partialname\": \"Signed\"", "\"partialname\": \"Quiet\""})
        EXPECT_NE(std::string::npos, json.find(name)) << name << "\n" << json;
    const std::string widgets =
        fzdoctest::Run({"qpdf", "--json=2", "--json-key=qpdf", "--json-object=" + std::to_string(widget), out}).output;
    EXPECT_NE(std::string::npos, widgets.find("\"/Subtype\": \"/Widget\"")) << widgets;
    EXPECT_EQ(0, fzdoctest::Run({"pdftotext", out, dir.File("fields.txt")}).status);

    page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    ASSERT_EQ(1, undo->Redo());
    EXPECT_EQ(nullptr, fields->FindField(4));
}

// Removals the manager refuses change nothing: a record naming an annotation that is no widget
// leaves the page's field element and registry entry, and an add undone after a bulk delete
// took the widget reports nothing done.
TEST(PdfFieldUndoRedoCmdTest, RefusedRemovalKeepsElementAndField)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
        dir, "", "/MediaBox [0 0 612 792]",
        {"<< /Type /Annot /Subtype /Link /Rect [10 10 60 30] /A << /S /URI /URI (http://a) >> >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    PdfPageField::Data d;
    d.kind = PdfPageField::kSignature;
    d.name = "Sig";
    d.rect = PdfRect{20, 20, 200, 60};
    ASSERT_TRUE(page->GetAnnotManager()->GetFieldEditor()->AddPageField(d, true));
    const int widget = Low(d.widgetId);
    PdfUndoRedoManager* undo = doc->GetUndoRedoManager();

    folvane::PdfFieldUndoRedoCmd wrong(doc.get(), folvane::PdfFieldUndoRedoCmd::kDelete);
    wrong.field = d;
    wrong.field.widgetId = 4;
    wrong.field.pageId = page->GetObjectId();
    EXPECT_EQ(0, wrong.Redo());
    EXPECT_FALSE(page->GetAnnotManager()->GetFieldEditor()->DeletePageField(4));
    EXPECT_EQ(1, page->GetAnnotManager()->GetFieldCount());
    EXPECT_TRUE(doc->GetFieldManager()->FindField(widget));
    EXPECT_EQ(std::vector<int>{4}, LinkIds(*page));
    EXPECT_EQ(1u, undo->GetUndoCount());

    EXPECT_EQ(1, page->GetAnnotManager()->DeleteAllFields());
    EXPECT_EQ(0, undo->Undo());
    EXPECT_EQ(0u, undo->GetUndoCount());
    EXPECT_EQ(0, page->GetAnnotManager()->GetFieldCount());
}

// Deleting all links of a page is no step of its own and leaves the history alone: the steps
// made before it stay, those whose link it took undo to nothing and are dropped, and a deleted
// link held by an earlier step comes back once.
TEST(PdfLinkUndoRedoCmdTest, DeleteAllLinksKeepsTheHistory)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
        dir, "", "/MediaBox [0 0 612 792]",
        {"<< /Type /Annot /Subtype /Link /Rect [10 10 60 30] /A << /S /URI /URI (http://a) >> >>",
         "<< /Type /Annot /Subtype /Link /Rect [10 40 60 60] /A << /S /URI /URI (http://b) >> >>",
         "<< /Type /Annot /Subtype /Link /Rect [10 70 60 90] >>",
         "<< /Type /Annot /Subtype /Square /Rect [100 100 150 150] >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    PdfUndoRedoManager* undo = doc->GetUndoRedoManager();
    ASSERT_EQ((std::vector<int>{4, 5}), LinkIds(*page));

    // Held by a delete step: link 4. Changed by an update step: link 5. Added: a new one.
    ASSERT_TRUE(page->GetAnnotManager()->GetLinkEditor()->DeleteLink(4));
    PdfPageLink::Data b = page->GetAnnotManager()->GetLinkRecordById(5);
    b.action.uri = "http://b2";
    ASSERT_TRUE(page->GetAnnotManager()->GetLinkEditor()->UpdateLink(b));
    PdfPageLink::Data added = UriLink(PdfRect{200, 200, 260, 220}, "http://c");
    ASSERT_TRUE(page->GetAnnotManager()->GetLinkEditor()->AddLink(added));
    ASSERT_EQ(3u, undo->GetUndoCount());
    ASSERT_EQ(1, undo->Undo());
    ASSERT_EQ(1, undo->Redo());

    // Links 5, 6 (no element) and the added one.
    EXPECT_EQ(3, page->GetAnnotManager()->DeleteAllLinks());
    EXPECT_EQ(0, page->GetAnnotManager()->GetLinkCount());
    EXPECT_EQ(std::vector<int>{7}, AnnotsOf(*page));
    EXPECT_EQ(3u, undo->GetUndoCount());
    EXPECT_EQ(0u, undo->GetRedoCount());

    // The add and the update find no link any more; the delete puts link 4 back.
    EXPECT_EQ(0, undo->Undo());
    EXPECT_EQ(0, undo->Undo());
    EXPECT_EQ(1u, undo->GetUndoCount());
    ASSERT_EQ(1, undo->Undo());
    EXPECT_EQ(std::vector<int>{4}, LinkIds(*page));
    EXPECT_EQ((std::vector<int>{7, 4}), AnnotsOf(*page));
    EXPECT_EQ("http://a", page->GetAnnotManager()->GetLinkRecordById(4).action.uri);
    const std::string out = SaveChecked(*doc, dir, "relinked.pdf");
    EXPECT_EQ((std::vector<int>{7, 4}), annottest::QpdfAnnotRefs(out, 3));
}
