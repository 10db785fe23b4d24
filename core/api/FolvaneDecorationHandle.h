#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>
#include <functional>
#include <map>
#include <memory>

#include "FolvaneGuard.h"
#include "FolvaneImageFile.h"
#include "FolvaneImageSource.h"
#include "FolvaneVyImage.h"
#include "decoration/PdfBackgroundSettingsData.h"
#include "decoration/PdfHeaderFooterSettingsData.h"
#include "decoration/PdfWatermarkSettingsData.h"
#include "document/PdfDocument.h"
#include "resources/PdfImageService.h"
#include "undo/PdfUndoRedoManager.h"

namespace folvane {

// The objects a watermark or background handle made or read in one document.
struct FolvaneDecorationIds {
    uint64_t formObjectId = 0;
    uint64_t imageObjectId = 0;
    uint64_t documentImageObjectId = 0;
};

// What a decoration settings handle holds besides its record. It belongs to no document: its
// picture is in its own memory, and the object ids it knows are kept per document (by the
// document's serial, never by its address), so that it works on any document, open at the
// same time or opened after another was closed, and outlives them all.
template <class Data>
struct FolvaneDecorationHandle {
    Data data;
    // Set only by the path setter: a path read out of a document names nothing to open.
    bool pathFromCaller = false;
    // The picture of filePath, read by the first build after the path was set.
    FolvaneImageSource source;
    // The serial of the document whose ids `data` holds; 0 before the first use, when the ids
    // of the record (a caller's) go to the first document.
    uint64_t current = 0;
    // The ids of the other documents the handle was used on.
    std::map<uint64_t, FolvaneDecorationIds> documents;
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

// Puts the document's ids into the record, keeping those of the document used before.
template <class Data>
void BindToDocument(FolvaneDecorationHandle<Data>& settings, const PdfDocument& document)
{
    const uint64_t serial = document.GetSerial();
    auto& data = settings.data;
    if (settings.current == serial)
        return;
    if (settings.current != 0) {
        FolvaneDecorationIds& kept = settings.documents[settings.current];
        kept.formObjectId = data.formObjectId;
        kept.imageObjectId = data.imageObjectId;
        kept.documentImageObjectId = data.documentImageObjectId;
        const auto found = settings.documents.find(serial);
        const FolvaneDecorationIds ids = found != settings.documents.end() ? found->second : FolvaneDecorationIds();
        data.formObjectId = ids.formObjectId;
        data.imageObjectId = ids.imageObjectId;
        data.documentImageObjectId = ids.documentImageObjectId;
    }
    settings.current = serial;
    data.image = PdfImage();
}

// The record's library image lives only as long as one call: it is the document's memory.
template <class Data>
struct DecorationImageScope {
    Data& data;
    ~DecorationImageScope() { data.image = PdfImage(); }
};

// A library image of this document over the handle's picture, when the build will draw one.
template <class Handle>
void PrepareImage(PdfDocument& document, Handle& settings)
{
    auto& data = settings.data;
    const bool needsImage = data.imageChanged || (data.imageObjectId & 0xFFFFFFFFu) == 0;
    if (data.sourceType != 0 && needsImage && !settings.source.IsEmpty())
        data.image = settings.source.MakeImage(document);
}

// 1 when there is nothing to load or the image was loaded; 0 when the caller asked for an image
// file that cannot be read or decoded. Without `always` only a changed image is read.
template <class Handle>
int32_t LoadImageSource(PdfDocument& document, Handle& settings, bool always = false)
{
    auto& data = settings.data;
    if (data.sourceType == 1 && !data.filePath.empty() && (always || data.imageChanged)) {
        if (!settings.pathFromCaller)
            return 0;
        const char* path = data.filePath.c_str();
        const int type = FolvaneImageFile::FileType(path);
        if (type == kImageFileUnknown || !settings.source.Read(path, type))
            return 0;
    }
    PrepareImage(document, settings);
    return 1;
}

// Add (replace 0 or 1) or update (replace -1) through run(document, page, data, replace), the
// image source loaded first; imageChanged and the undo history are cleared after a success
// only. An update of settings that name no form of this document replaces the page's
// decorations of the kind.
template <class Handle, class Run>
int32_t BuildDecoration(PdfDocument* document, int32_t page, Handle* settings, int replace, Run run)
{
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        if (!DecorationPageExists(*document, page))
            return 0;
        BindToDocument(*settings, *document);
        DecorationImageScope<decltype(settings->data)> scope{settings->data};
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
        DecorationImageScope<decltype(settings->data)> scope{data};
        const bool changed = data.imageChanged;
        if (image) {
            const PdfImage* given = VyImageForDocument(document, image);
            if (!given)
                return 0;
            data.image = *given;
            // The given image is drawn, not the one the form held.
            data.imageChanged = true;
        } else {
            PrepareImage(*document, *settings);
        }
        const int result = run(*document, page, data, replace);
        data.imageChanged = changed;
        return result == 1 ? 1 : 0;
    });
}

// A new handle with the settings of the first decoration found, pages in ascending order;
// null when no page has one. Its ids are this document's.
template <class Handle>
Handle* LoadFirstDecorationSettings(PdfDocument& document,
                                    const std::function<bool(int index, decltype(Handle::data)& data)>& read)
{
    const int count = document.GetPageCount();
    for (int index = 0; index < count; ++index) {
        std::unique_ptr<Handle> settings(new Handle());
        if (read(index, settings->data)) {
            settings->current = document.GetSerial();
            return settings.release();
        }
    }
    return nullptr;
}

// A header/footer handle: its record, and the forms it placed in each document, kept per
// document like the ids of the other kinds.
struct FolvaneHeaderFooterIds {
    uint64_t slotXObjectIds[6] = {0, 0, 0, 0, 0, 0};
    std::vector<uint64_t> placedXObjectIds;
};

struct FolvaneHeaderFooterHandle {
    PdfHeaderFooterSettingsData data;
    uint64_t current = 0;
    std::map<uint64_t, FolvaneHeaderFooterIds> documents;
};

inline void BindToDocument(FolvaneHeaderFooterHandle& settings, const PdfDocument& document)
{
    const uint64_t serial = document.GetSerial();
    auto& data = settings.data;
    if (settings.current == serial)
        return;
    if (settings.current != 0) {
        FolvaneHeaderFooterIds& kept = settings.documents[settings.current];
        std::copy(std::begin(data.slotXObjectIds), std::end(data.slotXObjectIds), std::begin(kept.slotXObjectIds));
        kept.placedXObjectIds.swap(data.placedXObjectIds);
        FolvaneHeaderFooterIds ids;
        const auto found = settings.documents.find(serial);
        if (found != settings.documents.end()) {
            ids = std::move(found->second);
            settings.documents.erase(found);
        }
        std::copy(std::begin(ids.slotXObjectIds), std::end(ids.slotXObjectIds), std::begin(data.slotXObjectIds));
        data.placedXObjectIds = std::move(ids.placedXObjectIds);
    }
    settings.current = serial;
}

} // namespace folvane

// Behind the settings handles.
struct folvane_background_settings_s : folvane::FolvaneDecorationHandle<folvane::PdfBackgroundSettingsData> {};
struct folvane_watermark_settings_s : folvane::FolvaneDecorationHandle<folvane::PdfWatermarkSettingsData> {};
struct folvane_header_footer_settings_s : folvane::FolvaneHeaderFooterHandle {};
