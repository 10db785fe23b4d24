#pragma once

// A one-page document with annotations, written by the test and opened by the engine.

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "document/PdfDocument.h"

namespace annottest {

// Objects 1-3 catalog (with `catalogEntries`), pages, page (with `pageEntries`; Annots 4.. in
// the order given), then the annotations, then `extra`.
inline std::unique_ptr<folvane::PdfDocument> OpenWithAnnots(fzdoctest::TempDir& dir, const std::string& catalogEntries,
                                                              const std::string& pageEntries,
                                                              const std::vector<std::string>& annots,
                                                              const std::vector<std::string>& extra = {})
{
    std::string refs;
    for (size_t i = 0; i < annots.size(); ++i)
        refs += std::to_string(4 + i) + " 0 R ";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R " + catalogEntries + " >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R " + pageEntries + " /Annots [" + refs + "] >>",
    };
    objects.insert(objects.end(), annots.begin(), annots.end());
    objects.insert(objects.end(), extra.begin(), extra.end());
    const std::string path = dir.File("annotated-page.pdf");
    EXPECT_TRUE(fzdoctest::WriteFile(path, fzdoctest::MakePdf(objects)));
    std::unique_ptr<folvane::PdfDocument> doc(folvane::PdfDocument::OpenFile(path));
    if (doc)
        doc->InitPageList();
    return doc;
}

// The object numbers of a page's Annots as qpdf reads a saved file; empty when qpdf fails.
inline std::vector<int> QpdfAnnotRefs(const std::string& path, int pageObject)
{
    const fzdoctest::RunResult r =
        fzdoctest::Run({"qpdf", "--json=2", "--json-key=qpdf", "--json-object=" + std::to_string(pageObject), path});
    std::vector<int> refs;
    if (r.status != 0 && r.status != 3)
        return refs;
    const size_t at = r.output.find("\"/Annots\": [");
    if (at == std::string::npos)
        return refs;
    const size_t end = r.output.find(']', at);
    std::istringstream in(r.output.substr(at, end - at));
    std::string line;
    while (std::getline(in, line)) {
        const size_t quote = line.find('"');
        if (quote != std::string::npos && line.find(" 0 R", quote) != std::string::npos)
            refs.push_back(std::atoi(line.c_str() + quote + 1));
    }
    return refs;
}

} // namespace annottest
