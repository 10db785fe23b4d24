#pragma once

#include <cstdint>
#include <vector>

#include "FolvaneUndoApi.h"

namespace folvane {

class PdfEmbeddedFileUndoRedoCmd;
class PdfOutlinesUndoRedoCmd;
class PdfUndoRedoCmd;

// What one undo or redo step touched; the object behind a folvane_undo_info handle.
struct PdfUndoInfo {
    int32_t target = 0;
    int32_t operation = 0;
    int64_t outlineIds[9] = {};
    std::vector<FOLVANE_UNDO_OBJECT_INFO_s> objects;
    std::vector<FOLVANE_UNDO_PAGE_INFO_s> pages;
    bool refresh = false;
};

// The info of a command before it runs; null when the command reports nothing. A composite
// reports its first child.
PdfUndoInfo* BuildUndoInfoRecord(PdfUndoRedoCmd* command);

// The rows of the attachment (target 0) and outline (target 6) commands.
PdfUndoInfo* BuildAttachmentUndoInfo(const PdfEmbeddedFileUndoRedoCmd& command);
PdfUndoInfo* BuildOutlineUndoInfo(const PdfOutlinesUndoRedoCmd& command);

} // namespace folvane
