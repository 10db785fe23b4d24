// Watermarks through the exported functions: tiles on real pages (one name, one state, over or
// under the content), builds that cannot draw, one form and one image for a range, backups,
// removal with settings, both previews leaving what they are given as it was, paths that are
// never opened, and a tiled text on every page of a TeX file checked by independent readers.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "DecorationApiTestSupport.h"
#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "api/FolvaneBitmapApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneImageApi.h"
#include "api/FolvanePageApi.h"
#include "fz/FzDocument.h"
#include "api/FolvaneUndoApi.h"
#include "api/FolvaneWatermarkApi.h"
#include "api/FolvaneWatermarkSettingsApi.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "decoration/PdfWatermarkManager.h"
#include "document/PdfDocument.h"
#include "fz/FzObject.h"
#include "page/PdfPage.h"
#include "types/PdfBitmap.h"

namespace {

using decotest::CountMatches;
using decotest::Doc;
using decotest::Engine;
using decotest::Open;
using decotest::PageTexts;
using decotest::Saved;
using Settings = decotest::Owned<folvane_watermark_settings, FOLVANE_DestroyWatermarkSettings>;
using Bitmap = decotest::Owned<folvane_bitmap, FOLVANE_DestroyBitmap>;

// Adds text and image watermarks through the exported functions and checks them in the engine's
// page objects, in the settings and in saved files read by outside tools. TextInfo and Text build
// owned settings; an add writes the numbers of the form and image it made back into them, where
// Info reads them. Tiles finds the placed marks on a loaded page. RecordUndoStep puts a step in
// the history beforehand, because a successful add empties the history while a refused one must
// leave it alone.
FOLVANE_WATERMARK_INFO_s TextInfo(int lines, bool onTop = true, const char* font = "DejaVu Sans")
{
    FOLVANE_WATERMARK_INFO_s info = decotest::RedCentred<FOLVANE_WATERMARK_INFO_s>();
    std::strncpy(info.textStyle.fontName, font, sizeof info.textStyle.fontName - 1);
    info.textStyle.fontSize = 24;
    info.relativeScale = 0;
    info.lines = lines;
    info.onTop = onTop ? 1 : 0;
    return info;
}

// An empty text is accepted as well, and the test of builds that cannot draw depends on that. A
// refused text is recorded as a failure, and the settings are still returned.
Settings Text(const FOLVANE_WATERMARK_INFO_s& info, const char* text)
{
    Settings settings(FOLVANE_CreateWatermarkSettings(&info));
    EXPECT_EQ(1, FOLVANE_SetWatermarkSettingsText(settings.get(), text));
    return settings;
}

// Returns a copy taken at the moment of the call, so it has to be called again after an add to see
// the new object numbers.
FOLVANE_WATERMARK_INFO_s Info(const Settings& settings)
{
    FOLVANE_WATERMARK_INFO_s out = {};
    EXPECT_EQ(1, FOLVANE_GetWatermarkSettingsInfo(settings.get(), &out));
    return out;
}

std::string BlankA4(const fzdoctest::TempDir& dir, const std::string& name, int pages = 1)
{
    // The tile test repeats this page size, 612 by 792, in its own geometry, so the two must
    // change together.
    return decotest::BlankPages(dir, name, pages, "/MediaBox [0 0 612 792]");
}

// The watermark form objects of the loaded page, in page order, with their indices.
std::vector<std::pair<int, folvane::PdfFormObject*>> Tiles(folvane::PdfDocument* doc, int index)
{
    std::vector<std::pair<int, folvane::PdfFormObject*>> tiles;
    folvane::PdfPage* page = doc->LoadPage(index);
    folvane::PdfWatermarkManager* manager = doc->GetWatermarkManager();
    // A page that fails to load ends the loop before it starts and gives an empty list. The
    // pointers collected belong to the page, so they last no longer than the page's objects do.
    for (int i = 0; page && i < page->GetObjectCount(); ++i) {
        if (manager->IsCompoundObject(page->GetObject(i), "Watermark", false))
            tiles.emplace_back(i, page->GetObject(i)->AsForm());
    }
    return tiles;
}

// Expects red, green, blue order. Pure red passes and white fails on green; an edge pixel blended
// half with white, about 255, 128, 128, fails too, so strokes count by their solid part.
bool IsRed(const unsigned char* p)
{
    return p[0] > 180 && p[1] < 90 && p[2] < 90;
}

// An undoable step on the page, for telling whether the history was kept.
void RecordUndoStep(const Doc& doc, int page)
{
    std::vector<unsigned char> pixels(8 * 8 * 3, 200);
    FOLVANE_IMAGE_COMPRESSION_s raw = {};
    raw.type = 5;
    // The size passed is that of the buffer: 8 by 8 pixels of 3 bytes make 192.
    folvane_vy_image image = FOLVANE_CreateVYImage(doc.get(), 8, 8, 8, 3, 72, 72, 0, 0, nullptr, nullptr,
                                                   pixels.data(), 192, 192, &raw, nullptr);
    FOLVANE_POINT_s at = {100, 100};
    int32_t id = 0;
    FOLVANE_OBJECT_ID_s objectId = {};
    ASSERT_EQ(1, FOLVANE_AddImageVYImage(doc.get(), page, image, &at, &id, &objectId, 1.0f));
    FOLVANE_DestroyVYImage(doc.get(), image);
    // Callers rely on this starting state: without a step in the history, a later check that it
    // was kept or dropped would prove nothing.
    ASSERT_EQ(1, FOLVANE_CanUndo(doc.get()));
}

// The file with its /ID blanked: each full save draws a new one.
std::string WithoutId(const std::string& bytes)
{
    // Two hex strings in brackets are what the pattern looks for; an ID written any other way
    // would stay in and make two saves differ.
    return std::regex_replace(bytes, std::regex("/ID *\\[ *<[0-9A-Fa-f]*> *<[0-9A-Fa-f]*> *\\]"), "/ID[]");
}

} // namespace

TEST(FolvaneWatermarkApiTest, TilesShareOneNameAndStateOverOrUnderTheContent)
{
    for (bool onTop : {true, false}) {
        SCOPED_TRACE(onTop ? "on top" : "behind");
        fzdoctest::TempDir dir;
        Doc doc(Open(BlankA4(dir, "a4.pdf")));
        ASSERT_NE(nullptr, doc);
        Settings settings = Text(TextInfo(3, onTop), "DRAFT");
        ASSERT_EQ(1, FOLVANE_AddWatermark(doc.get(), 0, settings.get(), 1));
        EXPECT_EQ(1, FOLVANE_HasWatermark(doc.get(), 0));
        const auto tiles = Tiles(Engine(doc), 0);
        const int objects = Engine(doc)->LoadPage(0)->GetObjectCount();
        ASSERT_GT(tiles.size(), 3u);
        // More than three tiles and a multiple of three means at least six, so every row repeats
        // the text.
        ASSERT_EQ(0u, tiles.size() % 3) << "three full rows";
        std::set<std::string> names, states;
        std::set<uint64_t> forms;
        for (const auto& tile : tiles) {
            // The sets drop duplicates, so a size of 1 proves that all tiles share the same name,
            // graphics state and form.
            names.insert(tile.second->GetXObjectName());
            states.insert(tile.second->GetExtGStateName());
            forms.insert(tile.second->GetForm()->GetObjectId() & 0xFFFFFFFFu);
        }
        EXPECT_EQ(1u, names.size());
        EXPECT_EQ(1u, states.size());
        EXPECT_EQ(1u, forms.size());
        // The number the add wrote into the settings must be that of the form the tiles really
        // draw. The mask on the tile's id keeps its object number.
        EXPECT_EQ(static_cast<uint64_t>(Info(settings).formObjectId.objNum), *forms.begin());
        // Behind the content the tiles open the list, the last made first; on top they close it.
        const std::vector<folvane::PdfMatrix> matrices = folvane::PdfWatermarkManager::ComputePlacementMatrices(
            [&] {
                folvane::PdfDecorationGeometry g;
                g.width = 612;
                g.height = 792;
                // Device y runs down from the top and PDF y up from the bottom, so device y = 0
                // becomes 792.
                g.deviceToPdf = [](const folvane::PdfPoint& p) { return folvane::PdfPoint{p.x, 792 - p.y}; };
                return g;
            }(),
            [&] {
                folvane::PdfWatermarkSettingsData d;
                // Rows and scale must equal those of TextInfo(3), or the number of matrices
                // computed here would not match the tiles on the page.
                d.lines = 3;
                d.relativeScale = 0;
                return d;
            }(),
            tiles.front().second->GetForm()->GetBBox());
        ASSERT_EQ(matrices.size(), tiles.size());
        for (size_t i = 0; i < tiles.size(); ++i) {
            // With 10 objects on the page of which 6 are tiles, they stand at 4 to 9 on top of the
            // content and at 0 to 5 behind it.
            EXPECT_EQ(onTop ? objects - static_cast<int>(tiles.size()) + static_cast<int>(i) : static_cast<int>(i),
                      tiles[i].first);
            // The last tile made stands first behind the content: the rows run the other way.
            const folvane::PdfMatrix& got = tiles[i].second->GetMatrix();
            // The first tile made is at the front of the list on top and at the end of it behind.
            // No tile may lie higher than that one; f is the vertical offset, growing upwards.
            const folvane::PdfMatrix& first = tiles[onTop ? 0 : tiles.size() - 1].second->GetMatrix();
            EXPECT_LE(got.f, first.f + 0.01f);
        }
        const std::string saved = Saved(doc, dir, "tiled.pdf");
        // Every placement draws the shared form once, so the extracted text repeats the word as
        // often as there are tiles.
        EXPECT_EQ(static_cast<int>(tiles.size()),
                  CountMatches(fzdoctest::Run({"pdftotext", saved, "-"}).output, "DRAFT"));
    }
}

TEST(FolvaneWatermarkApiTest, BuildsThatCannotDrawReportWhatHappened)
{
    struct Case {
        const char* name;
        const char* font;
        const char* text;
        int result;
        bool formMade;
    } cases[] = {
        {"no font name", "", "DRAFT", 0, false},
        {"no text", "DejaVu Sans", "", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fzdoctest::TempDir dir;
        Doc doc(Open(BlankA4(dir, "a4.pdf")));
        RecordUndoStep(doc, 0);
        const int objects = Engine(doc)->LoadPage(0)->GetObjectCount();
        Settings settings = Text(TextInfo(0, true, c.font), c.text);
        EXPECT_EQ(c.result, FOLVANE_AddWatermark(doc.get(), 0, settings.get(), 1));
        EXPECT_EQ(c.formMade, Info(settings).formObjectId.objNum > 0);
        EXPECT_EQ(objects, Engine(doc)->LoadPage(0)->GetObjectCount());
        EXPECT_EQ(0, FOLVANE_HasWatermark(doc.get(), 0));
        // The reverse is checked as well: the add without text counts as a success and drops the
        // history, although the page is unchanged.
        EXPECT_EQ(c.result == 0, FOLVANE_CanUndo(doc.get()) == 1) << "a failure keeps the history";
        // The fixture holds no form XObject: any found was made by the add.
        const folvane::FzLibDoc lib = Engine(doc)->GetLibraryDocument();
        int forms = 0;
        // The scan has to reach past the fixture's objects and whatever the add creates; a larger
        // fixture would need a higher limit.
        for (int n = 1; n < 40; ++n) {
            const folvane::FzObject object = folvane::FzObject::LoadObject(lib, n, 0);
            forms += object.IsDict() && object.DictGet("Subtype").IsName() && object.DictGet("Subtype").ToName() == "Form";
        }
        EXPECT_EQ(c.formMade ? 1 : 0, forms);
    }
}

TEST(FolvaneWatermarkApiTest, ARangeWritesOneImageAndOneForm)
{
    fzdoctest::TempDir dir;
    Doc doc(Open(BlankA4(dir, "five.pdf", 5)));
    FOLVANE_WATERMARK_INFO_s info = TextInfo(0);
    // Source type 1 takes the mark from an image, here the file set below, instead of from text.
    info.sourceType = 1;
    info.relativeScale = 0.5f;
    Settings settings(FOLVANE_CreateWatermarkSettings(&info));
    const std::string png = std::string(TAVRIN_TEST_IMAGES) + "/corpus-figure.png";
    ASSERT_EQ(1, FOLVANE_SetWatermarkSettingsFilePath(settings.get(), png.c_str(), 1));

    // A range without pages does nothing and keeps the history (the step's image is on page 5).
    RecordUndoStep(doc, 4);
    FOLVANE_PAGE_RANGE_s none = {};
    // Range ends are page indices from 0, so 7 to 9 lies wholly outside the five pages.
    none.from = 7;
    none.to = 9;
    EXPECT_EQ(0, FOLVANE_AddWatermarkInRange(doc.get(), &none, settings.get(), 1));
    EXPECT_EQ(1, FOLVANE_CanUndo(doc.get()));
    // The flag stays set because no image was written; after the successful add below it must be
    // cleared.
    EXPECT_EQ(1, Info(settings).imageChanged);

    FOLVANE_PAGE_RANGE_s range = {};
    // Both ends are included: indices 1 to 3 are the second, third and fourth page, which
    // pdfimages numbers 2 to 4.
    range.from = 1;
    range.to = 3;
    ASSERT_EQ(1, FOLVANE_AddWatermarkInRange(doc.get(), &range, settings.get(), 1));
    EXPECT_EQ(0, FOLVANE_CanUndo(doc.get()));
    const FOLVANE_WATERMARK_INFO_s out = Info(settings);
    EXPECT_EQ(0, out.imageChanged);
    ASSERT_GT(out.formObjectId.objNum, 0);
    ASSERT_GT(out.imageObjectId.objNum, 0);
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(page >= 1 && page <= 3 ? 1 : 0, FOLVANE_HasWatermark(doc.get(), page));
    }
    const std::string saved = Saved(doc, dir, "range.pdf");
    // pdfimages: one image object on pages 2 to 4, the same number on each.
    const std::string list = fzdoctest::Run({"pdfimages", "-list", saved}).output;
    std::set<std::string> numbers;
    int rows = 0;
    std::istringstream lines(list);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        std::string w;
        while (fields >> w)
            f.push_back(w);
        // Column 0 is the page, 2 the type and 10 the object number. This skips the header row,
        // the soft masks and page 5, whose image comes from the undo step; the dashed line is a
        // single field and is too short to count.
        if (f.size() > 11 && (f[2] != "image" || f[0] == "5"))
            continue;
        if (f.size() > 11 && (f[0] == "2" || f[0] == "3" || f[0] == "4")) {
            ++rows;
            numbers.insert(f[10]);
        } else if (f.size() > 11 && std::isdigit(static_cast<unsigned char>(f[0][0]))) {
            ADD_FAILURE() << "image on another page: " << line;
        }
    }
    // Three rows with one number among them: each page shows the image, and all show the same
    // object.
    EXPECT_EQ(3, rows) << list;
    EXPECT_EQ(1u, numbers.size()) << list;
    // One form: every placement draws the settings' form.
    for (int page = 1; page <= 3; ++page) {
        for (const auto& tile : Tiles(Engine(doc), page))
            EXPECT_EQ(static_cast<uint64_t>(out.formObjectId.objNum), tile.second->GetForm()->GetObjectId() & 0xFFFFFFFFu);
    }
}

TEST(FolvaneWatermarkApiTest, BackupsAndRemovalWithSettings)
{
    fzdoctest::TempDir dir;
    Doc doc(Open(BlankA4(dir, "two.pdf", 2)));
    Settings first = Text(TextInfo(0), "FIRST");
    Settings second = Text(TextInfo(0), "SECOND");
    ASSERT_EQ(1, FOLVANE_AddWatermark(doc.get(), 0, first.get(), 1));
    // This delete keeps a backup of the FIRST mark, which the restore below brings back.
    ASSERT_EQ(1, FOLVANE_DeleteWatermark(doc.get(), 0, 1));
    EXPECT_EQ(0, FOLVANE_HasWatermark(doc.get(), 0));
    // Delete-all leaves the backup of the delete before it.
    ASSERT_EQ(1, FOLVANE_AddWatermark(doc.get(), 0, second.get(), 0));
    ASSERT_EQ(1, FOLVANE_DeleteAllWatermarks(doc.get(), 0));
    // The second call finds nothing left on the page and says so with 0.
    EXPECT_EQ(0, FOLVANE_DeleteAllWatermarks(doc.get(), 0));
    ASSERT_EQ(1, FOLVANE_RestoreBackupWatermark(doc.get(), 0));
    const std::string saved = Saved(doc, dir, "restored.pdf");
    const std::string text = fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", saved, "-"}).output;
    EXPECT_NE(std::string::npos, text.find("FIRST"));
    EXPECT_EQ(std::string::npos, text.find("SECOND"));

    // Settings read back name no form; an image made after the read goes with delete, also
    // from a page that no longer shows the watermark. The document's own image stays.
    FOLVANE_WATERMARK_INFO_s info = TextInfo(0);
    info.sourceType = 1;
    Settings image(FOLVANE_CreateWatermarkSettings(&info));
    const std::string png = std::string(TAVRIN_TEST_IMAGES) + "/corpus-figure.png";
    const std::string jpg = std::string(TAVRIN_TEST_IMAGES) + "/corpus-photo.jpg";
    ASSERT_EQ(1, FOLVANE_SetWatermarkSettingsFilePath(image.get(), png.c_str(), 1));
    // The image goes on the second page, so the first page is free for the later add while this
    // image stays in use.
    ASSERT_EQ(1, FOLVANE_AddWatermark(doc.get(), 1, image.get(), 1));
    ASSERT_EQ(1, FOLVANE_DeleteAllWatermarks(doc.get(), 0));
    const std::string withImage = Saved(doc, dir, "image.pdf");
    // Opened anew so that the settings are rebuilt from what the file holds and not from the
    // handles used to write it.
    Doc reopened(Open(withImage));
    Settings read(FOLVANE_LoadFirstWatermarkSettings(reopened.get()));
    ASSERT_NE(nullptr, read);
    FOLVANE_WATERMARK_INFO_s back = Info(read);
    EXPECT_EQ(0, back.formObjectId.objNum);
    // The image already in the document has a field of its own, apart from imageObjectId, which
    // names an image made through these settings.
    ASSERT_GT(back.documentImageObjectId.objNum, 0);
    // A different picture makes the next add write a new image instead of using the document's own
    // again.
    ASSERT_EQ(1, FOLVANE_SetWatermarkSettingsFilePath(read.get(), jpg.c_str(), 1));
    ASSERT_EQ(1, FOLVANE_AddWatermark(reopened.get(), 0, read.get(), 1));
    back = Info(read);
    // Kept by number, because the object is looked up after the settings have been used to delete
    // it.
    const int made = back.imageObjectId.objNum;
    ASSERT_GT(made, 0);
    EXPECT_NE(back.documentImageObjectId.objNum, made);
    // Clears the page first, so the call below cannot reach the new image through the page and has
    // to go by the numbers in the settings.
    ASSERT_EQ(1, FOLVANE_DeleteAllWatermarks(reopened.get(), 0));
    ASSERT_EQ(1, FOLVANE_DeleteWatermarkWithSettings(reopened.get(), 0, read.get(), 1));
    const folvane::FzLibDoc lib = Engine(reopened)->GetLibraryDocument();
    // A freed object number no longer loads as a dictionary, while the second page still needs the
    // document's own image.
    EXPECT_FALSE(folvane::FzObject::LoadObject(lib, made, 0).IsDict());
    EXPECT_TRUE(folvane::FzObject::LoadObject(lib, back.documentImageObjectId.objNum, 0).IsDict());
    // Without delete, or with nothing left to free, there is nothing to do.
    EXPECT_EQ(0, FOLVANE_DeleteWatermarkWithSettings(reopened.get(), 0, read.get(), 0));
    // Neither of the calls with settings touched the second page's watermark.
    EXPECT_EQ(1, FOLVANE_HasWatermark(reopened.get(), 1));
    Saved(reopened, dir, "freed.pdf");
}

// Removing a page's watermarks, or replacing them, removes the names only they used: a full
// save holds nothing of a watermark no page shows (form, settings, font), and keeps the form
// of a range whose other page still shows it.
TEST(FolvaneWatermarkApiTest, RemovedWatermarksLeaveNothingOfTheirsInTheFile)
{
    fzdoctest::TempDir dir;
    Doc doc(Open(BlankA4(dir, "pair.pdf", 2)));
    Settings solo = Text(TextInfo(0), "SOLOMARK");
    Settings shared = Text(TextInfo(0), "SHAREDMARK");
    ASSERT_EQ(1, FOLVANE_AddWatermark(doc.get(), 0, solo.get(), 1));
    // qpdf's QDF form uncompresses the streams, so a plain search can see into them. Finding the
    // word here first gives meaning to its absence later.
    const std::string first = fzdoctest::Run({"qpdf", "--qdf", Saved(doc, dir, "before.pdf"), "-"}).output;
    ASSERT_NE(std::string::npos, first.find("SOLOMARK"));
    // The range's watermark replaces the page's own.
    FOLVANE_PAGE_RANGE_s both = {};
    both.all = 1;
    ASSERT_EQ(1, FOLVANE_AddWatermarkInRange(doc.get(), &both, shared.get(), 1));
    const std::string replaced = Saved(doc, dir, "replaced.pdf");
    // The form, settings and font of the replaced mark were used by the first page alone, so a
    // full save must not carry them.
    EXPECT_EQ(std::string::npos, fzdoctest::Run({"qpdf", "--qdf", replaced, "-"}).output.find("SOLOMARK"));

    ASSERT_EQ(1, FOLVANE_DeleteWatermark(doc.get(), 0, 0));
    EXPECT_EQ(0, FOLVANE_HasWatermark(doc.get(), 0));
    const std::string saved = Saved(doc, dir, "removed.pdf");
    const std::string all = fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", saved, "-"}).output;
    // The second page still draws the form of the range, so it has to stay in the file although
    // the first page let go of it.
    EXPECT_NE(std::string::npos, all.find("SHAREDMARK"));
    // The page numbers here count from 1, and "MARK" would catch the text of either watermark.
    EXPECT_EQ(std::string::npos, decotest::PageText(saved, 1).find("MARK"));
    EXPECT_NE(std::string::npos, decotest::PageText(saved, 2).find("SHAREDMARK"));
    // The first page's resources name no watermark form any more.
    Doc reopened(Open(saved));
    const folvane::FzObject page = Engine(reopened)->GetFzDocument()->GetPageDict(0);
    // The name must leave the page's resources as well; an entry left there would keep the form in
    // every later save.
    EXPECT_EQ(0, page.DictGet("Resources").DictGet("XObject").DictLength());
    EXPECT_EQ(0, FOLVANE_HasWatermark(reopened.get(), 0));
    EXPECT_EQ(1, FOLVANE_HasWatermark(reopened.get(), 1));

    // Removed from the other page too: nothing of it is left.
    ASSERT_EQ(1, FOLVANE_DeleteWatermark(reopened.get(), 1, 0));
    const std::string none = Saved(reopened, dir, "none.pdf");
    const std::string empty = fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", none, "-"}).output;
    EXPECT_EQ(std::string::npos, empty.find("SHAREDMARK"));
    EXPECT_EQ(std::string::npos, empty.find("WatermarkSettings"));
    // This also matches /FontFile2 and /FontFile3, whatever kind of font program was embedded.
    EXPECT_EQ(std::string::npos, empty.find("/FontFile"));
}

TEST(FolvaneWatermarkApiTest, PreviewsLeaveTheirInputsAsTheyWere)
{
    fzdoctest::TempDir dir;
    const std::string source = BlankA4(dir, "a4.pdf");
    Doc doc(Open(source));
    Settings settings = Text(TextInfo(2), "PREVIEW");
    FOLVANE_WATERMARK_INFO_s before = Info(settings);
    const FOLVANE_DEVICE_SIZE_s size = {200, 200};
    Bitmap thumb(FOLVANE_CreateWatermarkThumbnail(settings.get(), &size));
    ASSERT_NE(nullptr, thumb);
    // This preview is given no page, so it does not take the shape of the document's: a page of
    // 612 by 792 at height 200 would be about 155 wide, not 141.
    EXPECT_NEAR(141, FOLVANE_GetBitmapWidth(thumb.get()), 1);
    EXPECT_EQ(200, FOLVANE_GetBitmapHeight(thumb.get()));
    FOLVANE_WATERMARK_INFO_s after = Info(settings);
    // Compares the whole struct byte by byte, so an object number or a flag written back by the
    // preview would show. Info starts each copy from zero.
    EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));

    // Sizes are checked before anything is made.
    for (FOLVANE_DEVICE_SIZE_s bad : {FOLVANE_DEVICE_SIZE_s{0, 200}, FOLVANE_DEVICE_SIZE_s{200, -1},
                                      FOLVANE_DEVICE_SIZE_s{2000000000, 2000000000}}) {
        // The sizes tried are a zero width, a negative height and one of 4 times 10 to the 18th
        // pixels, which no allocation could hold.
        EXPECT_EQ(nullptr, FOLVANE_CreateWatermarkThumbnail(settings.get(), &bad));
        EXPECT_EQ(nullptr, FOLVANE_CreateWatermarkThumbnailVYImage(doc.get(), 0, settings.get(), nullptr, &bad));
    }
    EXPECT_EQ(nullptr, FOLVANE_CreateWatermarkThumbnail(settings.get(), nullptr));

    // The page preview: the saved file, the history and the dirty flag stay as they were, for
    // a text and for an image handle.
    RecordUndoStep(doc, 0);
    const std::string first = Saved(doc, dir, "first.pdf");
    // The flag is compared with its own earlier value, so the test does not depend on what saving
    // does to it.
    const int dirty = FOLVANE_IsDocDirty(doc.get());
    std::vector<unsigned char> pixels(40 * 20 * 3, 0);
    // Setting the first byte of every three to 255 and leaving the others 0 makes the whole
    // picture pure red; 40 by 20 by 3 gives the 2400 bytes passed below.
    for (size_t i = 0; i < pixels.size(); i += 3)
        pixels[i] = 255;
    FOLVANE_IMAGE_COMPRESSION_s raw = {};
    raw.type = 5;
    folvane_vy_image red = FOLVANE_CreateVYImage(doc.get(), 40, 20, 8, 3, 72, 72, 0, 0, nullptr, nullptr,
                                                 pixels.data(), 2400, 2400, &raw, nullptr);
    FOLVANE_WATERMARK_INFO_s imageInfo = TextInfo(0);
    imageInfo.sourceType = 1;
    imageInfo.relativeScale = 0.5f;
    // No file path is set here: the picture reaches the preview through the image handle alone.
    Settings image(FOLVANE_CreateWatermarkSettings(&imageInfo));
    before = Info(image);
    Bitmap text(FOLVANE_CreateWatermarkThumbnailVYImage(doc.get(), 0, settings.get(), nullptr, &size));
    Bitmap shown(FOLVANE_CreateWatermarkThumbnailVYImage(doc.get(), 0, image.get(), red, &size));
    ASSERT_NE(nullptr, text);
    ASSERT_NE(nullptr, shown);
    after = Info(image);
    EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));
    // The red image sits in the middle of the preview.
    const folvane::PdfBitmap& b = *reinterpret_cast<folvane::PdfBitmap*>(shown.get());
    ASSERT_GT(b.GetWidth(), 100);
    const int bytes = folvane::PdfBitmap::BitsPerPixel(b.GetFormat()) / 8;
    // IsRed reads three bytes, so a format with fewer per pixel must stop the test here.
    ASSERT_GE(bytes, 3);
    EXPECT_TRUE(IsRed(b.GetRow(b.GetHeight() / 2) + static_cast<size_t>(b.GetWidth() / 2) * bytes));
    EXPECT_EQ(0, FOLVANE_HasWatermark(doc.get(), 0));
    EXPECT_EQ(1, FOLVANE_CanUndo(doc.get()));
    EXPECT_EQ(dirty, FOLVANE_IsDocDirty(doc.get()));
    const std::string second = Saved(doc, dir, "second.pdf");
    // Any object, resource name or page change that a preview left behind would alter the saved
    // bytes. The IDs are blanked because they differ on every save.
    EXPECT_EQ(WithoutId(fzdoctest::ReadFile(first)), WithoutId(fzdoctest::ReadFile(second)));
    // Another document's image handle is not drawn.
    Doc other(Open(source));
    EXPECT_EQ(nullptr, FOLVANE_CreateWatermarkThumbnailVYImage(other.get(), 0, image.get(), red, &size));
    // The handle belongs to the first document and is still needed by the call above, so it is
    // released last.
    FOLVANE_DestroyVYImage(doc.get(), red);
}

TEST(FolvaneWatermarkApiTest, PathsReadFromADocumentAreNeverOpened)
{
    fzdoctest::TempDir dir;
    Doc doc(Open(BlankA4(dir, "a4.pdf")));
    FOLVANE_WATERMARK_INFO_s info = TextInfo(0);
    info.sourceType = 1;
    Settings settings(FOLVANE_CreateWatermarkSettings(&info));
    const std::string png = std::string(TAVRIN_TEST_IMAGES) + "/corpus-figure.png";
    ASSERT_EQ(1, FOLVANE_SetWatermarkSettingsFilePath(settings.get(), png.c_str(), 1));
    ASSERT_EQ(1, FOLVANE_AddWatermark(doc.get(), 0, settings.get(), 1));
    const std::string saved = Saved(doc, dir, "image.pdf");
    Doc reopened(Open(saved));
    Settings read(FOLVANE_LoadFirstWatermarkSettings(reopened.get()));
    ASSERT_NE(nullptr, read);
    // The first call, without a buffer, returns the length. The comparison below covers the whole
    // string, so that length must be 12, without a closing null.
    std::string path(FOLVANE_GetWatermarkSettingsFilePath(read.get(), nullptr, 0), '\0');
    FOLVANE_GetWatermarkSettingsFilePath(read.get(), &path[0], static_cast<uint32_t>(path.size()));
    ASSERT_EQ("CurrentImage", path);
    // A FIFO of that name where the program runs would block any open of it.
    char cwd[4096];
    // The working directory belongs to the whole process, so it is remembered here and put back at
    // the end for the tests that follow.
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    ASSERT_EQ(0, chdir(dir.Path().c_str()));
    // Opening a FIFO for reading waits for a writer, and there is none, so a stray open would hang
    // the test.
    ASSERT_EQ(0, mkfifo("CurrentImage", 0600));
    const FOLVANE_DEVICE_SIZE_s size = {100, 100};
    Bitmap thumb(FOLVANE_CreateWatermarkThumbnail(read.get(), &size));
    EXPECT_EQ(nullptr, thumb) << "no image to show";
    // Marked as changed, the read-back name still names nothing to load: the add fails.
    reinterpret_cast<folvane::PdfWatermarkSettingsData*>(read.get())->imageChanged = true;
    // The flag asks for the image to be loaded again, and the add has to refuse without trying the
    // name as a path.
    EXPECT_EQ(0, FOLVANE_AddWatermark(reopened.get(), 0, read.get(), 1));
    ASSERT_EQ(0, chdir(cwd));
}

TEST(FolvaneWatermarkApiTest, TiledTextOnEveryPageOfATexFile)
{
    fzdoctest::TempDir dir;
    const std::string source = fzdoctest::CorpusFile("texdraw.pdf");
    Doc doc(Open(source));
    ASSERT_NE(nullptr, doc);
    const int pages = FOLVANE_GetPageCount(doc.get());
    ASSERT_GT(pages, 1);
    // The text of every page before the change; after the marks are deleted the pages must read
    // exactly like this again.
    const std::vector<std::string> before = PageTexts(source);
    ASSERT_EQ(static_cast<size_t>(pages), before.size());
    // The file has fonts of its own, so the checks below count what was added and not the totals.
    const std::string sourceJson = fzdoctest::Run({"qpdf", "--json", source}).output;

    Settings settings = Text(TextInfo(2, true), "TILEMARK");
    FOLVANE_PAGE_RANGE_s all = {};
    all.all = 1;
    ASSERT_EQ(1, FOLVANE_AddWatermarkInRange(doc.get(), &all, settings.get(), 1));
    const std::string saved = Saved(doc, dir, "tiled.pdf");
    // The font is stored once, not once per page: one font dictionary and one program, an
    // embedded subset with a ToUnicode map.
    const std::string json = fzdoctest::Run({"qpdf", "--json", saved}).output;
    // One more base font, not two, also tells that the text went into a simple font: a composite
    // font names it both in itself and in its descendant.
    EXPECT_EQ(CountMatches(sourceJson, "\"/BaseFont\"") + 1, CountMatches(json, "\"/BaseFont\""));
    // The missing closing quote is deliberate, so that FontFile2 and FontFile3 are counted too.
    EXPECT_EQ(CountMatches(sourceJson, "\"/FontFile") + 1, CountMatches(json, "\"/FontFile"));
    EXPECT_TRUE(decotest::AddedFontsAreEmbeddedSubsets(source, saved, 1));
    const std::vector<std::string> marked = PageTexts(saved);
    ASSERT_EQ(static_cast<size_t>(pages), marked.size());
    for (int p = 0; p < pages; ++p)
        EXPECT_GE(CountMatches(marked[p], "TILEMARK"), 2) << "page " << p;
    // The tile centres show the watermark's red in both readers.
    folvane::PdfPage* page = Engine(doc)->LoadPage(0);
    const folvane::PdfSize pageSize = page->GetPageSize();
    const auto tiles = Tiles(Engine(doc), 0);
    ASSERT_FALSE(tiles.empty());
    for (int reader = 0; reader < 2; ++reader) {
        SCOPED_TRACE(reader ? "mutool" : "pdftoppm");
        // At 72 dots per inch one pixel is one point, so the tile boxes can be used as pixel
        // positions without scaling.
        const imagetest::Raster r = reader ? imagetest::MutoolRender(saved, dir.File("m.ppm"), 1, 72)
                                           : imagetest::PopplerRender(saved, dir.File("p"), 1, 72);
        ASSERT_NEAR(pageSize.width, r.width, 1);
        for (const auto& tile : tiles) {
            // Red somewhere in the middle third of the tile's box.
            folvane::PdfFormObject* object = tile.second;
            // The box is brought up to date before it is read, since the position sampled below
            // comes from it.
            object->UpdateBounds(false);
            const folvane::PdfRect box = object->GetBBox();
            // Raster rows count down from the top: on a page 792 high, a box from 300 to 340 has
            // its centre in row 472.
            const int y = static_cast<int>(pageSize.height - (box.y0 + box.y1) / 2);
            int red = 0;
            // For a box from 90 to 390 this walks x from 190 up to 289, over seven rows around the
            // centre. The centre itself may fall between two strokes, so one red pixel is enough.
            for (int x = static_cast<int>(box.x0 + (box.x1 - box.x0) / 3); x < box.x0 + 2 * (box.x1 - box.x0) / 3; ++x)
                for (int dy = -3; dy <= 3; ++dy)
                    red += x >= 0 && x < r.width && y + dy >= 0 && y + dy < r.height && IsRed(r.At(x, y + dy));
            EXPECT_GT(red, 0) << "tile at " << box.x0 << "," << box.y0;
        }
    }

    Doc reopened(Open(saved));
    for (int p = 0; p < pages; ++p)
        EXPECT_EQ(1, FOLVANE_HasWatermark(reopened.get(), p)) << p;
    Settings read(FOLVANE_LoadFirstWatermarkSettings(reopened.get()));
    ASSERT_NE(nullptr, read);
    const FOLVANE_WATERMARK_INFO_s back = Info(read);
    // The row count, the font and the text come back from the file alone, since the document was
    // opened anew.
    EXPECT_EQ(2, back.lines);
    EXPECT_STREQ("DejaVu Sans", back.textStyle.fontName);
    // The length of "TILEMARK" is 8, so the closing null is not counted.
    EXPECT_EQ(8u, FOLVANE_GetWatermarkSettingsText(read.get(), nullptr, 0));
    for (int p = 0; p < pages; ++p)
        ASSERT_EQ(1, FOLVANE_DeleteAllWatermarks(reopened.get(), p)) << p;
    const std::vector<std::string> cleared = PageTexts(Saved(reopened, dir, "cleared.pdf"));
    ASSERT_EQ(before.size(), cleared.size());
    // Exact equality shows both that the marks are gone and that the page's own text survived the
    // add and the delete.
    for (int p = 0; p < pages; ++p)
        EXPECT_EQ(before[p], cleared[p]) << "page " << p;
}

TEST(FolvaneWatermarkApiTest, MixedScriptsAreEmbeddedSubsetsEveryReaderShows)
{
    // Latin in the named face's simple font, Cyrillic in its CID font, Han in a CJK face with
    // CFF outlines, which only a CID font carries.
    const std::string text = "Draft \xD0\xA7\xD0\xB5\xD1\x80\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xB8\xD0\xBA "
                             "\xE8\x8D\x89\xE7\xA8\xBF";
    fzdoctest::TempDir dir;
    const std::string source = BlankA4(dir, "a4.pdf", 2);
    Doc doc(Open(source));
    FOLVANE_WATERMARK_INFO_s info = TextInfo(0);
    info.textStyle.fontSize = 40;
    Settings settings = Text(info, text.c_str());
    FOLVANE_PAGE_RANGE_s all = {};
    all.all = 1;
    ASSERT_EQ(1, FOLVANE_AddWatermarkInRange(doc.get(), &all, settings.get(), 1));
    const std::string saved = Saved(doc, dir, "mixed.pdf");
    EXPECT_TRUE(decotest::AddedFontsAreEmbeddedSubsets(source, saved, 3));
    const std::string json = fzdoctest::Run({"qpdf", "--json", saved}).output;
    // Two pages with three fonts would give six programs if each page got its own.
    EXPECT_EQ(3, CountMatches(json, "\"/FontFile")) << "one program a font, shared by both pages";
    const std::vector<std::string> texts = PageTexts(saved);
    ASSERT_EQ(2u, texts.size());
    for (const std::string& page : texts)
        EXPECT_NE(std::string::npos, page.find(text)) << page;
    // Both readers draw the text's glyphs in the same place: the red ink's box is the same.
    int box[2][4];
    for (int reader = 0; reader < 2; ++reader) {
        const imagetest::Raster r = reader ? imagetest::MutoolRender(saved, dir.File("m.ppm"), 1, 72)
                                           : imagetest::PopplerRender(saved, dir.File("p"), 1, 72);
        int* b = box[reader];
        // The box starts inside out, with the minimums at the far edges and the maximums at -1, so
        // the first red pixel sets all four sides.
        b[0] = r.width, b[1] = r.height, b[2] = -1, b[3] = -1;
        int ink = 0;
        for (int y = 0; y < r.height; ++y) {
            for (int x = 0; x < r.width; ++x) {
                if (IsRed(r.At(x, y))) {
                    ++ink;
                    b[0] = std::min(b[0], x), b[1] = std::min(b[1], y);
                    b[2] = std::max(b[2], x), b[3] = std::max(b[3], y);
                }
            }
        }
        // With no ink the box would stay inside out in both readers and still compare equal, so a
        // fair amount of red is required first.
        EXPECT_GT(ink, 1000) << (reader ? "mutool" : "pdftoppm");
    }
    // The order is left, top, right, bottom; two pixels, here two points, allow for the readers'
    // different edge smoothing.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(box[0][i], box[1][i], 2) << i;
    // The Han characters stand right of the Cyrillic word: the box spans more than the Latin and
    // Cyrillic would.
    EXPECT_GT(box[0][2] - box[0][0], 250);
}

TEST(FolvaneWatermarkApiTest, TextReadsUprightOnATurnedPage)
{
    fzdoctest::TempDir dir;
    Doc doc(Open(fzdoctest::CorpusFile("makeindex-rot90.pdf")));
    ASSERT_NE(nullptr, doc);
    Settings settings = Text(TextInfo(0), "UPRIGHTMARK");
    ASSERT_EQ(1, FOLVANE_AddWatermark(doc.get(), 0, settings.get(), 1));
    const std::string saved = Saved(doc, dir, "turned.pdf");
    // pdftotext reads the word only when its glyphs stand upright on the displayed page.
    const std::string text = fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", saved, "-"}).output;
    EXPECT_NE(std::string::npos, text.find("UPRIGHTMARK"));
    const std::string bbox = fzdoctest::Run({"pdftotext", "-bbox", "-f", "1", "-l", "1", saved, "-"}).output;
    const size_t at = bbox.find(">UPRIGHTMARK<");
    ASSERT_NE(std::string::npos, at);
    // Searching backwards from the text finds the opening tag of the same word, which holds its
    // box.
    const size_t start = bbox.rfind("<word", at);
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // All four numbers must be read, or the comparison below would run on the zeros set above.
    ASSERT_EQ(4, std::sscanf(bbox.c_str() + start, "<word xMin=\"%f\" yMin=\"%f\" xMax=\"%f\" yMax=\"%f\"", &x0, &y0,
                             &x1, &y1));
    // Lying on its side, the word would have a box higher than wide and fail this.
    EXPECT_GT(x1 - x0, 2 * (y1 - y0)) << "a word wider than high reads across the page";
}
