// Lookups by id of a page's comments, replies, links and fields cost what one lookup costs:
// reading every comment of a crowded page indexes the page once, the index follows adds and
// deletes, reply chains that loop or run very deep are read without a walk per reply, and the
// counts of a page that is not loaded leave it unloaded.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../TestFiles.h"
#include "annot/PdfPageAnnotManager.h"
#include "api/FolvaneCommentApi.h"
#include "api/FolvaneCommentListApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneLinkApi.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"

using folvane::PdfDocument;
using folvane::PdfPage;

namespace {

constexpr int kComments = 2000;

struct Doc {
    folvane_document handle = nullptr;
    ~Doc() { FOLVANE_CloseDoc(handle); }
    PdfDocument* engine() const { return reinterpret_cast<PdfDocument*>(handle); }
};

// Objects: 1 catalog, 2 pages, 3 the page, then the comments (Text notes), then a text reply to
// every fourth and a state reply to every eighth, then one link.
std::string CrowdedPage(int comments, int* first, int* link)
{
    std::vector<std::string> o = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", ""};
    std::string annots;
    *first = 4;
    auto add = [&](const std::string& body) {
        o.push_back(body);
        annots += std::to_string(o.size()) + " 0 R ";
    };
    for (int i = 0; i < comments; ++i)
        add("<< /Type /Annot /Subtype /Text /Rect [" + std::to_string(i % 500) + " 10 " + std::to_string(i % 500 + 20) +
            " 30] /Contents (note " + std::to_string(i) + ") /P 3 0 R >>");
    for (int i = 0; i < comments; i += 4)
        add("<< /Type /Annot /Subtype /Text /Rect [0 0 0 0] /IRT " + std::to_string(*first + i) +
            " 0 R /Contents (reply) /P 3 0 R >>");
    for (int i = 0; i < comments; i += 8)
        add("<< /Type /Annot /Subtype /Text /Rect [0 0 0 0] /IRT " + std::to_string(*first + i) +
            " 0 R /StateModel /Review /State /Accepted /P 3 0 R >>");
    add("<< /Type /Annot /Subtype /Link /Rect [10 700 100 720] /A << /S /URI /URI (https://example.org/) >> >>");
    *link = static_cast<int>(o.size());
    o[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Annots [" + annots + "] >>";
    return fzdoctest::MakePdf(o);
}

bool Open(Doc& doc, const std::string& bytes, std::string& keep)
{
    keep = bytes;
    int32_t status = -1;
    doc.handle = FOLVANE_LoadMem(keep.data(), static_cast<int32_t>(keep.size()), "", &status);
    return doc.handle != nullptr;
}

} // namespace

TEST(PdfPageIdLookupCostTest, ReadingEveryCommentIndexesThePageOnce)
{
    int first = 0, link = 0;
    std::string bytes;
    Doc doc;
    ASSERT_TRUE(Open(doc, CrowdedPage(kComments, &first, &link), bytes));
    PdfPage* page = doc.engine()->LoadPage(0);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetAnnotManager()->GetCommentCount(), kComments);
    const uint64_t indexedBefore = page->GetAnnotManager()->GetIndexedElementCount();
    const uint64_t repliesBefore = page->GetAnnotManager()->GetRepliesIndexedCount();
    char buffer[64];
    for (int i = 0; i < kComments; ++i) {
        const FOLVANE_OBJECT_ID_s id{first + i, 0};
        FOLVANE_COMMENT_INFO_s info;
        ASSERT_EQ(FOLVANE_GetCommentInfo(doc.handle, 0, &id, &info), 1) << i;
        const uint32_t n = FOLVANE_GetCommentContents(doc.handle, 0, &id, buffer, sizeof buffer);
        ASSERT_EQ(std::string(buffer, n), "note " + std::to_string(i));
        ASSERT_EQ(FOLVANE_GetCommentTextReplyCount(doc.handle, 0, &id), i % 4 == 0 ? 1 : 0) << i;
        ASSERT_EQ(FOLVANE_GetCommentStateReplyCount(doc.handle, 0, &id), i % 8 == 0 ? 1 : 0) << i;
    }
    const FOLVANE_OBJECT_ID_s linkId{link, 0};
    FOLVANE_LINK_INFO_s linkInfo;
    EXPECT_EQ(FOLVANE_GetLinkInfo(doc.handle, 0, &linkId, &linkInfo), 1);
    // One pass over each list and one over the annotations, not one per call.
    const uint64_t annots = static_cast<uint64_t>(page->GetAnnotManager()->GetAnnotCount());
    EXPECT_LE(page->GetAnnotManager()->GetIndexedElementCount() - indexedBefore, static_cast<uint64_t>(kComments + 10));
    EXPECT_LE(page->GetAnnotManager()->GetRepliesIndexedCount() - repliesBefore, annots);

    // Adds and deletes keep the index in step without indexing the page again.
    const uint64_t indexed = page->GetAnnotManager()->GetIndexedElementCount();
    for (int i = 1; i < 40; i += 2) {
        const FOLVANE_OBJECT_ID_s id{first + i, 0};
        ASSERT_EQ(FOLVANE_DeleteComment(doc.handle, 0, &id), 1);
        EXPECT_EQ(FOLVANE_GetCommentInfo(doc.handle, 0, &id, nullptr), 0);
    }
    FOLVANE_COMMENT_INFO_s added{};
    added.kind = FOLVANE_COMMENT_SQUARE;
    added.rect = FOLVANE_DEVICE_RECT_F_s{10, 10, 60, 60};
    added.opacity = 1;
    added.iconIndex = -1;
    ASSERT_EQ(FOLVANE_AddComment(doc.handle, 0, &added), 1);
    EXPECT_EQ(FOLVANE_GetCommentInfo(doc.handle, 0, &added.id, nullptr), 1);
    FOLVANE_COMMENT_REPLY_INFO_s reply{};
    reply.contents = "new reply";
    reply.userName = "me";
    const FOLVANE_OBJECT_ID_s second{first + 2, 0};
    ASSERT_EQ(FOLVANE_AddCommentTextReply(doc.handle, 0, &second, &reply), 1);
    EXPECT_EQ(FOLVANE_GetCommentTextReplyCount(doc.handle, 0, &second), 1);
    ASSERT_EQ(FOLVANE_DeleteCommentTextReply(doc.handle, 0, &reply.id), 1);
    EXPECT_EQ(FOLVANE_GetCommentTextReplyCount(doc.handle, 0, &second), 0);
    EXPECT_EQ(page->GetAnnotManager()->GetIndexedElementCount(), indexed);
    EXPECT_EQ(page->GetAnnotManager()->GetCommentCount(), kComments - 20 + 1);
}

// Replies that answer each other in a ring, and a chain of 20,000 state replies, each to the one
// before: read whole, without a walk up the chain per reply or a call per level.
TEST(PdfPageIdLookupCostTest, LoopingAndDeepReplyChainsAreReadOnce)
{
    constexpr int kChain = 20000;
    std::vector<std::string> o = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "",
                                  "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (root) >>",
                                  // 5 and 6 answer each other.
                                  "<< /Type /Annot /Subtype /Text /Rect [0 0 0 0] /IRT 6 0 R /Contents (ring a) >>",
                                  "<< /Type /Annot /Subtype /Text /Rect [0 0 0 0] /IRT 5 0 R /Contents (ring b) >>"};
    std::string annots = "4 0 R 5 0 R 6 0 R ";
    for (int i = 0; i < kChain; ++i) {
        const int answers = i == 0 ? 4 : static_cast<int>(o.size());
        o.push_back("<< /Type /Annot /Subtype /Text /Rect [0 0 0 0] /IRT " + std::to_string(answers) +
                    " 0 R /StateModel /Review /State /Accepted >>");
        annots += std::to_string(o.size()) + " 0 R ";
    }
    o[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Annots [" + annots + "] >>";
    std::string bytes;
    Doc doc;
    ASSERT_TRUE(Open(doc, fzdoctest::MakePdf(o), bytes));
    PdfPage* page = doc.engine()->LoadPage(0);
    ASSERT_NE(page, nullptr);
    const FOLVANE_OBJECT_ID_s root{4, 0};
    EXPECT_EQ(FOLVANE_GetCommentStateReplyCount(doc.handle, 0, &root), kChain);
    std::vector<FOLVANE_COMMENT_REPLY_INFO_s> chain(kChain);
    ASSERT_EQ(FOLVANE_GetCommentStateReplyInfoList(doc.handle, 0, &root, chain.data(), kChain), kChain);
    EXPECT_EQ(chain.back().rootId.objNum, 4);
    EXPECT_LE(page->GetAnnotManager()->GetRepliesIndexedCount(), static_cast<uint64_t>(kChain + 3));
    // The ring has no thread root; each of its replies still reads.
    const FOLVANE_OBJECT_ID_s ring{5, 0};
    FOLVANE_COMMENT_REPLY_INFO_s info;
    ASSERT_EQ(FOLVANE_GetCommentReplyInfo(doc.handle, 0, &ring, &info), 1);
    EXPECT_EQ(info.rootId.objNum, 0);
    EXPECT_EQ(FOLVANE_GetCommentTextReplyCount(doc.handle, 0, &ring), 1);
}

// The counts of a page that is not loaded read its annotation dictionaries; the page stays
// unloaded and the counts are those the loaded page gives.
TEST(PdfPageIdLookupCostTest, CountsOfAnUnloadedPageLeaveItUnloaded)
{
    int first = 0, link = 0;
    std::string bytes;
    Doc doc;
    ASSERT_TRUE(Open(doc, CrowdedPage(200, &first, &link), bytes));
    const int32_t types = FOLVANE_GetCommentTypeCount(doc.handle, 0);
    const int32_t notes = FOLVANE_GetSpecificTypeCommentCount(doc.handle, 0, FOLVANE_COMMENT_TEXT);
    const int32_t links = FOLVANE_GetLinkCount(doc.handle, 0);
    std::vector<int32_t> list(static_cast<size_t>(types));
    EXPECT_EQ(FOLVANE_GetCommentTypeList(doc.handle, 0, list.data(), static_cast<uint32_t>(list.size())), types);
    EXPECT_EQ(doc.engine()->GetLoadedPage(0), nullptr);
    EXPECT_EQ(types, 200);
    EXPECT_EQ(notes, 200);
    EXPECT_EQ(links, 1);
    PdfPage* page = doc.engine()->LoadPage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(FOLVANE_GetCommentTypeCount(doc.handle, 0), types);
    EXPECT_EQ(FOLVANE_GetLinkCount(doc.handle, 0), links);
    std::vector<int32_t> loaded(static_cast<size_t>(types));
    FOLVANE_GetCommentTypeList(doc.handle, 0, loaded.data(), static_cast<uint32_t>(loaded.size()));
    EXPECT_EQ(loaded, list);
}
