// Times typing, one keystroke at a time, as a user types: 1,000 to 8,000 characters into the
// middle of a paragraph of a framed block (it wraps and grows), and the same into the middle of
// one line of 200,000 glyphs. Prints the seconds per count and the growth from one count to
// the next (linear cost doubles; the target is at most 2.3x per doubling).
//
//   folvane_typing_bench

#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchPdf.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "text/PdfTextCursor.h"
#include "resources/PdfFontService.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"

using namespace folvane;

namespace {

using Clock = std::chrono::steady_clock;

// Lines of `words` words each, set as TeX sets them: 1 Tf, a scaled Tm, kerns between words.
std::string Page(int lines, int words, float width)
{
    std::ostringstream content;
    content << "BT /F1 1 Tf ";
    for (int l = 0; l < lines; ++l) {
        content << "10 0 0 10 72 " << (760 - 12 * l) << " Tm [";
        for (int i = 0; i < words; ++i)
            content << "(word" << (i % 10) << ") -600 ";
        content << "] TJ ";
    }
    content << "ET";
    const std::string stream = content.str();
    return bench::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(static_cast<int>(width)) +
            " 800] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>",
    });
}

// Seconds to type `count` characters at the caret put a third into line 0 of the first
// paragraph of the page's first block; -1 when the page gives no such place.
double Type(const std::string& path, int count, int* lines)
{
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    if (!doc)
        return -1;
    doc->InitPageList();
    PdfPage* page = doc->LoadPage(0);
    if (!page || page->GetTextBlocks().empty())
        return -1;
    PdfTextBlock* block = page->GetTextBlocks().front();
    const PdfRect box = block->GetParagraph(0)->GetLine(0)->GetBBox();
    PdfTextCursor& cursor = page->GetTextCursor();
    block->SetFocusAtPos(cursor, PdfPoint{box.x0 + (box.x1 - box.x0) / 3, 0.5f * (box.y0 + box.y1)});
    const std::string words = "quick brown foxes jump over lazy dogs ";
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) {
        if (!block->AddChar(cursor, static_cast<uint32_t>(words[static_cast<size_t>(i) % words.size()])))
            return -1;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    *lines = block->GetParagraph(0)->GetLineCount();
    return seconds;
}

void Row(const char* label, const std::string& pdf, const std::string& dir)
{
    const std::string path = dir + "/page.pdf";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fwrite(pdf.data(), 1, pdf.size(), f);
    std::fclose(f);
    double last = 0;
    for (int count : {1000, 2000, 4000, 8000}) {
        int lines = 0;
        const double s = Type(path, count, &lines);
        if (s < 0) {
            std::printf("%-28s %6d  failed\n", label, count);
            break;
        }
        if (last > 0)
            std::printf("%-28s %6d %9.3f %6d  x%.2f\n", label, count, s, lines, s / last);
        else
            std::printf("%-28s %6d %9.3f %6d\n", label, count, s, lines);
        last = s;
    }
    unlink(path.c_str());
}

} // namespace

int main()
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    PdfFontService::Instance().Initialize({});
    char dir[] = "/tmp/folvane-typing-XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    std::printf("%-28s %6s %9s %6s  %s\n", "block", "chars", "seconds", "lines", "growth");
    // A paragraph of 12 lines of 8 words in a column of about 400 units.
    Row("paragraph, 12 lines", Page(12, 8, 612), dir);
    // One line of 40,000 words of 5 glyphs.
    Row("one line, 200,000 glyphs", Page(1, 40000, 14400), dir);
    rmdir(dir);
    return 0;
}
