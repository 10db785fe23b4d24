// Backgrounds through the exported functions: where colour and image backgrounds land (by the
// placed form's matrix and by pixels of two independent readers), on rotated and cropped pages,
// one shared form per handle, image sources that cannot be read, the read-back of settings
// across a save, temporary pages, and the undo history.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DecorationApiTestSupport.h"
#include "FzDocTestSupport.h"
#include "ImageTestSupport.h"
#include "OnePageDocument.h"
#include "api/FolvaneBackgroundApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneImageApi.h"
#include "api/FolvaneUndoApi.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "decoration/PdfBackgroundSettingsData.h"
#include "decoration/PdfCompoundTypeManager.h"
#include "document/PdfDocument.h"
#include "page/PdfPage.h"

namespace {

using decotest::Doc;
using decotest::Engine;
using decotest::Open;
using decotest::Saved;
using Settings = decotest::Owned<folvane_background_settings, FOLVANE_DestroyBackgroundSettings>;

// Starts from the shared red, centred record and sets sourceType 0, which places the record's
// colour. With the default relativeScale of 1 the colour covers the whole page box; 0.5 gives half
// the width and half the height.
FOLVANE_BACKGROUND_INFO_s ColourInfo(float relativeScale = 1.0f)
{
    FOLVANE_BACKGROUND_INFO_s info = decotest::RedCentred<FOLVANE_BACKGROUND_INFO_s>();
    info.sourceType = 0;
    info.relativeScale = relativeScale;
    return info;
}

// Differs from ColourInfo() in sourceType alone, so relativeScale stays 1 and the image is fitted
// to the page. The image itself comes later, as a handle passed to the add call or as a file path
// set on the settings.
FOLVANE_BACKGROUND_INFO_s ImageInfo()
{
    FOLVANE_BACKGROUND_INFO_s info = ColourInfo();
    info.sourceType = 1;
    return info;
}

// The default box of 595 by 842 points is what the expected matrices and the sampled pixel
// positions are worked out from; changing it means working them out again.
std::string BlankA4(const fzdoctest::TempDir& dir, const std::string& name, int pages = 1,
                    const std::string& pageEntries = "/MediaBox [0 0 595 842]")
{
    return decotest::BlankPages(dir, name, pages, pageEntries);
}

// A width x height RGB image whose top half is red and bottom half blue.
folvane_vy_image RedOverBlue(folvane_document doc, int width, int height)
{
    // The cast comes before the multiplication so that the byte count is computed in size_t and
    // not in int. Starting from zero leaves one channel per pixel to set.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows run from the top down, three bytes to a pixel. The conditional yields the
            // channel itself, so one assignment sets red above the middle and blue from height / 2
            // on: for 500 rows, 0 to 249 are red and 250 to 499 blue.
            unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            (y < height / 2 ? p[0] : p[2]) = 255;
        }
    }
    FOLVANE_IMAGE_COMPRESSION_s raw = {};
    raw.type = 5;
    // The caller owns the returned handle and gives it back to FOLVANE_DestroyVYImage together
    // with the document it was made in.
    return FOLVANE_CreateVYImage(doc, width, height, 8, 3, 72, 72, 0, 0, nullptr, nullptr, pixels.data(),
                                 static_cast<int32_t>(pixels.size()), static_cast<int32_t>(pixels.size()), &raw,
                                 nullptr);
}

// The placed background's form object on the page, loaded for the look.
folvane::PdfFormObject* Background(folvane::PdfDocument* doc, int index)
{
    // Goes through the engine's own page and returns a pointer into it, so the result can be
    // compared with other objects of the same loaded page. The first object marked as a Background
    // wins; the result is null when the page does not load or holds none.
    folvane::PdfPage* page = doc->LoadPage(index);
    folvane::PdfCompoundTypeManager manager(doc);
    for (int i = 0; page && i < page->GetObjectCount(); ++i) {
        if (manager.IsCompoundObject(page->GetObject(i), "Background", false))
            return page->GetObject(i)->AsForm();
    }
    return nullptr;
}

::testing::AssertionResult MatrixNear(const folvane::PdfMatrix& m, std::vector<float> want)
{
    // Compares a to f in order within 0.01, so want must hold six values. On a mismatch the whole
    // matrix found is printed, since one wrong scale usually moves the offsets too.
    const float got[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
    for (int i = 0; i < 6; ++i) {
        if (std::fabs(got[i] - want[i]) > 0.01f)
            return ::testing::AssertionFailure() << "matrix " << got[0] << " " << got[1] << " " << got[2] << " "
                                                 << got[3] << " " << got[4] << " " << got[5];
    }
    return ::testing::AssertionSuccess();
}

// The limits leave room for the small colour shifts of a renderer. White fails here because its
// green and blue are high, so blank paper is not taken for the background.
bool IsRed(const unsigned char* p)
{
    return p[0] > 200 && p[1] < 60 && p[2] < 60;
}
bool IsBlue(const unsigned char* p)
{
    return p[2] > 200 && p[0] < 60 && p[1] < 60;
}


} // namespace

// Each row of the table gets a fresh document, is placed on its first page, and is checked first
// by the form's matrix and then, for some rows, by pixels of the saved file.
TEST(FolvaneBackgroundApiTest, ColourAndImageLandWhereTheSettingsSay)
{
    // A colour's form is the unit square: its matrix stretches it over the page box.
    struct Case {
        const char* name;
        bool image;
        int rotation;
        // Reaches the settings for colour rows; image rows are built by ImageInfo() and keep 1.
        float relativeScale;
        // Zero leaves the size to the relative scale.
        float scale; // absolute, set through the settings record
        // 0 measures horizValue from the left edge, 1 centres, 2 measures from the right edge.
        int horizAlign;
        float horizValue;
        // 0 measures vertValue down from the top edge, 1 centres.
        int vertAlign;
        float vertValue;
        // With 3 the values are points, so 36 moves by 36. With 10 they are a share of the page:
        // 0.1 of 842 is 84.2, and a 421 high colour hung from the top starts at 842 - 84.2 - 421 =
        // 336.8.
        int unit;
        std::vector<float> matrix;
    };
    // Image rows use a 1000 by 500 image, one form unit to a pixel. Fitted, it is scaled by 595 /
    // 1000 = 0.595 and is 297.5 high, so it starts at (842 - 297.5) / 2 = 272.25. Turned by 90 it
    // is 1000 high and the height limits it: 842 / 1000 = 0.842, 421 wide, spanning x 87 to 508.
    // At absolute scale 2 it is 2000 by 1000, larger than the page, and centring gives the
    // negative offsets (595 - 2000) / 2 = -702.5 and (842 - 1000) / 2 = -79.
    const Case cases[] = {
        {"colour fills the page", false, 0, 1.0f, 0, 1, 0, 1, 0, 3, {595, 0, 0, 842, 0, 0}},
        {"colour at half size, centred", false, 0, 0.5f, 0, 1, 0, 1, 0, 3, {297.5f, 0, 0, 421, 148.75f, 210.5f}},
        {"image fits the width", true, 0, 1.0f, 0, 1, 0, 1, 0, 3, {0.595f, 0, 0, 0.595f, 0, 272.25f}},
        {"image turned 90", true, 90, 1.0f, 0, 1, 0, 1, 0, 3, {0, 0.842f, -0.842f, 0, 508.0f, 0}},
        {"left edge 36 from the left", true, 0, 1.0f, 0, 0, 36, 1, 0, 3, {0.595f, 0, 0, 0.595f, 36, 272.25f}},
        {"right edge 36 from the right", true, 0, 1.0f, 0, 2, 36, 1, 0, 3, {0.595f, 0, 0, 0.595f, -36, 272.25f}},
        {"top a tenth down", false, 0, 0.5f, 0, 1, 0, 0, 0.1f, 10, {297.5f, 0, 0, 421, 148.75f, 336.8f}},
        {"absolute scale 2", true, 0, 1.0f, 2, 1, 0, 1, 0, 3, {2, 0, 0, 2, -702.5f, -79}},
        {"absolute scale ignored for colour", false, 0, 1.0f, 2, 1, 0, 1, 0, 3, {595, 0, 0, 842, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fzdoctest::TempDir dir;
        Doc doc(Open(BlankA4(dir, "a4.pdf")));
        ASSERT_NE(nullptr, doc);
        FOLVANE_BACKGROUND_INFO_s info = c.image ? ImageInfo() : ColourInfo(c.relativeScale);
        info.rotation = c.rotation;
        info.horizAlign = c.horizAlign;
        info.horizValue = c.horizValue;
        info.vertAlign = c.vertAlign;
        info.vertValue = c.vertValue;
        info.unit = c.unit;
        Settings settings(FOLVANE_CreateBackgroundSettings(&info));
        ASSERT_NE(nullptr, settings);
        // The handle is the address of the engine's settings record, so the scale can be written
        // straight into it. This has to happen before the add, which works out the matrix.
        reinterpret_cast<folvane::PdfBackgroundSettingsData*>(settings.get())->scale = c.scale;
        folvane_vy_image image = c.image ? RedOverBlue(doc.get(), 1000, 500) : nullptr;
        const int added = c.image ? FOLVANE_AddBackgroundVYImage(doc.get(), 0, settings.get(), 1, image)
                                  : FOLVANE_AddBackground(doc.get(), 0, settings.get(), 1);
        ASSERT_EQ(1, added);
        folvane::PdfFormObject* placed = Background(Engine(doc), 0);
        ASSERT_NE(nullptr, placed);
        // Index 0 puts the form first in the page's drawing order, so everything else on the page
        // is painted over it.
        EXPECT_EQ(0, Engine(doc)->LoadPage(0)->IndexOfObject(placed));
        EXPECT_TRUE(MatrixNear(placed->GetMatrix(), c.matrix));
        const std::string saved = Saved(doc, dir, "out.pdf");
        // Among the rows this picks the image fitted to the width, the one whose position the
        // pixel checks below are written for.
        if (c.image && c.rotation == 0 && c.scale == 0 && c.horizAlign == 1) {
            // Red on top in both readers; outside the image the page stays white.
            for (int reader = 0; reader < 2; ++reader) {
                SCOPED_TRACE(reader ? "mutool" : "pdftoppm");
                const imagetest::Raster r = reader ? imagetest::MutoolRender(saved, dir.File("m.ppm"))
                                                   : imagetest::PopplerRender(saved, dir.File("p"));
                ASSERT_EQ(595, r.width);
                // The page is rendered at one pixel to a point and the image covers rows 272 to
                // 569 around the middle at 421. A step of 70 either way lands well inside one
                // colour, and row 100 lies above the image.
                EXPECT_TRUE(IsRed(r.At(297, 421 - 70)));
                EXPECT_TRUE(IsBlue(r.At(297, 421 + 70)));
                // Green tells white from both halves, as red and blue pixels have next to none of
                // it.
                EXPECT_GT(r.At(297, 100)[1], 200);
            }
        }
        if (!c.image && c.relativeScale == 1.0f) {
            // Near the corner, so a colour at half size, which starts 148.75 points in, would
            // leave this pixel white. The row with an absolute scale is covered here as well.
            EXPECT_TRUE(IsRed(imagetest::PopplerRender(saved, dir.File("c")).At(20, 20)));
        }
        // Also reached with a null image after a colour row.
        FOLVANE_DestroyVYImage(doc.get(), image);
    }
}

// Two parts: the first checks the covered rectangle in page coordinates, the second what a viewer
// shows once the page's rotation has been applied.
TEST(FolvaneBackgroundApiTest, RotatedAndCroppedPagesShowTheImageUpright)
{
    // A colour background covers the crop box of a rotated, cropped page exactly.
    {
        const std::string source = fzdoctest::CorpusFile("pic-rot90-crop.pdf");
        Doc doc(Open(source));
        FOLVANE_BACKGROUND_INFO_s info = ColourInfo();
        Settings settings(FOLVANE_CreateBackgroundSettings(&info));
        ASSERT_EQ(1, FOLVANE_AddBackground(doc.get(), 0, settings.get(), 1));
        folvane::PdfFormObject* placed = Background(Engine(doc), 0);
        ASSERT_NE(nullptr, placed);
        // The bounds are worked out anew from the form and its matrix before the box is read.
        placed->UpdateBounds(false);
        const folvane::PdfRect covered = placed->GetBBox();
        // The crop box runs from (30, 20) to (420, 300) in unrotated page space. A placement that
        // swapped width and height for the rotation, or used the media box, would miss these
        // edges.
        EXPECT_NEAR(30.0f, covered.x0, 0.05f);
        EXPECT_NEAR(20.0f, covered.y0, 0.05f);
        EXPECT_NEAR(420.0f, covered.x1, 0.05f);
        EXPECT_NEAR(300.0f, covered.y1, 0.05f);
        fzdoctest::TempDir dir;
        Saved(doc, dir, "covered.pdf");
    }
    // Where the content leaves the page blank the image shows, red half up, in both readers.
    for (const char* name : {"makeindex-rot90.pdf"}) {
        SCOPED_TRACE(name);
        fzdoctest::TempDir dir;
        const std::string source = fzdoctest::CorpusFile(name);
        Doc doc(Open(source));
        ASSERT_NE(nullptr, doc);
        // Taken from the source file, to show after the save that putting a form under the content
        // left the page's text as it was.
        const std::string textBefore = fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", source, "-"}).output;
        FOLVANE_BACKGROUND_INFO_s info = ImageInfo();
        Settings settings(FOLVANE_CreateBackgroundSettings(&info));
        folvane_vy_image image = RedOverBlue(doc.get(), 100, 100);
        ASSERT_EQ(1, FOLVANE_AddBackgroundVYImage(doc.get(), 0, settings.get(), 1, image));
        const std::string saved = Saved(doc, dir, "out.pdf");
        EXPECT_EQ(textBefore, fzdoctest::Run({"pdftotext", "-f", "1", "-l", "1", saved, "-"}).output);
        for (int reader = 0; reader < 2; ++reader) {
            SCOPED_TRACE(reader ? "mutool" : "pdftoppm");
            const imagetest::Raster r = reader ? imagetest::MutoolRender(saved, dir.File("m.ppm"), 1, 36)
                                               : imagetest::PopplerRender(saved, dir.File("p"), 1, 36);
            ASSERT_GT(r.width, 0);
            // The square image fills the shorter side, centred: red above the middle, blue below.
            int redTop = 0, blueTop = 0, redBottom = 0, blueBottom = 0;
            // Counts over the whole raster because the page's own content hides parts of the
            // image, so no single pixel can be relied on. An image lying on its side would put
            // about as much red as blue into each half and fail both ratios.
            for (int y = 0; y < r.height; ++y) {
                for (int x = 0; x < r.width; ++x) {
                    const bool top = y < r.height / 2;
                    (top ? redTop : redBottom) += IsRed(r.At(x, y)) ? 1 : 0;
                    (top ? blueTop : blueBottom) += IsBlue(r.At(x, y)) ? 1 : 0;
                }
            }
            // The + 1 keeps the check meaningful when the other colour is absent: with no blue on
            // top, more than 10 red pixels are still needed; with 3 blue ones, more than 40.
            EXPECT_GT(redTop, 10 * (blueTop + 1));
            EXPECT_GT(blueBottom, 10 * (redBottom + 1));
        }
        FOLVANE_DestroyVYImage(doc.get(), image);
    }
}

// The settings handle remembers the form and image it made. The test follows those two object
// numbers through sharing, a delete from one page, a delete that frees them, and a new add.
TEST(FolvaneBackgroundApiTest, OneHandleOneFormAndDeletionsKeepTheDocumentSound)
{
    fzdoctest::TempDir dir;
    Doc doc(Open(BlankA4(dir, "two.pdf", 2)));
    ASSERT_NE(nullptr, doc);
    FOLVANE_BACKGROUND_INFO_s info = ImageInfo();
    Settings settings(FOLVANE_CreateBackgroundSettings(&info));
    folvane_vy_image image = RedOverBlue(doc.get(), 20, 20);
    ASSERT_EQ(1, FOLVANE_AddBackgroundVYImage(doc.get(), 0, settings.get(), 1, image));
    // No image is passed here although the settings ask for one: the handle already has its form
    // from the first page, and the second page places that same form.
    ASSERT_EQ(1, FOLVANE_AddBackground(doc.get(), 1, settings.get(), 1));
    FOLVANE_BACKGROUND_INFO_s out = {};
    ASSERT_EQ(1, FOLVANE_GetBackgroundSettingsInfo(settings.get(), &out));
    // Kept as plain numbers, because the record behind the handle changes once the objects are
    // freed and made again.
    const int form = out.formObjectId.objNum;
    const int imageNumber = out.imageObjectId.objNum;
    ASSERT_GT(form, 0);
    ASSERT_GT(imageNumber, 0);
    folvane::PdfFormObject* first = Background(Engine(doc), 0);
    folvane::PdfFormObject* second = Background(Engine(doc), 1);
    ASSERT_TRUE(first && second);
    // The low 32 bits of the id hold the object number, so the mask drops the rest before the
    // comparison.
    EXPECT_EQ(static_cast<uint64_t>(form), first->GetForm()->GetObjectId() & 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<uint64_t>(form), second->GetForm()->GetObjectId() & 0xFFFFFFFFu);
    Saved(doc, dir, "shared.pdf");

    // Off one page only; the other keeps it.
    ASSERT_EQ(1, FOLVANE_DeleteBackgroundWithSettings(doc.get(), 0, settings.get(), 0));
    // With 0 as the last argument the form and image stay in the document, which the second page
    // still needs.
    EXPECT_EQ(nullptr, Background(Engine(doc), 0));
    EXPECT_NE(nullptr, Background(Engine(doc), 1));
    // Delete 1 frees the form and the image.
    ASSERT_EQ(1, FOLVANE_DeleteBackgroundWithSettings(doc.get(), 1, settings.get(), 1));
    EXPECT_EQ(nullptr, Background(Engine(doc), 1));
    const folvane::FzLibDoc lib = Engine(doc)->GetLibraryDocument();
    // A freed number resolves to null, which is no dictionary, while a live form or image stream
    // does answer as one, as the checks after the new add show.
    EXPECT_FALSE(folvane::FzObject::LoadObject(lib, form, 0).IsDict());
    EXPECT_FALSE(folvane::FzObject::LoadObject(lib, imageNumber, 0).IsDict());
    Saved(doc, dir, "deleted.pdf");
    // The same handle makes a new form and image; the freed numbers are not placed.
    ASSERT_EQ(1, FOLVANE_AddBackgroundVYImage(doc.get(), 0, settings.get(), 1, image));
    ASSERT_EQ(1, FOLVANE_GetBackgroundSettingsInfo(settings.get(), &out));
    // Had the handle held on to the freed numbers, the page would now refer to objects that
    // resolve to null.
    EXPECT_TRUE(folvane::FzObject::LoadObject(lib, out.formObjectId.objNum, 0).IsDict());
    EXPECT_TRUE(folvane::FzObject::LoadObject(lib, out.imageObjectId.objNum, 0).IsDict());
    Saved(doc, dir, "again.pdf");
    FOLVANE_DestroyVYImage(doc.get(), image);
}

// A source that cannot be read has to fail before the page is touched, so each path is tried on a
// newly opened document and the object count is compared. The rest covers a file that does load,
// the path getter and the argument checks.
TEST(FolvaneBackgroundApiTest, UnreadableImageSourcesFailAndLeaveThePage)
{
    fzdoctest::TempDir dir;
    const std::string pdf = BlankA4(dir, "a4.pdf");
    const std::string text = dir.File("notes.txt");
    fzdoctest::WriteFile(text, "not an image at all, just words");
    const std::string png = fzdoctest::ReadFile(std::string(TAVRIN_TEST_IMAGES) + "/corpus-figure.png");
    const std::string truncated = dir.File("cut.png");
    // The first third still begins like a PNG, so a look at the name or the leading bytes accepts
    // it; the failure comes when the pixels are decoded.
    fzdoctest::WriteFile(truncated, png.substr(0, png.size() / 3));
    const std::string fifo = dir.File("pipe.png");
    // Nothing writes to this pipe. An ordinary blocking open for reading would wait for a writer,
    // so a loader that does not rule out such files would hang the test instead of failing it.
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const std::string good = dir.File("good.png");
    fzdoctest::WriteFile(good, png);
    for (const std::string& path : {text, truncated, fifo, dir.File(""), dir.File("missing.png")}) {
        SCOPED_TRACE(path);
        Doc doc(Open(pdf));
        const int before = Engine(doc)->LoadPage(0)->GetObjectCount();
        FOLVANE_BACKGROUND_INFO_s info = ImageInfo();
        Settings settings(FOLVANE_CreateBackgroundSettings(&info));
        // Setting the path succeeds for unreadable files too; the source is judged by the add that
        // follows.
        ASSERT_EQ(1, FOLVANE_SetBackgroundSettingsFilePath(settings.get(), path.c_str(), 1));
        EXPECT_EQ(0, FOLVANE_AddBackground(doc.get(), 0, settings.get(), 1));
        EXPECT_EQ(before, Engine(doc)->LoadPage(0)->GetObjectCount());
        EXPECT_EQ(nullptr, Background(Engine(doc), 0));
    }
    // A readable file works, and clears imageChanged.
    Doc doc(Open(pdf));
    FOLVANE_BACKGROUND_INFO_s info = ImageInfo();
    Settings settings(FOLVANE_CreateBackgroundSettings(&info));
    ASSERT_EQ(1, FOLVANE_SetBackgroundSettingsFilePath(settings.get(), good.c_str(), 1));
    ASSERT_EQ(1, FOLVANE_AddBackground(doc.get(), 0, settings.get(), 1));
    FOLVANE_BACKGROUND_INFO_s out = {};
    FOLVANE_GetBackgroundSettingsInfo(settings.get(), &out);
    EXPECT_EQ(0, out.imageChanged);
    EXPECT_NE(nullptr, Background(Engine(doc), 0));

    // The path getter is size-first; flag 2 clears imageChanged.
    char buffer[512] = {};
    // The length returned leaves out the terminator: it equals the size of the path string.
    const uint64_t length = FOLVANE_GetBackgroundSettingsFilePath(settings.get(), nullptr, 0);
    EXPECT_EQ(good.size(), length);
    // One byte less than the path needs: the full length still comes back, but nothing of the path
    // is written, so the buffer keeps its leading zero. A caller tells a short buffer by comparing
    // the result with the size it passed.
    EXPECT_EQ(length, FOLVANE_GetBackgroundSettingsFilePath(settings.get(), buffer, static_cast<uint32_t>(length - 1)));
    EXPECT_EQ('\0', buffer[0]);
    EXPECT_EQ(length, FOLVANE_GetBackgroundSettingsFilePath(settings.get(), buffer, sizeof buffer));
    EXPECT_EQ(good, std::string(buffer, length));
    ASSERT_EQ(1, FOLVANE_SetBackgroundSettingsFilePath(settings.get(), good.c_str(), 2));
    FOLVANE_GetBackgroundSettingsInfo(settings.get(), &out);
    EXPECT_EQ(0, out.imageChanged);
    // An update with a record that placed nothing yet makes it the page's background; a null
    // record, null arguments.
    FOLVANE_BACKGROUND_INFO_s fresh = ColourInfo();
    Settings unused(FOLVANE_CreateBackgroundSettings(&fresh));
    // The page already carries the image background placed from the good file, under other
    // settings.
    EXPECT_EQ(1, FOLVANE_UpdateBackground(doc.get(), 0, unused.get()));
    EXPECT_EQ(nullptr, FOLVANE_CreateBackgroundSettings(nullptr));
    EXPECT_EQ(0, FOLVANE_AddBackground(nullptr, 0, unused.get(), 1));
    EXPECT_EQ(0, FOLVANE_AddBackground(doc.get(), 0, nullptr, 1));
    // The document has a single page, so index 7 is out of range.
    EXPECT_EQ(0, FOLVANE_AddBackground(doc.get(), 7, unused.get(), 1));
    EXPECT_EQ(0, FOLVANE_SetBackgroundSettingsFilePath(unused.get(), nullptr, 1));
    // A null output with valid settings is accepted and gives 1; null settings give 0.
    EXPECT_EQ(1, FOLVANE_GetBackgroundSettingsInfo(unused.get(), nullptr));
    EXPECT_EQ(0, FOLVANE_GetBackgroundSettingsInfo(nullptr, &out));
    EXPECT_EQ(nullptr, FOLVANE_LoadFirstBackgroundSettings(nullptr));
}

// One settings handle goes through add, update, delete with backup, restore and add again on each
// page in turn. The reopened file then has to give back the values as they stood after the update.
TEST(FolvaneBackgroundApiTest, EveryPageOfATexFileGetsUpdatesLosesAndRegainsItAcrossSave)
{
    fzdoctest::TempDir dir;
    const std::string source = fzdoctest::CorpusFile("dvipdfmx.pdf");
    Doc doc(Open(source));
    ASSERT_NE(nullptr, doc);
    // The backup check below needs at least two pages, since on a single page index 0 would also
    // be the last one deleted.
    const int pages = Engine(doc)->GetPageCount();
    ASSERT_GT(pages, 0);
    const std::string before = Saved(doc, dir, "before.pdf");
    FOLVANE_BACKGROUND_INFO_s info = ColourInfo(0.5f);
    info.green = 1.0f;
    info.opacity = 0.25f;
    info.rotation = 30;
    info.pageStart = 1;
    info.pageEnd = pages;
    info.evenPages = 0;
    Settings settings(FOLVANE_CreateBackgroundSettings(&info));
    // Taken before the adds and compared after them. Looking at the pages through Background() in
    // between would load them and spoil the count.
    const size_t loaded = Engine(doc)->GetLoadedPageCount();
    for (int i = 0; i < pages; ++i)
        ASSERT_EQ(1, FOLVANE_AddBackground(doc.get(), i, settings.get(), 1)) << i;
    // Temporary pages never enter the page map.
    EXPECT_EQ(loaded, Engine(doc)->GetLoadedPageCount());
    Saved(doc, dir, "added.pdf");
    // Changes the record without any call, so the update has to read the current values again. Red
    // and green were 1 already, which is why the read-back expects all three at 1.
    reinterpret_cast<folvane::PdfBackgroundSettingsData*>(settings.get())->blue = 1.0f;
    for (int i = 0; i < pages; ++i)
        ASSERT_EQ(1, FOLVANE_UpdateBackground(doc.get(), i, settings.get())) << i;
    Saved(doc, dir, "updated.pdf");
    // The last argument 1 asks for a backup. There is one slot, and each delete replaces what the
    // previous one stored.
    for (int i = 0; i < pages; ++i)
        ASSERT_EQ(1, FOLVANE_DeleteBackground(doc.get(), i, 1)) << i;
    // Only the last page's backup is kept.
    EXPECT_EQ(0, FOLVANE_RestoreBackupBackground(doc.get(), 0));
    ASSERT_EQ(1, FOLVANE_RestoreBackupBackground(doc.get(), pages - 1));
    Saved(doc, dir, "restored.pdf");
    // Leaves out the last page, which has its background back from the backup.
    for (int i = 0; i < pages - 1; ++i)
        ASSERT_EQ(1, FOLVANE_AddBackground(doc.get(), i, settings.get(), 1)) << i;
    const std::string saved = Saved(doc, dir, "regained.pdf");

    // Reopened: the same settings, removable, and a fresh add works.
    Doc reopened(Open(saved));
    // Reading the settings may have to look through pages, but has to do so without adding them to
    // the loaded ones.
    const size_t loadedBefore = Engine(reopened)->GetLoadedPageCount();
    Settings read(FOLVANE_LoadFirstBackgroundSettings(reopened.get()));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(loadedBefore, Engine(reopened)->GetLoadedPageCount());
    FOLVANE_BACKGROUND_INFO_s back = {};
    ASSERT_EQ(1, FOLVANE_GetBackgroundSettingsInfo(read.get(), &back));
    EXPECT_EQ(0, back.sourceType);
    // Exact comparison holds for these settings because 1, 0.5 and 0.25 are written and read as
    // decimals without loss.
    EXPECT_EQ(1.0f, back.red);
    EXPECT_EQ(1.0f, back.green);
    EXPECT_EQ(1.0f, back.blue);
    EXPECT_EQ(30, back.rotation);
    EXPECT_EQ(0.25f, back.opacity);
    EXPECT_EQ(0.5f, back.relativeScale);
    EXPECT_EQ(1, back.pageStart);
    EXPECT_EQ(pages, back.pageEnd);
    EXPECT_EQ(0, back.evenPages);
    EXPECT_EQ(1, back.oddPages);
    // Settings read from a file have no form of their own yet; the next add with this handle makes
    // one.
    EXPECT_EQ(0, back.formObjectId.objNum);
    EXPECT_GT(back.lastModified.year, 2000);
    for (int i = 0; i < pages; ++i)
        ASSERT_EQ(1, FOLVANE_DeleteBackground(reopened.get(), i, 0)) << i;
    const std::string cleared = Saved(reopened, dir, "cleared.pdf");
    // With the backgrounds deleted again, the render has to match the one made before the first
    // add with no differing pixel.
    EXPECT_EQ(0.0, imagetest::DifferingShare(imagetest::PopplerRender(before, dir.File("b")),
                                             imagetest::PopplerRender(cleared, dir.File("c")), 0));
    // The handle outlives the deletes and can place its background again.
    ASSERT_EQ(1, FOLVANE_AddBackground(reopened.get(), 0, read.get(), 1));
    Saved(reopened, dir, "fresh.pdf");
}

TEST(FolvaneBackgroundApiTest, ImageHandleFromSettingsReadBackAndUnreadableContent)
{
    fzdoctest::TempDir dir;
    Doc doc(Open(BlankA4(dir, "a4.pdf", 2)));
    FOLVANE_BACKGROUND_INFO_s info = ImageInfo();
    Settings settings(FOLVANE_CreateBackgroundSettings(&info));
    folvane_vy_image image = RedOverBlue(doc.get(), 10, 10);
    // Goes on the second page, so the search for the first settings after reopening has to get
    // past a page without a background.
    ASSERT_EQ(1, FOLVANE_AddBackgroundVYImage(doc.get(), 1, settings.get(), 1, image));
    const std::string saved = Saved(doc, dir, "image.pdf");
    Doc reopened(Open(saved));
    Settings read(FOLVANE_LoadFirstBackgroundSettings(reopened.get()));
    ASSERT_NE(nullptr, read);
    FOLVANE_BACKGROUND_INFO_s back = {};
    FOLVANE_GetBackgroundSettingsInfo(read.get(), &back);
    EXPECT_EQ(1, back.sourceType);
    EXPECT_EQ(0, back.formObjectId.objNum);
    EXPECT_GT(back.imageObjectId.objNum, 0);
    // Both numbers name the image already in the file, so placing these settings again needs no
    // source file.
    EXPECT_EQ(back.imageObjectId.objNum, back.documentImageObjectId.objNum);
    char name[64] = {};
    // Settings read back from an image background answer with this fixed text in place of a path.
    const uint64_t length = FOLVANE_GetBackgroundSettingsFilePath(read.get(), name, sizeof name);
    EXPECT_EQ("CurrentImage", std::string(name, length));
    // The read settings place the document's image again; a delete never frees it.
    ASSERT_EQ(1, FOLVANE_AddBackground(reopened.get(), 0, read.get(), 1));
    ASSERT_EQ(1, FOLVANE_DeleteBackgroundWithSettings(reopened.get(), 0, read.get(), 1));
    // The delete above passed 1, which frees an image that the settings made themselves. This one
    // came with the file and the second page still shows it, so it has to survive.
    EXPECT_TRUE(
        folvane::FzObject::LoadObject(Engine(reopened)->GetLibraryDocument(), back.documentImageObjectId.objNum, 0)
            .IsDict());
    Saved(reopened, dir, "kept.pdf");
    // A handle of another document gives 0.
    EXPECT_EQ(0, FOLVANE_AddBackgroundVYImage(reopened.get(), 0, read.get(), 1, image));
    // Destroyed with the document that made it, not with the reopened one it was tried on.
    FOLVANE_DestroyVYImage(doc.get(), image);

    // Content the engine refuses: 0, and the file's bytes stay.
    const std::string refused = fzdoctest::CorpusFile("numbers-out-of-range.pdf");
    // The file opens normally; the refusal comes when the page's content is read for the add.
    Doc bad(Open(refused));
    ASSERT_NE(nullptr, bad);
    FOLVANE_BACKGROUND_INFO_s colour = ColourInfo();
    Settings other(FOLVANE_CreateBackgroundSettings(&colour));
    EXPECT_EQ(0, FOLVANE_AddBackground(bad.get(), 0, other.get(), 1));
    const std::string out = dir.File("refused.pdf");
    ASSERT_EQ(0, FOLVANE_SaveDoc(bad.get(), out.c_str()));
    // The qdf form is uncompressed and laid out line by line, with no object streams, so an object
    // added to the saved file would change the line count.
    const std::string a = fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", refused, "-"}).output;
    const std::string b = fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", out, "-"}).output;
    EXPECT_EQ(std::string::npos, b.find("VYX0"));
    EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), std::count(b.begin(), b.end(), '\n'));
}

// The undo history holds a step for the second page while backgrounds change on the first, which
// shows for each group of functions whether that step survives.
TEST(FolvaneBackgroundApiTest, ImageHandleFunctionsKeepOtherPagesStepsAndFileFunctionsClearThem)
{
    fzdoctest::TempDir dir;
    Doc doc(Open(BlankA4(dir, "a4.pdf", 2)));
    folvane_vy_image image = RedOverBlue(doc.get(), 8, 8);
    // An undoable move of an image on the second page.
    FOLVANE_POINT_s at = {100, 100};
    int32_t id = 0;
    FOLVANE_OBJECT_ID_s objectId = {};
    ASSERT_EQ(1, FOLVANE_AddImageVYImage(doc.get(), 1, image, &at, &id, &objectId, 1.0f));
    // Drops the step of the add itself, so that the move below is the one thing left to undo.
    FOLVANE_ClearUndo(doc.get());
    const uint32_t uid = static_cast<uint32_t>(id);
    FOLVANE_DEVICE_RECT_F_s before = {};
    ASSERT_EQ(1, FOLVANE_GetImageRect(doc.get(), 1, &uid, &before));
    FOLVANE_DEVICE_RECT_F_s moved = before;
    // Both edges shift by the same 50, so the image moves and keeps its width.
    moved.x0 += 50;
    moved.x1 += 50;
    ASSERT_EQ(1, FOLVANE_SetImageRect(doc.get(), 1, &uid, &moved));
    ASSERT_EQ(1, FOLVANE_CanUndo(doc.get()));
    // A background on the loaded first page through the image handle keeps that step.
    Engine(doc)->LoadPage(0);
    FOLVANE_BACKGROUND_INFO_s info = ImageInfo();
    Settings settings(FOLVANE_CreateBackgroundSettings(&info));
    ASSERT_EQ(1, FOLVANE_AddBackgroundVYImage(doc.get(), 0, settings.get(), 1, image));
    ASSERT_EQ(1, FOLVANE_UpdateBackgroundVYImage(doc.get(), 0, settings.get(), image));
    EXPECT_EQ(1, FOLVANE_CanUndo(doc.get()));
    // The step that was kept must also still work: undoing it has to bring the image on the second
    // page back to its old left edge.
    folvane_undo_info undone = FOLVANE_Undo(doc.get());
    FOLVANE_DestroyUndoInfo(undone);
    FOLVANE_DEVICE_RECT_F_s back = {};
    ASSERT_EQ(1, FOLVANE_GetImageRect(doc.get(), 1, &uid, &back));
    EXPECT_NEAR(before.x0, back.x0, 0.01f);
    // Failures keep the history; a success of a file function clears it.
    ASSERT_EQ(1, FOLVANE_SetImageRect(doc.get(), 1, &uid, &moved));
    // Fails because no delete has stored a backup yet; the next call fails because the second page
    // has no background.
    EXPECT_EQ(0, FOLVANE_RestoreBackupBackground(doc.get(), 0));
    EXPECT_EQ(0, FOLVANE_DeleteBackground(doc.get(), 1, 0));
    EXPECT_EQ(1, FOLVANE_CanUndo(doc.get()));
    ASSERT_EQ(1, FOLVANE_DeleteBackground(doc.get(), 0, 1));
    EXPECT_EQ(0, FOLVANE_CanUndo(doc.get()));
    // Works now because the delete just before it stored the first page's background.
    ASSERT_EQ(1, FOLVANE_RestoreBackupBackground(doc.get(), 0));
    EXPECT_NE(nullptr, Background(Engine(doc), 0));
    Saved(doc, dir, "kept.pdf");
    FOLVANE_DestroyVYImage(doc.get(), image);
}
