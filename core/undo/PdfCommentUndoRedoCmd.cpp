/*
 * Undoes and redoes comment edits by replaying stored records through a page's annotation manager.
 * Undo and Redo choose by kind: an add is undone by removal, a delete by adding the record back,
 * an update by writing the old record. Adds and updates use the batch when it is not empty, else
 * the single record. Adding and removing comments also work on an unloaded page through a
 * temporary one, while updates and reply changes need the loaded page and give 0 without it.
 */
#include "undo/PdfCommentUndoRedoCmd.h"

#include <memory>

#include "annot/PdfPageAnnotManager.h"
#include "document/PdfDocument.h"
#include "page/PdfAnnotPage.h"
#include "page/PdfPage.h"

namespace folvane {

namespace {

// Keeps the low 32 bits: 0x100000005 gives 5. A low half above 0x7fffffff turns negative, which
// the page lookups reject along with 0.
int LowNumber(uint64_t id)
{
    return static_cast<int>(static_cast<uint32_t>(id & 0xffffffffu));
}

} // namespace

PdfCommentUndoRedoCmd::PdfCommentUndoRedoCmd(PdfDocument* document, int32_t kind_) : kind(kind_), m_document(document)
{
}

PdfPage* PdfCommentUndoRedoCmd::LoadedPage(uint64_t id) const
{
    const int number = LowNumber(id);
    return m_document && number > 0 ? m_document->GetLoadedPageById(number) : nullptr;
}

// The caller owns the page returned and must delete it. The object number is first turned into an
// index, which is what the temporary page is made from.
PdfAnnotPage* PdfCommentUndoRedoCmd::TempPage(uint64_t id) const
{
    const int number = LowNumber(id);
    if (!m_document || number <= 0)
        return nullptr;
    const int index = m_document->GetPageIndexById(number);
    return index >= 0 ? m_document->CreateTempAnnotPage(index) : nullptr;
}

uint64_t PdfCommentUndoRedoCmd::PageOf(const PdfPageComment::Data& record) const
{
    // A record made before its page was known names the command's page.
    return record.pageId != 0 ? record.pageId : pageId;
}

int PdfCommentUndoRedoCmd::Remove(const PdfPageComment::Data& record) const
{
    const int number = LowNumber(record.id);
    // The loaded page is tried first, so that its elements can be kept in step with the
    // annotations.
    if (PdfPage* page = LoadedPage(PageOf(record))) {
        if (!page->GetAnnotManager()->DeleteComment(number))
            return 0;
        page->RemoveCommentElements(number);
        return 1;
    }
    std::unique_ptr<PdfAnnotPage> temp(TempPage(PageOf(record)));
    if (!temp || !temp->GetAnnotManager())
        return 0;
    return temp->GetAnnotManager()->DeleteComment(number) ? 1 : 0;
}

int PdfCommentUndoRedoCmd::Add(const PdfPageComment::Data& record) const
{
    // The record carries the comment's id, so the same annotation object goes back.
    PdfPageComment::Data copy = record;
    if (PdfPage* page = LoadedPage(PageOf(record))) {
        PdfPageComment* element = page->GetAnnotManager()->AddComment(copy);
        if (!element)
            return 0;
        // Here the element is handed to the page, whereas on the temporary path below this method
        // deletes it itself.
        page->AppendCommentElement(element);
        return 1;
    }
    std::unique_ptr<PdfAnnotPage> temp(TempPage(PageOf(record)));
    if (!temp || !temp->GetAnnotManager())
        return 0;
    // Declared after temp, so the element is destroyed before the page it came from.
    std::unique_ptr<PdfPageComment> element(temp->GetAnnotManager()->AddComment(copy));
    return element ? 1 : 0;
}

int PdfCommentUndoRedoCmd::Update(const PdfPageComment::Data& record) const
{
    PdfPage* page = LoadedPage(PageOf(record));
    if (!page)
        return 0;
    // The manager gets a copy, so the stored record stays unchanged for the next Undo or Redo.
    PdfPageComment::Data copy = record;
    return page->GetAnnotManager()->UpdateComment(copy, nullptr) ? 1 : 0;
}

// A failure does not stop the loop. Results of 0, 1 and 0 give 1, so 1 means that at least one
// record was removed, not all.
int PdfCommentUndoRedoCmd::RemoveEach(const std::vector<PdfPageComment::Data>& records) const
{
    int done = 0;
    for (const PdfPageComment::Data& record : records)
        done |= Remove(record);
    return done;
}

int PdfCommentUndoRedoCmd::AddEach(const std::vector<PdfPageComment::Data>& records) const
{
    int done = 0;
    for (const PdfPageComment::Data& record : records)
        done |= Add(record);
    return done;
}

int PdfCommentUndoRedoCmd::UpdateEach(const std::vector<PdfPageComment::Data>& records) const
{
    int done = 0;
    for (const PdfPageComment::Data& record : records)
        done |= Update(record);
    return done;
}

int PdfCommentUndoRedoCmd::AddReplyAgain() const
{
    PdfPage* page = LoadedPage(pageId);
    if (!page)
        return 0;
    // The record carries the reply's id: the same reply annotation goes back.
    PdfPageComment::ReplyData copy = reply;
    return page->GetAnnotManager()->AddReply(LowNumber(reply.inReplyTo), copy) ? 1 : 0;
}

int PdfCommentUndoRedoCmd::DeleteReplyAgain() const
{
    PdfPage* page = LoadedPage(pageId);
    return page && page->GetAnnotManager()->DeleteReply(reply.objectNumber) ? 1 : 0;
}

// One call serves both directions because it writes the text as it stands, so the text must
// already be restored. The result is 1 even when the page is not loaded.
int PdfCommentUndoRedoCmd::WriteCommentTextBack() const
{
    // The free text's dictionary follows its block: RC, DS and Contents as the text now is.
    if (PdfPage* page = LoadedPage(pageId))
        page->GetAnnotManager()->WriteCommentText(LowNumber(commentId));
    return 1;
}

int PdfCommentUndoRedoCmd::Undo()
{
    switch (kind) {
    case kAdd:
        return batch.empty() ? Remove(comment) : RemoveEach(batch);
    case kUpdate:
        // batch selects the mode but oldBatch supplies the values, so the two must be filled
        // together.
        return batch.empty() ? Update(oldComment) : UpdateEach(oldBatch);
    case kDelete:
        // Deletes have no batch form; only the single record is used, here and in Redo.
        return Add(comment);
    case kAddReply:
        return DeleteReplyAgain();
    case kUpdateReply: {
        PdfPage* page = LoadedPage(pageId);
        return page && page->GetAnnotManager()->UpdateTextReply(oldReply) ? 1 : 0;
    }
    case kDeleteReply:
        return AddReplyAgain();
    case kTextEdit:
        return WriteCommentTextBack();
    default:
        return 0;
    }
}

// Mirrors Undo: adds and deletes swap roles, and updates write the new record instead of the old
// one.
int PdfCommentUndoRedoCmd::Redo()
{
    switch (kind) {
    case kAdd:
        return batch.empty() ? Add(comment) : AddEach(batch);
    case kUpdate:
        return batch.empty() ? Update(comment) : UpdateEach(batch);
    case kDelete:
        return Remove(comment);
    case kAddReply:
        return AddReplyAgain();
    case kUpdateReply: {
        PdfPage* page = LoadedPage(pageId);
        return page && page->GetAnnotManager()->UpdateTextReply(reply) ? 1 : 0;
    }
    case kDeleteReply:
        return DeleteReplyAgain();
    case kTextEdit:
        return WriteCommentTextBack();
    default:
        return 0;
    }
}

} // namespace folvane
