// Fuzz target of opening, drawing and reading text: open from memory, page count and sizes,
// the first pages loaded (content parsed, edit model built) and drawn small (a page whose
// content is refused through the interface, by the library's interpreter), the first page's
// text grouped every way, a few paragraphs flowed and undone, the page written back; the page
// text of the interface, labels, document information, the outline read, the XObjects of the
// first pages classified and drawn small. Nothing is saved.

#include "FuzzSteps.h"

using namespace fuzzsteps;

namespace {

void TextAndWriteBack(folvane::PdfPage* page)
{
    if (!page->ReloadPageObjects(0))
        return;
    page->BuildEditModel();
    folvane::PdfTextSegmenter segmenter(page);
    for (int mode = 1; mode <= 4; ++mode) {
        for (folvane::PdfTextBlock* block : segmenter.Segment(mode))
            delete block;
    }
    int reflowed = 0;
    for (folvane::PdfTextBlock* block : segmenter.Segment(0)) {
        for (int p = 0; p < block->GetParagraphCount() && reflowed < kParagraphsReflowed; ++p) {
            folvane::PdfTextParagraph* paragraph = block->GetParagraph(p);
            if (paragraph->GetLineCount() > kReflowLines)
                continue;
            const folvane::PdfRect box = paragraph->GetBBox();
            folvane::PdfCompositeUndoRedoCmd composite;
            paragraph->Relayout(page->GetTextCursor(), p, composite, folvane::PdfPoint{box.x0, box.y0},
                                folvane::PdfPoint{box.x0 + 0.5f * (box.x1 - box.x0), box.y1});
            composite.Undo();
            ++reflowed;
        }
        delete block;
    }
    page->WriteBack(true);
}

void PageText(folvane_document doc, int32_t index)
{
    folvane_page_text text = FOLVANE_CreatePageText(doc, index);
    if (!text)
        return;
    const int32_t lines = FOLVANE_GetPageTextLineCount(text);
    for (int32_t line = 0; line < lines && line < kItemsVisited; ++line) {
        const int32_t glyphs = FOLVANE_GetPageTextLineGlyphCount(text, line);
        for (int32_t g = 0; g < glyphs && g < kItemsVisited; ++g) {
            FOLVANE_PAGE_TEXT_GLYPH_s glyph;
            FOLVANE_GetPageTextGlyph(text, line, g, &glyph);
        }
    }
    FOLVANE_DestroyPageText(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    folvane_document doc = OpenInput(data, size);
    if (!doc)
        return 0;
    const int32_t pages = FOLVANE_GetPageCount(doc);
    char buffer[kInfoBuffer];
    for (int32_t i = 0; i < pages && i < kPageSizesAsked; ++i) {
        FOLVANE_SIZE_s pageSize;
        FOLVANE_GetPageSize(doc, i, &pageSize);
        if (i < kItemsVisited)
            FOLVANE_GetPageLabel(doc, i, buffer, sizeof buffer);
    }
    // Pages are not loaded through the interface: the engine document behind the handle.
    folvane::PdfDocument* engine = reinterpret_cast<folvane::PdfDocument*>(doc);
    for (int32_t i = 0; i < pages && i < kPagesLoaded; ++i) {
        folvane::PdfPage* page = engine->LoadPage(i);
        if (page) {
            RenderSmall(page);
        } else if (SmallEnough(engine->GetPageSize(i))) {
            FOLVANE_DestroyBitmap(FOLVANE_RenderPageBitmap(doc, i, FOLVANE_BITMAP_RGBA, kRenderZoom,
                                                           FOLVANE_PAGE_ROTATE_NONE, nullptr, 0, nullptr));
        }
        // A page read whole is written back as an edit would write it; one that was not is
        // never written back.
        if (page && i == 0)
            TextAndWriteBack(page);
        PageText(doc, i);
        FOLVANE_IsScannedPage(doc, i, 0.8f);
        FOLVANE_PageHasImage(doc, i);
        FOLVANE_DEVICE_RECT_F_s content;
        FOLVANE_GetPageContentRect(doc, i, &content);
    }
    for (int32_t type = 0; type < kInfoTypes; ++type) {
        FOLVANE_DATE_TIME_s date;
        FOLVANE_GetDocInformation(doc, type, buffer, sizeof buffer, &date);
    }
    for (const FOLVANE_OBJECT_ID_s& item : OutlineItems(doc)) {
        FOLVANE_GetOutlineItemTitle(doc, &item, buffer, sizeof buffer);
        WalkActions(FOLVANE_GetOutlineItemAction(doc, &item));
    }
    XObjectPass(doc, size > 0 ? data[size / 2] : 0, false);
    FOLVANE_CloseDoc(doc);
    return 0;
}
