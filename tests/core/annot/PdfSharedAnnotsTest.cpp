// Two pages that name one Annots array: a comment added to or deleted from one page changes
// that page's list only. Checked in the saved file with qpdf and poppler.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AnnotDocTestSupport.h"
#include "annot/PdfPageAnnotManager.h"
#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"
#include "annot/PdfPageComment.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::FzObject;
using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPageComment;
using folvane::PdfRect;

namespace {

const char* const kFixture = "annot-shared/two-pages-one-annots.pdf";

std::unique_ptr<PdfDocument> OpenFixtureCopy(fzdoctest::TempDir& dir)
{
    const std::string path = dir.File("shared.pdf");
    EXPECT_TRUE(fzdoctest::WriteFile(path, fzdoctest::ReadFile(std::string(TAVRIN_TEST_DATA "/") + kFixture)));
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    if (doc)
        doc->InitPageList();
    return doc;
}

// One object of a saved file as qpdf prints it.
std::string QpdfObject(const std::string& path, int number)
{
    return fzdoctest::Run({"qpdf", "--json=2", "--json-key=qpdf", "--json-object=" + std::to_string(number), path})
        .output;
}

// The text of a key's value in qpdf's print of one object ("" when absent); a name keeps its
// slash, a text string its "u:".
std::string QpdfValue(const std::string& json, const std::string& key)
{
    const std::string k = "\"" + key + "\": \"";
    const size_t at = json.find(k);
    if (at == std::string::npos)
        return std::string();
    const size_t from = at + k.size();
    return json.substr(from, json.find('"', from) - from);
}

// Subtype and Contents of each annotation a page lists in a saved file, as qpdf reads them; an
// Annots that is a reference is followed.
std::vector<std::string> QpdfListedContents(const std::string& path, int pageIndex)
{
    std::vector<std::string> listed;
    const std::vector<int> pages = fzdoctest::QpdfPageObjects(path);
    if (pageIndex >= static_cast<int>(pages.size()))
        return listed;
    const int page = pages[static_cast<size_t>(pageIndex)];
    std::vector<int> refs = annottest::QpdfAnnotRefs(path, page);
    const std::string indirect = QpdfValue(QpdfObject(path, page), "/Annots");
    if (refs.empty() && !indirect.empty()) {
        std::istringstream in(QpdfObject(path, std::atoi(indirect.c_str())));
        std::string line;
        bool inside = false;
        while (std::getline(in, line)) {
            if (line.find("\"value\": [") != std::string::npos) {
                inside = true;
            } else if (inside) {
                const size_t quote = line.find('"');
                if (quote == std::string::npos || line.find(" 0 R", quote) == std::string::npos)
                    break;
                refs.push_back(std::atoi(line.c_str() + quote + 1));
            }
        }
    }
    for (int ref : refs) {
        const std::string json = QpdfObject(path, ref);
        std::string contents = QpdfValue(json, "/Contents");
        if (contents.compare(0, 2, "u:") == 0)
            contents.erase(0, 2);
        listed.push_back(QpdfValue(json, "/Subtype").substr(1) + ":" + contents);
    }
    return listed;
}

bool IsWhite(const imagetest::Raster& r, int x, int y)
{
    const unsigned char* p = r.At(x, y);
    return p[0] > 240 && p[1] > 240 && p[2] > 240;
}

} // namespace

TEST(PdfSharedAnnotsTest, ASquareAddedToOnePageStaysOffTheOther)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenFixtureCopy(dir);
    ASSERT_TRUE(doc);
    PdfPage* first = doc->LoadPage(0);
    ASSERT_TRUE(first);
    PdfPageComment::Data d;
    d.subtype = PdfPageComment::kSquare;
    d.rect = PdfRect{100, 100, 180, 180};
    d.color = {1, 0, 0};
    d.interiorColor = {1, 0, 0};
    d.border.width = 2;
    d.contents = "added";
    ASSERT_TRUE(first->GetAnnotManager()->AddComment(d, true));
    // The shared array itself is untouched; the first page has a list of its own.
    EXPECT_EQ(1, FzObject::LoadObject(doc->GetLibraryDocument(), 5, 0).ArrayLength());
    EXPECT_FALSE(first->GetDictionary().DictGet("Annots").IsIndirect());
    PdfPage* second = doc->LoadPage(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(1u, second->GetAnnotManager()->GetCommentElements().size());

    const std::string out = dir.File("added.pdf");
    ASSERT_TRUE(doc->Save(out, folvane::PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    EXPECT_EQ((std::vector<std::string>{"Square:shared"}), QpdfListedContents(out, 1));
    const std::vector<std::string> firstList = QpdfListedContents(out, 0);
    ASSERT_EQ(3u, firstList.size()) << "the shared square, the new one and its popup";
    EXPECT_EQ("Square:shared", firstList[0]);
    EXPECT_EQ("Square:added", firstList[1]);
    EXPECT_EQ("Popup:", firstList[2].substr(0, 6));

    // Device y runs down: PDF (140, 140) is pixel (140, 60) at 72 dpi.
    const imagetest::Raster page1 = imagetest::PopplerRender(out, dir.File("p1"), 1);
    const imagetest::Raster page2 = imagetest::PopplerRender(out, dir.File("p2"), 2);
    ASSERT_EQ(200, page1.width);
    ASSERT_EQ(200, page2.width);
    EXPECT_FALSE(IsWhite(page1, 140, 60)) << "the square is drawn where it was added";
    EXPECT_TRUE(IsWhite(page2, 140, 60)) << "and nowhere on the other page";
    EXPECT_TRUE(IsWhite(page2, 100, 100));
}

TEST(PdfSharedAnnotsTest, ACommentDeletedFromOnePageStaysOnTheOther)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenFixtureCopy(dir);
    ASSERT_TRUE(doc);
    PdfPage* first = doc->LoadPage(0);
    ASSERT_TRUE(first);
    ASSERT_EQ(1u, first->GetAnnotManager()->GetCommentElements().size());
    ASSERT_TRUE(first->GetAnnotManager()->DeleteComment(6, true));
    EXPECT_EQ(1, FzObject::LoadObject(doc->GetLibraryDocument(), 5, 0).ArrayLength());
    PdfPage* second = doc->LoadPage(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(1u, second->GetAnnotManager()->GetCommentElements().size());
    EXPECT_EQ(1, doc->GetCommentCount(1, 0));
    EXPECT_EQ(0, doc->GetCommentCount(0, 0));

    const std::string out = dir.File("deleted.pdf");
    ASSERT_TRUE(doc->Save(out, folvane::PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    EXPECT_TRUE(QpdfListedContents(out, 0).empty());
    EXPECT_EQ((std::vector<std::string>{"Square:shared"}), QpdfListedContents(out, 1));

    // Undo lists it on the first page again, still without touching the other's list.
    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    EXPECT_EQ(1, doc->GetCommentCount(0, 0));
    EXPECT_EQ(1, doc->GetCommentCount(1, 0));
    EXPECT_EQ(1, FzObject::LoadObject(doc->GetLibraryDocument(), 5, 0).ArrayLength());
}
