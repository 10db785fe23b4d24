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

namespace {

// The structure poppler reads: each element with the text its marked content holds. Object
// numbers of annotation references are left out (a save renumbers them).
std::string PopplerStructure(const std::string& path)
{
    const std::string s = fzdoctest::Run({"pdfinfo", "-struct-text", path}).output;
    return std::regex_replace(s, std::regex("Object \\d+ \\d+"), "Object");
}

// The part of poppler's structure of the three-page tagged report that stands for page `page`
// (0-based): from its heading to the next one.
std::string ReportPageStructure(const std::string& structure, int page)
{
    static const char* const headings[] = {"Keeper overview", "Zebrafish appendix", "Closing keeper"};
    auto start = [&structure](int i) {
        if (i >= 3)
            return structure.size();
        const size_t text = structure.find(std::string("\"") + headings[i] + "\"");
        return text == std::string::npos ? text : structure.rfind("  H1 (block):", text);
    };
    const size_t from = start(page);
    const size_t to = start(page + 1);
    return from == std::string::npos || to == std::string::npos ? std::string() : structure.substr(from, to - from);
}

// Pages the structure names (/Pg of elements and their content references) that are not in the
// page tree.
std::vector<std::string> StructurePagesOutsideTheTree(const std::string& path)
{
    std::set<std::string> pages;
    for (int number : fzdoctest::QpdfPageObjects(path))
        pages.insert(std::to_string(number) + " 0 R");
    const fzdoctest::RunResult r = fzdoctest::Run({"qpdf", "--json", "--json-key=qpdf", path});
    std::vector<std::string> outside;
    const std::regex ref("\"/Pg\": \"(\\d+ \\d+ R)\"");
    for (auto it = std::sregex_iterator(r.output.begin(), r.output.end(), ref); it != std::sregex_iterator(); ++it) {
        if (!pages.count((*it)[1]))
            outside.push_back((*it)[1]);
    }
    return outside;
}

// Every marked-content id of every page resolves through the parent tree to an element that
// names that page and holds that id. Returns the ids that do not, as "page:mcid".
std::vector<std::string> UnresolvedMarkedContent(PdfDocument& doc)
{
    std::vector<std::string> bad;
    const folvane::FzObject nums = doc.GetCatalog().DictGet("StructTreeRoot").DictGet("ParentTree").DictGet("Nums");
    for (int p = 0; p < doc.GetPageCount(); ++p) {
        const folvane::FzObject page = doc.GetFzDocument()->GetPage(p)->GetPageDict();
        const int key = page.DictGet("StructParents").ToInt();
        folvane::FzObject list;
        for (int i = 0; nums.IsArray() && i + 1 < nums.ArrayLength(); i += 2) {
            if (nums.ArrayGet(i).ToInt() == key)
                list = nums.ArrayGet(i + 1);
        }
        const int ids = list.IsArray() ? list.ArrayLength() : 0;
        if (ids == 0)
            bad.push_back(std::to_string(p) + ":none");
        for (int id = 0; id < ids; ++id) {
            const folvane::FzObject element = list.ArrayGet(id);
            bool found = false;
            for (folvane::FzObject e = element; e.IsDict() && !found; e = e.DictGet("P")) {
                if (e.DictGet("Pg").IsEmpty())
                    continue;
                if (e.DictGet("Pg").GetObjectNumber() != page.GetObjectNumber())
                    break;
                const folvane::FzObject k = element.DictGet("K");
                for (int j = 0; k.IsArray() && j < k.ArrayLength(); ++j)
                    found = found || (k.ArrayGet(j).IsInt() && k.ArrayGet(j).ToInt() == id);
                found = found || (k.IsInt() && k.ToInt() == id);
            }
            if (!found)
                bad.push_back(std::to_string(p) + ":" + std::to_string(id));
        }
    }
    return bad;
}

} // namespace

// A tagged report of three pages: the structure of a removed page goes with it (its elements,
// their marked content and the reference to its link), the other pages' elements read as they
// did, and a full save holds nothing of the removed page.
TEST(PdfDocumentPageRemoval, TaggedPagesLeaveTheStructureTreeWithThem)
{
    const std::string source = fzdoctest::CorpusFile("libreoffice-tagged-pages.pdf");
    const std::string before = PopplerStructure(source);
    ASSERT_NE(std::string::npos, before.find("\"Ocelot item\"")) << before;
    const std::string original = Uncompressed(source);
    // The glyphs of "Zebrafish appendix" and of "Ocelot item", in the page's content.
    const std::vector<std::string> secondPageText = {"<0e>2<0f050c030302101108>", "<1c>4<1d03>", "example.org/removed"};
    for (const std::string& text : secondPageText)
        ASSERT_NE(std::string::npos, original.find(text)) << text;
    const struct {
        const char* name;
        std::vector<int> remove;
        std::vector<int> kept; // pages of the report, in order
        std::vector<std::string> goneText;
        std::vector<std::string> keptText;
    } cases[] = {
        {"middle", {1}, {0, 2}, secondPageText, {"example.org/first", "example.org/third"}},
        // The first page holds the document element's own page.
        {"first", {0}, {1, 2}, {"example.org/first"}, {"example.org/removed", "example.org/third"}},
        {"two", {1, 2}, {0}, {"<0e>2<0f050c030302101108>", "example.org/removed", "example.org/third"}, {"example.org/first"}},
    };
    fzdoctest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(source));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        folvane::PdfPageSelection selection;
        selection.indices = c.remove;
        ASSERT_TRUE(doc->DeletePages(selection));
        EXPECT_EQ(std::vector<std::string>(), UnresolvedMarkedContent(*doc));
        const std::string out = dir.File(std::string("tagged-") + c.name + ".pdf");
        folvane::PdfSaveOptions options;
        ASSERT_TRUE(doc->Save(out, options));
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
        EXPECT_EQ(std::vector<std::string>(), DanglingReferences(out));
        EXPECT_EQ(std::vector<std::string>(), StructurePagesOutsideTheTree(out));
        const std::string after = Uncompressed(out);
        for (const std::string& text : c.goneText)
            EXPECT_EQ(std::string::npos, after.find(text)) << text;
        for (const std::string& text : c.keptText)
            EXPECT_NE(std::string::npos, after.find(text)) << text;
        size_t pages = 0;
        for (size_t at = after.find("/Type /Page\n"); at != std::string::npos; at = after.find("/Type /Page\n", at + 1))
            ++pages;
        EXPECT_EQ(c.kept.size(), pages);
        // Poppler reads the kept pages' elements, text and link references as before; nothing
        // of the removed pages' elements is left.
        std::string expected = "Document\n";
        for (int page : c.kept)
            expected += ReportPageStructure(before, page);
        EXPECT_EQ(expected, PopplerStructure(out));

        std::unique_ptr<PdfDocument> reopened(PdfDocument::OpenFile(out));
        ASSERT_TRUE(reopened);
        reopened->InitPageList();
        EXPECT_EQ(static_cast<int>(c.kept.size()), reopened->GetPageCount());
        EXPECT_EQ(std::vector<std::string>(), UnresolvedMarkedContent(*reopened));
    }
}

// A tagged page split into parts: its elements go to the part that shows their content (an
// element whose content two parts show names the other part for the content there), the
// reference to its link goes to the link's copy, nothing names the page that went, and poppler
// reads the elements' text as before.
TEST(PdfDocumentPageRemoval, SplitTaggedPageHandsItsStructureToTheParts)
{
    const std::string source = fzdoctest::CorpusFile("libreoffice-tagged-pages.pdf");
    const std::string before = PopplerStructure(source);
    const struct {
        const char* name;
        std::vector<folvane::PdfPoint> horizontal;
        std::vector<folvane::PdfPoint> vertical;
    } cases[] = {
        // Below the heading (baseline 770), above the paragraph (756).
        {"below the heading", {folvane::PdfPoint{0, 765}}, {}},
        // Through the link: the paragraph's text before it on the left part, after it on the right.
        {"through the link", {}, {folvane::PdfPoint{300, 0}}},
    };
    fzdoctest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(source));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        ASSERT_TRUE(doc->SplitPage(1, false, c.horizontal, c.vertical));
        ASSERT_EQ(4, doc->GetPageCount());
        const std::string out = dir.File("tagged-split.pdf");
        folvane::PdfSaveOptions options;
        ASSERT_TRUE(doc->Save(out, options));
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
        EXPECT_EQ(std::vector<std::string>(), DanglingReferences(out));
        EXPECT_EQ(std::vector<std::string>(), StructurePagesOutsideTheTree(out));
        const std::string after = PopplerStructure(out);
        if (c.vertical.empty()) {
            EXPECT_EQ(before, after);
            continue;
        }
        // The link's text is cut at the edge of each part.
        EXPECT_EQ(0u, after.find("Document\n" + ReportPageStructure(before, 0))) << after;
        EXPECT_NE(std::string::npos, after.find(ReportPageStructure(before, 2))) << after;
        for (const char* text : {"\"Zebrafish appendix\"", "\"Quillwort notes of the removed page, with a \"",
                                 "\" in them.\"", "\"Ocelot item\""})
            EXPECT_NE(std::string::npos, after.find(text)) << text << "\n" << after;
    }
}

// Other producers' two-page files (a browser's tagged print whose page 1 links to a named
// destination on page 2, its Ghostscript copy with an explicit destination array): deleting
// page 2 leaves nothing of it in a full save (the link to the name that went loses it), and
// page 1 reads as before.
TEST(PdfDocumentPageRemoval, OtherProducersSecondPageLeavesNothingBehind)
{
    const struct {
        const char* file;
        std::vector<std::string> goneText; // in the file before
    } cases[] = {
        {"chromium-two-pages.pdf", {"example.org/removed", "/second"}},
        {"ghostscript-two-pages.pdf", {"example.org/removed"}},
    };
    fzdoctest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string source = fzdoctest::CorpusFile(c.file);
        const std::string before = Uncompressed(source);
        for (const std::string& text : c.goneText)
            ASSERT_NE(std::string::npos, before.find(text)) << text;
        const std::string firstPage = fzdoctest::Run({"pdftotext", "-l", "1", source, "-"}).output;
        ASSERT_NE(std::string::npos, firstPage.find("Keeper overview"));
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(source));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        ASSERT_EQ(2, doc->GetPageCount());
        ASSERT_TRUE(doc->DeletePage(1));
        const std::string out = dir.File(std::string("removed-") + c.file);
        folvane::PdfSaveOptions options;
        ASSERT_TRUE(doc->Save(out, options));
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
        EXPECT_EQ(std::vector<std::string>(), DanglingReferences(out));
        EXPECT_EQ(std::vector<std::string>(), StructurePagesOutsideTheTree(out));
        const std::string after = Uncompressed(out);
        for (const std::string& text : c.goneText)
            EXPECT_EQ(std::string::npos, after.find(text)) << text;
        EXPECT_NE(std::string::npos, after.find("example.org/first"));
        size_t pages = 0;
        for (size_t at = after.find("/Type /Page\n"); at != std::string::npos; at = after.find("/Type /Page\n", at + 1))
            ++pages;
        EXPECT_EQ(1u, pages);
        EXPECT_EQ(firstPage, fzdoctest::Run({"pdftotext", out, "-"}).output);
    }
}

// A hostile structure tree: an element that holds itself, two elements that hold each other,
// a parent tree whose node is its own kid. Deleting the page they name ends: the element of the
// page left stays, the reference to the removed page goes, elements caught in a cycle stay
// (without naming the page), and nothing names the removed page.
TEST(PdfDocumentPageRemoval, CyclicStructureTreesEnd)
{
    fzdoctest::TempDir dir;
    const std::string content = "/P <</MCID 0>> BDC BT /F1 12 Tf 10 10 Td (x) Tj ET EMC";
    const std::string pdf = fzdoctest::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 5 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /StructParents 0 /Contents 10 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /StructParents 1 /Contents 10 0 R >>",
        "<< /Type /StructTreeRoot /K [6 0 R 7 0 R 9 0 R] /ParentTree 11 0 R >>",
        "<< /S /P /P 5 0 R /Pg 3 0 R /K [0 6 0 R] >>",
        "<< /S /Div /P 5 0 R /Pg 4 0 R /K [0 8 0 R] >>",
        "<< /S /Div /P 7 0 R /Pg 4 0 R /K [7 0 R] >>",
        "<< /S /Span /P 5 0 R /K << /Type /MCR /Pg 4 0 R /MCID 0 >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Kids [11 0 R] /Nums [0 [6 0 R] 1 [7 0 R]] >>",
    });
    const std::string source = dir.File("cyclic.pdf");
    ASSERT_TRUE(fzdoctest::WriteFile(source, pdf));
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(source));
    ASSERT_TRUE(doc);
    doc->InitPageList();
    ASSERT_TRUE(doc->DeletePage(1));
    const folvane::FzObject root = doc->GetCatalog().DictGet("StructTreeRoot");
    ASSERT_EQ(2, root.DictGet("K").ArrayLength());
    EXPECT_EQ(3, root.DictGet("K").ArrayGet(0).DictGet("Pg").GetObjectNumber());
    EXPECT_TRUE(root.DictGet("K").ArrayGet(1).DictGet("Pg").IsEmpty());
    const std::string out = dir.File("cyclic-out.pdf");
    folvane::PdfSaveOptions options;
    ASSERT_TRUE(doc->Save(out, options));
    EXPECT_EQ(std::vector<std::string>(), DanglingReferences(out));
    EXPECT_EQ(std::vector<std::string>(), StructurePagesOutsideTheTree(out));
    const std::string after = Uncompressed(out);
    size_t pages = 0;
    for (size_t at = after.find("/Type /Page\n"); at != std::string::npos; at = after.find("/Type /Page\n", at + 1))
        ++pages;
    EXPECT_EQ(1u, pages);
}
