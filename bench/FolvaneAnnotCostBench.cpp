// Costs on one page with very many annotations: loading the page, the element under a point
// (the mouse-move query), deleting every comment of the page and undoing that. The files are
// generated into a temporary folder at run time.
//
//   folvane_annot_cost_bench [-c calls] [-l] [count ...]     (counts default to 10000 30000 100000)
//
// -l stops after the position queries (to profile the load alone).

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "api/FolvaneCommentListApi.h"
#include "annot/PdfPageAnnotManager.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneElementApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"

using namespace folvane;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// One A4 page whose Annots lists `count` Square annotations of 20 x 20 spread over the page,
// overlapping, so that annotations lie under most points.
bool WritePage(const std::string& path, int count)
{
    std::string out = "%PDF-1.7\n";
    std::vector<size_t> offsets;
    // The offset is stored before the text is appended, so offsets.size() is already the new
    // object's number: the first call writes "1 0 obj". The order of the calls therefore fixes
    // every number that the bodies refer to.
    auto object = [&](const std::string& body) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    // The references are written before the objects they name. Four objects come first (catalog,
    // page tree, page, content stream), so annotation i becomes object i + 5 and the loop below
    // must add them in the same order.
    std::string annots;
    annots.reserve(static_cast<size_t>(count) * 10);
    for (int i = 0; i < count; ++i)
        annots += std::to_string(i + 5) + " 0 R ";
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Annots [" + annots + "] >>");
    object("<< /Length 0 >>\nstream\n\nendstream");
    for (int i = 0; i < count; ++i) {
        // The corner stays within 10..569 by 10..809, so the 20-unit square ends at 589 by 829 at
        // most, inside the 595 by 842 page. For i = 100, x is 10 + 700 % 560 = 150 and y is 10 +
        // 1300 % 800 = 510.
        const int x = 10 + (i * 7) % 560;
        const int y = 10 + (i * 13) % 800;
        char body[200];
        std::snprintf(body, sizeof body,
                      "<< /Type /Annot /Subtype /Square /Rect [%d %d %d %d] /C [1 0 0] /F 4 /P 3 0 R >>", x, y,
                      x + 20, y + 20);
        object(body);
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[24];
        // An xref entry is exactly 20 bytes, counting the space and the newline at its end;
        // readers find entries by that fixed width.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose comes first in the test so that the file is closed even after a short write, and so
    // that an error while flushing the last bytes counts as a failure.
    return std::fclose(f) == 0 && ok;
}

// Measures one file in a fixed order: page load, position queries, delete, undo. The queries have
// to come before the delete, which takes away the annotations they are meant to hit.
void Run(const std::string& path, int count, int calls, bool loadOnly)
{
    int32_t status = 0;
    folvane_document doc = FOLVANE_LoadFile(path.c_str(), nullptr, &status);
    if (!doc) {
        std::printf("%7d  cannot open (%d)\n", count, status);
        return;
    }
    PdfDocument* document = reinterpret_cast<PdfDocument*>(doc);

    Clock::time_point t0 = Clock::now();
    PdfPage* page = document->LoadPage(0);
    const double load = Seconds(t0, Clock::now());
    const int comments = page ? page->GetAnnotManager()->GetCommentCount() : 0;

    // The first call may build what later calls reuse; it is timed on its own.
    int hits = 0;
    FOLVANE_PAGE_ELEMENT_s element{};
    t0 = Clock::now();
    FOLVANE_POINT_s first{300.0f, 400.0f};
    hits += FOLVANE_GetPageElementAtPos(doc, 0, &first, &element);
    const double firstCall = Seconds(t0, Clock::now());
    t0 = Clock::now();
    for (int i = 0; i < calls; ++i) {
        // The points depend on i alone, so files of different sizes are asked about the same
        // places. They stay within 20..579 by 20..819, on the page; i = 1 gives (57, 73).
        FOLVANE_POINT_s point{static_cast<float>(20 + (i * 37) % 560), static_cast<float>(20 + (i * 53) % 800)};
        hits += FOLVANE_GetPageElementAtPos(doc, 0, &point, &element);
    }
    const double perCall = calls > 0 ? Seconds(t0, Clock::now()) / calls : 0.0;

    if (loadOnly) {
        std::printf("%7d  load %8.3f s  comments %6d  at-pos first %8.4f s  per call %10.6f s (%d hits)\n", count,
                    load, comments, firstCall, perCall, hits);
        FOLVANE_CloseDoc(doc);
        return;
    }
    const int32_t pages[1] = {0};
    t0 = Clock::now();
    folvane_annot_info_list changed = FOLVANE_DeleteCommentsInPages(doc, pages, 1, nullptr);
    const double deleteAll = Seconds(t0, Clock::now());
    // The returned list is released after the clock has been read, so freeing it is not part of
    // the delete time.
    FOLVANE_DestroyAnnotInfoList(changed);
    const int afterDelete = document->GetCommentCount(0, 0);

    // Negative values mean that no undo step was offered; the report then prints "no step" instead
    // of a time.
    double undo = -1.0;
    int afterUndo = -1;
    if (FOLVANE_CanUndo(doc)) {
        t0 = Clock::now();
        FOLVANE_DestroyUndoInfo(FOLVANE_Undo(doc));
        undo = Seconds(t0, Clock::now());
        afterUndo = document->GetCommentCount(0, 0);
    }

    std::printf("%7d  load %8.3f s  comments %6d  at-pos first %8.4f s  per call %10.6f s (%d hits)  "
                "delete-all %8.3f s (left %d)  undo ",
                count, load, comments, firstCall, perCall, hits, deleteAll, afterDelete);
    if (undo < 0)
        std::printf("no step\n");
    else
        std::printf("%8.3f s (comments %d)\n", undo, afterUndo);
    std::fflush(stdout);
    FOLVANE_CloseDoc(doc);
}

} // namespace

int main(int argc, char** argv)
{
    int calls = 10;
    bool loadOnly = false;
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A "-c" with nothing after it falls through to the counts, where atoi makes it 0 and the
        // loop below skips it.
        if (arg == "-c" && i + 1 < argc)
            calls = std::atoi(argv[++i]);
        else if (arg == "-l")
            loadOnly = true;
        else
            counts.push_back(std::atoi(argv[i]));
    }
    if (counts.empty())
        counts = {10000, 30000, 100000};
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/folvane-annot-cost-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    for (int count : counts) {
        if (count <= 0)
            continue;
        const std::string path = std::string(folder) + "/annots-" + std::to_string(count) + ".pdf";
        if (!WritePage(path, count)) {
            std::printf("%7d  cannot write %s\n", count, path.c_str());
            continue;
        }
        Run(path, count, calls, loadOnly);
        // rmdir removes only an empty folder, so the file goes as soon as its run is over.
        std::remove(path.c_str());
    }
    rmdir(folder);
    return 0;
}
