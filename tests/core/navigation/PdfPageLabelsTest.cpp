// Page labels from the catalog's number tree: ranges found in flat and nested trees, the
// numbering styles, and trees that are damaged or loop.

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "document/PdfDocument.h"
#include "navigation/PdfPageLabels.h"

using folvane::PdfDocument;
using folvane::PdfPageLabels;

namespace {

// Ten pages; `labels` is the PageLabels value, `extra` further objects from 13 on.
class LabelDoc {
public:
    // The catalog is object 1, the page tree 2 and the pages 3 to 12, which is why `extra` starts
    // at 13. `labels` is pasted in as it stands, so it can be a dictionary, a reference or a value
    // of the wrong type. If opening fails, Get() returns null.
    explicit LabelDoc(const std::string& labels, const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R /PageLabels " + labels + " >>"};
        std::string kids;
        for (int i = 0; i < 10; ++i)
            kids += std::to_string(3 + i) + " 0 R ";
        objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count 10 >>");
        for (int i = 0; i < 10; ++i)
            objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
        objects.insert(objects.end(), extra.begin(), extra.end());
        m_bytes = fzdoctest::MakePdf(objects);
        m_doc.reset(PdfDocument::OpenMemory(m_bytes.data(), m_bytes.size()));
        if (m_doc)
            m_doc->InitPageList();
    }
    PdfDocument* Get() const { return m_doc.get(); }
    // Uses the document without a null check, so a test has to assert Get() first.
    std::vector<std::string> All() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < 10; ++i)
            out.push_back(m_doc->GetPageLabel(i));
        return out;
    }

private:
    // Declared before m_doc and so destroyed after it: the bytes handed to OpenMemory last as long
    // as the document does.
    std::string m_bytes;
    std::unique_ptr<PdfDocument> m_doc;
};

using Labels = std::vector<std::string>;

} // namespace

TEST(PdfPageLabels, NumberingStyles)
{
    struct Case {
        int64_t value;
        // A null in this column or the next skips that style for the value.
        const char* roman;
        const char* letters;
    };
    // Letters repeat instead of counting on: 53 is the first value of the third round, hence AAA.
    // Long results wrap: 26000 would need 1000 letters and gives none, 26001 starts again at one
    // A. Roman numerals wrap at 1000000 in the same way, and zero and negative values give an
    // empty string in both styles.
    const Case cases[] = {
        {1, "I", "A"},
        {4, "IV", "D"},
        {26, "XXVI", "Z"},
        {27, "XXVII", "AA"},
        {52, "LII", "ZZ"},
        {53, "LIII", "AAA"},
        {1994, "MCMXCIV", nullptr},
        {4000, "MMMM", nullptr},
        {0, "", ""},
        {-3, "", ""},
        {1000000, "", nullptr},
        {1000001, "I", nullptr},
        {26000, nullptr, ""},
        {26001, nullptr, "A"},
    };
    for (const Case& c : cases) {
        if (c.roman) {
            EXPECT_EQ(c.roman, PdfPageLabels::FormatRomanNumeral(c.value, true)) << c.value;
        }
        if (c.letters) {
            EXPECT_EQ(c.letters, PdfPageLabels::FormatLetterNumeral(c.value, true)) << c.value;
        }
    }
    EXPECT_EQ("xiv", PdfPageLabels::FormatRomanNumeral(14, false));
    EXPECT_EQ("bb", PdfPageLabels::FormatLetterNumeral(28, false));
    // 1994 is 76 full rounds of 26 and 18 more, so the 18th letter stands 77 times.
    EXPECT_EQ(std::string(77, 'R'), PdfPageLabels::FormatLetterNumeral(1994, true));
    EXPECT_EQ(std::string(999, 'Z'), PdfPageLabels::FormatLetterNumeral(25974, true));
    // 999 times M for the thousands, then the six letters of CMXCIX.
    EXPECT_EQ(999u * 1 + 6, PdfPageLabels::FormatRomanNumeral(999999, true).size());
}

TEST(PdfPageLabels, RangesOfFlatAndNestedTrees)
{
    struct Case {
        const char* what;
        std::string labels;
        std::vector<std::string> extra;
        Labels want;
    };
    // Pages before the first range, or in a range whose value is no dictionary, show their plain
    // page number: index 6 gives 7. With limits [0 4] and [6 8], page 5 still continues the range
    // begun at 4, and page 9 the one begun at 8. A style written as a string works like a name,
    // but a start value written as a string counts as 1. Numbers run on past 2147483647 without
    // turning negative.
    const std::vector<Case> cases = {
        {"roman, then prefixed decimals from 1",
         "<< /Nums [0 << /S /r >> 4 << /S /D /P (A-) >>] >>",
         {},
         {"i", "ii", "iii", "iv", "A-1", "A-2", "A-3", "A-4", "A-5", "A-6"}},
        {"a start value, letters, a prefix alone",
         "<< /Nums [0 << /S /D /St 9 >> 2 << /S /a /St 26 >> 5 << /P (x) >> 7 << /S (R) >>] >>",
         {},
         {"9", "10", "z", "aa", "bb", "x", "x", "I", "II", "III"}},
        {"no range for the first pages; a value that is no dictionary",
         "<< /Nums [3 << /S /D >> 6 42] >>",
         {},
         {"1", "2", "3", "1", "2", "3", "7", "8", "9", "10"}},
        {"kids with limits",
         "<< /Kids [13 0 R 14 0 R] >>",
         {"<< /Limits [0 4] /Nums [0 << /S /R >> 4 << /S /D /St 1 >>] >>",
          "<< /Limits [6 8] /Nums [6 << /P (B) /S /A >> 8 << /P <FEFF00E9> >>] >>"},
         {"I", "II", "III", "IV", "1", "2", "BA", "BB", "\xC3\xA9", "\xC3\xA9"}},
        {"a kid that leads back to the root",
         "13 0 R",
         {"<< /Kids [13 0 R 14 0 R] >>", "<< /Nums [0 << /S /D /St 5 >>] >>"},
         {"5", "6", "7", "8", "9", "10", "11", "12", "13", "14"}},
        {"a start value that is no integer, a huge one",
         "<< /Nums [0 << /S /D /St (3) >> 5 << /S /D /St 2147483647 >>] >>",
         {},
         {"1", "2", "3", "4", "5", "2147483647", "2147483648", "2147483649", "2147483650", "2147483651"}},
    };
    for (const Case& c : cases) {
        LabelDoc doc(c.labels, c.extra);
        ASSERT_TRUE(doc.Get()) << c.what;
        EXPECT_TRUE(doc.Get()->HasPageLabels()) << c.what;
        EXPECT_EQ(c.want, doc.All()) << c.what;
        // Indexes just outside the ten pages give an empty label, not a page number.
        EXPECT_EQ("", doc.Get()->GetPageLabel(10)) << c.what;
        EXPECT_EQ("", doc.Get()->GetPageLabel(-1)) << c.what;
    }
}

// An array in place of the tree's dictionary counts as no labels, so even page 0 has an empty one.
// A dictionary without a range for the page would give the page number instead.
TEST(PdfPageLabels, NoDictionaryNoLabels)
{
    LabelDoc doc("[0 << /S /D >>]");
    ASSERT_TRUE(doc.Get());
    EXPECT_FALSE(doc.Get()->HasPageLabels());
    EXPECT_EQ("", doc.Get()->GetPageLabel(0));
}

TEST(PdfPageLabels, DocumentLabelsAgreeWithTheRangesQpdfReads)
{
    const std::string path = fzdoctest::CorpusFile("dvipdfmx.pdf");
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    ASSERT_TRUE(doc->HasPageLabels());
    // The file's ranges are decimal: start index and first number of each.
    const std::string json = fzdoctest::Run({"qpdf", "--json=2", "--json-key=pagelabels", path}).output;
    // Matches only ranges with the decimal style and an explicit start, in the order qpdf prints
    // the keys.
    const std::regex range("\"index\": (\\d+),\\s*\"label\": \\{\\s*\"/S\": \"/D\",\\s*\"/St\": (\\d+)");
    std::vector<std::pair<int, int>> ranges;
    for (auto it = std::sregex_iterator(json.begin(), json.end(), range); it != std::sregex_iterator(); ++it)
        ranges.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    // Without this check a pattern that matched nothing would leave the loop below reading through
    // begin() of an empty vector.
    ASSERT_EQ(2u, ranges.size()) << json;
    for (int i = 0; i < doc->GetPageCount(); ++i) {
        auto r = ranges.begin();
        // Stops at the last range starting at or before page i, which needs the ranges in rising
        // order. For a range at index 4 with first number 1, page 6 is then 1 + 6 - 4 = 3.
        for (auto next = r; next != ranges.end() && next->first <= i; ++next)
            r = next;
        EXPECT_EQ(std::to_string(r->second + i - r->first), doc->GetPageLabel(i)) << i;
    }
    EXPECT_EQ("", doc->GetPageLabel(doc->GetPageCount()));

    std::unique_ptr<PdfDocument> plain(PdfDocument::OpenFile(fzdoctest::CorpusFile("pic.pdf")));
    ASSERT_TRUE(plain);
    plain->InitPageList();
    EXPECT_FALSE(plain->HasPageLabels());
    EXPECT_EQ("", plain->GetPageLabel(0));
}
