// Free-text comments edited in place through the interface: focus, typing, lines, selection and
// styles, each successful edit one undo step, refused input before the page is touched, and the
// saved result read by qpdf, xmllint and poppler.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "text/PdfRichText.h"
#include "api/FolvaneCommentApi.h"
#include "api/FolvaneCommentTextApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvanePageApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "fz/FzObject.h"
#include "undo/PdfUndoRedoManager.h"

namespace {

struct DocCloser {
    void operator()(folvane_document_s* doc) const { FOLVANE_CloseDoc(doc); }
};
using DocPtr = std::unique_ptr<folvane_document_s, DocCloser>;

folvane::PdfDocument* Engine(folvane_document doc)
{
    return reinterpret_cast<folvane::PdfDocument*>(doc);
}

size_t UndoDepth(folvane_document doc)
{
    return Engine(doc)->GetUndoRedoManager()->GetUndoCount();
}

// The comment's dictionary entry as text (Contents, DS, RC).
std::string Entry(folvane_document doc, int32_t number, const char* key)
{
    const folvane::FzObject annot = folvane::FzObject::LoadObject(Engine(doc)->GetLibraryDocument(), number, 0);
    return annot.DictGet(key).ToPdfString().ToUtf8();
}

// Two blank pages, 612 x 792 (device y is 792 - y), and on the first a free text made through
// the interface with its top-left corner at device (100, 100).
struct FreeText {
    fzdoctest::TempDir dir;
    DocPtr doc;
    FOLVANE_OBJECT_ID_s id{0, 0};

    FreeText()
    {
        const std::string path = dir.File("blank.pdf");
        fzdoctest::WriteFile(path, fzdoctest::MakePdf({
                                       "<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
                                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
                                   }));
        int32_t status = -1;
        doc.reset(FOLVANE_LoadFile(path.c_str(), nullptr, &status));
        if (!doc)
            return;
        FOLVANE_COMMENT_INFO_s info{};
        info.kind = FOLVANE_COMMENT_FREE_TEXT;
        info.startPoint = FOLVANE_POINT_s{100, 100};
        info.border.width = 1;
        info.opacity = 1;
        info.iconIndex = -1;
        std::strcpy(info.textStyle.fontName, "Helvetica");
        info.textStyle.fontSize = 12;
        if (FOLVANE_AddComment(doc.get(), 0, &info) == 1)
            id = info.id;
    }

    folvane_document Doc() const { return doc.get(); }
    int32_t Focus() { return FOLVANE_SetCommentFocus(Doc(), 0, &id, &kInside); }
    void Type(const std::string& text)
    {
        for (char c : text)
            ASSERT_EQ(1, FOLVANE_AddCharInComment(Doc(), 0, &id, static_cast<uint8_t>(c))) << c;
    }
    // From the box's left edge to past the caret: everything typed on the first line.
    void SelectTyped()
    {
        FOLVANE_TEXT_CURSOR_s cursor{};
        ASSERT_EQ(1, FOLVANE_GetCommentCursor(Doc(), 0, &cursor));
        const float y = (cursor.caretTop.y + cursor.caretBottom.y) / 2;
        const FOLVANE_POINT_s from{100.5f, y}, to{cursor.caretTop.x + 0.5f, y};
        ASSERT_EQ(1, FOLVANE_UpdateCommentSelection(Doc(), 0, &id, &from, &to));
    }
    std::string Contents() const { return Entry(Doc(), id.objNum, "Contents"); }
    std::string Appearance() const
    {
        const folvane::FzObject annot =
            folvane::FzObject::LoadObject(Engine(Doc())->GetLibraryDocument(), id.objNum, 0);
        return fzdoctest::StreamText(annot.DictGet("AP").DictGet("N"));
    }

    // The comment's device rectangle as it stands.
    FOLVANE_DEVICE_RECT_F_s Box() const
    {
        FOLVANE_COMMENT_INFO_s info{};
        EXPECT_EQ(1, FOLVANE_GetCommentInfo(Doc(), 0, &id, &info));
        return info.rect;
    }

    static constexpr FOLVANE_POINT_s kInside{105, 105};
};

constexpr FOLVANE_POINT_s FreeText::kInside;

} // namespace

TEST(FolvaneCommentTextApiTest, TypedSelectedStyledTextIsSavedAndPaintedInTheBox)
{
    FreeText t;
    ASSERT_GT(t.id.objNum, 0);
    const size_t base = UndoDepth(t.Doc());
    ASSERT_EQ(1, t.Focus());
    EXPECT_EQ(base, UndoDepth(t.Doc()));
    t.Type("Hi");
    EXPECT_EQ(base + 2, UndoDepth(t.Doc()));
    t.SelectTyped();
    ASSERT_EQ(1, FOLVANE_GetCommentSelectionLineCount(t.Doc(), 0));
    int32_t codes[2] = {0, 0};
    ASSERT_EQ(2, FOLVANE_GetCommentSelectionLineUnicode(t.Doc(), 0, 0, codes, 2));
    EXPECT_EQ('H', codes[0]);
    EXPECT_EQ('i', codes[1]);
    ASSERT_EQ(1, FOLVANE_SetCommentBold(t.Doc(), 0, &t.id, 1));
    ASSERT_EQ(1, FOLVANE_SetCommentFontSize(t.Doc(), 0, &t.id, 20));
    EXPECT_EQ(base + 4, UndoDepth(t.Doc()));
    FOLVANE_TEXT_CURSOR_s cursor{};
    ASSERT_EQ(1, FOLVANE_GetCommentCursor(t.Doc(), 0, &cursor));
    EXPECT_EQ(1, cursor.hasSelection);
    EXPECT_EQ(1, cursor.style.bold);
    EXPECT_FLOAT_EQ(20, cursor.style.fontSize);
    ASSERT_EQ(1, FOLVANE_KillCommentFocus(t.Doc(), 0, &t.id));
    EXPECT_EQ(1, FOLVANE_IsPageLoaded(t.Doc(), 0));

    const std::string out = t.dir.File("typed.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(t.Doc(), out.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    const fzdoctest::RunResult shown =
        fzdoctest::Run({"qpdf", "--show-object=" + std::to_string(t.id.objNum), out});
    ASSERT_EQ(0, shown.status) << shown.output;
    // "Hi" as a text string in UTF-16BE.
    EXPECT_NE(std::string::npos, shown.output.find("/Contents <feff00480069>")) << shown.output;
    EXPECT_NE(std::string::npos, shown.output.find("/DS <feff")) << shown.output;

    // The saved entries as the engine reads the file back. One run of one style: DS and
    // Contents say it all, and no RC is written.
    int32_t status = -1;
    DocPtr back(FOLVANE_LoadFile(out.c_str(), nullptr, &status));
    ASSERT_TRUE(back);
    EXPECT_EQ("Hi", Entry(back.get(), t.id.objNum, "Contents"));
    const std::string ds = Entry(back.get(), t.id.objNum, "DS");
    EXPECT_NE(std::string::npos, ds.find("font-size:20.0pt")) << ds;
    EXPECT_NE(std::string::npos, ds.find("font-weight:bold")) << ds;

    // Dark pixels of the text (and the border) inside the box, none outside it; the box grew
    // down for the bigger letters.
    const FOLVANE_DEVICE_RECT_F_s box = t.Box();
    EXPECT_GT(box.y1 - box.y0, 12 + 2 + 1);
    const imagetest::Raster raster = imagetest::PopplerRender(out, t.dir.File("shown"));
    ASSERT_EQ(612, raster.width);
    int inside = 0, outside = 0;
    for (int y = 0; y < raster.height; ++y) {
        for (int x = 0; x < raster.width; ++x) {
            const unsigned char* px = &raster.rgb[(static_cast<size_t>(y) * raster.width + x) * 3];
            if (px[0] > 100 || px[1] > 100 || px[2] > 100)
                continue;
            const bool in = x >= box.x0 - 1 && x <= box.x1 + 1 && y >= box.y0 - 1 && y <= box.y1 + 1;
            (in ? inside : outside) += 1;
        }
    }
    EXPECT_GT(inside, 30);
    EXPECT_EQ(0, outside);
}

// Every setter with 1, 0 and 2 on a selection: 1 sets, 0 and 2 clear. A change is one undo step
// and a rebuilt appearance; a setter that names no free text records nothing and leaves the
// appearance as it was.
TEST(FolvaneCommentTextApiTest, StyleFlagsAreOnOnlyForOneAndEachChangeIsOneStep)
{
    using Setter = int32_t (*)(folvane_document, int32_t, const FOLVANE_OBJECT_ID_s*, int32_t);
    struct Case {
        const char* name;
        Setter set;
        int32_t FOLVANE_TEXT_STYLE_s::*flag;
    };
    const std::vector<Case> cases = {
        {"bold", FOLVANE_SetCommentBold, &FOLVANE_TEXT_STYLE_s::bold},
        {"italic", FOLVANE_SetCommentItalic, &FOLVANE_TEXT_STYLE_s::italic},
        {"underline", FOLVANE_SetCommentUnderline, &FOLVANE_TEXT_STYLE_s::underline},
        {"strikethrough", FOLVANE_SetCommentStrikethrough, &FOLVANE_TEXT_STYLE_s::strikethrough},
        {"superscript", FOLVANE_SetCommentSuperscript, &FOLVANE_TEXT_STYLE_s::superscript},
        {"subscript", FOLVANE_SetCommentSubscript, &FOLVANE_TEXT_STYLE_s::subscript},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeText t;
        ASSERT_GT(t.id.objNum, 0);
        ASSERT_EQ(1, t.Focus());
        t.Type("abc");
        t.SelectTyped();
        auto flagNow = [&] {
            FOLVANE_TEXT_CURSOR_s cursor{};
            EXPECT_EQ(1, FOLVANE_GetCommentCursor(t.Doc(), 0, &cursor));
            return cursor.style.*(c.flag);
        };
        const FOLVANE_OBJECT_ID_s none{t.id.objNum + 100, 0};
        size_t depth = UndoDepth(t.Doc());
        std::string look = t.Appearance();
        EXPECT_EQ(0, c.set(t.Doc(), 0, &none, 1));
        EXPECT_EQ(depth, UndoDepth(t.Doc()));
        EXPECT_EQ(look, t.Appearance());

        ASSERT_EQ(1, c.set(t.Doc(), 0, &t.id, 1));
        EXPECT_EQ(1, flagNow());
        EXPECT_EQ(++depth, UndoDepth(t.Doc()));
        EXPECT_NE(look, t.Appearance());

        ASSERT_EQ(1, c.set(t.Doc(), 0, &t.id, 2));
        EXPECT_EQ(0, flagNow());
        EXPECT_EQ(++depth, UndoDepth(t.Doc()));
        ASSERT_EQ(1, c.set(t.Doc(), 0, &t.id, 1));
        ASSERT_EQ(1, c.set(t.Doc(), 0, &t.id, 0));
        EXPECT_EQ(0, flagNow());
        EXPECT_EQ(depth + 2, UndoDepth(t.Doc()));
        EXPECT_EQ(1, FOLVANE_CanUndo(t.Doc()));
    }
}

// The value setters: a change is one step, a value that is not finite is refused before the
// page is touched.
TEST(FolvaneCommentTextApiTest, ValueSettersChangeTheSelectionOrRefuseNonFiniteValues)
{
    FreeText t;
    ASSERT_GT(t.id.objNum, 0);
    ASSERT_EQ(1, t.Focus());
    t.Type("abc");
    t.SelectTyped();
    const FOLVANE_RGB_s red{1, 0, 0};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const FOLVANE_RGB_s bad{nan, 0, 0};
    struct Case {
        const char* name;
        std::function<int32_t()> call;
        int32_t expected;
    };
    const FOLVANE_OBJECT_ID_s* id = &t.id;
    folvane_document d = t.Doc();
    const std::vector<Case> cases = {
        {"font", [&] { return FOLVANE_SetCommentFontName(d, 0, id, "Courier"); }, 1},
        {"size", [&] { return FOLVANE_SetCommentFontSize(d, 0, id, 17); }, 1},
        {"size NaN", [&] { return FOLVANE_SetCommentFontSize(d, 0, id, nan); }, 0},
        {"colour", [&] { return FOLVANE_SetCommentFontColor(d, 0, id, &red); }, 1},
        {"colour NaN", [&] { return FOLVANE_SetCommentFontColor(d, 0, id, &bad); }, 0},
        {"colour null", [&] { return FOLVANE_SetCommentFontColor(d, 0, id, nullptr); }, 0},
        {"scale", [&] { return FOLVANE_SetCommentCharScale(d, 0, id, 1.5f); }, 1},
        {"spacing", [&] { return FOLVANE_SetCommentCharSpacing(d, 0, id, 2); }, 1},
        {"spacing inf", [&] { return FOLVANE_SetCommentCharSpacing(d, 0, id, std::numeric_limits<float>::infinity()); }, 0},
        {"alignment", [&] { return FOLVANE_SetCommentAlignment(d, 0, id, FOLVANE_TEXT_ALIGN_CENTER); }, 1},
        {"line gap NaN", [&] { return FOLVANE_SetCommentLineGap(d, 0, id, nan); }, 0},
        {"paragraph gap NaN", [&] { return FOLVANE_SetCommentParagraphGap(d, 0, id, nan); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t depth = UndoDepth(d);
        EXPECT_EQ(c.expected, c.call());
        EXPECT_EQ(depth + static_cast<size_t>(c.expected), UndoDepth(d));
    }
    const std::string ds = Entry(d, t.id.objNum, "DS") + Entry(d, t.id.objNum, "RC");
    EXPECT_NE(std::string::npos, ds.find("Courier")) << ds;
    EXPECT_NE(std::string::npos, ds.find("17.0pt")) << ds;
}

// Code points that name no character are refused before the page is loaded; so is a text
// longer than a free text may hold.
TEST(FolvaneCommentTextApiTest, BadCodePointsAreRefusedWithoutLoadingThePage)
{
    FreeText t;
    ASSERT_GT(t.id.objNum, 0);
    // The comment is on page 0; page 1 was never loaded.
    ASSERT_EQ(0, FOLVANE_IsPageLoaded(t.Doc(), 1));
    for (int32_t code : {0, -1, 0xD800, 0xDFFF, 0x110000, INT32_MIN}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(0, FOLVANE_AddCharInComment(t.Doc(), 1, &t.id, code));
        const int32_t line[] = {'a', code, 'b'};
        EXPECT_EQ(0, FOLVANE_AddTextLinesInComment(t.Doc(), 1, &t.id, line, 3));
        EXPECT_EQ(0, FOLVANE_IsPageLoaded(t.Doc(), 1));
    }

    // On the focused comment: the refused texts change nothing and record nothing.
    ASSERT_EQ(1, t.Focus());
    const size_t depth = UndoDepth(t.Doc());
    const int32_t surrogate[] = {'a', 0xD800};
    EXPECT_EQ(0, FOLVANE_AddTextLinesInComment(t.Doc(), 0, &t.id, surrogate, 2));
    const std::vector<int32_t> tooLong(folvane::PdfRichText::kMaxTextBytes + 1, 'x');
    EXPECT_EQ(0, FOLVANE_AddTextLinesInComment(t.Doc(), 0, &t.id, tooLong.data(),
                                               static_cast<uint32_t>(tooLong.size())));
    // Three bytes each: a third of the bound in characters is already too much.
    const std::vector<int32_t> wide(folvane::PdfRichText::kMaxTextBytes / 3 + 1, 0x4E2D);
    EXPECT_EQ(0, FOLVANE_AddTextLinesInComment(t.Doc(), 0, &t.id, wide.data(), static_cast<uint32_t>(wide.size())));
    EXPECT_EQ(depth, UndoDepth(t.Doc()));
    EXPECT_EQ("", t.Contents());

    // Accepted: a text with a line end in it.
    const int32_t lines[] = {'a', 10, 'b', 0xE9};
    EXPECT_EQ(1, FOLVANE_AddTextLinesInComment(t.Doc(), 0, &t.id, lines, 4));
    EXPECT_EQ(depth + 1, UndoDepth(t.Doc()));
    const std::string text = t.Contents();
    EXPECT_NE(std::string::npos, text.find('a')) << text;
    EXPECT_LT(text.find('a'), text.find('b')) << text;
    // No lines at all is an edit that changes nothing.
    EXPECT_EQ(0, FOLVANE_AddTextLinesInComment(t.Doc(), 0, &t.id, lines, 0));
    EXPECT_EQ(depth + 1, UndoDepth(t.Doc()));
}

// The selection getters read the page's one text cursor: indexes are checked against its lines,
// a line's code points are counted with a null array or one too small, and nothing is written
// for a bad index.
TEST(FolvaneCommentTextApiTest, SelectionGettersCheckTheirIndexes)
{
    FreeText t;
    ASSERT_GT(t.id.objNum, 0);
    EXPECT_EQ(0, FOLVANE_GetCommentSelectionLineCount(t.Doc(), 0));
    ASSERT_EQ(1, t.Focus());
    t.Type("abc");
    t.SelectTyped();
    ASSERT_EQ(1, FOLVANE_GetCommentSelectionLineCount(t.Doc(), 0));

    FOLVANE_DEVICE_RECT_F_s rect{-7, -7, -7, -7};
    for (int32_t index : {-1, 1, INT32_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(0, FOLVANE_GetCommentSelectionLineRect(t.Doc(), 0, index, &rect));
        EXPECT_EQ(-7, rect.x0);
        int32_t codes[4] = {-7, -7, -7, -7};
        EXPECT_EQ(0, FOLVANE_GetCommentSelectionLineUnicode(t.Doc(), 0, index, codes, 4));
        EXPECT_EQ(-7, codes[0]);
    }
    ASSERT_EQ(1, FOLVANE_GetCommentSelectionLineRect(t.Doc(), 0, 0, nullptr));
    ASSERT_EQ(1, FOLVANE_GetCommentSelectionLineRect(t.Doc(), 0, 0, &rect));
    // Inside the comment's device box.
    const FOLVANE_DEVICE_RECT_F_s box = t.Box();
    EXPECT_GE(rect.x0, box.x0);
    EXPECT_LE(rect.x1, box.x1);
    EXPECT_GE(std::min(rect.y0, rect.y1), box.y0);
    EXPECT_LE(std::max(rect.y0, rect.y1), box.y1);

    EXPECT_EQ(3, FOLVANE_GetCommentSelectionLineUnicode(t.Doc(), 0, 0, nullptr, 0));
    int32_t small[2] = {-7, -7};
    EXPECT_EQ(3, FOLVANE_GetCommentSelectionLineUnicode(t.Doc(), 0, 0, small, 2));
    EXPECT_EQ(-7, small[0]);
    int32_t codes[3] = {};
    EXPECT_EQ(3, FOLVANE_GetCommentSelectionLineUnicode(t.Doc(), 0, 0, codes, 3));
    EXPECT_EQ((std::vector<int32_t>{'a', 'b', 'c'}), std::vector<int32_t>(codes, codes + 3));

    // Deleting the selection is one step and empties it; selecting with an id that names no
    // comment still reports 1.
    const size_t depth = UndoDepth(t.Doc());
    ASSERT_EQ(1, FOLVANE_DeleteCommentSelection(t.Doc(), 0, &t.id));
    EXPECT_EQ(depth + 1, UndoDepth(t.Doc()));
    EXPECT_EQ("", t.Contents());
    const FOLVANE_OBJECT_ID_s none{t.id.objNum + 100, 0};
    const FOLVANE_POINT_s a{101, 101}, b{150, 110};
    EXPECT_EQ(1, FOLVANE_UpdateCommentSelection(t.Doc(), 0, &none, &a, &b));
    EXPECT_EQ(depth + 1, UndoDepth(t.Doc()));
}

// Caret moves and deletion in both directions; forward only for exactly 1.
TEST(FolvaneCommentTextApiTest, DeletingForwardOnlyForOne)
{
    FreeText t;
    ASSERT_GT(t.id.objNum, 0);
    ASSERT_EQ(1, t.Focus());
    t.Type("abc");
    const size_t depth = UndoDepth(t.Doc());
    EXPECT_EQ(1, FOLVANE_MoveCommentCursor(t.Doc(), 0, &t.id, FOLVANE_DIRECTION_LEFT));
    EXPECT_EQ(depth, UndoDepth(t.Doc()));
    // Forward (1) at "ab|c" deletes "c"; 2 deletes backwards, the "b".
    ASSERT_EQ(1, FOLVANE_DeleteCharInComment(t.Doc(), 0, &t.id, 1));
    EXPECT_EQ("ab", t.Contents());
    ASSERT_EQ(1, FOLVANE_DeleteCharInComment(t.Doc(), 0, &t.id, 2));
    EXPECT_EQ("a", t.Contents());
    EXPECT_EQ(depth + 2, UndoDepth(t.Doc()));
    // Undo brings the "b" back and rebuilds nothing of the page's focus.
    FOLVANE_DestroyUndoInfo(FOLVANE_Undo(t.Doc()));
    EXPECT_EQ("ab", t.Contents());
}

// Two styles in one text: RC is written, well-formed, with the bold run, and the saved file
// passes qpdf.
TEST(FolvaneCommentTextApiTest, APartlyStyledTextWritesWellFormedRichContents)
{
    FreeText t;
    ASSERT_GT(t.id.objNum, 0);
    ASSERT_EQ(1, t.Focus());
    t.Type("a");
    FOLVANE_TEXT_CURSOR_s cursor{};
    ASSERT_EQ(1, FOLVANE_GetCommentCursor(t.Doc(), 0, &cursor));
    t.Type("b<&");
    // From the box's left edge to just before the caret that stood after "a".
    const float y = (cursor.caretTop.y + cursor.caretBottom.y) / 2;
    const FOLVANE_POINT_s from{100.5f, y}, to{cursor.caretTop.x - 1, y};
    ASSERT_EQ(1, FOLVANE_UpdateCommentSelection(t.Doc(), 0, &t.id, &from, &to));
    int32_t code = 0;
    ASSERT_EQ(1, FOLVANE_GetCommentSelectionLineUnicode(t.Doc(), 0, 0, &code, 1));
    EXPECT_EQ('a', code);
    ASSERT_EQ(1, FOLVANE_SetCommentBold(t.Doc(), 0, &t.id, 1));
    ASSERT_EQ(1, FOLVANE_KillCommentFocus(t.Doc(), 0, &t.id));

    const std::string out = t.dir.File("styled.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(t.Doc(), out.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(out));
    const fzdoctest::RunResult shown =
        fzdoctest::Run({"qpdf", "--show-object=" + std::to_string(t.id.objNum), out});
    EXPECT_NE(std::string::npos, shown.output.find("/RC")) << shown.output;
    int32_t status = -1;
    DocPtr back(FOLVANE_LoadFile(out.c_str(), nullptr, &status));
    ASSERT_TRUE(back);
    EXPECT_EQ("ab<&", Entry(back.get(), t.id.objNum, "Contents"));
    const std::string rc = Entry(back.get(), t.id.objNum, "RC");
    EXPECT_NE(std::string::npos, rc.find("font-weight:bold")) << rc;
    const std::string xml = t.dir.File("rc.xml");
    ASSERT_TRUE(fzdoctest::WriteFile(xml, rc));
    const fzdoctest::RunResult lint = fzdoctest::Run({"xmllint", "--noout", xml});
    EXPECT_EQ(0, lint.status) << lint.output << rc;
}
