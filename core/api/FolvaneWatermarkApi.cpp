/*
 * Adds, updates, deletes, restores and previews page watermarks for the C interface. Calls without
 * settings, and the delete with settings, go through PageRow, which checks the page and clears the
 * undo history where asked. Adding or updating on one page goes through the shared decoration
 * builders with Run as the callback, while the range call keeps its own loop so that the form is
 * built once. The thumbnail calls draw a copy of the settings in a scratch document, so the
 * caller's document and settings stay as they were.
 */
#include "FolvaneWatermarkApi.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "api/FolvaneDocumentHandle.h"
#include "FolvaneConvert.h"
#include "FolvaneDecorationHandle.h"
#include "FolvaneGuard.h"
#include "decoration/PdfWatermarkSettingsData.h"
#include "document/PdfDocument.h"
#include "fz/FzPageCopy.h"
#include "page/PdfPage.h"
#include "render/PdfObjectRenderer.h"
#include "resources/PdfImageLimits.h"
#include "types/PdfBitmap.h"

using folvane::DocOf;
using folvane::BindToDocument;
using folvane::FolvaneGuarded;
using folvane::PdfDocument;
using folvane::PdfWatermarkSettingsData;

namespace {

// Add (replace 0 or 1) or update (replace -1).
int Run(PdfDocument& document, int page, PdfWatermarkSettingsData& data, int replace)
{
    return replace < 0 ? document.UpdateWatermark(page, data) : document.AddWatermark(page, data, replace == 1);
}

// A page function without settings: the row's result, the history cleared after a success
// when asked.
template <class Row>
int32_t PageRow(folvane_document doc, int32_t page, bool clearsHistory, Row row)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfDocument* document = DocOf(doc);
        // The page test comes first, so the row runs only for a page that passed it. Any row
        // result other than 1 is a failure and leaves the history alone.
        if (!folvane::DecorationPageExists(*document, page) || row(*document) != 1)
            return 0;
        if (clearsHistory)
            folvane::ClearDecorationHistory(*document);
        return 1;
    });
}

// Thumbnail sizes are checked before anything is made.
bool UsableSize(const FOLVANE_DEVICE_SIZE_s* size)
{
    // The sign is tested before the casts: a width of -1 would otherwise become a huge unsigned
    // number.
    return size && size->width > 0 && size->height > 0 &&
           folvane::ImageSizeAllowed(static_cast<uint64_t>(size->width), static_cast<uint64_t>(size->height));
}

// A copy of the settings for drawing elsewhere: no image, no ids, nothing changed.
folvane_watermark_settings_s PreviewCopy(const folvane_watermark_settings_s& settings)
{
    folvane_watermark_settings_s copy;
    // Everything is copied first, then the image and the object ids are reset, because they belong
    // to the document the settings were used with and would name unrelated objects in a scratch
    // document. The path flag and source are kept so that the image can be loaded again there.
    copy.data = settings.data;
    copy.data.imageChanged = false;
    copy.data.image = folvane::PdfImage();
    copy.data.imageObjectId = 0;
    copy.data.documentImageObjectId = 0;
    copy.data.formObjectId = 0;
    copy.pathFromCaller = settings.pathFromCaller;
    copy.source = settings.source;
    return copy;
}

// Closes the document before deleting it. A unique_ptr calls its deleter only for a non-null
// pointer, so no test is needed.
struct DocDeleter {
    void operator()(PdfDocument* document) const
    {
        document->Close();
        delete document;
    }
};
using OwnedDoc = std::unique_ptr<PdfDocument, DocDeleter>;

// Adds the copy's watermark to page 0 of the scratch document and draws that page fitted to
// the size.
folvane_bitmap DrawPreview(PdfDocument& scratch, PdfWatermarkSettingsData& copy, const FOLVANE_DEVICE_SIZE_s& size)
{
    // Must come before CreatePage, so that the page is made with the watermark already in place.
    if (scratch.AddWatermark(0, copy, false) != 1)
        return nullptr;
    std::unique_ptr<folvane::PdfPage> page(scratch.CreatePage(0));
    if (!page)
        return nullptr;
    folvane::PdfObjectRenderer renderer;
    std::unique_ptr<folvane::PdfImage> image(renderer.RenderPageThumbnail(
        page.get(), static_cast<float>(size.width), static_cast<float>(size.height), 0.0f));
    if (!image)
        return nullptr;
    // The rendered image is freed on return; only the bitmap made from it is handed out.
    return reinterpret_cast<folvane_bitmap>(image->ToBitmap());
}

} // namespace

// A pure query, so the history is kept.
int32_t FOLVANE_HasWatermark(folvane_document doc, int32_t page)
{
    return PageRow(doc, page, false, [&](PdfDocument& document) { return document.HasWatermark(page) ? 1 : 0; });
}

folvane_watermark_settings FOLVANE_LoadFirstWatermarkSettings(folvane_document doc)
{
    if (!doc)
        return nullptr;
    return FolvaneGuarded<folvane_watermark_settings>(nullptr, [&]() -> folvane_watermark_settings {
        PdfDocument* document = DocOf(doc);
        // The helper drives the search and makes the handle; the lambda only supplies the
        // watermark-specific load for one index.
        return folvane::LoadFirstDecorationSettings<folvane_watermark_settings_s>(
            *document, [document](int index, PdfWatermarkSettingsData& data) {
                return document->LoadFirstWatermarkSettings(index, data);
            });
    });
}

// A backup is asked for only when the flag is exactly 1.
int32_t FOLVANE_DeleteWatermark(folvane_document doc, int32_t page, int32_t backup)
{
    return PageRow(doc, page, true, [&](PdfDocument& document) { return document.DeleteWatermark(page, backup == 1); });
}

int32_t FOLVANE_RestoreBackupWatermark(folvane_document doc, int32_t page)
{
    return PageRow(doc, page, true, [&](PdfDocument& document) { return document.RestoreBackupWatermark(page); });
}

int32_t FOLVANE_AddWatermark(folvane_document doc, int32_t page, folvane_watermark_settings settings, int32_t replace)
{
    if (!doc || !settings)
        return 0;
    // Anything but 1 becomes 0. This keeps a caller's -1 from reaching Run, where a negative value
    // means update.
    return folvane::BuildDecoration(DocOf(doc), page, settings, replace == 1 ? 1 : 0, Run);
}

// Returns 1 when at least one page took the watermark, so success does not mean that every page in
// the range has it.
int32_t FOLVANE_AddWatermarkInRange(folvane_document doc, const FOLVANE_PAGE_RANGE_s* range,
                                    folvane_watermark_settings settings, int32_t replace)
{
    if (!doc || !range || !settings)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfDocument* document = DocOf(doc);
        std::vector<int> indices = document->GetPageIndexList(folvane::ConvertPageRangeFromApi(*range));
        // A page named twice gets one watermark.
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        if (indices.empty())
            return 0;
        BindToDocument(*settings, *document);
        folvane::DecorationImageScope<PdfWatermarkSettingsData> scope{settings->data};
        // The image is loaded once, ahead of the loop; a failure here returns before any page is
        // touched.
        if (!folvane::LoadImageSource(*document, *settings))
            return 0;
        PdfWatermarkSettingsData& data = settings->data;
        bool placed = false;
        // For pages 2, 3 and 4 with 3 failing, page 2 is added with placed false, page 3 is
        // skipped over and page 4 is added with placed true. If page 2 failed instead, placed
        // would still be false and page 3 would build the form.
        for (int index : indices) {
            // Once a page of this run built the form (and wrote the image), the others place it.
            if (document->AddWatermark(index, data, replace == 1, placed) == 1) {
                // Cleared only after a success, so a failed first page leaves the image marked for
                // the next one.
                data.imageChanged = false;
                placed = true;
            }
        }
        if (!placed)
            return 0;
        folvane::ClearDecorationHistory(*document);
        return 1;
    });
}

int32_t FOLVANE_UpdateWatermark(folvane_document doc, int32_t page, folvane_watermark_settings settings)
{
    if (!doc || !settings)
        return 0;
    // The -1 selects UpdateWatermark in Run.
    return folvane::BuildDecoration(DocOf(doc), page, settings, -1, Run);
}

int32_t FOLVANE_DeleteWatermarkWithSettings(folvane_document doc, int32_t page, folvane_watermark_settings settings,
                                            int32_t deleteObjects)
{
    if (!settings)
        return 0;
    // Binding happens inside the row, so settings are not tied to the document when the page test
    // fails.
    return PageRow(doc, page, true, [&](PdfDocument& document) {
        BindToDocument(*settings, document);
        return document.DeleteWatermarkWithSettings(page, settings->data, deleteObjects == 1);
    });
}

// PageRow is told not to clear the history here, unlike in the deletes above.
int32_t FOLVANE_DeleteAllWatermarks(folvane_document doc, int32_t page)
{
    return PageRow(doc, page, false, [&](PdfDocument& document) { return document.DeleteAllWatermarks(page); });
}

folvane_bitmap FOLVANE_CreateWatermarkThumbnail(folvane_watermark_settings settings, const FOLVANE_DEVICE_SIZE_s* size)
{
    if (!settings || !UsableSize(size))
        return nullptr;
    return FolvaneGuarded<folvane_bitmap>(nullptr, [&]() -> folvane_bitmap {
        // With no document given, the watermark is drawn on a page of a new one. It is declared
        // before the copy so that it is destroyed last, after the image that lives in its library
        // context.
        OwnedDoc scratch(PdfDocument::CreateNew(folvane::PdfSize{595.0f, 842.0f}, 1));
        if (!scratch)
            return nullptr;
        // Binding the caller's own settings would tie them to a scratch document that is gone on
        // return.
        folvane_watermark_settings_s copy = PreviewCopy(*settings);
        BindToDocument(copy, *scratch);
        folvane::DecorationImageScope<PdfWatermarkSettingsData> scope{copy.data};
        // A file that cannot be read leaves the preview without its image.
        if (!folvane::LoadImageSource(*scratch, copy, true))
            folvane::PrepareImage(*scratch, copy);
        return DrawPreview(*scratch, copy.data, *size);
    });
}

int32_t FOLVANE_AddWatermarkVYImage(folvane_document doc, int32_t page, folvane_watermark_settings settings,
                                    int32_t replace, folvane_vy_image image)
{
    if (!doc || !settings)
        return 0;
    // Same flag rule as FOLVANE_AddWatermark, with the image taken from the handle.
    return folvane::BuildDecorationWithImage(DocOf(doc), page, settings, replace == 1 ? 1 : 0, image, Run);
}

int32_t FOLVANE_UpdateWatermarkVYImage(folvane_document doc, int32_t page, folvane_watermark_settings settings,
                                       folvane_vy_image image)
{
    if (!doc || !settings)
        return 0;
    return folvane::BuildDecorationWithImage(DocOf(doc), page, settings, -1, image, Run);
}

// Previews the watermark over the content of a real page, which the thumbnail call above cannot
// do.
folvane_bitmap FOLVANE_CreateWatermarkThumbnailVYImage(folvane_document doc, int32_t page,
                                                       folvane_watermark_settings settings, folvane_vy_image image,
                                                       const FOLVANE_DEVICE_SIZE_s* size)
{
    if (!doc || !settings || !UsableSize(size))
        return nullptr;
    return FolvaneGuarded<folvane_bitmap>(nullptr, [&]() -> folvane_bitmap {
        PdfDocument* document = DocOf(doc);
        if (!folvane::DecorationPageExists(*document, page))
            return nullptr;
        // No handle means a preview without an image; a handle that is invalid or from another
        // document fails the call.
        const folvane::PdfImage* given = image ? folvane::VyImageForDocument(document, image) : nullptr;
        if (image && !given)
            return nullptr;
        // The low half of the page id is the object number: 0x0000000100000025 gives 37.
        const int pageNumber = static_cast<int>(document->GetPageId(page) & 0xFFFFFFFFu);
        // The page is copied out, with the image, into a document of its own: the preview
        // changes nothing in the caller's.
        int imageNumber = 0;
        const std::vector<unsigned char> bytes = folvane::FzPageCopy::SinglePagePdf(
            document->GetLibraryDocument(), pageNumber, given ? given->GetLibraryImage() : nullptr, &imageNumber);
        // With an image given, a number below 1 means it has no object in the copied file.
        if (bytes.empty() || (given && imageNumber < 1))
            return nullptr;
        // The bytes are declared first and so outlive the document opened from them.
        OwnedDoc scratch(PdfDocument::OpenMemory(bytes.data(), bytes.size()));
        if (!scratch)
            return nullptr;
        // The page list is built before it is counted; DrawPreview relies on page 0 being the
        // copied page.
        scratch->InitPageList();
        if (scratch->GetPageCount() != 1)
            return nullptr;
        folvane_watermark_settings_s copy = PreviewCopy(*settings);
        BindToDocument(copy, *scratch);
        folvane::DecorationImageScope<PdfWatermarkSettingsData> scope{copy.data};
        // Set after PreviewCopy zeroed them. The image already sits in the copied file, so the
        // settings refer to it by number, 12 giving 12 in both fields, and no image source is
        // loaded. Without an image the number stays 0.
        if (imageNumber > 0) {
            copy.data.imageObjectId = static_cast<uint32_t>(imageNumber);
            copy.data.documentImageObjectId = copy.data.imageObjectId;
        }
        return DrawPreview(*scratch, copy.data, *size);
    });
}
