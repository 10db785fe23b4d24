#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "model/PdfDocChange.h"
#include "annot/PdfAnnotsEntry.h"
#include "annot/PdfPageComment.h"
#include "undo/PdfUndoRedoCmd.h"

namespace folvane {

class PdfAnnotPage;
class PdfAnnotDocument;
class PdfPageAnnotManager;

// One change of the comments of a page, replayed through the page's annotation manager from
// copies of the records. Pages are found again by object number: a comment or reply whose page
// is not loaded is changed through a temporary page.
class PdfCommentUndoRedoCmd : public PdfUndoRedoCmd {
public:
    enum Kind : int32_t {
        kAdd = 0, kUpdate = 1, kDelete = 2, kAddReply = 3, kUpdateReply = 4, kDeleteReply = 5,
        // Heads the composite of a comment text edit; names the comment and changes nothing.
        kTextEdit = 6,
    };

    PdfCommentUndoRedoCmd(PdfAnnotDocument* document, int32_t kind);

    // 1 when the change was reverted / applied; 0 when nothing could be done (page or
    // annotation gone), also for a batch none of whose records was applied.
    int Undo() override;
    int Redo() override;
    uint32_t GetChangeKinds() const override { return PdfDocChange::kAnnotations; }
    uint64_t GetChangedPageId() const override { return pageId; }
    // Rebuilds the appearance of the comments the step names, as they now are.
    void RefreshAppearances() override;

    int32_t kind = 0;
    // Page object number | generation << 32.
    uint64_t pageId = 0;
    uint64_t commentId = 0;
    // Add: the comment added; update: the record after it; delete: the comment deleted.
    PdfPageComment::Data comment;
    PdfPageComment::Data oldComment;
    PdfPageComment::ReplyData reply;
    PdfPageComment::ReplyData oldReply;
    // A batch of adds or updates when not empty; the single records are then not read.
    std::vector<PdfPageComment::Data> batch;
    std::vector<PdfPageComment::Data> oldBatch;
    // The Annots entries the record's comment (one list per batch record) had when it was last
    // taken off its page, so that putting it back restores the page's Annots as it was.
    PdfAnnotsEntries entries;
    std::vector<PdfAnnotsEntries> batchEntries;

private:
    int Remove(const PdfPageComment::Data& record, PdfAnnotsEntries& taken) const;
    // The new element, with its manager, goes into element when given, to be listed later;
    // else it is listed at once.
    int Add(const PdfPageComment::Data& record, const PdfAnnotsEntries& taken,
            std::pair<PdfPageAnnotManager*, PdfPageComment*>* element = nullptr) const;
    int Update(const PdfPageComment::Data& record) const;
    // 1 when at least one record was applied.
    int RemoveEach(const std::vector<PdfPageComment::Data>& records, std::vector<PdfAnnotsEntries>& taken) const;
    int AddEach(const std::vector<PdfPageComment::Data>& records, std::vector<PdfAnnotsEntries>& taken) const;
    int UpdateEach(const std::vector<PdfPageComment::Data>& records) const;
    // With the entries a deletion took, the replies to the reply come back with it.
    int AddReplyAgain(const PdfAnnotsEntries* taken) const;
    int DeleteReplyAgain(PdfAnnotsEntries* taken) const;
    int UpdateReply(const PdfPageComment::ReplyData& record) const;
    // The operation on the annotation manager of the loaded page of the id, else of a temporary
    // page released afterwards; 0 when the id names no page.
    int WithManager(uint64_t page, const std::function<int(PdfPageAnnotManager&)>& operation) const;
    uint64_t PageOf(const PdfPageComment::Data& record) const;
    PdfAnnotPage* LoadedPage(uint64_t id) const;
    int WriteCommentTextBack() const;
    void RefreshAppearance(uint64_t page, uint64_t comment) const;
    // A temporary annotation page for the page of the id; null when it has none.
    PdfAnnotPage* TempPage(uint64_t id) const;

    PdfAnnotDocument* m_document = nullptr;
};

} // namespace folvane
