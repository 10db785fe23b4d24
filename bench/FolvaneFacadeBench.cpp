// Renders every page of the given PDFs through the engine facade (LoadFile, RenderPageBitmap into
// RGBA, CloseDoc) and, in the same run, times `mutool draw` rendering the same files into RGBA
// (PAM to /dev/null) and into RGB (PPM to /dev/null). Prints the times per file and overall and
// the ratio of ours to mutool's RGBA run. Then joins corpus pages into a 500-page document with
// qpdf and reports the time from LoadFile to the first page's bitmap.
//
//   folvane_facade_bench [-r dpi] [-n pages] [-o out-prefix] [--no-mutool] [--no-big] file.pdf ...
//
// With -o every page the facade renders is also written as <prefix><file-index>-<page>.pam (RGBA),
// to compare with `mutool draw -c rgba -F pam` (writing is not timed).

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchProcess.h"
#include "FolvaneEngine.h"

namespace {

using bench::Clock;
using bench::Run;
using bench::SecondsSince;

struct FacadeRun {
    bool opened = false;
    int pages = 0;
    int failed = 0; // pages that gave no bitmap
    double seconds = 0;
};

// The bitmap as a PAM file of RGB_ALPHA rows.
void WritePam(const std::string& path, const BitmapHolder& bitmap)
{
    const int width = FOLVANE_GetBitmapWidth(bitmap.Get());
    const int height = FOLVANE_GetBitmapHeight(bitmap.Get());
    const int stride = FOLVANE_GetBitmapStride(bitmap.Get());
    const unsigned char* data = static_cast<const unsigned char*>(FOLVANE_GetBitmapData(bitmap.Get()));
    FILE* f = data ? std::fopen(path.c_str(), "wb") : nullptr;
    if (!f)
        return;
    std::fprintf(f, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", width, height);
    for (int y = 0; y < height; ++y)
        std::fwrite(data + static_cast<size_t>(y) * static_cast<size_t>(stride), 1, static_cast<size_t>(width) * 4, f);
    std::fclose(f);
}

FacadeRun RenderThroughFacade(const std::string& path, float scale, const std::string& outPrefix)
{
    FacadeRun run;
    Clock::duration skipped{};
    const Clock::time_point start = Clock::now();
    FolvaneEngine engine(true);
    if (engine.LoadFile(path.c_str(), "") == 0) {
        run.opened = true;
        run.pages = engine.GetPageCount();
        for (int i = 0; i < run.pages; ++i) {
            BitmapHolder bitmap = engine.RenderPageBitmap(i, FOLVANE_BITMAP_RGBA, scale, 0, nullptr, 0, nullptr);
            if (!bitmap) {
                ++run.failed;
            } else if (!outPrefix.empty()) {
                const Clock::time_point pause = Clock::now();
                WritePam(outPrefix + "-" + std::to_string(i + 1) + ".pam", bitmap);
                skipped += Clock::now() - pause;
            }
            // A page is done with once shown: the view closes pages it scrolled past.
            engine.ClosePage(i, false);
        }
        engine.CloseDoc();
    }
    run.seconds = SecondsSince(start) - std::chrono::duration<double>(skipped).count();
    return run;
}

// Seconds of one mutool run, or a negative value when it failed.
double TimeMutool(const std::string& path, const std::string& dpi, bool alpha)
{
    std::vector<std::string> argv = {"mutool", "draw", "-q", "-r", dpi};
    if (alpha)
        argv.insert(argv.end(), {"-c", "rgba", "-F", "pam"});
    else
        argv.insert(argv.end(), {"-c", "rgb", "-F", "pnm"});
    argv.insert(argv.end(), {"-o", "/dev/null", path});
    const Clock::time_point start = Clock::now();
    const bool ok = Run(argv);
    const double seconds = SecondsSince(start);
    return ok ? seconds : -1;
}


} // namespace

int main(int argc, char** argv)
{
    float dpi = 150;
    int bigPages = 500;
    bool withMutool = true;
    bool withBig = true;
    std::string outPrefix;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-r") && i + 1 < argc)
            dpi = static_cast<float>(std::atof(argv[++i]));
        else if (!std::strcmp(argv[i], "-n") && i + 1 < argc)
            bigPages = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "-o") && i + 1 < argc)
            outPrefix = argv[++i];
        else if (!std::strcmp(argv[i], "--no-mutool"))
            withMutool = false;
        else if (!std::strcmp(argv[i], "--no-big"))
            withBig = false;
        else
            files.push_back(argv[i]);
    }
    if (files.empty() || dpi <= 0 || bigPages <= 0) {
        std::fprintf(stderr, "usage: %s [-r dpi] [-n pages] [-o out-prefix] [--no-mutool] [--no-big] file.pdf ...\n", argv[0]);
        return 2;
    }
    char dpiText[32];
    std::snprintf(dpiText, sizeof dpiText, "%g", dpi);
    const float scale = dpi / 72.0f;

    std::printf("%-34s %6s %9s %11s %10s %7s\n", "file", "pages", "facade s", "mutool-rgba", "mutool-rgb",
                "ratio");
    double oursTotal = 0, rgbaTotal = 0, rgbTotal = 0;
    int pagesTotal = 0, failedTotal = 0;
    std::vector<int> counts;
    for (size_t fi = 0; fi < files.size(); ++fi) {
        const std::string& file = files[fi];
        const FacadeRun run =
            RenderThroughFacade(file, scale, outPrefix.empty() ? outPrefix : outPrefix + std::to_string(fi + 1));
        counts.push_back(run.opened ? run.pages : 0);
        const char* slash = std::strrchr(file.c_str(), '/');
        const char* name = slash ? slash + 1 : file.c_str();
        if (!run.opened) {
            std::printf("%-34s does not open (encrypted or damaged): skipped\n", name);
            continue;
        }
        const double rgba = withMutool ? TimeMutool(file, dpiText, true) : -1;
        const double rgb = withMutool ? TimeMutool(file, dpiText, false) : -1;
        std::printf("%-34s %6d %9.3f %11.3f %10.3f", name, run.pages, run.seconds, rgba, rgb);
        if (rgba > 0)
            std::printf(" %7.2f", run.seconds / rgba);
        if (run.failed)
            std::printf("  (%d pages gave no bitmap)", run.failed);
        std::printf("\n");
        oursTotal += run.seconds;
        pagesTotal += run.pages;
        failedTotal += run.failed;
        if (rgba > 0 && rgb > 0) {
            rgbaTotal += rgba;
            rgbTotal += rgb;
        }
    }
    std::printf("%-34s %6d %9.3f %11.3f %10.3f", "overall", pagesTotal, oursTotal, rgbaTotal, rgbTotal);
    if (rgbaTotal > 0)
        std::printf(" %7.2f  (vs rgb %.2f)", oursTotal / rgbaTotal, oursTotal / rgbTotal);
    std::printf("\n");
    if (failedTotal)
        std::printf("%d pages gave no bitmap\n", failedTotal);

    if (withBig) {
        char folder[] = "/tmp/facade-bench-XXXXXX";
        if (!mkdtemp(folder)) {
            std::fprintf(stderr, "no temporary folder\n");
            return 1;
        }
        const std::string big = bench::JoinPages(files, counts, bigPages, std::string(folder) + "/big.pdf");
        if (big.empty()) {
            std::printf("could not make a %d-page document with qpdf\n", bigPages);
        } else {
            const Clock::time_point start = Clock::now();
            FolvaneEngine engine(true);
            const int opened = engine.LoadFile(big.c_str(), "");
            const double loaded = SecondsSince(start);
            BitmapHolder first = engine.RenderPageBitmap(0, FOLVANE_BITMAP_RGBA, scale, 0, nullptr, 0, nullptr);
            const double shown = SecondsSince(start);
            std::printf("%d-page document: LoadFile %d in %.3f s (%d pages cached), first page bitmap %s at %.3f s\n",
                        bigPages, opened, loaded, engine.GetPageCount(), first ? "ready" : "MISSING", shown);
            engine.CloseDoc();
            unlink(big.c_str());
        }
        rmdir(folder);
    }
    return failedTotal ? 1 : 0;
}
