#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "FolvaneGuard.h"
#include "FolvaneImageFile.h"
#include "FolvaneVyImage.h"
#include "decoration/PdfBackgroundSettingsData.h"
#include "decoration/PdfWatermarkSettingsData.h"
#include "document/PdfDocument.h"
#include "resources/PdfImageService.h"
#include "undo/PdfUndoRedoManager.h"

namespace folvane {

// What a decoration settings handle holds besides its record.
template <class Data>
struct FolvaneDecorationHandle {
    Data data;
    // Set only by the path setter: a path read out of a document names nothing to open.
    bool pathFromCaller = false;
    // The document whose objects the ids and the image belong to; null before the first use.
    const PdfDocument* document = nullptr;
};

inline bool DecorationPageExists(const PdfDocument& document, int32_t index)
{
    return index >= 0 && index < document.GetPageCount();
}

inline void ClearDecorationHistory(PdfDocument& document)
{
    if (PdfUndoRedoManager* undo = document.GetUndoRedoManager())
        undo->Clear();
}

// Ids and an image of another document name nothing in this one.
template <class Handle>
void BindToDocument(Handle& settings, const PdfDocument& document)
{
    if (settings.document == &document)
        return;
    if (settings.document) {
        settings.data.formObjectId = 0;
        settings.data.imageObjectId = 0;
        settings.data.documentImageObjectId = 0;
        settings.data.image = PdfImage();
    }
    settings.document = &document;
}

// 1 when there is nothing to load or the image was loaded; 0 when the caller asked for an image
// file that cannot be read or decoded. Without `always` only a changed image is loaded.
template <class Handle>
int32_t LoadImageSource(PdfDocument& document, Handle& settings, bool always = false)
{
    auto& data = settings.data;
    if (data.sourceType != 1 || data.filePath.empty() || !(always || data.imageChanged))
        return 1;
    if (!settings.pathFromCaller)
        return 0;
    const char* path = data.filePath.c_str();
    const int type = FolvaneImageFile::FileType(path);
    if (type == kImageFileUnknown)
        return 0;
    PdfImage image = FolvaneImageFile::Load(document, path, type);
    if (!image.IsValid())
        return 0;
    data.image = std::move(image);
    return 1;
}

// Add (replace 0 or 1) or update (replace -1) through run(document, page, data, replace), the
// image source loaded first; imageChanged and the undo history are cleared after a success
// only. An update of settings that name no form fails at once.
template <class Handle, class Run>
int32_t BuildDecoration(PdfDocument* document, int32_t page, Handle* settings, int replace, Run run)
{
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        if (!DecorationPageExists(*document, page))
            return 0;
        BindToDocument(*settings, *document);
        if (replace < 0 && (settings->data.formObjectId & 0xFFFFFFFFu) == 0)
            return 0;
        if (!LoadImageSource(*document, *settings))
            return 0;
        if (run(*document, page, settings->data, replace) != 1)
            return 0;
        settings->data.imageChanged = false;
        ClearDecorationHistory(*document);
        return 1;
    });
}

// The same with the image of a handle (none: the record's); the history and imageChanged stay.
template <class Handle, class Run>
int32_t BuildDecorationWithImage(PdfDocument* document, int32_t page, Handle* settings, int replace,
                                 const folvane_vy_image_s* image, Run run)
{
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        if (!DecorationPageExists(*document, page))
            return 0;
        BindToDocument(*settings, *document);
        auto& data = settings->data;
        const bool changed = data.imageChanged;
        if (image) {
            const PdfImage* given = VyImageForDocument(document, image);
            if (!given)
                return 0;
            data.image = *given;
            // The given image is drawn, not the one the form held.
            data.imageChanged = true;
        }
        if (replace < 0 && (data.formObjectId & 0xFFFFFFFFu) == 0)
            return 0;
        const int result = run(*document, page, data, replace);
        data.imageChanged = changed;
        return result == 1 ? 1 : 0;
    });
}

// A new handle with the settings of the first decoration found, pages in ascending order;
// null when no page has one.
template <class Handle>
Handle* LoadFirstDecorationSettings(PdfDocument& document,
                                    const std::function<bool(int index, decltype(Handle::data)& data)>& read)
{
    const int count = document.GetPageCount();
    for (int index = 0; index < count; ++index) {
        std::unique_ptr<Handle> settings(new Handle());
        if (read(index, settings->data)) {
            settings->document = &document;
            return settings.release();
        }
    }
    return nullptr;
}

} // namespace folvane

// Behind the settings handles.
struct folvane_background_settings_s : folvane::FolvaneDecorationHandle<folvane::PdfBackgroundSettingsData> {};
struct folvane_watermark_settings_s : folvane::FolvaneDecorationHandle<folvane::PdfWatermarkSettingsData> {};
