// Comment batches through the interface: added or updated comments become one undo step, the
// deletion of whole pages' comments drops the history, and bad arguments are refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AnnotDocTestSupport.h"
#include "FzDocTestSupport.h"
#include "api/FolvaneCommentListApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "page/PdfAnnotPage.h"
#include "page/PdfPage.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::PdfDocument;

namespace {

struct InfoCloser {
    void operator()(folvane_undo_info_s* info) const { FOLVANE_DestroyUndoInfo(info); }
};
using InfoPtr = std::unique_ptr<folvane_undo_info_s, InfoCloser>;

struct ListCloser {
    void operator()(folvane_comment_list_s* list) const { FOLVANE_DestroyCommentList(list); }
    void operator()(folvane_annot_info_list_s* list) const { FOLVANE_DestroyAnnotInfoList(list); }
};
using CommentList = std::unique_ptr<folvane_comment_list_s, ListCloser>;
using AnnotInfoList = std::unique_ptr<folvane_annot_info_list_s, ListCloser>;

// Pages 3, 4 and 5; only page 4 (the second) holds comments, objects 6 and 7.
std::unique_ptr<PdfDocument> ThreePages(fzdoctest::TempDir& dir)
{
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
    if (doc)
        doc->InitPageList();
    return doc;
}

folvane_document HandleOf(PdfDocument* doc)
{
    return reinterpret_cast<folvane_document>(doc);
}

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
    EXPECT_EQ(0, FOLVANE_SaveDoc(HandleOf(&doc), out.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    EXPECT_EQ((std::vector<int>{612, 612, 612}), fzdoctest::PopplerPageWidths(out));
    std::vector<std::vector<int>> pages;
    for (int object : fzdoctest::QpdfPageObjects(out))
        pages.push_back(annottest::QpdfAnnotRefs(out, object));
    return pages;
}

struct Progress {
    FOLVANE_PROGRESS_CALLBACK_s base;
    std::vector<std::pair<int32_t, float>> calls;
};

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
    EXPECT_EQ(0, FOLVANE_EndAddingCommentList(handle, list.get()));
    EXPECT_EQ(0, FOLVANE_CanUndo(handle));

    // Two on the loaded page, one on a page that is not loaded.
    FOLVANE_COMMENT_INFO_s infos[] = {Square(100), Square(200), Square(300)};
    const int pages[] = {0, 0, 2};
    FOLVANE_COMMENT_EXTEND_DATA_s extend{};
    extend.popupRect = FOLVANE_DEVICE_RECT_F_s{400, 100, 500, 200};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(1, FOLVANE_AddCommentList(handle, pages[i], &infos[i], i == 0 ? &extend : nullptr, nullptr,
                                            list.get()));
        EXPECT_GT(infos[i].id.objNum, 0);
        EXPECT_NEAR(100, std::min(infos[i].rect.y0, infos[i].rect.y1), 2);
    }
    EXPECT_EQ(0, FOLVANE_CanUndo(handle));
    EXPECT_EQ(nullptr, doc->GetLoadedPage(2));
    EXPECT_EQ(5, TotalComments(*doc));

    ASSERT_EQ(1, FOLVANE_EndAddingCommentList(handle, list.get()));
    EXPECT_EQ(1u, doc->GetUndoRedoManager()->GetUndoCount());
    {
        InfoPtr info(FOLVANE_Undo(handle));
        ASSERT_TRUE(info);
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

    folvane_comment_list after = FOLVANE_CreateCommentList();
    folvane_comment_list before = FOLVANE_CreateCommentList();
    for (int id : {6, 7}) {
        FOLVANE_COMMENT_INFO_s info = Square(300);
        info.kind = id == 6 ? FOLVANE_COMMENT_SQUARE : FOLVANE_COMMENT_CIRCLE;
        info.id = FOLVANE_OBJECT_ID_s{id, 0};
        info.color = FOLVANE_RGB_s{0, 0, 1};
        ASSERT_EQ(1, FOLVANE_UpdateCommentList(handle, 1, &info, nullptr, nullptr, after, before)) << id;
    }
    // An id that names no comment changes and records nothing.
    FOLVANE_COMMENT_INFO_s missing = Square(10);
    missing.id = FOLVANE_OBJECT_ID_s{99, 0};
    EXPECT_EQ(0, FOLVANE_UpdateCommentList(handle, 1, &missing, nullptr, nullptr, after, before));
    EXPECT_NEAR(300, page->GetCommentRecordById(7).rect.x0, 3);
    ASSERT_EQ(1, FOLVANE_EndUpdatingCommentList(handle, after, before));
    ASSERT_EQ(1u, doc->GetUndoRedoManager()->GetUndoCount());
    InfoPtr info(FOLVANE_Undo(handle));
    EXPECT_TRUE(info);
    EXPECT_NEAR(10, page->GetCommentRecordById(6).rect.x0, 1);
    EXPECT_NEAR(100, page->GetCommentRecordById(7).rect.x0, 1);
    EXPECT_EQ((std::vector<int>{6, 7}), SavedAnnots(*doc, dir, "updated.pdf")[1]);

    // An empty after-list pushes nothing, and both lists are still released (the leak checker
    // of the sanitizer build would see them otherwise).
    EXPECT_EQ(0, FOLVANE_EndUpdatingCommentList(handle, FOLVANE_CreateCommentList(), FOLVANE_CreateCommentList()));
    folvane_comment_list same = FOLVANE_CreateCommentList();
    EXPECT_EQ(0, FOLVANE_EndUpdatingCommentList(handle, same, same));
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
    const int32_t indices[] = {0, 1, 7};
    AnnotInfoList result(FOLVANE_DeleteCommentsInPages(handle, indices, 3, &progress.base));
    ASSERT_TRUE(result);
    ASSERT_EQ(1, FOLVANE_GetAnnotInfoListCount(result.get()));
    FOLVANE_ANNOT_INFO_s item;
    std::memset(&item, 0xff, sizeof item);
    ASSERT_EQ(1, FOLVANE_GetAnnotInfoListItem(result.get(), 0, &item));
    EXPECT_EQ(4, item.pageObjNum);
    EXPECT_EQ(0, item.pageGenNum);
    EXPECT_EQ(0, item.objNum);
    EXPECT_EQ(0, FOLVANE_GetAnnotInfoListItem(result.get(), 1, &item));
    EXPECT_EQ(0, FOLVANE_GetAnnotInfoListItem(result.get(), -1, &item));
    ASSERT_EQ(4u, progress.calls.size());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(0, progress.calls[i].first);
        EXPECT_FLOAT_EQ(static_cast<float>(i) / 3, progress.calls[i].second);
    }
    EXPECT_EQ(1, progress.calls[3].first);
    EXPECT_FLOAT_EQ(1, progress.calls[3].second);
    EXPECT_EQ(2u, doc->GetUndoRedoManager()->GetUndoCount());
    EXPECT_EQ(0u, doc->GetLoadedPageCount());
    const std::vector<std::vector<int>> saved = SavedAnnots(*doc, dir, "deleted.pdf");
    ASSERT_EQ(3u, saved.size());
    EXPECT_TRUE(saved[1].empty());
    EXPECT_NE(saved[2].end(), std::find(saved[2].begin(), saved[2].end(), info.id.objNum));

    // Nothing left to delete: no list, and the history (a new step) stays.
    ASSERT_EQ(1, FOLVANE_AddCommentList(handle, 0, &info, nullptr, nullptr, list.get()));
    ASSERT_EQ(1, FOLVANE_EndAddingCommentList(handle, list.get()));
    const int32_t second[] = {1};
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
    CommentList other(FOLVANE_CreateCommentList());
    FOLVANE_COMMENT_INFO_s info = Square(100);
    const int32_t pages[] = {1};

    EXPECT_EQ(0, FOLVANE_AddCommentList(nullptr, 0, &info, nullptr, nullptr, list.get()));
    EXPECT_EQ(0, FOLVANE_AddCommentList(handle, 0, nullptr, nullptr, nullptr, list.get()));
    EXPECT_EQ(0, FOLVANE_AddCommentList(handle, 0, &info, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, FOLVANE_AddCommentList(handle, 0, &info, nullptr,
                                        reinterpret_cast<folvane_vy_image>(list.get()), list.get()));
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
    Progress progress{{nullptr}, {}};
    EXPECT_EQ(nullptr, FOLVANE_DeleteCommentsInPages(handle, bad, 3, &progress.base));
    EXPECT_EQ(0, FOLVANE_GetAnnotInfoListCount(nullptr));
    EXPECT_EQ(0, FOLVANE_GetAnnotInfoListItem(nullptr, 0, nullptr));
    AnnotInfoList empty(FOLVANE_CreateAnnotInfoList());
    EXPECT_EQ(0, FOLVANE_GetAnnotInfoListCount(empty.get()));
    EXPECT_EQ(0, FOLVANE_GetAnnotInfoListItem(empty.get(), 0, nullptr));
    FOLVANE_DestroyCommentList(nullptr);
    FOLVANE_DestroyAnnotInfoList(nullptr);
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
    info.filePath = missing.c_str();
    EXPECT_EQ(0, FOLVANE_AddCommentList(handle, 0, &info, nullptr, nullptr, list.get()));
    EXPECT_EQ(0, info.attachmentId.objNum);
    EXPECT_EQ(2, TotalComments(*doc));
    EXPECT_EQ(0, FOLVANE_EndAddingCommentList(handle, list.get()));
    EXPECT_EQ(0, FOLVANE_CanUndo(handle));

    info.filePath = real.c_str();
    ASSERT_EQ(1, FOLVANE_AddCommentList(handle, 0, &info, nullptr, nullptr, list.get()));
    EXPECT_GT(info.attachmentId.objNum, 0);
    EXPECT_EQ(3, TotalComments(*doc));
    EXPECT_EQ(1, FOLVANE_EndAddingCommentList(handle, list.get()));
    EXPECT_EQ(1, FOLVANE_CanUndo(handle));
}
