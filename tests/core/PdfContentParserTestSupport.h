#pragma once

// Pages made from content text, parsed into objects, and what the objects write. The helpers
// that call the library (AddPage, AddPageWithContents, PageObject, PageContent, SaveDocument)
// are defined in fz/PdfContentParserTestSupport.cpp.

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "TestLibDoc.h"
#include "fz/FzObject.h"
#include "fz/FzPage.h"
#include "content/PdfContentFormat.h"
#include "page/PdfPage.h"
#include "content/PdfPageObject.h"
#include "content/PdfStreamContentParser.h"

namespace parsertest {

// A page of the document whose content stream holds `content` and whose Resources are
// `resources` (PDF syntax); empty on failure.
folvane::FzObject AddPage(const TestLibDoc& t, const std::string& content, const char* resources = "<< >>");
// A new last page of the document with the media box, no Resources and `contents` (a stream or
// an array of streams) as its Contents; empty on failure.
folvane::FzObject AddPageWithContents(const TestLibDoc& t, const folvane::PdfRect& mediaBox,
                                      const folvane::FzObject& contents);
// The page at `index` (0-based) of the document's page tree, kept; empty when there is none.
folvane::FzObject PageObject(const TestLibDoc& t, int index);
// The page's content as the library reads it: its stream decoded, or its array's streams
// decoded and joined; empty on failure.
std::string PageContent(const TestLibDoc& t, const folvane::FzObject& page);

// A page record and its holder, parsed once.
struct ParsedPage {
    ParsedPage(const folvane::FzObject& pageObj, uint32_t flags = 0)
        : fz(pageObj), page(nullptr, &fz)
    {
        folvane::PdfStreamContentParser parser(&page, flags);
        ok = parser.Run(nullptr);
    }
    folvane::FzPage fz;
    folvane::PdfPage page;
    bool ok = false;
};

inline std::string Written(const folvane::PdfPageObject& object)
{
    std::ostringstream out;
    folvane::PdfContentFormat::PrepareStream(out);
    object.WriteContent(out);
    return out.str();
}

// Every object's kind and written text, one per line: what a second parse must reproduce.
inline std::string Signature(const folvane::PdfPageObjectHolder& holder)
{
    std::string s;
    for (int i = 0; i < holder.GetObjectCount(); ++i) {
        const folvane::PdfPageObject* o = holder.GetObject(i);
        s += std::to_string(o->GetType()) + ":" + Written(*o);
    }
    return s;
}

// A full save of the library document.
bool SaveDocument(const TestLibDoc& t, const std::string& path);

// Grey pixels of one page (1-based) as poppler draws it at 40 dpi; empty when it fails.
inline std::vector<unsigned char> RenderGray(const std::string& pdf, int pageNumber, const std::string& stem, int* w,
                                             int* h)
{
    const std::string page = std::to_string(pageNumber);
    if (fzdoctest::Run({"pdftoppm", "-q", "-r", "40", "-gray", "-f", page, "-l", page, "-singlefile", pdf, stem}).status != 0)
        return {};
    std::ifstream in(stem + ".pgm", std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> *w >> *h >> maxval;
    in.get();
    if (magic != "P5" || *w <= 0 || *h <= 0)
        return {};
    std::vector<unsigned char> pixels(static_cast<size_t>(*w) * static_cast<size_t>(*h));
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    return in ? pixels : std::vector<unsigned char>();
}

// Fraction (per mille) of grey pixels that differ by more than a small tolerance, and their
// number; -1 when either page cannot be rendered or the sizes differ.
inline long DifferingPerMille(const std::string& refPdf, int refPage, const std::string& outPdf, int outPage,
                              const std::string& stem, size_t* inked, size_t* differingPixels = nullptr)
{
    int w0 = 0, h0 = 0, w1 = 0, h1 = 0;
    const auto ref = RenderGray(refPdf, refPage, stem + ".ref", &w0, &h0);
    const auto out = RenderGray(outPdf, outPage, stem + ".out", &w1, &h1);
    if (ref.empty() || out.empty() || w0 != w1 || h0 != h1)
        return -1;
    size_t differing = 0;
    *inked = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
        if (std::abs(int(ref[i]) - int(out[i])) > 48)
            ++differing;
        if (ref[i] < 200)
            ++*inked;
    }
    if (differingPixels)
        *differingPixels = differing;
    return static_cast<long>(differing * 1000 / ref.size());
}

} // namespace parsertest
