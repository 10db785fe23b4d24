// Times the document view's render path on whole documents, one process per file, beside
// `mutool draw -r dpi FILE` (no output) and `pdftoppm -r dpi FILE` (PPM files into a temporary
// folder) on the same files. Our process opens the file with a thread-safe FolvaneEngine, as the
// document tab does, draws every page with CPageRenderThread::RenderPage (the engine's BGRA
// bitmap turned into the view's premultiplied QImage), never closes a page (the engine keeps
// the few drawn last, as for the view) and closes the document. Every time is of the whole
// process, start and exit included, the best of -k runs (3 unless told). Then joins the files'
// pages into a 500-page document with qpdf, times the three programs on it the same way, and
// reports the time from LoadFile to its first page's image.
//
// Beside the per-process table: the same files drawn in this one process, interleaved, through
// the view's path and through MuPDF's own loop into white BGRA pixmaps of the same size (the
// ratio without any process start), and the first page of a joined 5,000-page document (-N),
// open to image in a process of its own, against `mutool draw -r dpi FILE 1`.
//
//   folvane_facade_bench [-r dpi] [-k runs] [-n pages] [-N pages] [-o out-prefix] [--no-others]
//                        [--no-big] [--no-direct] [--no-first] file.pdf ...
//
// A row "start (no file)" gives what each process costs before it draws: its start and exit with
// a file that is not there. (`--render FILE` is the timed process itself.) Files with pages the
// engine draws through MuPDF's own interpreter (their content refused by its parser) are found
// first and named; each table ends with its total and the median of the files' ratios over every
// file and over the files without such pages, as one of them can decide a total.
//
// With -o every page is also written as <prefix><file-index>-<page>.pam (RGBA, from the view's
// image), in one more run of our process that is not timed, to compare with
// `mutool draw -c rgba -F pam`.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QImage>

#include "BenchProcess.h"
#include "CPageRenderThread.h"
#include "mupdf/BenchMupdfLoop.h"
#include "FolvaneEngine.h"

namespace {

using bench::Clock;
using bench::Run;
using bench::SecondsSince;

// Exit codes of the render process.
constexpr int kAllDrawn = 0;
constexpr int kSomeFailed = 1;
constexpr int kNotOpened = 3;
// For BestOf: a run counts whatever its exit code.
constexpr int kAnyExit = -2;

// The view's image as a PAM file of RGB_ALPHA rows (not premultiplied).
bool WritePam(const std::string& path, const QImage& image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", rgba.width(),
                 rgba.height());
    for (int y = 0; y < rgba.height(); ++y)
        std::fwrite(rgba.constScanLine(y), 1, static_cast<size_t>(rgba.width()) * 4, f);
    return std::fclose(f) == 0;
}

// The render process: every page of one file through the view's path.
int RenderFile(const std::string& path, double scale, const std::string& outPrefix)
{
    FolvaneEngine engine(true);
    if (engine.LoadFile(path.c_str(), "") != 0)
        return kNotOpened;
    int failed = 0;
    const int pages = engine.GetPageCount();
    for (int i = 0; i < pages; ++i) {
        const QImage image = CPageRenderThread::RenderPage(&engine, i, scale, nullptr);
        if (image.isNull())
            ++failed;
        else if (!outPrefix.empty() && !WritePam(outPrefix + "-" + std::to_string(i + 1) + ".pam", image))
            ++failed;
    }
    engine.CloseDoc();
    return failed ? kSomeFailed : kAllDrawn;
}

// The first page as the view shows it on opening: LoadFile (the first pages' sizes), the
// first page's image, then the document closed.
int RenderFirstPage(const std::string& path, double scale)
{
    FolvaneEngine engine(true);
    if (engine.LoadFile(path.c_str(), "") != 0)
        return kNotOpened;
    const QImage image = CPageRenderThread::RenderPage(&engine, 0, scale, nullptr);
    engine.CloseDoc();
    return image.isNull() ? kSomeFailed : kAllDrawn;
}

// Every page of one file through the view's path in this process, in seconds (negative when it
// does not open); *failed counts the pages that gave no image.
double TimeViewPath(const std::string& path, double scale, int* failed)
{
    *failed = 0;
    const Clock::time_point start = Clock::now();
    FolvaneEngine engine(true);
    if (engine.LoadFile(path.c_str(), "") != 0)
        return -1;
    const int pages = engine.GetPageCount();
    for (int i = 0; i < pages; ++i)
        if (CPageRenderThread::RenderPage(&engine, i, scale, nullptr).isNull())
            ++*failed;
    engine.CloseDoc();
    return SecondsSince(start);
}

std::string SelfPath()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::string();
    buffer[n] = '\0';
    return buffer;
}

// Removes the files of a folder that holds no folders.
void EmptyFolder(const std::string& folder)
{
    Run({"find", folder, "-mindepth", "1", "-maxdepth", "1", "-type", "f", "-delete"});
}

// Best seconds of `runs` runs of argv, or a negative value when a run did not start or gave an
// exit code other than 0 or `alsoFine` (kAnyExit: any code). `after` runs after each run,
// untimed. *code is the last run's exit code.
template <typename After>
double BestOf(int runs, const std::vector<std::string>& argv, After&& after, int alsoFine = 0, int* code = nullptr)
{
    double best = -1;
    for (int r = 0; r < runs; ++r) {
        const Clock::time_point start = Clock::now();
        const int exit = bench::RunForCode(argv);
        const double seconds = SecondsSince(start);
        after();
        if (code)
            *code = exit;
        if (exit < 0 || (exit != 0 && exit != alsoFine && alsoFine != kAnyExit))
            return -1;
        if (best < 0 || seconds < best)
            best = seconds;
    }
    return best;
}

double BestOf(int runs, const std::vector<std::string>& argv)
{
    return BestOf(runs, argv, [] {});
}

void PrintRatio(double ours, double other)
{
    if (ours > 0 && other > 0)
        std::printf(" %7.2f", ours / other);
    else
        std::printf(" %7s", "-");
}

// Pages of a file that the engine draws through MuPDF's own interpreter, its content refused
// by the engine's parser: drawn once each, small, and found not loaded after.
int FallbackPages(const std::string& path)
{
    int32_t status = 1;
    folvane_document doc = FOLVANE_LoadFile(path.c_str(), "", &status);
    if (!doc)
        return 0;
    int fallback = 0;
    const int32_t pages = FOLVANE_GetPageCount(doc);
    for (int32_t i = 0; i < pages; ++i) {
        folvane_bitmap bitmap =
            FOLVANE_RenderPageBitmap(doc, i, FOLVANE_BITMAP_RGBA, 0.05f, FOLVANE_PAGE_ROTATE_NONE, nullptr, 0, nullptr);
        if (bitmap && !FOLVANE_IsPageLoaded(doc, i))
            ++fallback;
        FOLVANE_DestroyBitmap(bitmap);
    }
    FOLVANE_CloseDoc(doc);
    return fallback;
}

// One file's times on either side, for the totals and medians.
struct Pair {
    std::string name;
    double ours = -1;
    double other = -1;
    bool fallback = false;
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The total ratio and the median of the files' ratios, over every file and over the files
// without a page drawn through the fallback, which are named: one such file can decide a total.
void PrintSummary(const char* what, const std::vector<Pair>& pairs)
{
    for (int pass = 0; pass < 2; ++pass) {
        double ours = 0, other = 0;
        std::vector<double> ratios;
        std::string left;
        for (const Pair& p : pairs) {
            if (p.ours <= 0 || p.other <= 0)
                continue;
            if (pass == 1 && p.fallback) {
                left += (left.empty() ? "" : ", ") + p.name;
                continue;
            }
            ours += p.ours;
            other += p.other;
            ratios.push_back(p.ours / p.other);
        }
        if (pass == 1 && left.empty())
            break;
        std::printf("%s, %s: %zu files, total %.3f s / %.3f s = %.2f, median of the files' ratios %.2f\n", what,
                    pass == 0 ? "every file" : ("without the files drawn through the fallback (" + left + ")").c_str(),
                    ratios.size(), ours, other, other > 0 ? ours / other : 0.0, Median(ratios));
    }
}

// One row: the best whole-process seconds of each program on one file.
struct Row {
    double ours = -1;
    int oursCode = kAllDrawn;
    double mutool = -1;
    double poppler = -1;
};

// pdftoppm writes its pages into `pages`, emptied after each run.
Row TimeFile(const std::string& self, const std::string& file, const char* dpi, int runs, bool withOthers,
             const std::string& pages)
{
    Row row;
    // Pages that gave no image are reported, and the time still counts.
    row.ours = BestOf(runs, {self, "-r", dpi, "--render", file}, [] {}, kSomeFailed, &row.oursCode);
    if (withOthers) {
        row.mutool = BestOf(runs, {"mutool", "draw", "-q", "-r", dpi, file});
        row.poppler = BestOf(runs, {"pdftoppm", "-r", dpi, file, pages + "/page"}, [&] { EmptyFolder(pages); });
    }
    return row;
}

// Seconds in a column of that width, or "-" for a time not taken.
void PrintSeconds(int width, double seconds)
{
    if (seconds > 0)
        std::printf(" %*.3f", width, seconds);
    else
        std::printf(" %*s", width, "-");
}

void PrintRow(const char* name, int pages, const Row& row)
{
    std::printf("%-34s %6d", name, pages);
    PrintSeconds(8, row.ours);
    PrintSeconds(8, row.mutool);
    PrintSeconds(9, row.poppler);
    PrintRatio(row.ours, row.mutool);
    PrintRatio(row.ours, row.poppler);
    if (row.oursCode != kAllDrawn)
        std::printf(row.ours < 0 ? "  (our process failed)" : "  (some pages gave no image)");
    std::printf("\n");
}

// The files drawn in this process by the view's path and by MuPDF's own loop, in turns, the best
// of `runs` of each per file; files either side does not open are left out of the sums.
void PrintInProcessRatio(const std::vector<std::string>& files, const std::vector<int>& counts,
                         const std::vector<int>& fallbacks, double scale, int runs)
{
    std::vector<Pair> pairs;
    std::printf("\nin one process, view path against MuPDF's own loop (fz_run_page into BGRA pixmaps):\n");
    std::printf("%-34s %6s %8s %8s %7s\n", "file", "pages", "ours s", "mupdf s", "/mupdf");
    double oursTotal = 0, mupdfTotal = 0;
    int pagesTotal = 0;
    std::vector<double> ratios;
    for (size_t fi = 0; fi < files.size(); ++fi) {
        if (fi >= counts.size() || counts[fi] <= 0)
            continue;
        const char* slash = std::strrchr(files[fi].c_str(), '/');
        const char* name = slash ? slash + 1 : files[fi].c_str();
        double ours = -1, mupdf = -1;
        int oursFailed = 0, mupdfFailed = 0, mupdfPages = 0;
        for (int r = 0; r < runs; ++r) {
            const double a = TimeViewPath(files[fi], scale, &oursFailed);
            const double b = bench::MupdfDrawAllPages(files[fi], scale, &mupdfPages, &mupdfFailed);
            if (a > 0 && (ours < 0 || a < ours))
                ours = a;
            if (b > 0 && (mupdf < 0 || b < mupdf))
                mupdf = b;
        }
        std::printf("%-34s %6d", name, counts[fi]);
        PrintSeconds(8, ours);
        PrintSeconds(8, mupdf);
        PrintRatio(ours, mupdf);
        if (oursFailed || mupdfFailed)
            std::printf("  (pages without image: ours %d, mupdf %d)", oursFailed, mupdfFailed);
        const int fallback = fi < fallbacks.size() ? fallbacks[fi] : 0;
        if (fallback)
            std::printf("  (%d pages through the fallback)", fallback);
        std::printf("\n");
        pairs.push_back(Pair{name, ours, mupdf, fallback > 0});
        if (ours > 0 && mupdf > 0) {
            oursTotal += ours;
            mupdfTotal += mupdf;
            pagesTotal += counts[fi];
            ratios.push_back(ours / mupdf);
        }
    }
    std::printf("%-34s %6d", "overall in one process", pagesTotal);
    PrintSeconds(8, oursTotal);
    PrintSeconds(8, mupdfTotal);
    PrintRatio(oursTotal, mupdfTotal);
    std::printf("\n");
    // One file that either side finds hard (a content it refuses, say) can outweigh the rest.
    if (!ratios.empty())
        std::printf("%-34s %6zu %8s %8s %7.2f\n", "median of the files' ratios", ratios.size(), "", "", Median(ratios));
    PrintSummary("in one process against MuPDF's loop", pairs);
}

// The best of several timed runs; a run that failed voids it.
struct Best {
    double seconds = -1;
    bool failed = false;
    void Take(double run)
    {
        if (run < 0)
            failed = true;
        else if (seconds < 0 || run < seconds)
            seconds = run;
    }
    double Value() const { return failed ? -1 : seconds; }
};

// Open to first image of a joined document of `pages` pages, each program in a process of its
// own, the best of `runs`; mutool draws page 1 only. The programs run in turns, and beside each
// run its start and exit with a file that is not there, so that the row tells what the start
// costs from what the page costs. Returns false when our process failed.
bool PrintFirstPage(const std::string& self, const std::vector<std::string>& files, const std::vector<int>& counts,
                    int pages, const char* dpi, int runs, bool withOthers, const std::string& tmp)
{
    const std::string joined = bench::JoinPages(files, counts, pages, tmp + "/first.pdf");
    if (joined.empty()) {
        std::printf("could not make a %d-page document with qpdf\n", pages);
        return true;
    }
    const std::string missing = tmp + "/missing.pdf";
    Best ours, mutool, oursStart, mutoolStart;
    int oursCode = kAllDrawn;
    for (int r = 0; r < runs; ++r) {
        int code = kAllDrawn;
        ours.Take(BestOf(1, {self, "-r", dpi, "--first", joined}, [] {}, 0, &code));
        if (code != kAllDrawn)
            oursCode = code;
        oursStart.Take(BestOf(1, {self, "-r", dpi, "--render", missing}, [] {}, kNotOpened));
        if (withOthers) {
            mutool.Take(BestOf(1, {"mutool", "draw", "-q", "-r", dpi, joined, "1"}));
            mutoolStart.Take(BestOf(1, {"mutool", "draw", "-q", "-r", dpi, missing}, [] {}, kAnyExit));
        }
    }
    std::printf("\nfirst page of a joined document, open to image, one process each, in turns:\n");
    std::printf("%-34s %6s %8s %8s %7s %8s %8s %7s\n", "file", "pages", "ours s", "mutool s", "/mutool", "start s",
                "mutool", "/less");
    std::printf("%-34s %6d", "joined document, page 1", pages);
    PrintSeconds(8, ours.Value());
    PrintSeconds(8, mutool.Value());
    PrintRatio(ours.Value(), mutool.Value());
    PrintSeconds(8, oursStart.Value());
    PrintSeconds(8, mutoolStart.Value());
    // The ratio of what each spends past its start.
    const bool starts = oursStart.Value() > 0 && mutoolStart.Value() > 0 && ours.Value() > 0 && mutool.Value() > 0;
    PrintRatio(starts ? ours.Value() - oursStart.Value() : -1, starts ? mutool.Value() - mutoolStart.Value() : -1);
    if (oursCode != kAllDrawn)
        std::printf(ours.Value() < 0 ? "  (our process failed)" : "  (no image)");
    std::printf("\n");
    unlink(joined.c_str());
    return oursCode == kAllDrawn && ours.Value() > 0;
}

} // namespace

// Page text of every page through the facade beside the same engine calls made directly, each
// on a document of its own opened for the run: the best of `runs` whole passes.
void PrintPageTextRow(const std::string& file, int runs)
{
    double facade = -1, direct = -1;
    size_t glyphsFacade = 0, glyphsDirect = 0;
    for (int run = 0; run < runs; ++run) {
        Clock::time_point start = Clock::now();
        {
            FolvaneEngine engine(true);
            if (engine.LoadFile(file.c_str(), "") != 0)
                return;
            glyphsFacade = 0;
            for (int page = 0; page < engine.GetPageCount(); ++page)
                for (const auto& line : engine.GetPageText(page))
                    glyphsFacade += line.size();
        }
        double t = SecondsSince(start);
        facade = facade < 0 ? t : std::min(facade, t);

        start = Clock::now();
        int32_t status = 1;
        folvane_document doc = FOLVANE_LoadFile(file.c_str(), "", &status);
        if (!doc)
            return;
        glyphsDirect = 0;
        const int32_t pages = FOLVANE_GetPageCount(doc);
        for (int32_t page = 0; page < pages; ++page) {
            folvane_page_text text = FOLVANE_CreatePageText(doc, page);
            if (!text)
                continue;
            const int32_t lines = FOLVANE_GetPageTextLineCount(text);
            for (int32_t line = 0; line < lines; ++line) {
                const int32_t glyphs = FOLVANE_GetPageTextLineGlyphCount(text, line);
                for (int32_t glyph = 0; glyph < glyphs; ++glyph) {
                    FOLVANE_PAGE_TEXT_GLYPH_s record{};
                    glyphsDirect += FOLVANE_GetPageTextGlyph(text, line, glyph, &record) == 1;
                }
            }
            FOLVANE_DestroyPageText(text);
        }
        FOLVANE_CloseDoc(doc);
        t = SecondsSince(start);
        direct = direct < 0 ? t : std::min(direct, t);
    }
    const char* slash = std::strrchr(file.c_str(), '/');
    std::printf("page text %-24s facade %.3f s, engine alone %.3f s, ratio %.2f (%zu / %zu glyphs)\n",
                slash ? slash + 1 : file.c_str(), facade, direct, direct > 0 ? facade / direct : 0.0, glyphsFacade,
                glyphsDirect);
}

int main(int argc, char** argv)
{
    float dpi = 150;
    int bigPages = 500;
    int firstPages = 5000;
    bool withDirect = true;
    bool withFirst = true;
    std::string firstOnly;
    int runs = 3;
    bool withOthers = true;
    bool withBig = true;
    std::string outPrefix;
    std::string renderOnly;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-r") && i + 1 < argc)
            dpi = static_cast<float>(std::atof(argv[++i]));
        else if (!std::strcmp(argv[i], "-k") && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "-n") && i + 1 < argc)
            bigPages = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "-o") && i + 1 < argc)
            outPrefix = argv[++i];
        else if (!std::strcmp(argv[i], "-N") && i + 1 < argc)
            firstPages = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--render") && i + 1 < argc)
            renderOnly = argv[++i];
        else if (!std::strcmp(argv[i], "--first") && i + 1 < argc)
            firstOnly = argv[++i];
        else if (!std::strcmp(argv[i], "--no-direct"))
            withDirect = false;
        else if (!std::strcmp(argv[i], "--no-first"))
            withFirst = false;
        else if (!std::strcmp(argv[i], "--no-others") || !std::strcmp(argv[i], "--no-mutool"))
            withOthers = false;
        else if (!std::strcmp(argv[i], "--no-big"))
            withBig = false;
        else
            files.push_back(argv[i]);
    }
    const double scale = dpi / 72.0;
    // The process that is timed: one file, nothing printed.
    if (!renderOnly.empty())
        return dpi > 0 ? RenderFile(renderOnly, scale, outPrefix) : 2;
    if (!firstOnly.empty())
        return dpi > 0 ? RenderFirstPage(firstOnly, scale) : 2;

    if (files.empty() || dpi <= 0 || bigPages <= 0 || firstPages <= 0 || runs <= 0) {
        std::fprintf(stderr,
                     "usage: %s [-r dpi] [-k runs] [-n pages] [-N pages] [-o out-prefix] [--no-others] [--no-big]\n"
                     "       [--no-direct] [--no-first] file.pdf ...\n",
                     argv[0]);
        return 2;
    }
    const std::string self = SelfPath();
    if (self.empty()) {
        std::fprintf(stderr, "cannot find this program's own file\n");
        return 1;
    }
    char dpiText[32];
    std::snprintf(dpiText, sizeof dpiText, "%g", dpi);
    char folder[] = "/tmp/facade-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const std::string tmp = folder;
    const std::string pageFolder = tmp + "/pages";
    if (mkdir(pageFolder.c_str(), 0700) != 0) {
        std::fprintf(stderr, "no temporary folder\n");
        rmdir(folder);
        return 1;
    }

    std::printf("%-34s %6s %8s %8s %9s %7s %9s\n", "file", "pages", "ours s", "mutool s", "pdftoppm s",
                "/mutool", "/pdftoppm");
    double oursTotal = 0, mutoolTotal = 0, popplerTotal = 0;
    int pagesTotal = 0;
    int failedFiles = 0;
    std::vector<int> counts;
    std::vector<int> fallbacks;
    std::vector<Pair> versusMutool, versusPoppler;
    for (size_t fi = 0; fi < files.size(); ++fi) {
        const std::string& file = files[fi];
        const char* slash = std::strrchr(file.c_str(), '/');
        const char* name = slash ? slash + 1 : file.c_str();
        int pages = 0;
        {
            FolvaneEngine probe(true);
            if (probe.LoadFile(file.c_str(), "") == 0)
                pages = probe.GetPageCount();
        }
        counts.push_back(pages);
        fallbacks.push_back(pages > 0 ? FallbackPages(file) : 0);
        if (pages <= 0) {
            std::printf("%-34s does not open (encrypted or damaged): skipped\n", name);
            continue;
        }
        const Row row = TimeFile(self, file, dpiText, runs, withOthers, pageFolder);
        if (!outPrefix.empty())
            Run({self, "-r", dpiText, "-o", outPrefix + std::to_string(fi + 1), "--render", file});
        PrintRow(name, pages, row);
        if (fallbacks.back())
            std::printf("%-34s %6d pages through the fallback\n", "", fallbacks.back());
        versusMutool.push_back(Pair{name, row.ours, row.mutool, fallbacks.back() > 0});
        versusPoppler.push_back(Pair{name, row.ours, row.poppler, fallbacks.back() > 0});
        if (row.oursCode != kAllDrawn)
            ++failedFiles;
        if (row.ours > 0 && (!withOthers || (row.mutool > 0 && row.poppler > 0))) {
            oursTotal += row.ours;
            mutoolTotal += std::max(0.0, row.mutool);
            popplerTotal += std::max(0.0, row.poppler);
            pagesTotal += pages;
        }
    }
    Row overall;
    overall.ours = oursTotal;
    overall.mutool = mutoolTotal;
    overall.poppler = popplerTotal;
    PrintRow("overall", pagesTotal, overall);
    if (withOthers) {
        PrintSummary("one process a file against mutool", versusMutool);
        PrintSummary("one process a file against pdftoppm", versusPoppler);
    }
    // What a process costs before it draws anything: each program given a file that is not there.
    {
        const std::string missing = tmp + "/missing.pdf";
        Row start;
        start.ours = BestOf(runs, {self, "-r", dpiText, "--render", missing}, [] {}, kNotOpened);
        if (withOthers) {
            start.mutool = BestOf(runs, {"mutool", "draw", "-q", "-r", dpiText, missing}, [] {}, kAnyExit);
            start.poppler = BestOf(runs, {"pdftoppm", "-r", dpiText, missing, pageFolder + "/page"}, [] {}, kAnyExit);
        }
        PrintRow("start (no file)", 0, start);
    }
    for (const std::string& file : files)
        PrintPageTextRow(file, runs);

    if (withBig) {
        // One process for many pages: what each program's start costs weighs little here.
        const std::string big = bench::JoinPages(files, counts, bigPages, tmp + "/big.pdf");
        if (big.empty()) {
            std::printf("could not make a %d-page document with qpdf\n", bigPages);
        } else {
            const Row row = TimeFile(self, big, dpiText, runs, withOthers, pageFolder);
            PrintRow("joined document", bigPages, row);
            if (row.oursCode != kAllDrawn)
                ++failedFiles;

            const Clock::time_point start = Clock::now();
            FolvaneEngine engine(true);
            const int opened = engine.LoadFile(big.c_str(), "");
            const double loaded = SecondsSince(start);
            const QImage first = CPageRenderThread::RenderPage(&engine, 0, scale, nullptr);
            const double shown = SecondsSince(start);
            std::printf("%d-page document: LoadFile %d in %.3f s (%d pages cached), first page image %s at %.3f s\n",
                        bigPages, opened, loaded, engine.GetPageCount(), first.isNull() ? "MISSING" : "ready", shown);
            engine.CloseDoc();
            unlink(big.c_str());
        }
    }
    if (withDirect)
        PrintInProcessRatio(files, counts, fallbacks, scale, runs);
    if (withFirst && !PrintFirstPage(self, files, counts, firstPages, dpiText, runs, withOthers, tmp))
        ++failedFiles;
    EmptyFolder(pageFolder);
    rmdir(pageFolder.c_str());
    rmdir(folder);
    return failedFiles ? 1 : 0;
}
