// Pages made by the document from a caller's count: new documents and added blank pages. The
// count is capped, and a call that cannot make every page fails whole.

#include <climits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "api/FolvaneDocumentApi.h"
#include "FzDocTestSupport.h"
#include "document/PdfDocument.h"

using folvane::PdfDocument;

TEST(PdfDocumentNewPages, CountsAboveTheCapAreRefused)
{
    FOLVANE_SIZE_s size{200, 200};
    int32_t status = 77;
    EXPECT_EQ(nullptr, FOLVANE_NewDoc(&size, PdfDocument::kMaxPagesPerCall + 1, &status));
    EXPECT_EQ(nullptr, FOLVANE_NewDoc(&size, INT_MAX, &status));
    EXPECT_EQ(77, status);

    std::unique_ptr<PdfDocument> doc(PdfDocument::CreateNew(folvane::PdfSize{200, 200}, 2));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    EXPECT_FALSE(doc->AddPages(PdfDocument::kMaxPagesPerCall + 1, 0, 100, 100));
    EXPECT_FALSE(doc->AddPages(INT_MAX, 0, 100, 100));
    EXPECT_FALSE(doc->AddPages(0, 0, 100, 100));
    EXPECT_EQ(2, doc->GetPageCount());
    EXPECT_TRUE(doc->AddPages(3, 1, 100, 100));
    ASSERT_EQ(5, doc->GetPageCount());
    const int widths[] = {200, 100, 100, 100, 200};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(widths[i], static_cast<int>(doc->GetPageSize(i).width)) << i;
    // Appended when the position has no page.
    EXPECT_TRUE(doc->AddPages(1, 99, 50, 50));
    ASSERT_EQ(6, doc->GetPageCount());
    EXPECT_EQ(50, static_cast<int>(doc->GetPageSize(5).width));
}

// A page tree whose root cannot take pages (no Kids array): adding fails and leaves the
// document as it was.
TEST(PdfDocumentNewPages, AddPagesFailsWholeWhenAPageCannotBeInserted)
{
    const std::string bytes =
        fzdoctest::MakePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 0 >>"});
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenMemory(bytes.data(), bytes.size()));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    EXPECT_FALSE(doc->AddPages(2, 0, 100, 100));
    EXPECT_EQ(0, doc->GetPageCount());
}
