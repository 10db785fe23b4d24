// Times reading the text of every page of the given files through the page-text interface, as a
// find through the document does (FOLVANE_CreatePageText page by page), beside `mutool draw -F
// txt` on the same files; then the same over pages drawn first, as a find over the pages the
// view shows. Best of the rounds, interleaved. It prints the seconds per file, the glyphs read
// and how many edit models and fonts reading built. Our reading runs in this process; mutool's
// figure is a whole process, so its start (`mutool -v`, best of the rounds) is printed too and
// taken off in the net ratio. Totals count the files that have text.
//
//   folvane_text_bench [-k rounds] file.pdf ...

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchProcess.h"
#include "api/FolvaneBitmapApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvanePageApi.h"
#include "api/FolvanePageTextApi.h"
#include "fz/FzFont.h"
#include "page/PdfPage.h"

namespace {

struct Reading {
    bool opened = false;
    double seconds = 0;
    long glyphs = 0;
    uint64_t editModels = 0;
    uint64_t fonts = 0;
};

long ReadAllText(folvane_document doc, int pages)
{
    long glyphs = 0;
    for (int i = 0; i < pages; ++i) {
        folvane_page_text text = FOLVANE_CreatePageText(doc, i);
        for (int l = 0, n = FOLVANE_GetPageTextLineCount(text); l < n; ++l)
            glyphs += FOLVANE_GetPageTextLineGlyphCount(text, l);
        FOLVANE_DestroyPageText(text);
    }
    return glyphs;
}

// Open, read every page's text, close; with `drawn` each page is drawn first (not timed), as the
// view draws the pages a find then reads.
Reading ReadFile(const std::string& path, bool drawn)
{
    Reading r;
    const bench::Clock::time_point start = bench::Clock::now();
    folvane_document doc = FOLVANE_LoadFile(path.c_str(), nullptr, nullptr);
    if (!doc)
        return r;
    r.opened = true;
    const int pages = FOLVANE_GetPageCount(doc);
    double drawing = 0;
    const uint64_t models = folvane::PdfPage::GetEditModelBuildCount();
    uint64_t fonts = folvane::FzFont::GetLoadCount();
    if (drawn) {
        for (int i = 0; i < pages; ++i) {
            const bench::Clock::time_point before = bench::Clock::now();
            FOLVANE_DestroyBitmap(FOLVANE_RenderPageBitmap(doc, i, FOLVANE_BITMAP_RGBA, 0.25f,
                                                           FOLVANE_PAGE_ROTATE_NONE, nullptr, 0, nullptr));
            drawing += bench::SecondsSince(before);
            // Read right after drawing: the view keeps only a few drawn pages.
            fonts = folvane::FzFont::GetLoadCount();
            folvane_page_text text = FOLVANE_CreatePageText(doc, i);
            for (int l = 0, n = FOLVANE_GetPageTextLineCount(text); l < n; ++l)
                r.glyphs += FOLVANE_GetPageTextLineGlyphCount(text, l);
            FOLVANE_DestroyPageText(text);
            r.fonts += folvane::FzFont::GetLoadCount() - fonts;
        }
    } else {
        r.glyphs = ReadAllText(doc, pages);
        r.fonts = folvane::FzFont::GetLoadCount() - fonts;
    }
    r.editModels = folvane::PdfPage::GetEditModelBuildCount() - models;
    FOLVANE_CloseDoc(doc);
    r.seconds = bench::SecondsSince(start) - drawing;
    return r;
}

double Timed(const std::vector<std::string>& argv)
{
    const bench::Clock::time_point start = bench::Clock::now();
    if (!bench::Run(argv))
        return -1;
    return bench::SecondsSince(start);
}

double MutoolText(const std::string& path)
{
    return Timed({"mutool", "draw", "-q", "-F", "txt", "-o", "/dev/null", path});
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 3;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-k") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            files.push_back(argv[i]);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: folvane_text_bench [-k rounds] file.pdf ...\n");
        return 2;
    }
    double start = -1;
    for (int k = 0; k < rounds; ++k) {
        const double t = Timed({"mutool", "-v"});
        if (t >= 0 && (start < 0 || t < start))
            start = t;
    }
    std::printf("mutool start %.4f s\n", std::max(0.0, start));
    std::printf("%-32s %9s %9s %9s %6s %9s %6s %7s %6s\n", "file", "ours s", "mutool s", "drawn s", "ratio",
                "glyphs", "models", "dmodels", "fonts");
    double ours = 0, mutool = 0, drawnTotal = 0;
    int withText = 0;
    uint64_t models = 0, drawnModels = 0;
    for (const std::string& path : files) {
        const std::string name = path.substr(path.find_last_of('/') + 1);
        Reading best, bestDrawn;
        double bestMutool = -1;
        for (int k = 0; k < rounds; ++k) {
            const Reading r = ReadFile(path, false);
            const double m = MutoolText(path);
            const Reading d = ReadFile(path, true);
            if (!r.opened)
                break;
            if (k == 0 || r.seconds < best.seconds)
                best = r;
            if (k == 0 || d.seconds < bestDrawn.seconds)
                bestDrawn = d;
            if (m >= 0 && (bestMutool < 0 || m < bestMutool))
                bestMutool = m;
        }
        if (!best.opened || bestMutool < 0) {
            std::printf("%-32s not read\n", name.c_str());
            continue;
        }
        std::printf("%-32s %9.4f %9.4f %9.4f %6.2f %9ld %6llu %7llu %6llu\n", name.c_str(), best.seconds, bestMutool,
                    bestDrawn.seconds, best.seconds / bestMutool, best.glyphs,
                    static_cast<unsigned long long>(best.editModels),
                    static_cast<unsigned long long>(bestDrawn.editModels),
                    static_cast<unsigned long long>(best.fonts));
        if (best.glyphs == 0)
            continue;
        ++withText;
        ours += best.seconds;
        mutool += bestMutool;
        drawnTotal += bestDrawn.seconds;
        models += best.editModels;
        drawnModels += bestDrawn.editModels;
    }
    std::printf("%-32s %9.4f %9.4f %9.4f %6.2f %9s %6llu %7llu\n", "total (files with text)", ours, mutool,
                drawnTotal, mutool > 0 ? ours / mutool : 0.0, "", static_cast<unsigned long long>(models),
                static_cast<unsigned long long>(drawnModels));
    const double net = mutool - withText * std::max(0.0, start);
    if (net > 0)
        std::printf("ours / mutool without its %d starts: %.2f\n", withText, ours / net);
    return 0;
}
