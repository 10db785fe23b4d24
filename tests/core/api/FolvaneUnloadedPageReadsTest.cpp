// Reads of a page that is not loaded: the getters of comments and fields share one temporary
// page while nothing in the document changes, so reading every comment of a page costs one
// parse of it and grows with the comments, and a change is seen by the next read.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "annot/PdfPageComment.h"
#include "api/FolvaneCommentApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneFieldApi.h"
#include "api/FolvanePageApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"

namespace {

struct DocCloser {
    void operator()(folvane_document_s* doc) const { FOLVANE_CloseDoc(doc); }
};
using DocPtr = std::unique_ptr<folvane_document_s, DocCloser>;

// One page of `comments` notes (objects 5 on) and a text field (object 4).
std::string PageOfNotes(const fzdoctest::TempDir& dir, int comments)
{
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (before) /Rect [10 700 200 720] /P 3 0 R >>",
    };
    std::string annots = "4 0 R";
    for (int i = 0; i < comments; ++i) {
        const int x = 10 + (i % 50) * 10, y = 10 + (i / 50) * 10;
        objects.push_back("<< /Type /Annot /Subtype /Text /Rect [" + std::to_string(x) + " " + std::to_string(y) + " " +
                          std::to_string(x + 8) + " " + std::to_string(y + 8) + "] /Contents (note " +
                          std::to_string(i) + ") /T (author " + std::to_string(i) + ") /P 3 0 R >>");
        annots += " " + std::to_string(5 + i) + " 0 R";
    }
    objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [" + annots + "] >>";
    const std::string path = dir.File("notes-" + std::to_string(comments) + ".pdf");
    fzdoctest::WriteFile(path, fzdoctest::MakePdf(objects));
    return path;
}

DocPtr Open(const std::string& path)
{
    int32_t status = -1;
    DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, &status));
    return status == 0 ? std::move(doc) : DocPtr();
}

std::string Text(uint32_t (*get)(folvane_document, int32_t, const FOLVANE_OBJECT_ID_s*, char*, uint32_t),
                 folvane_document doc, int number)
{
    const FOLVANE_OBJECT_ID_s id{number, 0};
    char buffer[128];
    const uint32_t n = get(doc, 0, &id, buffer, sizeof buffer);
    return std::string(buffer, n <= sizeof buffer ? n : 0);
}

struct Work {
    uint64_t pages;
    uint64_t records;
};

// Every comment's contents, author, record and state replies read one by one.
Work ReadEveryComment(folvane_document doc, int comments)
{
    const uint64_t pagesBefore = folvane::PdfDocument::GetTempAnnotPageCount();
    const uint64_t recordsBefore = folvane::PdfPageComment::Data::BuiltCount();
    for (int i = 0; i < comments; ++i) {
        const int number = 5 + i;
        EXPECT_EQ("note " + std::to_string(i), Text(FOLVANE_GetCommentContents, doc, number));
        EXPECT_EQ("author " + std::to_string(i), Text(FOLVANE_GetCommentUserName, doc, number));
        const FOLVANE_OBJECT_ID_s id{number, 0};
        FOLVANE_COMMENT_INFO_s info;
        EXPECT_EQ(1, FOLVANE_GetCommentInfo(doc, 0, &id, &info));
        EXPECT_EQ(0, FOLVANE_GetCommentStateReplyCount(doc, 0, &id));
    }
    return Work{folvane::PdfDocument::GetTempAnnotPageCount() - pagesBefore,
                folvane::PdfPageComment::Data::BuiltCount() - recordsBefore};
}

TEST(FolvaneUnloadedPageReads, ReadingEveryCommentParsesThePageOnceAndGrowsWithTheComments)
{
    fzdoctest::TempDir dir;
    Work work[2];
    const int sizes[2] = {200, 400};
    for (int k = 0; k < 2; ++k) {
        DocPtr doc = Open(PageOfNotes(dir, sizes[k]));
        ASSERT_TRUE(doc);
        work[k] = ReadEveryComment(doc.get(), sizes[k]);
        EXPECT_EQ(0, FOLVANE_IsPageLoaded(doc.get(), 0)) << "reading loads no page";
        EXPECT_EQ(1u, work[k].pages) << sizes[k] << " comments";
    }
    // The records built: a few per read, not the page's every comment per read.
    EXPECT_LE(work[1].records, 2 * work[0].records + 8);
    EXPECT_LE(work[1].records, 8u * static_cast<uint64_t>(sizes[1]));
}

TEST(FolvaneUnloadedPageReads, AChangeIsSeenByTheNextRead)
{
    fzdoctest::TempDir dir;
    DocPtr doc = Open(PageOfNotes(dir, 3));
    ASSERT_TRUE(doc);
    folvane_document d = doc.get();
    EXPECT_EQ("note 1", Text(FOLVANE_GetCommentContents, d, 6));
    // Changed through the interface on the page that is not loaded.
    const FOLVANE_OBJECT_ID_s id{6, 0};
    FOLVANE_COMMENT_INFO_s info;
    ASSERT_EQ(1, FOLVANE_GetCommentInfo(d, 0, &id, &info));
    info.contents = "changed";
    info.pointLists = nullptr;
    info.pointListCount = 0;
    ASSERT_EQ(1, FOLVANE_UpdateComment(d, 0, &info));
    EXPECT_EQ("changed", Text(FOLVANE_GetCommentContents, d, 6));
    // Deleted, then undone.
    ASSERT_EQ(1, FOLVANE_DeleteComment(d, 0, &id));
    EXPECT_EQ("", Text(FOLVANE_GetCommentContents, d, 6));
    FOLVANE_DestroyUndoInfo(FOLVANE_Undo(d));
    EXPECT_EQ("changed", Text(FOLVANE_GetCommentContents, d, 6));
    // A field's name and value read, the field changed, read again.
    const int32_t widget = 4;
    char name[64];
    ASSERT_EQ(4u, FOLVANE_GetPageFieldName(d, 0, &widget, name, sizeof name));
    FOLVANE_FIELD_INFO_s field;
    ASSERT_EQ(1, FOLVANE_GetPageFieldInfo(d, 0, &widget, &field));
    field.rect = FOLVANE_DEVICE_RECT_F_s{20, 20, 220, 50};
    field.name = nullptr;
    ASSERT_EQ(1, FOLVANE_UpdatePageField(d, 0, nullptr, &field));
    FOLVANE_FIELD_INFO_s again;
    ASSERT_EQ(1, FOLVANE_GetPageFieldInfo(d, 0, &widget, &again));
    EXPECT_FLOAT_EQ(20, again.rect.x0);
    EXPECT_FLOAT_EQ(220, again.rect.x1);
}

} // namespace
