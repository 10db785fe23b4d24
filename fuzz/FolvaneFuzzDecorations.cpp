// Fuzz target of decorations (headers and footers, watermarks, backgrounds) and their settings
// XML. An input that starts with '<' is settings XML: read as each kind's settings and written
// again. Any other input is opened as a document: the settings its decorations carry are read
// back through the interface (records, texts, a thumbnail), and decorations made from values
// the input's last bytes give are added, updated, deleted and restored on its first pages.
// Nothing is saved.

#include "FuzzSteps.h"
#include "decoration/PdfBackgroundSettings.h"
#include "decoration/PdfHeaderFooterSettings.h"
#include "decoration/PdfWatermarkSettings.h"

using namespace fuzzsteps;

namespace {

// Each step lays out text in a face of the machine and rebuilds the pages it decorates.
constexpr int kDecorationSteps = 2;

// Tries the same text as each of the three kinds, since nothing here tells which kind it is.
// Writing follows only a successful read, so it works on settings that came from the input; the
// XML written is dropped.
void SettingsXml(const uint8_t* data, size_t size)
{
    // The input has no terminating zero, so the length is passed; zero bytes inside it stay part
    // of the text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    folvane::PdfWatermarkSettings watermark;
    if (watermark.ReadXml(text))
        watermark.WriteXml();
    folvane::PdfHeaderFooterSettings headerFooter;
    if (headerFooter.ReadXml(text))
        headerFooter.WriteXml();
    folvane::PdfBackgroundSettings background;
    if (background.ReadXml(text))
        background.WriteXml();
}

// Fills the text style shared by watermarks and headers and footers. Each value drawn moves the
// selector on, so adding, removing or reordering a draw changes what existing inputs do from there
// on.
void FontOf(FOLVANE_TEXT_STYLE_s& style, Selector& selector)
{
    static const char* const kFonts[] = {"DejaVu Sans", "Helvetica", "DejaVu Serif Bold", "NoSuchFont"};
    // The divisor is the number of names in `kFonts` and must change with it. `snprintf` cuts a
    // name that is too long and still terminates it.
    std::snprintf(style.fontName, sizeof style.fontName, "%s", kFonts[selector.Next() % 4]);
    // The range takes in zero and negative sizes as well as very large ones.
    style.fontSize = selector.Between(-20, 400);
    style.bold = static_cast<int32_t>(selector.Next() % 2);
}

// Makes watermark settings from drawn values, several of them from ranges wider than is
// meaningful, such as an opacity below 0 or above 1. The caller must destroy the handle.
folvane_watermark_settings Watermark(Selector& selector)
{
    // The braces zero the fields that are not set below, so a run depends on the input alone and
    // can be repeated.
    FOLVANE_WATERMARK_INFO_s info{};
    FontOf(info.textStyle, selector);
    info.red = selector.Between(-1, 2);
    info.rotation = selector.Between(-720, 720);
    info.opacity = selector.Between(-0.5f, 1.5f);
    info.relativeScale = selector.Between(-1, 4);
    info.lines = static_cast<int32_t>(selector.Next() % 5);
    info.onTop = static_cast<int32_t>(selector.Next() % 2);
    info.vertAlign = static_cast<int32_t>(selector.Next() % 4);
    info.horizAlign = static_cast<int32_t>(selector.Next() % 4);
    info.vertValue = selector.Between(-1000, 1000);
    info.horizValue = selector.Between(-1000, 1000);
    info.unit = static_cast<int32_t>(selector.Next() % 4);
    info.pageStart = -1;
    info.pageEnd = -1;
    folvane_watermark_settings settings = FOLVANE_CreateWatermarkSettings(&info);
    // Either a text of two lines or an empty one.
    FOLVANE_SetWatermarkSettingsText(settings, selector.Next() % 2 ? "DRAFT\nfuzz" : "");
    return settings;
}

folvane_header_footer_settings HeaderFooter(Selector& selector)
{
    FOLVANE_HEADER_FOOTER_INFO_s info{};
    FontOf(info.textStyle, selector);
    for (float& margin : info.margins)
        margin = selector.Between(-100, 500);
    // The shift makes negative offsets possible: a drawn 0 gives -128, and 200 gives 72.
    info.pageNumberOffset = static_cast<int32_t>(selector.Next()) - 128;
    info.pageStart = -1;
    info.pageEnd = -1;
    info.numberFormat = static_cast<int32_t>(selector.Next() % 6);
    info.dateFormat = static_cast<int32_t>(selector.Next() % 22);
    folvane_header_footer_settings settings = FOLVANE_CreateHeaderFooterSettings(&info);
    // About half the slots stay empty: each filled one is laid out on every page it goes on.
    static const char* const kTexts[] = {"<<1>> of <<2>>", "<<dd.mm.yyyy>>", "plain", "<<", "", "", "", ""};
    // Each of the six slots draws its own text from the eight entries. One of them, "<<", opens a
    // token that is never closed.
    for (uint32_t slot = 0; slot < 6; ++slot)
        FOLVANE_SetHeaderFooterSettingsText(settings, slot, kTexts[selector.Next() % 8]);
    return settings;
}

// Like the other two makers, it hands the caller a handle to destroy.
folvane_background_settings Background(Selector& selector)
{
    FOLVANE_BACKGROUND_INFO_s info{};
    info.red = selector.Between(0, 1);
    // Runs from -20 (drawn 0) to 379 (drawn 399), so it passes a full turn at one end and goes
    // below zero at the other.
    info.rotation = static_cast<int32_t>(selector.Next() % 400) - 20;
    info.opacity = selector.Between(-0.5f, 1.5f);
    info.relativeScale = selector.Between(-1, 4);
    info.vertAlign = static_cast<int32_t>(selector.Next() % 4);
    info.horizAlign = static_cast<int32_t>(selector.Next() % 4);
    info.pageStart = -1;
    info.pageEnd = -1;
    return FOLVANE_CreateBackgroundSettings(&info);
}

// What the document's own decorations say through the interface; with `update`, each is also
// written again over the first page (a layout of its text each: a step of its own).
void ReadBack(folvane_document doc, bool update)
{
    char buffer[kTextBuffer];
    const FOLVANE_DEVICE_SIZE_s size{48, 64};
    // A null handle means that the document has no such decoration, and the block is skipped.
    // Otherwise the handle is destroyed at the end of its block, after the update that still needs
    // it.
    if (folvane_watermark_settings w = FOLVANE_LoadFirstWatermarkSettings(doc)) {
        FOLVANE_WATERMARK_INFO_s info;
        FOLVANE_GetWatermarkSettingsInfo(w, &info);
        FOLVANE_GetWatermarkSettingsText(w, buffer, sizeof buffer);
        FOLVANE_GetWatermarkSettingsFilePath(w, buffer, sizeof buffer);
        FOLVANE_DestroyBitmap(FOLVANE_CreateWatermarkThumbnail(w, &size));
        if (update)
            FOLVANE_UpdateWatermark(doc, 0, w);
        FOLVANE_DestroyWatermarkSettings(w);
    }
    if (folvane_header_footer_settings h = FOLVANE_LoadFirstHeaderFooterSettings(doc)) {
        FOLVANE_HEADER_FOOTER_INFO_s info;
        FOLVANE_GetHeaderFooterSettingsInfo(h, &info);
        // The same six slots that HeaderFooter fills. The buffer is reused for each, as the texts
        // themselves are not looked at.
        for (uint32_t slot = 0; slot < 6; ++slot)
            FOLVANE_GetHeaderFooterSettingsText(h, slot, buffer, sizeof buffer);
        if (update)
            FOLVANE_UpdateHeaderFooter(doc, 0, h);
        FOLVANE_DestroyHeaderFooterSettings(h);
    }
    if (folvane_background_settings b = FOLVANE_LoadFirstBackgroundSettings(doc)) {
        FOLVANE_BACKGROUND_INFO_s info;
        FOLVANE_GetBackgroundSettingsInfo(b, &info);
        FOLVANE_GetBackgroundSettingsFilePath(b, buffer, sizeof buffer);
        if (update)
            FOLVANE_UpdateBackground(doc, 0, b);
        FOLVANE_DestroyBackgroundSettings(b);
    }
}

// Does one operation, chosen by `v % 9`; other bits of the same `v` give its flags. With v = 72
// the remainder is 0, a watermark; 72 >> 3 is 9, odd, so it goes on all pages; 72 >> 6 is 1, so
// `replace` is 1.
void DecorationStep(folvane_document doc, int32_t page, Selector& selector, uint32_t v)
{
    const int32_t replace = static_cast<int32_t>((v >> 6) % 2);
    switch (v % 9) {
    case 0: {
        folvane_watermark_settings w = Watermark(selector);
        if ((v >> 3) % 2) {
            FOLVANE_PAGE_RANGE_s range{};
            range.all = 1;
            FOLVANE_AddWatermarkInRange(doc, &range, w, replace);
        } else {
            FOLVANE_AddWatermark(doc, page, w, replace);
        }
        // Widths run from 0 to 96 and heights from 0 to 60, so empty sizes are asked for too. With
        // v = 72 the size is 72 by 11.
        const FOLVANE_DEVICE_SIZE_s size{static_cast<int32_t>(v % 97), static_cast<int32_t>(v % 61)};
        FOLVANE_DestroyBitmap(FOLVANE_CreateWatermarkThumbnail(w, &size));
        FOLVANE_DestroyWatermarkSettings(w);
        break;
    }
    case 1: {
        folvane_header_footer_settings h = HeaderFooter(selector);
        FOLVANE_AddHeaderFooter(doc, page, h, replace);
        FOLVANE_DestroyHeaderFooterSettings(h);
        break;
    }
    case 2: {
        folvane_background_settings b = Background(selector);
        FOLVANE_AddBackground(doc, page, b, replace);
        FOLVANE_DestroyBackgroundSettings(b);
        break;
    }
    case 3:
        FOLVANE_HasWatermark(doc, page);
        FOLVANE_DeleteWatermark(doc, page, static_cast<int32_t>((v >> 3) % 2));
        // Restoring comes straight after the delete, so it meets the state that the delete has
        // just left.
        FOLVANE_RestoreBackupWatermark(doc, page);
        break;
    case 4:
        FOLVANE_DeleteHeaderFooter(doc, page, static_cast<int32_t>((v >> 3) % 2));
        FOLVANE_RestoreBackupHeaderFooter(doc, page);
        break;
    case 5:
        FOLVANE_DeleteBackground(doc, page, static_cast<int32_t>((v >> 3) % 2));
        FOLVANE_RestoreBackupBackground(doc, page);
        break;
    case 6:
        FOLVANE_DeleteAllWatermarks(doc, page);
        break;
    case 7: {
        // Loaded anew here, so that the settings are those the document carries after any earlier
        // step. The watermark's flag is bit 3 of `v` and the background's is bit 4: v = 16 gives
        // remainder 7, with flags 0 and 1.
        folvane_watermark_settings w = FOLVANE_LoadFirstWatermarkSettings(doc);
        FOLVANE_DeleteWatermarkWithSettings(doc, page, w, static_cast<int32_t>((v >> 3) % 2));
        FOLVANE_DestroyWatermarkSettings(w);
        folvane_header_footer_settings h = FOLVANE_LoadFirstHeaderFooterSettings(doc);
        FOLVANE_DeleteHeaderFooterWithSettings(doc, page, h);
        FOLVANE_DestroyHeaderFooterSettings(h);
        folvane_background_settings b = FOLVANE_LoadFirstBackgroundSettings(doc);
        FOLVANE_DeleteBackgroundWithSettings(doc, page, b, static_cast<int32_t>((v >> 4) % 2));
        FOLVANE_DestroyBackgroundSettings(b);
        break;
    }
    default:
        // Reached when the remainder is 8. Unlike the first read of the document, this one also
        // writes the decorations again.
        ReadBack(doc, true);
        break;
    }
}

} // namespace

// Sends the input down one of two paths, settings XML or a document. The fuzzer calls this many
// times in one process, so every handle has to be destroyed before it returns.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The XML path never reaches OpenInput, so the engine is started before the paths part.
    StartEngine();
    // The size is tested first because an empty input has no first byte to read; it goes on to
    // OpenInput.
    if (size > 0 && data[0] == '<') {
        SettingsXml(data, size);
        return 0;
    }
    folvane_document doc = OpenInput(data, size);
    if (!doc)
        return 0;
    if (FOLVANE_GetPageCount(doc) > 0) {
        // Runs before the steps, so that it sees the decorations the input itself carries and not
        // those added below.
        ReadBack(doc, false);
        Selector selector(data, size);
        for (int step = 0; step < kDecorationSteps; ++step) {
            const uint32_t v = selector.Next();
            // The step may draw further values from the same selector, so what the second step
            // does depends on how many the first one used.
            DecorationStep(doc, PageOf(doc, v), selector, v);
        }
    }
    FOLVANE_CloseDoc(doc);
    return 0;
}
