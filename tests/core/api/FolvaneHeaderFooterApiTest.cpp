// Headers and footers through the exported functions: where the slots stand on upright,
// rotated and cropped pages (poppler's word boxes), which forms are shared, the page-number
// footer of a TeX file read by three readers, the read-back across a save, the deletes and
// restores, and the undo history.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "DecorationApiTestSupport.h"
#include "FzDocTestSupport.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneHeaderFooterApi.h"
#include "api/FolvaneHeaderFooterSettingsApi.h"
#include "api/FolvaneImageApi.h"
#include "api/FolvanePageApi.h"
#include "api/FolvaneUndoApi.h"
#include "decoration/PdfHeaderFooterSettingsData.h"

namespace {

using decotest::BlankPages;
using decotest::Doc;
using decotest::Open;
using decotest::PageText;
using decotest::PageTexts;
using decotest::Saved;
using Settings = decotest::Owned<folvane_header_footer_settings, FOLVANE_DestroyHeaderFooterSettings>;

// Slot text holding a macro instead of finished wording. Added to the second page of a three-page
// file it draws "Page 2 of 3", while settings loaded from a saved file give back this unexpanded
// string.
constexpr const char* kPageOfTotal = "<<page_page_index_of_page_total_num>>";

// Helvetica 12, en-US, every margin 36 unless given.
Settings Make(const std::vector<std::pair<uint32_t, std::string>>& slots, float left = 36, float bottom = 36,
              float right = 36, float top = 36)
{
    // Zero-initialised, so every field that is not set below reaches the library as zero instead
    // of as stack garbage.
    FOLVANE_HEADER_FOOTER_INFO_s info = {};
    std::strcpy(info.textStyle.fontName, "Helvetica");
    info.textStyle.fontSize = 12;
    // The array runs left, bottom, right, top, and the parameters of Make follow that order, so a
    // call ending in 50, 30, 40, 36 means a bottom margin of 30 and a top margin of 36.
    info.margins[0] = left;
    info.margins[1] = bottom;
    info.margins[2] = right;
    info.margins[3] = top;
    decotest::EveryPage(info);
    info.localeId = 2;
    Settings settings(FOLVANE_CreateHeaderFooterSettings(&info));
    // The first member of each pair is the slot index. As the placement test shows, 0, 1 and 2 are
    // the left, middle and right header and 4 is the middle footer. Slots left out keep no text,
    // and an empty list gives settings that cannot be added.
    for (const auto& slot : slots)
        EXPECT_EQ(1, FOLVANE_SetHeaderFooterSettingsText(settings.get(), slot.first, slot.second.c_str()));
    return settings;
}

// Looks behind the opaque handle at the library's own settings data, so tests can read slot texts
// and form ids. The reference points into the handle and is valid only as long as the Settings
// object lives.
const folvane::PdfHeaderFooterSettingsData& DataOf(const Settings& s)
{
    return *reinterpret_cast<const folvane::PdfHeaderFooterSettingsData*>(s.get());
}

// One word with its box in points. Since y grows downwards, y0 is the upper edge of the box and y1
// the lower one.
struct Word {
    std::string text;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Poppler's word boxes on the displayed page (origin top left), and the page's size.
std::vector<Word> Words(const std::string& pdf, int page, double* width, double* height)
{
    // Pages count from 1 here, as pdftotext counts them, while the library's functions count from
    // 0. The trailing "-" sends the result to standard output, where Run picks it up.
    const std::string n = std::to_string(page);
    const std::string html = fzdoctest::Run({"pdftotext", "-bbox", "-f", n, "-l", n, pdf, "-"}).output;
    std::smatch m;
    // If no page element is found, width and height are left untouched, so callers start them at
    // 0.
    if (std::regex_search(html, m, std::regex("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""))) {
        *width = std::stod(m[1]);
        *height = std::stod(m[2]);
    }
    std::vector<Word> words;
    // Groups 1 to 4 are the box and group 5 is the text. The text is taken as it stands in the
    // HTML, without decoding entities, so searched words should keep to plain letters.
    const std::regex word("<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>");
    for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it)
        words.push_back(Word{(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                             std::stod((*it)[4])});
    return words;
}

// Matches the whole word and returns the first hit, or null if there is none. The pointer leads
// into the caller's vector, which must outlive it and stay unchanged.
const Word* Find(const std::vector<Word>& words, const std::string& text)
{
    for (const Word& w : words) {
        if (w.text == text)
            return &w;
    }
    return nullptr;
}

// Header/footer form XObjects in the file, and the "VYX" names pages give them.
int CountHeaderForms(const std::string& pdf)
{
    // The QDF form without object streams writes dictionaries out as plain text, which is what
    // makes a string search for the key possible; in a compressed object stream it would be
    // missed.
    const std::string qdf = fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", pdf, "-"}).output;
    int count = 0;
    for (size_t at = qdf.find("/Private /Header"); at != std::string::npos; at = qdf.find("/Private /Header", at + 1))
        ++count;
    return count;
}

} // namespace

// Puts three header slots and one footer slot on the first page, saves, and compares the word
// boxes another reader reports with positions computed from the margins and the displayed crop
// box.
TEST(FolvaneHeaderFooterApiTest, SlotsStandInTheMarginsOfUprightRotatedAndCroppedPages)
{
    fzdoctest::TempDir dir;
    // Poppler's word boxes are in the displayed media box: the displayed crop box starts at
    // (x, y) in them and is width x height.
    struct Case {
        std::string source;
        double x, y, width, height;
    };
    const std::vector<Case> cases = {{BlankPages(dir, "a4.pdf", 1), 0, 0, 595, 842},
                                     {fzdoctest::CorpusFile("makeindex-rot90.pdf"), 0, 0, 792, 612},
                                     {fzdoctest::CorpusFile("pic-rot90-crop.pdf"), 20, 30, 280, 390}};
    for (const Case& c : cases) {
        const std::string& source = c.source;
        SCOPED_TRACE(source);
        Doc doc(Open(source));
        ASSERT_NE(nullptr, doc);
        // The left, bottom and right margins differ by 10 or more, beyond the tolerances below, so
        // mixing up two of those sides shows. Only the top margin of 36 lies near another one.
        Settings settings =
            Make({{0, "HdrLeft"}, {1, "HdrMid"}, {2, "HdrRight"}, {4, "FtrMid"}}, 50, 30, 40, 36);
        ASSERT_EQ(1, FOLVANE_AddHeaderFooter(doc.get(), 0, settings.get(), 1));
        const std::string saved = Saved(doc, dir, "placed.pdf");
        double pageWidth = 0, pageHeight = 0;
        const std::vector<Word> words = Words(saved, 1, &pageWidth, &pageHeight);
        const Word* left = Find(words, "HdrLeft");
        const Word* mid = Find(words, "HdrMid");
        const Word* right = Find(words, "HdrRight");
        const Word* footer = Find(words, "FtrMid");
        // All four words must have been found before the pointers are followed; a missing one ends
        // the test here instead of crashing below.
        ASSERT_TRUE(left && mid && right && footer);
        // The header's words end about marginTop below the top edge; the footer's box begins
        // marginBottom above the bottom edge.
        for (const Word* w : {left, mid, right})
            EXPECT_NEAR(c.y + 36.0, w->y1, 4.0) << w->text;
        // Counted from the top: on the A4 page the footer's box starts near 842 - 30 = 812, on the
        // cropped page near 30 + 390 - 30 = 390.
        EXPECT_NEAR(c.y + c.height - 30.0, footer->y0, 4.0);
        EXPECT_NEAR(c.x + 50.0, left->x0, 3.0);
        // The right slot is checked by its right edge, because its text is aligned to the margin
        // on that side: 20 + 280 - 40 = 260 on the cropped page.
        EXPECT_NEAR(c.x + c.width - 40.0, right->x1, 3.0);
        // The middle slots are centred on the page and not between the margins. With margins of 50
        // and 40 the two centres lie 5 points apart, which is more than the tolerance of 3.
        EXPECT_NEAR(c.x + c.width / 2.0, (mid->x0 + mid->x1) / 2.0, 3.0);
        EXPECT_NEAR(c.x + c.width / 2.0, (footer->x0 + footer->x1) / 2.0, 3.0);
        // Upright on the displayed page: the words run left to right, wider than tall.
        EXPECT_GT(left->x1 - left->x0, left->y1 - left->y0);
    }
}

// Checks that a header box is anchored by its bottom edge at the top margin and grows upwards,
// even past the page, rather than being pushed down or shrunk to fit.
TEST(FolvaneHeaderFooterApiTest, ABoxTallerThanItsMarginReachesBeyondThePageEdge)
{
    fzdoctest::TempDir dir;
    Doc doc(Open(BlankPages(dir, "a4.pdf", 1)));
    Settings settings = Make({{0, "Tall"}}, 36, 36, 36, 10);
    // Enlarges the font directly in the settings data, so that a 20 point line meets a top margin
    // of only 10.
    reinterpret_cast<folvane::PdfHeaderFooterSettingsData*>(settings.get())->font.size = 20;
    ASSERT_EQ(1, FOLVANE_AddHeaderFooter(doc.get(), 0, settings.get(), 1));
    const std::string saved = Saved(doc, dir, "tall.pdf");
    double width = 0, height = 0;
    const std::vector<Word> words = Words(saved, 1, &width, &height);
    const Word* word = Find(words, "Tall");
    ASSERT_NE(nullptr, word);
    // Poppler's word box reaches the face's descent below the letters' foot, which stands on
    // the box's bottom edge, 10 pt down.
    EXPECT_GT(word->y1, 10.0 - 1.0);
    // With a margin of 10 and size 20 the lower edge of the word must lie between 9 and 16; the
    // upper bound leaves three tenths of the font size for the descent.
    EXPECT_LT(word->y1, 10.0 + 0.3 * 20);
    // The box's lower-left corner sits 10 pt below the top edge and its top edge above it.
    const std::string qdf = fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", saved, "-"}).output;
    std::smatch m;
    // Takes the first /BBox in the file, which works because the source page is blank. Groups 2
    // and 4 are the lower and upper y of the form's box.
    ASSERT_TRUE(std::regex_search(qdf, m, std::regex("/BBox\\s*\\[\\s*([-0-9.]+)\\s+([-0-9.]+)\\s+([-0-9.]+)\\s+([-0-9.]+)\\s*\\]")));
    const double bottom = std::stod(m[2]);
    const double top = std::stod(m[4]);
    EXPECT_GT(top - bottom, 20.0);
    const std::string number = "([-0-9.]+)";
    // Reads the six operands of the cm that stands directly before the form is drawn. The sixth is
    // the vertical shift, which carries the form's own coordinates to the page.
    ASSERT_TRUE(std::regex_search(qdf, m, std::regex(number + " " + number + " " + number + " " + number + " " + number +
                                                     " " + number + " cm\\s*/VYX[0-9]+ Do")));
    const double f = std::stod(m[6]);
    // Page space counts from the bottom, so 10 points below the top edge of an A4 page is y = 832,
    // and that is where the lower edge of the box must land.
    EXPECT_NEAR(842.0 - 10.0, f + bottom, 0.5);
    EXPECT_GT(f + top, 842.0 + 9.0);
}

// Adds one settings object to three pages and checks, by the form ids, the forms in the saved file
// and the page texts, whether a form is shared or made anew for each page.
TEST(FolvaneHeaderFooterApiTest, PageNumberSlotsGetAFormPerPageOthersShareOne)
{
    struct Case {
        const char* name;
        uint32_t slot;
        std::string text;
        int forms;
        bool perPageText;
    };
    const std::vector<Case> cases = {
        {"page-number footer", 4, kPageOfTotal, 3, true},
        {"macro-free header", 0, "Draft copy", 1, false},
        {"date-only header", 2, "<<mm/dd/yyyy>>", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fzdoctest::TempDir dir;
        Doc doc(Open(BlankPages(dir, "three.pdf", 3)));
        Settings settings = Make({{c.slot, c.text}});
        uint64_t first = 0;
        for (int page = 0; page < 3; ++page) {
            ASSERT_EQ(1, FOLVANE_AddHeaderFooter(doc.get(), page, settings.get(), 1));
            // The id has to be taken after the first page, since later adds may overwrite it: a
            // page-number slot then holds the form made last, while a shared slot still holds the
            // first one.
            if (page == 0)
                first = DataOf(settings).slotXObjectIds[c.slot];
        }
        const uint64_t last = DataOf(settings).slotXObjectIds[c.slot];
        EXPECT_NE(0u, last);
        // Equal ids mean that the form was reused. For the page-number row the two must differ,
        // for the other two rows they must agree.
        EXPECT_EQ(!c.perPageText, first == last);
        const std::string saved = Saved(doc, dir, "out.pdf");
        EXPECT_EQ(c.forms, CountHeaderForms(saved));
        const std::vector<std::string> texts = PageTexts(saved);
        ASSERT_EQ(3u, texts.size());
        for (int page = 0; page < 3; ++page) {
            if (c.perPageText) {
                EXPECT_NE(std::string::npos, texts[page].find("Page " + std::to_string(page + 1) + " of 3"))
                    << texts[page];
            } else if (c.slot == 0) {
                // The date row has no text check, as its wording depends on the day the test runs;
                // its form count and ids are still checked.
                EXPECT_NE(std::string::npos, texts[page].find("Draft copy")) << texts[page];
            }
        }
        // Each page names the form under its own "VYX" name (the last named form is the third
        // page's own for a page-number slot).
        const std::string qdf = fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", saved, "-"}).output;
        // Matches a resource entry, a name followed by an object reference. Uses of the name in
        // page content are followed by Do and do not match, so the count is 3 even where all pages
        // point to one form.
        const std::regex named("/VYX[0-9]+ [0-9]+ 0 R");
        EXPECT_EQ(3, std::distance(std::sregex_iterator(qdf.begin(), qdf.end(), named), std::sregex_iterator()));
    }
}

// Follows one footer through its whole life on a long file: added to all pages, saved, read by
// several tools, reopened, removed, and added again from the settings stored in the file.
TEST(FolvaneHeaderFooterApiTest, PageOfTotalFooterOnATeXFileSurvivesASaveAndARemoval)
{
    fzdoctest::TempDir dir;
    const std::string source = fzdoctest::CorpusFile("dvipdfmx.pdf");
    Doc doc(Open(source));
    ASSERT_NE(nullptr, doc);
    const int pages = FOLVANE_GetPageCount(doc.get());
    // The expected texts below contain the total, so a changed corpus file has to fail here rather
    // than in 48 misleading text checks.
    ASSERT_EQ(48, pages);
    Settings settings = Make({{4, kPageOfTotal}});
    for (int page = 0; page < pages; ++page)
        ASSERT_EQ(1, FOLVANE_AddHeaderFooter(doc.get(), page, settings.get(), 1)) << page;
    const std::string saved = Saved(doc, dir, "numbered.pdf");
    const std::vector<std::string> texts = PageTexts(saved);
    ASSERT_EQ(48u, texts.size());
    for (int page = 0; page < pages; ++page) {
        const std::string want = "Page " + std::to_string(page + 1) + " of 48";
        EXPECT_NE(std::string::npos, texts[page].find(want)) << page;
    }
    EXPECT_NE(std::string::npos, PageText(saved, 7).find("Page 7 of 48"));
    // The 48 footers draw one embedded subset, stored once.
    const std::string sourceJson = fzdoctest::Run({"qpdf", "--json", source}).output;
    const std::string json = fzdoctest::Run({"qpdf", "--json", saved}).output;
    // The pattern leaves the closing quote off, so /FontFile2 and /FontFile3 are counted along
    // with /FontFile. One more than in the source means that a single font program was added for
    // all pages.
    EXPECT_EQ(decotest::CountMatches(sourceJson, "\"/FontFile") + 1, decotest::CountMatches(json, "\"/FontFile"));
    EXPECT_TRUE(decotest::AddedFontsAreEmbeddedSubsets(source, saved, 1));
    // Both renderers put the footer in the same place: what differs from the original page.
    for (int page : {1, 30}) {
        SCOPED_TRACE(page);
        // One box for each renderer, holding the smallest x and y and the largest x and y of the
        // changed pixels.
        int box[2][4];
        for (int reader = 0; reader < 2; ++reader) {
            // Source and result are rendered by the same tool at the same resolution, so the
            // pixels can be compared one to one and whatever differs is the footer.
            const imagetest::Raster before = reader ? imagetest::MutoolRender(source, dir.File("a.ppm"), page, 36)
                                                    : imagetest::PopplerRender(source, dir.File("a"), page, 36);
            const imagetest::Raster after = reader ? imagetest::MutoolRender(saved, dir.File("b.ppm"), page, 36)
                                                   : imagetest::PopplerRender(saved, dir.File("b"), page, 36);
            ASSERT_EQ(before.width, after.width);
            ASSERT_EQ(before.height, after.height);
            int* b = box[reader];
            // Starts as an inverted box: the minimums at the image size, the maximums at -1.
            // Without a changed pixel the maximums stay at -1, which the assertion after the loops
            // catches.
            b[0] = after.width, b[1] = after.height, b[2] = -1, b[3] = -1;
            for (int y = 0; y < after.height; ++y) {
                for (int x = 0; x < after.width; ++x) {
                    // Compares the first channel only. The threshold of 64 ignores faint
                    // differences, and dark text on white paper lies far above it.
                    if (std::abs(int(before.At(x, y)[0]) - int(after.At(x, y)[0])) > 64) {
                        b[0] = std::min(b[0], x), b[1] = std::min(b[1], y);
                        b[2] = std::max(b[2], x), b[3] = std::max(b[3], y);
                    }
                }
            }
            ASSERT_GE(b[2], 0) << (reader ? "mutool" : "pdftoppm");
            // In the bottom margin, centred (36 dpi: 0.5 px a point).
            EXPECT_GT(b[1], after.height - 36 / 2 - 4);
            EXPECT_NEAR(after.width / 2.0, (b[0] + b[2]) / 2.0, 3.0);
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(box[0][i], box[1][i], 2) << i;
    }
    EXPECT_EQ(0, fzdoctest::Run({"mutool", "draw", "-q", "-o", dir.File("all%d.png"), "-r", "10", saved}).status);

    // Reopened: the settings come back with the macro unexpanded, no form ids and their
    // locale; the footers go from every page, and the read-back settings number the pages
    // again in the wording of that locale.
    Doc reopened(Open(saved));
    ASSERT_NE(nullptr, reopened);
    Settings read(FOLVANE_LoadFirstHeaderFooterSettings(reopened.get()));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(kPageOfTotal, DataOf(read).slotTexts[4]);
    EXPECT_EQ("", DataOf(read).slotTexts[0]);
    // Form ids belong to the session that created the forms; loaded settings carry 0 until they
    // are added to a page again.
    EXPECT_EQ(0u, DataOf(read).slotXObjectIds[4]);
    EXPECT_EQ("en-US", DataOf(read).locale);
    // Deleting by settings looks for the forms that the ids name. These ids are 0, so nothing
    // matches and nothing is removed, which leaves the footers to the plain delete below.
    EXPECT_EQ(0, FOLVANE_DeleteHeaderFooterWithSettings(reopened.get(), 0, read.get()));
    for (int page = 0; page < pages; ++page)
        ASSERT_EQ(1, FOLVANE_DeleteHeaderFooter(reopened.get(), page, 0)) << page;
    // The first page has already lost its footer, so a second delete finds nothing and reports 0.
    EXPECT_EQ(0, FOLVANE_DeleteHeaderFooter(reopened.get(), 0, 0));
    const std::string cleared = Saved(reopened, dir, "cleared.pdf");
    // Wrapped in Settings so that a handle returned against expectation is still destroyed.
    EXPECT_EQ(nullptr, Settings(FOLVANE_LoadFirstHeaderFooterSettings(reopened.get())).get());
    for (const std::string& text : PageTexts(cleared))
        EXPECT_EQ(std::string::npos, text.find(" of 48"));
    for (int page = 0; page < pages; ++page)
        ASSERT_EQ(1, FOLVANE_AddHeaderFooter(reopened.get(), page, read.get(), 1)) << page;
    const std::vector<std::string> again = PageTexts(Saved(reopened, dir, "again.pdf"));
    ASSERT_EQ(48u, again.size());
    for (int page = 0; page < pages; ++page)
        EXPECT_NE(std::string::npos, again[page].find("Page " + std::to_string(page + 1) + " of 48")) << again[page];
}

// A header removed without a backup leaves nothing of its own in a full save (its forms, their
// settings and the page's names for them); the page that still shows its own keeps it.
TEST(FolvaneHeaderFooterApiTest, ARemovedHeaderLeavesNothingOfItsOwnInTheFile)
{
    fzdoctest::TempDir dir;
    Doc doc(Open(BlankPages(dir, "two.pdf", 2)));
    Settings gone = Make({{0, "Vanishinghead"}});
    Settings kept = Make({{0, "Stayinghead"}});
    ASSERT_EQ(1, FOLVANE_AddHeaderFooter(doc.get(), 0, gone.get(), 1));
    ASSERT_EQ(1, FOLVANE_AddHeaderFooter(doc.get(), 1, kept.get(), 1));
    // Proves that the word can be found in this plain form while the header is there; without
    // that, its absence after the delete would say nothing.
    const std::string before = fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", Saved(doc, dir, "b.pdf"), "-"}).output;
    ASSERT_NE(std::string::npos, before.find("Vanishinghead"));
    ASSERT_EQ(1, FOLVANE_DeleteHeaderFooter(doc.get(), 0, 0));
    const std::string saved = Saved(doc, dir, "removed.pdf");
    const std::string qdf = fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", saved, "-"}).output;
    EXPECT_EQ(std::string::npos, qdf.find("Vanishinghead"));
    EXPECT_NE(std::string::npos, qdf.find("Stayinghead"));
    // The string search above would also be satisfied by stored settings alone, so the second page
    // is read as text to see that its header is still drawn.
    const std::string second = fzdoctest::Run({"pdftotext", "-f", "2", "-l", "2", saved, "-"}).output;
    EXPECT_NE(std::string::npos, second.find("Stayinghead"));
}

// Runs short series of deletes and restores on equal documents and compares both the return values
// and the pages that still show the header.
TEST(FolvaneHeaderFooterApiTest, DeletesRestoresAndTheHistory)
{
    struct Case {
        const char* name;
        // Run on a fresh three-page document with "Head" on every page and a page-number
        // footer; the results of each call in order.
        std::function<std::vector<int>(folvane_document, folvane_header_footer_settings)> run;
        std::vector<int> want;
        // Pages whose text still shows "Head" afterwards.
        std::vector<bool> headed;
    };
    const std::vector<Case> cases = {
        {"delete without backup after a backup elsewhere keeps that backup",
         [](folvane_document d, folvane_header_footer_settings) {
             // The calls stand in a braced list, whose elements are evaluated from left to right,
             // so they run in the order written. As arguments of an ordinary function call their
             // order would be open.
             return std::vector<int>{FOLVANE_DeleteHeaderFooter(d, 0, 1), FOLVANE_DeleteHeaderFooter(d, 1, 0),
                                     FOLVANE_RestoreBackupHeaderFooter(d, 0)};
         },
         {1, 1, 1},
         {true, false, true}},
        {"a backup on another page drops the first: a restore inserts only this page's objects",
         [](folvane_document d, folvane_header_footer_settings) {
             // The second delete replaces the backup of page 0, so restoring page 0 gives 0 and it
             // stays bare. Page 1 comes back once; the next restore finds the backup used up.
             return std::vector<int>{FOLVANE_DeleteHeaderFooter(d, 0, 1), FOLVANE_DeleteHeaderFooter(d, 1, 1),
                                     FOLVANE_RestoreBackupHeaderFooter(d, 0), FOLVANE_RestoreBackupHeaderFooter(d, 1),
                                     FOLVANE_RestoreBackupHeaderFooter(d, 1)};
         },
         {1, 1, 0, 1, 0},
         {false, true, true}},
        {"restore without a backup, delete on a bare page",
         [](folvane_document d, folvane_header_footer_settings) {
             // Nothing has been deleted yet, so the restore gives 0. The first delete on page 2
             // works, the second finds a bare page, and page 9 does not exist.
             return std::vector<int>{FOLVANE_RestoreBackupHeaderFooter(d, 2), FOLVANE_DeleteHeaderFooter(d, 2, 1),
                                     FOLVANE_DeleteHeaderFooter(d, 2, 1), FOLVANE_DeleteHeaderFooter(d, 9, 1)};
         },
         {0, 1, 0, 0},
         {true, true, false}},
        {"with settings: the page-number form goes only where the id names it",
         [](folvane_document d, folvane_header_footer_settings s) {
             // The pages were filled in order, so the settings hold the form ids of page 2, and
             // the delete succeeds there exactly once. The calls with a page out of range and with
             // null settings fail and leave page 0 as it was.
             return std::vector<int>{FOLVANE_DeleteHeaderFooterWithSettings(d, 2, s),
                                     FOLVANE_DeleteHeaderFooterWithSettings(d, 2, s),
                                     FOLVANE_DeleteHeaderFooterWithSettings(d, 9, s),
                                     FOLVANE_DeleteHeaderFooterWithSettings(d, 0, nullptr)};
         },
         {1, 0, 0, 0},
         {true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fzdoctest::TempDir dir;
        Doc doc(Open(BlankPages(dir, "three.pdf", 3)));
        Settings settings = Make({{0, "Head"}, {4, kPageOfTotal}});
        for (int page = 0; page < 3; ++page)
            ASSERT_EQ(1, FOLVANE_AddHeaderFooter(doc.get(), page, settings.get(), 1));
        EXPECT_EQ(c.want, c.run(doc.get(), settings.get()));
        const std::string saved = Saved(doc, dir, "out.pdf");
        const std::vector<std::string> texts = PageTexts(saved);
        ASSERT_EQ(3u, texts.size());
        for (int page = 0; page < 3; ++page) {
            EXPECT_EQ(c.headed[page], texts[page].find("Head") != std::string::npos) << page;
            // What a restore brought back is the page's own footer, never another page's.
            for (int other = 0; other < 3; ++other) {
                // A page showing another page's number would mean that a restore or a shared form
                // had mixed up the footers.
                if (other != page) {
                    EXPECT_EQ(std::string::npos, texts[page].find("Page " + std::to_string(other + 1) + " of"));
                }
            }
        }
    }
}

// Builds an undoable step first, then checks that refused calls leave it in place and that a
// successful add drops it. The end follows one slot through new text, no text and text again.
TEST(FolvaneHeaderFooterApiTest, FailuresKeepTheHistoryAndSuccessesClearIt)
{
    fzdoctest::TempDir dir;
    Doc doc(Open(BlankPages(dir, "two.pdf", 2)));
    // An undoable image move on the second page.
    std::vector<unsigned char> pixels(8 * 8 * 3, 128);
    FOLVANE_IMAGE_COMPRESSION_s raw = {};
    raw.type = 5;
    folvane_vy_image image = FOLVANE_CreateVYImage(doc.get(), 8, 8, 8, 3, 72, 72, 0, 0, nullptr, nullptr,
                                                   pixels.data(), 192, 192, &raw, nullptr);
    FOLVANE_POINT_s at = {100, 100};
    int32_t id = 0;
    FOLVANE_OBJECT_ID_s objectId = {};
    // The image goes on the second page, while the header calls below work on the first, so the
    // history is seen to belong to the whole document.
    ASSERT_EQ(1, FOLVANE_AddImageVYImage(doc.get(), 1, image, &at, &id, &objectId, 1.0f));
    const uint32_t uid = static_cast<uint32_t>(id);
    FOLVANE_DEVICE_RECT_F_s rect = {};
    ASSERT_EQ(1, FOLVANE_GetImageRect(doc.get(), 1, &uid, &rect));
    rect.x0 += 20;
    rect.x1 += 20;
    ASSERT_EQ(1, FOLVANE_SetImageRect(doc.get(), 1, &uid, &rect));
    ASSERT_EQ(1, FOLVANE_CanUndo(doc.get()));
    Settings settings = Make({{1, "Title"}});
    Settings empty = Make({});
    // From here to the null load, each call fails for its own reason: nothing to delete, no
    // backup, settings without text, a page out of range, or a null argument. CanUndo is asked
    // once after all of them.
    EXPECT_EQ(0, FOLVANE_DeleteHeaderFooter(doc.get(), 0, 0));
    EXPECT_EQ(0, FOLVANE_RestoreBackupHeaderFooter(doc.get(), 0));
    EXPECT_EQ(0, FOLVANE_AddHeaderFooter(doc.get(), 0, empty.get(), 0));
    EXPECT_EQ(0, FOLVANE_AddHeaderFooter(doc.get(), 2, settings.get(), 1));
    EXPECT_EQ(0, FOLVANE_AddHeaderFooter(nullptr, 0, settings.get(), 1));
    EXPECT_EQ(0, FOLVANE_AddHeaderFooter(doc.get(), 0, nullptr, 1));
    EXPECT_EQ(0, FOLVANE_UpdateHeaderFooter(doc.get(), -1, settings.get()));
    EXPECT_EQ(0, FOLVANE_DeleteHeaderFooterWithSettings(doc.get(), 0, settings.get()));
    EXPECT_EQ(nullptr, FOLVANE_LoadFirstHeaderFooterSettings(nullptr));
    EXPECT_EQ(nullptr, Settings(FOLVANE_LoadFirstHeaderFooterSettings(doc.get())).get());
    EXPECT_EQ(1, FOLVANE_CanUndo(doc.get()));
    ASSERT_EQ(1, FOLVANE_AddHeaderFooter(doc.get(), 0, settings.get(), 0));
    EXPECT_EQ(0, FOLVANE_CanUndo(doc.get()));
    // An update rebuilds the shared form; an emptied slot leaves nothing of its form in the
    // file, and text set again shows again.
    ASSERT_EQ(1, FOLVANE_SetHeaderFooterSettingsText(settings.get(), 1, "Retitled"));
    ASSERT_EQ(1, FOLVANE_UpdateHeaderFooter(doc.get(), 0, settings.get()));
    EXPECT_NE(std::string::npos, PageText(Saved(doc, dir, "retitled.pdf"), 1).find("Retitled"));
    ASSERT_EQ(1, FOLVANE_SetHeaderFooterSettingsText(settings.get(), 1, ""));
    ASSERT_EQ(1, FOLVANE_UpdateHeaderFooter(doc.get(), 0, settings.get()));
    const std::string emptied = Saved(doc, dir, "emptied.pdf");
    // Searching for "titled" catches a leftover of "Retitled", the last text drawn before the slot
    // was emptied.
    EXPECT_EQ(std::string::npos, PageText(emptied, 1).find("titled"));
    EXPECT_EQ(0, CountHeaderForms(emptied));
    ASSERT_EQ(1, FOLVANE_SetHeaderFooterSettingsText(settings.get(), 1, "Titled again"));
    ASSERT_EQ(1, FOLVANE_UpdateHeaderFooter(doc.get(), 0, settings.get()));
    const std::string again = Saved(doc, dir, "again.pdf");
    EXPECT_NE(std::string::npos, PageText(again, 1).find("Titled again"));
    // One form after the text returns: the update made a new one and left none from the earlier
    // texts behind.
    EXPECT_EQ(1, CountHeaderForms(again));
    FOLVANE_DestroyVYImage(doc.get(), image);
}
