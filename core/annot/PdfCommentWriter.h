#pragma once

#include <cstdint>

#include "annot/PdfPageComment.h"
#include "fz/FzObject.h"
#include "types/PdfRect.h"

namespace folvane {

class PdfAnnot;
class PdfAnnotPage;
class PdfCompositeUndoRedoCmd;
class PdfPageAnnotManager;
class PdfSoundData;

// Comment records written into annotation dictionaries for the page's annotation manager: the
// rect a record's points give, new comment dictionaries, the record's entries, popups, attached
// files and sounds. The manager files the annotations and holds the comment elements.
class PdfCommentWriter {
public:
    PdfCommentWriter(PdfPageAnnotManager* manager, PdfAnnotPage* page);
    PdfCommentWriter(const PdfCommentWriter&) = delete;
    PdfCommentWriter& operator=(const PdfCommentWriter&) = delete;

    // The new dictionary of a comment record: its rect from its points, IT from the comment
    // type; the new id goes into the record. Empty when the type makes no annotation, the
    // points give no usable rect or the library fails.
    FzObject CreateCommentAnnotDict(PdfPageComment::Data& data);
    // The record's rect (rotated space) from its points, by comment type; a kind whose points
    // do not meet its rule keeps the rect it has. True when the rect has width and height;
    // false, with the rect left alone, for a coordinate that is not finite.
    bool ComputeCommentRect(PdfPageComment::Data& data) const;
    // Writes the record into the annotation of its id; 0 when there is none. A free text's
    // block is laid out in its new box unrecorded (the composite, which may be null, gets
    // nothing): undo and redo write a record again.
    int WriteComment(PdfPageComment::Data& data, PdfCompositeUndoRedoCmd* composite);
    // FileAttachment only: its file specification becomes one of the document's embedded files;
    // without one, the record's path is attached when localFile says the local caller gave it
    // (FS and Contents written). The filespec's id goes into the record. False only when
    // the local file could not be attached.
    bool AttachCommentFile(PdfAnnot& annot, PdfPageComment::Data& data, bool localFile);
    // The sound as the annotation's Sound stream (Name Speaker unless it has one); false when
    // it could not be written.
    bool WriteSound(const FzObject& annot, const PdfSoundData& sound) const;
    // Gives a comment of a kind that shows one a Popup when it has none; a rectangle without
    // area places it beside the comment, inside the page.
    void EnsurePopup(PdfAnnot& annot, const PdfRect& popupRect);
    // A State outside its model's names reads as the model's default; the annotation's first
    // change writes both keys back as text strings (loading writes nothing).
    static void NormaliseReviewState(PdfAnnot& annot);

private:
    PdfPageAnnotManager* m_manager = nullptr;
    PdfAnnotPage* m_page = nullptr;
};

} // namespace folvane
