#include "FolvaneBackgroundApi.h"

#include <cstring>
#include <memory>

#include "FolvaneConvert.h"
#include "FolvaneGuard.h"
#include "FolvaneImageFile.h"
#include "FolvaneVyImage.h"
#include "decoration/PdfBackgroundSettingsData.h"
#include "document/PdfDocument.h"
#include "resources/PdfImageService.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::FolvaneGuarded;
using folvane::PdfBackgroundSettingsData;
using folvane::PdfDocument;

// Behind a folvane_background_settings handle.
struct folvane_background_settings_s {
    PdfBackgroundSettingsData data;
    // Set only by the path setter: a path read out of a document names nothing to open.
    bool pathFromCaller = false;
    // The document whose objects the ids and the image belong to; null before the first use.
    const PdfDocument* document = nullptr;
};

namespace {

PdfDocument* DocOf(folvane_document doc)
{
    return reinterpret_cast<PdfDocument*>(doc);
}

bool HasPage(const PdfDocument& document, int32_t index)
{
    return index >= 0 && index < document.GetPageCount();
}

void ClearHistory(PdfDocument& document)
{
    if (folvane::PdfUndoRedoManager* undo = document.GetUndoRedoManager())
        undo->Clear();
}

// Ids and an image of another document name nothing in this one.
void BindToDocument(folvane_background_settings_s& settings, const PdfDocument& document)
{
    if (settings.document == &document)
        return;
    if (settings.document) {
        settings.data.formObjectId = 0;
        settings.data.imageObjectId = 0;
        settings.data.documentImageObjectId = 0;
        settings.data.image = folvane::PdfImage();
    }
    settings.document = &document;
}

// 1 when there is nothing to load or the image was loaded; 0 when the caller asked for an image
// file that cannot be read or decoded.
int32_t LoadImageSource(PdfDocument& document, folvane_background_settings_s& settings)
{
    PdfBackgroundSettingsData& data = settings.data;
    if (data.sourceType != 1 || data.filePath.empty() || !data.imageChanged)
        return 1;
    if (!settings.pathFromCaller)
        return 0;
    const char* path = data.filePath.c_str();
    const int type = folvane::FolvaneImageFile::FileType(path);
    if (type == folvane::kImageFileUnknown)
        return 0;
    folvane::PdfImage image = folvane::FolvaneImageFile::Load(document, path, type);
    if (!image.IsValid())
        return 0;
    data.image = std::move(image);
    return 1;
}

// Add (replace 0 or 1) or update (replace -1) with the image source loaded first.
int32_t Build(folvane_document doc, int32_t page, folvane_background_settings settings, int replace)
{
    if (!doc || !settings)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfDocument* document = DocOf(doc);
        if (!HasPage(*document, page))
            return 0;
        BindToDocument(*settings, *document);
        if (replace < 0 && (settings->data.formObjectId & 0xFFFFFFFFu) == 0)
            return 0;
        if (!LoadImageSource(*document, *settings))
            return 0;
        const int result = replace < 0 ? document->UpdateBackground(page, settings->data)
                                       : document->AddBackground(page, settings->data, replace == 1);
        if (result != 1)
            return 0;
        settings->data.imageChanged = false;
        ClearHistory(*document);
        return 1;
    });
}

// The same with the image of a handle; the history and imageChanged stay.
int32_t BuildWithImage(folvane_document doc, int32_t page, folvane_background_settings settings, int replace,
                       folvane_vy_image image)
{
    if (!doc || !settings)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfDocument* document = DocOf(doc);
        if (!HasPage(*document, page))
            return 0;
        BindToDocument(*settings, *document);
        PdfBackgroundSettingsData& data = settings->data;
        const bool changed = data.imageChanged;
        if (image) {
            const folvane::PdfImage* given = folvane::VyImageForDocument(document, image);
            if (!given)
                return 0;
            data.image = *given;
            // The given image is drawn, not the one the form held.
            data.imageChanged = true;
        }
        if (replace < 0 && (data.formObjectId & 0xFFFFFFFFu) == 0)
            return 0;
        const int result =
            replace < 0 ? document->UpdateBackground(page, data) : document->AddBackground(page, data, replace == 1);
        data.imageChanged = changed;
        return result == 1 ? 1 : 0;
    });
}

} // namespace

folvane_background_settings FOLVANE_CreateBackgroundSettings(const FOLVANE_BACKGROUND_INFO_s* info)
{
    if (!info)
        return nullptr;
    return FolvaneGuarded<folvane_background_settings>(nullptr, [&]() -> folvane_background_settings {
        std::unique_ptr<folvane_background_settings_s> settings(new folvane_background_settings_s());
        settings->data = folvane::ConvertBackgroundSettingsFromApi(*info);
        return settings.release();
    });
}

void FOLVANE_DestroyBackgroundSettings(folvane_background_settings settings)
{
    delete settings;
}

int32_t FOLVANE_GetBackgroundSettingsInfo(folvane_background_settings settings, FOLVANE_BACKGROUND_INFO_s* info)
{
    if (!settings)
        return 0;
    if (!info)
        return 1;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        *info = folvane::ConvertBackgroundInfoToApi(settings->data);
        return 1;
    });
}

uint64_t FOLVANE_GetBackgroundSettingsFilePath(folvane_background_settings settings, char* buffer, uint32_t capacity)
{
    if (!settings)
        return 0;
    const std::string& path = settings->data.filePath;
    if (buffer && capacity >= path.size() && !path.empty())
        std::memcpy(buffer, path.data(), path.size());
    return path.size();
}

int32_t FOLVANE_SetBackgroundSettingsFilePath(folvane_background_settings settings, const char* path, int32_t flag)
{
    if (!settings || !path)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        settings->data.filePath = path;
        settings->data.imageChanged = flag == 1;
        settings->pathFromCaller = true;
        return 1;
    });
}

folvane_background_settings FOLVANE_LoadFirstBackgroundSettings(folvane_document doc)
{
    if (!doc)
        return nullptr;
    return FolvaneGuarded<folvane_background_settings>(nullptr, [&]() -> folvane_background_settings {
        PdfDocument* document = DocOf(doc);
        const int count = document->GetPageCount();
        for (int index = 0; index < count; ++index) {
            std::unique_ptr<folvane_background_settings_s> settings(new folvane_background_settings_s());
            if (document->LoadFirstBackgroundSettings(index, settings->data)) {
                settings->document = document;
                return settings.release();
            }
        }
        return nullptr;
    });
}

int32_t FOLVANE_DeleteBackground(folvane_document doc, int32_t page, int32_t backup)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfDocument* document = DocOf(doc);
        if (!HasPage(*document, page) || document->DeleteBackground(page, backup == 1) != 1)
            return 0;
        ClearHistory(*document);
        return 1;
    });
}

int32_t FOLVANE_RestoreBackupBackground(folvane_document doc, int32_t page)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfDocument* document = DocOf(doc);
        if (!HasPage(*document, page) || document->RestoreBackupBackground(page) != 1)
            return 0;
        ClearHistory(*document);
        return 1;
    });
}

int32_t FOLVANE_AddBackground(folvane_document doc, int32_t page, folvane_background_settings settings, int32_t replace)
{
    return Build(doc, page, settings, replace == 1 ? 1 : 0);
}

int32_t FOLVANE_UpdateBackground(folvane_document doc, int32_t page, folvane_background_settings settings)
{
    return Build(doc, page, settings, -1);
}

int32_t FOLVANE_DeleteBackgroundWithSettings(folvane_document doc, int32_t page, folvane_background_settings settings,
                                             int32_t deleteObjects)
{
    if (!doc || !settings)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfDocument* document = DocOf(doc);
        if (!HasPage(*document, page))
            return 0;
        BindToDocument(*settings, *document);
        if (document->DeleteBackgroundWithSettings(page, settings->data, deleteObjects == 1) != 1)
            return 0;
        ClearHistory(*document);
        return 1;
    });
}

int32_t FOLVANE_AddBackgroundVYImage(folvane_document doc, int32_t page, folvane_background_settings settings,
                                     int32_t replace, folvane_vy_image image)
{
    return BuildWithImage(doc, page, settings, replace == 1 ? 1 : 0, image);
}

int32_t FOLVANE_UpdateBackgroundVYImage(folvane_document doc, int32_t page, folvane_background_settings settings,
                                        folvane_vy_image image)
{
    return BuildWithImage(doc, page, settings, -1, image);
}
