// Times the grouping of a page's text into blocks: every page of the given files loaded once,
// then its text segmented at each granularity (the blocks are thrown away), and two generated
// pages of 200,000 one-glyph text objects (one baseline, a grid of cells that do not join).
//
//   folvane_segment_bench [file.pdf ...]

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
#include "text/PdfTextBlock.h"
#include "text/PdfTextSegmenter.h"

using namespace folvane;

namespace {

using Clock = std::chrono::steady_clock;

// The values handed to Segment. The list also sets the size of the time array and the columns of
// the header, so a granularity is added here alone; 0 has to stay, as the blocks are counted on
// it.
constexpr int kModes[] = {0, 1, 2, 3, 4};

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// References go by position in the list, the first entry being object 1. The page of 8000 by 5000
// units has room for both generated layouts.
std::string PagePdf(const std::string& content)
{
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 8000 5000] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    };
    return bench::MakePdf(objects);
}

std::string Generated(bool grid)
{
    std::ostringstream content;
    content << "BT /F1 " << (grid ? 5 : 10) << " Tf ";
    for (int i = 0; i < 200000; ++i) {
        // The grid has 400 columns and 500 rows: object 401 goes to x 20, y 9, and the last to
        // 7980, 4491. At size 5 a glyph is far narrower than the step of 20. On the single line
        // the step is only 0.02, so the last of the 200,000 starts at 3999.98.
        if (grid)
            content << "1 0 0 1 " << (i % 400) * 20 << ' ' << (i / 400) * 9 << " Tm (x) Tj ";
        else
            content << "1 0 0 1 " << i * 0.02 << " 100 Tm (x) Tj ";
    }
    content << "ET";
    return PagePdf(content.str());
}

// Seconds per granularity summed over the pages; each page is segmented right after it loads,
// as the engine may let go of pages loaded earlier.
bool TimeFile(const std::string& path, const std::string& label)
{
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    if (!doc) {
        std::printf("%-28s cannot open\n", label.c_str());
        return false;
    }
    doc->InitPageList();
    double load = 0;
    double modes[sizeof kModes / sizeof kModes[0]] = {};
    size_t pages = 0;
    size_t blocks = 0;
    for (int i = 0; i < doc->GetPageCount(); ++i) {
        const Clock::time_point loadStart = Clock::now();
        PdfPage* page = doc->LoadPage(i);
        load += Seconds(loadStart, Clock::now());
        // A page that doesn't load adds to the load time but not to the page count.
        if (!page)
            continue;
        ++pages;
        for (size_t m = 0; m < sizeof kModes / sizeof kModes[0]; ++m) {
            const Clock::time_point start = Clock::now();
            // A new segmenter for each granularity, made inside the timed part, so its setup
            // counts and nothing carries over from the one before.
            PdfTextSegmenter segmenter(page);
            std::vector<PdfTextBlock*> result = segmenter.Segment(kModes[m]);
            // Counted at one granularity only; otherwise the same text would enter the total once
            // per mode.
            if (kModes[m] == 0)
                blocks += result.size();
            // The blocks returned belong to the caller. Freeing them falls within the timed part
            // too.
            for (PdfTextBlock* block : result)
                delete block;
            modes[m] += Seconds(start, Clock::now());
        }
    }
    std::printf("%-28s %5zu %8.3f", label.c_str(), pages, load);
    for (double seconds : modes)
        std::printf(" %8.3f", seconds);
    std::printf(" %7zu\n", blocks);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::printf("%-28s %5s %8s", "file", "pages", "load s");
    // Nine characters for a one-digit mode, the width of the time columns TimeFile prints.
    for (int mode : kModes)
        std::printf("   mode %d", mode);
    std::printf(" %7s\n", "blocks");
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        const size_t slash = path.rfind('/');
        // The result isn't needed: a file that doesn't open has had its line printed, and the next
        // one follows.
        TimeFile(path, slash == std::string::npos ? path : path.substr(slash + 1));
    }
    // An array and not a pointer to the literal, because mkdtemp writes the chosen name over the
    // X's.
    char dir[] = "/tmp/folvane-segment-XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    for (bool grid : {false, true}) {
        const std::string path = std::string(dir) + (grid ? "/grid.pdf" : "/baseline.pdf");
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return 1;
        const std::string pdf = Generated(grid);
        std::fwrite(pdf.data(), 1, pdf.size(), f);
        // Closing writes out what is still buffered; TimeFile opens the file by its path and needs
        // all of it.
        std::fclose(f);
        TimeFile(path, grid ? "200,000 objects, grid" : "200,000 objects, one line");
        // The folder has to be empty for the rmdir at the end to work.
        unlink(path.c_str());
    }
    rmdir(dir);
    return 0;
}
