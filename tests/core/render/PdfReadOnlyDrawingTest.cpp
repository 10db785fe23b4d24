// Looking at a document never changes it: pages whose annotations have no appearance in the
// file are drawn, yet the document stays untouched. An update saved after drawing appends
// nothing, a full save holds the same objects as one made without drawing, and the editing
// state of the page (its text cursor) stays where it was. What the engine draws for those
// annotations is what other readers draw for them.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "api/FolvaneBitmapApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvanePageApi.h"
#include "annot/PdfAnnot.h"
#include "annot/PdfPageAnnotManager.h"
#include "content/PdfForm.h"
#include "content/PdfPageObject.h"
#include "document/PdfDocument.h"
#include "fz/FzLocalObjects.h"
#include "page/PdfPage.h"
#include "render/PdfAppearanceCache.h"
#include "types/PdfBitmap.h"

namespace {

using imagetest::Raster;

// Every kind that has a generator, none with an appearance, in the shapes producers write them;
// the second page is turned by 90 degrees.
std::string KindsWithoutAppearances()
{
    std::vector<std::string> annots = {
        "<< /Type /Annot /Subtype /Square /Rect [20 20 80 60] /C [1 0 0] /IC [0 0 1] /BS << /W 2 >> /F 4 >>",
        "<< /Type /Annot /Subtype /Circle /Rect [100 20 160 60] /C [0 0.5 0] /Border [0 0 3] /F 4 >>",
        "<< /Type /Annot /Subtype /Line /Rect [20 70 160 90] /L [25 80 155 80] /C [0 0 1] /LE [/OpenArrow /None] "
        "/F 4 >>",
        "<< /Type /Annot /Subtype /Polygon /Rect [180 20 260 80] /Vertices [190 30 250 30 220 70] /C [1 0 1] /F 4 >>",
        "<< /Type /Annot /Subtype /PolyLine /Rect [180 90 260 140] /Vertices [190 100 220 130 250 100] /C [0 0 0] "
        "/F 4 >>",
        "<< /Type /Annot /Subtype /Ink /Rect [20 100 160 140] /InkList [[30 110 60 130 90 110 120 130 150 110]] "
        "/C [0.2 0.2 0.8] /BS << /W 3 >> /F 4 >>",
        "<< /Type /Annot /Subtype /Highlight /Rect [20 150 100 165] /QuadPoints [20 165 100 165 20 150 100 150] "
        "/C [1 1 0] /F 4 >>",
        "<< /Type /Annot /Subtype /Underline /Rect [110 150 190 165] /QuadPoints [110 165 190 165 110 150 190 150] "
        "/C [0 0.6 0] /F 4 >>",
        "<< /Type /Annot /Subtype /Squiggly /Rect [200 150 280 165] /QuadPoints [200 165 280 165 200 150 280 150] "
        "/C [1 0 0] /F 4 >>",
        "<< /Type /Annot /Subtype /StrikeOut /Rect [20 175 100 190] /QuadPoints [20 190 100 190 20 175 100 175] "
        "/C [0 0 1] /F 4 >>",
        "<< /Type /Annot /Subtype /Text /Rect [120 175 140 195] /Name /Comment /C [1 1 0] /Contents (a note) /F 28 >>",
        "<< /Type /Annot /Subtype /FreeText /Rect [20 200 160 240] /DA (0 0 1 rg /Helv 12 Tf) "
        "/Contents (Free text) /F 4 >>",
        "<< /Type /Annot /Subtype /Stamp /Rect [170 200 290 240] /Name /Approved /F 4 >>",
        "<< /Type /Annot /Subtype /Link /Rect [20 250 120 265] /Border [0 0 1] /C [0 0 1] "
        "/A << /S /URI /URI (https://example.org/) >> >>",
        "<< /Type /Annot /Subtype /Caret /Rect [130 250 145 265] /C [0 0 1] /F 4 >>",
        "<< /Type /Annot /Subtype /FileAttachment /Rect [160 250 176 270] /Name /PushPin /C [0 0 1] "
        "/FS << /Type /Filespec /F (notes.txt) >> /F 4 >>",
        "<< /Type /Annot /Subtype /Redact /Rect [190 250 280 265] /C [1 0 0] /F 4 >>",
    };
    const int firstAnnot = 7;
    std::string refs1, refs2;
    for (size_t i = 0; i < annots.size(); ++i)
        refs1 += std::to_string(firstAnnot + i) + " 0 R ";
    const int second = firstAnnot + static_cast<int>(annots.size());
    std::vector<std::string> page2 = {
        "<< /Type /Annot /Subtype /FreeText /Rect [40 40 200 90] /DA (/Helv 14 Tf 1 0 0 rg) /Contents (Turned) "
        "/F 4 >>",
        "<< /Type /Annot /Subtype /Stamp /Rect [40 120 200 170] /Name /Draft /F 4 >>",
        "<< /Type /Annot /Subtype /Square /Rect [220 40 280 100] /C [0 0 0] /F 4 >>",
    };
    for (size_t i = 0; i < page2.size(); ++i)
        refs2 += std::to_string(second + i) + " 0 R ";
    const std::string text = "BT /F1 12 Tf 20 280 Td (Comments without appearances) Tj ET";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 5 0 R "
        "/Resources << /Font << /F1 6 0 R >> >> /Annots [" + refs1 + "] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Rotate 90 /Contents 5 0 R "
        "/Resources << /Font << /F1 6 0 R >> >> /Annots [" + refs2 + "] >>",
        "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    objects.insert(objects.end(), annots.begin(), annots.end());
    objects.insert(objects.end(), page2.begin(), page2.end());
    return fzdoctest::MakePdf(objects);
}

struct Source {
    std::string name;
    std::string password;
};

std::vector<Source> Sources()
{
    std::vector<Source> sources = {{"", ""}};
    const char* corpus[] = {"annotated.pdf", "byrne-latex.pdf", "byrne-signed.pdf", "circuitikz-context.pdf",
                            "dvipdfmx.pdf", "encrypted-aes128-empty-user.pdf", "etex_man.pdf", "form.pdf",
                            "luaharfbuzz.pdf", "makeindex-rot90.pdf", "makeindex.pdf", "million-q.pdf",
                            "numbers-out-of-range.pdf", "objstreams-linearized.pdf",
                            "pgfplotsexample-context.pdf", "pic-rot90-crop.pdf", "pic.pdf", "texdraw.pdf",
                            "tug2003-slides.pdf"};
    for (const char* name : corpus)
        sources.push_back({name, ""});
    sources.push_back({"encrypted-aes256-user-owner.pdf", "user"});
    sources.push_back({"encrypted-rc4-40.pdf", "user2"});
    return sources;
}

void RenderEveryPage(folvane_document doc, float zoom)
{
    const int count = FOLVANE_GetPageCount(doc);
    for (int index = 0; index < count; ++index) {
        folvane_bitmap bitmap = FOLVANE_RenderPageBitmap(doc, index, FOLVANE_BITMAP_RGBA, zoom,
                                                         static_cast<FOLVANE_PAGE_ROTATE>(0), nullptr, 0, nullptr);
        EXPECT_NE(nullptr, bitmap) << "page " << index;
        FOLVANE_DestroyBitmap(bitmap);
    }
}

// Every object of the file as qpdf reads it, stream data decoded, without what each save
// writes anew (the file identifier and the times and producer of the information dictionary).
std::string ObjectsOf(const std::string& path, const std::string& password)
{
    std::vector<std::string> argv = {"qpdf", "--json=2", "--json-key=qpdf", "--json-stream-data=inline",
                                     "--decode-level=generalized"};
    if (!password.empty())
        argv.push_back("--password=" + password);
    argv.push_back(path);
    const fzdoctest::RunResult r = fzdoctest::Run(argv);
    EXPECT_TRUE(r.status == 0 || r.status == 3) << path << "\n" << r.output.substr(0, 2000);
    std::istringstream in(r.output);
    std::string line, kept;
    bool inIdentifier = false;
    while (std::getline(in, line)) {
        if (inIdentifier) {
            inIdentifier = line.find(']') == std::string::npos;
            continue;
        }
        if (line.find("\"/ID\"") != std::string::npos) {
            inIdentifier = line.find(']') == std::string::npos;
            continue;
        }
        if (line.find("\"/Producer\"") != std::string::npos || line.find("\"/ModDate\"") != std::string::npos)
            continue;
        kept += line + "\n";
    }
    return kept;
}

// The first line where the two texts differ, with a little of what leads to it.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::istringstream x(a), y(b);
    std::string la, lb, before;
    for (int line = 1;; ++line) {
        const bool ha = static_cast<bool>(std::getline(x, la)), hb = static_cast<bool>(std::getline(y, lb));
        if (!ha && !hb)
            return std::string();
        if (!ha || !hb || la != lb)
            return "line " + std::to_string(line) + " after \"" + before + "\":\n  drawn:   " + la + "\n  undrawn: " + lb;
        before = la;
    }
}

struct StatStamp {
    long long size = -1;
    long long mtimeNs = -1;
};

StatStamp StatOf(const std::string& path)
{
    struct stat st;
    StatStamp s;
    if (stat(path.c_str(), &st) == 0) {
        s.size = st.st_size;
        s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    }
    return s;
}

} // namespace

// Open, draw every page, then save: as an update onto the file itself (nothing appended) and in
// full (the same objects as a full save of the file nobody drew), for the corpus and the kinds
// without appearances.
TEST(PdfReadOnlyDrawingTest, DrawingEveryPageLeavesEverySaveAsWithoutIt)
{
    fzdoctest::TempDir dir;
    for (const Source& source : Sources()) {
        SCOPED_TRACE(source.name.empty() ? std::string("kinds without appearances") : source.name);
        const std::string bytes = source.name.empty() ? KindsWithoutAppearances()
                                                      : fzdoctest::ReadFile(fzdoctest::CorpusFile(source.name));
        ASSERT_FALSE(bytes.empty());
        const std::string own = dir.File("own.pdf");
        ASSERT_TRUE(fzdoctest::WriteFile(own, bytes));

        // A full save of the file nobody drew.
        int32_t status = -1;
        folvane_document plain = FOLVANE_LoadFile(own.c_str(), source.password.c_str(), &status);
        ASSERT_NE(nullptr, plain) << status;
        const std::string undrawn = dir.File("undrawn.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(plain, undrawn.c_str()));
        FOLVANE_CloseDoc(plain);

        folvane_document doc = FOLVANE_LoadFile(own.c_str(), source.password.c_str(), &status);
        ASSERT_NE(nullptr, doc) << status;
        RenderEveryPage(doc, source.name.empty() ? 1.0f : 0.25f);
        // Twice: the second drawing takes what the first one built.
        RenderEveryPage(doc, 0.25f);
        EXPECT_EQ(0, FOLVANE_IsDocDirty(doc));
        // No object of the document was changed on the side, where its holders would miss it.
        EXPECT_EQ(0, folvane::FzLocalObjects::CountChangedDocumentObjects(
                         reinterpret_cast<folvane::PdfDocument*>(doc)->GetLibraryDocument()));

        const StatStamp before = StatOf(own);
        EXPECT_EQ(0, FOLVANE_SaveDocIncrementalUpdates(doc, own.c_str()));
        EXPECT_TRUE(fzdoctest::ReadFile(own) == bytes) << "an update after drawing appended "
                                                       << fzdoctest::FileSize(own) - static_cast<long long>(bytes.size())
                                                       << " bytes";
        const StatStamp after = StatOf(own);
        EXPECT_EQ(before.mtimeNs, after.mtimeNs);

        const std::string drawn = dir.File("drawn.pdf");
        ASSERT_EQ(0, FOLVANE_SaveDoc(doc, drawn.c_str()));
        FOLVANE_CloseDoc(doc);
        EXPECT_EQ("", FirstDifference(ObjectsOf(drawn, source.password), ObjectsOf(undrawn, source.password)))
            << "a full save after drawing holds other objects";
        const fzdoctest::RunResult check =
            fzdoctest::Run({"qpdf", "--check", "--password=" + source.password, drawn});
        EXPECT_EQ(0, check.status) << check.output;
    }
}

namespace {

// The fixture opened by the engine, its first page loaded.
struct KindsDoc {
    fzdoctest::TempDir dir;
    std::string path = dir.File("kinds.pdf");
    std::unique_ptr<folvane::PdfDocument> doc;

    KindsDoc()
    {
        EXPECT_TRUE(fzdoctest::WriteFile(path, KindsWithoutAppearances()));
        doc.reset(folvane::PdfDocument::OpenFile(path));
        if (doc)
            doc->InitPageList();
    }
};

Raster Ours(folvane_document doc, int page)
{
    folvane_bitmap bitmap = FOLVANE_RenderPageBitmap(doc, page, FOLVANE_BITMAP_RGBA, 1.0f,
                                                     static_cast<FOLVANE_PAGE_ROTATE>(0), nullptr, 0, nullptr);
    Raster r = bitmap ? imagetest::RasterOverWhite(*reinterpret_cast<folvane::PdfBitmap*>(bitmap)) : Raster();
    FOLVANE_DestroyBitmap(bitmap);
    return r;
}

// Pixels clearly not white in the box (PDF units of a 300 high page at 72 dpi, unturned) and
// the pixel round it, where strokes along its edges fall.
int InkIn(const Raster& r, float x0, float y0, float x1, float y1)
{
    int ink = 0;
    for (int y = static_cast<int>(300 - y1) - 1; y <= static_cast<int>(300 - y0); ++y) {
        for (int x = static_cast<int>(x0) - 1; x <= static_cast<int>(x1); ++x) {
            if (x < 0 || y < 0 || x >= r.width || y >= r.height)
                continue;
            const unsigned char* p = r.At(x, y);
            ink += (p[0] < 200 || p[1] < 200 || p[2] < 200) ? 1 : 0;
        }
    }
    return ink;
}

// The square comment drawn last on the page, or null.
folvane::PdfAnnot* LastSquare(folvane::PdfPage* page)
{
    folvane::PdfAnnot* square = nullptr;
    for (folvane::PdfAnnot* annot : page->GetAnnotManager()->GetAnnotsInDrawOrder())
        if (annot->GetType() == folvane::PdfAnnot::kSquare)
            square = annot;
    return square;
}

} // namespace

// What is drawn for each kind stands where the peers draw theirs: every box that MuPDF and
// poppler put ink in gets ink from the engine too, and the dictionaries stay without AP.
TEST(PdfReadOnlyDrawingTest, KindsWithoutAppearancesAreDrawnWhereThePeersDrawThem)
{
    KindsDoc k;
    ASSERT_TRUE(k.doc);
    folvane_document doc = reinterpret_cast<folvane_document>(k.doc.get());
    const Raster ours = Ours(doc, 0);
    const Raster mupdf = imagetest::MutoolRender(k.path, k.dir.File("mupdf.ppm"));
    const Raster poppler = imagetest::PopplerRender(k.path, k.dir.File("poppler"));
    ASSERT_GT(ours.width, 0);
    ASSERT_GT(mupdf.width, 0);
    ASSERT_GT(poppler.width, 0);
    struct Box {
        const char* kind;
        float x0, y0, x1, y1;
    };
    const Box boxes[] = {
        {"Square", 20, 20, 80, 60},          {"Circle", 100, 20, 160, 60},
        {"Line", 20, 70, 160, 90},           {"Polygon", 180, 20, 260, 80},
        {"PolyLine", 180, 90, 260, 140},     {"Ink", 20, 100, 160, 140},
        {"Highlight", 20, 150, 100, 165},    {"Underline", 110, 150, 190, 165},
        {"Squiggly", 200, 150, 280, 165},    {"StrikeOut", 20, 175, 100, 190},
        {"FreeText", 20, 200, 160, 240},     {"Stamp", 170, 200, 290, 240},
    };
    for (const Box& b : boxes) {
        const int theirs = std::min(InkIn(mupdf, b.x0, b.y0, b.x1, b.y1), InkIn(poppler, b.x0, b.y0, b.x1, b.y1));
        if (theirs < 10)
            continue;
        EXPECT_GE(InkIn(ours, b.x0, b.y0, b.x1, b.y1), 10) << b.kind << ": the peers draw " << theirs;
    }
    // A FreeText's border, as the peers draw it: ink on its left edge.
    EXPECT_GT(InkIn(ours, 20, 205, 22, 235), 10);
    EXPECT_GT(InkIn(mupdf, 20, 205, 22, 235), 10);
    // The stamp's frame and label.
    EXPECT_GT(InkIn(ours, 170, 200, 290, 240), 200);

    folvane::PdfPage* page = k.doc->LoadPage(0);
    ASSERT_TRUE(page && page->GetAnnotManager());
    for (folvane::PdfAnnot* annot : page->GetAnnotManager()->GetAnnotsInDrawOrder())
        EXPECT_TRUE(annot->GetDictionary().DictGet("AP").IsEmpty()) << annot->GetType();
    ASSERT_TRUE(folvane::PdfAppearanceCache::Of(page));
    EXPECT_GE(folvane::PdfAppearanceCache::Of(page)->GetSize(), 15u);
}

// The appearances built for display are built once; an edit of the document drops them, and a
// comment edited through the engine then gets its appearance written, valid for every reader.
TEST(PdfReadOnlyDrawingTest, DisplayAppearancesAreKeptUntilAnEditAndDrawingKeepsTheCursor)
{
    KindsDoc k;
    ASSERT_TRUE(k.doc);
    folvane_document doc = reinterpret_cast<folvane_document>(k.doc.get());
    folvane::PdfPage* page = k.doc->LoadPage(0);
    ASSERT_TRUE(page);
    folvane::PdfTextCursor& cursor = page->GetTextCursor();
    cursor.blockIndex = 3;
    cursor.caret.paragraph = 1;
    const folvane::PdfTextCursor kept = cursor;

    Ours(doc, 0);
    folvane::PdfAppearanceCache* cache = folvane::PdfAppearanceCache::Of(page);
    const uint64_t built = cache->GetBuildCount();
    EXPECT_GE(built, 15u);
    Ours(doc, 0);
    EXPECT_EQ(built, cache->GetBuildCount()) << "drawn again, built again";
    EXPECT_EQ(kept.blockIndex, page->GetTextCursor().blockIndex);
    EXPECT_EQ(kept.caret.paragraph, page->GetTextCursor().caret.paragraph);

    // An edit anywhere in the document: what was built for display is built anew.
    folvane::PdfAnnot* square = LastSquare(page);
    ASSERT_TRUE(square);
    square->SetColor(folvane::PdfColor(0, 1, 0));
    ASSERT_TRUE(square->RebuildAppearance());
    Ours(doc, 0);
    EXPECT_GT(cache->GetBuildCount(), built);
    EXPECT_FALSE(square->GetDictionary().DictGet("AP").IsEmpty());
    const std::string saved = k.dir.File("edited.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(doc, saved.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    // Only the edited square got an appearance.
    const fzdoctest::RunResult json = fzdoctest::Run({"qpdf", "--json=2", "--json-key=qpdf", saved});
    size_t count = 0;
    for (size_t at = json.output.find("\"/AP\""); at != std::string::npos; at = json.output.find("\"/AP\"", at + 1))
        ++count;
    EXPECT_EQ(1u, count);
}

namespace {

// The fonts of the text objects in the display appearances of the page's annotations.
std::vector<folvane::PdfFont> DisplayFonts(folvane::PdfPage* page)
{
    std::vector<folvane::PdfFont> fonts;
    folvane::PdfAppearanceCache* cache = folvane::PdfAppearanceCache::Of(page);
    for (folvane::PdfAnnot* annot : page->GetAnnotManager()->GetAnnotsInDrawOrder()) {
        std::unique_ptr<folvane::PdfForm> scratch;
        const folvane::PdfAppearanceCache::Shown shown = cache->Find(*annot, scratch);
        for (int i = 0; shown.form && i < shown.form->GetObjectCount(); ++i) {
            const folvane::PdfPageObject* object = shown.form->GetObject(i);
            if (object && object->GetType() == 4 && object->GetTextState().GetFont().HasLibraryFont())
                fonts.push_back(object->GetTextState().GetFont());
        }
    }
    return fonts;
}

size_t StoredCount(const std::vector<folvane::PdfFont>& fonts)
{
    return static_cast<size_t>(std::count_if(fonts.begin(), fonts.end(),
                                             [](const folvane::PdfFont& f) { return folvane::FzLocalObjects::IsStored(f); }));
}

} // namespace

// Each display build loads its fonts anew, from dictionaries no later build asks for: the
// library's store lets go of them when the page that drew them is closed, so paging through a
// long document does not pile them up. The page draws the same when viewed again, and editing
// it afterwards works.
TEST(PdfReadOnlyDrawingTest, ClosingAViewedPageLetsTheStoreGoOfItsDisplayFonts)
{
    KindsDoc k;
    ASSERT_TRUE(k.doc);
    k.doc->SetViewPageLimit(1);
    folvane_document doc = reinterpret_cast<folvane_document>(k.doc.get());
    const Raster first = Ours(doc, 0);
    folvane::PdfPage* page = k.doc->PeekLoadedPage(0);
    ASSERT_TRUE(page);
    const uint64_t built = folvane::PdfAppearanceCache::Of(page)->GetBuildCount();
    EXPECT_GE(built, 15u);
    EXPECT_LT(folvane::PdfAppearanceCache::Of(page)->GetBuildsHeldByStore(),
              folvane::PdfAppearanceCache::kBuildsPerStoreRelease);
    const std::vector<folvane::PdfFont> fonts = DisplayFonts(page);
    EXPECT_EQ(built, folvane::PdfAppearanceCache::Of(page)->GetBuildCount()) << "looking them up built again";
    ASSERT_GT(StoredCount(fonts), 0u) << "no display text of the fixture loads a font";

    Ours(doc, 1);
    EXPECT_EQ(nullptr, k.doc->PeekLoadedPage(0)) << "the view keeps one page";
    EXPECT_EQ(0u, StoredCount(fonts));
    // Page 1's own display fonts stay while it is loaded.
    EXPECT_GT(StoredCount(DisplayFonts(k.doc->PeekLoadedPage(1))), 0u);

    const Raster again = Ours(doc, 0);
    EXPECT_EQ(first.width, again.width);
    EXPECT_EQ(first.height, again.height);
    EXPECT_TRUE(first.rgb == again.rgb) << "drawn again after the store let go, the page differs";

    page = k.doc->LoadPage(0);
    ASSERT_TRUE(page);
    folvane::PdfAnnot* square = LastSquare(page);
    ASSERT_TRUE(square);
    square->SetColor(folvane::PdfColor(0, 1, 0));
    ASSERT_TRUE(square->RebuildAppearance());
    const Raster edited = Ours(doc, 0);
    EXPECT_GT(InkIn(edited, 20, 20, 80, 60), 0);
    EXPECT_FALSE(first.rgb == edited.rgb) << "the edit is not drawn";
    const std::string saved = k.dir.File("edited-after-paging.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(doc, saved.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
}

// Written into the file, as an edit writes them, the generated appearances are drawn by MuPDF
// and poppler where the engine draws them: each box with ink in ours has ink in theirs, and
// the peers put no ink where the engine draws none.
TEST(PdfReadOnlyDrawingTest, WrittenAppearancesAreDrawnByThePeers)
{
    KindsDoc k;
    ASSERT_TRUE(k.doc);
    folvane_document doc = reinterpret_cast<folvane_document>(k.doc.get());
    folvane::PdfPage* page = k.doc->LoadPage(0);
    ASSERT_TRUE(page && page->GetAnnotManager());
    for (folvane::PdfAnnot* annot : page->GetAnnotManager()->GetAnnotsInDrawOrder()) {
        if (annot->GetType() == folvane::PdfAnnot::kFreeText)
            continue; // written through its text block, by the comment edit itself
        EXPECT_TRUE(annot->RebuildAppearance()) << annot->GetType();
        EXPECT_FALSE(annot->GetDictionary().DictGet("AP").IsEmpty()) << annot->GetType();
    }
    const std::string saved = k.dir.File("written.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(doc, saved.c_str()));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    const Raster ours = Ours(doc, 0);
    const Raster mupdf = imagetest::MutoolRender(saved, k.dir.File("mupdf.ppm"));
    const Raster poppler = imagetest::PopplerRender(saved, k.dir.File("poppler"));
    ASSERT_GT(mupdf.width, 0);
    ASSERT_GT(poppler.width, 0);
    struct Box {
        const char* kind;
        float x0, y0, x1, y1;
    };
    const Box boxes[] = {
        {"Square", 20, 20, 80, 60},       {"Circle", 100, 20, 160, 60},    {"Line", 20, 70, 160, 90},
        {"Polygon", 180, 20, 260, 80},    {"PolyLine", 180, 90, 260, 140}, {"Ink", 20, 100, 160, 140},
        {"Highlight", 20, 150, 100, 165}, {"Underline", 110, 150, 190, 165}, {"Squiggly", 200, 150, 280, 165},
        {"StrikeOut", 20, 175, 100, 190}, {"Stamp", 170, 200, 290, 240},   {"Link", 20, 250, 120, 265},
        {"Caret", 130, 250, 145, 265},
    };
    for (const Box& b : boxes) {
        const int mine = InkIn(ours, b.x0, b.y0, b.x1, b.y1);
        EXPECT_GE(mine, 10) << b.kind;
        // MuPDF draws no link annotation at all.
        if (std::string(b.kind) != "Link")
            EXPECT_GE(InkIn(mupdf, b.x0, b.y0, b.x1, b.y1), mine / 3) << b.kind << " in MuPDF";
        EXPECT_GE(InkIn(poppler, b.x0, b.y0, b.x1, b.y1), mine / 3) << b.kind << " in poppler";
    }
    // Nothing outside the annotations and the line of text: the empty band between them.
    EXPECT_EQ(0, InkIn(mupdf, 0, 272, 300, 275));
    EXPECT_EQ(0, InkIn(poppler, 0, 272, 300, 275));
}
