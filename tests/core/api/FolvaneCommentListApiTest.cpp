// Comment batches through the interface: added or updated comments become one undo step, the
// deletion of whole pages' comments is one undo step and that of listed comments drops the
// history; info lists, extended data, image comments, annotation-info items; bad arguments are
// refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AnnotDocTestSupport.h"
#include "annot/PdfPageAnnotManager.h"
#include "FzDocTestSupport.h"
#include "api/FolvaneCommentListApi.h"
#include "api/FolvaneCommentApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneImageApi.h"
#include "api/FolvanePageApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "annot/PdfAnnotPage.h"
#include "page/PdfPage.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::PdfDocument;

namespace {

// Lets a unique_ptr release undo info through the API's destroy call instead of delete. A failed
// ASSERT returns from the test at once, so holding the results of Undo and Redo this way releases
// them on that path too.
struct InfoCloser {
    void operator()(folvane_undo_info_s* info) const { FOLVANE_DestroyUndoInfo(info); }
};
using InfoPtr = std::unique_ptr<folvane_undo_info_s, InfoCloser>;

// One closer serves both list types: the pointer type picks the overload, so each list reaches its
// own destroy function. A unique_ptr skips its deleter for null, so a failed create call needs no
// special handling.
struct ListCloser {
    void operator()(folvane_comment_list_s* list) const { FOLVANE_DestroyCommentList(list); }
    void operator()(folvane_annot_info_list_s* list) const { FOLVANE_DestroyAnnotInfoList(list); }
};
using CommentList = std::unique_ptr<folvane_comment_list_s, ListCloser>;
using AnnotInfoList = std::unique_ptr<folvane_annot_info_list_s, ListCloser>;

// Pages 3, 4 and 5; only page 4 (the second) holds comments, objects 6 and 7.
std::unique_ptr<PdfDocument> ThreePages(fzdoctest::TempDir& dir)
{
    // Objects are numbered by their place in the list, from 1: catalog 1, page tree 2, pages 3 to
    // 5, square 6, circle 7. The /Kids, /Annots and /P references and the ids in the tests rely on
    // this, so an object put in earlier shifts them all.
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] ";
    const std::string path = dir.File("three.pdf");
    fzdoctest::WriteFile(path, fzdoctest::MakePdf({
                                   "<< /Type /Catalog /Pages 2 0 R >>",
                                   "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
                                   page + ">>",
                                   page + "/Annots [6 0 R 7 0 R] >>",
                                   page + ">>",
                                   "<< /Type /Annot /Subtype /Square /Rect [10 10 60 60] /P 4 0 R >>",
                                   "<< /Type /Annot /Subtype /Circle /Rect [100 100 160 160] /P 4 0 R >>",
                               }));
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    // A file that did not open goes back as null, and the caller's ASSERT_TRUE ends the test
    // there.
    if (doc)
        doc->InitPageList();
    return doc;
}

// The C handle and the C++ object are the same address, so a test can act through the interface
// and check through the class. The cast passes no ownership: the test's unique_ptr stays the
// owner.
folvane_document HandleOf(PdfDocument* doc)
{
    return reinterpret_cast<folvane_document>(doc);
}

// Gives a 50 by 50 square between y 100 and 150 in device coordinates; x tells several of them
// apart, so Square(200) spans 200 to 250. The id stays zero from the braces, which suits a new
// comment; tests that change an existing one set the id and, where needed, the kind.
FOLVANE_COMMENT_INFO_s Square(float x)
{
    FOLVANE_COMMENT_INFO_s info{};
    info.kind = FOLVANE_COMMENT_SQUARE;
    info.rect = FOLVANE_DEVICE_RECT_F_s{x, 100, x + 50, 150};
    info.color = FOLVANE_RGB_s{1, 0, 0};
    info.opacity = 1;
    info.iconIndex = -1;
    return info;
}

// Pages that are not loaded count too, so a test sees a comment added to such a page without
// loading it. The untouched fixture gives 0 + 2 + 0 = 2.
int TotalComments(PdfDocument& doc)
{
    int total = 0;
    for (int i = 0; i < doc.GetPageCount(); ++i)
        total += doc.GetCommentCount(i, 0);
    return total;
}

// Saves the document and checks the file with qpdf and poppler; the annotations of each page as qpdf reads them.
std::vector<std::vector<int>> SavedAnnots(PdfDocument& doc, fzdoctest::TempDir& dir, const std::string& name)
{
    const std::string out = dir.File(name);
    // The checks here are EXPECT and not ASSERT because gtest's fatal assertions need a function
    // returning void. After a failure the function goes on and may return fewer pages than
    // expected.
    EXPECT_EQ(0, FOLVANE_SaveDoc(HandleOf(&doc), out.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    // Three pages of width 612 are fixed here, so the helper fits only documents made by
    // ThreePages. The result is indexed by page position, while the inner numbers are object
    // numbers: the untouched fixture gives {}, {6, 7}, {}.
    EXPECT_EQ((std::vector<int>{612, 612, 612}), fzdoctest::PopplerPageWidths(out));
    std::vector<std::vector<int>> pages;
    for (int object : fzdoctest::QpdfPageObjects(out))
        pages.push_back(annottest::QpdfAnnotRefs(out, object));
    return pages;
}

// The member base has to stay first: the API is given &progress.base, and OnProgress casts that
// same address back to Progress to reach calls. With a member before it the cast would point at
// the wrong place.
struct Progress {
    FOLVANE_PROGRESS_CALLBACK_s base;
    std::vector<std::pair<int32_t, float>> calls;
};

// Keeps each call in order of arrival, so a test can check how many reports came as well as their
// flags and fractions.
void OnProgress(FOLVANE_PROGRESS_CALLBACK_s* self, int32_t finished, float fraction)
{
    reinterpret_cast<Progress*>(self)->calls.emplace_back(finished, fraction);
}

} // namespace

TEST(FolvaneCommentListApiTest, ABatchOfAddsIsOneUndoStep)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = ThreePages(dir);
    ASSERT_TRUE(doc);
    folvane_document handle = HandleOf(doc.get());
    ASSERT_TRUE(doc->LoadPage(0));
    CommentList list(FOLVANE_CreateCommentList());
    ASSERT_TRUE(list);
    // Ending a batch that holds nothing returns 0 and must not leave an empty step in the history.
    EXPECT_EQ(0, FOLVANE_EndAddingCommentList(handle, list.get()));
    EXPECT_EQ(0, FOLVANE_CanUndo(handle));

    // Two on the loaded page, one on a page that is not loaded.
    FOLVANE_COMMENT_INFO_s infos[] = {Square(100), Square(200), Square(300)};
    const int pages[] = {0, 0, 2};
    FOLVANE_COMMENT_EXTEND_DATA_s extend{};
    extend.popupRect = FOLVANE_DEVICE_RECT_F_s{400, 100, 500, 200};
    for (int i = 0; i < 3; ++i) {
        // Each add changes the document at once and writes the new id and the resulting rectangle
        // back into infos[i]. The list only gathers what the later End call turns into one step.
        // Only the first comment gets extended data, so both forms pass through the same batch.
        ASSERT_EQ(1, FOLVANE_AddCommentList(handle, pages[i], &infos[i], i == 0 ? &extend : nullptr, nullptr,
                                            list.get()));
        EXPECT_GT(infos[i].id.objNum, 0);
        // Taking the smaller of y0 and y1 keeps the check independent of which edge comes first,
        // and the tolerance of 2 allows the returned rectangle to differ a little from the one
        // passed in.
        EXPECT_NEAR(100, std::min(infos[i].rect.y0, infos[i].rect.y1), 2);
    }
    // The three comments are already in the document (2 + 3 = 5), yet there is nothing to undo
    // until the batch is ended. Adding to page index 2 must also not leave that page loaded.
    EXPECT_EQ(0, FOLVANE_CanUndo(handle));
    EXPECT_EQ(nullptr, doc->GetLoadedPage(2));
    EXPECT_EQ(5, TotalComments(*doc));

    ASSERT_EQ(1, FOLVANE_EndAddingCommentList(handle, list.get()));
    EXPECT_EQ(1u, doc->GetUndoRedoManager()->GetUndoCount());
    {
        InfoPtr info(FOLVANE_Undo(handle));
        ASSERT_TRUE(info);
        // Starting at -1 makes a getter that writes nothing fail the checks, which matters for the
        // operation, where the expected value is 0. An addition reports target 1 and operation 0;
        // a deletion, tested further down, reports 1 and 1.
        int32_t target = -1, operation = -1;
        EXPECT_EQ(1, FOLVANE_GetUndoOpTarget(info.get(), &target));
        EXPECT_EQ(1, FOLVANE_GetUndoOpType(info.get(), &operation));
        EXPECT_EQ(1, target);
        EXPECT_EQ(0, operation);
    }
    EXPECT_EQ(0, FOLVANE_CanUndo(handle));
    EXPECT_EQ(2, TotalComments(*doc));
    std::vector<std::vector<int>> saved = SavedAnnots(*doc, dir, "undone.pdf");
    ASSERT_EQ(3u, saved.size());
    EXPECT_EQ((std::vector<int>{6, 7}), saved[1]);
    // Only these two pages received additions. The test searches for the three new ids instead of
    // asking for empty lists, so it does not depend on what else the pages may list.
    for (int i : {0, 2}) {
        for (const FOLVANE_COMMENT_INFO_s& info : infos)
            EXPECT_EQ(saved[static_cast<size_t>(i)].end(),
                      std::find(saved[static_cast<size_t>(i)].begin(), saved[static_cast<size_t>(i)].end(), info.id.objNum));
    }

    InfoPtr redo(FOLVANE_Redo(handle));
    EXPECT_TRUE(redo);
    EXPECT_EQ(5, TotalComments(*doc));
    saved = SavedAnnots(*doc, dir, "redone.pdf");
    ASSERT_EQ(3u, saved.size());
    // Redo has to bring the comments back under the object numbers they had before, so that ids a
    // caller kept from the add calls still name them.
    EXPECT_NE(saved[0].end(), std::find(saved[0].begin(), saved[0].end(), infos[0].id.objNum));
    EXPECT_NE(saved[0].end(), std::find(saved[0].begin(), saved[0].end(), infos[1].id.objNum));
    EXPECT_NE(saved[2].end(), std::find(saved[2].begin(), saved[2].end(), infos[2].id.objNum));
    // The list stays the caller's after the batch.
    EXPECT_EQ(0, FOLVANE_EndAddingCommentList(nullptr, list.get()));
}

TEST(FolvaneCommentListApiTest, ABatchOfUpdatesIsOneUndoStep)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = ThreePages(dir);
    ASSERT_TRUE(doc);
    folvane_document handle = HandleOf(doc.get());
    folvane::PdfPage* page = doc->LoadPage(1);
    ASSERT_TRUE(page);

    // These are raw pointers on purpose: FOLVANE_EndUpdatingCommentList, given all three
    // arguments, releases both lists itself. A CommentList owner would destroy them a second time.
    // The adding variant differs, as there the caller keeps the list.
    folvane_comment_list after = FOLVANE_CreateCommentList();
    folvane_comment_list before = FOLVANE_CreateCommentList();
    for (int id : {6, 7}) {
        FOLVANE_COMMENT_INFO_s info = Square(300);
        // Both updates start from the same square at x 300, so the kind is set to match the
        // fixture: object 6 is the square and object 7 the circle.
        info.kind = id == 6 ? FOLVANE_COMMENT_SQUARE : FOLVANE_COMMENT_CIRCLE;
        info.id = FOLVANE_OBJECT_ID_s{id, 0};
        info.color = FOLVANE_RGB_s{0, 0, 1};
        // The after-list comes first and the before-list second, here and in the End call. Both
        // have the same type, so the compiler would not notice a swap.
        ASSERT_EQ(1, FOLVANE_UpdateCommentList(handle, 1, &info, nullptr, nullptr, after, before)) << id;
    }
    // An id that names no comment changes and records nothing.
    FOLVANE_COMMENT_INFO_s missing = Square(10);
    missing.id = FOLVANE_OBJECT_ID_s{99, 0};
    EXPECT_EQ(0, FOLVANE_UpdateCommentList(handle, 1, &missing, nullptr, nullptr, after, before));
    // Read before the batch is ended: the circle has already moved from x 100 to 300, so the End
    // call only records the change. After the undo below, the left edges must be back at the
    // fixture's 10 and 100.
    EXPECT_NEAR(300, page->GetAnnotManager()->GetCommentRecordById(7).rect.x0, 3);
    ASSERT_EQ(1, FOLVANE_EndUpdatingCommentList(handle, after, before));
    ASSERT_EQ(1u, doc->GetUndoRedoManager()->GetUndoCount());
    InfoPtr info(FOLVANE_Undo(handle));
    EXPECT_TRUE(info);
    EXPECT_NEAR(10, page->GetAnnotManager()->GetCommentRecordById(6).rect.x0, 1);
    EXPECT_NEAR(100, page->GetAnnotManager()->GetCommentRecordById(7).rect.x0, 1);
    EXPECT_EQ((std::vector<int>{6, 7}), SavedAnnots(*doc, dir, "updated.pdf")[1]);

    // An empty after-list pushes nothing, and both lists are still released (the leak checker
    // of the sanitizer build would see them otherwise).
    EXPECT_EQ(0, FOLVANE_EndUpdatingCommentList(handle, FOLVANE_CreateCommentList(), FOLVANE_CreateCommentList()));
    // One list in both places is refused as well. As the call takes the lists over, it must
    // release this one once and not once per argument.
    folvane_comment_list same = FOLVANE_CreateCommentList();
    EXPECT_EQ(0, FOLVANE_EndUpdatingCommentList(handle, same, same));
    // Zero is right here: the undo above took the only step off the undo side, and neither refused
    // End call added one.
    EXPECT_EQ(0u, doc->GetUndoRedoManager()->GetUndoCount());
}

TEST(FolvaneCommentListApiTest, DeletingPagesCommentsReportsThePagesAndIsOneUndoStep)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = ThreePages(dir);
    ASSERT_TRUE(doc);
    folvane_document handle = HandleOf(doc.get());
    // An undoable step first, which stays under the deletion's one step.
    FOLVANE_COMMENT_INFO_s info = Square(100);
    CommentList list(FOLVANE_CreateCommentList());
    ASSERT_EQ(1, FOLVANE_AddCommentList(handle, 2, &info, nullptr, nullptr, list.get()));
    ASSERT_EQ(1, FOLVANE_EndAddingCommentList(handle, list.get()));
    ASSERT_EQ(1, FOLVANE_CanUndo(handle));
    // The undo step was made on the added comment of page 2: leave that page out.
    Progress progress{{&OnProgress}, {}};
    // One page without comments, one with two, and an index past the last page, which is 2. The
    // bad index neither stops the call nor appears in the result, but it still counts as one of
    // the three in the progress fractions.
    const int32_t indices[] = {0, 1, 7};
    AnnotInfoList result(FOLVANE_DeleteCommentsInPages(handle, indices, 3, &progress.base));
    ASSERT_TRUE(result);
    // The result names pages and not comments: two deleted comments on one page give a single
    // item, with page object 4 and objNum 0.
    ASSERT_EQ(1, FOLVANE_GetAnnotInfoListCount(result.get()));
    FOLVANE_ANNOT_INFO_s item;
    // With every byte at 0xff, a field the getter skipped would read as -1, so the two zeros
    // checked below must really have been written.
    std::memset(&item, 0xff, sizeof item);
    ASSERT_EQ(1, FOLVANE_GetAnnotInfoListItem(result.get(), 0, &item));
    EXPECT_EQ(4, item.pageObjNum);
    EXPECT_EQ(0, item.pageGenNum);
    EXPECT_EQ(0, item.objNum);
    EXPECT_EQ(0, FOLVANE_GetAnnotInfoListItem(result.get(), 1, &item));
    EXPECT_EQ(0, FOLVANE_GetAnnotInfoListItem(result.get(), -1, &item));
    ASSERT_EQ(4u, progress.calls.size());
    // The fraction counts indices already dealt with, so it starts at 0: 0, 1/3, 2/3, all with the
    // finished flag at 0. One last call with flag 1 and fraction 1 closes the run, giving four
    // calls for three indices.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(0, progress.calls[i].first);
        EXPECT_FLOAT_EQ(static_cast<float>(i) / 3, progress.calls[i].second);
    }
    EXPECT_EQ(1, progress.calls[3].first);
    EXPECT_FLOAT_EQ(1, progress.calls[3].second);
    // One step for the addition and one for the deletion, although two comments went. The pages
    // opened for the work must not stay loaded either.
    EXPECT_EQ(2u, doc->GetUndoRedoManager()->GetUndoCount());
    EXPECT_EQ(0u, doc->GetLoadedPageCount());
    const std::vector<std::vector<int>> saved = SavedAnnots(*doc, dir, "deleted.pdf");
    ASSERT_EQ(3u, saved.size());
    EXPECT_TRUE(saved[1].empty());
    EXPECT_NE(saved[2].end(), std::find(saved[2].begin(), saved[2].end(), info.id.objNum));

    // Nothing left to delete: no list, and the history (a new step) stays. A new comment: the
    // id names the comment page 2 still has.
    info.id = FOLVANE_OBJECT_ID_s{0, 0};
    ASSERT_EQ(1, FOLVANE_AddCommentList(handle, 0, &info, nullptr, nullptr, list.get()));
    ASSERT_EQ(1, FOLVANE_EndAddingCommentList(handle, list.get()));
    const int32_t second[] = {1};
    // Page index 1 is already empty, so the result is null rather than an empty list, and no step
    // is pushed. The three steps are the addition on page 2, the deletion and the addition on page
    // 0.
    EXPECT_EQ(nullptr, FOLVANE_DeleteCommentsInPages(handle, second, 1, nullptr));
    EXPECT_EQ(3u, doc->GetUndoRedoManager()->GetUndoCount());

    // Under the new comment, the deletion's step: undo reports a comment deletion on page 4
    // and brings both of its comments back.
    InfoPtr added(FOLVANE_Undo(handle));
    EXPECT_TRUE(added);
    InfoPtr undone(FOLVANE_Undo(handle));
    ASSERT_TRUE(undone);
    int32_t target = 0, operation = 0;
    EXPECT_EQ(1, FOLVANE_GetUndoOpTarget(undone.get(), &target));
    EXPECT_EQ(1, FOLVANE_GetUndoOpType(undone.get(), &operation));
    EXPECT_EQ(1, target);
    EXPECT_EQ(1, operation);
    FOLVANE_UNDO_PAGE_INFO_s pageInfo[2] = {};
    // There is room for two entries but the step touched one page, so the return value is 1 and
    // only pageInfo[0] has meaning.
    ASSERT_EQ(1u, FOLVANE_GetUndoPageInfoList(undone.get(), pageInfo, 2));
    EXPECT_EQ(4, pageInfo[0].objNum);
    EXPECT_EQ(2, doc->GetCommentCount(1, 0));
    EXPECT_EQ((std::vector<int>{6, 7}), SavedAnnots(*doc, dir, "undone.pdf")[1]);
}

TEST(FolvaneCommentListApiTest, MissingArgumentsAreRefused)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = ThreePages(dir);
    ASSERT_TRUE(doc);
    folvane_document handle = HandleOf(doc.get());
    CommentList list(FOLVANE_CreateCommentList());
    // The second list serves as the before-list of the update calls. Both have owners here because
    // the refused End calls must leave them alone; a call that released them would lead to a
    // second destroy at the end of the test.
    CommentList other(FOLVANE_CreateCommentList());
    FOLVANE_COMMENT_INFO_s info = Square(100);
    const int32_t pages[] = {1};

    EXPECT_EQ(0, FOLVANE_AddCommentList(nullptr, 0, &info, nullptr, nullptr, list.get()));
    EXPECT_EQ(0, FOLVANE_AddCommentList(handle, 0, nullptr, nullptr, nullptr, list.get()));
    EXPECT_EQ(0, FOLVANE_AddCommentList(handle, 0, &info, nullptr, nullptr, nullptr));
    // A live pointer that is no image of this document is passed as the image handle. The call has
    // to refuse it without treating the memory behind it as an image.
    EXPECT_EQ(0, FOLVANE_AddCommentList(handle, 0, &info, nullptr,
                                        reinterpret_cast<folvane_vy_image>(list.get()), list.get()));
    // Valid indices are 0 to 2. The values are one below, one past the end, and one so large that
    // multiplying it by four no longer fits in 32 bits, which would catch a range check made after
    // such arithmetic.
    for (int index : {-1, 3, 1 << 30})
        EXPECT_EQ(0, FOLVANE_AddCommentList(handle, index, &info, nullptr, nullptr, list.get())) << index;
    FOLVANE_COMMENT_INFO_s none = Square(100);
    none.kind = FOLVANE_COMMENT_NONE;
    EXPECT_EQ(0, FOLVANE_AddCommentList(handle, 0, &none, nullptr, nullptr, list.get()));
    EXPECT_EQ(0, FOLVANE_UpdateCommentList(handle, 1, &info, nullptr, nullptr, nullptr, other.get()));
    EXPECT_EQ(0, FOLVANE_UpdateCommentList(handle, 1, &info, nullptr, nullptr, list.get(), nullptr));
    EXPECT_EQ(0, FOLVANE_EndAddingCommentList(handle, nullptr));
    EXPECT_EQ(0, FOLVANE_EndAddingCommentList(nullptr, list.get()));
    // Without all three arguments nothing is released: the lists stay usable.
    EXPECT_EQ(0, FOLVANE_EndUpdatingCommentList(nullptr, list.get(), other.get()));
    EXPECT_EQ(0, FOLVANE_EndUpdatingCommentList(handle, list.get(), nullptr));
    EXPECT_EQ(0, FOLVANE_EndUpdatingCommentList(handle, nullptr, other.get()));
    EXPECT_EQ(nullptr, FOLVANE_DeleteCommentsInPages(nullptr, pages, 1, nullptr));
    EXPECT_EQ(nullptr, FOLVANE_DeleteCommentsInPages(handle, nullptr, 1, nullptr));
    EXPECT_EQ(nullptr, FOLVANE_DeleteCommentsInPages(handle, pages, 0, nullptr));
    const int32_t bad[] = {-5, 3, 1 << 30};
    // The progress structure is there but its function pointer is null, so the call must check the
    // pointer as well as the structure. All three indices are out of range, hence the null result.
    Progress progress{{nullptr}, {}};
    EXPECT_EQ(nullptr, FOLVANE_DeleteCommentsInPages(handle, bad, 3, &progress.base));
    EXPECT_EQ(0, FOLVANE_GetAnnotInfoListCount(nullptr));
    EXPECT_EQ(0, FOLVANE_GetAnnotInfoListItem(nullptr, 0, nullptr));
    AnnotInfoList empty(FOLVANE_CreateAnnotInfoList());
    EXPECT_EQ(0, FOLVANE_GetAnnotInfoListCount(empty.get()));
    EXPECT_EQ(0, FOLVANE_GetAnnotInfoListItem(empty.get(), 0, nullptr));
    FOLVANE_DestroyCommentList(nullptr);
    FOLVANE_DestroyAnnotInfoList(nullptr);
    // The fixture's two comments are all that is left, so no refused call added or removed one on
    // its way to failing.
    EXPECT_EQ(0, TotalComments(*doc) - 2);
    EXPECT_EQ(0, FOLVANE_CanUndo(handle));
}

// A file attachment enters the batch only with its file: one without writes nothing.
TEST(FolvaneCommentListApiTest, AFileAttachmentIsAddedOnlyWithItsFile)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = ThreePages(dir);
    ASSERT_TRUE(doc);
    folvane_document handle = HandleOf(doc.get());
    const std::string real = dir.File("real.txt");
    ASSERT_TRUE(fzdoctest::WriteFile(real, "x"));
    const std::string missing = dir.File("missing.txt");
    CommentList list(FOLVANE_CreateCommentList());
    FOLVANE_COMMENT_INFO_s info = Square(100);
    info.kind = FOLVANE_COMMENT_FILE_ATTACHMENT;
    // The structure holds only a pointer into the string, so both path strings have to outlive the
    // calls that use it.
    info.filePath = missing.c_str();
    EXPECT_EQ(0, FOLVANE_AddCommentList(handle, 0, &info, nullptr, nullptr, list.get()));
    EXPECT_EQ(0, info.attachmentId.objNum);
    EXPECT_EQ(2, TotalComments(*doc));
    // The refused add left nothing in the list either: ending the batch finds it empty, returns 0
    // and creates no step.
    EXPECT_EQ(0, FOLVANE_EndAddingCommentList(handle, list.get()));
    EXPECT_EQ(0, FOLVANE_CanUndo(handle));

    info.filePath = real.c_str();
    // Only the path differs from the refused call, so the file alone decides. On success the id of
    // the attachment is written back, where it stayed 0 before.
    ASSERT_EQ(1, FOLVANE_AddCommentList(handle, 0, &info, nullptr, nullptr, list.get()));
    EXPECT_GT(info.attachmentId.objNum, 0);
    EXPECT_EQ(3, TotalComments(*doc));
    EXPECT_EQ(1, FOLVANE_EndAddingCommentList(handle, list.get()));
    EXPECT_EQ(1, FOLVANE_CanUndo(handle));
}

namespace {

// Documents loaded through the interface are closed through it. Those from ThreePages are owned as
// C++ objects and must not be given to this closer.
struct DocCloser {
    void operator()(folvane_document_s* doc) const { FOLVANE_CloseDoc(doc); }
};
using DocPtr = std::unique_ptr<folvane_document_s, DocCloser>;

// A failed load is reported with its path and returned as null, since a fatal assertion cannot be
// used in a function that returns a value. The caller has to assert on the result.
DocPtr Load(const std::string& path)
{
    int32_t status = -1;
    DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, &status));
    EXPECT_TRUE(doc) << path;
    return doc;
}

// Tells whether n bytes still hold the 0x5A pattern that the test put there with memset. The
// caller must fill the memory first, and again before each later check, because the earlier call
// may have written to it. For n of 0 the answer is true.
bool Untouched(const void* p, size_t n)
{
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i] != 0x5A)
            return false;
    return true;
}

} // namespace

// One record per comment element, in element order, as the single getter gives it; an array
// one short is not written.
TEST(FolvaneCommentListApiTest, InfoListsOfAnAnnotatedFileFollowTheElements)
{
    DocPtr doc = Load(fzdoctest::CorpusFile("annotated.pdf"));
    ASSERT_TRUE(doc);
    const int32_t n = FOLVANE_GetCommentTypeCount(doc.get(), 0);
    ASSERT_GE(n, 5);
    std::vector<int32_t> types(static_cast<size_t>(n));
    ASSERT_EQ(n, FOLVANE_GetCommentTypeList(doc.get(), 0, types.data(), static_cast<uint32_t>(n)));
    EXPECT_EQ(n, FOLVANE_GetCommentInfoList(doc.get(), 0, nullptr, 0));

    std::vector<FOLVANE_COMMENT_INFO_s> infos(static_cast<size_t>(n));
    std::memset(infos.data(), 0x5A, infos.size() * sizeof infos[0]);
    // The call returns the number needed, n, even when the array is too small, and then writes no
    // record at all. The return value therefore does not show that the array was filled; a caller
    // must compare it with the capacity it passed.
    EXPECT_EQ(n, FOLVANE_GetCommentInfoList(doc.get(), 0, infos.data(), static_cast<uint32_t>(n - 1)));
    EXPECT_TRUE(Untouched(infos.data(), infos.size() * sizeof infos[0]));
    ASSERT_EQ(n, FOLVANE_GetCommentInfoList(doc.get(), 0, infos.data(), static_cast<uint32_t>(n)));
    // The Annots order of the file, without the popup, which is no comment of its own.
    std::vector<int> annots = annottest::QpdfAnnotRefs(fzdoctest::CorpusFile("annotated.pdf"),
                                                       fzdoctest::QpdfPageObjects(fzdoctest::CorpusFile("annotated.pdf"))[0]);
    // Object 42 is the popup in this file. Without removing it the sizes would differ, and each
    // later entry would be compared with the wrong comment.
    annots.erase(std::remove(annots.begin(), annots.end(), 42), annots.end());
    ASSERT_EQ(static_cast<size_t>(n), annots.size());
    for (int32_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const FOLVANE_COMMENT_INFO_s& info = infos[static_cast<size_t>(i)];
        EXPECT_EQ(types[static_cast<size_t>(i)], info.kind);
        EXPECT_EQ(annots[static_cast<size_t>(i)], info.id.objNum);
        FOLVANE_COMMENT_INFO_s single{};
        ASSERT_EQ(1, FOLVANE_GetCommentInfo(doc.get(), 0, &info.id, &single));
        // The comparison covers every byte, padding and pointer fields included. One record
        // started as 0x5A and the other as zeros, so both getters have to write the whole
        // structure, and text pointers must hold the same address rather than just equal text.
        EXPECT_EQ(0, std::memcmp(&single, &info, sizeof single));
    }

    // Type 0 is every comment; 20 the one square; 12 (no dimension line here) none.
    std::vector<FOLVANE_COMMENT_INFO_s> all(static_cast<size_t>(n));
    ASSERT_EQ(n, FOLVANE_GetSpecificTypeCommentInfoList(doc.get(), 0, FOLVANE_COMMENT_NONE, all.data(),
                                                        static_cast<uint32_t>(n)));
    EXPECT_EQ(0, std::memcmp(all.data(), infos.data(), all.size() * sizeof all[0]));
    FOLVANE_COMMENT_INFO_s square{};
    ASSERT_EQ(1, FOLVANE_GetSpecificTypeCommentInfoList(doc.get(), 0, FOLVANE_COMMENT_SQUARE, &square, 1));
    EXPECT_EQ(44, square.id.objNum);
    FOLVANE_COMMENT_INFO_s none;
    std::memset(&none, 0x5A, sizeof none);
    // There is room for one record but no comment of this kind, so the count is 0 and the record
    // must keep its pattern.
    EXPECT_EQ(0, FOLVANE_GetSpecificTypeCommentInfoList(doc.get(), 0, FOLVANE_COMMENT_LINE_DIMENSION, &none, 1));
    EXPECT_TRUE(Untouched(&none, sizeof none));
    // Read through temporary pages: nothing was loaded or changed.
    EXPECT_EQ(0, FOLVANE_IsPageLoaded(doc.get(), 0));
    EXPECT_EQ(0, FOLVANE_IsDocDirty(doc.get()));
}

TEST(FolvaneCommentListApiTest, ReplyInfoListsAndAPageWithoutComments)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = ThreePages(dir);
    ASSERT_TRUE(doc);
    folvane_document handle = HandleOf(doc.get());
    FOLVANE_COMMENT_INFO_s page0[1];
    std::memset(page0, 0x5A, sizeof page0);
    // A page without comments and a page index that does not exist both give 0, so this return
    // value cannot tell the two apart.
    EXPECT_EQ(0, FOLVANE_GetCommentInfoList(handle, 0, page0, 1));
    EXPECT_TRUE(Untouched(page0, sizeof page0));
    EXPECT_EQ(0, FOLVANE_GetCommentInfoList(handle, 7, page0, 1));

    const FOLVANE_OBJECT_ID_s square{6, 0};
    FOLVANE_COMMENT_REPLY_INFO_s added[3] = {};
    added[0].contents = "one";
    added[1].contents = "two";
    added[2].stateModel = 2;
    added[2].state = 1;
    // Each add writes the new reply's id back into its entry, which is how the replies read later
    // are matched. Text and state replies are listed apart: three are added, the text list gives 2
    // and the state list 1.
    ASSERT_EQ(1, FOLVANE_AddCommentTextReply(handle, 1, &square, &added[0]));
    ASSERT_EQ(1, FOLVANE_AddCommentTextReply(handle, 1, &square, &added[1]));
    ASSERT_EQ(1, FOLVANE_AddCommentStateReply(handle, 1, &square, &added[2]));

    FOLVANE_COMMENT_REPLY_INFO_s replies[2];
    std::memset(replies, 0x5A, sizeof replies);
    EXPECT_EQ(2, FOLVANE_GetCommentTextReplyInfoList(handle, 1, &square, nullptr, 0));
    // As with comments, an array that is too short gets nothing, while the return value still
    // gives the size needed.
    EXPECT_EQ(2, FOLVANE_GetCommentTextReplyInfoList(handle, 1, &square, replies, 1));
    EXPECT_TRUE(Untouched(replies, sizeof replies));
    ASSERT_EQ(2, FOLVANE_GetCommentTextReplyInfoList(handle, 1, &square, replies, 2));
    EXPECT_EQ(added[0].id.objNum, replies[0].id.objNum);
    EXPECT_EQ(added[1].id.objNum, replies[1].id.objNum);
    EXPECT_EQ(6, replies[0].parentId.objNum);
    FOLVANE_COMMENT_REPLY_INFO_s state{};
    ASSERT_EQ(1, FOLVANE_GetCommentStateReplyInfoList(handle, 1, &square, &state, 1));
    EXPECT_EQ(added[2].id.objNum, state.id.objNum);
    EXPECT_EQ(2, state.stateModel);
    const FOLVANE_OBJECT_ID_s circle{7, 0};
    // The circle is on the same page but nobody replied to it, so the list has to select by parent
    // and not by page.
    EXPECT_EQ(0, FOLVANE_GetCommentStateReplyInfoList(handle, 1, &circle, &state, 1));
}

// The leader ends of a dimension line stand square on it, L away, on the side L says; the
// free text's DS and RC come back by the size-first rule.
TEST(FolvaneCommentListApiTest, ExtendedDataOfADimensionLineAndAFreeText)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
        dir, "", "/MediaBox [0 0 612 792]",
        {"<< /Type /Annot /Subtype /Line /IT /LineDimension /L [0 0 72 0] /LL 15 /Rect [0 0 72 20] /F 4 /P 3 0 R >>",
         "<< /Type /Annot /Subtype /Line /L [0 0 72 0] /LL 15 /Rect [0 0 72 20] /P 3 0 R >>",
         "<< /Type /Annot /Subtype /Line /IT /LineDimension /L [0 0 72 0] /LL 1e40 /Rect [0 0 72 20] /P 3 0 R >>",
         "<< /Type /Annot /Subtype /Redact /Rect [200 200 300 300] /P 3 0 R >>",
         "<< /Type /Annot /Subtype /Square /Rect [400 400 450 450] /P 3 0 R >>"});
    ASSERT_TRUE(doc);
    folvane_document handle = HandleOf(doc.get());
    FOLVANE_COMMENT_EXTEND_DATA_s data;
    std::memset(&data, 0x5A, sizeof data);
    // The page is object 3, so the annotations follow from 4 in the order given above. No object
    // has number 99, which makes it the id that must be refused.
    const FOLVANE_OBJECT_ID_s dimension{4, 0}, plain{5, 0}, huge{6, 0}, redact{7, 0}, square{8, 0}, none{99, 0};
    EXPECT_EQ(0, FOLVANE_GetCommentInfoExtendData(handle, 0, &none, &data));
    // Without a structure to fill, the call still returns 1 for a comment that exists.
    EXPECT_EQ(1, FOLVANE_GetCommentInfoExtendData(handle, 0, &dimension, nullptr));
    ASSERT_EQ(1, FOLVANE_GetCommentInfoExtendData(handle, 0, &dimension, &data));
    EXPECT_EQ(4, data.flags);
    EXPECT_EQ(0, data.mode);
    EXPECT_NEAR(0, data.leaderStart.x, 1e-3);
    // In PDF space the line runs from (0, 0) to (72, 0), and a leader of 15 puts the ends at (0,
    // 15) and (72, 15). Device y counts down from the top of the 792 high page, so both come back
    // as 777.
    EXPECT_NEAR(792 - 15, data.leaderStart.y, 1e-3);
    EXPECT_NEAR(72, data.leaderEnd.x, 1e-3);
    EXPECT_NEAR(792 - 15, data.leaderEnd.y, 1e-3);
    EXPECT_TRUE(Untouched(data.reserved, sizeof data.reserved));

    // A plain line leaves the leader ends as they were; a leader too long for a float gives
    // no endless ends.
    std::memset(&data, 0x5A, sizeof data);
    ASSERT_EQ(1, FOLVANE_GetCommentInfoExtendData(handle, 0, &plain, &data));
    // One check covers both points, which relies on leaderEnd following leaderStart directly in
    // the structure.
    EXPECT_TRUE(Untouched(&data.leaderStart, sizeof data.leaderStart + sizeof data.leaderEnd));
    std::memset(&data, 0x5A, sizeof data);
    ASSERT_EQ(1, FOLVANE_GetCommentInfoExtendData(handle, 0, &huge, &data));
    // A leader of 1e40 is beyond the largest float, about 3.4e38, and would turn into infinity
    // when narrowed. The 0x5A pattern read as a float is about 1.5e16, so leaving the ends
    // unwritten passes this check as well.
    for (float v : {data.leaderStart.x, data.leaderStart.y, data.leaderEnd.x, data.leaderEnd.y})
        EXPECT_TRUE(std::isfinite(v)) << v;

    // The mode: a redaction changes it (no undo step), a square does not.
    FOLVANE_COMMENT_INFO_s info{};
    info.kind = FOLVANE_COMMENT_REDACT;
    info.id = redact;
    FOLVANE_COMMENT_EXTEND_DATA_s mode{};
    mode.mode = 1;
    ASSERT_TRUE(doc->LoadPage(0));
    EXPECT_EQ(1, FOLVANE_UpdateCommentMode(handle, 0, &info, &mode));
    // The same mode a second time returns 0: the return value says whether something changed, not
    // whether the arguments were acceptable.
    EXPECT_EQ(0, FOLVANE_UpdateCommentMode(handle, 0, &info, &mode));
    ASSERT_EQ(1, FOLVANE_GetCommentInfoExtendData(handle, 0, &redact, &data));
    EXPECT_EQ(1, data.mode);
    info.kind = FOLVANE_COMMENT_SQUARE;
    info.id = square;
    EXPECT_EQ(0, FOLVANE_UpdateCommentMode(handle, 0, &info, &mode));
    EXPECT_EQ(0, FOLVANE_UpdateCommentMode(handle, 0, nullptr, &mode));
    EXPECT_EQ(0, FOLVANE_CanUndo(handle));

    // A free text with its DS and RC, added with the extended data.
    FOLVANE_COMMENT_INFO_s text{};
    text.kind = FOLVANE_COMMENT_FREE_TEXT;
    text.startPoint = FOLVANE_POINT_s{100, 100};
    text.opacity = 1;
    text.iconIndex = -1;
    text.contents = "ab";
    std::strcpy(text.textStyle.fontName, "Helvetica");
    text.textStyle.fontSize = 12;
    FOLVANE_COMMENT_EXTEND_DATA_s rich{};
    rich.defaultStyle = "font: Helvetica 12.0pt; color:#000000";
    rich.richContents = "<?xml version=\"1.0\"?><body xmlns=\"http://www.w3.org/1999/xhtml\"><p>"
                        "<span>a</span><span style=\"font-weight:bold\">b</span></p></body>";
    // This call adds a single comment and makes its own undo step, with no list and no End call.
    // It also writes the id and the modification date back into text; the id is needed for reading
    // the strings below.
    ASSERT_EQ(1, FOLVANE_AddCommentVYImage(handle, 0, &text, &rich, nullptr));
    EXPECT_EQ(1u, doc->GetUndoRedoManager()->GetUndoCount());
    EXPECT_GT(text.modDate.year, 2000);
    // Index 0 selects the default style and index 1 the rich contents.
    for (int32_t index : {0, 1}) {
        SCOPED_TRACE(index);
        const uint32_t length =
            FOLVANE_GetCommentInfoExtendDataReservedString(handle, 0, &text.id, index, nullptr, 0);
        ASSERT_GT(length, 0u);
        // The ASSERT above keeps length - 1 from wrapping around when the length is 0. One byte
        // too few must leave the buffer as it was, and the call returns the full length.
        std::string shorter(length - 1, '\x5A');
        EXPECT_EQ(length, FOLVANE_GetCommentInfoExtendDataReservedString(handle, 0, &text.id, index, &shorter[0],
                                                                         static_cast<int32_t>(length - 1)));
        EXPECT_EQ(std::string(length - 1, '\x5A'), shorter);
        // A negative size has to count as too small. Taken as unsigned it would look like a huge
        // buffer, and the call would write past the end of shorter.
        EXPECT_EQ(length, FOLVANE_GetCommentInfoExtendDataReservedString(handle, 0, &text.id, index, &shorter[0], -1));
        std::string value(length, '\0');
        ASSERT_EQ(length, FOLVANE_GetCommentInfoExtendDataReservedString(handle, 0, &text.id, index, &value[0],
                                                                         static_cast<int32_t>(length)));
        EXPECT_NE(std::string::npos, value.find(index == 0 ? "font" : "font-weight:bold")) << value;
    }
    char buffer[8];
    // Only 0 and 1 name a string. An index on either side gives 0, and so does a comment that has
    // no such string, like the square.
    EXPECT_EQ(0u, FOLVANE_GetCommentInfoExtendDataReservedString(handle, 0, &text.id, 2, buffer, 8));
    EXPECT_EQ(0u, FOLVANE_GetCommentInfoExtendDataReservedString(handle, 0, &text.id, -1, buffer, 8));
    EXPECT_EQ(0u, FOLVANE_GetCommentInfoExtendDataReservedString(handle, 0, &square, 0, buffer, 8));
}

// An image handle becomes the stamp's image; a handle of another document is refused.
TEST(FolvaneCommentListApiTest, ImageCommentsTakeTheHandleOfTheirDocument)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = ThreePages(dir);
    // The second document has the same content and so the same object numbers as the first. Only
    // the document a handle was made for can tell image and foreign apart.
    std::unique_ptr<PdfDocument> other = ThreePages(dir);
    ASSERT_TRUE(doc && other);
    folvane_document handle = HandleOf(doc.get());
    // Two rows of two pixels with three bytes each, 12 bytes in all: red and green, then blue and
    // white.
    const unsigned char pixels[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    FOLVANE_IMAGE_COMPRESSION_s raw{};
    raw.type = 5;
    folvane_vy_image image = FOLVANE_CreateVYImage(handle, 2, 2, 8, 3, 72, 72, 0, 0, nullptr, nullptr, pixels,
                                                   sizeof pixels, sizeof pixels, &raw, nullptr);
    folvane_vy_image foreign = FOLVANE_CreateVYImage(HandleOf(other.get()), 2, 2, 8, 3, 72, 72, 0, 0, nullptr,
                                                     nullptr, pixels, sizeof pixels, sizeof pixels, &raw, nullptr);
    ASSERT_TRUE(image && foreign);

    FOLVANE_COMMENT_INFO_s stamp{};
    stamp.kind = FOLVANE_COMMENT_STAMP;
    stamp.rect = FOLVANE_DEVICE_RECT_F_s{100, 100, 200, 200};
    stamp.opacity = 1;
    stamp.iconIndex = -1;
    EXPECT_EQ(0, FOLVANE_AddCommentVYImage(handle, 0, &stamp, nullptr, foreign));
    // A refused add must leave the id at zero, as the same structure is used again for the add
    // that succeeds.
    EXPECT_EQ(0, stamp.id.objNum);
    EXPECT_EQ(0, FOLVANE_CanUndo(handle));
    ASSERT_EQ(1, FOLVANE_AddCommentVYImage(handle, 0, &stamp, nullptr, image));
    EXPECT_GT(stamp.id.objNum, 0);
    EXPECT_EQ(1u, doc->GetUndoRedoManager()->GetUndoCount());
    FOLVANE_COMMENT_INFO_s read{};
    ASSERT_EQ(1, FOLVANE_GetCommentInfo(handle, 0, &stamp.id, &read));
    EXPECT_GT(read.imageId.objNum, 0);

    // A change with the image, and the list variant, take it too.
    EXPECT_EQ(0, FOLVANE_UpdateCommentVYImage(handle, 0, &stamp, nullptr, foreign));
    EXPECT_EQ(1, FOLVANE_UpdateCommentVYImage(handle, 0, &stamp, nullptr, image));
    // One step for the add and one for the accepted update; the update refused because of the
    // foreign handle leaves no step.
    EXPECT_EQ(2u, doc->GetUndoRedoManager()->GetUndoCount());
    CommentList list(FOLVANE_CreateCommentList());
    FOLVANE_COMMENT_INFO_s second = stamp;
    // The copy carries the first stamp's id. It is cleared so that the structure describes a new
    // comment.
    second.id = FOLVANE_OBJECT_ID_s{0, 0};
    EXPECT_EQ(0, FOLVANE_AddCommentList(handle, 0, &second, nullptr, foreign, list.get()));
    EXPECT_EQ(1, FOLVANE_AddCommentList(handle, 0, &second, nullptr, image, list.get()));
    EXPECT_EQ(1, FOLVANE_EndAddingCommentList(handle, list.get()));
    SavedAnnots(*doc, dir, "stamps.pdf");

    // Each image goes back through the document it was made for, and this has to happen while both
    // documents still exist; they are destroyed when the test returns.
    FOLVANE_DestroyVYImage(handle, image);
    FOLVANE_DestroyVYImage(HandleOf(other.get()), foreign);
}

// A single page's comments go as one step, like the pages variant's; a list of comments names
// pages by object number, reports progress per deletion and clears the history.
TEST(FolvaneCommentListApiTest, DeletingAPageOrAListOfComments)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = ThreePages(dir);
    ASSERT_TRUE(doc);
    folvane_document handle = HandleOf(doc.get());
    EXPECT_EQ(0, FOLVANE_DeleteCommentsInPage(handle, 0));
    EXPECT_EQ(0, FOLVANE_DeleteCommentsInPage(handle, 9));
    EXPECT_EQ(0, FOLVANE_CanUndo(handle));
    // The return value is the number of comments deleted, unlike the variant for several pages,
    // which returns a list of the pages.
    EXPECT_EQ(2, FOLVANE_DeleteCommentsInPage(handle, 1));
    EXPECT_EQ(0, doc->GetCommentCount(1, 0));
    EXPECT_EQ(1u, doc->GetUndoRedoManager()->GetUndoCount());
    FOLVANE_DestroyUndoInfo(FOLVANE_Undo(handle));
    EXPECT_EQ(2, doc->GetCommentCount(1, 0));

    // Items: none usable (page field 0 or below) -> 0 and no progress at all.
    AnnotInfoList list(FOLVANE_CreateAnnotInfoList());
    FOLVANE_ANNOT_INFO_s item{};
    item.objNum = 6;
    ASSERT_EQ(1, FOLVANE_AddAnnotInfoListItem(list.get(), -1, &item));
    item.pageObjNum = -4;
    ASSERT_EQ(1, FOLVANE_AddAnnotInfoListItem(list.get(), -1, &item));
    Progress progress{{&OnProgress}, {}};
    EXPECT_EQ(0, FOLVANE_DeleteComments(handle, list.get(), &progress.base));
    EXPECT_TRUE(progress.calls.empty());

    // A comment added on the first page (object 3) and both of the second's; one item names a
    // page that does not exist, one a comment already gone.
    FOLVANE_COMMENT_INFO_s info = Square(100);
    // This puts a step into the history first, so the later check that nothing can be undone shows
    // that the deletion cleared it.
    ASSERT_EQ(1, FOLVANE_AddCommentVYImage(handle, 0, &info, nullptr, nullptr));
    ASSERT_TRUE(FOLVANE_CanUndo(handle));
    AnnotInfoList items(FOLVANE_CreateAnnotInfoList());
    // Each pair is the comment's object number and then its page's object number, not a page
    // index. The repeated {6, 4} finds its comment already gone and page object 77 does not exist,
    // so five items give three deletions.
    const int32_t entries[][2] = {{7, 4}, {info.id.objNum, 3}, {6, 4}, {6, 4}, {7, 77}};
    for (const auto& e : entries) {
        FOLVANE_ANNOT_INFO_s it{};
        it.objNum = e[0];
        it.pageObjNum = e[1];
        ASSERT_EQ(1, FOLVANE_AddAnnotInfoListItem(items.get(), -1, &it));
    }
    progress.calls.clear();
    EXPECT_EQ(3, FOLVANE_DeleteComments(handle, items.get(), &progress.base));
    EXPECT_EQ(0, TotalComments(*doc));
    EXPECT_EQ(0, FOLVANE_CanUndo(handle));
    // Page 3 first, then page 4's in list order: three deletions of five usable items.
    ASSERT_EQ(4u, progress.calls.size());
    // Here the reports come after each deletion, so the fractions are 1/5, 2/5 and 3/5 and not
    // from 0 as in the variant for pages. The two items that delete nothing get no call, and the
    // closing report goes straight to 1.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(0, progress.calls[i].first);
        EXPECT_FLOAT_EQ(static_cast<float>(i + 1) / 5, progress.calls[i].second);
    }
    EXPECT_EQ(1, progress.calls[3].first);
    EXPECT_FLOAT_EQ(1, progress.calls[3].second);
    const std::vector<std::vector<int>> saved = SavedAnnots(*doc, dir, "deleted-list.pdf");
    EXPECT_TRUE(saved[0].empty());
    EXPECT_TRUE(saved[1].empty());
    EXPECT_EQ(0, FOLVANE_DeleteComments(handle, nullptr, &progress.base));
    EXPECT_EQ(0, FOLVANE_DeleteComments(nullptr, items.get(), &progress.base));
}

// Inserting before 0 .. count, appending for any other index; deleting moves later items down.
TEST(FolvaneCommentListApiTest, AnnotationInfoItemsAreInsertedAndDeletedByIndex)
{
    struct Case {
        int32_t index;
        std::vector<int32_t> order;  // object numbers after inserting 9 into {1, 2}
    };
    // The list holds two items, so 2 means before the end and gives the same order as appending.
    // INT32_MAX would expose code that adds to the index before checking its range.
    const std::vector<Case> cases = {
        {-1, {1, 2, 9}}, {0, {9, 1, 2}}, {1, {1, 9, 2}}, {2, {1, 2, 9}}, {3, {1, 2, 9}}, {INT32_MAX, {1, 2, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        AnnotInfoList list(FOLVANE_CreateAnnotInfoList());
        FOLVANE_ANNOT_INFO_s item{};
        for (int32_t n : {1, 2}) {
            item.objNum = n;
            ASSERT_EQ(1, FOLVANE_AddAnnotInfoListItem(list.get(), -1, &item));
        }
        item.objNum = 9;
        // The filled reserved bytes let the memcmp below show that the whole item is stored and
        // returned, not only the fields with a known use.
        std::memset(item.reserved, 0x33, sizeof item.reserved);
        ASSERT_EQ(1, FOLVANE_AddAnnotInfoListItem(list.get(), c.index, &item));
        std::vector<int32_t> order;
        for (int32_t i = 0; i < FOLVANE_GetAnnotInfoListCount(list.get()); ++i) {
            FOLVANE_ANNOT_INFO_s out{};
            ASSERT_EQ(1, FOLVANE_GetAnnotInfoListItem(list.get(), i, &out));
            order.push_back(out.objNum);
            if (out.objNum == 9)
                EXPECT_EQ(0, std::memcmp(&out, &item, sizeof out));
        }
        EXPECT_EQ(c.order, order);
    }
    AnnotInfoList list(FOLVANE_CreateAnnotInfoList());
    FOLVANE_ANNOT_INFO_s item{};
    EXPECT_EQ(0, FOLVANE_AddAnnotInfoListItem(nullptr, 0, &item));
    EXPECT_EQ(0, FOLVANE_AddAnnotInfoListItem(list.get(), 0, nullptr));
    EXPECT_EQ(0, FOLVANE_DeleteAnnotInfoListItem(list.get(), 0));
    for (int32_t n : {1, 2, 3}) {
        item.objNum = n;
        ASSERT_EQ(1, FOLVANE_AddAnnotInfoListItem(list.get(), -1, &item));
    }
    EXPECT_EQ(0, FOLVANE_DeleteAnnotInfoListItem(list.get(), -1));
    EXPECT_EQ(0, FOLVANE_DeleteAnnotInfoListItem(list.get(), 3));
    EXPECT_EQ(0, FOLVANE_DeleteAnnotInfoListItem(nullptr, 0));
    // Removing index 1 from {1, 2, 3} moves item 3 down from index 2 to 1. Deleting index 0 twice
    // then empties the list, because the remaining item moves down to 0 in between.
    ASSERT_EQ(1, FOLVANE_DeleteAnnotInfoListItem(list.get(), 1));
    FOLVANE_ANNOT_INFO_s out{};
    ASSERT_EQ(1, FOLVANE_GetAnnotInfoListItem(list.get(), 1, &out));
    EXPECT_EQ(3, out.objNum);
    ASSERT_EQ(1, FOLVANE_DeleteAnnotInfoListItem(list.get(), 0));
    ASSERT_EQ(1, FOLVANE_DeleteAnnotInfoListItem(list.get(), 0));
    EXPECT_EQ(0, FOLVANE_GetAnnotInfoListCount(list.get()));
}

// Comment exchange files are not offered: no call claims success or changes the document.
TEST(FolvaneCommentListApiTest, FdfAndXfdfReportFailureAndChangeNothing)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = ThreePages(dir);
    ASSERT_TRUE(doc);
    folvane_document handle = HandleOf(doc.get());
    const std::string path = dir.File("comments.fdf");
    EXPECT_EQ(0, FOLVANE_ExportAnnotToFDF(handle, path.c_str()));
    EXPECT_EQ(0, FOLVANE_ImportAnnotFromFDF(handle, path.c_str()));
    EXPECT_EQ(0, FOLVANE_ExportAnnotToXFDF(handle, path.c_str()));
    EXPECT_EQ(0, FOLVANE_ImportAnnotFromXFDF(handle, path.c_str()));
    // A missing file and an empty one both pass; what must not exist is an export with content
    // after a call that reported failure.
    EXPECT_EQ(0, fzdoctest::FileSize(path) > 0 ? 1 : 0);
    EXPECT_EQ(0, FOLVANE_IsDocDirty(handle));
    EXPECT_EQ(2, TotalComments(*doc));
}
