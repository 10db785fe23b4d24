// The header/footer manager on one page: a slot that cannot be built fails the whole add and
// leaves the page, the document and the slot ids as they were; slot ids that name no header
// form are not trusted; a restore inserts nothing the page no longer names; the placement of
// each slot on upright and turned pages.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"
#include "OnePageDocument.h"
#include "content/PdfForm.h"
#include "content/PdfFormObject.h"
#include "decoration/PdfHeaderFooterManager.h"
#include "document/PdfDocument.h"
#include "fz/FzGeometryMath.h"
#include "fz/FzObject.h"
#include "page/PdfPage.h"
#include "resources/PdfFontService.h"

using folvane::FzObject;
using folvane::PdfHeaderFooterManager;
using folvane::PdfHeaderFooterSettingsData;

namespace {

const char* const kContent = "0 0 1 rg 10 10 50 50 re f";

PdfHeaderFooterSettingsData Settings(const std::vector<std::pair<int, std::string>>& slots)
{
    PdfHeaderFooterSettingsData settings;
    settings.font.name = "Helvetica";
    settings.font.size = 12;
    settings.marginLeft = settings.marginRight = settings.marginTop = settings.marginBottom = 36;
    settings.locale = "en-US";
    for (const auto& slot : slots)
        settings.slotTexts[slot.first] = slot.second;
    return settings;
}

folvane::PdfDecorationGeometry Upright(float width, float height)
{
    folvane::PdfDecorationGeometry geometry;
    geometry.width = width;
    geometry.height = height;
    return geometry;
}

int HeaderCount(PdfHeaderFooterManager& manager, folvane::PdfPage* page)
{
    int count = 0;
    for (int i = 0; i < page->GetObjectCount(); ++i)
        count += manager.IsCompoundObject(page->GetObject(i), PdfHeaderFooterManager::kTypeName, false) ? 1 : 0;
    return count;
}

// Slot texts are drawn in faces of the machine, which the font service finds once started.
class PdfHeaderFooterManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { folvane::PdfFontService::Instance().Initialize({}); }
};

} // namespace

TEST_F(PdfHeaderFooterManagerTest, ASlotThatCannotBeBuiltFailsTheAddAndLeavesNothing)
{
    pagetest::OnePageDocument doc("fail.pdf", "/MediaBox [0 0 300 300]", kContent);
    PdfHeaderFooterManager manager(doc.Doc(), doc.Doc()->GetLibraryDocument());
    const folvane::PdfDecorationGeometry geometry = Upright(300, 300);
    const PdfHeaderFooterManager::PageNumbering numbering{0, 1};
    PdfHeaderFooterSettingsData old = Settings({{0, "Old header"}});
    ASSERT_TRUE(manager.AddHeaderFooter(doc.Page(), geometry, numbering, old, false));
    const uint64_t oldId = old.slotXObjectIds[0];
    const int objects = doc.Page()->GetObjectCount();
    const std::string before = doc.File("before.pdf");
    ASSERT_TRUE(doc.Save(before));

    struct Case {
        const char* name;
        bool replace;
    };
    for (const Case& c : {Case{"added beside", false}, Case{"replacing", true}}) {
        SCOPED_TRACE(c.name);
        // Three good slots around one whose text lays out to no line: nothing of the add stays.
        PdfHeaderFooterSettingsData failing =
            Settings({{1, "Fine"}, {2, "Page <<page_index>>"}, {3, "\xff\xfe"}, {5, "Also fine"}});
        EXPECT_FALSE(manager.AddHeaderFooter(doc.Page(), geometry, numbering, failing, c.replace));
        for (uint64_t id : failing.slotXObjectIds)
            EXPECT_EQ(0u, id);
        ASSERT_EQ(objects, doc.Page()->GetObjectCount());
        EXPECT_EQ(1, HeaderCount(manager, doc.Page()));
        EXPECT_EQ(oldId, doc.Page()->GetObject(objects - 1)->AsForm()->GetForm()->GetObjectId());
    }
    const std::string after = doc.File("after.pdf");
    ASSERT_TRUE(doc.Save(after));
    EXPECT_TRUE(fzdoctest::QpdfChecks(after));
    const std::string qdf = fzdoctest::Run({"qpdf", "--qdf", "--object-streams=disable", after, "-"}).output;
    EXPECT_EQ(std::string::npos, qdf.find("/VYX1"));
    EXPECT_EQ(std::string::npos, qdf.find("Also fine"));
    EXPECT_EQ(fzdoctest::QpdfPageObjects(before), fzdoctest::QpdfPageObjects(after));
    int forms = 0;
    for (size_t at = qdf.find("/Private /Header"); at != std::string::npos; at = qdf.find("/Private /Header", at + 1))
        ++forms;
    EXPECT_EQ(1, forms);
}

TEST_F(PdfHeaderFooterManagerTest, SlotIdsNamingNoHeaderFormGetANewForm)
{
    // Object 5 is an image, object 6 a form XObject of another kind.
    pagetest::OnePageDocument doc(
        "ids.pdf", "/MediaBox [0 0 300 300]", kContent, "<< >>",
        {"<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 1 "
         ">>\nstream\n\x80\nendstream",
         "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /PieceInfo << /ADBE_CompoundType << /Private /Watermark >> "
         ">> /Length 0 >>\nstream\n\nendstream"});
    PdfHeaderFooterManager manager(doc.Doc(), doc.Doc()->GetLibraryDocument());
    for (uint64_t stale : {uint64_t(5), uint64_t(6), uint64_t(999), uint64_t(4) | (uint64_t(7) << 32)}) {
        SCOPED_TRACE(stale);
        PdfHeaderFooterSettingsData settings = Settings({{0, "Head"}});
        settings.slotXObjectIds[0] = stale;
        ASSERT_TRUE(manager.AddHeaderFooter(doc.Page(), Upright(300, 300), {0, 1}, settings, true));
        EXPECT_NE(stale & 0xFFFFFFFFu, settings.slotXObjectIds[0] & 0xFFFFFFFFu);
        EXPECT_GT(settings.slotXObjectIds[0] & 0xFFFFFFFFu, 6u);
    }
    const FzObject image = FzObject::LoadObject(doc.Doc()->GetLibraryDocument(), 5, 0);
    EXPECT_EQ("Image", image.DictGet("Subtype").ToName());
    const FzObject other = FzObject::LoadObject(doc.Doc()->GetLibraryDocument(), 6, 0);
    EXPECT_EQ("Watermark", other.DictGet("PieceInfo").DictGet("ADBE_CompoundType").DictGet("Private").ToName());
    EXPECT_EQ(1, HeaderCount(manager, doc.Page()));
}

TEST_F(PdfHeaderFooterManagerTest, ARestoreInsertsNothingThePageNoLongerNames)
{
    pagetest::OnePageDocument doc("restore.pdf", "/MediaBox [0 0 300 300]", kContent);
    PdfHeaderFooterManager manager(doc.Doc(), doc.Doc()->GetLibraryDocument());
    PdfHeaderFooterSettingsData settings = Settings({{0, "Head"}, {4, "Foot <<page_index>>"}});
    ASSERT_TRUE(manager.AddHeaderFooter(doc.Page(), Upright(300, 300), {0, 1}, settings, false));
    ASSERT_TRUE(manager.DeleteHeaderFooter(doc.Page(), true, true));
    EXPECT_EQ(0, HeaderCount(manager, doc.Page()));
    // The footer's name leaves the page's resources (as a removal elsewhere would do).
    doc.Page()->RemoveXObjectResource("VYX1");
    ASSERT_TRUE(manager.RestoreBackupHeaderFooter(doc.Page()));
    ASSERT_EQ(1, HeaderCount(manager, doc.Page()));
    const std::string saved = doc.File("restored.pdf");
    ASSERT_TRUE(doc.Save(saved));
    EXPECT_TRUE(fzdoctest::QpdfChecks(saved));
    const std::string text = fzdoctest::Run({"pdftotext", saved, "-"}).output;
    EXPECT_NE(std::string::npos, text.find("Head"));
    EXPECT_EQ(std::string::npos, text.find("Foot"));
    EXPECT_FALSE(manager.RestoreBackupHeaderFooter(doc.Page()));
}

TEST_F(PdfHeaderFooterManagerTest, SlotAnchorsOnUprightAndTurnedPages)
{
    // A 100 x 20 box (0, -19)-(100, 1) on a 600 x 800 displayed page, margins left 10, bottom
    // 20, right 30, top 40; where its lower-left corner lands, in device space of the displayed
    // page (y down), for each slot.
    const folvane::PdfRect box{0.0f, -19.0f, 100.0f, 1.0f};
    struct Case {
        int slot;
        float x, y;
    };
    const std::vector<Case> cases = {{0, 10, 40},         {1, 250, 40},        {2, 600 - 30 - 100, 40},
                                     {3, 10, 800 - 20 + 20}, {4, 250, 800 - 20 + 20}, {5, 470, 800}};
    PdfHeaderFooterSettingsData settings = Settings({});
    settings.marginLeft = 10;
    settings.marginBottom = 20;
    settings.marginRight = 30;
    settings.marginTop = 40;
    for (int rotate : {0, 90, 180, 270}) {
        folvane::PdfDecorationGeometry geometry = Upright(600, 800);
        geometry.rotate = rotate;
        // A made-up device map: any map must be the one the corner goes through.
        geometry.deviceToPdf = [](const folvane::PdfPoint& p) { return folvane::PdfPoint{p.x + 1000, -p.y}; };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(rotate) + " slot " + std::to_string(c.slot));
            const folvane::PdfMatrix m = PdfHeaderFooterManager::ComputePlacementMatrix(geometry, settings, c.slot, box);
            const folvane::PdfPoint corner = folvane::FzGeometryMath::TransformPoint({box.x0, box.y0}, m);
            EXPECT_NEAR(c.x + 1000, corner.x, 0.01f);
            EXPECT_NEAR(-c.y, corner.y, 0.01f);
            // Turned with the page, not scaled.
            const folvane::PdfMatrix r = folvane::FzGeometryMath::Rotation(static_cast<float>(rotate));
            EXPECT_NEAR(r.a, m.a, 1e-5f);
            EXPECT_NEAR(r.b, m.b, 1e-5f);
        }
    }
}
