// What a new comment, its popup and its replies are written with: every annotation has a Rect
// (poppler refuses one without and says "Bad bounding box"), a popup without a box given sits
// beside its comment inside the page, a reply is a point at its comment's corner, and a
// redaction keeps its quadrilaterals. Checked on a TeX page with qpdf and poppler.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "annot/PdfPageAnnotManager.h"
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

std::unique_ptr<PdfDocument> OpenCopy(fzdoctest::TempDir& dir, const std::string& name)
{
    std::ifstream in(fzdoctest::CorpusFile(name), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string path = dir.File(name);
    EXPECT_TRUE(fzdoctest::WriteFile(path, bytes));
    std::unique_ptr<PdfDocument> doc(PdfDocument::OpenFile(path));
    if (doc)
        doc->InitPageList();
    return doc;
}

// Rect as x0 y0 x1 y1; empty when the entry is missing or not four numbers.
std::vector<float> RectOf(const FzObject& dict)
{
    std::vector<float> r;
    const FzObject rect = dict.DictGet("Rect");
    if (rect.ArrayLength() != 4)
        return r;
    for (int i = 0; i < 4; ++i)
        r.push_back(rect.ArrayGet(i).ToReal());
    return r;
}

// The saved file passes qpdf, and poppler reads and draws it without refusing an annotation.
void ExpectReadersTakeIt(const std::string& path)
{
    EXPECT_TRUE(fzdoctest::QpdfChecks(path));
    const fzdoctest::RunResult info = fzdoctest::Run({"pdfinfo", path});
    EXPECT_EQ(0, info.status) << info.output;
    EXPECT_EQ(std::string::npos, info.output.find("Bad bounding box")) << info.output;
    const fzdoctest::RunResult draw = fzdoctest::Run({"pdftoppm", "-r", "20", "-f", "1", "-l", "1", path, path + "-page"});
    EXPECT_EQ(0, draw.status) << draw.output;
    EXPECT_EQ(std::string::npos, draw.output.find("Bad bounding box")) << draw.output;
}

} // namespace

// Popups made without a box: to the right of a comment with room there, to the left of one at the
// page's right edge, pushed down from the top edge; always of area and inside the page.
TEST(PdfCommentWrittenEntriesTest, PopupWithoutABoxSitsBesideItsCommentInsideThePage)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenCopy(dir, "pgfplotsexample-context.pdf");
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    const PdfRect media = page->GetMediaRect();
    const float w = media.x1 - media.x0, h = media.y1 - media.y0;
    ASSERT_GT(w, 200.0f);
    ASSERT_GT(h, 200.0f);
    struct Case {
        const char* name;
        PdfRect rect;
        bool right;
    };
    const std::vector<Case> cases = {
        {"room on the right", PdfRect{media.x0 + 20, media.y0 + 100, media.x0 + 60, media.y0 + 140}, true},
        {"at the right edge", PdfRect{media.x1 - 40, media.y0 + 100, media.x1 - 2, media.y0 + 140}, false},
        {"at the top corner", PdfRect{media.x1 - 40, media.y0 + 1, media.x1 - 1, media.y0 + 30}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfPageComment::Data d;
        d.subtype = PdfPageComment::kSquare;
        d.rect = c.rect;
        d.contents = c.name;
        ASSERT_TRUE(page->GetAnnotManager()->AddComment(d, false));
        const FzObject comment = FzObject::LoadObject(doc->GetLibraryDocument(), static_cast<int>(d.id & 0xffffffffu), 0);
        const FzObject popup = comment.DictGet("Popup");
        ASSERT_TRUE(popup.IsDict());
        const std::vector<float> box = RectOf(popup);
        const std::vector<float> own = RectOf(comment);
        ASSERT_EQ(4u, box.size());
        ASSERT_EQ(4u, own.size());
        EXPECT_LT(box[0], box[2]);
        EXPECT_LT(box[1], box[3]);
        // Inside the page, in PDF space.
        const FzObject mb = page->GetDictionary().DictGet("MediaBox");
        EXPECT_GE(box[0], mb.ArrayGet(0).ToReal());
        EXPECT_GE(box[1], mb.ArrayGet(1).ToReal());
        EXPECT_LE(box[2], mb.ArrayGet(2).ToReal());
        EXPECT_LE(box[3], mb.ArrayGet(3).ToReal());
        if (c.right)
            EXPECT_GE(box[0], own[2]);
        else
            EXPECT_LE(box[2], own[0]);
    }
    folvane::PdfSaveOptions options;
    const std::string out = dir.File("popups.pdf");
    ASSERT_TRUE(doc->Save(out, options));
    ExpectReadersTakeIt(out);
}

// Text and state replies get a Rect: a point at the upper-left corner of the comment they answer.
TEST(PdfCommentWrittenEntriesTest, RepliesHaveAPointRectAtTheirComment)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenCopy(dir, "pgfplotsexample-context.pdf");
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    PdfPageComment::Data d;
    d.subtype = PdfPageComment::kText;
    d.rect = PdfRect{100, 100, 120, 120};
    d.popupRect = PdfRect{130, 100, 300, 220};
    d.contents = "note";
    ASSERT_TRUE(page->GetAnnotManager()->AddComment(d, true));
    const int note = static_cast<int>(d.id & 0xffffffffu);
    const std::vector<float> own = RectOf(FzObject::LoadObject(doc->GetLibraryDocument(), note, 0));
    ASSERT_EQ(4u, own.size());

    PdfPageComment::ReplyData text;
    text.contents = "an answer";
    ASSERT_TRUE(page->GetAnnotManager()->AddCommentTextReply(note, text));
    PdfPageComment::ReplyData state;
    state.stateModel = 2;
    state.state = 1;
    ASSERT_TRUE(page->GetAnnotManager()->AddCommentStateReply(note, state));
    for (int reply : {text.objectNumber, state.objectNumber}) {
        const std::vector<float> box = RectOf(FzObject::LoadObject(doc->GetLibraryDocument(), reply, 0));
        ASSERT_EQ(4u, box.size()) << reply;
        EXPECT_EQ((std::vector<float>{own[0], own[3], own[0], own[3]}), box) << reply;
    }
    folvane::PdfSaveOptions options;
    const std::string out = dir.File("replies.pdf");
    ASSERT_TRUE(doc->Save(out, options));
    ExpectReadersTakeIt(out);
}

// A redaction's areas are written on add and on update, one quadrilateral per pair of corners.
TEST(PdfCommentWrittenEntriesTest, RedactionWritesItsQuadPoints)
{
    fzdoctest::TempDir dir;
    std::unique_ptr<PdfDocument> doc = OpenCopy(dir, "pgfplotsexample-context.pdf");
    ASSERT_TRUE(doc);
    PdfPage* page = doc->LoadPage(0);
    ASSERT_TRUE(page);
    PdfPageComment::Data d;
    d.subtype = PdfPageComment::kRedact;
    d.rect = PdfRect{100, 100, 300, 160};
    d.points = {{100, 100}, {300, 120}};
    ASSERT_TRUE(page->GetAnnotManager()->AddComment(d, true));
    const int number = static_cast<int>(d.id & 0xffffffffu);
    auto quads = [&] {
        std::vector<float> v;
        const FzObject q = FzObject::LoadObject(doc->GetLibraryDocument(), number, 0).DictGet("QuadPoints");
        for (int i = 0, n = q.ArrayLength(); i < n; ++i)
            v.push_back(q.ArrayGet(i).ToReal());
        return v;
    };
    EXPECT_EQ(8u, quads().size());

    PdfPageComment::Data update = page->GetAnnotManager()->GetCommentRecordById(number);
    update.points = {{100, 100}, {300, 120}, {100, 140}, {250, 160}};
    ASSERT_TRUE(page->GetAnnotManager()->UpdateComment(update, true));
    EXPECT_EQ(16u, quads().size());
    ASSERT_EQ(1, doc->GetUndoRedoManager()->Undo());
    EXPECT_EQ(8u, quads().size());
    folvane::PdfSaveOptions options;
    const std::string out = dir.File("redact.pdf");
    ASSERT_TRUE(doc->Save(out, options));
    ExpectReadersTakeIt(out);
}
