#pragma once

// What the background, header/footer and watermark interface tests share: owned documents and
// settings handles, blank pages to decorate, saving with qpdf's check, and poppler's page text.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <type_traits>
#include <vector>

#include "FzDocTestSupport.h"
#include "api/FolvaneDocumentApi.h"
#include "document/PdfDocument.h"
#include "resources/PdfFontService.h"

namespace decotest {

// An interface handle released by its destroy function.
template <typename Handle, void (*Destroy)(Handle)>
struct HandleCloser {
    void operator()(Handle handle) const { Destroy(handle); }
};
template <typename Handle, void (*Destroy)(Handle)>
using Owned = std::unique_ptr<std::remove_pointer_t<Handle>, HandleCloser<Handle, Destroy>>;

// A record for every page (the range the engine stores and does not apply).
template <typename Info>
void EveryPage(Info& info)
{
    info.pageStart = -1;
    info.pageEnd = -1;
    info.evenPages = 1;
    info.oddPages = 1;
}

// A background's or watermark's record: red, opaque, centred with offsets in points, on every
// page.
template <typename Info>
Info RedCentred()
{
    Info info = {};
    info.red = 1.0f;
    info.opacity = 1.0f;
    info.vertAlign = 1;
    info.horizAlign = 1;
    info.unit = 3;
    EveryPage(info);
    return info;
}

inline void CloseDoc(folvane_document doc)
{
    FOLVANE_CloseDoc(doc);
}
using Doc = Owned<folvane_document, CloseDoc>;

// The engine as its caller starts it: decoration text is drawn in faces of the machine, which
// the font service finds once started.
inline folvane_document Open(const std::string& path)
{
    folvane::PdfFontService::Instance().Initialize({});
    folvane_document d = FOLVANE_LoadDocument(path.c_str());
    FOLVANE_InitPageList(d);
    return d;
}

inline folvane::PdfDocument* Engine(const Doc& d)
{
    return reinterpret_cast<folvane::PdfDocument*>(d.get());
}

// Pages sharing one content stream (a small blue square), with the given page entries.
inline std::string BlankPages(const fzdoctest::TempDir& dir, const std::string& name, int pages,
                              const std::string& pageEntries = "/MediaBox [0 0 595 842]")
{
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (int i = 0; i < pages; ++i) {
        kids += std::to_string(3 + i) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R " + pageEntries + " /Contents " +
                          std::to_string(3 + pages) + " 0 R /Resources << >> >>");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    const std::string content = "0 0 1 rg 500 20 20 20 re f";
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    const std::string path = dir.File(name);
    fzdoctest::WriteFile(path, fzdoctest::MakePdf(objects));
    return path;
}

// Saved in full, and checked by qpdf.
inline std::string Saved(const Doc& doc, const fzdoctest::TempDir& dir, const std::string& name)
{
    const std::string path = dir.File(name);
    EXPECT_EQ(0, FOLVANE_SaveDoc(doc.get(), path.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(path)) << name;
    return path;
}

// pdftotext's text of one page (1-based).
inline std::string PageText(const std::string& pdf, int page)
{
    const std::string n = std::to_string(page);
    return fzdoctest::Run({"pdftotext", "-f", n, "-l", n, pdf, "-"}).output;
}

// pdftotext's text of every page, in one run.
inline std::vector<std::string> PageTexts(const std::string& pdf)
{
    const std::string all = fzdoctest::Run({"pdftotext", pdf, "-"}).output;
    std::vector<std::string> pages;
    size_t from = 0;
    for (size_t at = all.find('\f'); at != std::string::npos; from = at + 1, at = all.find('\f', from))
        pages.push_back(all.substr(from, at - from));
    return pages;
}

inline int CountMatches(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// pdffonts' rows (after its two header lines) of the file's fonts.
inline std::vector<std::string> FontRows(const std::string& pdf)
{
    const std::string out = fzdoctest::Run({"pdffonts", pdf}).output;
    std::vector<std::string> rows;
    size_t from = 0;
    for (size_t at = out.find('\n'); at != std::string::npos; from = at + 1, at = out.find('\n', from)) {
        if (rows.size() < 2 || at > from)
            rows.push_back(out.substr(from, at - from));
    }
    return rows.size() > 2 ? std::vector<std::string>(rows.begin() + 2, rows.end()) : std::vector<std::string>();
}

// The fonts `saved` has beyond those of `source` (by pdffonts' name) are `count`, each an
// embedded subset with a ToUnicode map ("yes yes yes").
inline ::testing::AssertionResult AddedFontsAreEmbeddedSubsets(const std::string& source, const std::string& saved,
                                                               size_t count)
{
    std::vector<std::string> before;
    for (const std::string& row : FontRows(source))
        before.push_back(row.substr(0, row.find(' ')));
    std::vector<std::string> added;
    for (const std::string& row : FontRows(saved)) {
        if (std::find(before.begin(), before.end(), row.substr(0, row.find(' '))) == before.end())
            added.push_back(row);
    }
    if (added.size() != count)
        return ::testing::AssertionFailure() << added.size() << " fonts added, not " << count;
    const std::regex subset("^[A-Z]{6}\\+\\S+ .* yes +yes +yes +[0-9]+ +[0-9]+ *$");
    for (const std::string& row : added) {
        if (!std::regex_match(row, subset))
            return ::testing::AssertionFailure() << "not an embedded subset with a ToUnicode map: " << row;
    }
    return ::testing::AssertionSuccess();
}

} // namespace decotest
