// A split part keeps only what shows in it: text, paths, images and forms wholly outside its
// box go from its content, annotations wholly outside from its Annots; what crosses the cut
// stays. Checked with poppler (text of the whole MediaBox, pixels of the CropBox) and qpdf.

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "content/PdfPageObject.h"
#include "content/PdfTextObject.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "fz/FzDocument.h"
#include "fz/FzObject.h"
#include "fz/FzPage.h"
#include "page/PdfPage.h"

using folvane::FzObject;
using folvane::PdfDocument;
using folvane::PdfPoint;
using folvane::PdfRect;

namespace {

// Builds a stream object's body, from its dictionary to the closing keyword. /Length counts the
// bytes of data alone: the line break before endstream is outside it, so 12 bytes of samples give
// /Length 12. An empty dict still yields a valid dictionary, holding just the length.
std::string Stream(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A 600 x 800 page: words in two columns above and below the middle, one Tj each; text set
// TeX-like (1 Tf under a scaled Tm); a TJ line across x = 300, and one that jumps right over
// the cut and back; shapes, an image and a form in single quadrants, a form over the middle.
std::string PageContent()
{
    std::ostringstream s;
    // The left column starts at x = 40 and the right one at x = 360, so a cut at x = 300 runs
    // between these words and not through them.
    const char* columns[2][6] = {{"apple", "banana", "cherry", "damson", "elder", "fig"},
                                 {"grape", "hazel", "iris", "juniper", "kiwi", "lemon"}};
    // Baselines in PDF space, with y upwards: 740, 690 and 520 lie above a cut at y = 400; 330,
    // 160 and 60 lie below it.
    const int rows[6] = {740, 690, 520, 330, 160, 60};
    for (int c = 0; c < 2; ++c) {
        for (int r = 0; r < 6; ++r)
            s << "BT /F1 14 Tf 1 0 0 1 " << (c == 0 ? 40 : 360) << ' ' << rows[r] << " Tm (" << columns[c][r]
              << ") Tj ET\n";
    }
    // Td counts in scaled text space, so 0 -1.5 under a 12 point Tm puts nutmeg 18 points below
    // mango, at y = 602. The matrix of olive turns its baseline to run up the page at x = 560. TJ
    // numbers are thousandths of the font size, subtracted from the position: -2500 at 14 points
    // moves 35 points right, and rhubarbs ends up across x = 300. At 12 points -20000 moves 240
    // right, which puts walnut beyond the cut, and 20283 moves about 243 back, so xigua is left of
    // it again.
    s << "BT /F1 1 Tf 12 0 0 12 40 620 Tm (mango) Tj 0 -1.5 Td (nutmeg) Tj ET\n"
      << "BT /F1 1 Tf 0 12 -12 0 560 100 Tm (olive) Tj ET\n"
      << "BT /F1 1 Tf 14 0 0 14 150 580 Tm [(peach) -2500 (quince) -1500 (rhubarbs) -1500 (sloe) -2500 (tamarind)] TJ "
         "ET\n"
      << "BT /F1 1 Tf 12 0 0 12 100 380 Tm [(vetch) -20000 (walnut) 20283 (xigua)] TJ ET\n"
      << "1 0 0 rg 60 440 120 40 re f\n"
      << "0 0 1 RG 4 w 380 250 m 560 250 l S\n"
      << "q 80 0 0 60 420 560 cm /Im1 Do Q\n"
      << "q 1 0 0 1 60 200 cm /Fm1 Do Q\n"
      << "q 1 0 0 1 250 350 cm /Fm2 Do Q\n";
    return s.str();
}

// Page 1 is split; page 2, when asked for, shows the same content stream and resources and
// is left alone.
std::string SplitFixture(bool sharingPage = true)
{
    // Both pages name the same font, image and form objects, so trimming the resources or content
    // of one must not reach the other.
    const std::string resources = "/Resources << /Font << /F1 5 0 R >> /XObject << /Im1 6 0 R /Fm1 7 0 R /Fm2 8 0 R >> >>";
    // The references rely on each object being numbered by its place in this list, from 1 for the
    // catalog to 13 for the popup, so a new object belongs at the end. With sharingPage false,
    // object 9 is still written but the page tree does not list it. The image samples carry an
    // explicit length of 12 (2 x 2 pixels of 3 bytes), because a string built from the literal
    // alone would end at its first zero byte. The popup's Rect starts at the page's right edge, so
    // it is its Parent, not its place, that ties it to a part.
    return fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        sharingPage ? "<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 2 >>" : "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] " + resources +
            " /Contents 4 0 R /Annots [10 0 R 11 0 R 12 0 R 13 0 R] >>",
        Stream("", PageContent()),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        Stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
               std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\x00", 12)),
        Stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /Font << /F1 5 0 R >> >>",
               "0 0.5 0 rg 0 0 100 100 re f BT /F1 12 Tf 10 40 Td (umbra) Tj ET"),
        Stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "0.8 0.8 0 rg 0 0 100 100 re f"),
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] " + resources + " /Contents 4 0 R >>",
        "<< /Type /Annot /Subtype /Square /Rect [40 600 140 660] /C [0 0 1] >>",
        "<< /Type /Annot /Subtype /Link /Rect [360 40 460 80] /Border [0 0 0] >>",
        "<< /Type /Annot /Subtype /Text /Rect [250 420 270 440] /Contents (note) /Popup 13 0 R >>",
        "<< /Type /Annot /Subtype /Popup /Rect [600 600 800 700] /Parent 12 0 R >>",
    });
}

// The data of every stream in the file, inflated where it inflates, read from the bytes (so
// that objects no longer referenced count too).
std::vector<std::string> StreamsInFile(const std::string& bytes)
{
    std::vector<std::string> streams;
    size_t at = 0;
    // Each round takes one keyword and its data, then moves past the matching endstream, so bytes
    // inside the data are not searched for further keywords.
    while ((at = bytes.find("stream", at)) != std::string::npos) {
        size_t from = at + 6;
        // The search also hits the tail of the word endstream; the three letters before it tell
        // the two apart. The test on at keeps the subtraction from wrapping near the start of the
        // file.
        if (at >= 3 && bytes.compare(at - 3, 3, "end") == 0) {
            at = from;
            continue;
        }
        // The line break after the keyword, CR LF or LF, is not data. Left in front, it would make
        // the zlib header unreadable and every compressed stream would come back raw.
        if (bytes.compare(from, 2, "\r\n") == 0)
            from += 2;
        else if (from < bytes.size() && bytes[from] == '\n')
            from += 1;
        // The end is found by keyword and not by /Length, so raw may carry the line break before
        // endstream. Inflating stops at the end of the zlib data and does not mind it.
        const size_t end = bytes.find("endstream", from);
        if (end == std::string::npos)
            break;
        const std::string raw = bytes.substr(from, end - from);
        std::string data;
        // The braces zero the allocator and input fields, which inflateInit reads.
        z_stream z{};
        if (inflateInit(&z) == Z_OK) {
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
            z.avail_in = static_cast<uInt>(raw.size());
            char chunk[4096];
            int status = Z_OK;
            // Each pass adds what the 4096 byte chunk received. Z_OK means there may be more; the
            // loop ends at Z_STREAM_END or at an error, which includes input that runs out early,
            // so it cannot spin on a cut stream.
            while (status == Z_OK) {
                z.next_out = reinterpret_cast<Bytef*>(chunk);
                z.avail_out = sizeof chunk;
                status = inflate(&z, Z_NO_FLUSH);
                data.append(chunk, sizeof chunk - z.avail_out);
            }
            inflateEnd(&z);
            // A partial result is dropped, so that data which is not zlib, or is damaged, goes
            // into the list as its raw bytes below.
            if (status != Z_STREAM_END)
                data.clear();
        }
        streams.push_back(data.empty() ? raw : data);
        at = end + 9;
    }
    return streams;
}

struct PlacedWord {
    std::string text;
    PdfRect box; // device space of the MediaBox, y down
};

// pdftotext's words of the whole MediaBox (not cut to the CropBox): what a reader extracts.
std::vector<PlacedWord> PopplerWords(const std::string& path, int page)
{
    const std::string n = std::to_string(page);
    // The same number as first and last page limits the output to one page. Pages count from 1
    // here, while the document's indices count from 0.
    std::istringstream in(fzdoctest::Run({"pdftotext", "-q", "-bbox", "-f", n, "-l", n, path, "-"}).output);
    std::vector<PlacedWord> words;
    std::string line;
    // Holds line by reference, so each call reads the line the loop is on. The conversion stops at
    // the closing quote; a missing key gives 0.
    auto number = [&line](const char* key) {
        const size_t at = line.find(key);
        return at == std::string::npos ? 0.0f : std::stof(line.substr(at + std::strlen(key)));
    };
    while (std::getline(in, line)) {
        // A word's line has the form <word xMin="40" ...>apple</word>: the first quote followed by
        // > closes the tag, and the text starts two characters later. Lines without a word, such
        // as those of the page itself, are skipped.
        const size_t text = line.find("\">");
        const size_t end = line.find("</word>");
        if (line.find("<word ") == std::string::npos || text == std::string::npos || end == std::string::npos)
            continue;
        const size_t from = text + 2;
        words.push_back(PlacedWord{line.substr(from, end - from),
                                   PdfRect{number("xMin=\""), number("yMin=\""), number("xMax=\""), number("yMax=\"")}});
    }
    return words;
}

// Sorting makes comparisons independent of the order in which the words are extracted. Duplicates
// stay, so a word read twice still shows as a difference.
std::vector<std::string> Sorted(const std::vector<PlacedWord>& words)
{
    std::vector<std::string> texts;
    for (const PlacedWord& w : words)
        texts.push_back(w.text);
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Draws one page, counted from 1, and reads the picture back. With an area, in points from the top
// left of the MediaBox, just that window is drawn; without one, the whole CropBox is. That lets a
// window of the source page be compared with a whole split part.
imagetest::Raster Pixels(const std::string& path, int page, const std::string& prefix, const PdfRect* area)
{
    const std::string n = std::to_string(page);
    // 144 dpi: two pixels a point.
    std::vector<std::string> argv = {"pdftoppm", "-r", "144", "-f", n, "-l", n, "-singlefile"};
    if (area) {
        // The window is given in pixels. The part from (300, 400) to (600, 800) becomes -x 600 -y
        // 800 -W 600 -H 800; adding 0.5 before the cast rounds instead of cutting off.
        const std::pair<const char*, float> options[] = {{"-x", area->x0 * 2},
                                                         {"-y", area->y0 * 2},
                                                         {"-W", (area->x1 - area->x0) * 2},
                                                         {"-H", (area->y1 - area->y0) * 2}};
        for (const auto& option : options) {
            argv.push_back(option.first);
            argv.push_back(std::to_string(static_cast<int>(option.second + 0.5f)));
        }
    } else {
        argv.push_back("-cropbox");
    }
    argv.push_back(path);
    argv.push_back(prefix);
    // With -singlefile the picture is named prefix.ppm, with no page number added. If the tool
    // fails, an empty raster is returned, which the caller's width check turns into a test
    // failure.
    return fzdoctest::Run(argv).status == 0 ? imagetest::ReadPpm(prefix + ".ppm") : imagetest::Raster();
}

// Edges count: a box that ends exactly on a cut meets the parts on both sides. Both rectangles
// must be in the same space, either PDF or device, with x0 <= x1 and y0 <= y1.
bool Meets(const PdfRect& a, const PdfRect& b)
{
    return a.x1 >= b.x0 && a.x0 <= b.x1 && a.y1 >= b.y0 && a.y0 <= b.y1;
}

// Shared edges count as inside, so a word that touches the cut without passing it still belongs
// whole to its part.
bool Within(const PdfRect& inner, const PdfRect& outer)
{
    return inner.x0 >= outer.x0 && inner.x1 <= outer.x1 && inner.y0 >= outer.y0 && inner.y1 <= outer.y1;
}

// A page without an Annots array gives an empty list, which is what the parts without annotations
// expect. The result is sorted, so the expected lists must be in alphabetical order too.
std::vector<std::string> AnnotSubtypes(const folvane::FzPage& record)
{
    std::vector<std::string> subtypes;
    const FzObject annots = record.GetPageDict().DictGet("Annots");
    for (int i = 0; annots.IsArray() && i < annots.ArrayLength(); ++i)
        subtypes.push_back(annots.ArrayGet(i).DictGet("Subtype").ToName());
    std::sort(subtypes.begin(), subtypes.end());
    return subtypes;
}

} // namespace

TEST(PdfDocumentSplitTrim, PartsKeepOnlyTheTextAndObjectsThatShowInThem)
{
    fzdoctest::TempDir dir;
    const std::string source = dir.File("source.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(source, SplitFixture()));
    const std::vector<PlacedWord> original = PopplerWords(source, 1);
    // 12 column words, mango, nutmeg and olive, 5 and 3 from the two TJ lines, and umbra inside
    // the form make 24. A different count means the fixture or the extraction has changed, and the
    // comparisons below would mean little.
    ASSERT_EQ(24u, original.size());

    // Parts run down the left column first and then down the right one. The parts and annots lists
    // go in step, one entry for each part. The popup is expected beside its Text annotation in the
    // first part, although its own Rect lies elsewhere.
    const struct {
        const char* name;
        std::vector<PdfPoint> rows;
        std::vector<PdfPoint> columns;
        bool keep;
        // The parts in device space of the page, in split order, with the annotations each keeps.
        std::vector<PdfRect> parts;
        std::vector<std::vector<std::string>> annots;
    } cases[] = {
        {"in two, kept",
         {},
         {PdfPoint{300, 0}},
         true,
         {PdfRect{0, 0, 300, 800}, PdfRect{300, 0, 600, 800}},
         {{"Popup", "Square", "Text"}, {"Link"}}},
        {"in four",
         {PdfPoint{0, 400}},
         {PdfPoint{300, 0}},
         false,
         {PdfRect{0, 0, 300, 400}, PdfRect{0, 400, 300, 800}, PdfRect{300, 0, 600, 400}, PdfRect{300, 400, 600, 800}},
         {{"Popup", "Square", "Text"}, {}, {}, {"Link"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(source));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        // Index 1 is the sharing page before the split. Its content object number is noted now,
        // because the split moves the page to the end.
        const int sharedBefore = doc->GetFzDocument()->GetPage(1)->GetContents().GetObjectNumber();
        ASSERT_TRUE(doc->SplitPage(0, c.keep, c.rows, c.columns));
        // A kept source page stays at index 0 and pushes the parts to start at 1; otherwise the
        // first part takes its place. The count adds the sharing page: 1 + 2 + 1 = 4 for the first
        // case, 0 + 4 + 1 = 5 for the second.
        const int first = c.keep ? 1 : 0;
        ASSERT_EQ(first + static_cast<int>(c.parts.size()) + 1, doc->GetPageCount());

        for (size_t q = 0; q < c.parts.size(); ++q) {
            SCOPED_TRACE("part " + std::to_string(q + 1));
            const int index = first + static_cast<int>(q);
            const PdfRect& device = c.parts[q];
            // Turns y over on the 800 point page, since object boxes are in PDF space: device
            // (300, 400, 600, 800) becomes (300, 0, 600, 400).
            const PdfRect box{device.x0, 800 - device.y1, device.x1, 800 - device.y0};
            EXPECT_EQ(c.annots[q], AnnotSubtypes(*doc->GetFzDocument()->GetPage(index)));
            // Every object the part paints meets its box; of text, every character does.
            folvane::PdfPage* page = doc->LoadPage(index);
            ASSERT_NE(nullptr, page);
            int objects = 0;
            for (auto it = page->Begin(); it != page->End(); ++it) {
                const folvane::PdfPageObject* object = *it;
                ++objects;
                EXPECT_TRUE(Meets(object->GetBBox(), box)) << "an object of type " << object->GetType();
                if (const folvane::PdfTextObject* text = object->AsText()) {
                    for (const folvane::PdfTextChar& ch : text->GetChars())
                        EXPECT_TRUE(Meets(ch.box, box)) << "a character outside";
                }
            }
            // Without this a part that lost everything would pass, as the loop above would have
            // nothing to check.
            EXPECT_GT(objects, 0);
            doc->UnloadPage(index, false);
        }
        // Trimming has to write new content for the parts. Editing object 4 in place would change
        // what the last page shows, so both its reference and its data are compared.
        EXPECT_EQ(sharedBefore, doc->GetFzDocument()->GetPage(doc->GetPageCount() - 1)->GetContents().GetObjectNumber())
            << "the page sharing the content keeps it";
        EXPECT_EQ(PageContent(), fzdoctest::StreamText(FzObject::LoadObject(doc->GetLibraryDocument(), 4, 0)))
            << "the shared stream is as it was";

        const std::string saved = dir.File(std::string(c.name) + ".pdf");
        folvane::PdfSaveOptions options;
        ASSERT_TRUE(doc->Save(saved, options));
        ASSERT_TRUE(fzdoctest::QpdfChecks(saved));
        // The untouched page, and the split page when kept, read as before.
        EXPECT_EQ(Sorted(original), Sorted(PopplerWords(saved, doc->GetPageCount())));
        if (c.keep) {
            EXPECT_EQ(Sorted(original), Sorted(PopplerWords(saved, 1)));
        }

        for (size_t q = 0; q < c.parts.size(); ++q) {
            SCOPED_TRACE("part " + std::to_string(q + 1));
            // Poppler's page number is one more than the index: the first part after a kept page
            // has index 1 and is page 2.
            const int n = first + static_cast<int>(q) + 1;
            const PdfRect& part = c.parts[q];
            // The words wholly inside are read whole; none wholly outside is read; a word across
            // the cut is read as the letters on this side, the letter on the cut included.
            std::vector<std::string> inside;
            // Points into original, which outlives the loop and is not changed, so the pointers
            // stay valid.
            std::vector<const PlacedWord*> crossing;
            for (const PlacedWord& w : original) {
                if (Within(w.box, part))
                    inside.push_back(w.text);
                else if (Meets(w.box, part))
                    crossing.push_back(&w);
            }
            std::vector<std::string> whole;
            std::vector<std::string> pieces;
            for (const PlacedWord& w : PopplerWords(saved, n)) {
                if (std::find(inside.begin(), inside.end(), w.text) != inside.end()) {
                    whole.push_back(w.text);
                    continue;
                }
                bool piece = false;
                for (const PlacedWord* cross : crossing) {
                    // A word that starts left of the part leaves its tail here, otherwise its
                    // head. If the right part reads 5 of the 8 letters of rhubarbs, they must
                    // match from position 3; in the left part the match starts at 0. When the read
                    // word is longer than t the subtraction wraps, but the size test below comes
                    // first and at is then not used. That test also refuses a crossing word that
                    // was left whole.
                    const bool left = cross->box.x0 < part.x0;
                    const std::string& t = cross->text;
                    const size_t at = left ? t.size() - w.text.size() : 0;
                    if (w.text.size() < t.size() && t.compare(at, w.text.size(), w.text) == 0)
                        piece = true;
                }
                EXPECT_TRUE(piece) << "'" << w.text << "' is not of this part";
                pieces.push_back(w.text);
            }
            std::sort(inside.begin(), inside.end());
            std::sort(whole.begin(), whole.end());
            EXPECT_EQ(inside, whole);
            // One piece for each crossing word: a missing piece and a word broken into several
            // both fail.
            EXPECT_EQ(crossing.size(), pieces.size());

            // The part draws as that area of the page.
            const imagetest::Raster expected = Pixels(source, 1, dir.File("area"), &part);
            const imagetest::Raster drawn = Pixels(saved, n, dir.File("part"), nullptr);
            ASSERT_GT(drawn.width, 0);
            EXPECT_EQ(expected.width, drawn.width);
            EXPECT_EQ(expected.height, drawn.height);
            EXPECT_LE(imagetest::DifferingShare(expected, drawn, 24), 0.002);
        }
    }
}

TEST(PdfDocumentSplitTrim, TextCutAwayIsNotLeftInTheFile)
{
    fzdoctest::TempDir dir;
    const std::string source = dir.File("source.pdf");
    // Without the sharing page nothing else needs the original content, so its stream has to
    // disappear from the file. With that page it would rightly stay.
    ASSERT_TRUE(fzdoctest::WriteFile(source, SplitFixture(false)));
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(source));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    folvane::PdfPageSelection all;
    all.all = true;
    ASSERT_TRUE(doc->SplitPages(all, false, {PdfPoint{0, 400}}, {PdfPoint{300, 0}}));
    ASSERT_EQ(4, doc->GetPageCount());
    const std::string saved = dir.File("split.pdf");
    folvane::PdfSaveOptions options;
    ASSERT_TRUE(doc->Save(saved, options));
    ASSERT_TRUE(fzdoctest::QpdfChecks(saved));

    // The page's own stream, as the fixture wrote it, is gone; a word is in one stream only,
    // that of its part.
    const std::vector<std::string> streams = StreamsInFile(fzdoctest::ReadFile(saved));
    ASSERT_GE(streams.size(), 4u);
    for (const std::string& data : streams)
        EXPECT_EQ(std::string::npos, data.find("(apple) Tj")) << data.substr(0, 200);
    auto holding = [&streams](const std::string& text) {
        // Counts streams and not occurrences. Exactly one is expected: none would mean the word
        // was lost, two that a neighbouring part still carries it.
        return std::count_if(streams.begin(), streams.end(),
                             [&text](const std::string& data) { return data.find(text) != std::string::npos; });
    };
    for (const char* word : {"apple", "lemon", "mango", "olive"})
        EXPECT_EQ(1, holding(word)) << word;
    // Each part must still have readable text, so the checks above cannot be met by emptying
    // pages.
    for (int page = 1; page <= 4; ++page)
        EXPECT_FALSE(PopplerWords(saved, page).empty()) << "page " << page;
}
