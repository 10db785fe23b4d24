// Text typed into a new block of a real page through the engine interface, on the page as it
// is and turned by qpdf, read back by independent tools; replace-all of a word there.

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneTextBlockApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "resources/PdfFontService.h"

using folvane::PdfDocument;

namespace {

// Types text into a new block, or replaces a word throughout, on the first page of a corpus PDF
// through the C interface, saves the result to a temporary directory and measures the saved file
// with outside tools instead of asking the engine. Open yields the owned document and HandleOf the
// handle that the calls take. The word helpers turn pdftotext output into boxes and counts, which
// are held against the requested point or against the same figures from the source file. The font
// service is set up once, before the first test of the suite runs.
class FolvaneTextBlockCorpusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { folvane::PdfFontService::Instance().Initialize({}); }
};

std::unique_ptr<PdfDocument> Open(const std::string& path)
{
    // A file that cannot be opened gives null here, so callers assert on the result before they
    // take a handle from it.
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    if (doc)
        doc->InitPageList();
    return doc;
}

folvane_document HandleOf(PdfDocument* doc)
{
    // The handle is the document pointer itself and owns nothing, so the unique_ptr must outlive
    // every call made with it.
    return reinterpret_cast<folvane_document>(doc);
}

std::vector<int32_t> Ints(const std::string& ascii)
{
    // One byte becomes one code, so this suits ASCII alone: a multi-byte UTF-8 character would
    // come out as several wrong codes.
    return std::vector<int32_t>(ascii.begin(), ascii.end());
}

struct Word {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool found = false;
};

// The box pdftotext gives the word on page 1.
Word FindWord(const std::string& pdf, const std::string& word)
{
    const std::string html = fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", "-bbox", pdf, "-"}).output;
    // The word goes into the pattern unescaped and must hold no regex metacharacters. It has to
    // fill the whole element, so "Zqwxv" does not match an element that reads "Zqwxv,".
    const std::regex pattern("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">" +
                             word + "</word>");
    std::smatch m;
    Word w;
    if (std::regex_search(html, m, pattern)) {
        w = Word{std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), true};
    }
    // With no match the box stays all zero and found stays false, so check found before reading
    // the coordinates.
    return w;
}

// The boxes of the words of page 1 that start with `prefix`, in reading order.
std::vector<Word> WordsStarting(const std::string& pdf, const std::string& prefix)
{
    const std::string html = fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", "-bbox", pdf, "-"}).output;
    // The open end after the prefix takes trailing punctuation, as in "program,", but also longer
    // words such as "programs".
    const std::regex pattern("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                             "yMax=\"([0-9.]+)\">" +
                             prefix + "[^<]*</word>");
    std::vector<Word> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), pattern); it != std::sregex_iterator(); ++it)
        words.push_back(Word{std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), true});
    return words;
}

size_t CountWholeWord(const std::string& text, const std::string& word)
{
    // Word boundaries let "program," count while "programs" does not.
    const std::regex pattern("\\b" + word + "\\b");
    return static_cast<size_t>(std::distance(std::sregex_iterator(text.begin(), text.end(), pattern),
                                             std::sregex_iterator()));
}

std::string PageText(const std::string& pdf)
{
    return fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", "-raw", pdf, "-"}).output;
}

} // namespace

TEST_F(FolvaneTextBlockCorpusTest, TypedBlockLandsAtTheDevicePointOnThePageAndTurned)
{
    fzdoctest::TempDir dir;
    const std::string source = fzdoctest::CorpusFile("makeindex.pdf");
    const std::string turned = dir.File("turned.pdf");
    // qpdf adds 90 degrees to the page's rotation and leaves the content as it is, so the typed
    // text has to be turned by the engine to look level.
    ASSERT_EQ(0, fzdoctest::Run({"qpdf", source, "--rotate=+90", turned}).status);
    struct Case {
        const char* name;
        std::string path;
        FOLVANE_POINT_s at;
    } cases[] = {
        {"as it is", source, {72, 700}},
        {"turned", turned, {500, 560}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PdfDocument> doc = Open(c.path);
        ASSERT_NE(nullptr, doc);
        const folvane_document d = HandleOf(doc.get());
        // The zeroed style names no font and no size; the checks below expect Courier at size 12
        // for it.
        FOLVANE_TEXT_STYLE_s style = {};
        int32_t index = -1;
        ASSERT_EQ(1, FOLVANE_AddTextBlockAtPos(d, 0, &c.at, &style, &index));
        const std::vector<int32_t> text = Ints("Zqwxv typed");
        // This call names a page but no block, so it has to follow the add; the box measured below
        // shows that the text landed at the requested point.
        ASSERT_EQ(1, FOLVANE_AddTextLinesInTextBlock(d, 0, text.data(), static_cast<uint32_t>(text.size())));
        EXPECT_EQ(1, FOLVANE_CanUndo(d));
        // Both cases write into one directory, so their output names must differ.
        const std::string out = dir.File(std::string("typed-") + (c.path == source ? "plain" : "turned") + ".pdf");
        // Saving reports success as 0, while the block calls above report it as 1.
        ASSERT_EQ(0, FOLVANE_SaveDoc(d, out.c_str()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
        const Word word = FindWord(out, "Zqwxv");
        ASSERT_TRUE(word.found);
        // The block's top-left corner is the point; the baseline lies one size (12) below it.
        EXPECT_NEAR(c.at.x, word.xMin, 1.0);
        // For the point at y = 700 the baseline is 712: the word's top must lie between 697 and
        // 712 and its bottom below 711.5, with y growing downwards.
        EXPECT_LT(word.yMin, c.at.y + 12);
        EXPECT_GT(word.yMax, c.at.y + 12 - 0.5);
        EXPECT_GT(word.yMin, c.at.y - 3);
        // Horizontal on the page as seen.
        EXPECT_GT(word.xMax - word.xMin, word.yMax - word.yMin);
        const std::string fonts = fzdoctest::Run({"pdffonts", "-f", "1", "-l", "1", out}).output;
        std::istringstream lines(fonts);
        std::string line;
        bool courier = false;
        while (std::getline(lines, line)) {
            // The font name opens the row, so a subset, listed with a tag and a plus sign in
            // front, would not be taken for plain Courier.
            if (line.compare(0, 7, "Courier") == 0) {
                courier = true;
                // The space after the 1 keeps "Type 1C" from matching.
                EXPECT_NE(std::string::npos, line.find("Type 1 ")) << line;
                EXPECT_NE(std::string::npos, line.find("WinAnsi")) << line;
                EXPECT_NE(std::string::npos, line.find(" no  ")) << line;
            }
        }
        EXPECT_TRUE(courier) << fonts;
    }
}

TEST_F(FolvaneTextBlockCorpusTest, ReplaceAllOfAWordReplacesEachWholeWordOccurrence)
{
    fzdoctest::TempDir dir;
    const std::string source = fzdoctest::CorpusFile("makeindex.pdf");
    const size_t occurrences = CountWholeWord(PageText(source), "program");
    // With a single occurrence, replacing all would look the same as replacing one.
    ASSERT_GE(occurrences, 2u);
    std::unique_ptr<PdfDocument> doc = Open(source);
    ASSERT_NE(nullptr, doc);
    const folvane_document d = HandleOf(doc.get());
    FOLVANE_SetTextBlockGranularity(d, 3);
    const std::vector<int32_t> query = Ints("program");
    // The replacement is the query reversed: the same seven letters, so a subset font that can
    // show the one has the glyphs for the other.
    const std::vector<int32_t> with = Ints("margorp");
    const FOLVANE_TEXT_FIND_OPTIONS_s whole = {1, 1, 0};
    EXPECT_EQ(static_cast<int32_t>(occurrences),
              FOLVANE_ReplaceAllTextInTextBlock(d, 0, query.data(), static_cast<uint32_t>(query.size()), with.data(),
                                                static_cast<uint32_t>(with.size()), &whole));
    // Unlike the typing in the test above, a replace-all leaves no step to undo.
    EXPECT_EQ(0, FOLVANE_CanUndo(d));
    const std::string out = dir.File("replaced.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, out.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    const std::string text = PageText(out);
    EXPECT_EQ(0u, CountWholeWord(text, "program")) << text;
    // Each replacement starts where its word started.
    const std::vector<Word> before = WordsStarting(source, "program");
    const std::vector<Word> after = WordsStarting(out, "margorp");
    // The source list is built by prefix and the count by whole word. Equal sizes show that no
    // longer word such as "programs" slipped in, which the pairing by index below relies on.
    ASSERT_EQ(occurrences, before.size());
    ASSERT_EQ(occurrences, after.size());
    for (size_t i = 0; i < occurrences; ++i) {
        EXPECT_NEAR(before[i].xMin, after[i].xMin, 0.5);
        EXPECT_NEAR(before[i].yMin, after[i].yMin, 0.5);
    }
}

// TeX sets the gap after a word as a TJ number on its last glyph: replacing the first word of
// a line must keep it, or the new word runs into the next ("margorpby").
TEST_F(FolvaneTextBlockCorpusTest, ReplacingTheFirstWordOfALineKeepsTheGapAfterIt)
{
    fzdoctest::TempDir dir;
    const std::string source = fzdoctest::CorpusFile("makeindex.pdf");
    std::unique_ptr<PdfDocument> doc = Open(source);
    ASSERT_NE(nullptr, doc);
    const folvane_document d = HandleOf(doc.get());
    FOLVANE_SetTextBlockGranularity(d, 3);
    const std::vector<int32_t> query = Ints("program");
    const std::vector<int32_t> with = Ints("margorp");
    const FOLVANE_TEXT_FIND_OPTIONS_s whole = {1, 1, 0};
    // The 7 is the length of both words, and 2 is the number of occurrences on this page.
    EXPECT_EQ(2, FOLVANE_ReplaceAllTextInTextBlock(d, 0, query.data(), 7, with.data(), 7, &whole));
    const std::string out = dir.File("replaced.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(d, out.c_str()));
    // If the gap were lost, "margorpby" would have no word boundary after the "p" and the count
    // would drop to 1.
    EXPECT_EQ(2u, CountWholeWord(PageText(out), "margorp"));
}

// A find that left a hit selected (the first, the last, or from the back) must not narrow a
// replace-all: every occurrence on the page goes.
TEST_F(FolvaneTextBlockCorpusTest, ReplaceAllReplacesEveryOccurrenceWhereverTheLastFindStopped)
{
    struct Case {
        const char* name;
        int finds;
        int backward;
    };
    // The page holds the word twice, so two forward finds end on the last hit.
    const Case cases[] = {{"first hit selected", 1, 0}, {"last hit selected", 2, 0}, {"found from the back", 1, 1}};
    const std::string source = fzdoctest::CorpusFile("makeindex.pdf");
    const std::vector<int32_t> query = Ints("program");
    const std::vector<int32_t> with = Ints("margorp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fzdoctest::TempDir dir;
        // A fresh document for each case keeps the selection left by one case out of the next.
        std::unique_ptr<PdfDocument> doc = Open(source);
        ASSERT_NE(nullptr, doc);
        const folvane_document d = HandleOf(doc.get());
        FOLVANE_SetTextBlockGranularity(d, 3);
        // The same options go to the find and to the replace-all, so the last case also runs the
        // replacement with the backward flag set.
        const FOLVANE_TEXT_FIND_OPTIONS_s find = {1, 1, c.backward};
        for (int i = 0; i < c.finds; ++i)
            ASSERT_EQ(1, FOLVANE_FindTextInTextBlock(d, 0, query.data(), 7, &find));
        EXPECT_EQ(2, FOLVANE_ReplaceAllTextInTextBlock(d, 0, query.data(), 7, with.data(), 7, &find));
        const std::string out = dir.File("replaced.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(d, out.c_str()));
        const std::string text = PageText(out);
        EXPECT_EQ(0u, CountWholeWord(text, "program")) << text;
        EXPECT_EQ(2u, CountWholeWord(text, "margorp")) << text;
    }
}
