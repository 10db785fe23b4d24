// Comment steps and the page's Annots: whatever a step took out or added, undo gives the array it
// had (same objects, same order) and redo the one after the step; a popup leaves and comes back
// with its comment, also through delete-all and pages that share one Annots array; a full save
// after a comment left holds none of its text; undo through the manager alone redraws the comment.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AnnotDocTestSupport.h"
#include "annot/PdfPageAnnotManager.h"
#include "FzDocTestSupport.h"
#include "annot/PdfAnnot.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"
#include "annot/PdfPageComment.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::FzObject;
using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPageComment;
using folvane::PdfRect;

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A saved file's bytes with every object and stream written out plainly, so that a search
// for a comment's text also looks inside object streams and compressed streams.
std::string ReadUnpacked(const std::string& path)
{
    const std::string plain = path + ".qdf";
    const int status = fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", path, plain}).status;
    EXPECT_TRUE(status == 0 || status == 3) << path;
    return ReadAll(plain);
}

// A copy of a corpus file in the test's folder, opened.
std::unique_ptr<PdfDocument> OpenCopy(fzdoctest::TempDir& dir, const std::string& name)
{
    const std::string path = dir.File(name);
    EXPECT_TRUE(fzdoctest::WriteFile(path, ReadAll(fzdoctest::CorpusFile(name))));
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    if (doc)
        doc->InitPageList();
    return doc;
}

std::vector<int> Refs(const FzObject& pageDict)
{
    std::vector<int> numbers;
    const FzObject annots = pageDict.DictGet("Annots");
    for (int i = 0, n = annots.ArrayLength(); i < n; ++i)
        numbers.push_back(annots.ArrayGet(i).GetObjectNumber());
    return numbers;
}

std::vector<int> Refs(const PdfPage& page)
{
    return Refs(page.GetDictionary());
}

bool Has(const std::vector<int>& v, int n)
{
    return std::find(v.begin(), v.end(), n) != v.end();
}

// Popups listed on the page whose Parent the page does not list.
std::vector<int> StrayPopups(const PdfPage& page)
{
    std::vector<int> stray;
    const FzObject annots = page.GetDictionary().DictGet("Annots");
    const std::vector<int> listed = Refs(page);
    for (int i = 0, n = annots.ArrayLength(); i < n; ++i) {
        const FzObject entry = annots.ArrayGet(i);
        const FzObject parent = entry.DictGet("Parent");
        if (entry.DictGet("Subtype").ToName() == "Popup" && !parent.IsEmpty() && !Has(listed, parent.GetObjectNumber()))
            stray.push_back(entry.GetObjectNumber());
    }
    return stray;
}

// The sticky note of the annotated corpus page, which has a popup of its own.
int NoteWithPopup(const PdfPage& page)
{
    const FzObject annots = page.GetDictionary().DictGet("Annots");
    for (int i = 0, n = annots.ArrayLength(); i < n; ++i) {
        const FzObject entry = annots.ArrayGet(i);
        if (entry.DictGet("Subtype").ToName() == "Text" && entry.DictGet("Popup").IsDict())
            return entry.GetObjectNumber();
    }
    return 0;
}

PdfPageComment::Data NewSquare(const std::string& contents, const PdfRect& popupRect)
{
    PdfPageComment::Data d;
    d.subtype = PdfPageComment::kSquare;
    d.rect = PdfRect{100, 100, 200, 150};
    d.popupRect = popupRect;
    d.color = folvane::PdfColor(1, 0, 0);
    d.contents = contents;
    d.author = "Reviewer";
    return d;
}

std::string SaveFull(PdfDocument& doc, fzdoctest::TempDir& dir, const std::string& name)
{
    const std::string out = dir.File(name);
    folvane::PdfSaveOptions options;
    EXPECT_TRUE(doc.Save(out, options));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    return out;
}

} // namespace

// Each step on a page that already holds another producer's comments (a note with its popup
// among them): undo gives back the exact array, redo the array after the step, twice over, and
// no popup is ever left without its comment.
TEST(PdfCommentAnnotsUndoTest, UndoAndRedoGiveTheArrayBack)
{
    struct Case {
        const char* name;
        std::function<bool(PdfPage&, int note)> step;
    };
    const std::vector<Case> cases = {
        {"delete the note", [](PdfPage& page, int note) { return page.GetAnnotManager()->DeleteComment(note, true); }},
        {"add a square with a popup",
         [](PdfPage& page, int) {
             PdfPageComment::Data d = NewSquare("added", PdfRect{300, 300, 400, 360});
             return page.GetAnnotManager()->AddComment(d, true);
         }},
        {"add a square without a popup box",
         [](PdfPage& page, int) {
             PdfPageComment::Data d = NewSquare("added", PdfRect{});
             return page.GetAnnotManager()->AddComment(d, true);
         }},
        {"update the note",
         [](PdfPage& page, int note) {
             PdfPageComment::Data d = page.GetAnnotManager()->GetCommentRecordById(note);
             d.contents = "changed";
             return page.GetAnnotManager()->UpdateComment(d, true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fzdoctest::TempDir dir;
        std::unique_ptr<PdfDocument> doc = OpenCopy(dir, "annotated.pdf");
        ASSERT_TRUE(doc);
        PdfPage* page = doc->LoadPage(0);
        ASSERT_TRUE(page);
        const int note = NoteWithPopup(*page);
        ASSERT_GT(note, 0);
        const std::vector<int> before = Refs(*page);
        ASSERT_TRUE(c.step(*page, note));
        const std::vector<int> after = Refs(*page);
        folvane::PdfUndoRedoManager* undo = doc->GetUndoRedoManager();
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(1, undo->Undo());
            EXPECT_EQ(before, Refs(*page));
            EXPECT_TRUE(StrayPopups(*page).empty());
            ASSERT_EQ(1, undo->Redo());
            EXPECT_EQ(after, Refs(*page));
            EXPECT_TRUE(StrayPopups(*page).empty());
        }
        ASSERT_EQ(1, undo->Undo());
        EXPECT_EQ(before, annottest::QpdfAnnotRefs(SaveFull(*doc, dir, "undone.pdf"),
                                                   page->GetDictionary().GetObjectNumber()));
    }
}

// Several deletions, undone in turn and redone, on a page unloaded in between: each undo gives the
// array of the step before it.
TEST(PdfCommentAnnotsUndoTest, DeletionsUndoneInTurnAcrossAnUnload)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenCopy(dir, "annotated.pdf");
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    const int pageObject = page->GetDictionary().GetObjectNumber();
    const int note = NoteWithPopup(*page);
    std::vector<int> ids;
    for (const PdfPageComment::Data& d : page->GetAnnotManager()->GetCommentRecords(0)) {
        if (static_cast<int>(d.id & 0xffffffffu) != note)
            ids.push_back(static_cast<int>(d.id & 0xffffffffu));
    }
    ASSERT_GE(ids.size(), 2u);
    std::vector<std::vector<int>> states = {Refs(*page)};
    // The note, then the first and the last other comment of the list.
    for (int id : {note, ids.front(), ids.back()}) {
        ASSERT_TRUE(page->GetAnnotManager()->DeleteComment(id, true)) << id;
        states.push_back(Refs(*page));
    }
    doc->UnloadPage(0, true);
    const FzObject pageDict = FzObject::LoadObject(doc->GetLibraryDocument(), pageObject, 0);
    folvane::PdfUndoRedoManager* undo = doc->GetUndoRedoManager();
    for (size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_EQ(1, undo->Undo());
        EXPECT_EQ(states[i - 1], Refs(pageDict)) << "undo to state " << i - 1;
    }
    page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_EQ(1, undo->Redo());
        EXPECT_EQ(states[i], Refs(*page)) << "redo to state " << i;
    }
}

// Delete-all takes the popups with their comments: none is left naming a removed comment.
TEST(PdfCommentAnnotsUndoTest, DeleteAllLeavesNoPopupBehind)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenCopy(dir, "annotated.pdf");
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    const int note = NoteWithPopup(*page);
    const int popup = FzObject::LoadObject(doc->GetLibraryDocument(), note, 0).DictGet("Popup").GetObjectNumber();
    ASSERT_GT(popup, 0);
    std::vector<int> changed;
    EXPECT_GT(doc->DeleteAllCommentsInPages({0}, changed), 0);
    EXPECT_FALSE(Has(Refs(*page), popup));
    EXPECT_TRUE(StrayPopups(*page).empty());
    const std::string out = SaveFull(*doc, dir, "none.pdf");
    EXPECT_FALSE(Has(annottest::QpdfAnnotRefs(out, page->GetDictionary().GetObjectNumber()), popup));
    EXPECT_EQ(std::string::npos, ReadUnpacked(out).find("A sticky note"));
}

// A full save after the step holds no text of a comment that left the page (an add undone, a
// deletion); undone again, the next save has it back.
TEST(PdfCommentAnnotsUndoTest, FullSaveHoldsNoTextOfARemovedComment)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenCopy(dir, "annotated.pdf");
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    folvane::PdfUndoRedoManager* undo = doc->GetUndoRedoManager();
    PdfPageComment::Data d = NewSquare("words of a passing square", PdfRect{300, 300, 400, 360});
    ASSERT_TRUE(page->GetAnnotManager()->AddComment(d, true));
    ASSERT_EQ(1, undo->Undo());
    ASSERT_TRUE(page->GetAnnotManager()->DeleteComment(NoteWithPopup(*page), true));

    const std::string gone = ReadUnpacked(SaveFull(*doc, dir, "gone.pdf"));
    EXPECT_EQ(std::string::npos, gone.find("words of a passing square"));
    EXPECT_EQ(std::string::npos, gone.find("A sticky note"));

    ASSERT_EQ(1, undo->Undo());
    const std::string back = ReadUnpacked(SaveFull(*doc, dir, "back.pdf"));
    EXPECT_NE(std::string::npos, back.find("A sticky note"));
}

// Two pages list one Annots array: a comment deleted on one stays on the other, and undo gives
// each page the array it had.
TEST(PdfCommentAnnotsUndoTest, SharedAnnotsArrayIsCopiedBeforeAChange)
{
    fzdoctest::TempDir dir;
    const std::string path = dir.File("shared.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(path, fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots 5 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots 5 0 R >>",
        "[6 0 R 7 0 R]",
        "<< /Type /Annot /Subtype /Square /Rect [50 50 90 90] /Contents (a) >>",
        "<< /Type /Annot /Subtype /Circle /Rect [150 50 190 90] /Contents (b) >>",
    })));
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    PdfPage* first = doc->LoadPage(0);
    ASSERT_TRUE(first);
    const FzObject second = FzObject::LoadObject(doc->GetLibraryDocument(), 4, 0);
    ASSERT_TRUE(first->GetAnnotManager()->DeleteComment(6, true));
    EXPECT_EQ((std::vector<int>{7}), Refs(*first));
    EXPECT_EQ((std::vector<int>{6, 7}), Refs(second));
    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    EXPECT_EQ((std::vector<int>{6, 7}), Refs(*first));
    EXPECT_EQ((std::vector<int>{6, 7}), Refs(second));
    PdfPageComment::Data d = NewSquare("only here", PdfRect{300, 300, 400, 360});
    ASSERT_TRUE(first->GetAnnotManager()->AddComment(d, true));
    EXPECT_EQ((std::vector<int>{6, 7}), Refs(second));
    const std::string out = SaveFull(*doc, dir, "saved.pdf");
    std::unique_ptr<PdfDocument> saved(PdfDocument::OpenFile(out));
    ASSERT_TRUE(saved);
    EXPECT_EQ((std::vector<int>{6, 7}), Refs(FzObject::LoadObject(saved->GetLibraryDocument(), 4, 0)));
}

// Undo through the manager alone, as every caller inside the engine runs it, redraws the comment
// as the undone record has it.
TEST(PdfCommentAnnotsUndoTest, ManagerUndoRedrawsTheComment)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
        dir, "", "/MediaBox [0 0 612 792]",
        {"<< /Type /Annot /Subtype /Square /Rect [50 50 150 100] /C [1 0 0] /BS << /W 1 >> /Contents (a) >>"});
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    auto appearance = [&] {
        const FzObject n = FzObject::LoadObject(doc->GetLibraryDocument(), 4, 0).DictGet("AP").DictGet("N");
        return n.IsStream() ? fzdoctest::StreamText(n) : std::string();
    };
    page->GetAnnotManager()->RefreshCommentAppearance(4);
    ASSERT_NE(std::string::npos, appearance().find("1.000 0.000 0.000 RG")) << appearance();
    PdfPageComment::Data d = page->GetAnnotManager()->GetCommentRecordById(4);
    d.color = folvane::PdfColor(0, 0, 1);
    ASSERT_TRUE(page->GetAnnotManager()->UpdateComment(d, true));
    page->GetAnnotManager()->RefreshCommentAppearance(4);
    ASSERT_NE(std::string::npos, appearance().find("0.000 0.000 1.000 RG"));

    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    EXPECT_NE(std::string::npos, appearance().find("1.000 0.000 0.000 RG")) << appearance();
    ASSERT_EQ(1, doc->GetUndoRedoManager()->Redo());
    EXPECT_NE(std::string::npos, appearance().find("0.000 0.000 1.000 RG")) << appearance();
}
