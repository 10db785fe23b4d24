// The outline tree's reading of item dictionaries.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "document/PdfDocument.h"
#include "navigation/PdfOutlineTree.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::PdfDocument;
using folvane::PdfOutlineTree;

// Builds small PDFs, opens them as a PdfDocument and checks outlines in two ways: how one item's
// dictionary is read, and how an outline is made from the links of a contents page. The reading
// test also clears the item's target and undoes that, so each case runs through read, edit and
// undo. The extraction test gets its file from ContentsFile and walks the result by item ids. Both
// rely on fixed object numbers: an object's number is its place in the list given to MakePdf,
// counted from 1.
TEST(PdfOutlineTree, ItemEntriesAsRead)
{
    fzdoctest::TempDir dir;
    struct Case {
        const char* entries;
        bool open;
        bool defaultColor;
        bool bold;
        bool italic;
    };
    // A colour array counts only with a usable length here: three numbers or one do, while two
    // leave the default colour, as does no /C at all. In /F, 1 gives italic, 2 bold and 3 both. An
    // item is open for an integer /Count of zero or more, so -3, the real 2.5 and a missing /Count
    // all read as closed.
    const Case cases[] = {
        {"/C [1 0] /Count -3", false, true, false, false},
        {"/C [1 0 0] /Count 0 /F 3", true, false, true, true},
        {"/Count 5 /F 2", true, true, true, false},
        {"/Count 2.5 /F 1", false, true, false, true},
        {"/C [0.5]", false, false, false, false},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File("item.pdf");
        ASSERT_TRUE(fzdoctest::WriteFile(
            path, fzdoctest::MakePdf({"<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>",
                                      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
                                      "<< /Type /Outlines /First 5 0 R /Last 5 0 R >>",
                                      std::string("<< /Title <FEFF00C9> /Parent 4 0 R /Dest [3 0 R /Fit] ") +
                                          c.entries + " >>"})));
        // The document lives for one pass only, so it is gone before the next pass writes item.pdf
        // again.
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        const folvane::PdfOutlineItemInfo item = doc->GetOutlineItem(5);
        // The title is UTF-16BE behind its FEFF mark: 00C9 has to come out as the two UTF-8 bytes
        // C3 89.
        EXPECT_EQ("\xC3\x89", item.title) << c.entries;
        EXPECT_EQ(0u, item.parent) << "the root is no parent";
        EXPECT_EQ(1u, item.action.kind) << c.entries;
        // /Dest names object 3, the only page, hence index 0.
        EXPECT_EQ(0, item.action.pageIndex) << c.entries;
        EXPECT_EQ(c.open, item.open) << c.entries;
        EXPECT_EQ(c.defaultColor, item.style.isDefaultColor) << c.entries;
        EXPECT_EQ(c.bold, item.style.bold) << c.entries;
        EXPECT_EQ(c.italic, item.style.italic) << c.entries;
        // An action of kind 0 drops Dest and writes nothing: the item then has no target.
        ASSERT_TRUE(doc->UpdateOutlineItemAction(5, folvane::PdfActionInfo()));
        EXPECT_EQ(0u, doc->GetOutlineItem(5).action.kind) << c.entries;
        ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
        EXPECT_EQ(0, doc->GetOutlineItem(5).action.pageIndex) << "the old target is back: " << c.entries;
    }
}

namespace {

// Page 1 holds one line of text per target, top down, each under a go-to link to that page;
// pages 2 to 10 are blank. Object numbers: 1 catalog, 2 pages, 3-12 pages, 13 font, 14
// content, links from 15.
std::string ContentsFile(fzdoctest::TempDir& dir, const std::vector<int>& targets)
{
    std::string text = "BT /F1 12 Tf\n";
    std::string annots;
    std::vector<std::string> links;
    for (size_t i = 0; i < targets.size(); ++i) {
        // Baselines go down in steps of 30 from 180, so four targets sit at 180, 150, 120 and 90.
        // The page is 200 high, and a seventh entry would already stand on its lower edge.
        const int y = 180 - static_cast<int>(i) * 30;
        text += "1 0 0 1 20 " + std::to_string(y) + " Tm (Entry" + std::to_string(i) + " ........ " +
                std::to_string(targets[i] + 1) + ") Tj\n";
        annots += std::to_string(15 + i) + " 0 R ";
        // Targets are zero-based: target 3 links to object 6, the fourth page, and its line prints
        // 4. The rectangle runs from 4 below the baseline to 12 above it, so it encloses its own
        // line and stays clear of the next.
        links.push_back("<< /Type /Annot /Subtype /Link /Rect [18 " + std::to_string(y - 4) + " 190 " +
                        std::to_string(y + 12) + "] /A << /S /GoTo /D [" + std::to_string(3 + targets[i]) +
                        " 0 R /Fit] >> >>");
    }
    text += "ET";
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    for (int i = 0; i < 10; ++i)
        kids += std::to_string(3 + i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count 10 >>");
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 14 0 R "
                      "/Resources << /Font << /F1 13 0 R >> >> /Annots [" + annots + "] >>");
    for (int i = 1; i < 10; ++i)
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    objects.push_back("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream");
    // The links go in last, because /Annots already refers to them as 15 and up; an object added
    // before them would shift those numbers.
    objects.insert(objects.end(), links.begin(), links.end());
    const std::string path = dir.File("contents.pdf");
    fzdoctest::WriteFile(path, fzdoctest::MakePdf(objects));
    return path;
}

} // namespace

TEST(PdfOutlineTree, ContentsLinksInTargetOrder)
{
    struct Case {
        std::vector<int> targets; // top down
        std::vector<std::string> titles;
        std::vector<int> pages;
    };
    // Rising targets keep the page's order, equal ones included, and falling targets are turned
    // round. Targets that do neither, as 3, 9, 5, give no outline at all. Titles lose the dots and
    // the page number but keep the space before them.
    const Case cases[] = {
        {{3, 5, 5, 9}, {"Entry0 ", "Entry1 ", "Entry2 ", "Entry3 "}, {3, 5, 5, 9}},
        {{9, 5, 3}, {"Entry2 ", "Entry1 ", "Entry0 "}, {3, 5, 9}},
        {{3, 9, 5}, {}, {}},
    };
    for (const Case& c : cases) {
        fzdoctest::TempDir dir;
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(ContentsFile(dir, c.targets)));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        EXPECT_EQ(!c.titles.empty(), doc->ExtractOutlines(10));
        std::vector<std::string> titles;
        std::vector<int> pages;
        // The low 32 bits of an id being zero ends the chain. The limit of 10 stops the walk
        // should the next ids ever form a loop.
        for (uint64_t id = doc->GetFirstOutlineItemId(); (id & 0xFFFFFFFFu) != 0 && titles.size() < 10;) {
            const folvane::PdfOutlineItemInfo item = doc->GetOutlineItem(id);
            titles.push_back(item.title);
            pages.push_back(item.action.pageIndex);
            id = item.next;
        }
        EXPECT_EQ(c.titles, titles) << c.targets.size();
        EXPECT_EQ(c.pages, pages) << c.targets.size();
        // The text and links of page 1 were needed for the outline, yet no page may stay loaded
        // afterwards.
        EXPECT_EQ(0u, doc->GetLoadedPageCount());
    }
}
