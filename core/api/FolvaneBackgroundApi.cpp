/*
 * Lets C callers create, load, add, update, delete and restore page backgrounds. A settings handle
 * owns a PdfBackgroundSettingsData; it comes from a record or from the document, may get another
 * file path, and is then passed to the calls that draw or delete. Adding and updating share one
 * route: a replace code goes through BuildDecoration or BuildDecorationWithImage to Run, which
 * picks the document method. Deleting and restoring call the document directly and clear the
 * decoration history once they succeed.
 */
#include "FolvaneBackgroundApi.h"

#include <cstring>
#include <memory>

#include "api/FolvaneDocumentHandle.h"
#include "FolvaneConvert.h"
#include "FolvaneGuard.h"
#include "FolvaneDecorationHandle.h"
#include "decoration/PdfBackgroundSettingsData.h"
#include "document/PdfDocument.h"

using folvane::DocOf;
using folvane::BindToDocument;
using folvane::FolvaneGuarded;
using folvane::PdfBackgroundSettingsData;
using folvane::PdfDocument;

namespace {

// Add (replace 0 or 1) or update (replace -1).
int Run(PdfDocument& document, int page, PdfBackgroundSettingsData& data, int replace)
{
    // One int carries both the operation and the flag so that a single callback serves all four
    // entry points: -1 updates, 0 adds beside what is there, 1 adds with replace set to true.
    return replace < 0 ? document.UpdateBackground(page, data) : document.AddBackground(page, data, replace == 1);
}

int32_t Build(folvane_document doc, int32_t page, folvane_background_settings settings, int replace)
{
    if (!doc || !settings)
        return 0;
    return folvane::BuildDecoration(DocOf(doc), page, settings, replace, Run);
}

int32_t BuildWithImage(folvane_document doc, int32_t page, folvane_background_settings settings, int replace,
                       folvane_vy_image image)
{
    // Only the document and the settings are tested here; image is handed on as it came, null
    // included.
    if (!doc || !settings)
        return 0;
    return folvane::BuildDecorationWithImage(DocOf(doc), page, settings, replace, image, Run);
}

} // namespace

folvane_background_settings FOLVANE_CreateBackgroundSettings(const FOLVANE_BACKGROUND_INFO_s* info)
{
    if (!info)
        return nullptr;
    return FolvaneGuarded<folvane_background_settings>(nullptr, [&]() -> folvane_background_settings {
        // The unique_ptr holds the settings while the record is converted, so they are freed if
        // the conversion throws. release then passes ownership to the caller, who ends it with
        // FOLVANE_DestroyBackgroundSettings.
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
    // With a null info the result 1 only confirms that the handle is not null.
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
    // A reference, not a copy: nothing here allocates, so the body needs no guard.
    const std::string& path = settings->data.filePath;
    // Size-then-fill without a terminating zero: a path of 20 bytes is copied into a capacity of
    // 20, while 19 leaves the buffer untouched. The result is 20 both times.
    if (buffer && capacity >= path.size() && !path.empty())
        std::memcpy(buffer, path.data(), path.size());
    return path.size();
}

int32_t FOLVANE_SetBackgroundSettingsFilePath(folvane_background_settings settings, const char* path, int32_t flag)
{
    if (!settings || !path)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        // The assignment comes first because it may throw; the two flags below then still describe
        // the old path.
        settings->data.filePath = path;
        // Only a flag of exactly 1 marks the image as changed; any other value clears a mark set
        // by an earlier call.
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
        // The shared helper supplies the index and the data to fill; the lambda only ties it to
        // the background loader of this document.
        return folvane::LoadFirstDecorationSettings<folvane_background_settings_s>(
            *document, [document](int index, PdfBackgroundSettingsData& data) {
                return document->LoadFirstBackgroundSettings(index, data);
            });
    });
}

int32_t FOLVANE_DeleteBackground(folvane_document doc, int32_t page, int32_t backup)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfDocument* document = DocOf(doc);
        // The page is tested first, so the document is not asked to delete on a page that does not
        // exist. Only a result of exactly 1 counts as deleted.
        if (!folvane::DecorationPageExists(*document, page) || document->DeleteBackground(page, backup == 1) != 1)
            return 0;
        // Reached only after a successful delete, so a refused call leaves the history as it was.
        folvane::ClearDecorationHistory(*document);
        return 1;
    });
}

int32_t FOLVANE_RestoreBackupBackground(folvane_document doc, int32_t page)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfDocument* document = DocOf(doc);
        if (!folvane::DecorationPageExists(*document, page) || document->RestoreBackupBackground(page) != 1)
            return 0;
        folvane::ClearDecorationHistory(*document);
        return 1;
    });
}

int32_t FOLVANE_AddBackground(folvane_document doc, int32_t page, folvane_background_settings settings, int32_t replace)
{
    // Every value but 1 becomes 0. Passed on as it is, a replace of -1 from the caller would make
    // Run update instead of add.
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
        if (!folvane::DecorationPageExists(*document, page))
            return 0;
        // Binding waits for the page test, so a missing page leaves the settings unbound, and it
        // precedes the delete, which works from settings->data.
        BindToDocument(*settings, *document);
        if (document->DeleteBackgroundWithSettings(page, settings->data, deleteObjects == 1) != 1)
            return 0;
        folvane::ClearDecorationHistory(*document);
        return 1;
    });
}

int32_t FOLVANE_AddBackgroundVYImage(folvane_document doc, int32_t page, folvane_background_settings settings,
                                     int32_t replace, folvane_vy_image image)
{
    // replace is narrowed to 0 or 1 here too, which keeps -1 reserved for the update call below.
    return BuildWithImage(doc, page, settings, replace == 1 ? 1 : 0, image);
}

int32_t FOLVANE_UpdateBackgroundVYImage(folvane_document doc, int32_t page, folvane_background_settings settings,
                                        folvane_vy_image image)
{
    return BuildWithImage(doc, page, settings, -1, image);
}
