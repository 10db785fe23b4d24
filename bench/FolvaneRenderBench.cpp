// Renders every page of the given PDFs at a resolution, the way the document view does (load the
// page's objects, draw them and the annotations into an RGBA bitmap), and prints the time spent
// loading and drawing. Compare with `mutool draw -q -r <dpi> <file>` on the same files.
//
//   folvane_render_bench [-r dpi] [-n rounds] [-o out-prefix] file.pdf ...
//
// With -o every page of the last round is written as <prefix><file-index>-<page>.ppm.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "render/PdfObjectRenderer.h"
#include "types/PdfBitmap.h"
#include "types/PdfIntRect.h"
#include "types/PdfMatrix.h"

using namespace folvane;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Writes a binary PPM, which has three bytes per pixel and no alpha, so the fourth byte of every
// bitmap pixel is dropped. When the file cannot be opened it returns silently and the benchmark
// carries on.
void WritePpm(const std::string& path, const PdfBitmap& bitmap)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fprintf(f, "P6\n%d %d\n255\n", bitmap.GetWidth(), bitmap.GetHeight());
    // One tightly packed output row, reused for every line. The width is widened to size_t before
    // the multiplication so that the product is not computed in int.
    std::vector<unsigned char> row(static_cast<size_t>(bitmap.GetWidth()) * 3);
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        // Asking for each row's address avoids assuming that bitmap rows follow each other without
        // padding. Within a row, pixel 5 is copied from byte 20 to byte 15.
        const unsigned char* src = bitmap.GetRow(y);
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            std::memcpy(&row[static_cast<size_t>(x) * 3], src + static_cast<size_t>(x) * 4, 3);
        std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
}

} // namespace

int main(int argc, char** argv)
{
    float dpi = 150;
    int rounds = 1;
    std::string outPrefix;
    std::vector<std::string> files;
    // An option given last, without its value, fails the i + 1 test and ends up in the list of
    // files.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-r") && i + 1 < argc)
            dpi = static_cast<float>(std::atof(argv[++i]));
        else if (!std::strcmp(argv[i], "-n") && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "-o") && i + 1 < argc)
            outPrefix = argv[++i];
        else
            files.push_back(argv[i]);
    }
    // atof and atoi return 0 for text that is not a number, so a mistyped value is caught here
    // too.
    if (files.empty() || dpi <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: %s [-r dpi] [-n rounds] [-o out-prefix] file.pdf ...\n", argv[0]);
        return 2;
    }
    // PDF user space has 72 units to the inch by default, so 150 dpi gives a zoom of about 2.083.
    const float zoom = dpi / 72.0f;
    double loadTotal = 0, drawTotal = 0;
    int pagesTotal = 0;
    // The totals add up over the rounds and are not averaged: three rounds of a 10-page file
    // report 30 pages.
    for (int round = 0; round < rounds; ++round) {
        for (size_t fi = 0; fi < files.size(); ++fi) {
            const Clock::time_point open = Clock::now();
            // The document is opened anew in every round, so pages loaded in one round are not
            // reused from the same object in the next.
            std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(files[fi]));
            // One file that does not open ends the whole run, before the total line is printed.
            if (!doc) {
                std::fprintf(stderr, "%s: cannot open\n", files[fi].c_str());
                return 1;
            }
            doc->InitPageList();
            // Opening the file and building its page list count as loading, as does each LoadPage
            // below.
            double load = Seconds(open, Clock::now()), draw = 0;
            const int count = doc->GetPageCount();
            for (int p = 0; p < count; ++p) {
                const Clock::time_point t0 = Clock::now();
                PdfPage* page = doc->LoadPage(p);
                const Clock::time_point t1 = Clock::now();
                load += Seconds(t0, t1);
                // The time of a failed load has already been added, and the page still counts in
                // the printed number of pages.
                if (!page)
                    continue;
                const PdfSize size = page->GetPageSize();
                // Rounded up so that a fractional edge still gets a pixel: 595.28 units at 150 dpi
                // are 1240.17 pixels, giving a width of 1241.
                const int w = static_cast<int>(std::ceil(size.width * zoom));
                const int h = static_cast<int>(std::ceil(size.height * zoom));
                PdfBitmap bitmap;
                // Pages with an empty side, or whose bitmap cannot be allocated, are not drawn.
                // WritePpm relies on the format chosen here having four bytes per pixel.
                if (w > 0 && h > 0 && bitmap.Allocate(w, h, 5)) {
                    PdfMatrix view;
                    view.a = zoom;
                    view.d = zoom;
                    PdfObjectRenderer renderer;
                    renderer.RenderPage(page, &bitmap, folvane::PdfIntRect{0, 0, w, h}, true, view, false, nullptr, nullptr);
                    // Both parts of the name keep files apart: with the prefix "out", the first
                    // page of the second file becomes out1-1.ppm.
                    if (!outPrefix.empty() && round == rounds - 1)
                        WritePpm(outPrefix + std::to_string(fi) + "-" + std::to_string(p + 1) + ".ppm", bitmap);
                }
                            draw += Seconds(t1, Clock::now());
                // Unloading after each page keeps this loop from piling up loaded pages; the page
                // pointer must not be used after it.
                doc->UnloadPage(p, false);
            }
            std::printf("%s: %d pages, load %.3f s, draw %.3f s\n", files[fi].c_str(), count, load, draw);
            loadTotal += load;
            drawTotal += draw;
            pagesTotal += count;
        }
    }
    std::printf("total: %d pages, load %.3f s, draw %.3f s\n", pagesTotal, loadTotal, drawTotal);
    return 0;
}
