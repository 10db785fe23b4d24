// Times a free-text comment whose RC holds many spans: the focus (the text block built from RC
// and laid out in the box), one typed character (the edit, RC / DS / Contents written back and
// the appearance), its undo, and the save; then the focus's growth from one count to the next
// (linear cost doubles with the spans; the target is at most 2.3x per doubling). The spans
// alternate between bold and plain so that no two neighbours share a style.
//
//   folvane_richtext_bench [spans ...]        (default: 2500 5000 10000 20000)

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfFreeTextEditor.h"
#include "text/PdfRichText.h"
#include "BenchPdf.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"
#include "text/PdfTextBlock.h"
#include "undo/PdfUndoRedoManager.h"

using namespace folvane;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// One page with one free text of the given number of spans in a box big enough for them.
std::string CommentPdf(int spans)
{
    std::string rc = "<?xml version=\"1.0\"?><body xmlns=\"http://www.w3.org/1999/xhtml\" "
                     "style=\"font-size:10pt;font-family:Helvetica\"><p>";
    std::string contents;
    for (int i = 0; i < spans; ++i) {
        rc += i % 2 ? "<span>cd</span>" : "<span style=\"font:bold\">ab</span>";
        contents += i % 2 ? "cd" : "ab";
    }
    rc += "</p></body>";
    return bench::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 2000 4000] /Annots [4 0 R] >>",
        "<< /Type /Annot /Subtype /FreeText /Rect [10 10 1990 3990] /DA (/Helv 10 Tf 0 g) /Contents (" + contents +
            ") /RC (" + rc + ") /AP << /N 5 0 R >> >>",
        "<< /Type /XObject /Subtype /Form /BBox [10 10 1990 3990] /Resources << >> /Length 0 >>\nstream\n\nendstream",
    });
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {2500, 5000, 10000, 20000};
    char dir[] = "/tmp/folvane-richtext-XXXXXX";
    if (!mkdtemp(dir)) {
        std::perror("mkdtemp");
        return 1;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("%8s %8s %10s %10s %10s %10s  %s\n", "spans", "runs", "focus s", "edit s", "undo s", "save s",
                "focus growth");
    double lastFocus = 0;
    int lastSpans = 0;
    for (int spans : counts) {
        const std::string in = std::string(dir) + "/in-" + std::to_string(spans) + ".pdf";
        const std::string out = std::string(dir) + "/out-" + std::to_string(spans) + ".pdf";
        if (FILE* f = std::fopen(in.c_str(), "wb")) {
            const std::string pdf = CommentPdf(spans);
            std::fwrite(pdf.data(), 1, pdf.size(), f);
            std::fclose(f);
        }
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(in));
        if (!doc) {
            std::fprintf(stderr, "cannot open %s\n", in.c_str());
            continue;
        }
        doc->InitPageList();
        PdfPage* page = doc->LoadPage(0);
        if (!page)
            continue;
        const Clock::time_point t0 = Clock::now();
        const bool focused = page->GetAnnotManager()->GetFreeTextEditor()->SetCommentFocus(4, PdfPoint{20, 3980});
        const Clock::time_point t1 = Clock::now();
        PdfTextBlock* block = page->GetAnnotManager()->GetFreeTextEditor()->GetCommentTextBlock(4);
        const size_t runs = block ? CountRichTextRuns(block->ToRichText()) : 0;
        const Clock::time_point t2 = Clock::now();
        const bool typed = focused && page->GetAnnotManager()->GetFreeTextEditor()->AddCharInComment(4, '!');
        const Clock::time_point t3 = Clock::now();
        doc->GetUndoRedoManager()->Undo();
        const Clock::time_point t4 = Clock::now();
        const bool saved = doc->Save(out, PdfSaveOptions());
        const Clock::time_point t5 = Clock::now();
        const double focus = Seconds(t0, t1);
        char growth[32] = "";
        // Per doubling of the spans, whatever the step between the counts.
        if (lastFocus > 0 && spans > lastSpans && focus > 0)
            std::snprintf(growth, sizeof growth, "x%.2f",
                          std::pow(focus / lastFocus, std::log(2.0) / std::log(double(spans) / lastSpans)));
        std::printf("%8d %8zu %10.3f %10.3f %10.3f %10.3f  %s%s%s\n", spans, runs, focus, Seconds(t2, t3),
                    Seconds(t3, t4), Seconds(t4, t5), growth, typed ? "" : "  (edit refused)",
                    saved ? "" : "  (save failed)");
        lastFocus = focus;
        lastSpans = spans;
        std::remove(in.c_str());
        std::remove(out.c_str());
    }
    rmdir(dir);
    return 0;
}
