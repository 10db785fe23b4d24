// Free-text comments as editable text: the block built from RC / DS / Contents, the page's text
// edits of a comment (one undo step each) written back into RC, DS and Contents, and the saved
// file read back.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnnotDocTestSupport.h"
#include "FzDocTestSupport.h"
#include "annot/PdfAnnot.h"
#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfFreeTextEditor.h"
#include "text/PdfRichText.h"
#include "content/PdfForm.h"
#include "content/PdfTextObject.h"
#include "document/PdfDocument.h"
#include "document/PdfSaveOptions.h"
#include "page/PdfPage.h"
#include "annot/PdfPageComment.h"
#include "text/PdfPageText.h"
#include "text/PdfTextBlock.h"
#include "text/PdfTextLine.h"
#include "text/PdfTextParagraph.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::FzObject;
using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfPageComment;
using folvane::PdfPoint;
using folvane::PdfRect;
using folvane::PdfTextBlock;

namespace {

// Page entries handed to the document builder as PDF source, a 612 by 792 point page. Kept as a
// string so that a test can append further entries, as the turned-page test does with /Rotate.
const std::string kBox = "/MediaBox [0 0 612 792]";

struct Texts {
    std::string contents, ds, rc;
};

// Reads the three entries decoded to UTF-8, so two different encodings of the same text compare
// equal here. Where the bytes themselves must come back, the tests use RawTextsOf instead.
Texts TextsOf(const FzObject& dict)
{
    auto text = [&](const char* key) { return dict.DictGet(key).ToPdfString().ToUtf8(); };
    return Texts{text("Contents"), text("DS"), text("RC")};
}

// A page with no annotations, and a free text added on it through the page.
struct FreeTextPage {
    // Members are destroyed in reverse order, so doc goes before dir, the directory object it was
    // opened with. Keep dir declared first.
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc;
    PdfPage* page = nullptr;
    // Annotation id used by the editor and by FindAnnot. It stays 0 when the document does not
    // open or AddComment refuses, which is why tests check that it is greater than 0.
    int id = 0;

    // A constructor cannot use the ASSERT macros, since they return from the function. A failure
    // therefore shows as a null page or a zero id, and the test body has to look at these before
    // it goes on.
    explicit FreeTextPage(const PdfRect& rect = PdfRect{100, 600, 400, 700}, const std::string& pageEntries = kBox,
                          const std::vector<std::string>& richText = {})
    {
        doc = annottest::OpenWithAnnots(dir, "", pageEntries, {});
        page = doc ? doc->LoadPage(0) : nullptr;
        if (!page)
            return;
        PdfPageComment::Data d;
        d.subtype = PdfPageComment::kFreeText;
        d.rect = rect;
        d.fontName = "Helvetica";
        d.fontSize = 12;
        d.color = folvane::PdfColor(0, 0, 0);
        d.border.width = 1;
        // The plain text has to agree with the rich text passed in. "ab\rc" fits the two
        // paragraphs "ab" and "c" of the one test that passes rich text; another rich text would
        // need its own plain text here.
        d.contents = richText.empty() ? "" : "ab\rc";
        // Two strings when given: the default style that goes to DS, then the XHTML that goes to
        // RC. An empty vector makes a comment without text.
        d.richText = richText;
        // The id is read back from the record after the call. Its low 32 bits are what the editor
        // and FindAnnot take, so 0x0000000300000007 would give 7. The false keeps the addition out
        // of the undo history: later counts start at 0, so each recorded step comes from the test
        // itself.
        if (page->GetAnnotManager()->AddComment(d, false))
            id = static_cast<int>(d.id & 0xffffffffu);
    }

    // Looks the block up on each call, so a test holds no block pointer across an edit or an undo
    // that may rebuild it. The page must have loaded, as it is used without a check.
    PdfTextBlock* Block() const { return page->GetAnnotManager()->GetFreeTextEditor()->GetCommentTextBlock(id); }
    // Needs an id that FindAnnot knows, because the result is dereferenced at once.
    FzObject Dict() const { return page->GetAnnotManager()->FindAnnot(id)->GetDictionary(); }
    Texts Now() const { return TextsOf(Dict()); }
    folvane::PdfUndoRedoManager& Undo() const { return *doc->GetUndoRedoManager(); }
    // Undo or redo of one step: the dictionary follows without any refresh.
    void Step(bool undo)
    {
        if (undo)
            Undo().Undo();
        else
            Undo().Redo();
    }
    // Sends one character per call, and each call is an undo step of its own: "Hello world" makes
    // eleven. The caret must have been placed with SetCommentFocus before. The ASSERT leaves just
    // this helper when a character is refused; the calling test runs on.
    void Type(const std::string& text)
    {
        // The cast to uint8_t keeps a char above 127 from turning into a huge code point by sign
        // extension. Each byte is passed as a code point of its own, so the helper suits ASCII
        // text and not UTF-8 sequences.
        for (char c : text)
            ASSERT_TRUE(page->GetAnnotManager()->GetFreeTextEditor()->AddCharInComment(id, static_cast<uint8_t>(c))) << c;
    }
    // The centre of character i of the first line, counted over its runs; `along` 0.5 is the
    // centre across, smaller values lie nearer its left edge.
    PdfPoint CharCentre(int paragraph, int index, float along = 0.5f) const
    {
        const folvane::PdfTextLine* line = Block()->GetParagraph(paragraph)->GetLine(0);
        // Walks the runs and takes each run's length off the index until it falls inside one. With
        // the runs "H", "ell" and "o world", index 4 becomes 3 after the first run and 0 after the
        // second, which is the "o" of the third.
        for (int r = 0; r < line->GetRunCount(); ++r) {
            const folvane::PdfPageText* run = line->GetRun(r);
            if (index < run->GetCharCount()) {
                const PdfRect box = run->GetCharBox(index);
                return PdfPoint{box.x0 + (box.x1 - box.x0) * along, (box.y0 + box.y1) / 2};
            }
            index -= run->GetCharCount();
        }
        // Reached when the index lies beyond the first line. The point says nothing about the text
        // then, so callers must pass an index that this line has.
        return PdfPoint{};
    }
    // Selects characters first..last of the paragraph's first line: a drag from the left part
    // of the first (a point there stands before it) to the middle of the last.
    void Select(int paragraph, int first, int last)
    {
        const PdfPoint a = CharCentre(paragraph, first, 0.1f), b = CharCentre(paragraph, last);
        // The extra 0.01 puts the end just right of the last character's middle, so the hit falls
        // behind that character and it belongs to the selection. Select(0, 1, 3) on "Hello world"
        // goes from the left part of "e" to just past the middle of the second "l" and selects
        // "ell".
        page->GetAnnotManager()->GetFreeTextEditor()->UpdateCommentSelection(id, a, PdfPoint{b.x + 0.01f, b.y});
    }
};

} // namespace

// Carries one comment through typing, styling, deleting, inserting, saving, reopening and undoing.
// The stages build on one another: the selection made for bold is still there for the size and for
// the deletion, so moving or dropping a step changes what the later ones act on.
TEST(PdfFreeTextEditTest, NewCommentTypedStyledSavedAndUndone)
{
    FreeTextPage t;
    ASSERT_GT(t.id, 0);
    ASSERT_TRUE(t.Block());
    EXPECT_TRUE(t.Dict().DictGet("AP").DictGet("N").IsStream());
    // DS says what the first text is typed in.
    EXPECT_NE(std::string::npos, t.Now().ds.find("font-size:12.0pt;")) << t.Now().ds;

    // A point near the top left of the box, which spans 100 to 400 across and 600 to 700 up.
    // Typing goes to the caret that this call places.
    ASSERT_TRUE(t.page->GetAnnotManager()->GetFreeTextEditor()->SetCommentFocus(t.id, PdfPoint{110, 690}));
    t.Type("Hello world");
    EXPECT_EQ("Hello world", t.Now().contents);
    EXPECT_EQ("", t.Now().rc);  // one run: DS and Contents say it all
    const Texts typed = t.Now();

    t.Select(0, 1, 3);
    // One rectangle, since the three selected letters stand on one line.
    EXPECT_EQ(1u, t.page->GetTextCursor().selectionRects.size());
    ASSERT_TRUE(t.page->GetAnnotManager()->GetFreeTextEditor()->SetCommentBold(t.id, true));
    const Texts bold = t.Now();
    EXPECT_EQ("Hello world", bold.contents);
    EXPECT_NE(std::string::npos, bold.rc.find("font-weight:bold;")) << bold.rc;
    // The bold letters must form a run of their own, cut exactly at the selection's ends. A run
    // with a letter more or less would not give ">ell</span>".
    EXPECT_NE(std::string::npos, bold.rc.find(">ell</span>")) << bold.rc;

    // No new selection is made: the size goes to the same "ell" that was just made bold, so RC now
    // carries both styles for it.
    ASSERT_TRUE(t.page->GetAnnotManager()->GetFreeTextEditor()->SetCommentFontSize(t.id, 20));
    const Texts sized = t.Now();
    EXPECT_NE(std::string::npos, sized.rc.find("font-size:20.0pt;")) << sized.rc;
    // The text after the bigger letters made room for them.
    EXPECT_GT(t.CharCentre(0, 4).x, t.CharCentre(0, 3).x);

    // Backspace with the selection deletes it.
    ASSERT_TRUE(t.page->GetAnnotManager()->GetFreeTextEditor()->DeleteCharInComment(t.id, true));
    EXPECT_EQ("Ho world", t.Now().contents);
    // The outer list holds lines and the inner one code points, so this is one line of two
    // characters, put in at the caret that the deletion left after "H". It counts as one undo
    // step, unlike two calls of AddCharInComment.
    ASSERT_TRUE(t.page->GetAnnotManager()->GetFreeTextEditor()->AddTextLinesInComment(t.id, {{'i', '!'}}));
    EXPECT_EQ("Hi!o world", t.Now().contents);
    // Eleven typed characters, then one step each for bold, size, deletion and the inserted line:
    // 11 + 4 = 15. Adding the comment and moving the selection are not counted.
    EXPECT_EQ(15u, t.Undo().GetUndoCount());

    const std::string out = t.dir.File("edited.pdf");
    ASSERT_TRUE(t.doc->Save(out, folvane::PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    {
        // A second document is opened on the saved file, so what is compared comes from the bytes
        // on disk and not from the state in memory.
        std::unique_ptr<PdfDocument> back(PdfDocument::OpenFile(out));
        ASSERT_TRUE(back);
        back->InitPageList();
        PdfPage* page = back->LoadPage(0);
        ASSERT_TRUE(page);
        // The page had no annotations before, so entry 0 is the added comment. It is reached
        // through the page dictionary because the id of the first document need not hold in the
        // saved one; its object number then serves as the id for the editor.
        const FzObject annot = page->GetDictionary().DictGet("Annots").ArrayGet(0);
        const Texts saved = TextsOf(annot);
        EXPECT_EQ("Hi!o world", saved.contents);
        EXPECT_EQ(t.Now().rc, saved.rc);
        EXPECT_EQ(t.Now().ds, saved.ds);
        // The text is in the appearance, and the block comes back from RC.
        PdfTextBlock* block = page->GetAnnotManager()->GetFreeTextEditor()->GetCommentTextBlock(annot.GetObjectNumber());
        ASSERT_TRUE(block);
        EXPECT_EQ("Hi!o world", folvane::RichTextPlainText(block->ToRichText()));
        // Closes the circle: the RC of the file is read into a block, and that block written out
        // again must give the same XHTML, character for character.
        EXPECT_EQ(t.Now().rc, folvane::WriteRichTextXhtml(block->ToRichText()));
    }
    // An independent program reads the file, so the text must be in what the page shows and not
    // just in the annotation's entries.
    const fzdoctest::RunResult text = fzdoctest::Run({"pdftotext", out, "-"});
    EXPECT_NE(std::string::npos, text.output.find("world")) << text.output;

    // Undo walks back through every state; redo forward again.
    const std::vector<Texts> states = {typed, bold, sized};
    // The four undos take back, in turn, the inserted "i!", the deletion of "ell", the size and
    // the bold. The eleven typing steps stay on the stack, so the last state reached is the one
    // saved as typed.
    t.Step(true);
    EXPECT_EQ("Ho world", t.Now().contents);
    t.Step(true);
    EXPECT_EQ(sized.contents, t.Now().contents);
    EXPECT_EQ(sized.rc, t.Now().rc);
    t.Step(true);
    EXPECT_EQ(bold.rc, t.Now().rc);
    t.Step(true);
    EXPECT_EQ(typed.contents, t.Now().contents);
    EXPECT_EQ(typed.rc, t.Now().rc);
    EXPECT_EQ(typed.ds, t.Now().ds);
    // Four redos match the four undos and lead back to the last edit. One more undo above would
    // need one more redo here.
    for (int i = 0; i < 4; ++i)
        t.Step(false);
    EXPECT_EQ("Hi!o world", t.Now().contents);
    // "i!" took the look of the "H" before it, not of the deleted letters.
    EXPECT_EQ(std::string::npos, t.Now().rc.find("font-size:20.0pt;")) << t.Now().rc;
}

// Runs a table of edits, each on a fresh document, so that steps and styles of one edit cannot
// leak into the next. For each it checks that exactly one step is added, that undo and redo swap
// the two states, and that the result can be saved.
TEST(PdfFreeTextEditTest, EveryTextEditIsOneStep)
{
    struct Edit {
        const char* name;
        std::function<bool(PdfPage&, int)> run;
        const char* cssHas;  // in RC or DS afterwards, when not null
    };
    // The loop demands that each edit returns true and adds a step, so the values must make a real
    // change: Courier, 17 points and red, say, against the fixture's Helvetica, 12 points and
    // black. An edit with nullptr as its last value is not searched for in the style text.
    const std::vector<Edit> edits = {
        {"char", [](PdfPage& p, int id) { return p.GetAnnotManager()->GetFreeTextEditor()->AddCharInComment(id, 'Z'); }, nullptr},
        {"enter", [](PdfPage& p, int id) { return p.GetAnnotManager()->GetFreeTextEditor()->AddCharInComment(id, 13); }, nullptr},
        {"delete char", [](PdfPage& p, int id) { return p.GetAnnotManager()->GetFreeTextEditor()->DeleteCharInComment(id, false); }, nullptr},
        {"lines", [](PdfPage& p, int id) { return p.GetAnnotManager()->GetFreeTextEditor()->AddTextLinesInComment(id, {{'x', 'y'}}); }, nullptr},
        {"delete selection", [](PdfPage& p, int id) { return p.GetAnnotManager()->GetFreeTextEditor()->DeleteCommentSelection(id); }, nullptr},
        {"font", [](PdfPage& p, int id) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentFontName(id, "Courier"); }, "font-family:Courier"},
        {"size", [](PdfPage& p, int id) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentFontSize(id, 17); }, "font-size:17.0pt"},
        {"colour", [](PdfPage& p, int id) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentFontColor(id, 1, 0, 0); }, "color:#FF0000"},
        {"bold", [](PdfPage& p, int id) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentBold(id, true); }, "font-weight:bold"},
        {"italic", [](PdfPage& p, int id) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentItalic(id, true); }, "font-style:italic"},
        {"underline", [](PdfPage& p, int id) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentUnderline(id, true); }, "text-decoration:underline"},
        {"strikethrough", [](PdfPage& p, int id) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentStrikethrough(id, true); },
         "text-decoration:line-through"},
        {"superscript", [](PdfPage& p, int id) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentSuperscript(id, true); }, "vertical-align:+"},
        {"subscript", [](PdfPage& p, int id) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentSubscript(id, true); }, "vertical-align:-"},
        {"char scale", [](PdfPage& p, int id) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentCharScale(id, 1.5f); }, nullptr},
        {"char spacing", [](PdfPage& p, int id) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentCharSpacing(id, 2); }, nullptr},
        {"alignment", [](PdfPage& p, int id) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentAlignment(id, 1); }, "text-align:center"},
        {"line gap", [](PdfPage& p, int id) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentLineGap(id, 3); }, nullptr},
        {"paragraph gap", [](PdfPage& p, int id) { return p.GetAnnotManager()->GetFreeTextEditor()->SetCommentParagraphGap(id, 4); }, nullptr},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        FreeTextPage t;
        ASSERT_TRUE(t.Block());
        ASSERT_TRUE(t.page->GetAnnotManager()->GetFreeTextEditor()->SetCommentFocus(t.id, PdfPoint{110, 690}));
        t.Type("abcd");
        // Selects "bc" of "abcd", with a letter left on both sides. Style edits thus have to split
        // the run, and the deletion and typing edits have a selection to work on.
        t.Select(0, 1, 2);
        // Taken after typing and selecting, so that the comparison below sees the edit's own step
        // alone.
        const size_t steps = t.Undo().GetUndoCount();
        const Texts before = t.Now();
        ASSERT_TRUE(edit.run(*t.page, t.id));
        EXPECT_EQ(steps + 1, t.Undo().GetUndoCount());
        const Texts after = t.Now();
        if (edit.cssHas) {
            // RC and DS are searched as one string, because a style can land in either: text that
            // needs several runs is described in RC, while text of one look can be left to DS.
            EXPECT_NE(std::string::npos, (after.rc + after.ds).find(edit.cssHas)) << after.rc << after.ds;
        }
        t.Step(true);
        EXPECT_EQ(before.contents, t.Now().contents);
        EXPECT_EQ(before.rc, t.Now().rc);
        t.Step(false);
        EXPECT_EQ(after.contents, t.Now().contents);
        EXPECT_EQ(after.rc, t.Now().rc);
        const std::string out = t.dir.File("step.pdf");
        // Saved after the redo, so the file holds the edited state.
        ASSERT_TRUE(t.doc->Save(out, folvane::PdfSaveOptions()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    }
}

// Checks the calls that must answer false and leave the undo count alone, then what a caret-only
// style does to the next character, and last how a comment whose text is gone reports itself.
TEST(PdfFreeTextEditTest, EditsThatChangeNothingRecordNothing)
{
    FreeTextPage t;
    ASSERT_TRUE(t.page->GetAnnotManager()->GetFreeTextEditor()->SetCommentFocus(t.id, PdfPoint{110, 690}));
    t.Type("ab");
    const size_t steps = t.Undo().GetUndoCount();
    // With only a caret, a style goes to what is typed next.
    EXPECT_FALSE(t.page->GetAnnotManager()->GetFreeTextEditor()->SetCommentBold(t.id, true));
    // 7 is no known alignment and is refused. The table of edits above uses 1 for centred.
    EXPECT_FALSE(t.page->GetAnnotManager()->GetFreeTextEditor()->SetCommentAlignment(t.id, 7));
    EXPECT_FALSE(t.page->GetAnnotManager()->GetFreeTextEditor()->DeleteCharInComment(t.id, false));  // nothing after the caret
    EXPECT_EQ(steps, t.Undo().GetUndoCount());
    // The bold asked for without a selection waited at the caret. "C" is typed with it, so the
    // text now has two looks, "ab" plain and "C" bold, and RC has to be written.
    t.Type("C");
    EXPECT_NE(std::string::npos, t.Now().rc.find("font-weight:bold;")) << t.Now().rc;
    EXPECT_EQ("abC", t.Now().contents);
    // Returns true while the comment has text and false once it is empty, as the second call below
    // shows. A caller can tell from this whether an abandoned comment is blank.
    EXPECT_TRUE(t.page->GetAnnotManager()->GetFreeTextEditor()->KillCommentFocus(t.id));
    // Emptied, the comment says it has no text left.
    ASSERT_TRUE(t.page->GetAnnotManager()->GetFreeTextEditor()->SetCommentFocus(t.id, PdfPoint{399, 690}));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(t.page->GetAnnotManager()->GetFreeTextEditor()->DeleteCharInComment(t.id, true)) << i;
    EXPECT_EQ("", t.Now().contents);
    EXPECT_FALSE(t.page->GetAnnotManager()->GetFreeTextEditor()->KillCommentFocus(t.id));
    // A cursor without font or size types in SimSun at 12 points.
    folvane::PdfTextCursor& cursor = t.page->GetTextCursor();
    cursor.style.fontName.clear();
    cursor.style.fontSize = 0;
    ASSERT_TRUE(t.page->GetAnnotManager()->GetFreeTextEditor()->AddCharInComment(t.id, 'q'));
    EXPECT_EQ("q", t.Now().contents);
    // Backspace left the caret in the look of the letters it stood after, which were not bold;
    // SimSun has no "q" of its own here, so DS names the font that shows it.
    EXPECT_NE(std::string::npos, t.Now().ds.find("font-size:12.0pt;font-style:normal;font-weight:normal;font-family:"))
        << t.Now().ds;
}

// Uses the numbers that MoveCommentCursor takes for directions: 0 left, 1 up, 2 right, 3 down. It
// returns 1 when the caret moved, and 0 for a number that is no direction, such as 9.
TEST(PdfFreeTextEditTest, CaretMovesAndEnterMakesParagraphs)
{
    FreeTextPage t;
    ASSERT_TRUE(t.page->GetAnnotManager()->GetFreeTextEditor()->SetCommentFocus(t.id, PdfPoint{110, 690}));
    t.Type("ab");
    ASSERT_TRUE(t.page->GetAnnotManager()->GetFreeTextEditor()->AddCharInComment(t.id, 13));
    t.Type("cd");
    EXPECT_EQ("ab\rcd", t.Now().contents);
    EXPECT_EQ(2, t.Block()->GetParagraphCount());
    // The two entries mark the break differently: Contents has a carriage return, while RC ends
    // the paragraph with a span holding a line feed reference and then opens a new p element.
    EXPECT_NE(std::string::npos, t.Now().rc.find("<span>&#10;</span></p><p>")) << t.Now().rc;
    // A reference to the page's cursor, not a copy, so the checks below see each move without
    // fetching it again.
    const folvane::PdfTextCursor& cursor = t.page->GetTextCursor();
    EXPECT_EQ(1, t.page->GetAnnotManager()->GetFreeTextEditor()->MoveCommentCursor(t.id, 1));  // up
    EXPECT_EQ(0, cursor.caret.paragraph);
    EXPECT_EQ(1, t.page->GetAnnotManager()->GetFreeTextEditor()->MoveCommentCursor(t.id, 3));  // down
    EXPECT_EQ(1, cursor.caret.paragraph);
    // The caret starts after "d". The first step left puts it between "c" and "d", the second
    // before "c", and the third crosses the paragraph break. One step right later crosses it back.
    EXPECT_EQ(1, t.page->GetAnnotManager()->GetFreeTextEditor()->MoveCommentCursor(t.id, 0));
    EXPECT_EQ(1, t.page->GetAnnotManager()->GetFreeTextEditor()->MoveCommentCursor(t.id, 0));
    EXPECT_EQ(1, t.page->GetAnnotManager()->GetFreeTextEditor()->MoveCommentCursor(t.id, 0));  // to the end of the first paragraph
    EXPECT_EQ(0, cursor.caret.paragraph);
    EXPECT_EQ(0, t.page->GetAnnotManager()->GetFreeTextEditor()->MoveCommentCursor(t.id, 9));
    EXPECT_EQ(1, t.page->GetAnnotManager()->GetFreeTextEditor()->MoveCommentCursor(t.id, 2));
    EXPECT_EQ(1, cursor.caret.paragraph);

    // Backspace at the second paragraph's start joins the two; undo splits them again.
    const PdfPoint c = t.CharCentre(1, 0);
    // Five points left of the middle of "c" is before the letter: in Helvetica at 12 points it is
    // 6 wide, so its left edge is 3 from the middle. The caret therefore stands at the start of
    // the second paragraph, where a backspace joins.
    ASSERT_TRUE(t.page->GetAnnotManager()->GetFreeTextEditor()->SetCommentFocus(t.id, PdfPoint{c.x - 5, c.y}));
    ASSERT_TRUE(t.page->GetAnnotManager()->GetFreeTextEditor()->DeleteCharInComment(t.id, true));
    EXPECT_EQ("abcd", t.Now().contents);
    EXPECT_EQ(1, t.Block()->GetParagraphCount());
    // Characters 1 and 2 are "b" and "c", which came from different paragraphs. Their order on the
    // line shows that the joined text was laid out again, not just joined in Contents.
    EXPECT_LT(t.CharCentre(0, 1).x, t.CharCentre(0, 2).x);
    t.Step(true);
    EXPECT_EQ("ab\rcd", t.Now().contents);
    EXPECT_EQ(2, t.Block()->GetParagraphCount());
    t.Step(false);
    EXPECT_EQ("abcd", t.Now().contents);
    const std::string out = t.dir.File("joined.pdf");
    ASSERT_TRUE(t.doc->Save(out, folvane::PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    const fzdoctest::RunResult text = fzdoctest::Run({"pdftotext", out, "-"});
    EXPECT_NE(std::string::npos, text.output.find("abcd")) << text.output;
}

// The box is 4 points high, while the caret at 12 points needs 12. Setting the focus alone must
// change the annotation's Rect, without anything typed.
TEST(PdfFreeTextEditTest, FocusGrowsABoxTooLowForTheCaret)
{
    FreeTextPage t(PdfRect{100, 600, 300, 604});
    PdfPage* page = t.page;
    const int id = t.id;
    ASSERT_GT(id, 0);
    ASSERT_TRUE(page->GetAnnotManager()->GetFreeTextEditor()->SetCommentFocus(id, PdfPoint{110, 602}));
    const folvane::PdfTextCursor& cursor = page->GetTextCursor();
    // Read after the focus call, since that is what changes it. The top edge stays at 604 and the
    // bottom moves to 2 points below the caret: with a caret from 590 to 602 it would be 588.
    const PdfRect rect = page->GetAnnotManager()->FindAnnot(id)->GetRect();
    EXPECT_FLOAT_EQ(604, rect.y1);
    EXPECT_FLOAT_EQ(cursor.caretRect.y0 - 2, rect.y0);
    EXPECT_NEAR(cursor.caretRect.y1 - cursor.caretRect.y0, 12, 0.01);
}

TEST(PdfFreeTextEditTest, BlocksBuiltFromTheDictionary)
{
    // The annotation becomes object 4 and the extra objects handed to OpenWithAnnots follow from
    // 5, so the form comes to stand as object 9 after four empty fillers. Taking a filler away
    // would make this reference point elsewhere.
    const std::string ap = "/AP << /N 9 0 R >>";
    const std::string form = "<< /Type /XObject /Subtype /Form /BBox [0 0 200 100] /Resources << >> /Length 0 >>\n"
                             "stream\n\nendstream";
    // Ten thousand nested spans that are never closed. The reader has to turn this down without
    // running out of stack, and the block then falls back on Contents and DA.
    std::string deep = "<body><p>";
    for (int i = 0; i < 10000; ++i)
        deep += "<span>";
    deep += "x</p></body>";
    const std::string twoParagraphs =
        folvane::WriteRichTextXhtml([] {
            folvane::PdfRichText r;
            folvane::PdfRichTextRun a{"first", {}};
            a.style.fontSize = 10;
            a.style.fontFamily = "Helvetica";
            folvane::PdfRichTextRun b = a;
            b.text = "second";
            b.style.bold = true;
            // The nesting is paragraphs, then lines, then runs: two paragraphs, each of one line
            // with one run.
            r.paragraphs = {{{a}}, {{b}}};
            return r;
        }());
    // Makes text fit for a PDF literal string, where parentheses delimit the string and a
    // backslash starts an escape: "a(b)" becomes "a\(b\)".
    auto escaped = [](const std::string& s) {
        std::string out;
        for (char c : s) {
            if (c == '(' || c == ')' || c == '\\')
                out += '\\';
            out += c;
        }
        return out;
    };
    // The C++ literal "l\\r" puts a backslash and an r into the file, which a PDF string reads as
    // a carriage return. Each turn thus adds one line holding "l".
    std::string manyLines;
    for (int i = 0; i < 5000; ++i)
        manyLines += "l\\r";
    // The expected text of a block filled up to its bound, with the return between paragraphs and
    // not before the first: three paragraphs would give "l\rl\rl". The case adds one more return,
    // the one that ends the last line kept.
    std::string kept;
    for (size_t i = 0; i < folvane::PdfRichText::kMaxParagraphs; ++i)
        kept += i ? "\rl" : "l";
    // The cases show the order in which sources count. Readable RC wins over Contents; RC that
    // cannot be parsed gives way to Contents; and a size in DS wins over the one in DA, so 14 is
    // expected and not 9. The font size is also bounded: 5000 in DA comes out as 1000.
    const struct {
        std::string entries;
        std::string plain;  // the block's text
        float size;
    } cases[] = {
        {"/RC (" + escaped(twoParagraphs) + ") /Contents (ignored)", "first\rsecond", 10},
        {"/RC (<body><p><span>unclosed</p>) /Contents (Fallback) /DA (/Helv 9 Tf 1 0 0 rg)", "Fallback", 9},
        {"/RC (" + deep + ") /Contents (Deep) /DA (/Helv 8 Tf)", "Deep", 8},
        {"/DS (font-size:14pt;color:#00FF00) /Contents (Styled) /DA (/Helv 9 Tf)", "Styled", 14},
        {"/DA (/Helv 5000 Tf) /Contents (Huge)", "Huge", 1000},
        // Five thousand lines: the block stops at its paragraph bound.
        {"/DA (/Helv 9 Tf) /Contents (" + manyLines + ")", kept + "\r", 9},
    };
    for (const auto& c : cases) {
        // Cut to 60 characters, because some entries hold thousands of repeated pieces that would
        // swamp a failure message.
        SCOPED_TRACE(c.entries.substr(0, 60));
        fzdoctest::TempDir dir;
        std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
            dir, "", kBox,
            {"<< /Type /Annot /Subtype /FreeText /Rect [100 100 300 200] " + ap + " " + c.entries + " >>"},
            {"<< >>", "<< >>", "<< >>", "<< >>", form});
        ASSERT_TRUE(doc);
        PdfPage* page = doc->LoadPage(0);
        ASSERT_TRUE(page);
        PdfTextBlock* block = page->GetAnnotManager()->GetFreeTextEditor()->GetCommentTextBlock(4);
        ASSERT_TRUE(block);
        const folvane::PdfRichText rich = block->ToRichText();
        EXPECT_EQ(c.plain, folvane::RichTextPlainText(rich));
        ASSERT_FALSE(rich.paragraphs.empty());
        // The first run of the first line of the first paragraph. The check above makes sure there
        // is a paragraph to look into.
        EXPECT_FLOAT_EQ(c.size, rich.paragraphs[0][0][0].style.fontSize);
        // Nothing of the rebuild is an undo step.
        EXPECT_EQ(0u, doc->GetUndoRedoManager()->GetUndoCount());
        const std::string out = dir.File("rebuilt.pdf");
        ASSERT_TRUE(doc->Save(out, folvane::PdfSaveOptions()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    }
}

TEST(PdfFreeTextEditTest, TextOfACommentOnATurnedPageStaysInItsBox)
{
    for (const char* rotate : {"0", "90", "180", "270"}) {
        SCOPED_TRACE(rotate);
        // The box is chosen to lie on the page in each rotation: a quarter turn makes the visible
        // page 792 wide and 612 high, and 100 to 400 across by 300 to 400 up fits both shapes.
        FreeTextPage t(PdfRect{100, 300, 400, 400}, kBox + " /Rotate " + std::string(rotate));
        PdfPage* page = t.page;
        const int id = t.id;
        ASSERT_GT(id, 0);
        ASSERT_TRUE(page->GetAnnotManager()->GetFreeTextEditor()->SetCommentFocus(id, PdfPoint{110, 390}));
        for (char c : std::string("Turned"))
            ASSERT_TRUE(page->GetAnnotManager()->GetFreeTextEditor()->AddCharInComment(id, static_cast<uint8_t>(c)));
        PdfTextBlock* block = page->GetAnnotManager()->GetFreeTextEditor()->GetCommentTextBlock(id);
        ASSERT_TRUE(block);
        // In the page's turned space the text starts at the box's top left...
        const PdfRect box = block->GetParagraph(0)->GetLine(0)->GetBBox();
        EXPECT_GE(box.x0, 100);
        EXPECT_LE(box.x1, 400);
        EXPECT_GE(box.y0, 300);
        EXPECT_LE(box.y1, 400);
        // ...and in the appearance form it lies inside the form's box, where readers show it.
        const folvane::PdfPageText* run = block->GetParagraph(0)->GetLine(0)->GetRun(0);
        const folvane::PdfForm* form = page->GetAnnotManager()->FindAnnot(id)->GetAppearanceForm();
        ASSERT_TRUE(run && form);
        // These checks are in the form's own coordinates, unlike the line box above, which is in
        // page space. On a turned page the two sets of numbers must not be compared with each
        // other.
        const PdfRect bbox = form->GetBBox();
        const PdfPoint origin = run->GetTextObject()->GetOrigin();
        EXPECT_TRUE(origin.x > bbox.x0 && origin.x < bbox.x1 && origin.y > bbox.y0 && origin.y < bbox.y1)
            << origin.x << " " << origin.y;
        const std::string out = t.dir.File("turned.pdf");
        ASSERT_TRUE(t.doc->Save(out, folvane::PdfSaveOptions()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
        EXPECT_NE(std::string::npos, fzdoctest::Run({"pdftotext", out, "-"}).output.find("Turned"));
    }
}

TEST(PdfFreeTextEditTest, MovedCommentTakesItsTextAlongAndBackOnUndo)
{
    FreeTextPage t;
    ASSERT_TRUE(t.page->GetAnnotManager()->GetFreeTextEditor()->SetCommentFocus(t.id, PdfPoint{110, 690}));
    t.Type("abc");
    // The left and top edges are copied as numbers before the move, because the block may be laid
    // out anew and a pointer into it would not keep the old place.
    const float x0 = t.Block()->GetParagraph(0)->GetLine(0)->GetBBox().x0;
    const float y1 = t.Block()->GetParagraph(0)->GetLine(0)->GetBBox().y1;
    PdfPageComment::Data record = t.page->GetAnnotManager()->GetCommentRecordById(t.id);
    // Both edges move by the same amount, so the box keeps its size: from 100..400 by 600..700 to
    // 150..450 by 500..600. The text then has no cause to wrap differently, and its line must
    // shift by exactly 50 and -100.
    record.rect = PdfRect{record.rect.x0 + 50, record.rect.y0 - 100, record.rect.x1 + 50, record.rect.y1 - 100};
    // The true records the update as an undo step, which the Step calls below rely on. The typed
    // letters are earlier steps, so one undo moves the box back and leaves "abc" in place.
    ASSERT_TRUE(t.page->GetAnnotManager()->UpdateComment(record, true));
    // Asks for the block again on each call, so the same lambda serves after the move, the undo
    // and the redo.
    auto lineBox = [&] { return t.Block()->GetParagraph(0)->GetLine(0)->GetBBox(); };
    EXPECT_NEAR(x0 + 50, lineBox().x0, 0.01);
    EXPECT_NEAR(y1 - 100, lineBox().y1, 0.01);
    t.Step(true);
    EXPECT_NEAR(x0, lineBox().x0, 0.01);
    EXPECT_NEAR(y1, lineBox().y1, 0.01);
    EXPECT_EQ("abc", t.Now().contents);
    t.Step(false);
    EXPECT_NEAR(x0 + 50, lineBox().x0, 0.01);
    const std::string out = t.dir.File("moved.pdf");
    ASSERT_TRUE(t.doc->Save(out, folvane::PdfSaveOptions()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    EXPECT_NE(std::string::npos, fzdoctest::Run({"pdftotext", out, "-"}).output.find("abc"));
}

TEST(PdfFreeTextEditTest, NewCommentWithRichTextIsBuiltFromIt)
{
    folvane::PdfRichTextRun ab{"ab", {}};
    ab.style.fontSize = 11;
    ab.style.fontFamily = "Helvetica";
    folvane::PdfRichTextRun c = ab;
    c.text = "c";
    c.style.italic = true;
    folvane::PdfRichText rich;
    rich.paragraphs = {{{ab}}, {{c}}};
    const std::string rc = folvane::WriteRichTextXhtml(rich);
    // The default style goes first and the XHTML second, the order the record's richText is read
    // in.
    FreeTextPage t(PdfRect{100, 600, 400, 700}, kBox, {folvane::RichTextDefaultStyle(rich), rc});
    ASSERT_TRUE(t.Block());
    EXPECT_EQ(2, t.Block()->GetParagraphCount());
    EXPECT_EQ("ab\rc", t.Now().contents);
    // RC must be the very string handed in, not a newly written one that merely means the same.
    EXPECT_EQ(rc, t.Now().rc);
    const folvane::PdfRichText built = t.Block()->ToRichText();
    ASSERT_EQ(2u, built.paragraphs.size());
    EXPECT_TRUE(built.paragraphs[1][0][0].style.italic);
    EXPECT_FLOAT_EQ(11, built.paragraphs[0][0][0].style.fontSize);
    EXPECT_EQ(0u, t.Undo().GetUndoCount());
}

// A callout's text box: Rect grows to hold it, RD says where it lies, and the text is laid
// out in it. An empty box writes no RD.
TEST(PdfFreeTextEditTest, CalloutTextBoxBecomesRectAndRD)
{
    // RD is given here in the order x0, y0, x1, y1. In the first case the text box starts at 200,
    // 620 and the grown rect at 110, 610, so RD begins with 90 and 10; the right and top edges
    // coincide and give 0. In the second the line reaches to 200, past the box's right edge at
    // 150, and down to 610, below its bottom at 650, which gives 50 and 40.
    const struct {
        PdfRect inner;
        PdfRect rect;                // expected Rect
        std::vector<float> rd;       // expected RD, empty for none
    } cases[] = {
        // The rect is the text box grown to hold the line's points (110, 610) .. (200, 650).
        {{200, 620, 380, 690}, {110, 610, 380, 690}, {90, 10, 0, 0}},
        {{50, 650, 150, 750}, {50, 610, 200, 750}, {0, 40, 50, 0}},
        {{0, 0, 0, 0}, {100, 600, 400, 700}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inner.x0);
        fzdoctest::TempDir dir;
        std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(dir, "", kBox, {});
        PdfPage* page = doc ? doc->LoadPage(0) : nullptr;
        ASSERT_TRUE(page);
        PdfPageComment::Data d;
        d.subtype = PdfPageComment::kFreeTextCallout;
        // The same in each case, and replaced when there is a text box: the first case expects
        // 110..380, narrower than these 100..400. With an empty text box this rect stays as the
        // annotation's Rect.
        d.rect = PdfRect{100, 600, 400, 700};
        d.innerRect = c.inner;
        d.points = {PdfPoint{110, 610}, PdfPoint{150, 650}, PdfPoint{200, 650}};
        d.fontName = "Helvetica";
        d.fontSize = 12;
        d.color = folvane::PdfColor(0, 0, 0);
        d.contents = "callout";
        ASSERT_TRUE(page->GetAnnotManager()->AddComment(d, false));
        const int id = static_cast<int>(d.id & 0xffffffffu);
        const folvane::PdfAnnot* annot = page->GetAnnotManager()->FindAnnot(id);
        ASSERT_TRUE(annot);
        const PdfRect rect = annot->GetRect();
        EXPECT_FLOAT_EQ(rect.x0, c.rect.x0);
        EXPECT_FLOAT_EQ(rect.y0, c.rect.y0);
        EXPECT_FLOAT_EQ(rect.x1, c.rect.x1);
        EXPECT_FLOAT_EQ(rect.y1, c.rect.y1);
        const std::vector<float> rd = annot->GetRectDifferences();
        // An ASSERT, since the loop below indexes both vectors by the length of the first.
        ASSERT_EQ(rd.size(), c.rd.size());
        for (size_t k = 0; k < rd.size(); ++k)
            EXPECT_FLOAT_EQ(rd[k], c.rd[k]) << k;
        EXPECT_EQ(annot->GetDictionary().DictGet("IT").ToName(), "FreeTextCallout");
        if (!c.rd.empty()) {
            // The text lies in the box, not over the line's end.
            PdfTextBlock* block = page->GetAnnotManager()->GetFreeTextEditor()->GetCommentTextBlock(id);
            ASSERT_TRUE(block);
            // Compared with the inner box, not with Rect, which also covers the callout line. The
            // 0.01 allows for rounding in the layout.
            const PdfRect text = block->GetFixedRect();
            EXPECT_GE(text.x0, c.inner.x0 - 0.01f);
            EXPECT_LE(text.x1, c.inner.x1 + 0.01f);
        }
        const std::string out = dir.File("callout.pdf");
        ASSERT_TRUE(doc->Save(out, folvane::PdfSaveOptions()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    }
}

namespace {

// The text of each paragraph of a block, its lines and runs joined.
std::vector<std::string> ParagraphTexts(const PdfTextBlock& block)
{
    std::vector<std::string> texts;
    for (const folvane::PdfRichTextParagraph& paragraph : block.ToRichText().paragraphs) {
        // Adds the entry before looking at the runs, so an empty paragraph still counts as "" and
        // positions keep matching the block's paragraphs.
        texts.emplace_back();
        for (const folvane::PdfRichTextLine& line : paragraph) {
            for (const folvane::PdfRichTextRun& run : line)
                texts.back() += run.text;
        }
    }
    return texts;
}

// Contents, DS and RC as the bytes the file holds.
struct RawTexts {
    std::vector<char> contents, ds, rc;
    // Compares bytes, so a value written back in another encoding or with other escapes resolved
    // differently counts as changed even if it reads the same as text.
    bool operator==(const RawTexts& o) const { return contents == o.contents && ds == o.ds && rc == o.rc; }
};

RawTexts RawTextsOf(const FzObject& dict)
{
    auto bytes = [&](const char* key) { return dict.DictGet(key).ToPdfString().GetBytes(); };
    return RawTexts{bytes("Contents"), bytes("DS"), bytes("RC")};
}

// Builds the Contents expected for a list of paragraphs, with a carriage return between them and
// none at either end: "Alpha" and "Beta" give "Alpha\rBeta", and an empty list gives "".
std::string Joined(const std::vector<std::string>& paragraphs)
{
    std::string out;
    for (size_t i = 0; i < paragraphs.size(); ++i)
        out += (i ? "\r" : "") + paragraphs[i];
    return out;
}

// Types at the end of the comment's last paragraph.
bool TypeAtEnd(PdfPage& page, int id, uint32_t codePoint)
{
    PdfTextBlock* block = page.GetAnnotManager()->GetFreeTextEditor()->GetCommentTextBlock(id);
    // Without this check a block of no paragraphs would be asked for paragraph -1 below.
    if (!block || block->GetParagraphCount() == 0)
        return false;
    const PdfRect box = block->GetParagraph(block->GetParagraphCount() - 1)->GetBBox();
    // The point lies 1 to the right of the last paragraph's box at half its height, so the caret
    // goes behind the text. If the focus is refused nothing is typed. A false does not tell which
    // of the two calls refused.
    return page.GetAnnotManager()->GetFreeTextEditor()->SetCommentFocus(id, PdfPoint{box.x1 + 1, (box.y0 + box.y1) / 2}) &&
           page.GetAnnotManager()->GetFreeTextEditor()->AddCharInComment(id, codePoint);
}

} // namespace

// RC as several writers give it (tests/core/data/make_freetext_richtext_pdf.py): every piece of
// text becomes block text in its paragraph, an edit keeps all of it in Contents, RC and the
// saved file, and undo gives back the file's own Contents, DS and RC.
TEST(PdfFreeTextEditTest, RichTextOfOtherWritersKeepsAllItsText)
{
    // The ids are the object numbers of the annotations in the data file, so they must follow any
    // change to it. rcHas names a piece of text or a style that has to survive when the edit
    // writes RC anew.
    const struct {
        int id;
        std::vector<std::string> paragraphs;
        const char* rcHas;  // in RC after the edit
    } cases[] = {
        {6, {"Bold plain tail"}, ">Bold</span>"},
        {8, {"First line", "Second line"}, "font-style:italic"},
        {10, {"Alpha", "Beta & Gamma \xE2\x82\xAC"}, "Gamma"},
        {12, {"red red bold red again b i"}, "color:#FF0000"},
        {14, {"Loose text", "in p"}, "Loose text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        fzdoctest::TempDir dir;
        const std::string in = dir.File("in.pdf");
        // Works on a copy in the test's own directory, so the shared data file is neither opened
        // nor written by the edits and saves below.
        ASSERT_TRUE(fzdoctest::WriteFile(
            in, fzdoctest::ReadFile(std::string(TAVRIN_CORE_TEST_DATA) + "/freetext_richtext.pdf")));
        std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(in));
        ASSERT_TRUE(doc);
        doc->InitPageList();
        PdfPage* page = doc->LoadPage(0);
        ASSERT_TRUE(page);
        // A handle on the live dictionary: the same variable shows the entries after the edit, the
        // undo and the redo, without being fetched again. What has to be kept for comparison is
        // copied out by RawTextsOf.
        const FzObject dict = page->GetAnnotManager()->FindAnnot(c.id)->GetDictionary();
        const RawTexts original = RawTextsOf(dict);
        PdfTextBlock* block = page->GetAnnotManager()->GetFreeTextEditor()->GetCommentTextBlock(c.id);
        ASSERT_TRUE(block);
        EXPECT_EQ(c.paragraphs, ParagraphTexts(*block));
        // Building the block writes nothing.
        EXPECT_TRUE(original == RawTextsOf(dict));

        ASSERT_TRUE(TypeAtEnd(*page, c.id, '!'));
        std::vector<std::string> typed = c.paragraphs;
        // The mark belongs to the last paragraph alone, as TypeAtEnd places the caret there. For
        // case 10 the first paragraph stays "Alpha" and the second ends in "!".
        typed.back() += "!";
        EXPECT_EQ(Joined(typed), TextsOf(dict).contents);
        EXPECT_NE(std::string::npos, TextsOf(dict).rc.find(c.rcHas)) << TextsOf(dict).rc;
        const std::string edited = dir.File("edited.pdf");
        ASSERT_TRUE(doc->Save(edited, folvane::PdfSaveOptions()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(edited));
        {
            std::unique_ptr<PdfDocument> back(PdfDocument::OpenFile(edited));
            ASSERT_TRUE(back);
            back->InitPageList();
            PdfPage* again = back->LoadPage(0);
            ASSERT_TRUE(again);
            PdfTextBlock* reread = again->GetAnnotManager()->GetFreeTextEditor()->GetCommentTextBlock(c.id);
            ASSERT_TRUE(reread);
            EXPECT_EQ(typed, ParagraphTexts(*reread));
        }
        const std::string shown = fzdoctest::Run({"pdftotext", "-raw", edited, "-"}).output;
        // Looks for the first four bytes of each paragraph, which holds even if a longer line is
        // wrapped in the box. These starts are plain ASCII in the cases above, so the cut cannot
        // split a UTF-8 sequence.
        for (const std::string& paragraph : typed)
            EXPECT_NE(std::string::npos, shown.find(paragraph.substr(0, 4))) << shown;

        doc->GetUndoRedoManager()->Undo();
        EXPECT_TRUE(original == RawTextsOf(dict)) << TextsOf(dict).contents << " / " << TextsOf(dict).rc;
        doc->GetUndoRedoManager()->Redo();
        EXPECT_EQ(Joined(typed), TextsOf(dict).contents);
        // Takes the edit back once more, so that the file saved next must hold the original
        // entries.
        doc->GetUndoRedoManager()->Undo();
        const std::string undone = dir.File("undone.pdf");
        ASSERT_TRUE(doc->Save(undone, folvane::PdfSaveOptions()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(undone));
        std::unique_ptr<PdfDocument> back(PdfDocument::OpenFile(undone));
        ASSERT_TRUE(back);
        back->InitPageList();
        ASSERT_TRUE(back->LoadPage(0));
        EXPECT_TRUE(original == RawTextsOf(back->LoadPage(0)->GetAnnotManager()->FindAnnot(c.id)->GetDictionary()));
    }
}

// A block that could not take all of the text is shown but not edited: Contents and RC stay as
// the file has them, also in the saved file.
TEST(PdfFreeTextEditTest, TextTheBlockCannotHoldIsNeverWrittenAway)
{
    const std::string ap = "/AP << /N 9 0 R >>";
    // The file's appearance, which is all a reader has of the text the block lacks.
    const std::string shown = "BT /Helv 9 Tf 2 50 Td (kept text) Tj ET";
    const std::string form = "<< /Type /XObject /Subtype /Form /BBox [0 0 200 100] /Matrix [1 0 0 1 0 0] "
                             "/Resources << /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> "
                             "/Length " + std::to_string(shown.size()) + " >>\nstream\n" + shown + "\nendstream";
    // Packs the appearance into one string for comparison: the stream's raw bytes, then BBox and
    // Matrix. The numbers matter as much as the bytes, since a changed box or matrix would show
    // the same stream elsewhere or scaled.
    auto appearance = [](const FzObject& annot) {
        const FzObject n = annot.DictGet("AP").DictGet("N");
        const folvane::FzBuffer raw = n.ReadRawStream();
        std::string bytes(reinterpret_cast<const char*>(raw.GetData()), raw.GetLength());
        const PdfRect bbox = n.DictGet("BBox").ToRect();
        const folvane::PdfMatrix m = n.DictGet("Matrix").ToMatrix();
        for (float v : {bbox.x0, bbox.y0, bbox.x1, bbox.y1, m.a, m.b, m.c, m.d, m.e, m.f})
            bytes += " " + std::to_string(v);
        return bytes;
    };
    std::string manyRuns = "<body><p>";
    // The loop runs up to and including the bound, so there is one piece too many. Plain and bold
    // alternate because equal neighbours could be merged into a single run, and the bound would
    // then not be reached.
    for (size_t i = 0; i <= folvane::PdfRichText::kMaxRuns; ++i)
        manyRuns += i % 2 ? "<b>b</b>" : "a";
    manyRuns += "</p></body>";
    std::string manyLines;
    // One line more than the block can take as paragraphs.
    for (size_t i = 0; i <= folvane::PdfRichText::kMaxParagraphs; ++i)
        manyLines += "l\\r";
    const struct {
        const char* name;
        std::string entries;
    } cases[] = {
        {"runs past the bound", "/RC (" + manyRuns + ") /Contents (ab)"},
        {"paragraphs past the bound", "/DA (/Helv 9 Tf) /Contents (" + manyLines + ")"},
        {"RC not readable", "/RC (<body><p><span>kept</p>) /Contents (Fallback) /DA (/Helv 9 Tf)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fzdoctest::TempDir dir;
        std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
            dir, "", kBox,
            {"<< /Type /Annot /Subtype /FreeText /Rect [100 100 300 200] " + ap + " " + c.entries + " >>"},
            {"<< >>", "<< >>", "<< >>", "<< >>", form});
        ASSERT_TRUE(doc);
        PdfPage* page = doc->LoadPage(0);
        ASSERT_TRUE(page);
        const FzObject dict = page->GetAnnotManager()->FindAnnot(4)->GetDictionary();
        const RawTexts original = RawTextsOf(dict);
        const std::string originalAppearance = appearance(dict);
        // The block is still built and can be shown. Asking for it first makes sure that the
        // refusals below come from a comment whose block exists.
        ASSERT_TRUE(page->GetAnnotManager()->GetFreeTextEditor()->GetCommentTextBlock(4));
        EXPECT_FALSE(TypeAtEnd(*page, 4, '!'));
        EXPECT_FALSE(page->GetAnnotManager()->GetFreeTextEditor()->DeleteCharInComment(4, true));
        EXPECT_EQ(0u, doc->GetUndoRedoManager()->GetUndoCount());
        // Called directly, past the edits that were refused, because this is the step that would
        // write the block's shortened text over the file's entries.
        EXPECT_FALSE(page->GetAnnotManager()->GetFreeTextEditor()->UpdateFreeTextFromBlock(*page->GetAnnotManager()->FindAnnot(4)));
        EXPECT_TRUE(original == RawTextsOf(dict));
        EXPECT_EQ(originalAppearance, appearance(dict));
        // Moved and recoloured, it keeps the file's appearance rather than one of the block.
        folvane::PdfPageComment::Data data = page->GetAnnotManager()->GetCommentRecordById(4);
        // Both sides move by 20, so the box goes from 100..300 to 120..320 and keeps its width;
        // the old form fits it without being drawn again.
        data.rect.x0 += 20;
        data.rect.x1 += 20;
        ASSERT_TRUE(page->GetAnnotManager()->UpdateComment(data, true));
        EXPECT_EQ(originalAppearance, appearance(dict));
        EXPECT_TRUE(original == RawTextsOf(dict));
        const std::string out = dir.File("kept.pdf");
        ASSERT_TRUE(doc->Save(out, folvane::PdfSaveOptions()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
        std::unique_ptr<PdfDocument> back(PdfDocument::OpenFile(out));
        ASSERT_TRUE(back);
        back->InitPageList();
        ASSERT_TRUE(back->LoadPage(0));
        const FzObject saved = back->LoadPage(0)->GetAnnotManager()->FindAnnot(4)->GetDictionary();
        EXPECT_TRUE(original == RawTextsOf(saved));
        EXPECT_EQ(originalAppearance, appearance(saved));
        // The words stand in the file's own appearance and in none of the cases' entries, so
        // finding them shows that this appearance is still the one displayed.
        EXPECT_NE(std::string::npos, fzdoctest::Run({"pdftotext", out, "-"}).output.find("kept text"));
    }
}

// No-break spaces, which rich text of other writers holds between words and as "&nbsp;", are
// text the block keeps: such a comment stays editable and keeps them when saved.
TEST(PdfFreeTextEditTest, NoBreakSpacesAreKept)
{
    // The expected texts are UTF-8, where a no-break space is C2 A0. Two of them are split into
    // adjacent literals because a hex escape takes in as many hex digits as follow: "\xA0b" would
    // be read as one escape, while the y in "\xA0y" ends it by itself. The hex strings in the
    // entries are UTF-16 with a byte order mark, where the same character is 00A0.
    const struct {
        const char* name;
        std::string entries;
        std::string text;
    } cases[] = {
        {"RC with a character reference",
         "/DS (font: Helvetica,sans-serif 10.0pt) /Contents <FEFF006100A00062> "
         "/RC (<body xmlns=\"http://www.w3.org/1999/xhtml\"><p>a&#160;b</p></body>)",
         "a\xC2\xA0" "b"},
        {"RC with the HTML name", "/RC (<body><p><span style=\"font-family:Helvetica\">x&nbsp;y</span></p></body>)",
         "x\xC2\xA0y"},
        {"Contents alone", "/DA (/Helv 9 Tf) /Contents <FEFF006300A00064>", "c\xC2\xA0" "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fzdoctest::TempDir dir;
        std::unique_ptr<PdfDocument> doc = annottest::OpenWithAnnots(
            dir, "", kBox,
            {"<< /Type /Annot /Subtype /FreeText /Rect [100 100 300 200] /AP << /N 9 0 R >> " + c.entries + " >>"},
            {"<< >>", "<< >>", "<< >>", "<< >>",
             "<< /Type /XObject /Subtype /Form /BBox [0 0 200 100] /Resources << >> /Length 0 >>\nstream\n\nendstream"});
        ASSERT_TRUE(doc);
        PdfPage* page = doc->LoadPage(0);
        ASSERT_TRUE(page);
        PdfTextBlock* block = page->GetAnnotManager()->GetFreeTextEditor()->GetCommentTextBlock(4);
        ASSERT_TRUE(block);
        // A list of one text: the no-break space must neither split the paragraph nor turn into an
        // ordinary space.
        EXPECT_EQ(std::vector<std::string>{c.text}, ParagraphTexts(*block));
        ASSERT_TRUE(TypeAtEnd(*page, 4, '!'));
        const FzObject dict = page->GetAnnotManager()->FindAnnot(4)->GetDictionary();
        EXPECT_EQ(c.text + "!", TextsOf(dict).contents);
        const std::string out = dir.File("typed.pdf");
        ASSERT_TRUE(doc->Save(out, folvane::PdfSaveOptions()));
        EXPECT_TRUE(fzdoctest::QpdfChecks(out));
        std::unique_ptr<PdfDocument> back(PdfDocument::OpenFile(out));
        ASSERT_TRUE(back);
        back->InitPageList();
        PdfPage* again = back->LoadPage(0);
        ASSERT_TRUE(again);
        PdfTextBlock* reread = again->GetAnnotManager()->GetFreeTextEditor()->GetCommentTextBlock(4);
        ASSERT_TRUE(reread);
        // Read from the saved file, so the no-break space has also come through writing and
        // parsing again, with the typed mark behind it.
        EXPECT_EQ(std::vector<std::string>{c.text + "!"}, ParagraphTexts(*reread));
    }
}
