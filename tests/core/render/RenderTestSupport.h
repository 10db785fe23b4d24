#pragma once

// Helpers of the renderer tests: a one-page document made from content text, rendered with the
// device's call trace recorded.

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "render/PdfObjectRenderer.h"
#include "render/PdfRenderClient.h"
#include "types/PdfBitmap.h"
#include "types/PdfIntRect.h"
#include "types/PdfMatrix.h"

namespace rendertest {

// A 200 x 200 page. Objects: 1 catalog, 2 pages, 3 the page, 4 its content, then `extra` from
// object 5 on.
struct PageSpec {
    std::string content;
    std::string resources = "<< >>";
    std::vector<std::string> extra;
    std::string catalogExtra;
    std::string pageExtra; // further entries of the page dictionary
};

inline std::string MakePagePdf(const PageSpec& spec)
{
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R " + spec.catalogExtra + " >>");
    objects.push_back("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources " +
                      spec.resources + " " + spec.pageExtra + " >>");
    objects.push_back("<< /Length " + std::to_string(spec.content.size()) + " >>\nstream\n" + spec.content +
                      "\nendstream");
    for (const std::string& e : spec.extra)
        objects.push_back(e);
    return fzdoctest::MakePdf(objects);
}

// A stream object's text: the dictionary entries (without << >>) and the data.
inline std::string Stream(const std::string& entries, const std::string& data)
{
    return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// The document of a page spec, its first page loaded (parsed).
class RenderDoc {
public:
    explicit RenderDoc(const PageSpec& spec) : m_bytes(MakePagePdf(spec))
    {
        m_doc.reset(folvane::PdfDocument::OpenMemory(m_bytes.data(), m_bytes.size()));
        if (m_doc) {
            m_doc->InitPageList();
            m_page = m_doc->LoadPage(0);
        }
    }
    explicit RenderDoc(const std::string& content, const std::string& resources = "<< >>",
                       const std::vector<std::string>& extra = {})
        : RenderDoc(PageSpec{content, resources, extra, "", ""})
    {
    }

    folvane::PdfDocument* Doc() const { return m_doc.get(); }
    const std::string& Bytes() const { return m_bytes; }
    folvane::PdfPage* Page() const { return m_page; }

    // The device calls of a page rendering at 72 dpi onto a 200 x 200 RGBA bitmap.
    std::vector<std::string> Render(const folvane::PdfIntRect& rect = folvane::PdfIntRect{0, 0, 200, 200},
                                    const int32_t* cancel = nullptr, folvane::PdfRenderClient* client = nullptr,
                                    int* result = nullptr)
    {
        std::vector<std::string> trace;
        folvane::PdfObjectRenderer renderer;
        renderer.SetTrace(&trace);
        EXPECT_TRUE(m_bitmap.Allocate(200, 200, 5));
        const int r = renderer.RenderPage(m_page, &m_bitmap, rect, true, folvane::PdfMatrix(), false, cancel, client);
        if (result)
            *result = r;
        return trace;
    }

    const folvane::PdfBitmap& Bitmap() const { return m_bitmap; }

    // The pixel's R, G, B of the latest rendering.
    std::vector<int> Pixel(int x, int y) const
    {
        const unsigned char* p = m_bitmap.GetRow(y) + 4 * x;
        return {p[0], p[1], p[2]};
    }

private:
    std::string m_bytes;
    std::unique_ptr<folvane::PdfDocument> m_doc;
    folvane::PdfPage* m_page = nullptr;
    folvane::PdfBitmap m_bitmap;
};


// The trace of a rendering: one line per device call, the call's name first.
class Trace {
public:
    explicit Trace(std::vector<std::string> lines) : m_lines(std::move(lines)) {}

    const std::vector<std::string>& Lines() const { return m_lines; }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const std::string& line : m_lines)
            names.push_back(NameOf(line));
        return names;
    }
    std::vector<std::string> Calls(const std::string& name) const
    {
        std::vector<std::string> calls;
        for (const std::string& line : m_lines)
            if (NameOf(line) == name)
                calls.push_back(line);
        return calls;
    }
    int Count(const std::string& name) const { return static_cast<int>(Calls(name).size()); }
    std::string Text() const
    {
        std::string text;
        for (const std::string& line : m_lines)
            text += line + "\n";
        return text;
    }

    static std::string NameOf(const std::string& line) { return line.substr(0, line.find(' ')); }

private:
    std::vector<std::string> m_lines;
};

// The value of "key=value" in a trace line (FzDrawDevice's format); empty when absent.
inline std::string Field(const std::string& line, const std::string& key)
{
    const std::string k = " " + key + "=";
    const size_t at = line.find(k);
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + k.size();
    return line.substr(start, line.find(' ', start) - start);
}

inline std::vector<float> Numbers(const std::string& list)
{
    std::vector<float> out;
    std::stringstream s(list);
    std::string item;
    while (std::getline(s, item, ','))
        out.push_back(std::stof(item));
    return out;
}

inline bool Near(const std::vector<float>& got, const std::vector<float>& want)
{
    if (got.size() != want.size())
        return false;
    for (size_t i = 0; i < got.size(); ++i)
        if (!(std::fabs(got[i] - want[i]) < 1e-3f))
            return false;
    return true;
}

// A painting call in the colour space (by the start of its name) with those components.
inline ::testing::AssertionResult HasColor(const std::string& line, const std::string& space,
                                           const std::vector<float>& color)
{
    if (Field(line, "cs").compare(0, space.size(), space) != 0 || !Near(Numbers(Field(line, "c")), color))
        return ::testing::AssertionFailure() << line;
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult HasAlpha(const std::string& line, float alpha)
{
    if (!Near(Numbers(Field(line, "a")), {alpha}))
        return ::testing::AssertionFailure() << line;
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult IsGroup(const std::string& line, bool isolated, bool knockout, int blend, float alpha)
{
    if (Field(line, "i") != (isolated ? "1" : "0") || Field(line, "k") != (knockout ? "1" : "0") ||
        Field(line, "bm") != std::to_string(blend) || !Near(Numbers(Field(line, "a")), {alpha}))
        return ::testing::AssertionFailure() << line;
    return ::testing::AssertionSuccess();
}

} // namespace rendertest
