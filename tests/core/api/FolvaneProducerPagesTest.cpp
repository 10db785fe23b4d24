// Editing and reading pages that other producers made (pdfTeX, LibreOffice, Chromium, Ghostscript),
// each with the edit that broke it, checked by independent readers: the words poppler finds,
// the fonts pdffonts lists, the marked content qpdf sees and the ink of a picture.

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvanePageTextApi.h"
#include "api/FolvaneTextBlockApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "resources/PdfFontService.h"

using folvane::PdfDocument;

namespace {

class FolvaneProducerPagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { folvane::PdfFontService::Instance().Initialize({}); }
};

std::unique_ptr<PdfDocument> Open(const std::string& path)
{
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    if (doc)
        doc->InitPageList();
    return doc;
}

folvane_document HandleOf(PdfDocument* doc)
{
    return reinterpret_cast<folvane_document>(doc);
}

std::vector<int32_t> Ints(const std::string& ascii)
{
    return std::vector<int32_t>(ascii.begin(), ascii.end());
}

std::string PopplerText(const std::string& pdf)
{
    return fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", "-layout", pdf, "-"}).output;
}

size_t CountWholeWord(const std::string& text, const std::string& word)
{
    const std::regex pattern("\\b" + word + "\\b");
    return static_cast<size_t>(std::distance(std::sregex_iterator(text.begin(), text.end(), pattern),
                                             std::sregex_iterator()));
}

size_t CountWords(const std::string& text)
{
    std::istringstream in(text);
    size_t n = 0;
    for (std::string w; in >> w;)
        ++n;
    return n;
}

// The engine's page text, lines joined by newlines (code points below 128 only).
std::string EngineText(folvane_document d)
{
    std::string out;
    folvane_page_text text = FOLVANE_CreatePageText(d, 0);
    if (!text)
        return out;
    for (int32_t l = 0; l < FOLVANE_GetPageTextLineCount(text); ++l) {
        for (int32_t g = 0; g < FOLVANE_GetPageTextLineGlyphCount(text, l); ++g) {
            FOLVANE_PAGE_TEXT_GLYPH_s glyph = {};
            FOLVANE_GetPageTextGlyph(text, l, g, &glyph);
            for (int32_t u : glyph.unicode) {
                if (u > 0)
                    out += u < 128 ? static_cast<char>(u) : '?';
            }
        }
        out += '\n';
    }
    FOLVANE_DestroyPageText(text);
    return out;
}

// pdffonts rows of page 1 whose names the source's page 1 does not list.
std::vector<std::string> NewFontRows(const std::string& source, const std::string& out)
{
    auto rows = [](const std::string& pdf) {
        std::vector<std::string> lines;
        std::istringstream in(fzdoctest::Run({"pdffonts", "-f", "1", "-l", "1", pdf}).output);
        std::string line;
        for (int i = 0; std::getline(in, line); ++i) {
            if (i >= 2 && !line.empty())
                lines.push_back(line);
        }
        return lines;
    };
    std::set<std::string> before;
    for (const std::string& row : rows(source))
        before.insert(row.substr(0, row.find(' ')));
    std::vector<std::string> added;
    for (const std::string& row : rows(out)) {
        if (!before.count(row.substr(0, row.find(' '))))
            added.push_back(row);
    }
    return added;
}

struct MarkCounts {
    size_t bdc = 0, bmc = 0, emc = 0, mcids = 0, distinctMcids = 0;
};

// Marked content of page 1's content as qpdf writes it out uncompressed.
MarkCounts CountMarks(const std::string& pdf, const std::string& dir)
{
    const std::string qdf = dir + "/marks-qdf.pdf";
    fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", "--pages", pdf, "1", "--", pdf, qdf});
    const std::string text = fzdoctest::ReadFile(qdf);
    MarkCounts c;
    std::set<std::string> ids;
    size_t at = 0;
    while ((at = text.find("stream\n", at)) != std::string::npos) {
        const size_t end = text.find("endstream", at);
        if (end == std::string::npos)
            break;
        const std::string body = text.substr(at, end - at);
        at = end;
        if (body.find(" BT") == std::string::npos && body.find("BT\n") == std::string::npos)
            continue;
        for (size_t p = 0; (p = body.find("BDC", p)) != std::string::npos; p += 3)
            ++c.bdc;
        for (size_t p = 0; (p = body.find("BMC", p)) != std::string::npos; p += 3)
            ++c.bmc;
        for (size_t p = 0; (p = body.find("EMC", p)) != std::string::npos; p += 3)
            ++c.emc;
        const std::regex mcid("/MCID ([0-9]+)");
        for (auto it = std::sregex_iterator(body.begin(), body.end(), mcid); it != std::sregex_iterator(); ++it) {
            ++c.mcids;
            ids.insert((*it)[1]);
        }
    }
    c.distinctMcids = ids.size();
    return c;
}

// A grey picture of page 1 as pdftoppm draws it.
std::string Picture(const std::string& pdf, const std::string& dir, const std::string& name)
{
    const std::string prefix = dir + "/" + name;
    fzdoctest::Run({"pdftoppm", "-f", "1", "-l", "1", "-r", "40", "-gray", "-singlefile", pdf, prefix});
    return fzdoctest::ReadFile(prefix + ".pgm");
}

size_t DifferingBytes(const std::string& a, const std::string& b)
{
    if (a.size() != b.size() || a.empty())
        return SIZE_MAX;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i] ? 1 : 0;
    return n;
}

// Every word poppler finds stands where it stood, to the rounding of written numbers.
void ExpectSameWords(const std::string& expected, const std::string& actual)
{
    auto words = [](const std::string& pdf) {
        const std::string html = fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", "-bbox", pdf, "-"}).output;
        const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                              "yMax=\"([0-9.]+)\">([^<]*)</word>");
        std::vector<std::pair<std::string, std::vector<double>>> out;
        for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
            out.push_back({(*it)[5], {std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                                      std::stod((*it)[4])}});
        return out;
    };
    const auto a = words(expected);
    const auto b = words(actual);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].first, b[i].first);
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(a[i].second[k], b[i].second[k], 0.01) << a[i].first;
    }
}

bool AddNoteAt(folvane_document d, float x, float y)
{
    FOLVANE_TEXT_STYLE_s style = {};
    const FOLVANE_POINT_s at = {x, y};
    int32_t index = -1;
    if (FOLVANE_AddTextBlockAtPos(d, 0, &at, &style, &index) != 1)
        return false;
    const std::vector<int32_t> text = Ints("Note");
    return FOLVANE_AddTextLinesInTextBlock(d, 0, text.data(), static_cast<uint32_t>(text.size())) == 1;
}

void UndoAll(folvane_document d)
{
    for (int i = 0; i < 64 && FOLVANE_CanUndo(d); ++i)
        FOLVANE_DestroyUndoInfo(FOLVANE_Undo(d));
}

} // namespace

// A Word-like page whose space glyph has no Unicode value (a LibreOffice page with the space
// taken out of its ToUnicode maps): page text, find and replace see the words poppler sees.
TEST_F(FolvaneProducerPagesTest, UnmappedSpaceGlyphPartsWordsForTextFindAndReplace)
{
    fzdoctest::TempDir dir;
    const std::string source = fzdoctest::CorpusFile("libreoffice-unmapped-space.pdf");
    std::unique_ptr<PdfDocument> doc = Open(source);
    ASSERT_NE(nullptr, doc);
    const folvane_document d = HandleOf(doc.get());
    const std::string text = EngineText(d);
    EXPECT_EQ(CountWords(PopplerText(source)), CountWords(text)) << text;
    EXPECT_NE(std::string::npos, text.find("the office staff found")) << text;

    const std::vector<int32_t> query = Ints("office staff");
    const FOLVANE_TEXT_FIND_OPTIONS_s whole = {1, 1, 0};
    ASSERT_EQ(1, FOLVANE_FindTextInTextBlock(d, 0, query.data(), static_cast<uint32_t>(query.size()), &whole));
    const std::vector<int32_t> with = Ints("crew");
    ASSERT_EQ(1, FOLVANE_ReplaceTextInTextBlock(d, 0, with.data(), static_cast<uint32_t>(with.size())));
    const std::string out = dir.File("replaced.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, out.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    const std::string after = PopplerText(out);
    EXPECT_EQ(1u, CountWholeWord(after, "crew")) << after;
    EXPECT_EQ(std::string::npos, after.find("office staff")) << after;
}

// A rewrite of the page (a note typed elsewhere) keeps every marked-content sequence once
// around the same objects: Chromium's ActualText spans stay inside their BT, so poppler still
// reads the ligatures as their letters, and a tagged LibreOffice page keeps its MCIDs unique.
// Undo gives the page back as it was drawn.
TEST_F(FolvaneProducerPagesTest, RewriteKeepsMarkedContentSequencesOnce)
{
    struct Case {
        const char* file;
        std::vector<std::string> words;
    } cases[] = {
        {"chromium-ligatures.pdf", {"office", "staff", "fixed", "final", "offer", "filed", "different", "affair",
                                     "official", "traffic"}},
        {"libreoffice-tagged.pdf", {"office", "highlighted", "paragraph"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fzdoctest::TempDir dir;
        const std::string source = fzdoctest::CorpusFile(c.file);
        const MarkCounts before = CountMarks(source, dir.Path());
        ASSERT_GT(before.bdc, 0u);
        std::unique_ptr<PdfDocument> doc = Open(source);
        ASSERT_NE(nullptr, doc);
        const folvane_document d = HandleOf(doc.get());
        ASSERT_TRUE(AddNoteAt(d, 20, 20));
        const std::string typed = dir.File("typed.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(d, typed.c_str()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(typed));
        const MarkCounts after = CountMarks(typed, dir.Path());
        EXPECT_EQ(before.bdc, after.bdc);
        EXPECT_EQ(after.bdc + after.bmc, after.emc);
        EXPECT_EQ(before.mcids, after.mcids);
        EXPECT_EQ(after.mcids, after.distinctMcids);
        const std::string text = PopplerText(typed);
        for (const std::string& word : c.words)
            EXPECT_GE(CountWholeWord(text, word), 1u) << word << "\n" << text;
        EXPECT_GE(CountWholeWord(text, "Note"), 1u) << text;

        UndoAll(d);
        const std::string undone = dir.File("undone.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(d, undone.c_str()));
        const MarkCounts back = CountMarks(undone, dir.Path());
        EXPECT_EQ(before.bdc, back.bdc);
        EXPECT_EQ(before.mcids, back.mcids);
        EXPECT_EQ(back.mcids, back.distinctMcids);
        // Drawn as before, but for a few edge pixels of numbers written back rounded.
        EXPECT_LT(DifferingBytes(Picture(source, dir.Path(), "source"), Picture(undone, dir.Path(), "undone")), 64u);
    }
}

// Replace-all where word gaps are TJ numbers and the replacement comes in another font (a
// pdfTeX paragraph; a XeTeX title whose first letter the page's font has and the rest not):
// every replaced word stands apart and whole, so poppler finds as many as were reported, also
// where the word ended a line and the reflow brought the next word up behind it.
TEST_F(FolvaneProducerPagesTest, ReplaceAllCountsWhatPopplerFinds)
{
    struct Case {
        const char* file;
        const char* word;
        const char* with;
        std::vector<std::string> neighbours;
    } cases[] = {
        {"pdflatex-without.pdf", "without", "REPLACED", {"a", "the", "effort", "delay", "help", "doubt", "fear"}},
        {"dvipdfmx.pdf", "Dvipdfmx", "Qzjkv", {"The", "User", "Project"}},
        // LibreOffice sets each wrapped line as a text object of its own: once the lines flow
        // together, a word gap is the room between two runs and no blank.
        {"libreoffice-impress-wrapped.pdf", "the", "thereupon", {"hold", "current", "flow", "river", "and", "water"}},
        {"libreoffice-writer-wrapped.pdf", "the", "thereupon", {"where", "sheep", "fast", "current", "before"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fzdoctest::TempDir dir;
        const std::string source = fzdoctest::CorpusFile(c.file);
        std::unique_ptr<PdfDocument> doc = Open(source);
        ASSERT_NE(nullptr, doc);
        const folvane_document d = HandleOf(doc.get());
        const std::vector<int32_t> query = Ints(c.word);
        const std::vector<int32_t> with = Ints(c.with);
        const FOLVANE_TEXT_FIND_OPTIONS_s whole = {1, 1, 0};
        const int32_t replaced =
            FOLVANE_ReplaceAllTextInTextBlock(d, 0, query.data(), static_cast<uint32_t>(query.size()), with.data(),
                                              static_cast<uint32_t>(with.size()), &whole);
        // pdfTeX's "with-" / "out" is hyphenated across two lines: neither reader sees the word.
        EXPECT_EQ(static_cast<int32_t>(CountWholeWord(PopplerText(source), c.word)), replaced);
        const std::string out = dir.File("replaced.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(d, out.c_str()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
        const std::string text = PopplerText(out);
        EXPECT_EQ(static_cast<size_t>(replaced), CountWholeWord(text, c.with)) << text;
        EXPECT_EQ(0u, CountWholeWord(text, c.word)) << text;
        for (const std::string& word : c.neighbours)
            EXPECT_GE(CountWholeWord(text, word), 1u) << word << "\n" << text;
        for (const std::string& row : NewFontRows(source, out))
            EXPECT_NE(std::string::npos, row.find(" yes yes yes ")) << row;
    }
}

// A replacement whose letters the page's fonts lack brings in an embedded subset, as typing
// does (Ghostscript's page asked for a face by name, which used to come unembedded), in the
// look of the replaced word: every word replaced here is regular, and so is the face (the stems
// Ghostscript measures made its copy of a LibreOffice page take a bold one). Undo takes the
// font out of the page's resources again.
TEST_F(FolvaneProducerPagesTest, ReplaceEmbedsItsFontAndUndoTakesItOut)
{
    struct Case {
        const char* file;
        const char* word;
    } cases[] = {
        {"texdraw.pdf", "TEXdraw"},
        {"pdflatex-without.pdf", "without"},
        {"libreoffice-contents.pdf", "Introduction"},
        {"ghostscript-libreoffice.pdf", "Third"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fzdoctest::TempDir dir;
        const std::string source = fzdoctest::CorpusFile(c.file);
        std::unique_ptr<PdfDocument> doc = Open(source);
        ASSERT_NE(nullptr, doc);
        const folvane_document d = HandleOf(doc.get());
        const std::vector<int32_t> query = Ints(c.word);
        const FOLVANE_TEXT_FIND_OPTIONS_s whole = {1, 1, 0};
        ASSERT_EQ(1, FOLVANE_FindTextInTextBlock(d, 0, query.data(), static_cast<uint32_t>(query.size()), &whole));
        const std::vector<int32_t> with = Ints("Qzjkv");
        ASSERT_EQ(1, FOLVANE_ReplaceTextInTextBlock(d, 0, with.data(), static_cast<uint32_t>(with.size())));
        const std::string out = dir.File("replaced.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(d, out.c_str()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
        EXPECT_EQ(1u, CountWholeWord(PopplerText(out), "Qzjkv"));
        const std::vector<std::string> added = NewFontRows(source, out);
        EXPECT_FALSE(added.empty());
        for (const std::string& row : added) {
            EXPECT_NE(std::string::npos, row.find(" yes yes yes ")) << row;
            EXPECT_EQ(std::string::npos, row.substr(0, row.find(' ')).find("Bold")) << row;
        }

        UndoAll(d);
        const std::string undone = dir.File("undone.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(d, undone.c_str()));
        EXPECT_TRUE(NewFontRows(source, undone).empty());
        // No name the edit gave a font is left in the file, in resources or content.
        const std::string qdf = dir.File("undone-qdf.pdf");
        fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", undone, qdf});
        EXPECT_EQ(std::string::npos, fzdoctest::ReadFile(qdf).find("/VYF"));
        EXPECT_EQ(CountWholeWord(PopplerText(source), c.word), CountWholeWord(PopplerText(undone), c.word));
        ExpectSameWords(source, undone);
    }
}

namespace {

// The lines of poppler's layout text of a page that hold the entry's title and end with its
// page number.
bool EntryEndsItsLine(const std::string& layout, const std::string& title, const std::string& number)
{
    std::istringstream in(layout);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(title);
        if (at == std::string::npos)
            continue;
        const size_t last = line.find_last_not_of(" \t");
        const size_t from = last == std::string::npos || last + 1 < number.size() ? 0 : last + 1 - number.size();
        if (last != std::string::npos && line.compare(from, number.size(), number) == 0 &&
            (from == 0 || !std::isdigit(static_cast<unsigned char>(line[from - 1]))))
            return true;
    }
    return false;
}

} // namespace

// Typing into one entry of a contents page (LibreOffice's dot tab leaders, TeX's spaced dot
// leaders) wraps that entry alone, and making an entry bold keeps its page number at the stop:
// every other entry keeps its line, ending with its number.
TEST_F(FolvaneProducerPagesTest, EditingAContentsEntryLeavesTheEntriesOnTheirLines)
{
    struct Entry {
        const char* title;
        const char* number;
    };
    struct Case {
        const char* file;
        int32_t page;
        FOLVANE_POINT_s at;
        // Typing at `at` when unset, else `at` to `to` is selected and made bold.
        FOLVANE_POINT_s to;
        std::vector<Entry> others;
        const char* shows;
        const char* typed = " and a few more words than the line holds";
    } cases[] = {
        {"libreoffice-contents.pdf", 0, {150, 108}, {},
         {{"Background of the work", "2"}, {"Design of the system", "7"}, {"Reading the input", "9"},
          {"Writing the output", "12"}, {"Evaluation", "15"}, {"Conclusion", "21"}}, "few more words"},
        {"dvipdfmx.pdf", 1, {211.5f, 286}, {},
         {{"Getting Started", "3"}, {"xdvipdfmx", "4"}, {"Legal Notice", "4"}, {"Installation and Usage", "4"},
          {"Quick Guide", "5"}}, "few more words"},
        // The title reaches the block's right edge once thickened: the gap before the number
        // gives up the room instead of the number going onto a line of its own.
        {"pdflatex-contents.pdf", 0, {44, 70}, {145, 70},
         {{"Sniffing the traffic", "1"}, {"Office affairs", "1"}, {"Final flights", "2"}}, "Sniffing the traffic"},
        // Ghostscript sets "used", the tab and the number in one run: the number is "2", not a
        // Roman "d2" (the entry took the next one into its paragraph).
        {"ghostscript-libreoffice-contents.pdf", 0, {146, 118}, {},
         {{"1 Overview", "iii"}, {"1.1 Scope of this manual", "1"}, {"1.1.2 Typographic conventions", "3"},
          {"1.2 Getting help", "5"}, {"2 Setting up", "8"}, {"2.1.1 Supported systems", "10"},
          {"2.2 First steps", "14"}, {"3 Reference", "117"}, {"Index", "243"}},
         "more words again", " and a few more words than the line holds, and more words again and again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fzdoctest::TempDir dir;
        const std::string source = fzdoctest::CorpusFile(c.file);
        std::unique_ptr<PdfDocument> doc = Open(source);
        ASSERT_NE(nullptr, doc);
        const folvane_document d = HandleOf(doc.get());
        if (c.to.x == 0) {
            ASSERT_EQ(1, FOLVANE_SetTextBlockFocus(d, c.page, &c.at));
            const std::vector<int32_t> text = Ints(c.typed);
            ASSERT_EQ(1,
                      FOLVANE_AddTextLinesInTextBlock(d, c.page, text.data(), static_cast<uint32_t>(text.size())));
        } else {
            ASSERT_EQ(1, FOLVANE_UpdateTextBlockSelection(d, c.page, &c.at, &c.to));
            ASSERT_EQ(1, FOLVANE_SetTextBlockBold(d, c.page, 1));
        }
        const std::string out = dir.File("edited.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(d, out.c_str()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
        const std::string page = std::to_string(c.page + 1);
        const std::string before = fzdoctest::Run({"pdftotext", "-f", page, "-l", page, "-layout", source, "-"}).output;
        const std::string after = fzdoctest::Run({"pdftotext", "-f", page, "-l", page, "-layout", out, "-"}).output;
        for (const Entry& e : c.others) {
            ASSERT_TRUE(EntryEndsItsLine(before, e.title, e.number)) << e.title;
            EXPECT_TRUE(EntryEndsItsLine(after, e.title, e.number)) << e.title << "\n" << after;
        }
        EXPECT_NE(std::string::npos, after.find(c.shows)) << after;

        UndoAll(d);
        const std::string undone = dir.File("undone.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(d, undone.c_str()));
        ExpectSameWords(source, undone);
    }
}

// LibreOffice paints a white rectangle behind highlighted words: undoing the deletion of the
// block puts the text back above it, as it was drawn.
TEST_F(FolvaneProducerPagesTest, UndoingABlockDeletionGivesBackTheDrawingOrder)
{
    fzdoctest::TempDir dir;
    const std::string source = fzdoctest::CorpusFile("libreoffice-tagged.pdf");
    std::unique_ptr<PdfDocument> doc = Open(source);
    ASSERT_NE(nullptr, doc);
    const folvane_document d = HandleOf(doc.get());
    const FOLVANE_POINT_s highlighted = {250, 110};
    int32_t index = -1;
    ASSERT_EQ(1, FOLVANE_GetTextBlockIndexAtPos(d, 0, &highlighted, &index));
    ASSERT_EQ(1, FOLVANE_DeleteTextBlock(d, 0, index));
    const std::string deleted = dir.File("deleted.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, deleted.c_str()));
    EXPECT_EQ(0u, CountWholeWord(PopplerText(deleted), "highlighted"));
    UndoAll(d);
    const std::string undone = dir.File("undone.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, undone.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(undone));
    EXPECT_EQ(1u, CountWholeWord(PopplerText(undone), "highlighted"));
    EXPECT_LT(DifferingBytes(Picture(source, dir.Path(), "source"), Picture(undone, dir.Path(), "undone")), 64u);
}

// Text typed into a tagged paragraph, in a font the paragraph did not have, joins the
// paragraph's marked-content sequence: its MCID still stands once.
TEST_F(FolvaneProducerPagesTest, TextTypedIntoATaggedParagraphJoinsItsSequence)
{
    fzdoctest::TempDir dir;
    const std::string source = fzdoctest::CorpusFile("libreoffice-tagged.pdf");
    const MarkCounts before = CountMarks(source, dir.Path());
    std::unique_ptr<PdfDocument> doc = Open(source);
    ASSERT_NE(nullptr, doc);
    const folvane_document d = HandleOf(doc.get());
    const FOLVANE_POINT_s inWord = {75, 97};
    ASSERT_EQ(1, FOLVANE_SetTextBlockFocus(d, 0, &inWord));
    const std::vector<int32_t> text = {0x0416, 'Z', 'q', 0x0416, ' '};
    ASSERT_EQ(1, FOLVANE_AddTextLinesInTextBlock(d, 0, text.data(), static_cast<uint32_t>(text.size())));
    const std::string out = dir.File("typed.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, out.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    EXPECT_GT(NewFontRows(source, out).size(), 0u);
    const MarkCounts after = CountMarks(out, dir.Path());
    EXPECT_EQ(before.mcids, after.mcids);
    EXPECT_EQ(after.mcids, after.distinctMcids);
    EXPECT_EQ(after.bdc + after.bmc, after.emc);
}

// pdfTeX and Ghostscript part words (and a contents entry from its number) by TJ numbers after
// a word's last glyph: deleting that glyph leaves the gap to the glyph before it, so the word
// stays apart from the next one; undo puts every word back where poppler found it.
TEST_F(FolvaneProducerPagesTest, DeletingAWordsLastLettersKeepsItApartFromTheNext)
{
    struct Case {
        const char* file;
        FOLVANE_POINT_s at;
        int deletes;
        std::vector<std::string> words;
        const char* joined;
    } cases[] = {
        {"pdflatex-without.pdf", {263.3f, 132}, 3, {"mean", "are"}, "meanare"},
        {"pdflatex-contents.pdf", {82.3f, 147}, 1, {"difficul", "staff"}, "difficulstaff"},
        {"ghostscript-libreoffice-contents.pdf", {171, 118}, 2, {"us", "2"}, "us2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fzdoctest::TempDir dir;
        const std::string source = fzdoctest::CorpusFile(c.file);
        std::unique_ptr<PdfDocument> doc = Open(source);
        ASSERT_NE(nullptr, doc);
        const folvane_document d = HandleOf(doc.get());
        ASSERT_EQ(1, FOLVANE_SetTextBlockFocus(d, 0, &c.at));
        for (int i = 0; i < c.deletes; ++i)
            ASSERT_EQ(1, FOLVANE_DeleteCharInTextBlock(d, 0, 0));
        const std::string out = dir.File("deleted.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(d, out.c_str()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
        const std::string text = PopplerText(out);
        for (const std::string& word : c.words)
            EXPECT_GE(CountWholeWord(text, word), 1u) << word << "\n" << text;
        EXPECT_EQ(std::string::npos, text.find(c.joined)) << text;

        UndoAll(d);
        const std::string undone = dir.File("undone.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(d, undone.c_str()));
        ExpectSameWords(source, undone);
    }
}

// pdfTeX parts words by TJ numbers, not space glyphs: a caret at a word's end (clicked there,
// or moved right onto it) types into that word, one at the next word's start (clicked there,
// or moved left onto it) types into that one, and the words keep their gap, as they do around
// a space glyph (Ghostscript's and LibreOffice's pages); undo gives the words back where they
// stood.
TEST_F(FolvaneProducerPagesTest, TypingAtAWordsEndOrTheNextWordsStartJoinsThatWord)
{
    struct Case {
        const char* file;
        float end;   // the word's right edge
        float start; // the next word's left edge
        float y;
        const char* word;
        const char* next;
    } cases[] = {
        {"pdflatex-contents.pdf", 82.41f, 85.66f, 147, "difficult", "staff"},
        {"pdflatex-without.pdf", 263.39f, 267.28f, 132, "meaning", "are"},
        {"pdflatex-without.pdf", 214.11f, 218.0f, 132, "without", "a"},
        {"ghostscript-libreoffice.pdf", 129.76f, 132.76f, 65, "paragraph", "of"},
        {"ghostscript-libreoffice-contents.pdf", 171.67f, 503.2f, 119, "used", "2"},
        {"libreoffice-contents.pdf", 103.58f, 106.58f, 110, "Earlier", "methods"},
    };
    // How the caret gets there: 0 clicked, 1 clicked one glyph off and moved back.
    for (const Case& c : cases) {
        for (int atEnd = 0; atEnd < 2; ++atEnd) {
            for (int way = 0; way < 2; ++way) {
                SCOPED_TRACE(std::string(c.file) + " " + c.word + (atEnd ? " end" : " next start") +
                             (way ? " moved" : " clicked"));
                fzdoctest::TempDir dir;
                const std::string source = fzdoctest::CorpusFile(c.file);
                std::unique_ptr<PdfDocument> doc = Open(source);
                ASSERT_NE(nullptr, doc);
                const folvane_document d = HandleOf(doc.get());
                const FOLVANE_POINT_s at = {atEnd ? c.end - 0.3f : c.start + 0.3f, c.y};
                ASSERT_EQ(1, FOLVANE_SetTextBlockFocus(d, 0, &at));
                if (way) {
                    ASSERT_EQ(1, FOLVANE_MoveTextBlockCursor(d, 0, atEnd ? 0 : 2));
                    ASSERT_EQ(1, FOLVANE_MoveTextBlockCursor(d, 0, atEnd ? 2 : 0));
                }
                // The caret is drawn where the typed text will go.
                FOLVANE_TEXT_CURSOR_s cursor = {};
                ASSERT_EQ(1, FOLVANE_GetTextBlockCursor(d, 0, &cursor));
                EXPECT_NEAR(atEnd ? c.end : c.start, cursor.caretTop.x, 0.6f);
                for (char ch : std::string("XYZ"))
                    ASSERT_EQ(1, FOLVANE_AddCharInTextBlock(d, 0, ch));
                const std::string out = dir.File("typed.pdf");
                ASSERT_EQ(0, FOLVANE_SaveDoc(d, out.c_str()));
                EXPECT_TRUE(fzdoctest::QpdfChecks(out));
                const std::string text = PopplerText(out);
                const std::string word = atEnd ? std::string(c.word) + "XYZ" : c.word;
                const std::string next = atEnd ? c.next : std::string("XYZ") + c.next;
                EXPECT_GE(CountWholeWord(text, word), 1u) << word << "\n" << text;
                EXPECT_GE(CountWholeWord(text, word + " +" + next), 1u) << word << " " << next << "\n" << text;

                UndoAll(d);
                const std::string undone = dir.File("undone.pdf");
                ASSERT_EQ(0, FOLVANE_SaveDoc(d, undone.c_str()));
                EXPECT_EQ(PopplerText(source), PopplerText(undone));
                ExpectSameWords(source, undone);
            }
        }
    }
}

// On a pdfTeX page typed spaces are word gaps too: around the caret at a word's end or the next
// word's start they part the typed words from both neighbours, in letters the page's subset has
// (typed into its run) and in letters it lacks (new runs).
TEST_F(FolvaneProducerPagesTest, TypedSpacesAtAWordsEndPartTheTypedWordsFromBoth)
{
    struct Case {
        bool atEnd;
        const char* typed;
        const char* words; // the line's words around the caret afterwards
    } cases[] = {
        {true, "est", "difficultest staff"},
        {true, " the", "difficult the staff"},
        {true, "X YZ", "difficultX YZ staff"},
        {true, " XYZ", "difficult XYZ staff"},
        {true, "the  ", "difficultthe staff"},
        {false, "the ", "difficult the staff"},
        {false, "XYZ ", "difficult XYZ staff"},
        {false, " the", "difficult thestaff"},
        {false, "est", "difficult eststaff"},
    };
    const std::string source = fzdoctest::CorpusFile("pdflatex-contents.pdf");
    const std::string before = PopplerText(source);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.atEnd ? "end '" : "start '") + c.typed + "'");
        fzdoctest::TempDir dir;
        std::unique_ptr<PdfDocument> doc = Open(source);
        ASSERT_NE(nullptr, doc);
        const folvane_document d = HandleOf(doc.get());
        const FOLVANE_POINT_s at = {c.atEnd ? 82.1f : 86.0f, 147};
        ASSERT_EQ(1, FOLVANE_SetTextBlockFocus(d, 0, &at));
        for (const char* ch = c.typed; *ch; ++ch)
            ASSERT_EQ(1, FOLVANE_AddCharInTextBlock(d, 0, *ch));
        const std::string out = dir.File("typed.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(d, out.c_str()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
        std::string pattern = "The";
        std::istringstream in(c.words);
        for (std::string w; in >> w;)
            pattern += " +" + w;
        const std::string text = PopplerText(out);
        EXPECT_TRUE(std::regex_search(text, std::regex(pattern + " +offered"))) << pattern << "\n" << text;

        UndoAll(d);
        const std::string undone = dir.File("undone.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(d, undone.c_str()));
        EXPECT_EQ(before, PopplerText(undone));
        ExpectSameWords(source, undone);
    }
}

// Replacing the hits one by one, each step reflowing the paragraph (LibreOffice's wrapped lines,
// each a text object of its own): every replaced word stands apart after each step, and undoing
// the steps gives the page back as it was drawn.
TEST_F(FolvaneProducerPagesTest, ReplacingHitsOneByOneKeepsWordsApartAndUndoesExactly)
{
    for (const char* file : {"libreoffice-impress-wrapped.pdf", "libreoffice-writer-wrapped.pdf"}) {
        SCOPED_TRACE(file);
        fzdoctest::TempDir dir;
        const std::string source = fzdoctest::CorpusFile(file);
        const size_t hits = CountWholeWord(PopplerText(source), "the");
        ASSERT_GE(hits, 5u);
        std::unique_ptr<PdfDocument> doc = Open(source);
        ASSERT_NE(nullptr, doc);
        const folvane_document d = HandleOf(doc.get());
        const std::vector<int32_t> query = Ints("the");
        const std::vector<int32_t> with = Ints("thereupon");
        const FOLVANE_TEXT_FIND_OPTIONS_s whole = {1, 1, 0};
        for (size_t step = 1; step <= hits; ++step) {
            SCOPED_TRACE(step);
            ASSERT_EQ(1, FOLVANE_FindTextInTextBlock(d, 0, query.data(), static_cast<uint32_t>(query.size()), &whole));
            ASSERT_EQ(1, FOLVANE_ReplaceTextInTextBlock(d, 0, with.data(), static_cast<uint32_t>(with.size())));
            const std::string out = dir.File("step.pdf");
            ASSERT_EQ(0, FOLVANE_SaveDoc(d, out.c_str()));
            const std::string text = PopplerText(out);
            EXPECT_EQ(step, CountWholeWord(text, "thereupon")) << text;
            EXPECT_EQ(hits - step, CountWholeWord(text, "the")) << text;
        }
        UndoAll(d);
        const std::string undone = dir.File("undone.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(d, undone.c_str()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(undone));
        ExpectSameWords(source, undone);
        EXPECT_LT(DifferingBytes(Picture(source, dir.Path(), "source"), Picture(undone, dir.Path(), "undone")), 64u);
    }
}
