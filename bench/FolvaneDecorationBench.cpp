// Decorations over a whole long document, whole process each run, beside qpdf:
//  - a 500-page file made here from a TeX file (mutool merge of 11 copies, so that every page
//    has content streams of its own, then the first 500 pages by qpdf);
//  - watermark row: open + FOLVANE_AddWatermarkInRange of a "DRAFT" text on every page + save,
//    against `qpdf in.pdf --overlay stamp.pdf --repeat=1 -- out.pdf` with a one-page "DRAFT"
//    stamp, and the engine on the first 250 pages: both ratios;
//  - header rows: open + one FOLVANE_AddHeaderFooter per page + save, a header without macros
//    (one form shared by every page) against the same qpdf overlay, and a "Page n of t" footer
//    (one form per page) on 500 and on 250 pages: targets at most 4x qpdf and 2.3 for 500/250;
//  - XObject row: open + FOLVANE_ClassifyXObjects of every page into one list, on the 500-page
//    file with a watermark on every page, against the first 250 pages: target 2.3 for 500/250;
//  - long rows: the watermark and the macro-free header on a 5,000-page file made the same way
//    (105 copies) and on its first 2,500 pages, each beside qpdf's overlay of the same file:
//    targets at most 2x qpdf and at most 2.0 for 5,000/2,500 pages; with the sizes of the files.
//
//   folvane_decoration_bench [-n rounds] [-w work-dir] dvipdfmx.pdf
//
// Each figure is the best of the rounds; the runs of one round are interleaved.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BenchPdf.h"
#include "BenchProcess.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneGlobal.h"
#include "api/FolvaneHeaderFooterApi.h"
#include "api/FolvaneHeaderFooterSettingsApi.h"
#include "api/FolvanePageApi.h"
#include "api/FolvaneWatermarkApi.h"
#include "api/FolvaneWatermarkSettingsApi.h"
#include "api/FolvaneXObjectApi.h"

namespace {

std::string SelfPath()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

bool WriteText(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

// What every row works on.
struct Shared {
    std::string self;
    std::string work;
    std::string big;   // 500 pages, content streams of their own
    std::string huge;  // 5,000 pages, made the same way
    std::string half;  // its first 2,500 pages
    std::string stamp; // one page, "DRAFT"
    int rounds = 3;
};

// The 500-page file and the stamp; false when a tool failed.
bool MakeShared(const std::string& source, Shared& shared)
{
    std::vector<std::string> merge = {"mutool", "merge", "-o", shared.work + "/merged.pdf"};
    for (int i = 0; i < 11; ++i)
        merge.push_back(source);
    shared.big = shared.work + "/big500.pdf";
    if (!bench::Run(merge) ||
        !bench::Run({"qpdf", shared.work + "/merged.pdf", "--pages", shared.work + "/merged.pdf", "1-500", "--",
                     shared.big}))
        return false;
    // 105 copies of a 48-page file; every page keeps content streams of its own.
    std::vector<std::string> longMerge = {"mutool", "merge", "-o", shared.work + "/merged-long.pdf"};
    for (int i = 0; i < 105; ++i)
        longMerge.push_back(source);
    shared.huge = shared.work + "/big5000.pdf";
    shared.half = shared.work + "/big2500.pdf";
    if (!bench::Run(longMerge) ||
        !bench::Run({"qpdf", shared.work + "/merged-long.pdf", "--pages", shared.work + "/merged-long.pdf", "1-5000",
                     "--", shared.huge}) ||
        !bench::Run({"qpdf", shared.huge, "--pages", shared.huge, "1-2500", "--", shared.half}))
        return false;
    const std::string content = "BT /F1 96 Tf 1 0 0 rg 120 400 Td (DRAFT) Tj ET";
    shared.stamp = shared.work + "/stamp.pdf";
    return WriteText(shared.stamp,
                     bench::MakePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Contents 4 0 R "
                                     "/Resources << /Font << /F1 5 0 R >> >> >>",
                                     "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                                         "\nendstream",
                                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}));
}

// One whole-process run of a command; its time in seconds, or -1 when it failed.
double TimeRun(const std::vector<std::string>& argv)
{
    const bench::Clock::time_point start = bench::Clock::now();
    if (!bench::Run(argv))
        return -1;
    return bench::SecondsSince(start);
}

// The best time of each command over the rounds, the commands of a round run one after the
// other; -1 for a command that failed once.
std::vector<double> BestOfInterleaved(const std::vector<std::vector<std::string>>& commands, int rounds)
{
    std::vector<double> best(commands.size(), 0.0);
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < commands.size(); ++i) {
            if (best[i] < 0)
                continue;
            const double t = TimeRun(commands[i]);
            best[i] = t < 0 ? -1 : (round == 0 ? t : std::min(best[i], t));
        }
    }
    return best;
}

// Child: open, watermark pages 0..pages-1, save. Exit code 0 only when all of it worked.
int WatermarkChild(const std::string& in, const std::string& out, int pages)
{
    folvane_document doc = FOLVANE_LoadDocument(in.c_str());
    if (!doc)
        return 2;
    FOLVANE_InitPageList(doc);
    FOLVANE_WATERMARK_INFO_s info = {};
    std::strcpy(info.textStyle.fontName, "DejaVu Sans");
    info.textStyle.fontSize = 96;
    info.red = 1.0f;
    info.opacity = 0.5f;
    info.onTop = 1;
    info.vertAlign = 1;
    info.horizAlign = 1;
    info.unit = 3;
    info.pageStart = -1;
    info.pageEnd = -1;
    info.evenPages = 1;
    info.oddPages = 1;
    folvane_watermark_settings settings = FOLVANE_CreateWatermarkSettings(&info);
    FOLVANE_SetWatermarkSettingsText(settings, "DRAFT");
    FOLVANE_PAGE_RANGE_s range = {};
    range.from = 0;
    range.to = pages - 1;
    const int added = FOLVANE_AddWatermarkInRange(doc, &range, settings, 1);
    const int saved = added == 1 ? FOLVANE_SaveDoc(doc, out.c_str()) : -1;
    FOLVANE_DestroyWatermarkSettings(settings);
    FOLVANE_CloseDoc(doc);
    return added == 1 && saved == 0 ? 0 : 3;
}

// The watermark row.
void WatermarkRow(const Shared& shared)
{
    const std::string out = shared.work + "/out.pdf";
    const std::vector<double> t = BestOfInterleaved(
        {{shared.self, "--child-watermark", shared.big, out, "500"},
         {"qpdf", shared.big, "--overlay", shared.stamp, "--repeat=1", "--", shared.work + "/qpdf.pdf"},
         {shared.self, "--child-watermark", shared.big, out, "250"}},
        shared.rounds);
    if (t[0] < 0 || t[1] < 0 || t[2] < 0) {
        std::printf("watermark: a run failed (engine 500 %.3f, qpdf %.3f, engine 250 %.3f)\n", t[0], t[1], t[2]);
        return;
    }
    std::printf("watermark, 500 pages: engine %.3f s, qpdf overlay %.3f s, engine/qpdf %.2f\n", t[0], t[1],
                t[0] / t[1]);
    std::printf("watermark, 250 pages: engine %.3f s, 500/250 pages %.2f\n", t[2], t[0] / t[2]);
}

// Child: open, one header/footer add on each of pages 0..pages-1 in the slot with the text,
// save. Exit code 0 only when all of it worked.
int HeaderFooterChild(const std::string& in, const std::string& out, int pages, uint32_t slot, const char* text)
{
    folvane_document doc = FOLVANE_LoadDocument(in.c_str());
    if (!doc)
        return 2;
    FOLVANE_InitPageList(doc);
    FOLVANE_HEADER_FOOTER_INFO_s info = {};
    std::strcpy(info.textStyle.fontName, "Helvetica");
    info.textStyle.fontSize = 12;
    for (float& margin : info.margins)
        margin = 36;
    info.pageStart = -1;
    info.pageEnd = -1;
    info.evenPages = 1;
    info.oddPages = 1;
    info.localeId = 2;
    folvane_header_footer_settings settings = FOLVANE_CreateHeaderFooterSettings(&info);
    bool ok = settings && FOLVANE_SetHeaderFooterSettingsText(settings, slot, text) == 1;
    for (int page = 0, n = std::min(pages, FOLVANE_GetPageCount(doc)); ok && page < n; ++page)
        ok = FOLVANE_AddHeaderFooter(doc, page, settings, 1) == 1;
    ok = ok && FOLVANE_SaveDoc(doc, out.c_str()) == 0;
    if (settings)
        FOLVANE_DestroyHeaderFooterSettings(settings);
    FOLVANE_CloseDoc(doc);
    return ok ? 0 : 3;
}

const char kHeaderText[] = "Confidential draft";
const char kFooterText[] = "<<page_page_index_of_page_total_num>>";

// The header rows: a shared header against qpdf, a page-number footer on 500 and 250 pages.
void HeaderFooterRows(const Shared& shared)
{
    const std::string out = shared.work + "/out-hf.pdf";
    const std::vector<double> t = BestOfInterleaved(
        {{shared.self, "--child-header", shared.big, out, "500", "0", kHeaderText},
         {"qpdf", shared.big, "--overlay", shared.stamp, "--repeat=1", "--", shared.work + "/qpdf.pdf"},
         {shared.self, "--child-header", shared.big, out, "500", "4", kFooterText},
         {shared.self, "--child-header", shared.big, out, "250", "4", kFooterText}},
        shared.rounds);
    if (t[0] < 0 || t[1] < 0 || t[2] < 0 || t[3] < 0) {
        std::printf("header/footer: a run failed (header %.3f, qpdf %.3f, footer 500 %.3f, footer 250 %.3f)\n", t[0],
                    t[1], t[2], t[3]);
        return;
    }
    std::printf("macro-free header, 500 pages: engine %.3f s, qpdf overlay %.3f s, engine/qpdf %.2f\n", t[0], t[1],
                t[0] / t[1]);
    std::printf("page-number footer: 500 pages %.3f s, 250 pages %.3f s, 500/250 pages %.2f\n", t[2], t[3],
                t[2] / t[3]);
}

// Child: open, classify pages 0..pages-1 into one list. Exit code 0 only when every page was
// classified and the watermark came out as one category on all of them.
int ClassifyChild(const std::string& in, int pages)
{
    folvane_document doc = FOLVANE_LoadDocument(in.c_str());
    if (!doc)
        return 2;
    FOLVANE_InitPageList(doc);
    folvane_xobj_categories list = FOLVANE_CreateXObjCategories();
    bool ok = list != nullptr;
    const int n = std::min(pages, FOLVANE_GetPageCount(doc));
    for (int page = 0; ok && page < n; ++page)
        ok = FOLVANE_ClassifyXObjects(doc, page, list) == 1;
    bool watermark = false;
    for (int c = 0; ok && c < FOLVANE_GetXObjCategoryCount(list); ++c)
        watermark = watermark || (FOLVANE_GetXObjCategoryXObjType(list, c) == 4 &&
                                  FOLVANE_GetXObjCategoryXObjPageIdCount(list, c) == n);
    FOLVANE_DestroyXObjCategories(list);
    FOLVANE_CloseDoc(doc);
    return ok && watermark ? 0 : 3;
}

// The XObject row: every page of the watermarked 500-page file classified, against 250 pages.
void XObjectRow(const Shared& shared)
{
    const std::string decorated = shared.work + "/decorated.pdf";
    if (TimeRun({shared.self, "--child-watermark", shared.big, decorated, "500"}) < 0) {
        std::printf("xobject classification: the watermarked file could not be made\n");
        return;
    }
    const std::vector<double> t = BestOfInterleaved(
        {{shared.self, "--child-classify", decorated, "500"}, {shared.self, "--child-classify", decorated, "250"}},
        shared.rounds);
    if (t[0] < 0 || t[1] < 0) {
        std::printf("xobject classification: a run failed (500 %.3f, 250 %.3f)\n", t[0], t[1]);
        return;
    }
    std::printf("xobject classification: 500 pages %.3f s, 250 pages %.3f s, 500/250 pages %.2f\n", t[0], t[1],
                t[0] / t[1]);
}

double MiB(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) / (1024.0 * 1024.0) : -1.0;
}

// The rows of the 5,000-page file: the watermark and the macro-free header on 5,000 and 2,500
// pages, each beside qpdf's overlay of the same file.
void LongRows(const Shared& shared)
{
    const std::string out5 = shared.work + "/out5000.pdf";
    const std::string out25 = shared.work + "/out2500.pdf";
    const std::string hf5 = shared.work + "/hf5000.pdf";
    const std::string hf25 = shared.work + "/hf2500.pdf";
    const std::string q5 = shared.work + "/qpdf5000.pdf";
    const std::string q25 = shared.work + "/qpdf2500.pdf";
    const std::vector<double> t = BestOfInterleaved(
        {{shared.self, "--child-watermark", shared.huge, out5, "5000"},
         {"qpdf", shared.huge, "--overlay", shared.stamp, "--repeat=1", "--", q5},
         {shared.self, "--child-watermark", shared.half, out25, "2500"},
         {"qpdf", shared.half, "--overlay", shared.stamp, "--repeat=1", "--", q25},
         {shared.self, "--child-header", shared.huge, hf5, "5000", "0", kHeaderText},
         {shared.self, "--child-header", shared.half, hf25, "2500", "0", kHeaderText}},
        shared.rounds);
    for (double v : t) {
        if (v < 0) {
            std::printf("5,000 pages: a run failed\n");
            return;
        }
    }
    std::printf("watermark, 5,000 pages: engine %.3f s, qpdf overlay %.3f s, engine/qpdf %.2f (target <= 2)\n", t[0],
                t[1], t[0] / t[1]);
    std::printf("watermark, 2,500 pages: engine %.3f s, qpdf overlay %.3f s, engine/qpdf %.2f\n", t[2], t[3],
                t[2] / t[3]);
    std::printf("watermark, 5,000/2,500 pages: engine %.2f (target <= 2.0), qpdf %.2f\n", t[0] / t[2], t[1] / t[3]);
    std::printf("macro-free header, 5,000 pages: engine %.3f s, qpdf overlay %.3f s, engine/qpdf %.2f (target <= 2)\n",
                t[4], t[1], t[4] / t[1]);
    std::printf("macro-free header, 5,000/2,500 pages: engine %.2f\n", t[4] / t[5]);
    std::printf("sizes, 5,000 pages: input %.1f MiB, watermarked %.1f MiB, header %.1f MiB, qpdf overlay %.1f MiB\n",
                MiB(shared.huge), MiB(out5), MiB(hf5), MiB(q5));
}

} // namespace

int main(int argc, char** argv)
{
    // As the program's caller starts the engine: decoration text needs the machine's faces.
    FOLVANE_Init(nullptr);
    if (argc == 5 && std::strcmp(argv[1], "--child-watermark") == 0)
        return WatermarkChild(argv[2], argv[3], std::atoi(argv[4]));
    if (argc == 4 && std::strcmp(argv[1], "--child-classify") == 0)
        return ClassifyChild(argv[2], std::atoi(argv[3]));
    if (argc == 7 && std::strcmp(argv[1], "--child-header") == 0)
        return HeaderFooterChild(argv[2], argv[3], std::atoi(argv[4]), static_cast<uint32_t>(std::atoi(argv[5])),
                                 argv[6]);
    Shared shared;
    shared.self = SelfPath();
    std::string source;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-n") == 0 && i + 1 < argc)
            shared.rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "-w") == 0 && i + 1 < argc)
            shared.work = argv[++i];
        else
            source = argv[i];
    }
    if (source.empty()) {
        std::fprintf(stderr, "usage: folvane_decoration_bench [-n rounds] [-w work-dir] dvipdfmx.pdf\n");
        return 1;
    }
    if (shared.work.empty()) {
        char pattern[] = "/tmp/folvane-decoration-bench-XXXXXX";
        if (!mkdtemp(pattern))
            return 1;
        shared.work = pattern;
    }
    if (!MakeShared(source, shared)) {
        std::fprintf(stderr, "could not make the 500-page file from %s\n", source.c_str());
        return 1;
    }
    WatermarkRow(shared);
    HeaderFooterRows(shared);
    XObjectRow(shared);
    LongRows(shared);
    return 0;
}
