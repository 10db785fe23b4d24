// Building the edit model is reading: at every granularity the saved page's content streams are
// byte for byte those of a save that never built text blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "FzDocTestSupport.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"
#include "resources/PdfFontService.h"

using namespace folvane;

namespace {

// The decoded content of a saved page (1-based), all its streams in order, as qpdf reads them.
std::string PageContent(const std::string& path, int page)
{
    // qpdf prints a "page N:" header for each page and, below it, a "content:" label with one
    // reference per stream. The loop follows the headers, so only references under the wanted page
    // are fetched, in the order they are printed.
    const fzdoctest::RunResult pages = fzdoctest::Run({"qpdf", "--show-pages", path});
    std::istringstream in(pages.output);
    std::string content;
    bool inPage = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("page ", 0) == 0) {
            // The colon is part of the prefix, so asking for page 1 does not also match the header
            // of page 10.
            inPage = line.rfind("page " + std::to_string(page) + ":", 0) == 0;
            continue;
        }
        const size_t ref = line.find(" 0 R");
        const size_t start = line.find_first_not_of(' ');
        if (!inPage || ref == std::string::npos || line.find("content:") != std::string::npos)
            continue;
        // For a line such as "    4 0 R", start is 4 and ref is 5, which leaves "4" as the object
        // number.
        const std::string number = line.substr(start, ref - start);
        // Decoded data is compared, so a different compression of the same content makes no
        // difference.
        content += fzdoctest::Run({"qpdf", "--show-object=" + number, "--filtered-stream-data", path}).output;
        content += "\n";
    }
    return content;
}

} // namespace

TEST(PdfPageEditModelContentTest, BuildingTextBlocksAtAnyGranularityLeavesTheContentAsItWas)
{
    PdfFontService::Instance().Initialize({});
    // Page indexes count from 0; the entry with -1 stands for the file generated below instead of
    // one from the corpus.
    const struct {
        const char* file;
        int page;
    } pages[] = {{"makeindex.pdf", 0}, {"dvipdfmx.pdf", 1}, {"tug2003-slides.pdf", 1},
                 {"luaharfbuzz.pdf", 1}, {"pgfplotsexample-context.pdf", 0}, {"pic-rot90-crop.pdf", 0}, {"cropped", -1}};
    // A line that the crop box cuts through, as cropped pages have them.
    fzdoctest::TempDir fixtures;
    const std::string cropped = fixtures.File("cropped.pdf");
    // The text starts at x 100 and its 25 characters at 12 points run past x 150, where the crop
    // box ends.
    const std::string content = "BT /F1 12 Tf 100 200 Td (Hello wide world of words) Tj ET";
    ASSERT_TRUE(fzdoctest::WriteFile(
        cropped, fzdoctest::MakePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /CropBox [0 0 150 300] "
                                     "/Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
                                     "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                                         "\nendstream",
                                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"})));
    for (const auto& p : pages) {
        const std::string source = p.page < 0 ? cropped : fzdoctest::CorpusFile(p.file);
        const int pageIndex = std::max(p.page, 0);
        fzdoctest::TempDir dir;
        // The baseline is saved without a page list or a loaded page, so nothing has built text
        // blocks in it. Its document is closed before the file is read.
        const std::string plain = dir.File("plain.pdf");
        {
            std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(source));
            ASSERT_NE(nullptr, doc);
            ASSERT_TRUE(doc->Save(plain, PdfSaveOptions()));
        }
        const std::string expected = PageContent(plain, pageIndex + 1);
        // Two empty strings would compare equal below, so an extraction that found nothing must
        // stop the test here.
        ASSERT_FALSE(expected.empty()) << p.file;
        for (int granularity = 0; granularity <= 5; ++granularity) {
            SCOPED_TRACE(std::string(p.file) + " granularity " + std::to_string(granularity));
            // Each granularity gets its own document, so whatever one build did cannot carry over
            // into the next save.
            std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(source));
            ASSERT_NE(nullptr, doc);
            // The granularity has to be set before LoadPage, which builds the page with it.
            doc->SetTextBlockGranularity(granularity);
            doc->InitPageList();
            PdfPage* page = doc->LoadPage(pageIndex);
            ASSERT_NE(nullptr, page);
            const std::string saved = dir.File("built.pdf");
            ASSERT_TRUE(doc->Save(saved, PdfSaveOptions()));
            EXPECT_TRUE(PageContent(saved, pageIndex + 1) == expected);
        }
    }
}
