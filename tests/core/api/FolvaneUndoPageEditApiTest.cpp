// What FOLVANE_Undo and FOLVANE_Redo report for image and link steps, and that a closed page
// takes its image steps with it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfLinkEditor.h"
#include "OnePageDocument.h"
#include "api/FolvanePageApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "element/PdfPageImage.h"
#include "annot/PdfPageLink.h"
#include "undo/PdfUndoRedoManager.h"

namespace {

struct InfoDeleter {
    void operator()(folvane_undo_info_s* info) const { FOLVANE_DestroyUndoInfo(info); }
};
using Info = std::unique_ptr<folvane_undo_info_s, InfoDeleter>;

std::string ImageObject()
{
    const std::string pixels("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12);
    return "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
           "/BitsPerComponent 8 /Length 12 >>\nstream\n" + pixels + "\nendstream";
}

class ImagePage : public pagetest::OnePageDocument {
public:
    ImagePage()
        : OnePageDocument("undo-images.pdf", "/MediaBox [0 0 200 200]",
                          "q 20 0 0 20 10 10 cm /Im0 Do Q q 20 0 0 20 50 10 cm /Im0 Do Q",
                          "<< /XObject << /Im0 5 0 R >> >>", {ImageObject()})
    {
    }
    folvane_document Handle() const { return reinterpret_cast<folvane_document>(Doc()); }
};

} // namespace

TEST(FolvaneUndoPageEditApi, ImageAndLinkStepsReportTheirTargets)
{
    ImagePage doc;
    folvane::PdfPage* page = doc.Page();
    ASSERT_TRUE(page);
    ASSERT_EQ(1, page->DeleteImage(page->GetImageElements()[0]->GetId()));
    folvane::PdfPageLink::Data link;
    link.rect = folvane::PdfRect{10, 100, 60, 120};
    link.action.kind = 18;
    link.action.uri = "https://example.org/";
    ASSERT_TRUE(page->GetAnnotManager()->GetLinkEditor()->AddLink(link));

    // The link first: target 5, one object item, no page item.
    Info info(FOLVANE_Undo(doc.Handle()));
    ASSERT_TRUE(info);
    int32_t target = -1;
    int32_t op = -1;
    ASSERT_EQ(1, FOLVANE_GetUndoOpTarget(info.get(), &target));
    ASSERT_EQ(1, FOLVANE_GetUndoOpType(info.get(), &op));
    EXPECT_EQ(5, target);
    EXPECT_EQ(0, op);
    FOLVANE_UNDO_OBJECT_INFO_s object{};
    ASSERT_EQ(1u, FOLVANE_GetUndoObjectInfoList(info.get(), &object, 1));
    EXPECT_EQ(static_cast<int32_t>(link.id & 0xffffffffu), object.objectId.objNum);
    EXPECT_EQ(3, object.pageId.objNum);
    EXPECT_EQ(0u, FOLVANE_GetUndoPageInfoList(info.get(), nullptr, 0));
    EXPECT_EQ(0, page->GetAnnotManager()->GetLinkCount());

    // The image: target 8, operation 1 (delete), one page item.
    info.reset(FOLVANE_Undo(doc.Handle()));
    ASSERT_TRUE(info);
    ASSERT_EQ(1, FOLVANE_GetUndoOpTarget(info.get(), &target));
    ASSERT_EQ(1, FOLVANE_GetUndoOpType(info.get(), &op));
    EXPECT_EQ(8, target);
    EXPECT_EQ(1, op);
    FOLVANE_UNDO_PAGE_INFO_s item{};
    ASSERT_EQ(1u, FOLVANE_GetUndoPageInfoList(info.get(), &item, 1));
    EXPECT_EQ(3, item.objNum);
    EXPECT_EQ(0u, FOLVANE_GetUndoObjectInfoList(info.get(), nullptr, 0));
    EXPECT_EQ(2u, page->GetImageElements().size());

    // Redo the delete, close the page: the image step goes and never runs; the link step,
    // which finds its page by number, is redone through a temporary page.
    info.reset(FOLVANE_Redo(doc.Handle()));
    ASSERT_TRUE(info);
    FOLVANE_ClosePage(doc.Handle(), 0, 0);
    EXPECT_EQ(nullptr, doc.Doc()->GetLoadedPage(0));
    EXPECT_FALSE(doc.Doc()->GetUndoRedoManager()->CanUndo());
    EXPECT_EQ(nullptr, Info(FOLVANE_Undo(doc.Handle())));
    info.reset(FOLVANE_Redo(doc.Handle()));
    ASSERT_TRUE(info);
    ASSERT_EQ(1, FOLVANE_GetUndoOpTarget(info.get(), &target));
    EXPECT_EQ(5, target);
    EXPECT_EQ(nullptr, Info(FOLVANE_Redo(doc.Handle())));
    page = doc.Doc()->LoadPage(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(1, page->GetAnnotManager()->GetLinkCount());
    // Closed without saving: the deleted image is back from the file.
    EXPECT_EQ(2u, page->GetImageElements().size());
}
