// Saving files whose bytes do not read as written: a cross-reference offset that points at the
// wrong object, a trailer without /Root. What the user added before the save is in the saved
// file, or the save fails and says so; a file that needs repair is repaired when it opens, not
// in the middle of an edit.

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "api/FolvaneCommentApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvanePageApi.h"
#include "document/PdfDocument.h"

using fzdoctest::ReadFile;
using fzdoctest::TempDir;
using fzdoctest::WriteFile;

namespace {

struct DocCloser {
    void operator()(folvane_document_s* doc) const { FOLVANE_CloseDoc(doc); }
};
using DocPtr = std::unique_ptr<folvane_document_s, DocCloser>;

// Five objects; the table sends object 4 (the page's content) seven bytes past its start.
const std::string kWrongOffset = std::string(TAVRIN_CORE_TEST_DATA) + "/wrong_offset_5_objects.pdf";

DocPtr Open(const std::string& path)
{
    int32_t status = -1;
    DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, &status));
    return status == 0 ? std::move(doc) : DocPtr();
}

bool AddNote(folvane_document doc, const char* text)
{
    FOLVANE_COMMENT_INFO_s info{};
    info.kind = FOLVANE_COMMENT_TEXT;
    info.rect = FOLVANE_DEVICE_RECT_F_s{20, 20, 40, 40};
    info.color = FOLVANE_RGB_s{1, 0, 0};
    info.opacity = 1;
    info.iconIndex = -1;
    info.contents = text;
    return FOLVANE_AddComment(doc, 0, &info) == 1;
}

// The page's Annots lists `expected` references, each to an annotation dictionary (qpdf shows
// a free number as null), and qpdf finds the file sound.
::testing::AssertionResult AnnotsResolve(const std::string& path, size_t expected)
{
    const std::vector<int> pages = fzdoctest::QpdfPageObjects(path);
    if (pages.size() != 1)
        return ::testing::AssertionFailure() << "qpdf finds " << pages.size() << " pages in " << path;
    const std::string page = fzdoctest::Run({"qpdf", "--show-object=" + std::to_string(pages[0]), path}).output;
    const size_t at = page.find("/Annots [");
    if (at == std::string::npos)
        return ::testing::AssertionFailure() << "no Annots array: " << page;
    std::istringstream refs(page.substr(at + 9, page.find(']', at) - at - 9));
    size_t listed = 0;
    int number = 0, generation = 0;
    std::string r;
    while (refs >> number >> generation >> r) {
        ++listed;
        const std::string annot = fzdoctest::Run({"qpdf", "--show-object=" + std::to_string(number), path}).output;
        if (annot.find("/Subtype") == std::string::npos)
            return ::testing::AssertionFailure() << "Annots names " << number << ", which is " << annot;
    }
    if (listed != expected)
        return ::testing::AssertionFailure() << listed << " annotations listed, " << expected << " expected";
    return fzdoctest::QpdfChecks(path);
}

TEST(FolvaneDamagedFileSave, CommentsAddedToAFileWithAWrongOffsetAreSaved)
{
    // Loaded or not, the page's new comments are in the saved file, each once, readable again.
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "page loaded" : "page not loaded");
        TempDir dir;
        const std::string own = dir.File("damaged.pdf");
        ASSERT_TRUE(WriteFile(own, ReadFile(kWrongOffset)));
        DocPtr doc = Open(own);
        ASSERT_TRUE(doc);
        if (loaded) {
            ASSERT_TRUE(reinterpret_cast<folvane::PdfDocument*>(doc.get())->LoadPage(0));
        }
        ASSERT_TRUE(AddNote(doc.get(), "first"));
        ASSERT_TRUE(AddNote(doc.get(), "second"));
        const std::string saved = dir.File("saved.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), saved.c_str()));
        EXPECT_TRUE(AnnotsResolve(saved, 4)); // each note with its popup
        // One more after the save, saved over the first copy: three, none replacing another.
        ASSERT_TRUE(AddNote(doc.get(), "third"));
        ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), saved.c_str()));
        EXPECT_TRUE(AnnotsResolve(saved, 6));
        DocPtr again = Open(saved);
        ASSERT_TRUE(again);
        EXPECT_EQ(3, FOLVANE_GetCommentCount(again.get(), 0));
        const std::string text = fzdoctest::Run({"pdftotext", saved, "-"}).output;
        EXPECT_NE(std::string::npos, text.find("Damaged")) << "the page's content was lost";
    }
}

// The fixture's five objects with object 4's header written as `header4` (with what separates
// it from the dictionary) and its table entry
// moved by `shift` bytes, or sent to object 5's header.
std::string FiveObjects(const std::string& header4, long shift, bool toObject5)
{
    const std::string content = "BT /F1 12 Tf 20 100 Td (Damaged) Tj ET";
    const std::vector<std::string> bodies = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<long> offsets;
    for (size_t i = 0; i < bodies.size(); ++i) {
        offsets.push_back(static_cast<long>(pdf.size()));
        pdf += (i == 3 ? header4 : std::to_string(i + 1) + " 0 obj\n") + bodies[i] + "\nendobj\n";
    }
    offsets[3] = toObject5 ? offsets[4] : offsets[3] + shift;
    const long xref = static_cast<long>(pdf.size());
    pdf += "xref\n0 6\n0000000000 65535 f \n";
    for (const long offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010ld 00000 n \n", offset);
        pdf += entry;
    }
    return pdf + "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

TEST(FolvaneDamagedFileSave, EveryFormOfAMisplacedOrOddlyWrittenHeaderKeepsThePageContent)
{
    // Entries that lead to another object's header, into the middle of one, or to a header in
    // a form the lexer reads (blanks, a comment, a sign): the content reads and the comment
    // added is saved with it.
    struct Case {
        const char* name;
        std::string header4;
        long shift;
        bool toObject5;
    } cases[] = {
        {"entry sent to the next object's header", "4 0 obj\n", 0, true},
        {"entry seven bytes past its header", "4 0 obj\n", 7, false},
        {"entry one byte into the header", "4 0 obj\n", 1, false},
        {"entry at the blanks before the header", "  \r\n4 0 obj\n", 0, false},
        {"comment inside the header", "4 0 % a note\nobj\n", 0, false},
        {"header with CR LF", "4\r\n0\r\nobj\r\n", 0, false},
        {"keyword glued to the dictionary", "4 0 obj", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string own = dir.File("file.pdf");
        ASSERT_TRUE(WriteFile(own, FiveObjects(c.header4, c.shift, c.toObject5)));
        DocPtr doc = Open(own);
        ASSERT_TRUE(doc);
        ASSERT_TRUE(AddNote(doc.get(), "note"));
        const std::string saved = dir.File("saved.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(doc.get(), saved.c_str()));
        EXPECT_TRUE(AnnotsResolve(saved, 2));
        const std::string text = fzdoctest::Run({"pdftotext", saved, "-"}).output;
        EXPECT_NE(std::string::npos, text.find("Damaged")) << "the page's content was lost";
    }
}

TEST(FolvaneDamagedFileSave, AFileWithoutRootIsNeverSavedWithoutOne)
{
    // A trailer without /Root, the catalog still in the file, and one whose catalog is gone.
    const std::vector<std::string> pageObjects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
    };
    struct Case {
        const char* name;
        std::vector<std::string> objects;
    } cases[] = {
        {"catalog in the file", pageObjects},
        {"no catalog", {"<< /Type /Pages /Kids [2 0 R] /Count 1 >>", "<< /Type /Page /Parent 1 0 R /MediaBox [0 0 200 200] >>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("rootless.pdf");
        ASSERT_TRUE(WriteFile(path, fzdoctest::MakePdf(c.objects, "")));
        DocPtr doc = Open(path);
        if (!doc)
            continue; // refused at opening: nothing can be saved
        const std::string saved = dir.File("saved.pdf");
        const int32_t result = FOLVANE_SaveDoc(doc.get(), saved.c_str());
        if (result == 0) {
            const std::string bytes = ReadFile(saved);
            EXPECT_NE(std::string::npos, bytes.find("/Root")) << "saved without /Root";
            EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
            EXPECT_GE(FOLVANE_GetPageCount(Open(saved).get()), 1);
        } else {
            EXPECT_EQ(-1, fzdoctest::FileSize(saved)) << "a failed save left a file";
        }
    }
}

} // namespace
