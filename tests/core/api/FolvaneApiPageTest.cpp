// The page functions of the engine interface: view transforms, page/view conversions on a
// turned page with an offset crop box, boxes, destinations, structure, labels and the undo
// history they leave behind. Documents are made by the tests; saved ones are read back by qpdf
// and poppler.

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FzDocTestSupport.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvanePageApi.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"
#include "undo/PdfCompositeUndoRedoCmd.h"
#include "undo/PdfUndoRedoCmd.h"
#include "undo/PdfUndoRedoManager.h"

namespace {

// unique_ptr does not call its deleter on a null pointer, so a DocPtr left empty by a failed load
// or a refused creation closes nothing.
struct DocCloser {
    void operator()(folvane_document_s* doc) const { FOLVANE_CloseDoc(doc); }
};
using DocPtr = std::unique_ptr<folvane_document_s, DocCloser>;

// Wraps data as a PDF stream object. Length counts the data bytes only, not the line break put
// before endstream: "q Q" gives /Length 3. Any change to the text around the data must keep that
// count true.
std::string Stream(const std::string& data)
{
    return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// One page dictionary per entry (its entries without << >>, Type and Parent added); object 3 is
// the first page. `content` maps a page's position to its content stream.
struct PagesSpec {
    // Each entry should give its own MediaBox, since PagesPdf puts no inheritable one on the page
    // tree.
    std::vector<std::string> pages;
    std::string catalogExtra;
    // Pairs of zero-based page position and stream data. A page without a pair stays blank, and a
    // pair whose position matches no page is dropped. Give a page at most one pair, because each
    // match adds another /Contents key to its dictionary.
    std::vector<std::pair<int, std::string>> contents;
};

// Builds the objects in the order their numbers require: 1 is the catalog, 2 the page tree, 3 to n
// + 2 the pages, and the content streams follow from n + 3. The references are written as plain
// numbers, so an object inserted anywhere but at the end breaks them.
std::string PagesPdf(const PagesSpec& spec)
{
    std::vector<std::string> objects;
    std::string kids;
    const size_t n = spec.pages.size();
    for (size_t i = 0; i < n; ++i)
        kids += std::to_string(3 + i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R " + spec.catalogExtra + " >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>");
    std::vector<std::string> streams;
    for (size_t i = 0; i < n; ++i) {
        std::string page = "<< /Type /Page /Parent 2 0 R " + spec.pages[i];
        for (const auto& c : spec.contents) {
            if (c.first == static_cast<int>(i)) {
                // The number must be computed before the push below, while streams.size() still
                // counts only the earlier streams. With two pages and one stream, the stream is
                // object 3 + 2 + 0 = 5.
                page += " /Contents " + std::to_string(3 + n + streams.size()) + " 0 R";
                streams.push_back(Stream(c.second));
            }
        }
        objects.push_back(page + " >>");
    }
    // Streams are held back until each page has its place; pushing them between pages would shift
    // the page numbers already listed in Kids.
    objects.insert(objects.end(), streams.begin(), streams.end());
    return fzdoctest::MakePdf(objects);
}

// The document of a spec, opened from a file as the program opens it.
class ApiDoc {
public:
    // Writes the spec to a file in the temporary directory and loads it. A failed load isn't
    // reported here: it leaves the handle null, so tests assert Get() before they go on to
    // Engine() or Undo(), which need a document.
    explicit ApiDoc(const PagesSpec& spec)
    {
        m_path = m_dir.File("in.pdf");
        fzdoctest::WriteFile(m_path, PagesPdf(spec));
        int32_t status = -1;
        m_doc.reset(FOLVANE_LoadFile(m_path.c_str(), nullptr, &status));
    }
    folvane_document Get() const { return m_doc.get(); }
    // The public handle is the engine's document under an opaque type, so the cast reaches the
    // same object. The pointer is borrowed and ends with this ApiDoc.
    folvane::PdfDocument* Engine() const { return reinterpret_cast<folvane::PdfDocument*>(m_doc.get()); }
    folvane::PdfUndoRedoManager* Undo() const { return Engine()->GetUndoRedoManager(); }
    // Returns the path of the written file, or an empty string on failure. FOLVANE_SaveDoc reports
    // success as 0, the reverse of the page functions, which answer 1.
    std::string Save(const std::string& name) const
    {
        const std::string out = m_dir.File(name);
        return FOLVANE_SaveDoc(Get(), out.c_str()) == 0 ? out : std::string();
    }

private:
    // Declared before m_doc on purpose of order: members are destroyed in reverse, so the document
    // is closed before the directory that holds its file goes away.
    fzdoctest::TempDir m_dir;
    std::string m_path;
    DocPtr m_doc;
};

// An undo step that changes nothing; counts its runs.
class CountingCmd : public folvane::PdfUndoRedoCmd {
public:
    // The counter is borrowed and must outlive each run of the step. Null makes a step that only
    // takes up a place in the history, which is enough to see whether the history was cleared.
    explicit CountingCmd(int* runs = nullptr) : m_runs(runs) {}
    int Undo() override { return Count(); }
    int Redo() override { return Count(); }

private:
    // Undo and redo share one counter, so a step undone once and redone once has counted 2. The 1
    // returned is what the manager's Undo() and Redo() then hand back as success.
    int Count()
    {
        if (m_runs)
            ++*m_runs;
        return 1;
    }
    int* m_runs;
};

// An undo step that keeps the loaded page itself, as image edits do, and touches it when run.
class PageHoldingCmd : public folvane::PdfUndoRedoCmd {
public:
    // Keeps a bare pointer without owning the page. The step may run only while that page is
    // loaded, which is why the history has to drop it when the page closes.
    explicit PageHoldingCmd(folvane::PdfPage* page) : m_page(page) {}
    int Undo() override { return Touch(); }
    int Redo() override { return Touch(); }
    // Compares the address of the page object, not a page index. This answer is how closing a page
    // finds the steps that depend on it.
    bool HoldsPage(const folvane::PdfUndoPage* page) const override { return page == m_page; }

private:
    int Touch()
    {
        // Flipping the flag both reads and writes the page object, so a step that survived its
        // page would really use it.
        m_page->SetImageDirty(!m_page->IsImageDirty());
        return 1;
    }
    folvane::PdfPage* m_page;
};

const PagesSpec kLetter{{"/MediaBox [0 0 612 792]"}, "", {}};
// Turned by 90 degrees, shown through a crop box that does not start at the origin.
const PagesSpec kTurned{{"/MediaBox [0 0 600 800] /CropBox [50 100 450 700] /Rotate 90"}, "", {}};

} // namespace

TEST(FolvaneApiPage, ViewTransformsOfEachRotation)
{
    const FOLVANE_SIZE_s size{600, 800};
    // The expected points follow from the size and scale 2. Turned by 90, x is (800 - 50) * 2 =
    // 1500 and y is 100 * 2 = 200. By 180, both axes count from the far side: (600 - 100) * 2 =
    // 1000 and (800 - 50) * 2 = 1500. By 270, x is 50 * 2 = 100 and y is (600 - 100) * 2 = 1000.
    struct Case {
        FOLVANE_PAGE_ROTATE rotate;
        FOLVANE_DEVICE_POINT_s view;
    };
    // (100, 50) on a 600 x 800 page at scale 2.
    const Case cases[] = {
        {FOLVANE_PAGE_ROTATE_NONE, {200, 100}},
        {FOLVANE_PAGE_ROTATE_90, {1500, 200}},
        {FOLVANE_PAGE_ROTATE_180, {1000, 1500}},
        {FOLVANE_PAGE_ROTATE_270, {100, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotate);
        const FOLVANE_POINT_s in{100, 50};
        FOLVANE_DEVICE_POINT_s view{};
        ASSERT_EQ(1, FOLVANE_TransformPointToView(&size, c.rotate, &in, &view, 2));
        EXPECT_EQ(c.view.x, view.x);
        EXPECT_EQ(c.view.y, view.y);
        FOLVANE_POINT_s back{};
        // The way back can be compared exactly because scale 2 puts the point on whole pixels, so
        // no rounding is lost.
        ASSERT_EQ(1, FOLVANE_TransformPointFromView(&size, c.rotate, &view, &back, 2));
        EXPECT_FLOAT_EQ(100, back.x);
        EXPECT_FLOAT_EQ(50, back.y);

        // Rectangles map corner by corner, without reordering.
        const FOLVANE_DEVICE_RECT_F_s rect{100, 50, 300, 450};
        // At 180 degrees the corner (300, 450) becomes (600, 700) while (100, 50) becomes (1000,
        // 1500), so x0 ends up greater than x1. Sorting the corners in either direction would make
        // the checks below fail.
        FOLVANE_DEVICE_RECT_s viewRect{};
        ASSERT_EQ(1, FOLVANE_TransformRectToView(&size, c.rotate, &rect, &viewRect, 2));
        EXPECT_EQ(c.view.x, viewRect.x0);
        EXPECT_EQ(c.view.y, viewRect.y0);
        FOLVANE_DEVICE_RECT_F_s rectBack{};
        ASSERT_EQ(1, FOLVANE_TransformRectFromView(&size, c.rotate, &viewRect, &rectBack, 2));
        EXPECT_FLOAT_EQ(100, rectBack.x0);
        EXPECT_FLOAT_EQ(50, rectBack.y0);
        EXPECT_FLOAT_EQ(300, rectBack.x1);
        EXPECT_FLOAT_EQ(450, rectBack.y1);
    }
}

TEST(FolvaneApiPage, ViewTransformsRefuseEmptySizesAndMissingPointers)
{
    const FOLVANE_POINT_s point{1, 2};
    const FOLVANE_DEVICE_POINT_s devicePoint{1, 2};
    const FOLVANE_DEVICE_RECT_F_s rect{1, 2, 3, 4};
    const FOLVANE_DEVICE_RECT_s deviceRect{1, 2, 3, 4};
    // The outputs start at 7 rather than 0, so that a refused call which cleared its result would
    // still be noticed at the end.
    FOLVANE_POINT_s outPoint{7, 7};
    FOLVANE_DEVICE_POINT_s outDevicePoint{7, 7};
    FOLVANE_DEVICE_RECT_F_s outRect{7, 7, 7, 7};
    FOLVANE_DEVICE_RECT_s outDeviceRect{7, 7, 7, 7};
    // A zero width, a zero height and a negative width: one bad side is enough for refusal.
    const FOLVANE_SIZE_s sizes[] = {{0, 800}, {600, 0}, {-1, 800}};
    for (const FOLVANE_SIZE_s& size : sizes) {
        EXPECT_EQ(0, FOLVANE_TransformPointFromView(&size, FOLVANE_PAGE_ROTATE_NONE, &devicePoint, &outPoint, 1));
        EXPECT_EQ(0, FOLVANE_TransformPointToView(&size, FOLVANE_PAGE_ROTATE_NONE, &point, &outDevicePoint, 1));
        EXPECT_EQ(0, FOLVANE_TransformRectFromView(&size, FOLVANE_PAGE_ROTATE_NONE, &deviceRect, &outRect, 1));
        EXPECT_EQ(0, FOLVANE_TransformRectToView(&size, FOLVANE_PAGE_ROTATE_NONE, &rect, &outDeviceRect, 1));
    }
    // A valid size from here on, so that the null pointer is the only reason left for the 0.
    const FOLVANE_SIZE_s size{600, 800};
    EXPECT_EQ(0, FOLVANE_TransformPointToView(nullptr, FOLVANE_PAGE_ROTATE_NONE, &point, &outDevicePoint, 1));
    EXPECT_EQ(0, FOLVANE_TransformPointToView(&size, FOLVANE_PAGE_ROTATE_NONE, nullptr, &outDevicePoint, 1));
    EXPECT_EQ(0, FOLVANE_TransformPointToView(&size, FOLVANE_PAGE_ROTATE_NONE, &point, nullptr, 1));
    // Nothing was written.
    EXPECT_EQ(7, outPoint.x);
    EXPECT_EQ(7, outDevicePoint.x);
    EXPECT_EQ(7, outRect.x0);
    EXPECT_EQ(7, outDeviceRect.x0);
}

TEST(FolvaneApiPage, ConversionsOfATurnedPageWithOffsetCropBox)
{
    ApiDoc doc(kTurned);
    ASSERT_TRUE(doc.Get());
    FOLVANE_SIZE_s size{};
    ASSERT_EQ(1, FOLVANE_GetPageSize(doc.Get(), 0, &size));
    // The size is the one shown: the crop box is 400 wide and 600 high, and the quarter turn swaps
    // the sides to 600 x 400. The 600 x 800 media box plays no part.
    EXPECT_FLOAT_EQ(600, size.width);
    EXPECT_FLOAT_EQ(400, size.height);

    // The crop box's corners in PDF space and where they show (view rotation 0, scale 1).
    struct Corner {
        // On this page device x is pdf.y - 100 and device y is pdf.x - 50: the turn swaps the axes
        // and the crop box's corner is subtracted. So (450, 100) shows at (0, 400).
        FOLVANE_POINT_s pdf;
        FOLVANE_DEVICE_POINT_s device;
    };
    const Corner corners[] = {
        {{50, 100}, {0, 0}}, {{50, 700}, {600, 0}}, {{450, 100}, {0, 400}}, {{450, 700}, {600, 400}}};
    for (const Corner& c : corners) {
        FOLVANE_DEVICE_POINT_s device{};
        ASSERT_EQ(1, FOLVANE_PageToDevicePoint(doc.Get(), 0, FOLVANE_PAGE_ROTATE_NONE, &c.pdf, &device, 1));
        EXPECT_EQ(c.device.x, device.x) << c.pdf.x << "," << c.pdf.y;
        EXPECT_EQ(c.device.y, device.y) << c.pdf.x << "," << c.pdf.y;
    }

    // Round trips through every view rotation and two scales.
    for (int r = 0; r < 4; ++r) {
        for (float scale : {1.0f, 1.5f}) {
            const auto rotate = static_cast<FOLVANE_PAGE_ROTATE>(r);
            SCOPED_TRACE("rotate " + std::to_string(r) + " scale " + std::to_string(scale));
            // Chosen to need rounding: without view rotation at scale 1.5, x is (333 - 100) * 1.5
            // = 349.5. The half pixel lost there is 0.5 / 1.5, about 0.333 points, on the way
            // back.
            const FOLVANE_POINT_s pdf{120, 333};
            FOLVANE_DEVICE_POINT_s view{};
            ASSERT_EQ(1, FOLVANE_PageToDevicePoint(doc.Get(), 0, rotate, &pdf, &view, scale));
            FOLVANE_POINT_s back{};
            ASSERT_EQ(1, FOLVANE_DeviceToPagePoint(doc.Get(), 0, rotate, &view, &back, scale));
            // The view point is whole pixels: back lies within half a pixel.
            EXPECT_NEAR(120, back.x, 0.5f / scale + 1e-3f);
            EXPECT_NEAR(333, back.y, 0.5f / scale + 1e-3f);

            // The crop box is the whole visible area, so its rectangle has to fill the view
            // exactly at each rotation.
            const FOLVANE_DEVICE_RECT_F_s crop{50, 100, 450, 700};
            FOLVANE_DEVICE_RECT_s viewRect{};
            ASSERT_EQ(1, FOLVANE_PageToDeviceRect(doc.Get(), 0, rotate, &crop, &viewRect, scale));
            // The page's own quarter turn comes first, so an even view rotation shows 600 x 400
            // and an odd one 400 x 600.
            const bool upright = r % 2 == 0;
            // Unlike FOLVANE_TransformRectToView, this conversion orders its corners. At view
            // rotation 180 the PDF corner (50, 100) lands on the far corner, yet x0 and y0 must
            // still be 0.
            EXPECT_EQ(0, viewRect.x0);
            EXPECT_EQ(0, viewRect.y0);
            EXPECT_EQ(static_cast<int>((upright ? 600 : 400) * scale), viewRect.x1);
            EXPECT_EQ(static_cast<int>((upright ? 400 : 600) * scale), viewRect.y1);
            FOLVANE_DEVICE_RECT_F_s rectBack{};
            ASSERT_EQ(1, FOLVANE_DeviceToPageRect(doc.Get(), 0, rotate, &viewRect, &rectBack, scale));
            // The smaller and larger side are compared, so the test does not depend on which
            // corner the call returns first.
            EXPECT_NEAR(50, std::min(rectBack.x0, rectBack.x1), 1e-3);
            EXPECT_NEAR(450, std::max(rectBack.x0, rectBack.x1), 1e-3);
            EXPECT_NEAR(100, std::min(rectBack.y0, rectBack.y1), 1e-3);
            EXPECT_NEAR(700, std::max(rectBack.y0, rectBack.y1), 1e-3);
        }
    }
    // The document has one page, so index 1 does not exist.
    FOLVANE_POINT_s out{};
    const FOLVANE_DEVICE_POINT_s in{1, 1};
    EXPECT_EQ(0, FOLVANE_DeviceToPagePoint(doc.Get(), 1, FOLVANE_PAGE_ROTATE_NONE, &in, &out, 1));
}

TEST(FolvaneApiPage, CropRectIsCutToTheMediaBoxAndRefusedOutsideIt)
{
    ApiDoc doc({{"/MediaBox [0 0 600 800]", "/MediaBox [0 0 600 800]"}, "", {}});
    ASSERT_TRUE(doc.Get());
    // A marker for the whole test: a count of 1 means the history was left alone, 0 that it was
    // cleared. The test never deletes the step; the manager takes it over.
    doc.Undo()->Push(new CountingCmd());

    // Outside the media box, and without area: refused, the history stays.
    const FOLVANE_DEVICE_RECT_F_s outside{700, 10, 900, 100};
    const FOLVANE_DEVICE_RECT_F_s flat{10, 10, 10, 100};
    EXPECT_EQ(0, FOLVANE_SetPageCropRect(doc.Get(), 0, &outside));
    EXPECT_EQ(0, FOLVANE_SetPageCropRect(doc.Get(), 0, &flat));
    // A page that does not exist and a missing rectangle are refused the same way.
    EXPECT_EQ(0, FOLVANE_SetPageCropRect(doc.Get(), 5, &outside));
    EXPECT_EQ(0, FOLVANE_SetPageCropRect(doc.Get(), 0, nullptr));
    EXPECT_EQ(1u, doc.Undo()->GetUndoCount());
    FOLVANE_SIZE_s size{};
    ASSERT_EQ(1, FOLVANE_GetPageSize(doc.Get(), 0, &size));
    EXPECT_FLOAT_EQ(600, size.width);

    // A range that selects no page changes nothing either.
    FOLVANE_PAGE_RANGE_s none{};
    none.from = 5;
    none.to = 9;
    // This rectangle is valid and is accepted further down, so the refusal here comes from the
    // selection alone.
    const FOLVANE_DEVICE_RECT_F_s inside{100, 100, 400, 500};
    EXPECT_EQ(0, FOLVANE_SetPageCropRectInRange(doc.Get(), &none, &inside));
    EXPECT_EQ(1u, doc.Undo()->GetUndoCount());

    // Reaching beyond the page: kept to its part on the page; the history goes.
    const FOLVANE_DEVICE_RECT_F_s overlapping{300, -100, 900, 400};
    // Cut to the 600 x 800 box, x runs from 300 to 600 and y from 0 to 400, which gives the 300 x
    // 400 page checked below.
    EXPECT_EQ(1, FOLVANE_SetPageCropRect(doc.Get(), 0, &overlapping));
    EXPECT_EQ(0u, doc.Undo()->GetUndoCount());
    ASSERT_EQ(1, FOLVANE_GetPageSize(doc.Get(), 0, &size));
    EXPECT_FLOAT_EQ(300, size.width);
    EXPECT_FLOAT_EQ(400, size.height);

    // Over a range, on a loaded page too.
    ASSERT_NE(nullptr, doc.Engine()->LoadPage(1));
    FOLVANE_PAGE_RANGE_s second{};
    second.from = 1;
    second.to = 1;
    EXPECT_EQ(1, FOLVANE_SetPageCropRectInRange(doc.Get(), &second, &inside));
    // The crop closes a page that was loaded, so a page pointer taken before it must not be used
    // afterwards.
    EXPECT_EQ(0, FOLVANE_IsPageLoaded(doc.Get(), 1));
    ASSERT_EQ(1, FOLVANE_GetPageSize(doc.Get(), 1, &size));
    // 400 - 100 = 300 wide and 500 - 100 = 400 high; this rectangle lies inside the page and
    // nothing is cut.
    EXPECT_FLOAT_EQ(300, size.width);
    EXPECT_FLOAT_EQ(400, size.height);

    const std::string saved = doc.Save("cropped.pdf");
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    // Poppler reads the widths from the saved file, which shows that both crops were written and
    // not just kept in memory.
    EXPECT_EQ((std::vector<int>{300, 300}), fzdoctest::PopplerPageWidths(saved));
}

TEST(FolvaneApiPage, ContentRectIsTheContentOrTheVisibleBox)
{
    ApiDoc doc({{"/MediaBox [0 0 300 400] /CropBox [0 0 200 400]", "/MediaBox [0 0 200 200]"},
                "",
                {{1, "0 0 1 rg 10 20 30 40 re f"}}});
    ASSERT_TRUE(doc.Get());
    FOLVANE_DEVICE_RECT_F_s r{};
    // An empty page: its media box cut to the crop box.
    ASSERT_EQ(1, FOLVANE_GetPageContentRect(doc.Get(), 0, &r));
    // The media box is 300 wide but the crop box ends at 200, so the result ends there too.
    EXPECT_FLOAT_EQ(0, r.x0);
    EXPECT_FLOAT_EQ(0, r.y0);
    EXPECT_FLOAT_EQ(200, r.x1);
    EXPECT_FLOAT_EQ(400, r.y1);
    // A filled rectangle, in device space (y down).
    ASSERT_EQ(1, FOLVANE_GetPageContentRect(doc.Get(), 1, &r));
    // The content stream fills x 10 to 40 and y 20 to 60 counted from the bottom. On a page 200
    // high that is 200 - 60 = 140 down to 200 - 20 = 180 in device space.
    EXPECT_NEAR(10, r.x0, 1e-3);
    EXPECT_NEAR(140, r.y0, 1e-3);
    EXPECT_NEAR(40, r.x1, 1e-3);
    EXPECT_NEAR(180, r.y1, 1e-3);
    // The result pointer is optional: with a valid page the call still succeeds. A page that does
    // not exist fails even with one.
    EXPECT_EQ(1, FOLVANE_GetPageContentRect(doc.Get(), 1, nullptr));
    EXPECT_EQ(0, FOLVANE_GetPageContentRect(doc.Get(), 2, &r));
}

TEST(FolvaneApiPage, DestinationRectanglesByKind)
{
    ApiDoc doc(kLetter);
    ASSERT_TRUE(doc.Get());
    // The flags say which of the destination's values count. The loop fills in the same four
    // numbers for each case, so a value without its flag, or one the kind does not use, must leave
    // no trace in the result. On a page 792 high, top 700 shows at 92 and bottom 100 at 692.
    struct Case {
        const char* what;
        int kind;
        bool left, top, right, bottom;
        FOLVANE_DEVICE_RECT_F_s want;
    };
    const Case cases[] = {
        {"XYZ with only top", 1, false, true, false, false, {0, 92, 0, 92}},
        {"XYZ", 1, true, true, false, false, {100, 92, 100, 92}},
        {"FitH", 3, true, true, false, false, {0, 92, 0, 0}},
        {"FitBV", 8, true, true, false, false, {100, 0, 0, 0}},
        {"FitR", 5, true, true, true, true, {100, 92, 300, 692}},
        {"FitR without bottom", 5, true, true, true, false, {0, 0, 0, 0}},
        {"Fit", 2, true, true, true, true, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        FOLVANE_DESTINATION_s d{};
        d.pageIndex = 0;
        d.kind = c.kind;
        d.left = 100;
        d.hasLeft = c.left;
        d.top = 700;
        d.hasTop = c.top;
        d.right = 300;
        d.hasRight = c.right;
        d.bottom = 100;
        d.hasBottom = c.bottom;
        // Starts at 9 so that the zeros expected for unused sides must have been written by the
        // call.
        FOLVANE_DEVICE_RECT_F_s r{9, 9, 9, 9};
        ASSERT_EQ(1, FOLVANE_GetPageDestRect(doc.Get(), &d, &r)) << c.what;
        EXPECT_FLOAT_EQ(c.want.x0, r.x0) << c.what;
        EXPECT_FLOAT_EQ(c.want.y0, r.y0) << c.what;
        EXPECT_FLOAT_EQ(c.want.x1, r.x1) << c.what;
        EXPECT_FLOAT_EQ(c.want.y1, r.y1) << c.what;
    }

    // The page is found by its object when the index does not name it.
    FOLVANE_DESTINATION_s byId{};
    // Index 7 is beyond the only page, while object 3 is that page, so the object number decides.
    // With 99 neither names a page and the call fails.
    byId.pageIndex = 7;
    byId.pageObjNum = 3;
    byId.kind = 2;
    FOLVANE_DEVICE_RECT_F_s r{};
    EXPECT_EQ(1, FOLVANE_GetPageDestRect(doc.Get(), &byId, &r));
    byId.pageObjNum = 99;
    EXPECT_EQ(0, FOLVANE_GetPageDestRect(doc.Get(), &byId, &r));

    // Setting goes back to PDF space and raises the flags the kind uses.
    FOLVANE_DESTINATION_s d{};
    // The record is input as well as output: its kind selects which values are set and its page
    // index, 0 here, gives the page whose height turns the y axis. 92 goes back to 792 - 92 = 700.
    d.kind = 5;
    const FOLVANE_DEVICE_RECT_F_s shown{100, 92, 300, 692};
    ASSERT_EQ(1, FOLVANE_SetPageDestRect(doc.Get(), &shown, &d));
    EXPECT_FLOAT_EQ(100, d.left);
    EXPECT_FLOAT_EQ(700, d.top);
    EXPECT_FLOAT_EQ(300, d.right);
    EXPECT_FLOAT_EQ(100, d.bottom);
    // The bitwise and yields 1 only if each of the four flags has its lowest bit set.
    EXPECT_EQ(1, d.hasLeft & d.hasTop & d.hasRight & d.hasBottom);
    FOLVANE_DESTINATION_s fitH{};
    fitH.kind = 3;
    ASSERT_EQ(1, FOLVANE_SetPageDestRect(doc.Get(), &shown, &fitH));
    EXPECT_EQ(1, fitH.hasTop);
    // FitH uses the top alone, so the left side is not flagged although the rectangle has one.
    EXPECT_EQ(0, fitH.hasLeft);
    EXPECT_FLOAT_EQ(700, fitH.top);
    // No page has index 4 and the record names no object either, so there is no page to convert
    // with.
    fitH.pageIndex = 4;
    EXPECT_EQ(0, FOLVANE_SetPageDestRect(doc.Get(), &shown, &fitH));
}

TEST(FolvaneApiPage, StructureChangesClearTheHistory)
{
    ApiDoc doc(kLetter);
    ASSERT_TRUE(doc.Get());
    const FOLVANE_SIZE_s a4{595, 842};

    // Both cut lists empty: refused before anything happens.
    doc.Undo()->Push(new CountingCmd());
    // The count decides, not the pointer: the next split passes a real cut with count 0 and is
    // refused like the null one. Adding zero pages is refused as well.
    EXPECT_EQ(0, FOLVANE_SplitPage(doc.Get(), 0, 0, nullptr, 0, nullptr, 0));
    const FOLVANE_POINT_s cut{0, 396};
    EXPECT_EQ(0, FOLVANE_SplitPage(doc.Get(), 0, 0, &cut, 0, nullptr, 0));
    EXPECT_EQ(0, FOLVANE_AddPages(doc.Get(), &a4, 0, 0));
    EXPECT_EQ(1u, doc.Undo()->GetUndoCount());

    // One horizontal cut: two halves in place of the page.
    EXPECT_EQ(1, FOLVANE_SplitPage(doc.Get(), 0, 0, &cut, 1, nullptr, 0));
    // The cut at y = 396 is half of 792, which leaves two pages of 612 x 396.
    EXPECT_EQ(0u, doc.Undo()->GetUndoCount());
    ASSERT_EQ(2, FOLVANE_GetPageCount(doc.Get()));
    FOLVANE_SIZE_s size{};
    ASSERT_EQ(1, FOLVANE_GetPageSize(doc.Get(), 1, &size));
    EXPECT_FLOAT_EQ(612, size.width);
    EXPECT_FLOAT_EQ(396, size.height);

    // One structural change, the page count expected after it, and an optional look at its effect.
    // An empty check is skipped.
    struct Step {
        const char* what;
        std::function<int32_t()> run;
        int pages;
        std::function<bool()> check;
    };
    FOLVANE_PAGE_RANGE_s first{};
    first.from = 0;
    first.to = 0;
    // The steps run in this order on one document, so each count builds on the one before: the 2
    // halves become 3, 5 and 6, stay at 6 while pages are moved, turned and resized, then fall to
    // 5 and 4 and end at 6. Moving, adding or removing a step changes the numbers of those after
    // it. The lambdas hold references to the locals above, which outlive the loop.
    const std::vector<Step> steps = {
        {"insert", [&] { return FOLVANE_InsertPage(doc.Get(), 0, &a4); }, 3, {}},
        {"add", [&] { return FOLVANE_AddPages(doc.Get(), &a4, 2, 3); }, 5, {}},
        {"clone", [&] { return FOLVANE_ClonePages(doc.Get(), &first, -1); }, 6, {}},
        {"move", [&] { return FOLVANE_MovePage(doc.Get(), 0, 5); }, 6, {}},
        {"move range", [&] { return FOLVANE_MovePages(doc.Get(), &first, 2); }, 6, {}},
        {"reverse", [&] {
             // The flag selects the whole document, whatever the range's other fields say.
             FOLVANE_PAGE_RANGE_s all{};
             all.all = 1;
             return FOLVANE_ReversePages(doc.Get(), &all);
         }, 6, {}},
        {"rotate", [&] { return FOLVANE_SetPageRotate(doc.Get(), 0, FOLVANE_PAGE_ROTATE_270); }, 6, {}},
        {"rotate range", [&] { return FOLVANE_IncreasePageRotateInRange(doc.Get(), &first, FOLVANE_PAGE_ROTATE_180); }, 6,
         // 270 and 180 degrees more.
         [&] { return FOLVANE_GetPageRotate(doc.Get(), 0) == FOLVANE_PAGE_ROTATE_90; }},
        {"resize", [&] { return FOLVANE_SetPageSizeInRange(doc.Get(), &first, &a4); }, 6, [&] {
             FOLVANE_SIZE_s s{};
             // The size asked is the size shown, also on a turned page.
             return FOLVANE_GetPageSize(doc.Get(), 0, &s) == 1 && s.width == 595 && s.height == 842;
         }},
        {"delete", [&] { return FOLVANE_DeletePage(doc.Get(), 5); }, 5, {}},
        {"delete range", [&] { return FOLVANE_DeletePages(doc.Get(), &first); }, 4, {}},
        // Cut by a vertical line, the page kept: two parts after it.
        {"split range", [&] {
             // The kept page stays at index 0 and its two parts follow, so 4 pages become 6. The
             // part left of x = 50 is therefore page 1 and 50 wide.
             const FOLVANE_POINT_s column{50, 0};
             return FOLVANE_SplitPages(doc.Get(), &first, 1, nullptr, 0, &column, 1);
         }, 6, [&] {
             FOLVANE_SIZE_s s{};
             return FOLVANE_GetPageSize(doc.Get(), 1, &s) == 1 && s.width == 50;
         }},
    };
    for (const Step& s : steps) {
        // A fresh step before each change, since the previous change has emptied the history;
        // otherwise a count of 0 would prove nothing.
        doc.Undo()->Push(new CountingCmd());
        EXPECT_EQ(1, s.run()) << s.what;
        EXPECT_EQ(0u, doc.Undo()->GetUndoCount()) << s.what;
        EXPECT_EQ(s.pages, FOLVANE_GetPageCount(doc.Get())) << s.what;
        if (s.check) {
            EXPECT_TRUE(s.check()) << s.what;
        }
    }

    // Not offered: failure, nothing changes.
    doc.Undo()->Push(new CountingCmd());
    EXPECT_EQ(0, FOLVANE_ImportPages(doc.Get()));
    EXPECT_EQ(0, FOLVANE_ExportPages(doc.Get()));
    EXPECT_EQ(1u, doc.Undo()->GetUndoCount());
    EXPECT_EQ(6, FOLVANE_GetPageCount(doc.Get()));

    const std::string saved = doc.Save("restructured.pdf");
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    EXPECT_EQ(6u, fzdoctest::PopplerPageWidths(saved).size());
}

// A listed selection in a record whose other fields are zero means the pages listed, for
// every range operation: not the range 0 to 0.
TEST(FolvaneApiPage, AnExplicitListIsTheSelection)
{
    // The three widths serve as names for the pages, so a list of widths shows which pages are
    // there and in what order.
    const PagesSpec three{{"/MediaBox [0 0 100 100]", "/MediaBox [0 0 200 100]", "/MediaBox [0 0 300 100]"}, "", {}};
    auto widths = [](folvane_document doc) {
        std::vector<int> out;
        for (int i = 0; i < FOLVANE_GetPageCount(doc); ++i) {
            FOLVANE_SIZE_s s{};
            FOLVANE_GetPageSize(doc, i, &s);
            // Adding 0.5 before the cast rounds to the nearest whole width instead of cutting a
            // value such as 99.99 down to 99.
            out.push_back(static_cast<int>(s.width + 0.5f));
        }
        return out;
    };
    const int32_t list[] = {0, 2};
    FOLVANE_PAGE_RANGE_s listed{};
    // The record only points at the array, so the list has to stay alive for as long as the record
    // is used.
    listed.pages = list;
    listed.pageCount = 2;
    {
        ApiDoc doc(three);
        ASSERT_TRUE(doc.Get());
        // Copies of pages 0 and 2 go in at index 3, the end. Read as the range 0 to 0, the call
        // would have added a single page of width 100.
        EXPECT_EQ(1, FOLVANE_ClonePages(doc.Get(), &listed, 3));
        EXPECT_EQ((std::vector<int>{100, 200, 300, 100, 300}), widths(doc.Get()));
    }
    {
        ApiDoc doc(three);
        ASSERT_TRUE(doc.Get());
        EXPECT_EQ(1, FOLVANE_DeletePages(doc.Get(), &listed));
        EXPECT_EQ((std::vector<int>{200}), widths(doc.Get()));
    }
    {
        ApiDoc doc(three);
        ASSERT_TRUE(doc.Get());
        // One index that does not exist refuses the whole list: page 0 is valid but is not cloned
        // either.
        const int32_t missing[] = {0, 5};
        FOLVANE_PAGE_RANGE_s bad{};
        bad.pages = missing;
        bad.pageCount = 2;
        EXPECT_EQ(0, FOLVANE_ClonePages(doc.Get(), &bad, -1));
        EXPECT_EQ((std::vector<int>{100, 200, 300}), widths(doc.Get()));
    }
}

TEST(FolvaneApiPage, RotationCodes)
{
    ApiDoc doc({{"/MediaBox [0 0 100 100] /Rotate 45", "/MediaBox [0 0 100 100] /Rotate -90",
                 "/MediaBox [0 0 100 100] /Rotate 540", "/MediaBox [0 0 100 100] /Rotate 350"},
                "",
                {}});
    ASSERT_TRUE(doc.Get());
    // The code of the turn the page is shown with: 45 is drawn (and measured) as 90, 350 as 0.
    EXPECT_EQ(FOLVANE_PAGE_ROTATE_90, FOLVANE_GetPageRotate(doc.Get(), 0));
    // A full turn is added or removed first: -90 is 270, and 540 is 360 + 180.
    EXPECT_EQ(FOLVANE_PAGE_ROTATE_270, FOLVANE_GetPageRotate(doc.Get(), 1));
    EXPECT_EQ(FOLVANE_PAGE_ROTATE_180, FOLVANE_GetPageRotate(doc.Get(), 2));
    EXPECT_EQ(FOLVANE_PAGE_ROTATE_NONE, FOLVANE_GetPageRotate(doc.Get(), 3));
    // For a page that does not exist the answer is the same code as for an upright page.
    EXPECT_EQ(FOLVANE_PAGE_ROTATE_NONE, FOLVANE_GetPageRotate(doc.Get(), 4));
    // A code beyond 0..3 counts modulo 4 rather than overflowing the degrees.
    EXPECT_EQ(1, FOLVANE_SetPageRotate(doc.Get(), 0, static_cast<FOLVANE_PAGE_ROTATE>(0x7fffffff)));
    // 0x7fffffff leaves 3 when divided by 4, which is the code for 270 degrees. Multiplied by 90
    // first, it would not fit an int.
    EXPECT_EQ(FOLVANE_PAGE_ROTATE_270, FOLVANE_GetPageRotate(doc.Get(), 0));
    EXPECT_EQ(1, FOLVANE_SetPageRotate(doc.Get(), 1, static_cast<FOLVANE_PAGE_ROTATE>(-1)));
    // -1 counts back from 0 to code 3. The remainder operator alone gives -1 here, so negative
    // codes need their own care.
    EXPECT_EQ(FOLVANE_PAGE_ROTATE_270, FOLVANE_GetPageRotate(doc.Get(), 1));
    EXPECT_EQ(0, FOLVANE_SetPageRotate(doc.Get(), 5, FOLVANE_PAGE_ROTATE_90));
}

TEST(FolvaneApiPage, SizeChangeReportsTheOldBoxesAndGoesBack)
{
    ApiDoc doc({{"/MediaBox [0 0 600 800] /CropBox [10 20 590 780]"}, "", {{0, "0 0 1 rg 10 20 30 40 re f"}}});
    ASSERT_TRUE(doc.Get());
    const FOLVANE_SIZE_s half{300, 400};
    FOLVANE_PAGE_SIZE_INFO_s info{};
    doc.Undo()->Push(new CountingCmd());
    ASSERT_EQ(1, FOLVANE_SetPageSize(doc.Get(), 0, &half, &info));
    EXPECT_EQ(0u, doc.Undo()->GetUndoCount());
    // The info record receives the boxes as they were before the change, as left, bottom, right,
    // top: index 2 and 3 hold the far corner.
    EXPECT_FLOAT_EQ(600, info.mediaBox[2]);
    EXPECT_FLOAT_EQ(800, info.mediaBox[3]);
    EXPECT_FLOAT_EQ(10, info.cropBox[0]);
    EXPECT_FLOAT_EQ(780, info.cropBox[3]);
    FOLVANE_SIZE_s size{};
    ASSERT_EQ(1, FOLVANE_GetPageSize(doc.Get(), 0, &size));
    EXPECT_FLOAT_EQ(300, size.width);
    EXPECT_FLOAT_EQ(400, size.height);
    // The resize does not leave the page loaded.
    EXPECT_EQ(0, FOLVANE_IsPageLoaded(doc.Get(), 0));

    ASSERT_EQ(1, FOLVANE_SetPageSizeInfo(doc.Get(), 0, &info));
    ASSERT_EQ(1, FOLVANE_GetPageSize(doc.Get(), 0, &size));
    // The old crop box is back: 590 - 10 = 580 wide and 780 - 20 = 760 high.
    EXPECT_NEAR(580, size.width, 1e-2);
    EXPECT_NEAR(760, size.height, 1e-2);
    const FOLVANE_SIZE_s bad{0, 400};
    EXPECT_EQ(0, FOLVANE_SetPageSize(doc.Get(), 0, &bad, &info));
    EXPECT_EQ(0, FOLVANE_SetPageSize(doc.Get(), 3, &half, nullptr));
}

TEST(FolvaneApiPage, PageStateIdsAndLabels)
{
    PagesSpec spec;
    for (int i = 0; i < 6; ++i)
        spec.pages.push_back("/MediaBox [0 0 100 100]");
    // i ii iii iv, then A-1 A-2.
    spec.catalogExtra = "/PageLabels << /Nums [0 << /S /r >> 4 << /S /D /P (A-) >>] >>";
    ApiDoc doc(spec);
    ASSERT_TRUE(doc.Get());

    EXPECT_EQ(1, FOLVANE_HasPageLabels(doc.Get()));
    // Filled with a sign that no label contains, so that each byte the call writes, or leaves, can
    // be told apart.
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // The result is the label's length and no terminator is written: "iv" takes two bytes and the
    // third, though within the size given, keeps its '#'.
    EXPECT_EQ(2u, FOLVANE_GetPageLabel(doc.Get(), 3, buffer, 3));
    EXPECT_EQ("iv#", std::string(buffer, 3));
    std::memset(buffer, '#', sizeof buffer);
    // A buffer too small for the whole label gets nothing, not a cut label; the length returned is
    // still the full one, so the caller can ask again with enough room.
    EXPECT_EQ(2u, FOLVANE_GetPageLabel(doc.Get(), 3, buffer, 1));
    EXPECT_EQ('#', buffer[0]);
    // A null buffer of size 0 asks for the length alone. The buffer of exactly 3 that follows is
    // enough, as no room for a terminator is needed.
    EXPECT_EQ(3u, FOLVANE_GetPageLabel(doc.Get(), 5, nullptr, 0));
    EXPECT_EQ(3u, FOLVANE_GetPageLabel(doc.Get(), 5, buffer, 3));
    EXPECT_EQ("A-2", std::string(buffer, 3));
    EXPECT_EQ(0u, FOLVANE_GetPageLabel(doc.Get(), 6, buffer, 8));

    ApiDoc plain(kLetter);
    EXPECT_EQ(0, FOLVANE_HasPageLabels(plain.Get()));
    EXPECT_EQ(0u, FOLVANE_GetPageLabel(plain.Get(), 0, buffer, 8));

    FOLVANE_OBJECT_ID_s id{};
    ASSERT_EQ(1, FOLVANE_GetPageId(doc.Get(), 2, &id));
    // Pages are numbered from object 3, so index 2 is object 5.
    EXPECT_EQ(5, id.objNum);
    EXPECT_EQ(2, FOLVANE_GetPageIndex(doc.Get(), &id));
    // Object 1 is the catalog: it exists but is no page, which gives -1. A null id gives 0
    // instead.
    id.objNum = 1;
    EXPECT_EQ(-1, FOLVANE_GetPageIndex(doc.Get(), &id));
    EXPECT_EQ(0, FOLVANE_GetPageIndex(doc.Get(), nullptr));
    EXPECT_EQ(0, FOLVANE_GetPageId(doc.Get(), 9, &id));

    EXPECT_EQ(0, FOLVANE_IsPageLoaded(doc.Get(), 1));
    EXPECT_EQ(0, FOLVANE_IsPageDirty(doc.Get(), 1));
    EXPECT_EQ(0, FOLVANE_PageHasImage(doc.Get(), 1));
    EXPECT_EQ(0, FOLVANE_IsScannedPage(doc.Get(), 1, 0.5f));
    EXPECT_EQ(0, FOLVANE_IsScannedPage(doc.Get(), -1, 0.5f));
    // The tests on an unloaded page leave it unloaded.
    EXPECT_EQ(0, FOLVANE_IsPageLoaded(doc.Get(), 1));
    folvane::PdfPage* page = doc.Engine()->LoadPage(1);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(1, FOLVANE_IsPageLoaded(doc.Get(), 1));
    // Set directly on the engine's page, to show that the interface reads the state of that same
    // object.
    page->SetTextDirty(true);
    EXPECT_EQ(1, FOLVANE_IsPageTextDirty(doc.Get(), 1));
    EXPECT_EQ(1, FOLVANE_HasDirtyEditPage(doc.Get()));
    // The dirty state belongs to the loaded page, so closing it also ends the document's answer
    // that an edited page is open.
    FOLVANE_ClosePage(doc.Get(), 1, 0);
    EXPECT_EQ(0, FOLVANE_IsPageLoaded(doc.Get(), 1));
    EXPECT_EQ(0, FOLVANE_HasDirtyEditPage(doc.Get()));
}

TEST(FolvaneApiPage, ScanTestsOnAnImagePage)
{
    // A single grey pixel, so Length 1 covers just the byte \x80. The hex escape ends there
    // because a backslash follows; a hex digit next to it would become part of the escape.
    const std::string image = "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                              "/BitsPerComponent 8 /Length 1 >>\nstream\n\x80\nendstream";
    // A full-page image, and one that covers half of the page but reaches far beyond it.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 5 0 R /Resources << /XObject << /Im0 7 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 6 0 R /Resources << /XObject << /Im0 7 0 R >> >> >>",
        Stream("q 100 0 0 100 0 0 cm /Im0 Do Q"),
        Stream("q 1000 0 0 50 -500 0 cm /Im0 Do Q"),
        image,
    };
    fzdoctest::TempDir dir;
    const std::string path = dir.File("images.pdf");
    // The numbers in the page dictionaries rely on the order above: pages 3 and 4, their contents
    // 5 and 6, and the image, shared by both pages, 7.
    fzdoctest::WriteFile(path, fzdoctest::MakePdf(objects));
    DocPtr doc(FOLVANE_LoadFile(path.c_str(), nullptr, nullptr));
    ASSERT_TRUE(doc);
    EXPECT_EQ(1, FOLVANE_PageHasImage(doc.get(), 0));
    EXPECT_EQ(1, FOLVANE_IsScannedPage(doc.get(), 0, 0.8f));
    // Both tests above had to look at the page's content, yet they do not leave the page loaded.
    EXPECT_EQ(0, FOLVANE_IsPageLoaded(doc.get(), 0));
    // Only on a loaded page.
    EXPECT_EQ(0, FOLVANE_HasImageCoveredPage(doc.get(), 1, 0.5f));
    ASSERT_NE(nullptr, reinterpret_cast<folvane::PdfDocument*>(doc.get())->LoadPage(1));
    // The image spans x -500 to 500 and y 0 to 50. Its part on the page is 100 x 50 = 5000 of
    // 10000, exactly 0.5, so the limit itself still counts as covered and 0.6 does not. Uncut, it
    // measures 1000 x 50 = 50000, five times the page, which the last check below compares with 4.
    EXPECT_EQ(1, FOLVANE_HasImageCoveredPage(doc.get(), 1, 0.5f));
    EXPECT_EQ(0, FOLVANE_HasImageCoveredPage(doc.get(), 1, 0.6f));
    // Not cut to the page: ten times the page's area.
    EXPECT_EQ(1, FOLVANE_IsScannedPage(doc.get(), 1, 4.0f));
}

TEST(FolvaneApiPage, ClosingAPageDropsTheStepsThatHoldIt)
{
    ApiDoc doc({{"/MediaBox [0 0 100 100]", "/MediaBox [0 0 100 100]"}, "", {}});
    ASSERT_TRUE(doc.Get());
    folvane::PdfUndoRedoManager* undo = doc.Undo();
    // Each counter tells whether its own step ever ran.
    int older = 0, newer = 0;

    // Undo stack: an older step, one holding page 0, a newer one. The older one can only run
    // after the holding one, so it goes with it; the newer one stays and still runs.
    folvane::PdfPage* page = doc.Engine()->LoadPage(0);
    ASSERT_NE(nullptr, page);
    // The order of the pushes is the point of the test: the last one pushed is undone first.
    undo->Push(new CountingCmd(&older));
    undo->Push(new PageHoldingCmd(page));
    undo->Push(new CountingCmd(&newer));
    FOLVANE_ClosePage(doc.Get(), 0, 1);
    EXPECT_EQ(0, FOLVANE_IsPageLoaded(doc.Get(), 0));
    EXPECT_EQ(1u, undo->GetUndoCount());
    EXPECT_EQ(1, undo->Undo());
    EXPECT_EQ(1, newer);
    // Nothing is left to undo, which the manager reports as 0; the older step was removed without
    // being run, so its counter stays at 0.
    EXPECT_EQ(0, undo->Undo());
    EXPECT_EQ(0, older);
    // The newer step now waits on the redo stack and would upset the counts below.
    undo->Clear();

    // Redo stack, with the holding step inside a composite: a step redone before it stays.
    int first = 0;
    page = doc.Engine()->LoadPage(0);
    ASSERT_NE(nullptr, page);
    undo->Push(new CountingCmd(&first));
    auto* composite = new folvane::PdfCompositeUndoRedoCmd();
    composite->Append(new CountingCmd());
    // The page is held one level down, so the composite has to pass the question on to its parts
    // for the closing to find it.
    composite->Append(new PageHoldingCmd(page));
    undo->Push(composite);
    // The composite is undone first and the counting step second, so the counting step is now the
    // next to be redone and the composite lies beneath it.
    ASSERT_EQ(1, undo->Undo());
    ASSERT_EQ(1, undo->Undo());
    ASSERT_EQ(2u, undo->GetRedoCount());
    // Closing another page keeps everything.
    ASSERT_NE(nullptr, doc.Engine()->LoadPage(1));
    FOLVANE_ClosePage(doc.Get(), 1, 0);
    EXPECT_EQ(2u, undo->GetRedoCount());
    // Only the composite goes. The counting step is redone before it and so does not depend on it,
    // the same rule as on the undo stack: what runs first stays.
    FOLVANE_ClosePage(doc.Get(), 0, 0);
    ASSERT_EQ(1u, undo->GetRedoCount());
    EXPECT_EQ(1, undo->Redo());
    // One undo and one redo.
    EXPECT_EQ(2, first);
    EXPECT_EQ(0, undo->Redo());
}

// Every entry point that gives a page its size refuses sizes below a point (1/72 inch), above
// the largest page side and not finite, and changes nothing then. A crop box is first cut to
// the 600 x 800 media box, so only its small or broken sides are refused (the large ones are
// cut to the page).
TEST(FolvaneApiPage, PageSizesBelowAPointOrBeyondTheLimitsAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The two answers differ only for 1.1e9 x 500: too large for a page, but as a crop it is cut
    // to 600 x 500. An infinite side is refused for both, so the check for finite values cannot be
    // left to the cutting.
    struct Case {
        float width, height;
        bool size; // accepted as a page size
        bool crop; // accepted as a crop rectangle
    };
    const Case cases[] = {
        {0, 0, false, false},         {1e-30f, 1e-7f, false, false}, {0.5f, 0.5f, false, false},
        {0.5f, 500, false, false},    {500, 0.99f, false, false},    {1, 1, true, true},
        {14400, 14400, true, true},   {1.1e9f, 500, false, true},    {nan, 500, false, false},
        {500, nan, false, false},     {inf, 500, false, false},      {500, -inf, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const FOLVANE_SIZE_s size{c.width, c.height};
        const int32_t want = c.size ? 1 : 0;

        // A refused size yields a null document, which the pointer then leaves alone.
        DocPtr created(FOLVANE_NewDoc(&size, 1, nullptr));
        EXPECT_EQ(c.size, created != nullptr);

        ApiDoc doc({{"/MediaBox [0 0 600 800]"}, "", {{0, "0 0 1 rg 10 20 30 40 re f"}}});
        ASSERT_TRUE(doc.Get());
        EXPECT_EQ(want, FOLVANE_InsertPage(doc.Get(), 0, &size));
        EXPECT_EQ(want, FOLVANE_AddPages(doc.Get(), &size, 2, 0));
        const int pages = FOLVANE_GetPageCount(doc.Get());
        // One page inserted and two added to the original one make 4; refused calls leave 1.
        EXPECT_EQ(c.size ? 4 : 1, pages);
        // The new pages all went in at index 0, which pushed the original to the end.
        const int last = pages - 1; // the 600 x 800 page

        FOLVANE_SIZE_s before{};
        ASSERT_EQ(1, FOLVANE_GetPageSize(doc.Get(), last, &before));
        FOLVANE_PAGE_SIZE_INFO_s info{};
        EXPECT_EQ(want, FOLVANE_SetPageSize(doc.Get(), last, &size, &info));
        FOLVANE_PAGE_RANGE_s all{};
        all.all = 1;
        EXPECT_EQ(want, FOLVANE_SetPageSizeInRange(doc.Get(), &all, &size));
        EXPECT_EQ(want, FOLVANE_UpdatePageSize(doc.Get(), last, &size));
        // Only refused sizes are compared with the size before; an accepted one has just changed
        // the page.
        if (!c.size) {
            FOLVANE_SIZE_s after{};
            ASSERT_EQ(1, FOLVANE_GetPageSize(doc.Get(), last, &after));
            EXPECT_FLOAT_EQ(before.width, after.width);
            EXPECT_FLOAT_EQ(before.height, after.height);
        }

        // A resize record carrying such a media box is refused as well.
        ApiDoc restore({{"/MediaBox [0 0 600 800]"}, "", {{0, "0 0 1 rg 10 20 30 40 re f"}}});
        FOLVANE_PAGE_SIZE_INFO_s record{};
        record.mediaBox[2] = c.width;
        record.mediaBox[3] = c.height;
        // Ones at 0 and 3 with zeros elsewhere are the identity in PDF's matrix order, so the
        // media box alone decides whether the record is refused.
        record.matrix[0] = record.matrix[3] = 1;
        EXPECT_EQ(want, FOLVANE_SetPageSizeInfo(restore.Get(), 0, &record));

        ApiDoc crop({{"/MediaBox [0 0 600 800]", "/MediaBox [0 0 600 800]"}, "", {}});
        const FOLVANE_DEVICE_RECT_F_s rect{0, 0, c.width, c.height};
        EXPECT_EQ(c.crop ? 1 : 0, FOLVANE_SetPageCropRect(crop.Get(), 0, &rect));
        // The range call gets the second page because the first may just have been cropped; both
        // calls thus start from a full 600 x 800 page.
        FOLVANE_PAGE_RANGE_s second{};
        second.from = 1;
        second.to = 1;
        EXPECT_EQ(c.crop ? 1 : 0, FOLVANE_SetPageCropRectInRange(crop.Get(), &second, &rect));
    }
}
