// What the undo functions report for outline and attachment steps.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "navigation/PdfOutlineTree.h"

using folvane::PdfDocument;

namespace {

// Keeps what one undo or redo reported, so the info handle can be freed before the checks run. The
// -1 defaults match no expected value: a step that gave no info fails on target and operation
// instead of passing as 0.
struct Row {
    int32_t target = -1;
    int32_t operation = -1;
    FOLVANE_UNDO_OUTLINE_INFO_s ids = {};
    FOLVANE_UNDO_OBJECT_INFO_s object = {};
    uint32_t objects = 0;
};

// Consumes the handle: it is destroyed here and must not be used afterwards. A null info, which is
// also what an undo gives when there was nothing to report, yields the default row.
Row Take(folvane_undo_info info)
{
    Row row;
    if (!info)
        return row;
    FOLVANE_GetUndoOpTarget(info, &row.target);
    FOLVANE_GetUndoOpType(info, &row.operation);
    FOLVANE_GetUndoOutlineInfo(info, &row.ids);
    // The result counts the objects of the step, not those copied, so a result of 1 is what shows
    // that the single slot was enough.
    row.objects = FOLVANE_GetUndoObjectInfoList(info, &row.object, 1);
    FOLVANE_DestroyUndoInfo(info);
    return row;
}

// A handle is the document pointer itself, so a test can edit through the class and undo through
// the exports on the same object. Ownership stays with the unique_ptr.
folvane_document Handle(PdfDocument& doc)
{
    return reinterpret_cast<folvane_document>(&doc);
}

} // namespace

TEST(NavigationUndoInfo, OutlineStepsReportTheirItemsAndPlaces)
{
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(fzdoctest::CorpusFile("dvipdfmx.pdf")));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    const uint64_t first = doc->GetFirstOutlineItemId();
    const folvane::PdfOutlineItemInfo firstItem = doc->GetOutlineItem(first);
    const uint64_t second = firstItem.next;

    folvane::PdfOutlineItemInfo item;
    item.title = "New";
    // The new item goes behind the last top-level one. Its id is read from item after the call, so
    // the add has to fill it in.
    item.prev = doc->GetOutlineTree()->GetLastItemId();
    ASSERT_TRUE(doc->AddOutlineItem(item));
    Row row = Take(FOLVANE_Undo(Handle(*doc)));
    EXPECT_EQ(6, row.target);
    EXPECT_EQ(0, row.operation);
    EXPECT_EQ(static_cast<int64_t>(item.id), row.ids.ids[0]);
    EXPECT_EQ(static_cast<int64_t>(item.prev), row.ids.ids[2]);
    row = Take(FOLVANE_Redo(Handle(*doc)));
    EXPECT_EQ(6, row.target);
    EXPECT_EQ(static_cast<int64_t>(item.id), row.ids.ids[0]);

    // Moves the second item under the first, behind that item's last child and with nothing after
    // it. Slot 1 then holds the old parent, and slots 6, 7 and 8 the new parent, previous and next
    // item.
    ASSERT_TRUE(doc->MoveOutlineItem(second, first, firstItem.last, 0));
    row = Take(FOLVANE_Undo(Handle(*doc)));
    EXPECT_EQ(2, row.operation);
    EXPECT_EQ(static_cast<int64_t>(second), row.ids.ids[0]);
    EXPECT_EQ(0, row.ids.ids[1]) << "its old parent: the top level";
    EXPECT_EQ(static_cast<int64_t>(first), row.ids.ids[6]);
    EXPECT_EQ(static_cast<int64_t>(firstItem.last), row.ids.ids[7]);
    EXPECT_EQ(0, row.ids.ids[8]);

    // Deleting everything concerns no single item, so all slots are 0. The undo must also bring
    // the items back under their old ids.
    ASSERT_TRUE(doc->DeleteAllOutlineItems());
    row = Take(FOLVANE_Undo(Handle(*doc)));
    EXPECT_EQ(6, row.target);
    EXPECT_EQ(1, row.operation);
    for (int64_t id : row.ids.ids)
        EXPECT_EQ(0, id);
    EXPECT_EQ(first, doc->GetFirstOutlineItemId());
}

TEST(NavigationUndoInfo, AttachmentStepsReportTheAttachment)
{
    fzdoctest::TempDir dir;
    const std::string path = dir.File("plain.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(path, fzdoctest::MakePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                                                "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                                                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] >>"})));
    const std::string source = dir.File("a.txt");
    ASSERT_TRUE(fzdoctest::WriteFile(source, "a"));
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    folvane::PdfAttachmentInfo info;
    info.path = source;
    ASSERT_TRUE(doc->AddAttachment(info));
    ASSERT_TRUE(doc->SetAttachmentDescription(info.objectNumber, "d"));

    // Steps come back newest first: the description change reports operation 2, then the add
    // reports 0. The add still names its object number, although the attachment is gone by then.
    Row row = Take(FOLVANE_Undo(Handle(*doc)));
    EXPECT_EQ(0, row.target);
    EXPECT_EQ(2, row.operation);
    ASSERT_EQ(1u, row.objects);
    EXPECT_EQ(info.objectNumber, row.object.objectId.objNum);
    EXPECT_EQ(0, row.object.pageId.objNum) << "a document-level attachment";
    row = Take(FOLVANE_Undo(Handle(*doc)));
    EXPECT_EQ(0, row.target);
    EXPECT_EQ(0, row.operation);
    EXPECT_EQ(info.objectNumber, row.object.objectId.objNum);
    EXPECT_EQ(0, doc->GetAttachmentCount());
}
