// The outline tree's reading of item dictionaries and the dot-leader cut of contents titles.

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

namespace {

std::vector<uint32_t> Codes(const std::string& text)
{
    return std::vector<uint32_t>(text.begin(), text.end());
}

} // namespace

TEST(PdfOutlineTree, DotLeaderCut)
{
    struct Case {
        const char* text;
        const char* title;
    };
    const Case cases[] = {
        {"Intro ......... 3", "Intro "},
        {"Intro . . . . . 3", "Intro "},
        {"3.1 Scope", "3.1 Scope"},
        {"Wait...", "Wait..."},
        {"......", "."},
        {"A.... ", "A"},
        {"A....", "A...."},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Codes(c.title), PdfOutlineTree::CutAtDotLeader(Codes(c.text))) << c.text;
}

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
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        const folvane::PdfOutlineItemInfo item = doc->GetOutlineItem(5);
        EXPECT_EQ("\xC3\x89", item.title) << c.entries;
        EXPECT_EQ(0u, item.parent) << "the root is no parent";
        EXPECT_EQ(1u, item.action.kind) << c.entries;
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
