// Times paragraph reflow: every paragraph of every page of the given files (granularity 0)
// narrowed to 60 % of its width and flowed inside it, then undone; and a generated paragraph of
// one long TeX-set line (words parted by kerns, no blanks) narrowed to a column.
//
//   folvane_reflow_bench [file.pdf ...]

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
#include "text/PdfTextParagraph.h"
#include "undo/PdfCompositeUndoRedoCmd.h"

using namespace folvane;

namespace {

using Clock = std::chrono::steady_clock;

// Takes the earlier point first; swapped arguments would give a negative time.
double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Sums for one file. TimeFile starts a fresh one for each row, and ReflowPage only adds to it, so
// the figures cover all pages of that file together.
struct Totals {
    size_t paragraphs = 0;
    size_t linesBefore = 0;
    size_t linesAfter = 0;
    size_t commands = 0;
    double reflow = 0;
    double undo = 0;
};

// Reflows and undoes one paragraph at a time, so two paragraphs are never left narrowed together.
// Only Relayout and the undo are meant to be timed; walking the blocks stays outside the clock.
void ReflowPage(PdfPage& page, float share, Totals& totals)
{
    // Has to come before GetTextBlocks, so that the blocks walked below are the ones for this
    // granularity.
    page.SetTextBlockGranularity(0);
    for (PdfTextBlock* block : page.GetTextBlocks()) {
        for (int p = 0; p < block->GetParagraphCount(); ++p) {
            PdfTextParagraph* paragraph = block->GetParagraph(p);
            if (paragraph->IsEmpty())
                continue;
            // Read before Relayout, because the target corner is derived from the original width.
            // With x0 = 100, x1 = 300 and a share of 0.6 the new right edge is 100 + 0.6 * 200 =
            // 220; the other three edges stay.
            const PdfRect box = paragraph->GetBBox();
            ++totals.paragraphs;
            totals.linesBefore += static_cast<size_t>(paragraph->GetLineCount());
            // New for each paragraph, so GetCount and Undo concern this paragraph's commands
            // alone.
            PdfCompositeUndoRedoCmd composite;
            const Clock::time_point start = Clock::now();
            paragraph->Relayout(page.GetTextCursor(), p, composite, PdfPoint{box.x0, box.y0},
                                PdfPoint{box.x0 + share * (box.x1 - box.x0), box.y1});
            // Ends the reflow interval and starts the undo interval. The line and command counts
            // must be read before Undo, while the narrowed layout still stands.
            const Clock::time_point done = Clock::now();
            totals.linesAfter += static_cast<size_t>(paragraph->GetLineCount());
            totals.commands += composite.GetCount();
            composite.Undo();
            totals.reflow += Seconds(start, done);
            totals.undo += Seconds(done, Clock::now());
        }
    }
}

// Prints one row per file. A file that does not open gets a row saying so and returns false; main
// ignores the result and goes on to the next.
bool TimeFile(const std::string& path, const std::string& label, float share)
{
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    if (!doc) {
        std::printf("%-30s cannot open\n", label.c_str());
        return false;
    }
    doc->InitPageList();
    Totals totals;
    for (int i = 0; i < doc->GetPageCount(); ++i) {
        // A page that does not load adds nothing to the sums, and the row does not show it.
        if (PdfPage* page = doc->LoadPage(i))
            ReflowPage(*page, share, totals);
    }
    std::printf("%-30s %6zu %7zu %7zu %8zu %9.3f %8.3f\n", label.c_str(), totals.paragraphs, totals.linesBefore,
                totals.linesAfter, totals.commands, totals.reflow, totals.undo);
    return true;
}

// One line of `words` words set as TeX sets them: one TJ, kerns between the words.
std::string LongLine(int words)
{
    // The font size of 1 is scaled by 10 in the text matrix. A Courier glyph is 600/1000 em wide,
    // so a five-letter word takes 30 units, and the -333 adjustment adds a gap of 3.33.
    std::ostringstream content;
    content << "BT /F1 1 Tf 10 0 0 10 20 700 Tm [";
    // The single digit keeps every word at five characters, so the line's length grows in step
    // with the word count.
    for (int i = 0; i < words; ++i)
        content << "(word" << (i % 10) << ") -333 ";
    content << "] TJ ET";
    const std::string stream = content.str();
    return bench::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100000 800] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>",
    });
}

} // namespace

int main(int argc, char** argv)
{
    std::printf("%-30s %6s %7s %7s %8s %9s %8s\n", "file", "paras", "lines", "after", "commands", "reflow s",
                "undo s");
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        const size_t slash = path.rfind('/');
        TimeFile(path, slash == std::string::npos ? path : path.substr(slash + 1), 0.6f);
    }
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char dir[] = "/tmp/folvane-reflow-XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    // Each count is four times the one before, so a linear reflow should take about four times as
    // long from row to row.
    for (int words : {250, 1000, 4000}) {
        const std::string path = std::string(dir) + "/line.pdf";
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return 1;
        const std::string pdf = LongLine(words);
        std::fwrite(pdf.data(), 1, pdf.size(), f);
        // Closing flushes the buffered bytes; TimeFile opens the same path next.
        std::fclose(f);
        // A column of about 10 words.
        const float share = 10.0f / static_cast<float>(words);
        // The shares are 0.04, 0.01 and 0.0025, so the column keeps about the same width while the
        // line grows.
        TimeFile(path, std::to_string(words) + " words, one line", share);
        unlink(path.c_str());
    }
    // rmdir only removes an empty directory, which is why each line.pdf is unlinked inside the
    // loop.
    rmdir(dir);
    return 0;
}
