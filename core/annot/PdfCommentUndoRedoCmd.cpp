/*
 * Undoes and redoes one change to a page's comments or replies by replaying stored records through
 * the page's annotation manager. Undo and Redo pick the operation by kind: an undone add removes,
 * an undone delete inserts, and an update writes the old or the new record. The changes go through
 * WithManager, which finds the loaded page or makes a temporary one. Removing a comment fills the
 * entry lists with its places in Annots and a later insertion reads them, so one command object
 * has to serve both directions. RefreshAppearances is a separate step that redraws the named
 * comments.
 */
#include "annot/PdfCommentUndoRedoCmd.h"

#include <functional>
#include <memory>
#include <unordered_set>

#include "annot/PdfPageAnnotManager.h"
#include "annot/PdfCommentWriter.h"
#include "annot/PdfAnnotDocument.h"
#include "annot/PdfAnnotPage.h"

namespace folvane {

namespace {

int LowNumber(uint64_t id)
{
    // Drops the generation, since the lookups here go by object number alone.
    return static_cast<int>(static_cast<uint32_t>(id & 0xffffffffu));
}

} // namespace

PdfCommentUndoRedoCmd::PdfCommentUndoRedoCmd(PdfAnnotDocument* document, int32_t kind_) : kind(kind_), m_document(document)
{
}

PdfAnnotPage* PdfCommentUndoRedoCmd::LoadedPage(uint64_t id) const
{
    const int number = LowNumber(id);
    // 0 is no object number, so an id that was never set finds no page.
    return m_document && number > 0 ? m_document->GetLoadedAnnotPageById(number) : nullptr;
}

PdfAnnotPage* PdfCommentUndoRedoCmd::TempPage(uint64_t id) const
{
    const int number = LowNumber(id);
    if (!m_document || number <= 0)
        return nullptr;
    const int index = m_document->GetPageIndexById(number);
    // The caller owns the new page; WithManager holds it in a unique_ptr.
    return index >= 0 ? m_document->CreateTempAnnotPage(index) : nullptr;
}

uint64_t PdfCommentUndoRedoCmd::PageOf(const PdfPageComment::Data& record) const
{
    // A record made before its page was known names the command's page.
    return record.pageId != 0 ? record.pageId : pageId;
}

int PdfCommentUndoRedoCmd::Remove(const PdfPageComment::Data& record, PdfAnnotsEntries& taken) const
{
    const int number = LowNumber(record.id);
    return WithManager(PageOf(record), [&](PdfPageAnnotManager& manager) {
        // The manager notes in taken where the references stood; Add hands the same list back when
        // the comment returns.
        return manager.RemoveComment(number, &taken) ? 1 : 0;
    });
}

int PdfCommentUndoRedoCmd::Add(const PdfPageComment::Data& record, const PdfAnnotsEntries& taken,
                               std::pair<PdfPageAnnotManager*, PdfPageComment*>* element) const
{
    // The record carries the comment's id, so the same annotation object goes back.
    PdfPageComment::Data copy = record;
    // A batch lists the elements of a loaded page after all went back, in its own order.
    const bool later = element && LoadedPage(PageOf(record));
    // A temporary page is gone once WithManager returns, so its element is listed inside the call.
    // The pointers put into *element outlive the call, which holds just for a loaded page.
    return WithManager(PageOf(record), [&](PdfPageAnnotManager& manager) {
        PdfPageComment* made = manager.InsertComment(copy, &taken, !later);
        if (made && later)
            *element = {&manager, made};
        return made ? 1 : 0;
    });
}

int PdfCommentUndoRedoCmd::Update(const PdfPageComment::Data& record) const
{
    // WriteComment changes the record it is given, its modification date for one, so it gets a
    // copy and the stored record stays as it was for the next replay.
    PdfPageComment::Data copy = record;
    return WithManager(PageOf(record), [&](PdfPageAnnotManager& manager) {
        return manager.GetCommentWriter()->WriteComment(copy, nullptr) ? 1 : 0;
    });
}

int PdfCommentUndoRedoCmd::WithManager(uint64_t page, const std::function<int(PdfPageAnnotManager&)>& operation) const
{
    // A loaded page without a manager gives 0; no temporary page is tried then.
    if (PdfAnnotPage* loaded = LoadedPage(page))
        return loaded->GetAnnotManager() ? operation(*loaded->GetAnnotManager()) : 0;
    // Not loaded: the change goes into the document's annotations through a page made for it.
    std::unique_ptr<PdfAnnotPage> temp(TempPage(page));
    if (!temp || !temp->GetAnnotManager())
        return 0;
    return operation(*temp->GetAnnotManager());
}

int PdfCommentUndoRedoCmd::RemoveEach(const std::vector<PdfPageComment::Data>& records,
                                      std::vector<PdfAnnotsEntries>& taken) const
{
    // Starts with empty lists so that places from an earlier removal do not mix with the new ones.
    taken.assign(records.size(), PdfAnnotsEntries());
    int done = 0;
    // Goes on after a record that fails; what was already removed is not put back.
    for (size_t i = 0; i < records.size(); ++i)
        done |= Remove(records[i], taken[i]);
    return done;
}

int PdfCommentUndoRedoCmd::AddEach(const std::vector<PdfPageComment::Data>& records,
                                   std::vector<PdfAnnotsEntries>& taken) const
{
    // Keeps the lists already there and gives an empty one to a record without, since taken[i] is
    // read for each record below.
    taken.resize(records.size());
    // Last taken off goes back first, so that each entry finds the array it was taken from;
    // the page's elements still follow the list.
    std::vector<std::pair<PdfPageAnnotManager*, PdfPageComment*>> elements(records.size(), {nullptr, nullptr});
    int done = 0;
    // With A, B and C removed in that order, C returns first, then B, then A; the loop below then
    // lists the elements as A, B, C.
    for (size_t i = records.size(); i-- > 0;)
        done |= Add(records[i], taken[i], &elements[i]);
    for (const auto& element : elements) {
        // Still null where the insertion failed or went through a temporary page.
        if (element.first)
            element.first->AppendCommentElement(element.second);
    }
    return done;
}

int PdfCommentUndoRedoCmd::UpdateEach(const std::vector<PdfPageComment::Data>& records) const
{
    int done = 0;
    for (const PdfPageComment::Data& record : records)
        done |= Update(record);
    return done;
}

int PdfCommentUndoRedoCmd::AddReplyAgain(const PdfAnnotsEntries* taken) const
{
    // The record carries the reply's id: the same reply annotation goes back.
    PdfPageComment::ReplyData copy = reply;
    // taken is null when an added reply is redone, because its undo collected no entries.
    return WithManager(pageId, [&](PdfPageAnnotManager& manager) {
        return manager.AddReply(LowNumber(reply.inReplyTo), copy, taken) ? 1 : 0;
    });
}

int PdfCommentUndoRedoCmd::DeleteReplyAgain(PdfAnnotsEntries* taken) const
{
    return WithManager(pageId, [&](PdfPageAnnotManager& manager) {
        return manager.DeleteReply(reply.objectNumber, taken) ? 1 : 0;
    });
}

int PdfCommentUndoRedoCmd::UpdateReply(const PdfPageComment::ReplyData& record) const
{
    return WithManager(pageId,
                       [&](PdfPageAnnotManager& manager) { return manager.UpdateTextReply(record) ? 1 : 0; });
}

int PdfCommentUndoRedoCmd::WriteCommentTextBack() const
{
    // The free text's dictionary follows its block: RC, DS and Contents as the text now is.
    if (PdfAnnotPage* page = LoadedPage(pageId))
        page->GetAnnotManager()->RefreshCommentAppearance(LowNumber(commentId));
    // Success even without a loaded page: this kind makes no change of its own that could fail.
    return 1;
}

void PdfCommentUndoRedoCmd::RefreshAppearance(uint64_t page, uint64_t comment) const
{
    const int number = LowNumber(comment);
    if (number <= 0)
        return;
    WithManager(page, [&](PdfPageAnnotManager& manager) {
        manager.RefreshCommentAppearance(number);
        return 1;
    });
}

void PdfCommentUndoRedoCmd::RefreshAppearances()
{
    // Just the ids and pages of the records are read, so the new records serve after an undo as
    // well. The reply kinds fall to the default and redraw nothing.
    switch (kind) {
    case kAdd:
    case kUpdate:
    case kDelete:
        if (batch.empty()) {
            RefreshAppearance(PageOf(comment), comment.id);
        } else {
            for (const PdfPageComment::Data& record : batch)
                RefreshAppearance(PageOf(record), record.id);
        }
        break;
    case kTextEdit:
        RefreshAppearance(pageId, commentId);
        break;
    default:
        break;
    }
}

int PdfCommentUndoRedoCmd::Undo()
{
    switch (kind) {
    case kAdd:
        return batch.empty() ? Remove(comment, entries) : RemoveEach(batch, batchEntries);
    case kUpdate:
        // batch decides for both directions, so oldBatch has to be filled whenever batch is; left
        // empty, the undo would do nothing and give 0.
        return batch.empty() ? Update(oldComment) : UpdateEach(oldBatch);
    case kDelete:
        // Deletions have no batch form: the single record is used even if batch holds something.
        return Add(comment, entries);
    case kAddReply:
        return DeleteReplyAgain(nullptr);
    case kUpdateReply:
        return UpdateReply(oldReply);
    case kDeleteReply:
        return AddReplyAgain(&entries);
    case kTextEdit:
        return WriteCommentTextBack();
    default:
        return 0;
    }
}

int PdfCommentUndoRedoCmd::Redo()
{
    switch (kind) {
    case kAdd:
        return batch.empty() ? Add(comment, entries) : AddEach(batch, batchEntries);
    case kUpdate:
        return batch.empty() ? Update(comment) : UpdateEach(batch);
    case kDelete:
        return Remove(comment, entries);
    case kAddReply:
        return AddReplyAgain(nullptr);
    case kUpdateReply:
        return UpdateReply(reply);
    case kDeleteReply:
        return DeleteReplyAgain(&entries);
    case kTextEdit:
        return WriteCommentTextBack();
    default:
        return 0;
    }
}

} // namespace folvane
