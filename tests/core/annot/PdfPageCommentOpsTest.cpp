// The page's comment operations: listing, adding, updating and deleting comments with their undo
// steps, free-text edits as one step each, and the file specifications of attachments. Saved
// copies are read back by qpdf.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AnnotDocTestSupport.h"
#include "FzDocTestSupport.h"
#include "annot/PdfAnnot.h"
#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfFreeTextEditor.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "navigation/PdfFileSpec.h"
#include "page/PdfPage.h"
#include "annot/PdfPageComment.h"
#include "annot/PdfCommentUndoRedoCmd.h"
#include "undo/PdfCompositeUndoRedoCmd.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::FzObject;
using folvane::PdfCommentUndoRedoCmd;
using folvane::PdfCompositeUndoRedoCmd;
using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPageComment;
using folvane::PdfRect;
using folvane::PdfString;

namespace {

// Page attributes for the tests that need no geometry: an upright 612 by 792 page with no crop box
// and no /Rotate.
const std::string kBox = "/MediaBox [0 0 612 792]";

// Reads the page's raw /Annots array instead of asking the manager, so popups, links and
// annotations without a comment element show up too. The numbers come in array order, which the
// add test compares exactly.
std::vector<int> AnnotNumbers(const PdfPage& page)
{
    std::vector<int> numbers;
    const FzObject annots = page.GetDictionary().DictGet("Annots");
    for (int i = 0, n = annots.ArrayLength(); i < n; ++i)
        numbers.push_back(annots.ArrayGet(i).GetObjectNumber());
    return numbers;
}

// The manager's view of the same page: comment elements only. Comparing it with AnnotNumbers shows
// whether the element list and the page dictionary stay in step after an operation and its undo.
std::vector<int> ElementNumbers(const PdfPage& page)
{
    std::vector<int> numbers;
    for (const PdfPageComment* c : page.GetAnnotManager()->GetCommentElements())
        numbers.push_back(c->GetObjectNumber());
    return numbers;
}

bool Contains(const std::vector<int>& v, int n)
{
    return std::find(v.begin(), v.end(), n) != v.end();
}

// Uses EXPECT and not ASSERT because a fatal gtest assertion cannot be used in a function that
// returns a value. A failed save is therefore reported here, and the path is still handed back to
// the caller.
std::string SaveCopy(PdfDocument& doc, fzdoctest::TempDir& dir, const std::string& name)
{
    const std::string out = dir.File(name);
    folvane::PdfSaveOptions options;
    EXPECT_TRUE(doc.Save(out, options));
    return out;
}

// Leaves id and pageId unset: AddComment fills both in on the record it is given, and the add test
// reads them back from there.
PdfPageComment::Data NewSquare(const std::string& contents)
{
    PdfPageComment::Data d;
    d.subtype = PdfPageComment::kSquare;
    d.rect = PdfRect{100, 100, 200, 150};
    d.popupRect = PdfRect{300, 300, 400, 360};
    d.color = folvane::PdfColor(1, 0, 0);
    d.contents = contents;
    d.author = "Reviewer";
    return d;
}

} // namespace

TEST(PdfPageCommentOpsTest, RecordsFilterBySubtype)
{
    fzdoctest::TempDir dir;
    // The helper numbers the listed annotations from 4 in list order, and the page itself is
    // object 3. The object numbers in these tests follow from that, so inserting an entry in the
    // middle of a list shifts the ones after it.
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
        dir, "", kBox,
        {"<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] >>",
         "<< /Type /Annot /Subtype /Square /Rect [50 50 90 90] >>",
         "<< /Type /Annot /Subtype /Text /Rect [100 100 120 120] >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    struct Case {
        int filter;
        std::vector<int> numbers;
    };
    // Filter 24 selects the two text notes and 20 the square, while 0 means no filter and returns
    // all three. Subtype 3 has no annotation on this page and must give an empty list, not a
    // fallback to everything.
    for (const Case& c : std::vector<Case>{{24, {4, 6}}, {0, {4, 5, 6}}, {20, {5}}, {3, {}}}) {
        std::vector<int> got;
        // The low 32 bits of a record id hold the object number, so the mask makes ids comparable
        // with plain numbers such as 4 or 6.
        for (const PdfPageComment::Data& d : page->GetAnnotManager()->GetCommentRecords(c.filter))
            got.push_back(static_cast<int>(d.id & 0xffffffffu));
        EXPECT_EQ(c.numbers, got) << "filter " << c.filter;
    }
}

// Add, undo, redo: the same annotation object leaves and comes back, and every saved state is a
// sound file whose page lists exactly the expected annotations.
TEST(PdfPageCommentOpsTest, AddUndoRedoKeepsTheObject)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
        dir, "", kBox, {"<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);

    PdfPageComment::Data d = NewSquare("first");
    // The record is passed as a modifiable object: after the call d carries the new annotation's
    // id and page id, which the next checks use.
    ASSERT_TRUE(page->GetAnnotManager()->AddComment(d, true));
    const int added = static_cast<int>(d.id & 0xffffffffu);
    // Object 4 is already taken by the text note, so the new annotation needs a higher number. The
    // test stops here otherwise, since the rest of it looks the square up by this number.
    ASSERT_GT(added, 4);
    EXPECT_EQ(page->GetObjectId(), d.pageId);
    EXPECT_EQ((std::vector<int>{4, added}), ElementNumbers(*page));
    // Loads the object by number from the document, past the manager, so the checks see what was
    // written to the dictionary and not what the element remembers.
    const FzObject dict = FzObject::LoadObject(page->GetDictionary().GetDocument(), added, 0);
    EXPECT_EQ("Square", dict.DictGet("Subtype").ToName());
    EXPECT_EQ("first", dict.DictGet("Contents").ToPdfString().ToUtf8());
    // The square got its popup, listed after it.
    const int popup = dict.DictGet("Popup").GetObjectNumber();
    EXPECT_GT(popup, 0);
    EXPECT_EQ((std::vector<int>{4, added, popup}), AnnotNumbers(*page));
    EXPECT_EQ(1u, doc->GetUndoRedoManager()->GetUndoCount());
    // The 3 is the page's object number. Comparing the saved copy with in-memory numbers also
    // requires that saving does not renumber the annotations.
    const std::vector<int> afterAdd = annottest::QpdfAnnotRefs(SaveCopy(*doc, dir, "add.pdf"), 3);
    EXPECT_EQ((std::vector<int>{4, added, popup}), afterAdd);

    // Undo has to take the square out of both views, the element list and the /Annots array, and
    // then out of the saved file.
    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    EXPECT_EQ((std::vector<int>{4}), ElementNumbers(*page));
    EXPECT_FALSE(Contains(AnnotNumbers(*page), added));
    const std::string undone = SaveCopy(*doc, dir, "undo.pdf");
    EXPECT_TRUE(fzdoctest::QpdfChecks(undone));
    EXPECT_FALSE(Contains(annottest::QpdfAnnotRefs(undone, 3), added));

    ASSERT_EQ(1, doc->GetUndoRedoManager()->Redo());
    // The number has to be the same one as before the undo. A redo that built a fresh annotation
    // would get another number and fail here.
    EXPECT_EQ((std::vector<int>{4, added}), ElementNumbers(*page));
    // No second popup: the same dictionary came back.
    EXPECT_EQ(popup, FzObject::LoadObject(page->GetDictionary().GetDocument(), added, 0).DictGet("Popup").GetObjectNumber());
    const std::string redone = SaveCopy(*doc, dir, "redo.pdf");
    EXPECT_TRUE(fzdoctest::QpdfChecks(redone));
    const std::vector<int> refs = annottest::QpdfAnnotRefs(redone, 3);
    // Unlike after the add, the order is left open: three different members found in a list of
    // size three means exactly these annotations, in any sequence.
    EXPECT_TRUE(Contains(refs, 4) && Contains(refs, added) && Contains(refs, popup));
    EXPECT_EQ(3u, refs.size());
}

// A record that names no annotation fails without a step; an update is one composite step whose
// last child is the comment command, and undoing it writes the old text back.
TEST(PdfPageCommentOpsTest, UpdateIsOneStepAndFailureLeavesNone)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
        dir, "", kBox,
        {"<< /Type /Annot /Subtype /Square /Rect [50 50 90 90] /Contents (old) /T (Ann) /Subj (S) >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    folvane::PdfUndoRedoManager* undo = doc->GetUndoRedoManager();

    // Starts from a valid record and changes only the id, so the unknown number 99 is the one
    // possible cause of the failure.
    PdfPageComment::Data missing = page->GetAnnotManager()->GetCommentRecordById(4);
    missing.id = 99;
    EXPECT_FALSE(page->GetAnnotManager()->UpdateComment(missing, true));
    EXPECT_EQ(0u, undo->GetUndoCount());

    // The usual edit cycle: read the whole record, change some fields, hand it back. The id inside
    // the record tells UpdateComment which annotation to write.
    PdfPageComment::Data d = page->GetAnnotManager()->GetCommentRecordById(4);
    d.contents = "new";
    d.author.clear();
    d.subject.clear();
    ASSERT_TRUE(page->GetAnnotManager()->UpdateComment(d, true));
    // This handle is read again after undo and redo, so the test also requires those steps to
    // change this same dictionary and not to swap in another one.
    const FzObject dict = page->GetAnnotManager()->FindAnnot(4)->GetDictionary();
    EXPECT_EQ("new", dict.DictGet("Contents").ToPdfString().ToUtf8());
    // Empty author and subject leave the keys as they were; M is always rewritten.
    EXPECT_EQ("Ann", dict.DictGet("T").ToPdfString().ToUtf8());
    EXPECT_EQ("S", dict.DictGet("Subj").ToPdfString().ToUtf8());
    // The source annotation has no /M, so finding one here shows that the update wrote it.
    EXPECT_FALSE(dict.DictGet("M").IsEmpty());

    ASSERT_EQ(1u, undo->GetUndoCount());
    // PeekUndo leaves the step on the stack, which the Undo call further down still needs. The
    // cast gives null if the top step is not a composite, and the assertion after it catches that.
    auto* composite = dynamic_cast<PdfCompositeUndoRedoCmd*>(undo->PeekUndo());
    ASSERT_TRUE(composite);
    auto* last = dynamic_cast<PdfCommentUndoRedoCmd*>(composite->GetCommand(composite->GetCount() - 1));
    ASSERT_TRUE(last);
    EXPECT_EQ(PdfCommentUndoRedoCmd::kUpdate, last->kind);
    // Compares the full record id, not only the object number in its low bits.
    EXPECT_EQ(d.id, last->commentId);

    ASSERT_EQ(1, undo->Undo());
    EXPECT_EQ("old", dict.DictGet("Contents").ToPdfString().ToUtf8());
    ASSERT_EQ(1, undo->Redo());
    EXPECT_EQ("new", dict.DictGet("Contents").ToPdfString().ToUtf8());
}

TEST(PdfPageCommentOpsTest, DeleteRecordsOnlyWhatTheListShowed)
{
    fzdoctest::TempDir dir;
    // A FreeText whose intent names no comment kind gets no element, yet is a comment to delete.
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
        dir, "", kBox,
        {"<< /Type /Annot /Subtype /Square /Rect [50 50 90 90] >>",
         "<< /Type /Annot /Subtype /FreeText /IT /Foo /Rect [100 100 200 150] >>",
         "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /URI /URI (https://example.org) >> >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    folvane::PdfUndoRedoManager* undo = doc->GetUndoRedoManager();

    // The deletion succeeds and the entry leaves /Annots, but no step is recorded: this page has
    // its elements built, and object 5 is not among them.
    EXPECT_TRUE(page->GetAnnotManager()->DeleteComment(5, true));
    EXPECT_FALSE(Contains(AnnotNumbers(*page), 5));
    EXPECT_EQ(0u, undo->GetUndoCount());
    // A link is no comment: refused, still listed.
    EXPECT_FALSE(page->GetAnnotManager()->DeleteComment(6, true));
    EXPECT_TRUE(Contains(AnnotNumbers(*page), 6));

    // The square does have an element, so the same call now records one step. Undoing it must
    // bring back both the element and the /Annots entry.
    ASSERT_TRUE(page->GetAnnotManager()->DeleteComment(4, true));
    EXPECT_TRUE(ElementNumbers(*page).empty());
    ASSERT_EQ(1u, undo->GetUndoCount());
    ASSERT_EQ(1, undo->Undo());
    EXPECT_EQ((std::vector<int>{4}), ElementNumbers(*page));
    EXPECT_TRUE(Contains(AnnotNumbers(*page), 4));
    EXPECT_TRUE(fzdoctest::QpdfChecks(SaveCopy(*doc, dir, "restored.pdf")));
}

// A page loaded only to be drawn has its annotations but no elements yet: deleting a comment
// there is still one step, its record read from the annotation, and undo puts the comment back.
TEST(PdfPageCommentOpsTest, DeleteOnAPageWithoutElementsIsUndone)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
        dir, "", kBox, {"<< /Type /Annot /Subtype /Square /Rect [50 50 90 90] /C [1 0 0] >>"});
    ASSERT_TRUE(doc);
    // LoadViewPage gives the page without comment elements, where LoadPage in the other tests
    // builds them.
    PdfPage* page = doc->LoadViewPage(0);
    ASSERT_TRUE(page);
    folvane::PdfPageAnnotManager* manager = page->GetAnnotManager();
    // Guards the premise of the test: if elements existed here, the deletion would take the same
    // path as in the previous test.
    ASSERT_FALSE(manager->HasAnnotElements());
    ASSERT_TRUE(Contains(AnnotNumbers(*page), 4));
    folvane::PdfUndoRedoManager* undo = doc->GetUndoRedoManager();

    ASSERT_TRUE(manager->DeleteComment(4, true));
    EXPECT_FALSE(Contains(AnnotNumbers(*page), 4));
    ASSERT_EQ(1u, undo->GetUndoCount());
    ASSERT_EQ(1, undo->Undo());
    EXPECT_TRUE(Contains(AnnotNumbers(*page), 4));
    // Red comes from /C in the source annotation, so this checks that the restored comment kept
    // its properties and not merely its place in the list.
    EXPECT_EQ(folvane::PdfColor(1, 0, 0), manager->GetCommentRecordById(4).color);
    EXPECT_TRUE(fzdoctest::QpdfChecks(SaveCopy(*doc, dir, "restored.pdf")));
}

// Free-text edits: one step headed by the comment-text marker, and none when nothing changed.
TEST(PdfPageCommentOpsTest, FreeTextEditsWithoutTextBlockRecordNothing)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
        dir, "", kBox,
        {"<< /Type /Annot /Subtype /Square /Rect [50 50 90 90] >>",
         "<< /Type /Annot /Subtype /FreeText /Rect [100 100 200 150] /DA (/Helv 12 Tf 0 0 0 rg) >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    // Each entry pairs a label for failure messages with a call that takes only an object number,
    // so that nine edits with different arguments can share one loop.
    const std::vector<std::pair<const char*, std::function<bool(int)>>> edits = {
        {"bold", [&](int id) { return page->GetAnnotManager()->GetFreeTextEditor()->SetCommentBold(id, true); }},
        {"italic", [&](int id) { return page->GetAnnotManager()->GetFreeTextEditor()->SetCommentItalic(id, true); }},
        {"font", [&](int id) { return page->GetAnnotManager()->GetFreeTextEditor()->SetCommentFontName(id, "Helvetica"); }},
        {"size", [&](int id) { return page->GetAnnotManager()->GetFreeTextEditor()->SetCommentFontSize(id, 14.0f); }},
        {"colour", [&](int id) { return page->GetAnnotManager()->GetFreeTextEditor()->SetCommentFontColor(id, 1, 0, 0); }},
        {"char", [&](int id) { return page->GetAnnotManager()->GetFreeTextEditor()->AddCharInComment(id, 'x'); }},
        {"lines", [&](int id) { return page->GetAnnotManager()->GetFreeTextEditor()->AddTextLinesInComment(id, {{'a', 'b'}}); }},
        {"delete char", [&](int id) { return page->GetAnnotManager()->GetFreeTextEditor()->DeleteCharInComment(id, true); }},
        {"alignment", [&](int id) { return page->GetAnnotManager()->GetFreeTextEditor()->SetCommentAlignment(id, 1); }},
    };
    for (const auto& edit : edits) {
        // Three ways to have nothing to edit: 4 is a square, 5 is a free text that brings only a
        // /DA string, and 77 names no annotation. The undo count belongs to one document across
        // all 27 calls, so a single stray step makes every later check fail as well.
        for (int id : {4, 5, 77}) {
            EXPECT_FALSE(edit.second(id)) << edit.first << " on " << id;
            EXPECT_EQ(0u, doc->GetUndoRedoManager()->GetUndoCount()) << edit.first << " on " << id;
        }
    }
}

TEST(PdfPageCommentOpsTest, AttachmentFileSpecsAreNamesOnly)
{
    fzdoctest::TempDir dir;
    // Object 9 is the stream holding "hi". The four annotations take numbers 4 to 7, and the extra
    // objects follow as 8, 9 and 10.
    const std::string ef = "/EF << /F 9 0 R >>";
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
        dir, "", kBox,
        {"<< /Type /Annot /Subtype /FileAttachment /Rect [10 10 30 30] /FS 8 0 R >>",
         "<< /Type /Annot /Subtype /FileAttachment /Rect [40 10 60 30] >>",
         "<< /Type /Annot /Subtype /FileAttachment /Rect [70 10 90 30] /FS 10 0 R >>",
         "<< /Type /Annot /Subtype /Square /Rect [50 50 90 90] >>"},
        {"<< /Type /Filespec /F (../../home/user/.ssh/id_rsa) /UF (/tmp/x/report.txt) " + ef + " >>",
         "<< /Length 2 >>\nstream\nhi\nendstream",
         "<< /Type /Filespec /F (C:\\\\docs\\\\plan.pdf) " + ef + " >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    const auto specs = page->GetAnnotManager()->GetAttachmentFileSpecs();
    // Two of four annotations count: object 5 is an attachment without /FS, and object 7 is a
    // square.
    ASSERT_EQ(2u, specs.size());
    // The name comes from /UF, not /F, when both are present, and the folders in front of it are
    // dropped.
    EXPECT_EQ("report.txt", specs[0]->name.ToUtf8());
    EXPECT_EQ(4, specs[0]->annotObjectNumber);
    EXPECT_EQ(3, specs[0]->pageObjectNumber);
    // Through C++ and PDF escaping the stored name is C:\docs\plan.pdf, so a backslash must
    // separate folders just as a slash does.
    EXPECT_EQ("plan.pdf", specs[1]->name.ToUtf8());
    EXPECT_EQ(6, specs[1]->annotObjectNumber);
}

TEST(PdfPageCommentOpsTest, CorpusAttachmentsAreListed)
{
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(fzdoctest::CorpusFile("dvipdfmx.pdf")));
    ASSERT_TRUE(doc);
    // A document opened straight through OpenFile gets its page list built here, before pages are
    // counted and loaded.
    doc->InitPageList();
    size_t total = 0;
    for (int i = 0; i < doc->GetPageCount(); ++i) {
        PdfPage* page = doc->LoadPage(i);
        // A page that does not load is passed over here. If it held an attachment, the total at
        // the end would come out short.
        if (!page)
            continue;
        for (const auto& spec : page->GetAnnotManager()->GetAttachmentFileSpecs()) {
            ++total;
            EXPECT_FALSE(spec->name.ToUtf8().empty());
            EXPECT_EQ(std::string::npos, spec->name.ToUtf8().find('/'));
            EXPECT_GT(spec->annotObjectNumber, 0);
        }
        // Comes after the loop over the specifications, since page must not be used once it is
        // unloaded.
        doc->UnloadPage(i, false);
    }
    // One attachment is on page index 27 and the other on index 47, as the record test for the
    // same file in PdfPageCommentTest.cpp shows.
    EXPECT_EQ(2u, total);
}
