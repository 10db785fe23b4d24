// A stream whose Length runs past its endstream is read by the library on to the next endstream,
// so its data holds the objects after it: a full save wrote those bytes twice, once inside the
// stream and once as the objects. The save keeps the stream's own data only.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "annot/PdfPageAnnotManager.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"

namespace {

using folvane::PdfDocument;

TEST(PdfDocumentOverlongStream, FullSaveKeepsTheStreamsOwnDataOnly)
{
    const std::string original = std::string(TAVRIN_CORE_TEST_DATA) + "/repairs/overlong-length.pdf";
    fzdoctest::TempDir dir;
    const std::string saved = dir.File("saved.pdf");
    {
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(original));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        ASSERT_TRUE(doc->Save(saved, folvane::PdfSaveOptions()));
    }
    const long long before = fzdoctest::FileSize(original);
    const long long after = fzdoctest::FileSize(saved);
    std::printf("full save: %lld -> %lld bytes\n", before, after);
    // The links once more inside the content stream made the file larger than it came.
    EXPECT_LT(after, before / 2);
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));

    // Nothing lost: the content draws the same, and every link is still there.
    for (const bool mutool : {true, false}) {
        SCOPED_TRACE(mutool ? "mutool" : "poppler");
        const imagetest::Raster a = mutool ? imagetest::MutoolRender(original, dir.File("a.ppm"))
                                           : imagetest::PopplerRender(original, dir.File("a"));
        const imagetest::Raster b = mutool ? imagetest::MutoolRender(saved, dir.File("b.ppm"))
                                           : imagetest::PopplerRender(saved, dir.File("b"));
        ASSERT_GT(a.width, 0);
        EXPECT_EQ(a.width, b.width);
        EXPECT_LT(imagetest::DifferingShare(a, b, 48), 0.001);
    }
    std::unique_ptr<PdfDocument> back(PdfDocument::OpenFile(saved));
    ASSERT_TRUE(back);
    back->InitPageList();
    folvane::PdfPage* page = back->LoadPage(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetAnnotManager()->GetAnnotCount(), 100);
    std::string content;
    for (int i = 0; i < 50; ++i)
        content += "0 0 1 rg 20 20 100 100 re f\n";
    const fzdoctest::RunResult shown = fzdoctest::Run({"qpdf", "--show-object=4", "--filtered-stream-data", saved});
    EXPECT_EQ(shown.output, content);
}

} // namespace
