// Comment counts by comment type, from the pages' Annots without loading a page: a row of the
// comment-type table counts its Subtype (and IT when the row has one); type 0 counts every
// comment. Replies are not comments, as the page lists them: a Text in reply to another counts
// only with RT Group (an absent RT is R).

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AnnotDocTestSupport.h"
#include "annot/PdfPageAnnotManager.h"
#include "FzDocTestSupport.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "annot/PdfPageComment.h"

using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPageComment;

namespace {

// The text of a key's value in qpdf's print of one object ("" when absent).
std::string QpdfValue(const std::string& json, const std::string& key)
{
    const std::string k = "\"" + key + "\": \"";
    const size_t at = json.find(k);
    if (at == std::string::npos)
        return std::string();
    const size_t from = at + k.size();
    return json.substr(from, json.find('"', from) - from);
}

int CountOf(const std::vector<const PdfPageComment*>& comments, int subtype)
{
    int n = 0;
    for (const PdfPageComment* c : comments)
        n += c->GetSubtype() == subtype ? 1 : 0;
    return n;
}

} // namespace

TEST(PdfDocumentCommentCount, RepliesAreNotCountedAndCountsAgreeWithThePageList)
{
    fzdoctest::TempDir dir;
    const std::vector<std::string> annots = {
        "<< /Type /Annot /Subtype /Square /Rect [10 10 50 50] >>",                   // 4
        "<< /Type /Annot /Subtype /Text /Rect [60 60 70 70] >>",                     // 5 note
        "<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] /IRT 4 0 R >>",              // 6 reply, no RT
        "<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] /IRT 4 0 R /RT /R >>",       // 7 reply
        "<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] /IRT 4 0 R /RT /Group >>",   // 8 note of a group
        "<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] /IRT 4 0 R /RT /Other >>",   // 9 reply: other RT is R
        "<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] /IRT << >> >>",              // 10 IRT no reference: note
        "<< /Type /Annot /Subtype /Line /Rect [0 0 90 90] /L [0 0 90 90] /IT /LineArrow >>", // 11
        "<< /Type /Annot /Subtype /FreeText /Rect [100 100 150 150] >>",             // 12 no IT
        "<< /Type /Annot /Subtype /FreeText /Rect [100 10 150 50] /IT /FreeText >>", // 13
        "<< /Type /Annot /Subtype /Popup /Rect [0 0 90 90] /Parent 4 0 R >>",        // 14
        "<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] >>",                         // 15
        "<< /Type /Annot /Subtype (Square) /Rect [0 0 9 9] >>",                      // 16 no name
    };
    std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(dir, "", "/MediaBox [0 0 200 200]", annots);
    ASSERT_TRUE(doc);
    const struct {
        int type;
        int count;
    } expected[] = {
        {0, 7},  {24, 3}, {10, 1}, {11, 1}, {12, 0}, {20, 1}, {5, 1},
        {6, 0},  {7, 0},  {26, 7}, {-1, 7},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(e.count, doc->GetCommentCount(0, e.type)) << e.type;
        EXPECT_EQ(e.count, doc->GetTotalCommentCount(e.type)) << e.type;
    }
    EXPECT_EQ(0u, doc->GetLoadedPageCount());

    // The page lists the same comments: the notes, not the replies.
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    const std::vector<const PdfPageComment*> listed(page->GetAnnotManager()->GetCommentElements().begin(),
                                                    page->GetAnnotManager()->GetCommentElements().end());
    EXPECT_EQ(static_cast<size_t>(doc->GetCommentCount(0, 0)), listed.size());
    EXPECT_EQ(doc->GetCommentCount(0, 24), CountOf(listed, 24));
    EXPECT_EQ(doc->GetCommentCount(0, 11), CountOf(listed, 11));
}

// annotated.pdf page by page: each comment type counts what qpdf lists under its Subtype and IT,
// and no Popup.
TEST(PdfDocumentCommentCount, AnnotatedFileCountsWhatQpdfLists)
{
    const std::string path = fzdoctest::CorpusFile("annotated.pdf");
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    // Subtype and IT of each comment type, and the subtypes that count as comments at all.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"", ""}, {"Highlight", "AreaHighlight"}, {"Caret", ""}, {"Circle", ""}, {"FileAttachment", ""},
        {"FreeText", "FreeText"}, {"FreeText", "FreeTextCallout"}, {"FreeText", "FreeTextTypewriter"},
        {"Highlight", ""}, {"Ink", ""}, {"Line", ""}, {"Line", "LineArrow"}, {"Line", "LineDimension"},
        {"Polygon", ""}, {"Polygon", "PolygonCloud"}, {"Polygon", "PolygonDimension"}, {"PolyLine", ""},
        {"PolyLine", "PolyLineDimension"}, {"Redact", ""}, {"Sound", ""}, {"Square", ""}, {"Squiggly", ""},
        {"Stamp", ""}, {"StrikeOut", ""}, {"Text", ""}, {"Underline", ""},
    };
    const std::vector<int> pages = fzdoctest::QpdfPageObjects(path);
    ASSERT_EQ(static_cast<size_t>(doc->GetPageCount()), pages.size());
    int total = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        std::vector<int> counts(rows.size(), 0);
        for (int ref : annottest::QpdfAnnotRefs(path, pages[p])) {
            const std::string json =
                fzdoctest::Run({"qpdf", "--json=2", "--json-key=qpdf", "--json-object=" + std::to_string(ref), path})
                    .output;
            const std::string subtype = QpdfValue(json, "/Subtype");
            const std::string intent = QpdfValue(json, "/IT");
            const bool reply = subtype == "/Text" && !QpdfValue(json, "/IRT").empty() &&
                               QpdfValue(json, "/RT") != "/Group";
            if (subtype == "/Popup" || subtype == "/Link" || subtype == "/Widget" || reply)
                continue;
            ++counts[0];
            for (size_t t = 1; t < rows.size(); ++t) {
                if (subtype == "/" + rows[t].first && (rows[t].second.empty() || intent == "/" + rows[t].second))
                    ++counts[t];
            }
        }
        for (size_t t = 0; t < rows.size(); ++t)
            EXPECT_EQ(counts[t], doc->GetCommentCount(static_cast<int>(p), static_cast<int>(t))) << "type " << t;
        total += counts[0];
    }
    EXPECT_EQ(8, total) << "the note, its popup left out, and seven shapes and marks";
    EXPECT_EQ(total, doc->GetTotalCommentCount(0));
}
