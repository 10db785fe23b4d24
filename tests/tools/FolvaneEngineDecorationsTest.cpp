// The decoration family on the real engine: settings read back in their holders, a watermark
// added, removed, restored and placed on a range through the facade.

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "FacadeTestSupport.h"
#include "FolvaneEngine.h"
#include "FolvaneGlobal.h"
#include "FolvaneWatermarkSettingsApi.h"

using namespace facadetest;

namespace {

FOLVANE_WATERMARK_INFO_s TextWatermark()
{
    FOLVANE_WATERMARK_INFO_s info = {};
    std::strncpy(info.textStyle.fontName, "DejaVu Sans", sizeof info.textStyle.fontName - 1);
    info.textStyle.fontSize = 24;
    info.red = 1.0f;
    info.opacity = 1.0f;
    info.lines = 1;
    info.onTop = 1;
    info.vertAlign = 1;
    info.horizAlign = 1;
    info.unit = 3;
    info.pageStart = -1;
    info.pageEnd = -1;
    info.evenPages = 1;
    info.oddPages = 1;
    return info;
}

} // namespace

TEST(FolvaneEngineDecorations, NoDecorationGivesEmptyHolders)
{
    TempDir dir;
    const std::string path = dir.File("plain.pdf");
    ASSERT_TRUE(WriteFile(path, TwoPagePdf()));
    FolvaneEngine engine(true);
    ASSERT_EQ(engine.LoadFile(path.c_str(), ""), 0);
    EXPECT_FALSE(engine.LoadFirstWatermarkSettings());
    EXPECT_FALSE(engine.LoadFirstBackgroundSettings());
    EXPECT_FALSE(engine.LoadFirstHeaderFooterSettings());
    EXPECT_FALSE(engine.HasWatermark(0));
    EXPECT_FALSE(engine.DeleteWatermark(0, true));
    EXPECT_FALSE(engine.RestoreBackupWatermark(0));
}

// The settings read back are the caller's, released once by whichever holder ends up with them
// (a second release shows under ASan).
TEST(FolvaneEngineDecorations, WatermarkRoundTripThroughTheFacade)
{
    // Watermark text is drawn in faces of the machine, which the started engine finds.
    FOLVANE_Init(nullptr);
    TempDir dir;
    const std::string path = dir.File("marked.pdf");
    ASSERT_TRUE(WriteFile(path, TwoPagePdf()));
    FolvaneEngine engine(true);
    ASSERT_EQ(engine.LoadFile(path.c_str(), ""), 0);

    const FOLVANE_WATERMARK_INFO_s info = TextWatermark();
    WatermarkSettingsHolder settings(FOLVANE_CreateWatermarkSettings(&info));
    ASSERT_TRUE(settings);
    ASSERT_EQ(FOLVANE_SetWatermarkSettingsText(settings.Get(), "DRAFT"), 1);
    ASSERT_TRUE(engine.AddWatermark(0, settings.Get(), false));
    EXPECT_TRUE(engine.HasWatermark(0));
    EXPECT_FALSE(engine.HasWatermark(1));

    {
        WatermarkSettingsHolder first = engine.LoadFirstWatermarkSettings();
        ASSERT_TRUE(first);
        WatermarkSettingsHolder moved(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_TRUE(moved);
        char text[16] = {};
        EXPECT_EQ(FOLVANE_GetWatermarkSettingsText(moved.Get(), text, sizeof text), 5u);
        EXPECT_STREQ(text, "DRAFT");
    }

    // Removed with a backup, then brought back.
    EXPECT_TRUE(engine.DeleteWatermark(0, true));
    EXPECT_FALSE(engine.HasWatermark(0));
    EXPECT_TRUE(engine.RestoreBackupWatermark(0));
    EXPECT_TRUE(engine.HasWatermark(0));

    // Any nonzero replace counts: page 0 keeps one watermark, page 1 gets its first.
    FOLVANE_PAGE_RANGE_s all = {};
    all.all = 1;
    EXPECT_TRUE(engine.AddWatermarkInRange(&all, settings.Get(), 7));
    EXPECT_TRUE(engine.HasWatermark(1));
    EXPECT_TRUE(engine.DeleteAllWatermarks(0));
    EXPECT_FALSE(engine.HasWatermark(0));
    EXPECT_TRUE(engine.HasWatermark(1));
}
