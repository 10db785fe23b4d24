// Pages through a long document the way the document view does (RenderPageBitmap page after page,
// no page ever closed), or with --find the way a find does (the text of every page), and prints
// the peak resident memory after the first screens and at the end, with the total time, what
// the heap holds in use and free at the end, and the peak of MuPDF's own loop over the same file
// in a process of its own. The document is made at run time: the pages of the given PDFs,
// repeated, joined with qpdf into one file of -n pages (5,000 unless told) in a temporary folder.
//
//   folvane_paging_memory_bench [-r dpi] [-n pages] [-s screen-pages] [--find] [--no-mupdf] file.pdf ...
//
// Files that do not open without a password are left out of the document.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <malloc.h>

#include "BenchProcess.h"
#include "FolvaneEngine.h"
#include "mupdf/BenchMupdfLoop.h"

namespace {

using bench::Clock;
using bench::Run;
using bench::SecondsSince;

// Peak resident set in MB: VmHWM, else getrusage's maximum.
double PeakRssMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Heap bytes in use and held free by the allocator, in MB.
void HeapMb(double* used, double* held)
{
    const struct mallinfo2 info = mallinfo2();
    *used = static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
    *held = static_cast<double>(info.fordblks) / (1024.0 * 1024.0);
}

// The peak of MuPDF's own loop over the file, in a process of its own (this program started
// with --mupdf-loop); negative when it did not run.
double MupdfLoopPeakMb(const std::string& path, float scale, const std::string& out)
{
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return -1;
    char scaleText[32];
    std::snprintf(scaleText, sizeof scaleText, "%g", static_cast<double>(scale));
    if (bench::RunForCode({self, "--mupdf-loop", path, scaleText, out}) != 0)
        return -1;
    std::ifstream in(out);
    double peak = -1;
    in >> peak;
    std::remove(out.c_str());
    return peak;
}

// The page count of a file the engine opens without a password, else 0.
int PageCountOf(const std::string& path)
{
    FolvaneEngine engine(false);
    const int count = engine.LoadFile(path.c_str(), "") == 0 ? engine.GetPageCount() : 0;
    engine.CloseDoc();
    return count;
}


} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && !std::strcmp(argv[1], "--mupdf-loop")) {
        int drawn = 0;
        int failed = 0;
        if (bench::MupdfDrawAllPages(argv[2], std::atof(argv[3]), &drawn, &failed) < 0)
            return 1;
        std::ofstream(argv[4]) << PeakRssMb() << "\n";
        return 0;
    }
    float dpi = 96;
    int pages = 5000;
    int screenPages = 30;
    bool find = false;
    bool mupdf = true;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-r") && i + 1 < argc)
            dpi = static_cast<float>(std::atof(argv[++i]));
        else if (!std::strcmp(argv[i], "-n") && i + 1 < argc)
            pages = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "-s") && i + 1 < argc)
            screenPages = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--find"))
            find = true;
        else if (!std::strcmp(argv[i], "--no-mupdf"))
            mupdf = false;
        else
            files.push_back(argv[i]);
    }
    if (files.empty() || dpi <= 0 || pages <= 0 || screenPages <= 0) {
        std::fprintf(stderr, "usage: %s [-r dpi] [-n pages] [-s screen-pages] [--find] [--no-mupdf] file.pdf ...\n", argv[0]);
        return 2;
    }
    const float scale = dpi / 72.0f;

    std::vector<int> counts;
    for (const std::string& file : files)
        counts.push_back(PageCountOf(file));
    char folder[] = "/tmp/paging-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const std::string path = bench::JoinPages(files, counts, pages, std::string(folder) + "/paging.pdf");
    if (path.empty()) {
        std::fprintf(stderr, "could not make a %d-page document with qpdf\n", pages);
        rmdir(folder);
        return 1;
    }
    const double before = PeakRssMb();

    const Clock::time_point start = Clock::now();
    FolvaneEngine engine(true);
    int failed = 0;
    int drawn = 0;
    int withText = 0;
    double early = 0;
    double earlyUsed = 0;
    double earlyHeld = 0;
    if (engine.LoadFile(path.c_str(), "") == 0) {
        const int count = engine.GetPageCount();
        for (int i = 0; i < count; ++i) {
            bool done = true;
            if (find) {
                // A page without text is no failure.
                withText += engine.GetPageText(i).empty() ? 0 : 1;
            } else {
                BitmapHolder bitmap = engine.RenderPageBitmap(i, FOLVANE_BITMAP_BGRA, scale, 0, nullptr, 0, nullptr);
                done = static_cast<bool>(bitmap);
            }
            if (done)
                ++drawn;
            else
                ++failed;
            if (i + 1 == std::min(screenPages, count)) {
                early = PeakRssMb();
                HeapMb(&earlyUsed, &earlyHeld);
            }
        }
        const double seconds = SecondsSince(start);
        int loaded = 0;
        for (int i = 0; i < count; ++i)
            loaded += engine.IsPageLoaded(i) ? 1 : 0;
        const double end = PeakRssMb();
        if (find)
            std::printf("%d pages read for a find, %d with text, %.3f s\n", count, withText, seconds);
        else
            std::printf("%d pages at %g dpi: %d drawn, %d without bitmap, %.3f s\n", count, dpi, drawn, failed, seconds);
        std::printf("peak RSS: %.1f MB before opening, %.1f MB after the first %d pages, %.1f MB at the end "
                    "(+%.1f MB after the first screens)\n",
                    before, early, std::min(screenPages, count), end, end - early);
        std::printf("pages still loaded at the end: %d\n", loaded);
        double used = 0;
        double held = 0;
        HeapMb(&used, &held);
        std::printf("heap after the first screens: %.1f MB in use, %.1f MB free in the allocator; at the end: "
                    "%.1f MB in use, %.1f MB free\n",
                    earlyUsed, earlyHeld, used, held);
        engine.CloseDoc();
        if (mupdf && !find) {
            const double theirs = MupdfLoopPeakMb(path, scale, std::string(folder) + "/peak.txt");
            if (theirs > 0)
                std::printf("MuPDF's own loop: peak RSS %.1f MB; ours %.2fx\n", theirs, end / theirs);
        }
    } else {
        std::fprintf(stderr, "the engine does not open %s\n", path.c_str());
        failed = 1;
    }
    unlink(path.c_str());
    rmdir(folder);
    return failed ? 1 : 0;
}
