// Editing a TeX page's text through the facade: find, replace all, typing with undo and redo,
// checked with pdftotext.

#include <gtest/gtest.h>

#include <algorithm>

#include "FacadeTestSupport.h"
#include "FolvaneEngine.h"

using namespace facadetest;

namespace {

std::vector<int> CodePoints(const std::string& ascii)
{
    return std::vector<int>(ascii.begin(), ascii.end());
}

std::string FirstPageText(const std::string& path)
{
    std::string text;
    RunProgram({"pdftotext", "-f", "1", "-l", "1", path, "-"}, &text);
    return text;
}

// The centre of "Leslie" on makeindex.pdf page 1 (word-centres.txt: 280.77 618.89, y up) in
// device space of the 612 x 792 page.
const FOLVANE_POINT_s kLeslie{280.77f, 792 - 618.89f};

} // namespace

TEST(FolvaneEngineTextBlocks, FindAndReplaceAllOnATexPage)
{
    TempDir dir;
    const std::string saved = dir.File("replaced.pdf");
    {
        FolvaneEngine engine(true);
        ASSERT_EQ(engine.LoadFile(CorpusFile("makeindex.pdf").c_str(), ""), 0);
        EXPECT_FALSE(engine.GetTextBlockRectList(0).empty());
        const std::vector<int> lamport = CodePoints("Lamport");
        const FOLVANE_TEXT_FIND_OPTIONS_s matchCase{0, 1, 0};
        ASSERT_TRUE(engine.FindTextInTextBlock(0, lamport.data(), static_cast<unsigned>(lamport.size()), &matchCase));
        ASSERT_EQ(engine.GetTextBlockSelectionLineCount(0), 1);
        EXPECT_EQ(engine.GetTextBlockSelectionLineUnicodeList(0, 0), lamport);
        EXPECT_TRUE(engine.GetTextBlockSelectionLineUnicodeList(0, 1).empty());
        FOLVANE_DEVICE_RECT_F_s line{};
        EXPECT_TRUE(engine.GetTextBlockSelectionLineRect(0, 0, &line));
        EXPECT_LT(line.x0, kLeslie.x + 80);
        // Finding and selecting is no edit.
        EXPECT_FALSE(engine.IsDocDirty());
    }
    {
        // Replacing all on a page where nothing was found yet: a find first would make its hit
        // the current one, after which the engine looks only further on.
        FolvaneEngine engine(true);
        ASSERT_EQ(engine.LoadFile(CorpusFile("makeindex.pdf").c_str(), ""), 0);
        const std::vector<int> lamport = CodePoints("Lamport");
        const std::vector<int> lamp = CodePoints("Lamp");
        const FOLVANE_TEXT_FIND_OPTIONS_s matchCase{0, 1, 0};
        EXPECT_EQ(engine.ReplaceAllTextInTextBlock(0, lamport.data(), static_cast<unsigned>(lamport.size()),
                                                   lamp.data(), static_cast<unsigned>(lamp.size()), &matchCase),
                  1);
        EXPECT_FALSE(engine.CanUndo());
        // Nothing to find replaces nothing.
        EXPECT_EQ(engine.ReplaceAllTextInTextBlock(0, lamport.data(), 0, lamp.data(), 4, nullptr), 0);
        ASSERT_EQ(engine.SaveAs(saved.c_str()), 0);
    }
    EXPECT_TRUE(QpdfChecks(saved));
    const std::string text = FirstPageText(saved);
    EXPECT_NE(text.find("Leslie Lamp"), std::string::npos) << text;
    EXPECT_EQ(text.find("Lamport"), std::string::npos) << text;
}

TEST(FolvaneEngineTextBlocks, TypingIsOneUndoStepThatRedoRestores)
{
    TempDir dir;
    const std::string original = FirstPageText(CorpusFile("makeindex.pdf"));
    ASSERT_NE(original.find("Leslie"), std::string::npos);
    FolvaneEngine engine(true);
    ASSERT_EQ(engine.LoadFile(CorpusFile("makeindex.pdf").c_str(), ""), 0);
    ASSERT_TRUE(engine.SetTextBlockFocus(0, &kLeslie));
    FOLVANE_TEXT_CURSOR_s cursor{};
    EXPECT_TRUE(engine.GetTextBlockCursor(0, &cursor));
    ASSERT_TRUE(engine.AddCharInTextBlock(0, 'e'));
    EXPECT_TRUE(engine.CanUndo());
    // A code point that names no character is refused.
    EXPECT_FALSE(engine.AddCharInTextBlock(0, 0));

    const std::string typed = dir.File("typed.pdf");
    ASSERT_EQ(engine.SaveAs(typed.c_str()), 0);
    const std::string withChar = FirstPageText(typed);
    EXPECT_EQ(std::count(withChar.begin(), withChar.end(), 'e'), std::count(original.begin(), original.end(), 'e') + 1);
    EXPECT_EQ(withChar.find("Leslie"), std::string::npos) << withChar;

    EXPECT_TRUE(engine.Undo());
    const std::string undone = dir.File("undone.pdf");
    ASSERT_EQ(engine.SaveAs(undone.c_str()), 0);
    EXPECT_EQ(FirstPageText(undone), original);

    EXPECT_TRUE(engine.CanRedo());
    EXPECT_TRUE(engine.Redo());
    const std::string redone = dir.File("redone.pdf");
    ASSERT_EQ(engine.SaveAs(redone.c_str()), 0);
    EXPECT_EQ(FirstPageText(redone), withChar);
    EXPECT_TRUE(QpdfChecks(redone));
}
