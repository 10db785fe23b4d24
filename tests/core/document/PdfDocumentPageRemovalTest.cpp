// Removing pages takes with them what only they held: their widgets leave the form's tree,
// destinations that named them go, and a full save then holds nothing of theirs, as qpdf and
// poppler read the file.

#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "annot/PdfFieldManager.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "fz/FzDocument.h"
#include "fz/FzPage.h"

using folvane::PdfDocument;

namespace {

// References qpdf finds in the file that name no object of it.
std::vector<std::string> DanglingReferences(const std::string& path)
{
    const fzdoctest::RunResult r = fzdoctest::Run({"qpdf", "--json", "--json-key=qpdf", path});
    std::set<std::string> defined;
    const std::regex key("\"obj:(\\d+ \\d+) R\"");
    for (auto it = std::sregex_iterator(r.output.begin(), r.output.end(), key); it != std::sregex_iterator(); ++it)
        defined.insert((*it)[1]);
    std::vector<std::string> dangling;
    const std::regex ref("\"(\\d+ \\d+) R\"");
    for (auto it = std::sregex_iterator(r.output.begin(), r.output.end(), ref); it != std::sregex_iterator(); ++it) {
        if (!defined.count((*it)[1]))
            dangling.push_back((*it)[1]);
    }
    return dangling;
}

// The fields qpdf lists, as "name@page".
std::multiset<std::string> QpdfFields(const std::string& path)
{
    const fzdoctest::RunResult r = fzdoctest::Run({"qpdf", "--json", "--json-key=acroform", path});
    std::multiset<std::string> fields;
    const std::regex field("\"fullname\": \"([^\"]*)\"[^}]*?\"pageposfrom1\": (\\d+)");
    for (auto it = std::sregex_iterator(r.output.begin(), r.output.end(), field); it != std::sregex_iterator(); ++it)
        fields.insert((*it)[1].str() + "@" + (*it)[2].str());
    return fields;
}

std::string Uncompressed(const std::string& path)
{
    return fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", path, "-"}).output;
}

} // namespace

TEST(PdfDocumentPageRemoval, RemovedPagesLeaveNothingBehindInAFullSave)
{
    const struct {
        const char* file;
        int remove;
        std::multiset<std::string> fieldsLeft;
        std::vector<std::string> goneText; // of the removed page, in the file before
        std::vector<std::string> keptText;
    } cases[] = {
        // ReportLab: fields on both pages, an outline item, a link and a named destination to page 2.
        {"reportlab-form.pdf", 1, {"agree@1", "applicant@1"}, {"Zebrafish", "Quentin Removed", "(signature)"},
         {"Ada Keeper", "(start)"}},
        // LibreOffice: one field on page 1, five (a radio group of two) on page 2.
        {"libreoffice-form.pdf", 1, {"Name@1"}, {"<feff004f0073006c006f>", "<feff005200650064>"}, {"<feff004100640061>"}},
    };
    fzdoctest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string source = fzdoctest::CorpusFile(c.file);
        const std::string before = Uncompressed(source);
        for (const std::string& text : c.goneText)
            ASSERT_NE(std::string::npos, before.find(text)) << text;
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(source));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        ASSERT_EQ(2, doc->GetPageCount());
        ASSERT_TRUE(doc->DeletePage(c.remove));
        // The engine lists the fields that are left.
        EXPECT_EQ(c.fieldsLeft.size(), doc->GetFieldManager()->GetAllFields().size());

        const std::string out = dir.File(std::string("removed-") + c.file);
        folvane::PdfSaveOptions options;
        ASSERT_TRUE(doc->Save(out, options));
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
        EXPECT_EQ(std::vector<std::string>(), DanglingReferences(out));
        EXPECT_EQ(c.fieldsLeft, QpdfFields(out));
        const std::string after = Uncompressed(out);
        for (const std::string& text : c.goneText)
            EXPECT_EQ(std::string::npos, after.find(text)) << text;
        for (const std::string& text : c.keptText)
            EXPECT_NE(std::string::npos, after.find(text)) << text;
        // Only one page object is left in the file.
        size_t pages = 0;
        for (size_t at = after.find("/Type /Page\n"); at != std::string::npos; at = after.find("/Type /Page\n", at + 1))
            ++pages;
        EXPECT_EQ(1u, pages);

        std::unique_ptr<PdfDocument> reopened(PdfDocument::OpenFile(out));
        ASSERT_TRUE(reopened);
        reopened->InitPageList();
        EXPECT_EQ(1, reopened->GetPageCount());
        EXPECT_EQ(c.fieldsLeft.size(), reopened->GetFieldManager()->GetAllFields().size());
    }
}

// Several pages at once, an outline item to each: the items stay, without a target, and the
// opening action to a removed page goes.
TEST(PdfDocumentPageRemoval, DestinationsToRemovedPagesGoAndTheItemsStay)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(fzdoctest::CorpusFile("reportlab-form.pdf")));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    const folvane::FzObject catalog = doc->GetCatalog();
    const folvane::FzObject second = doc->GetFzDocument()->GetPage(1)->GetPageDict();
    folvane::FzObject open = folvane::FzObject::NewArray(catalog.GetDocument(), 2);
    open.ArrayPush(second);
    open.ArrayPush(folvane::FzObject::NewName(catalog.GetDocument(), "Fit"));
    catalog.DictPut("OpenAction", open);
    folvane::PdfPageSelection last;
    last.indices = {1};
    ASSERT_TRUE(doc->DeletePages(last));
    EXPECT_TRUE(catalog.DictGet("OpenAction").IsEmpty() || catalog.DictGet("OpenAction").IsNull());
    const std::string out = dir.File("outline.pdf");
    folvane::PdfSaveOptions options;
    ASSERT_TRUE(doc->Save(out, options));
    const fzdoctest::RunResult outlines = fzdoctest::Run({"qpdf", "--json", "--json-key=outlines", out});
    EXPECT_NE(std::string::npos, outlines.output.find("\"title\": \"Signature\"")) << outlines.output;
    EXPECT_NE(std::string::npos, outlines.output.find("\"destpageposfrom1\": 1")) << outlines.output;
    EXPECT_EQ(std::string::npos, outlines.output.find("\"destpageposfrom1\": 2")) << outlines.output;
    EXPECT_EQ(std::vector<std::string>(), DanglingReferences(out));
}

// A page split into parts without keeping it: the parts take its place in the form (each field
// keeps its widgets, on the part that shows them) and in the outline; nothing refers to it.
TEST(PdfDocumentPageRemoval, SplitPartsTakeThePagesPlaceInTheFormAndTheOutline)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(fzdoctest::CorpusFile("reportlab-form.pdf")));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    // Between the signer's field (200..220) and the radio buttons (160..174).
    ASSERT_TRUE(doc->SplitPage(1, false, {folvane::PdfPoint{0, 180}}, {}));
    ASSERT_EQ(3, doc->GetPageCount());
    EXPECT_EQ(5u, doc->GetFieldManager()->GetAllFields().size());
    const std::string out = dir.File("split.pdf");
    folvane::PdfSaveOptions options;
    ASSERT_TRUE(doc->Save(out, options));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    EXPECT_EQ(std::vector<std::string>(), DanglingReferences(out));
    EXPECT_EQ((std::multiset<std::string>{"agree@1", "applicant@1", "choice@3", "choice@3", "signer@2"}), QpdfFields(out));
    const fzdoctest::RunResult outlines = fzdoctest::Run({"qpdf", "--json", "--json-key=outlines", out});
    EXPECT_NE(std::string::npos, outlines.output.find("\"destpageposfrom1\": 2")) << outlines.output;
    const std::string text = Uncompressed(out);
    EXPECT_NE(std::string::npos, text.find("Quentin Removed"));
}
