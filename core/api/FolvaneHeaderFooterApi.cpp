/*
 * Puts headers and footers on single pages, changes and removes them, and reads settings back out
 * of a document. Each changing export wraps one document call in a lambda and hands it to Change,
 * which checks the document and the page, runs the call and then clears the undo history. Where
 * settings are involved, DataFor binds the handle to the target document just before the call, so
 * the record passed on belongs to that document.
 */
#include "FolvaneHeaderFooterApi.h"

#include <functional>
#include <memory>

#include "FolvaneDecorationHandle.h"
#include "api/FolvaneDocumentHandle.h"
#include "FolvaneGuard.h"
#include "decoration/PdfHeaderFooterSettingsData.h"
#include "document/PdfDocument.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::DocOf;
using folvane::FolvaneGuarded;
using folvane::PdfDocument;
using folvane::PdfHeaderFooterSettingsData;

namespace {

// The record with the ids of this document.
PdfHeaderFooterSettingsData& DataFor(folvane_header_footer_settings settings, PdfDocument& document)
{
    folvane::BindToDocument(*settings, document);
    return settings->data;
}

// Runs a changing operation on an existing page; the history goes only after it worked.
int32_t Change(folvane_document doc, int32_t page, const std::function<int(PdfDocument&)>& operation)
{
    if (!doc)
        return 0;
    return FolvaneGuarded<int32_t>(0, [&]() -> int32_t {
        PdfDocument* document = DocOf(doc);
        // The tests run left to right, so the operation never sees a bad index: with 3 pages,
        // index 3 gives 0 and the document stays as it was. A result other than 1 counts as
        // failure.
        if (page < 0 || page >= document->GetPageCount() || operation(*document) != 1)
            return 0;
        if (folvane::PdfUndoRedoManager* undo = document->GetUndoRedoManager())
            undo->Clear();
        return 1;
    });
}

} // namespace

int32_t FOLVANE_AddHeaderFooter(folvane_document doc, int32_t page, folvane_header_footer_settings settings,
                                int32_t replace)
{
    if (!settings)
        return 0;
    // DataFor sits inside the lambda, so a bad page index leaves the handle unbound, and an
    // exception from the binding is still caught.
    return Change(doc, page,
                  [&](PdfDocument& d) { return d.AddHeaderFooter(page, DataFor(settings, d), replace == 1); });
}

int32_t FOLVANE_UpdateHeaderFooter(folvane_document doc, int32_t page, folvane_header_footer_settings settings)
{
    if (!settings)
        return 0;
    return Change(doc, page, [&](PdfDocument& d) { return d.UpdateHeaderFooter(page, DataFor(settings, d)); });
}

int32_t FOLVANE_DeleteHeaderFooterWithSettings(folvane_document doc, int32_t page,
                                               folvane_header_footer_settings settings)
{
    if (!settings)
        return 0;
    return Change(doc, page,
                  [&](PdfDocument& d) { return d.DeleteHeaderFooterWithSettings(page, DataFor(settings, d)); });
}

int32_t FOLVANE_DeleteHeaderFooter(folvane_document doc, int32_t page, int32_t backup)
{
    return Change(doc, page, [&](PdfDocument& d) { return d.DeleteHeaderFooter(page, backup == 1); });
}

int32_t FOLVANE_RestoreBackupHeaderFooter(folvane_document doc, int32_t page)
{
    return Change(doc, page, [&](PdfDocument& d) { return d.RestoreBackupHeaderFooter(page); });
}

folvane_header_footer_settings FOLVANE_LoadFirstHeaderFooterSettings(folvane_document doc)
{
    if (!doc)
        return nullptr;
    return FolvaneGuarded<folvane_header_footer_settings>(nullptr, [&]() -> folvane_header_footer_settings {
        PdfDocument* document = DocOf(doc);
        for (int index = 0, count = document->GetPageCount(); index < count; ++index) {
            // A fresh handle for each page, so nothing a failed load wrote reaches the result.
            std::unique_ptr<folvane_header_footer_settings_s> settings(new folvane_header_footer_settings_s());
            if (document->LoadFirstHeaderFooterSettings(index, settings->data)) {
                settings->current = document->GetSerial();
                return settings.release();
            }
        }
        return nullptr;
    });
}
