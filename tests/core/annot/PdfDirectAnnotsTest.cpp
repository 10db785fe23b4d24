// Annotations written straight into a page's Annots, not as references
// (tests/core/data/make_direct_annots_pdf.py): listed, drawn and changed like the others.
// Reading leaves every object as it was. The first change makes the dictionary an object of its
// own in its slot, and the caller's id keeps naming it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfLinkEditor.h"
#include "annot/PdfPageComment.h"
#include "annot/PdfPageLink.h"
#include "api/FolvaneBitmapApi.h"
#include "api/FolvanePageApi.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "fz/FzDocument.h"
#include "fz/FzObject.h"
#include "page/PdfPage.h"
#include "types/PdfBitmap.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::FzObject;
using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPageAnnotManager;
using folvane::PdfPageComment;
using folvane::PdfRect;

namespace {

constexpr int kObjects = 13;

std::unique_ptr<PdfDocument> OpenFixture(fzdoctest::TempDir& dir)
{
    const std::string path = dir.File("direct.pdf");
    EXPECT_TRUE(fzdoctest::WriteFile(path, fzdoctest::ReadFile(std::string(TAVRIN_CORE_TEST_DATA) + "/direct_annots.pdf")));
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    if (doc)
        doc->InitPageList();
    return doc;
}

// Every object of the file as the library prints it, and whether one more was made.
std::vector<std::string> Objects(PdfDocument& doc)
{
    std::vector<std::string> printed;
    for (int n = 1; n <= kObjects + 1; ++n) {
        std::ostringstream out;
        FzObject::LoadObject(doc.GetLibraryDocument(), n, 0).Print(out);
        printed.push_back(out.str());
    }
    return printed;
}

// "n" for a reference to n, "d" for a dictionary held in the array.
std::vector<std::string> Entries(PdfDocument& doc, int page)
{
    std::vector<std::string> entries;
    const FzObject annots = doc.GetFzDocument()->GetPageDict(page).DictGet("Annots");
    for (int i = 0, n = annots.ArrayLength(); i < n; ++i) {
        const FzObject entry = annots.ArrayGet(i);
        entries.push_back(entry.IsIndirect() ? std::to_string(entry.GetObjectNumber()) : entry.IsDict() ? "d" : "?");
    }
    return entries;
}

PdfPageComment::Data ByContents(PdfPage& page, const std::string& contents)
{
    for (const PdfPageComment::Data& record : page.GetAnnotManager()->GetCommentRecords(0)) {
        if (record.contents == contents)
            return record;
    }
    return PdfPageComment::Data();
}

int IdOf(const PdfPageComment::Data& record)
{
    return static_cast<int>(record.id & 0xffffffffu);
}

std::string Qdf(const std::string& path)
{
    return fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", path, "-"}).output;
}

// Pixels of a raster (device y down, 200 x 200 page at 72 dpi) inside a PDF-space box whose
// colour passes the test.
template <typename Test>
int Count(const imagetest::Raster& raster, const PdfRect& r, Test test)
{
    int n = 0;
    for (int y = static_cast<int>(r.y0); y < static_cast<int>(r.y1); ++y) {
        for (int x = static_cast<int>(r.x0); x < static_cast<int>(r.x1); ++x) {
            if (raster.width == 200 && raster.height == 200 && test(raster.At(x, 199 - y)))
                ++n;
        }
    }
    return n;
}

bool Red(const unsigned char* p) { return p[0] > 200 && p[1] < 80 && p[2] < 80; }
bool Painted(const unsigned char* p) { return p[0] < 230 || p[1] < 230 || p[2] < 230; }

imagetest::Raster EngineRender(PdfDocument& doc, int page)
{
    const folvane_document handle = reinterpret_cast<folvane_document>(&doc);
    folvane_bitmap bitmap = FOLVANE_RenderPageBitmap(handle, page, static_cast<FOLVANE_BITMAP_FORMAT>(2), 1.0f,
                                                     FOLVANE_PAGE_ROTATE_NONE, nullptr, 0, nullptr);
    if (!bitmap)
        return imagetest::Raster();
    const imagetest::Raster raster = imagetest::RasterOverWhite(*reinterpret_cast<const folvane::PdfBitmap*>(bitmap));
    FOLVANE_DestroyBitmap(bitmap);
    return raster;
}

const PdfRect kSquare{20, 20, 80, 80};
const PdfRect kCircle{110, 20, 170, 80};

} // namespace

TEST(PdfDirectAnnotsTest, ListedAndDrawnWithoutChangingAnObject)
{
    fzdoctest::TempDir dir;
    auto doc = OpenFixture(dir);
    ASSERT_TRUE(doc);
    const std::vector<std::string> before = Objects(*doc);
    ASSERT_TRUE(before[kObjects].empty() || before[kObjects] == "null") << before[kObjects];
    EXPECT_EQ(5, doc->GetCommentCount(0, 0)) << "four direct comments and the thread's square";

    PdfPage* page = doc->LoadPage(0);
    ASSERT_NE(nullptr, page);
    struct Want {
        const char* contents;
        int32_t subtype;
        PdfRect rect;
        const char* author;
        bool direct;
    };
    const Want wants[] = {
        {"direct square", PdfPageComment::kSquare, kSquare, "Ann", true},
        {"direct circle", PdfPageComment::kCircle, kCircle, "Ann", true},
        {"direct note", PdfPageComment::kText, {20, 160, 40, 180}, "Bob", true},
        {"direct free text", PdfPageComment::kFreeText, {100, 100, 190, 140}, "", true},
        {"thread root", PdfPageComment::kSquare, {20, 100, 60, 140}, "Ann", false},
    };
    const std::vector<PdfPageComment::Data> records = page->GetAnnotManager()->GetCommentRecords(0);
    ASSERT_EQ(std::size(wants), records.size());
    std::set<int> ids;
    for (const Want& want : wants) {
        SCOPED_TRACE(want.contents);
        const PdfPageComment::Data record = ByContents(*page, want.contents);
        ASSERT_NE(0u, record.id);
        EXPECT_EQ(want.subtype, record.subtype);
        EXPECT_EQ(want.author, record.author);
        EXPECT_FLOAT_EQ(want.rect.x0, record.rect.x0);
        EXPECT_FLOAT_EQ(want.rect.y0, record.rect.y0);
        EXPECT_FLOAT_EQ(want.rect.x1, record.rect.x1);
        EXPECT_FLOAT_EQ(want.rect.y1, record.rect.y1);
        // Ids of direct ones lie above every object number; each names one comment.
        EXPECT_EQ(want.direct, IdOf(record) >= PdfPageAnnotManager::kDirectIdBase) << IdOf(record);
        EXPECT_TRUE(ids.insert(IdOf(record)).second);
        EXPECT_EQ(want.contents, page->GetAnnotManager()->GetCommentRecordById(IdOf(record)).contents);
    }
    EXPECT_EQ(6, IdOf(ByContents(*page, "thread root")));
    // The same ids on every read.
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i].id, page->GetAnnotManager()->GetCommentRecords(0)[i].id);
    EXPECT_EQ(page->GetAnnotManager()->GetCommentTypeList().size(), records.size());

    const std::vector<folvane::PdfPageLink::Data> links = page->GetAnnotManager()->GetLinkRecords();
    ASSERT_EQ(1u, links.size());
    EXPECT_GE(static_cast<int>(links[0].id & 0xffffffffu), PdfPageAnnotManager::kDirectIdBase);
    EXPECT_EQ("https://example.org/", links[0].action.uri);

    // Drawn: the square from its own appearance.
    const imagetest::Raster engine = EngineRender(*doc, 0);
    ASSERT_EQ(200, engine.width);
    EXPECT_GT(Count(engine, {25, 25, 75, 75}, Red), 2000);
    EXPECT_EQ(0, Count(engine, {85, 85, 95, 95}, Painted));

    EXPECT_EQ(before, Objects(*doc));
    EXPECT_EQ(0u, doc->GetUndoRedoManager()->GetUndoCount());
}

// Each direct comment: changed through its record, it becomes an object of its own in the slot
// it had, keeps its id, and passes qpdf; poppler and MuPDF draw the saved copy; undo gives the
// old record back.
TEST(PdfDirectAnnotsTest, FirstChangeMakesItAnObjectOfItsOwnUnderTheSameId)
{
    struct Case {
        const char* contents;
        size_t slot;
        PdfRect drawn;
    };
    const Case cases[] = {
        {"direct square", 0, kSquare},
        {"direct circle", 1, kCircle},
        {"direct note", 2, {20, 160, 40, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        fzdoctest::TempDir dir;
        auto doc = OpenFixture(dir);
        ASSERT_TRUE(doc);
        PdfPage* page = doc->LoadPage(0);
        ASSERT_NE(nullptr, page);
        const PdfPageComment::Data old = ByContents(*page, c.contents);
        const int id = IdOf(old);
        ASSERT_GE(id, PdfPageAnnotManager::kDirectIdBase);
        ASSERT_EQ("d", Entries(*doc, 0)[c.slot]);

        PdfPageComment::Data changed = old;
        changed.contents = "changed";
        changed.color = folvane::PdfColor(0, 0.8f, 0);
        ASSERT_TRUE(page->GetAnnotManager()->UpdateComment(changed, true));
        const std::vector<std::string> entries = Entries(*doc, 0);
        ASSERT_NE("d", entries[c.slot]);
        EXPECT_GT(std::stoi(entries[c.slot]), kObjects) << "a new object in the same slot";
        EXPECT_EQ(8u, entries.size());
        EXPECT_EQ("changed", page->GetAnnotManager()->GetCommentRecordById(id).contents);
        EXPECT_EQ(id, IdOf(ByContents(*page, "changed")));
        EXPECT_EQ(5u, page->GetAnnotManager()->GetCommentRecords(0).size());

        const std::string saved = dir.File("changed.pdf");
        ASSERT_TRUE(doc->Save(saved, folvane::PdfSaveOptions()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
        {
            std::unique_ptr<PdfDocument> reopened(PdfDocument::OpenFile(saved));
            ASSERT_TRUE(reopened);
            reopened->InitPageList();
            PdfPage* again = reopened->LoadPage(0);
            ASSERT_NE(nullptr, again);
            EXPECT_EQ(old.subtype, ByContents(*again, "changed").subtype);
            EXPECT_EQ(0u, ByContents(*again, c.contents).id);
            EXPECT_EQ(5u, again->GetAnnotManager()->GetCommentRecords(0).size());
        }
        const imagetest::Raster poppler = imagetest::PopplerRender(saved, dir.File("poppler"));
        const imagetest::Raster mupdf = imagetest::MutoolRender(saved, dir.File("mupdf.ppm"));
        for (const imagetest::Raster* raster : {&poppler, &mupdf}) {
            SCOPED_TRACE(raster == &poppler ? "poppler" : "mutool");
            EXPECT_GT(Count(*raster, c.drawn, Painted), 20);
            // The direct square that stayed keeps its own red appearance.
            if (c.slot != 0)
                EXPECT_GT(Count(*raster, {25, 25, 75, 75}, Red), 2000);
        }

        ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
        EXPECT_EQ(c.contents, page->GetAnnotManager()->GetCommentRecordById(id).contents);
        ASSERT_EQ(1, doc->GetUndoRedoManager()->Redo());
        EXPECT_EQ("changed", page->GetAnnotManager()->GetCommentRecordById(id).contents);
    }
}

// Deleting a direct comment takes it out of Annots; undo lists it again under its id, redo takes
// it out again. Deleting all comments of the page takes the direct ones too, and undo puts the
// very entries back.
TEST(PdfDirectAnnotsTest, DeletedAndPutBack)
{
    fzdoctest::TempDir dir;
    auto doc = OpenFixture(dir);
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_NE(nullptr, page);
    folvane::PdfUndoRedoManager* undo = doc->GetUndoRedoManager();
    const std::vector<std::string> entries = Entries(*doc, 0);
    const int circle = IdOf(ByContents(*page, "direct square"));
    ASSERT_GE(circle, PdfPageAnnotManager::kDirectIdBase);

    ASSERT_TRUE(page->GetAnnotManager()->DeleteComment(circle, true));
    EXPECT_EQ(4u, page->GetAnnotManager()->GetCommentRecords(0).size());
    EXPECT_EQ(0u, page->GetAnnotManager()->GetCommentRecordById(circle).id);
    EXPECT_EQ(entries.size() - 1, Entries(*doc, 0).size());
    const std::string deleted = dir.File("deleted.pdf");
    ASSERT_TRUE(doc->Save(deleted, folvane::PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(deleted));
    EXPECT_EQ(std::string::npos, Qdf(deleted).find("(direct square)"));
    EXPECT_EQ(0, Count(EngineRender(*doc, 0), kSquare, Red));

    ASSERT_EQ(1, undo->Undo());
    EXPECT_EQ(5u, page->GetAnnotManager()->GetCommentRecords(0).size());
    EXPECT_EQ("direct square", page->GetAnnotManager()->GetCommentRecordById(circle).contents);
    EXPECT_EQ(entries.size(), Entries(*doc, 0).size());
    EXPECT_GT(Count(EngineRender(*doc, 0), kSquare, Red), 2000);
    const std::string back = dir.File("back.pdf");
    ASSERT_TRUE(doc->Save(back, folvane::PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(back));
    EXPECT_NE(std::string::npos, Qdf(back).find("(direct square)"));
    ASSERT_EQ(1, undo->Redo());
    EXPECT_EQ(0u, page->GetAnnotManager()->GetCommentRecordById(circle).id);
    ASSERT_EQ(1, undo->Undo());

    const std::vector<std::string> listed = Entries(*doc, 0);
    std::vector<int> changed;
    EXPECT_EQ(5, doc->DeleteAllCommentsInPages({0}, changed));
    EXPECT_EQ(0u, page->GetAnnotManager()->GetCommentRecords(0).size());
    const std::vector<std::string> link = {"d"};
    EXPECT_EQ(link, Entries(*doc, 0)) << "only the link stays";
    ASSERT_EQ(1, undo->Undo());
    EXPECT_EQ(listed, Entries(*doc, 0));
    EXPECT_EQ(5u, page->GetAnnotManager()->GetCommentRecords(0).size());
    EXPECT_EQ("direct circle", ByContents(*page, "direct circle").contents);
}

// The direct link: changed, it becomes an object of its own under its id; deleted, it leaves
// Annots; undo brings each back.
TEST(PdfDirectAnnotsTest, DirectLinkChangedAndDeleted)
{
    fzdoctest::TempDir dir;
    auto doc = OpenFixture(dir);
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_NE(nullptr, page);
    folvane::PdfUndoRedoManager* undo = doc->GetUndoRedoManager();
    ASSERT_EQ(1u, page->GetAnnotManager()->GetLinkRecords().size());
    folvane::PdfPageLink::Data link = page->GetAnnotManager()->GetLinkRecords()[0];
    const int id = static_cast<int>(link.id & 0xffffffffu);
    ASSERT_GE(id, PdfPageAnnotManager::kDirectIdBase);
    link.action.uri = "https://example.net/";
    ASSERT_TRUE(page->GetAnnotManager()->GetLinkEditor()->UpdateLink(link));
    ASSERT_EQ(1u, page->GetAnnotManager()->GetLinkRecords().size());
    EXPECT_EQ(link.id, page->GetAnnotManager()->GetLinkRecords()[0].id);
    EXPECT_EQ("https://example.net/", page->GetAnnotManager()->GetLinkRecords()[0].action.uri);
    EXPECT_NE("d", Entries(*doc, 0)[3]);
    const std::string saved = dir.File("link.pdf");
    ASSERT_TRUE(doc->Save(saved, folvane::PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    EXPECT_NE(std::string::npos, Qdf(saved).find("(https://example.net/)"));
    ASSERT_EQ(1, undo->Undo());
    ASSERT_EQ(1u, page->GetAnnotManager()->GetLinkRecords().size());
    EXPECT_EQ("https://example.org/", page->GetAnnotManager()->GetLinkRecords()[0].action.uri);

    ASSERT_TRUE(page->GetAnnotManager()->GetLinkEditor()->DeleteLink(id));
    EXPECT_EQ(0u, page->GetAnnotManager()->GetLinkRecords().size());
    ASSERT_EQ(1, undo->Undo());
    ASSERT_EQ(1u, page->GetAnnotManager()->GetLinkRecords().size());
    EXPECT_EQ("https://example.org/", page->GetAnnotManager()->GetLinkRecords()[0].action.uri);
}

namespace {

// Every object a page's Annots names in a saved file, as qpdf prints the page (references
// inside the dictionaries held there count too: more, never fewer).
std::set<int> ListedInFile(const std::string& path)
{
    std::set<int> listed;
    for (int page : fzdoctest::QpdfPageObjects(path)) {
        const std::string shown = fzdoctest::Run({"qpdf", "--show-object=" + std::to_string(page), path}).output;
        const size_t from = shown.find("/Annots [");
        if (from == std::string::npos)
            continue;
        std::istringstream in(shown.substr(from + 9));
        std::string token, previous, beforePrevious;
        int depth = 0;
        while (in >> token && !(depth == 0 && token == "]")) {
            depth += token == "[" || token == "<<" ? 1 : token == "]" || token == ">>" ? -1 : 0;
            if (token == "R" && previous == "0")
                listed.insert(std::atoi(beforePrevious.c_str()));
            beforePrevious = previous;
            previous = token;
        }
    }
    return listed;
}

// No listed annotation names, by IRT or Parent, one that no page lists.
void ExpectNoOrphans(const std::string& path)
{
    const std::set<int> listed = ListedInFile(path);
    for (int number : listed) {
        const std::string shown = fzdoctest::Run({"qpdf", "--show-object=" + std::to_string(number), path}).output;
        for (const std::string key : {"/IRT ", "/Parent "}) {
            const size_t at = shown.find(key);
            if (at == std::string::npos)
                continue;
            const int target = std::atoi(shown.c_str() + at + key.size());
            EXPECT_TRUE(listed.count(target)) << number << " names " << key << target << " which no page lists";
        }
    }
}

} // namespace

// A square on page 1 with its popup and a reply there, a reply on page 2 with its popup and a
// reply to that reply, and on page 2 two notes that answer each other: deleting the square (one,
// or all comments of page 1) takes the whole thread off both pages in one step, leaves the loop,
// and undo brings every entry back where it stood.
TEST(PdfDirectAnnotsTest, DeletingACommentTakesItsRepliesOnOtherPages)
{
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "all comments of the page" : "one comment");
        fzdoctest::TempDir dir;
        auto doc = OpenFixture(dir);
        ASSERT_TRUE(doc);
        PdfPage* first = doc->LoadPage(0);
        PdfPage* second = doc->LoadPage(1);
        ASSERT_TRUE(first && second);
        folvane::PdfUndoRedoManager* undo = doc->GetUndoRedoManager();
        const std::vector<std::string> firstBefore = Entries(*doc, 0);
        const std::vector<std::string> secondBefore = {"9", "10", "11", "12", "13"};
        ASSERT_EQ(secondBefore, Entries(*doc, 1));
        ASSERT_NE(nullptr, second->GetAnnotManager()->FindAnnot(10));
        // Walks up a looping chain end.
        EXPECT_EQ(12, second->GetAnnotManager()->GetReplyData(12).objectNumber);

        if (all) {
            std::vector<int> changed;
            ASSERT_EQ(5, doc->DeleteAllCommentsInPages({0}, changed));
        } else {
            ASSERT_TRUE(first->GetAnnotManager()->DeleteComment(6, true));
        }
        ASSERT_EQ(1u, undo->GetUndoCount());
        const std::vector<std::string> loop = {"12", "13"};
        EXPECT_EQ(loop, Entries(*doc, 1));
        EXPECT_EQ(nullptr, second->GetAnnotManager()->FindAnnot(9));
        EXPECT_EQ(nullptr, second->GetAnnotManager()->FindAnnot(10));
        const std::string deleted = dir.File("deleted.pdf");
        ASSERT_TRUE(doc->Save(deleted, folvane::PdfSaveOptions()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(deleted));
        ExpectNoOrphans(deleted);
        const std::string text = Qdf(deleted);
        for (const char* gone : {"(thread root)", "(reply on page one)", "(reply on page two)", "(reply to reply)"})
            EXPECT_EQ(std::string::npos, text.find(gone)) << gone;
        EXPECT_NE(std::string::npos, text.find("(loop one)"));

        ASSERT_EQ(1, undo->Undo());
        EXPECT_EQ(firstBefore, Entries(*doc, 0));
        EXPECT_EQ(secondBefore, Entries(*doc, 1));
        EXPECT_NE(nullptr, second->GetAnnotManager()->FindAnnot(10));
        EXPECT_EQ("thread root", first->GetAnnotManager()->GetCommentRecordById(6).contents);
        const std::string back = dir.File("back.pdf");
        ASSERT_TRUE(doc->Save(back, folvane::PdfSaveOptions()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(back));
        ExpectNoOrphans(back);
        EXPECT_NE(std::string::npos, Qdf(back).find("(reply to reply)"));

        ASSERT_EQ(1, undo->Redo());
        EXPECT_EQ(loop, Entries(*doc, 1));
        ASSERT_EQ(1, undo->Undo());
        EXPECT_EQ(secondBefore, Entries(*doc, 1));
    }
}

// A reply on page 2 deleted takes the reply to it; a note of the loop takes the other one,
// and the walk ends.
TEST(PdfDirectAnnotsTest, DeletingARepliesLoopEnds)
{
    fzdoctest::TempDir dir;
    auto doc = OpenFixture(dir);
    ASSERT_TRUE(doc);
    PdfPage* second = doc->LoadPage(1);
    ASSERT_NE(nullptr, second);
    ASSERT_TRUE(second->GetAnnotManager()->DeleteCommentTextReply(12));
    EXPECT_EQ((std::vector<std::string>{"9", "10", "11"}), Entries(*doc, 1));
    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    EXPECT_EQ((std::vector<std::string>{"9", "10", "11", "12", "13"}), Entries(*doc, 1));
}
