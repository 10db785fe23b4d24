#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fz/FzObject.h"
#include "navigation/PdfFileSpec.h"
#include "types/PdfMatrix.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"
#include "annot/PdfPageComment.h"
#include "annot/PdfPageField.h"
#include "annot/PdfPageLink.h"

namespace folvane {

class PdfPageAnnotManager;

// How the annotation code sees a page: its coordinate transforms, its comment, link and field
// elements and the operations that change annotations. Rectangles and points are in rotated
// page space unless a name says otherwise.
class PdfAnnotPage {
public:
    virtual ~PdfAnnotPage() = default;

    // Page dictionary number in the low 32 bits, generation in the high ones.
    virtual uint64_t GetObjectId() const = 0;
    virtual PdfPageAnnotManager* GetAnnotManager() const = 0;
    virtual PdfRect DeviceToRotatedRect(const PdfRect& rect) const = 0;
    virtual PdfRect RotatedToDeviceRect(const PdfRect& rect) const = 0;
    virtual PdfPoint DeviceToRotatedPoint(const PdfPoint& point) const = 0;
    virtual PdfPoint RotatedToDevicePoint(const PdfPoint& point) const = 0;
    virtual PdfRect PdfToRotatedRect(const PdfRect& rect) const = 0;
    virtual PdfRect RotatedToPdfRect(const PdfRect& rect) const = 0;
    virtual PdfPoint PdfToRotatedPoint(const PdfPoint& point) const = 0;
    virtual PdfPoint RotatedToPdfPoint(const PdfPoint& point) const = 0;
    virtual PdfMatrix GetDeviceMatrix() const = 0;
    virtual PdfMatrix GetRotatedMatrix() const = 0;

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
