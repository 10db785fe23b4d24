/*
 * Gives tests owning pointers for interface handles, a writer of small one-page PDFs, and
 * shortcuts into the undo history. The owning pointers release through the interface's own
 * functions, while the undo counts are read by casting the document handle to the engine object
 * behind it. A test can therefore step through the interface and check the effect on the engine's
 * manager.
 */
#pragma once

// Handles and undo steps of the interface as the interface tests hold and walk them.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "FzDocTestSupport.h"

#include "api/FolvaneActionApi.h"
#include "api/FolvaneCommentListApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneUndoApi.h"
#include "document/PdfDocument.h"
#include "undo/PdfUndoRedoManager.h"

namespace apitest {

// unique_ptr skips its deleter when empty, so a failed load that gave null closes nothing.
struct DocCloser {
    void operator()(folvane_document_s* doc) const { FOLVANE_CloseDoc(doc); }
};
using DocPtr = std::unique_ptr<folvane_document_s, DocCloser>;

struct ActionDeleter {
    void operator()(folvane_action_s* action) const { FOLVANE_DestroyAction(action); }
};
using ActionPtr = std::unique_ptr<folvane_action_s, ActionDeleter>;

struct AnnotInfoListCloser {
    void operator()(folvane_annot_info_list_s* list) const { FOLVANE_DestroyAnnotInfoList(list); }
};
using AnnotInfoListPtr = std::unique_ptr<folvane_annot_info_list_s, AnnotInfoListCloser>;

// A one-page file: the page is object 3, its content object 4, further objects from 5.
inline std::string WriteOnePage(const fzdoctest::TempDir& dir, const std::string& name, const std::string& boxes,
                                const std::string& content, const std::string& resources = "<< >>",
                                const std::vector<std::string>& extra = {}, const std::string& pageExtra = "")
{
    // Position in this list sets the object number the references rely on, so new objects belong
    // in extra. The strings go in as raw PDF syntax: boxes needs its keys, as in "/MediaBox [0 0
    // 200 200]", but resources is only the value. Content "0 g" gives /Length 3, as the newline
    // before endstream is not counted.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R " + boxes + " /Contents 4 0 R /Resources " + resources + " " + pageExtra +
            " >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    objects.insert(objects.end(), extra.begin(), extra.end());
    const std::string path = dir.File(name);
    fzdoctest::WriteFile(path, fzdoctest::MakePdf(objects));
    return path;
}

// The cast is unchecked and passes no ownership: the pointer is good only while the handle is
// open.
inline folvane::PdfDocument* Engine(folvane_document doc)
{
    return reinterpret_cast<folvane::PdfDocument*>(doc);
}

inline size_t UndoCount(folvane_document doc)
{
    return Engine(doc)->GetUndoRedoManager()->GetUndoCount();
}

inline size_t RedoCount(folvane_document doc)
{
    return Engine(doc)->GetUndoRedoManager()->GetRedoCount();
}

// The returned info is destroyed at once, so callers see the outcome only through the counts or
// the document.
inline void Undo(folvane_document doc)
{
    FOLVANE_DestroyUndoInfo(FOLVANE_Undo(doc));
}

inline void Redo(folvane_document doc)
{
    FOLVANE_DestroyUndoInfo(FOLVANE_Redo(doc));
}

} // namespace apitest
