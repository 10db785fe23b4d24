// Reading every comment of one page through the interface (record, contents, text and state
// reply counts, the first reply's record) at growing comment counts, with the growth per
// doubling; then the focus set into a free text whose RC holds many styled spans, and one
// character typed there. A page whose counts are asked before it is loaded is timed too. The
// files are generated into a temporary folder at run time.
//
//   folvane_comment_lookup_bench [-c comments ...] [-s spans ...]
//       (defaults: comments 10000 20000 40000 80000, spans 2500 5000 10000 20000)

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchPdf.h"
#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfFreeTextEditor.h"
#include "api/FolvaneCommentApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneLinkApi.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"

using namespace folvane;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed whether or not the write was complete, and a failed close also makes the
    // result false.
    return std::fclose(f) == 0 && ok;
}

// One page of `count` Text notes (objects 5 ..), every fourth with a text reply and every
// eighth with a state reply after them.
std::string CommentsPdf(int count, std::vector<int>* commentNumbers)
{
    // The third entry is a placeholder that keeps number 3 for the page, whose Annots array can
    // only be written once all annotations have their numbers. The first note is therefore object
    // 5.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                        "", "<< /Length 0 >>\nstream\n\nendstream"};
    std::string annots;
    for (int i = 0; i < count; ++i) {
        // MakePdf numbers objects by position from 1, so the next one to be pushed gets size() +
        // 1. This has to be read before the push.
        const int number = static_cast<int>(objects.size()) + 1;
        commentNumbers->push_back(number);
        const int x = 10 + (i * 7) % 560, y = 10 + (i * 13) % 800;
        objects.push_back("<< /Type /Annot /Subtype /Text /Rect [" + std::to_string(x) + " " + std::to_string(y) + " " +
                          std::to_string(x + 20) + " " + std::to_string(y + 20) + "] /Contents (note " +
                          std::to_string(i) + ") /T (bench) /M (D:20240101000000Z) /F 4 /P 3 0 R >>");
        annots += std::to_string(number) + " 0 R ";
    }
    // Replies follow all the notes, so the notes keep consecutive numbers. With count = 8 the
    // notes are objects 5 to 12, the text replies 13 (to 5) and 14 (to 9), and the state reply 15
    // (to 5).
    for (int i = 0; i < count; i += 4) {
        const int number = static_cast<int>(objects.size()) + 1;
        objects.push_back("<< /Type /Annot /Subtype /Text /Rect [0 0 0 0] /IRT " + std::to_string((*commentNumbers)[i]) +
                          " 0 R /Contents (reply) /T (bench) /CreationDate (D:20240101000000Z) /P 3 0 R >>");
        annots += std::to_string(number) + " 0 R ";
    }
    for (int i = 0; i < count; i += 8) {
        const int number = static_cast<int>(objects.size()) + 1;
        objects.push_back("<< /Type /Annot /Subtype /Text /Rect [0 0 0 0] /IRT " + std::to_string((*commentNumbers)[i]) +
                          " 0 R /StateModel /Review /State /Accepted /F 30 /P 3 0 R >>");
        annots += std::to_string(number) + " 0 R ";
    }
    // Fills the slot kept for object 3, now that the list of references is complete.
    objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Annots [" + annots + "] >>";
    return bench::MakePdf(objects);
}

// One page with one free text of the given number of spans, alternating bold and plain.
std::string RichTextPdf(int spans)
{
    std::string rc = "<?xml version=\"1.0\"?><body xmlns=\"http://www.w3.org/1999/xhtml\" "
                     "style=\"font-size:10pt;font-family:Helvetica\"><p>";
    std::string contents;
    // Contents repeats the plain text of the spans, so both strings must change together: three
    // spans give "abcdab". Neither holds a parenthesis or a backslash, so they can stand in PDF
    // literal strings without escaping.
    for (int i = 0; i < spans; ++i) {
        rc += i % 2 ? "<span>cd</span>" : "<span style=\"font:bold\">ab</span>";
        contents += i % 2 ? "cd" : "ab";
    }
    rc += "</p></body>";
    // The position in this list is the object number: the free text is object 4, the number main()
    // passes to the editor, and its appearance form is object 5.
    return bench::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 2000 4000] /Annots [4 0 R] >>",
        "<< /Type /Annot /Subtype /FreeText /Rect [10 10 1990 3990] /DA (/Helv 10 Tf 0 g) /Contents (" + contents +
            ") /RC (" + rc + ") /AP << /N 5 0 R >> >>",
        "<< /Type /XObject /Subtype /Form /BBox [10 10 1990 3990] /Resources << >> /Length 0 >>\nstream\n\nendstream",
    });
}

// Prints the ratio of neighbouring times, but only where the count exactly doubles and the earlier
// time is above zero. Cost that grows linearly shows about 2x, quadratic cost about 4x; 0.1 s
// followed by 0.4 s prints 4.00x.
void Growth(const char* what, const std::vector<int>& counts, const std::vector<double>& times)
{
    for (size_t i = 1; i < times.size(); ++i) {
        if (counts[i] == 2 * counts[i - 1] && times[i - 1] > 0)
            std::printf("  %s growth %d -> %d: %.2fx\n", what, counts[i - 1], counts[i], times[i] / times[i - 1]);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> comments, spans;
    // Points at the list that receives the next numbers. It starts at the comments, so plain
    // numbers before any option are comment counts, and "-c 100 -s 50 60" gives one comment count
    // and two span counts.
    std::vector<int>* into = &comments;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-c"))
            into = &comments;
        else if (!std::strcmp(argv[i], "-s"))
            into = &spans;
        else
            into->push_back(std::atoi(argv[i]));
    }
    // The defaults apply only when both lists are empty; naming one kind of count runs that half
    // alone.
    if (comments.empty() && spans.empty()) {
        comments = {10000, 20000, 40000, 80000};
        spans = {2500, 5000, 10000, 20000};
    }
    char dir[] = "/tmp/folvane-lookup-XXXXXX";
    if (!mkdtemp(dir)) {
        std::perror("mkdtemp");
        return 1;
    }

    std::vector<double> readTimes;
    if (!comments.empty())
        std::printf("%9s %14s %12s %12s\n", "comments", "unloaded cnt s", "load s", "read all s");
    for (int count : comments) {
        const std::string path = std::string(dir) + "/comments-" + std::to_string(count) + ".pdf";
        std::vector<int> numbers;
        if (!WriteFile(path, CommentsPdf(count, &numbers)))
            continue;
        int32_t status = -1;
        folvane_document doc = FOLVANE_LoadFile(path.c_str(), "", &status);
        if (!doc) {
            std::fprintf(stderr, "cannot open %s\n", path.c_str());
            continue;
        }
        const Clock::time_point t0 = Clock::now();
        // These four counts must be asked before LoadPage below, since the column reports their
        // cost on a page that has not been loaded. The sum is kept to check afterwards that
        // something was counted.
        const int32_t counted = FOLVANE_GetCommentTypeCount(doc, 0) + FOLVANE_GetSpecificTypeCommentCount(doc, 0, static_cast<FOLVANE_COMMENT_TYPE>(0)) +
                                FOLVANE_GetLinkCount(doc, 0) + FOLVANE_GetCommentCount(doc, 0);
        const Clock::time_point t1 = Clock::now();
        PdfPage* page = reinterpret_cast<PdfDocument*>(doc)->LoadPage(0);
        const Clock::time_point t2 = Clock::now();
        // Adds up the results of the calls, both to use them and to tell whether the reading
        // worked.
        int64_t read = 0;
        char buffer[256];
        for (int number : numbers) {
            // Generation 0 matches the "0 obj" that MakePdf writes for every object.
            FOLVANE_OBJECT_ID_s id{number, 0};
            FOLVANE_COMMENT_INFO_s info;
            read += FOLVANE_GetCommentInfo(doc, 0, &id, &info);
            // Adds 1 for a note with text and not the length, so that long contents cannot hide
            // notes that were missed.
            read += FOLVANE_GetCommentContents(doc, 0, &id, buffer, sizeof buffer) > 0;
            read += FOLVANE_GetCommentTextReplyCount(doc, 0, &id);
            read += FOLVANE_GetCommentStateReplyCount(doc, 0, &id);
        }
        const Clock::time_point t3 = Clock::now();
        readTimes.push_back(Seconds(t2, t3));
        // The row is marked unless the sum exceeds two per note. If each record call adds 1, eight
        // notes give 8 + 8 for records and contents, plus 2 text replies and 1 state reply: 19,
        // above 16.
        std::printf("%9d %14.3f %12.3f %12.3f%s\n", count, Seconds(t0, t1), Seconds(t1, t2), Seconds(t2, t3),
                    page && counted > 0 && read > 2 * count ? "" : "  (not all read)");
        FOLVANE_CloseDoc(doc);
        std::remove(path.c_str());
    }
    Growth("read all", comments, readTimes);

    std::vector<double> focusTimes;
    if (!spans.empty())
        std::printf("%9s %14s %12s\n", "RC spans", "focus s", "type s");
    for (int count : spans) {
        const std::string path = std::string(dir) + "/rc-" + std::to_string(count) + ".pdf";
        if (!WriteFile(path, RichTextPdf(count)))
            continue;
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
        if (!doc)
            continue;
        // This half opens the document directly and not through the interface, so it sets up the
        // page list itself before asking for page 0.
        doc->InitPageList();
        PdfPage* page = doc->LoadPage(0);
        if (!page)
            continue;
        const Clock::time_point t0 = Clock::now();
        // Object 4 is the free text from RichTextPdf, and the point lies 10 units inside the upper
        // left corner of its Rect, where the text begins.
        const bool focused = page->GetAnnotManager()->GetFreeTextEditor()->SetCommentFocus(4, PdfPoint{20, 3980});
        const Clock::time_point t1 = Clock::now();
        // Typing needs the focus, so it is skipped when that was refused; the type column is then
        // close to zero and the row says "edit refused".
        const bool typed = focused && page->GetAnnotManager()->GetFreeTextEditor()->AddCharInComment(4, '!');
        const Clock::time_point t2 = Clock::now();
        focusTimes.push_back(Seconds(t0, t1));
        std::printf("%9d %14.3f %12.3f%s\n", count, Seconds(t0, t1), Seconds(t1, t2), typed ? "" : "  (edit refused)");
        std::remove(path.c_str());
    }
    Growth("focus", spans, focusTimes);
    rmdir(dir);
    return 0;
}
