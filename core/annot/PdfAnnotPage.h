#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fz/FzObject.h"
#include "annot/PdfAnnotDocument.h"
#include "text/PdfTextPage.h"
#include "navigation/PdfFileSpec.h"
#include "types/PdfMatrix.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"
#include "annot/PdfPageComment.h"
#include "annot/PdfPageField.h"
#include "annot/PdfPageLink.h"

namespace folvane {

class PdfPageAnnotManager;

// How the annotation code sees a page beyond its text side (comment text is edited in text
// blocks): its comment, link and field elements and the operations that change annotations.
// Rectangles and points are in rotated page space unless a name says otherwise.
class PdfAnnotPage : public PdfTextPage {
public:
    PdfAnnotDocument* GetDocument() const override = 0;
    virtual PdfPageAnnotManager* GetAnnotManager() const = 0;
    virtual const std::vector<PdfPageComment*>& GetCommentElements() const = 0;
    virtual const std::vector<PdfPageLink*>& GetLinkElements() const = 0;
    virtual const std::vector<PdfPageField*>& GetFieldElements() const = 0;
    // Lists the comment, link and field elements again from the page's Annots.
    virtual void RebuildAnnotElements() = 0;
    // The page's annotations changed: boxes kept for hit tests are stale.
    virtual void InvalidateElementBoxes() = 0;

    virtual int GetCommentCount() const = 0;
    // Subtype 0 lists every comment.
    virtual std::vector<PdfPageComment::Data> GetCommentRecords(int subtype) const = 0;
    virtual std::vector<int> GetCommentTypeList() const = 0;
    virtual PdfPageComment::Data GetCommentRecordById(int commentId) const = 0;
    virtual PdfPageComment::Data GetCommentRecordByIndex(int index) const = 0;
    virtual bool AddComment(PdfPageComment::Data& data, bool undo) = 0;
    virtual bool UpdateComment(const PdfPageComment::Data& data, bool undo) = 0;
    virtual bool DeleteComment(int commentId, bool undo) = 0;
    virtual int DeleteAllComments() = 0;
    virtual PdfRect RefreshCommentAppearance(int commentId) = 0;
    virtual bool UpdateCommentMode(const PdfPageComment::Data& data) = 0;
    virtual PdfRect GetCommentPopupRect(int commentId) const = 0;
    virtual bool SetCommentPopupRect(int commentId, const PdfRect& rect) = 0;
    virtual PdfPageComment::ReplyData GetCommentReply(int replyId) const = 0;
    virtual std::vector<PdfPageComment::ReplyData> GetCommentTextReplies(int commentId) const = 0;
    virtual std::vector<PdfPageComment::ReplyData> GetCommentStateReplies(int commentId) const = 0;
    virtual bool AddCommentTextReply(int commentId, PdfPageComment::ReplyData& data) = 0;
    virtual bool UpdateCommentTextReply(const PdfPageComment::ReplyData& data) = 0;
    virtual bool DeleteCommentTextReply(int replyId) = 0;
    virtual bool AddCommentStateReply(int commentId, PdfPageComment::ReplyData& data) = 0;
    virtual bool DeleteCommentStateReply(int replyId) = 0;
    // The file specifications of the file-attachment comments, with the annotation's and the
    // page's ids; the name is the last path component of UF (F when UF is empty).
    virtual std::vector<std::unique_ptr<PdfFileSpec>> GetAttachmentFileSpecs() const = 0;

    virtual int GetLinkCount() const = 0;
    virtual std::vector<PdfPageLink::Data> GetLinkRecords() const = 0;
    virtual PdfPageLink::Data GetLinkRecordById(int linkId) const = 0;
    virtual PdfPageLink::Data GetLinkRecordByIndex(int index) const = 0;
    virtual bool AddLink(PdfPageLink::Data& data) = 0;
    virtual bool UpdateLink(const PdfPageLink::Data& data) = 0;
    virtual bool DeleteLink(int linkId) = 0;
    virtual int DeleteAllLinks() = 0;

    virtual int GetFieldCount() const = 0;
    virtual std::vector<PdfPageField::Data> GetFieldRecords() const = 0;
    virtual PdfPageField::Data GetFieldRecordById(int fieldId) const = 0;
    virtual bool AddPageField(PdfPageField::Data& data, bool undo) = 0;
    virtual bool UpdatePageField(const PdfPageField::Data& data) = 0;
    virtual bool DeletePageField(int fieldId) = 0;
    virtual int DeleteAllFields() = 0;
};

} // namespace folvane
