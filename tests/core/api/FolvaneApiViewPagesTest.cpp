// Pages that the interface loads only to read them (drawing, conversions, the element under a
// point): only the last few stay loaded, pages in use stay whatever happens, and a page drawn
// again after it was unloaded looks as it did.

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "annot/PdfPageAnnotManager.h"
#include "api/FolvaneBitmapApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneElementApi.h"
#include "api/FolvanePageApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "fz/FzFont.h"
#include "page/PdfPage.h"
#include "resources/PdfFontService.h"
#include "text/PdfTextStyle.h"
#include "types/PdfBitmap.h"
#include "undo/PdfUndoRedoCmd.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::PdfDocument;
using folvane::PdfPage;
using folvane::PdfUndoPage;
using folvane::PdfPoint;
using folvane::PdfRect;

namespace {

struct DocCloser {
    void operator()(folvane_document_s* doc) const { FOLVANE_CloseDoc(doc); }
};
using DocPtr = std::unique_ptr<folvane_document_s, DocCloser>;

struct BitmapCloser {
    void operator()(folvane_bitmap_s* b) const { FOLVANE_DestroyBitmap(b); }
};
using BitmapPtr = std::unique_ptr<folvane_bitmap_s, BitmapCloser>;

PdfDocument* Engine(folvane_document doc)
{
    return reinterpret_cast<PdfDocument*>(doc);
}

// `count` pages of 200 x 200, every one with its own page object but all with one content
// stream and one font: a red square (device 50..100 x 100..150) and the word "cat".
std::string ManyPagesPdf(const fzdoctest::TempDir& dir, int count)
{
    const std::string content = "1 0 0 rg 50 50 50 50 re f 0 g BT /F1 24 Tf 40 150 Td (cat) Tj ET";
    std::string kids;
    for (int i = 0; i < count; ++i)
        kids += std::to_string(5 + i) + " 0 R ";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    for (int i = 0; i < count; ++i)
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                          "/Resources << /Font << /F1 3 0 R >> >> >>");
    const std::string path = dir.File("pages.pdf");
    fzdoctest::WriteFile(path, fzdoctest::MakePdf(objects));
    return path;
}

BitmapPtr Render(folvane_document doc, int index, float zoom = 1, int flags = 0)
{
    return BitmapPtr(
        FOLVANE_RenderPageBitmap(doc, index, FOLVANE_BITMAP_RGBA, zoom, FOLVANE_PAGE_ROTATE_NONE, nullptr, flags, nullptr));
}

bool SamePixels(folvane_bitmap a, folvane_bitmap b)
{
    const auto* x = reinterpret_cast<const folvane::PdfBitmap*>(a);
    const auto* y = reinterpret_cast<const folvane::PdfBitmap*>(b);
    return x && y && x->GetWidth() == y->GetWidth() && x->GetHeight() == y->GetHeight() &&
           x->GetDataSize() == y->GetDataSize() && std::memcmp(x->GetData(), y->GetData(), x->GetDataSize()) == 0;
}

bool IsRedAt(folvane_bitmap b, int x, int y)
{
    const unsigned char* px = reinterpret_cast<const folvane::PdfBitmap*>(b)->GetRow(y) + x * 4;
    return px[0] > 200 && px[1] < 50 && px[2] < 50;
}

int LoadedPages(folvane_document doc)
{
    int loaded = 0;
    for (int i = 0; i < FOLVANE_GetPageCount(doc); ++i)
        loaded += FOLVANE_IsPageLoaded(doc, i);
    return loaded;
}

// The middle of the first text block, in rotated page space.
PdfPoint InFirstBlock(const PdfPage& page)
{
    const PdfRect r = page.GetTextBlockRectByIndex(0);
    return PdfPoint{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
}

// A step that names the page as one it holds, and does nothing else.
class HoldingCommand : public folvane::PdfUndoRedoCmd {
public:
    explicit HoldingCommand(const PdfPage* page) : m_page(page) {}
    int Undo() override { return 1; }
    int Redo() override { return 1; }
    bool HoldsPage(const PdfUndoPage* page) const override { return page == m_page; }

private:
    const PdfPage* m_page;
};

class FolvaneApiViewPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() { folvane::PdfFontService::Instance().Initialize({}); }
};

} // namespace

// Every reading call over 300 pages: the document never keeps more than its few view pages.
TEST_F(FolvaneApiViewPages, ReadingEveryPageKeepsOnlyAFewLoaded)
{
    const struct Case {
        const char* name;
        std::function<bool(folvane_document, int)> read;
    } cases[] = {
        {"drawing", [](folvane_document doc, int i) { return Render(doc, i, 0.25f) != nullptr; }},
        {"device to page point",
         [](folvane_document doc, int i) {
             const FOLVANE_DEVICE_POINT_s in{10, 10};
             FOLVANE_POINT_s out{};
             return FOLVANE_DeviceToPagePoint(doc, i, FOLVANE_PAGE_ROTATE_NONE, &in, &out, 1) == 1;
         }},
        {"element under a point",
         [](folvane_document doc, int i) {
             const FOLVANE_POINT_s point{75, 75};
             FOLVANE_PAGE_ELEMENT_s element{};
             FOLVANE_GetPageElementAtPos(doc, i, &point, &element);
             return FOLVANE_IsPageLoaded(doc, i) == 1;
         }},
        {"content box",
         [](folvane_document doc, int i) {
             FOLVANE_DEVICE_RECT_F_s box{};
             return FOLVANE_GetPageContentRect(doc, i, &box) == 1;
         }},
    };
    fzdoctest::TempDir dir;
    const std::string path = ManyPagesPdf(dir, 300);
    for (const Case& c : cases) {
        DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, nullptr));
        ASSERT_TRUE(doc) << c.name;
        const size_t limit = Engine(doc.get())->GetViewPageLimit();
        size_t most = 0;
        for (int i = 0; i < 300; ++i) {
            ASSERT_TRUE(c.read(doc.get(), i)) << c.name << " page " << i;
            most = std::max(most, Engine(doc.get())->GetLoadedPageCount());
        }
        EXPECT_LE(most, limit) << c.name;
        EXPECT_EQ(static_cast<int>(limit), LoadedPages(doc.get())) << c.name;
        EXPECT_EQ(limit, Engine(doc.get())->GetViewPageCount()) << c.name;
        // The last ones read are the ones kept.
        EXPECT_EQ(1, FOLVANE_IsPageLoaded(doc.get(), 299)) << c.name;
        EXPECT_EQ(0, FOLVANE_IsPageLoaded(doc.get(), 0)) << c.name;
    }
}

// The view pages also keep within a byte budget: the least recently used go first, the page
// just drawn always stays, and a large budget leaves the page count as the bound.
TEST_F(FolvaneApiViewPages, ViewPagesKeepWithinTheByteBudget)
{
    fzdoctest::TempDir dir;
    const std::string path = ManyPagesPdf(dir, 40);
    const struct Case {
        double pages; // the budget, in pages
        size_t kept;
    } cases[] = {{0.5, 1}, {2.5, 2}, {100, PdfDocument::kDefaultViewPageLimit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, nullptr));
        ASSERT_TRUE(doc);
        PdfDocument& engine = *Engine(doc.get());
        ASSERT_TRUE(Render(doc.get(), 0, 0.25f));
        const size_t onePage = engine.GetViewPageBytes();
        ASSERT_GT(onePage, 0u);
        engine.SetViewPageBudget(static_cast<size_t>(c.pages * onePage));
        size_t most = 0;
        for (int i = 1; i < 40; ++i) {
            ASSERT_TRUE(Render(doc.get(), i, 0.25f));
            most = std::max(most, engine.GetViewPageCount());
        }
        EXPECT_EQ(c.kept, most);
        EXPECT_EQ(c.kept, engine.GetViewPageCount());
        EXPECT_EQ(c.kept * onePage, engine.GetViewPageBytes());
        EXPECT_EQ(1, FOLVANE_IsPageLoaded(doc.get(), 39));
        EXPECT_EQ(static_cast<int>(c.kept), LoadedPages(doc.get()));
    }
}

// A page drawn once and then put in use in one of these ways stays loaded (the same object)
// however many pages are drawn after it; a page left as it was drawn goes.
TEST_F(FolvaneApiViewPages, APageInUseStaysLoadedWhileCleanPagesGo)
{
    const struct Case {
        const char* name;
        std::function<void(PdfDocument&, PdfPage&)> use;
        bool stays;
    } cases[] = {
        {"only drawn", [](PdfDocument&, PdfPage&) {}, false},
        {"a caret in a text block", [](PdfDocument&, PdfPage& page) { ASSERT_TRUE(page.FocusTextBlockAtPos(InFirstBlock(page))); }, true},
        {"a selection",
         [](PdfDocument&, PdfPage& page) {
             ASSERT_TRUE(page.FocusTextBlockAtPos(InFirstBlock(page)));
             page.GetTextCursor().blockIndex = -1;
             page.GetTextCursor().caret = folvane::PdfTextPosition();
             page.GetTextCursor().selectionRects.push_back(PdfRect{40, 150, 80, 170});
         },
         true},
        {"a find hit",
         [](PdfDocument& doc, PdfPage&) { ASSERT_TRUE(doc.FindTextInPage(0, {'c', 'a', 't'}, 0)); }, true},
        {"a text block being added",
         [](PdfDocument&, PdfPage& page) {
             folvane::PdfTextStyle style;
             ASSERT_GE(page.AddTextBlockAtPos(style, PdfPoint{20, 40}), 0);
         },
         true},
        {"content changed, not yet written back",
         [](PdfDocument&, PdfPage& page) {
             page.DeleteAllObjects();
             page.SetModified(true);
         },
         true},
        {"an undo step that holds it",
         [](PdfDocument&, PdfPage& page) { page.PushUndoCommand(new HoldingCommand(&page)); }, true},
        {"loaded for editing", [](PdfDocument& doc, PdfPage&) { ASSERT_NE(nullptr, doc.LoadPage(0)); }, true},
    };
    fzdoctest::TempDir dir;
    const std::string path = ManyPagesPdf(dir, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, nullptr));
        ASSERT_TRUE(doc);
        PdfDocument& engine = *Engine(doc.get());
        ASSERT_TRUE(Render(doc.get(), 0));
        PdfPage* page = engine.GetLoadedPage(0);
        ASSERT_NE(nullptr, page);
        c.use(engine, *page);
        for (int i = 1; i < 40; ++i)
            ASSERT_TRUE(Render(doc.get(), i, 0.25f));
        EXPECT_EQ(c.stays ? page : nullptr, engine.GetLoadedPage(0));
        EXPECT_EQ(engine.GetViewPageLimit() + (c.stays ? 1 : 0), engine.GetLoadedPageCount());
    }
}

// Edits of a page the view drew stay (they are what is drawn) and its undo still works after a
// hundred other pages were drawn; the pages around it share its content stream.
TEST_F(FolvaneApiViewPages, UndoOnADrawnPageAfterDrawingAHundredOthers)
{
    fzdoctest::TempDir dir;
    DocPtr doc(FOLVANE_LoadFile(ManyPagesPdf(dir, 120).c_str(), nullptr, nullptr));
    ASSERT_TRUE(doc);
    PdfDocument& engine = *Engine(doc.get());
    const BitmapPtr before = Render(doc.get(), 5);
    ASSERT_TRUE(before);
    ASSERT_TRUE(IsRedAt(before.get(), 75, 125));
    PdfPage* page = engine.GetLoadedPage(5);
    ASSERT_NE(nullptr, page);
    ASSERT_TRUE(page->FocusTextBlockAtPos(InFirstBlock(*page)));
    ASSERT_EQ(1, page->AddCharInTextBlock('s'));
    page->KillTextBlockFocus(0, false);
    const BitmapPtr edited = Render(doc.get(), 5);
    ASSERT_FALSE(SamePixels(before.get(), edited.get()));

    for (int i = 6; i < 106; ++i)
        ASSERT_TRUE(Render(doc.get(), i, 0.25f));
    EXPECT_EQ(page, engine.GetLoadedPage(5));
    EXPECT_TRUE(SamePixels(edited.get(), Render(doc.get(), 5).get()));
    // The others still show the stored content.
    EXPECT_TRUE(SamePixels(before.get(), Render(doc.get(), 4).get()));

    ASSERT_EQ(1, FOLVANE_CanUndo(doc.get()));
    folvane_undo_info info = FOLVANE_Undo(doc.get());
    ASSERT_NE(nullptr, info);
    FOLVANE_DestroyUndoInfo(info);
    EXPECT_TRUE(SamePixels(before.get(), Render(doc.get(), 5).get()));
}

// Pages with comments, fields and images, drawn with and without comments: drawn as view pages,
// and again after they were unloaded, they look as when loaded for good.
TEST_F(FolvaneApiViewPages, APageDrawnAgainAfterItWasUnloadedLooksTheSame)
{
    const char* const files[] = {"annotated.pdf", "form.pdf", "pic.pdf", "makeindex.pdf"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const std::string path = fzdoctest::CorpusFile(name);
        DocPtr kept(FOLVANE_LoadFile(path.c_str(), nullptr, nullptr));
        DocPtr viewed(FOLVANE_LoadFile(path.c_str(), nullptr, nullptr));
        ASSERT_TRUE(kept && viewed);
        const int count = FOLVANE_GetPageCount(kept.get());
        ASSERT_GT(count, 0);
        // A page goes as soon as the next one is drawn.
        Engine(viewed.get())->SetViewPageLimit(1);
        for (int flags : {0, FOLVANE_RENDER_NO_COMMENTS}) {
            for (int round = 0; round < 2; ++round) {
                for (int i = 0; i < count; ++i) {
                    ASSERT_NE(nullptr, Engine(kept.get())->LoadPage(i));
                    const BitmapPtr reference = Render(kept.get(), i, 0.5f, flags);
                    const BitmapPtr view = Render(viewed.get(), i, 0.5f, flags);
                    ASSERT_TRUE(reference && view);
                    EXPECT_TRUE(SamePixels(reference.get(), view.get())) << "page " << i << " flags " << flags;
                }
                // No next page to push a single page out: it is closed instead.
                if (count == 1)
                    FOLVANE_ClosePage(viewed.get(), 0, 0);
            }
        }
        EXPECT_EQ(count, LoadedPages(kept.get()));
        EXPECT_LE(LoadedPages(viewed.get()), 1);
    }
}

// A hidden view gives back its clean pages and the library's decoded images; pages loaded for
// editing stay, and the pages drawn again look as before.
TEST_F(FolvaneApiViewPages, ReleasedViewCachesKeepEditedPagesAndDrawTheSame)
{
    fzdoctest::TempDir dir;
    const std::string path = ManyPagesPdf(dir, 12);
    DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, nullptr));
    ASSERT_TRUE(doc);
    PdfDocument& engine = *Engine(doc.get());
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(Render(doc.get(), i));
    PdfPage* edited = engine.LoadPage(2);
    ASSERT_NE(nullptr, edited);
    ASSERT_GT(engine.GetViewPageCount(), 0u);
    FOLVANE_ReleaseViewCaches(doc.get());
    EXPECT_EQ(0u, engine.GetViewPageCount());
    EXPECT_EQ(edited, engine.GetLoadedPage(2));
    EXPECT_EQ(1, LoadedPages(doc.get()));
    FOLVANE_ReleaseViewCaches(nullptr);

    const std::string pictures = fzdoctest::CorpusFile("pic.pdf");
    DocPtr kept(FOLVANE_LoadFile(pictures.c_str(), nullptr, nullptr));
    DocPtr released(FOLVANE_LoadFile(pictures.c_str(), nullptr, nullptr));
    ASSERT_TRUE(kept && released);
    const BitmapPtr before = Render(released.get(), 0, 0.5f);
    FOLVANE_ReleaseViewCaches(released.get());
    const BitmapPtr after = Render(released.get(), 0, 0.5f);
    const BitmapPtr reference = Render(kept.get(), 0, 0.5f);
    ASSERT_TRUE(before && after && reference);
    EXPECT_TRUE(SamePixels(before.get(), after.get()));
    EXPECT_TRUE(SamePixels(reference.get(), after.get()));
}

// Drawing builds no edit model: pages only drawn have no elements and no text blocks. The first
// hit test or edit of a drawn page builds it once, on the same page object, and the edit works
// as on a page loaded for editing.
TEST_F(FolvaneApiViewPages, DrawnPagesGetTheirEditModelOnlyWhenEditedOrHitTested)
{
    const struct Case {
        const char* name;
        std::function<PdfPage*(folvane_document, PdfDocument&)> reach;
    } cases[] = {
        {"element under a point",
         [](folvane_document doc, PdfDocument& engine) {
             const FOLVANE_POINT_s point{75, 75};
             FOLVANE_PAGE_ELEMENT_s element{};
             FOLVANE_GetPageElementAtPos(doc, 3, &point, &element);
             return engine.PeekLoadedPage(3);
         }},
        {"loaded for editing", [](folvane_document, PdfDocument& engine) { return engine.LoadPage(3); }},
        {"the loaded page asked for", [](folvane_document, PdfDocument& engine) { return engine.GetLoadedPage(3); }},
    };
    fzdoctest::TempDir dir;
    const std::string path = ManyPagesPdf(dir, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, nullptr));
        ASSERT_TRUE(doc);
        PdfDocument& engine = *Engine(doc.get());
        const uint64_t before = PdfPage::GetEditModelBuildCount();
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(Render(doc.get(), i));
        EXPECT_EQ(before, PdfPage::GetEditModelBuildCount());
        PdfPage* drawn = engine.PeekLoadedPage(3);
        ASSERT_NE(nullptr, drawn);
        EXPECT_FALSE(drawn->HasEditModel());
        // Its flags are read without building anything.
        EXPECT_EQ(0, FOLVANE_IsPageDirty(doc.get(), 3));
        EXPECT_EQ(before, PdfPage::GetEditModelBuildCount());

        PdfPage* reached = c.reach(doc.get(), engine);
        EXPECT_EQ(drawn, reached);
        ASSERT_NE(nullptr, reached);
        EXPECT_TRUE(reached->HasEditModel());
        EXPECT_TRUE(reached->GetAnnotManager()->HasAnnotElements());
        EXPECT_EQ(before + 1, PdfPage::GetEditModelBuildCount());
        EXPECT_EQ(1u, reached->GetPathElements().size());
        // Reached again: nothing is built twice.
        EXPECT_EQ(reached, engine.GetLoadedPage(3));
        EXPECT_EQ(before + 1, PdfPage::GetEditModelBuildCount());

        const BitmapPtr unedited = Render(doc.get(), 3);
        ASSERT_TRUE(reached->FocusTextBlockAtPos(InFirstBlock(*reached)));
        ASSERT_EQ(1, reached->AddCharInTextBlock('s'));
        reached->KillTextBlockFocus(0, false);
        const BitmapPtr edited = Render(doc.get(), 3);
        ASSERT_TRUE(unedited && edited);
        EXPECT_FALSE(SamePixels(unedited.get(), edited.get()));
        ASSERT_EQ(1, FOLVANE_CanUndo(doc.get()));
        folvane_undo_info info = FOLVANE_Undo(doc.get());
        ASSERT_NE(nullptr, info);
        FOLVANE_DestroyUndoInfo(info);
        EXPECT_TRUE(SamePixels(unedited.get(), Render(doc.get(), 3).get()));
    }
}

// A page's fonts are loaded once per font dictionary, however often the content selects them,
// the forms inside the page included; a text extraction after it looks the same.
TEST_F(FolvaneApiViewPages, FontsLoadedPerPageAreItsDistinctFontDictionaries)
{
    const std::string form = "BT /F1 10 Tf 0 0 Td (in a form) Tj /F2 10 Tf (again) Tj ET";
    std::string content;
    for (int i = 0; i < 40; ++i)
        content += "BT /F" + std::to_string(1 + i % 2) + " 12 Tf 10 " + std::to_string(10 + i * 4) + " Td (x" +
                   std::to_string(i) + ") Tj ET ";
    content += "/X1 Do";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R /F2 6 0 R >> /XObject << /X1 7 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>",
        "<< /Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> "
        "/Length " +
            std::to_string(form.size()) + " >>\nstream\n" + form + "\nendstream",
    };
    fzdoctest::TempDir dir;
    const std::string path = dir.File("fonts.pdf");
    fzdoctest::WriteFile(path, fzdoctest::MakePdf(objects));
    DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, nullptr));
    ASSERT_TRUE(doc);
    const uint64_t before = folvane::FzFont::GetLoadCount();
    ASSERT_TRUE(Render(doc.get(), 0));
    EXPECT_EQ(before + 2, folvane::FzFont::GetLoadCount());
    PdfPage* page = Engine(doc.get())->LoadPage(0);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(before + 2, folvane::FzFont::GetLoadCount());
    // A reload is a parse of its own: the two again, not one per Tf.
    ASSERT_TRUE(page->ReloadPageObjects(0));
    EXPECT_EQ(before + 4, folvane::FzFont::GetLoadCount());
}

// TeX output selects its fonts at nearly every word: a page of it loads no more fonts than its
// resources name.
TEST_F(FolvaneApiViewPages, TexPagesLoadNoMoreFontsThanTheyName)
{
    const char* const files[] = {"etex_man.pdf", "byrne-latex.pdf", "dvipdfmx.pdf"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        DocPtr doc(FOLVANE_LoadFile(fzdoctest::CorpusFile(name).c_str(), nullptr, nullptr));
        ASSERT_TRUE(doc);
        PdfDocument& engine = *Engine(doc.get());
        const int pages = std::min(3, FOLVANE_GetPageCount(doc.get()));
        for (int i = 0; i < pages; ++i) {
            PdfPage* page = engine.LoadViewPage(i);
            ASSERT_NE(nullptr, page);
            const int named = page->GetResources().DictGet("Font").DictLength();
            const uint64_t before = folvane::FzFont::GetLoadCount();
            ASSERT_TRUE(page->ReloadPageObjects(0));
            EXPECT_LE(folvane::FzFont::GetLoadCount() - before, static_cast<uint64_t>(named)) << "page " << i;
        }
    }
}
