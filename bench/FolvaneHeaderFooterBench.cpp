// Headers and footers on a 500-page TeX document made here from dvipdfmx.pdf (11 copies
// joined by mutool, the first 500 pages kept by qpdf), one FOLVANE_AddHeaderFooter per page:
//  - a header without macros (one shared form): open, add to every page and save, against
//    qpdf overlaying a one-page stamp on every page (target: at most 4x);
//  - a "Page n of t" footer (one form per page) on 500 and on 250 pages (target: the 500-page
//    run at most 2.3x the 250-page run).
//
//   folvane_header_footer_bench [-n rounds] [-w work-dir] path/to/dvipdfmx.pdf
//
// Every figure is the median of the rounds.

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BenchPdf.h"
#include "BenchProcess.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneHeaderFooterApi.h"
#include "api/FolvaneHeaderFooterSettingsApi.h"
#include "api/FolvanePageApi.h"

namespace {

// ---- shared: the files and the clock ----

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// After one untimed run: the first run of a process also finds and loads the system fonts.
double MedianSeconds(int rounds, const std::function<bool()>& run)
{
    if (!run())
        return -1.0;
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const bench::Clock::time_point start = bench::Clock::now();
        if (!run())
            return -1.0;
        times.push_back(bench::SecondsSince(start));
    }
    return Median(times);
}

// The source's pages joined 11 times, cut to `pages`; empty on failure.
std::string MakeLongFile(const std::string& source, const std::string& dir, int pages)
{
    const std::string merged = dir + "/merged11.pdf";
    struct stat st;
    if (::stat(merged.c_str(), &st) != 0) {
        std::vector<std::string> argv = {"mutool", "merge", "-o", merged};
        for (int i = 0; i < 11; ++i)
            argv.push_back(source);
        if (!bench::Run(argv))
            return std::string();
    }
    const std::string out = dir + "/pages" + std::to_string(pages) + ".pdf";
    return bench::Run({"qpdf", merged, "--pages", merged, "1-" + std::to_string(pages), "--", out}) ? out
                                                                                                       : std::string();
}

// A one-page stamp with the header's text, for qpdf to overlay.
std::string MakeStamp(const std::string& dir)
{
    const std::string content = "BT /F1 12 Tf 36 800 Td (Confidential draft) Tj ET";
    const std::string pdf = bench::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Contents 4 0 R /Resources << /Font << /F1 5 0 R "
        ">> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    });
    const std::string path = dir + "/stamp.pdf";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return std::string();
    const bool ok = std::fwrite(pdf.data(), 1, pdf.size(), f) == pdf.size();
    return std::fclose(f) == 0 && ok ? path : std::string();
}

folvane_header_footer_settings Settings(uint32_t slot, const char* text)
{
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
    if (settings && FOLVANE_SetHeaderFooterSettingsText(settings, slot, text) != 1) {
        FOLVANE_DestroyHeaderFooterSettings(settings);
        return nullptr;
    }
    return settings;
}

// Open, one add per page, save: false when any step fails.
bool AddToEveryPage(const std::string& in, const std::string& out, uint32_t slot, const char* text)
{
    folvane_document doc = FOLVANE_LoadDocument(in.c_str());
    if (!doc)
        return false;
    FOLVANE_InitPageList(doc);
    folvane_header_footer_settings settings = Settings(slot, text);
    bool ok = settings != nullptr;
    for (int page = 0, n = FOLVANE_GetPageCount(doc); ok && page < n; ++page)
        ok = FOLVANE_AddHeaderFooter(doc, page, settings, 1) == 1;
    ok = ok && FOLVANE_SaveDoc(doc, out.c_str()) == 0;
    FOLVANE_DestroyHeaderFooterSettings(settings);
    FOLVANE_CloseDoc(doc);
    return ok;
}

// ---- the rows ----

void SharedHeaderRow(int rounds, const std::string& dir, const std::string& file500)
{
    const std::string stamp = MakeStamp(dir);
    const double ours =
        MedianSeconds(rounds, [&] { return AddToEveryPage(file500, dir + "/header.pdf", 0, "Confidential draft"); });
    const double qpdf = MedianSeconds(rounds, [&] {
        return bench::Run({"qpdf", file500, "--overlay", stamp, "--repeat=1", "--", dir + "/overlay.pdf"});
    });
    std::printf("macro-free header, 500 pages: ours %.3f s, qpdf --overlay %.3f s, ratio %.2f (target <= 4)\n", ours,
                qpdf, qpdf > 0 ? ours / qpdf : 0.0);
}

void PageNumberFooterRow(int rounds, const std::string& dir, const std::string& file500, const std::string& file250)
{
    const char* text = "<<page_page_index_of_page_total_num>>";
    const double t500 = MedianSeconds(rounds, [&] { return AddToEveryPage(file500, dir + "/f500.pdf", 4, text); });
    const double t250 = MedianSeconds(rounds, [&] { return AddToEveryPage(file250, dir + "/f250.pdf", 4, text); });
    std::printf("page-number footer: 500 pages %.3f s, 250 pages %.3f s, ratio %.2f (target <= 2.3)\n", t500, t250,
                t250 > 0 ? t500 / t250 : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 3;
    std::string dir = "/tmp";
    std::string source;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-n") && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "-w") && i + 1 < argc)
            dir = argv[++i];
        else
            source = argv[i];
    }
    if (source.empty()) {
        std::fprintf(stderr, "usage: folvane_header_footer_bench [-n rounds] [-w work-dir] dvipdfmx.pdf\n");
        return 2;
    }
    const std::string file500 = MakeLongFile(source, dir, 500);
    const std::string file250 = MakeLongFile(source, dir, 250);
    if (file500.empty() || file250.empty()) {
        std::fprintf(stderr, "could not make the long files from %s\n", source.c_str());
        return 1;
    }
    SharedHeaderRow(rounds, dir, file500);
    PageNumberFooterRow(rounds, dir, file500, file250);
    return 0;
}
