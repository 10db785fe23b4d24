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
    // The page's annotations with their comment, link and field elements.
    virtual PdfPageAnnotManager* GetAnnotManager() const = 0;

    virtual bool AddComment(PdfPageComment::Data& data, bool undo) = 0;
    virtual bool UpdateComment(const PdfPageComment::Data& data, bool undo) = 0;
    virtual bool DeleteComment(int commentId, bool undo) = 0;
    virtual bool AddCommentTextReply(int commentId, PdfPageComment::ReplyData& data) = 0;
    virtual bool UpdateCommentTextReply(const PdfPageComment::ReplyData& data) = 0;
    virtual bool DeleteCommentTextReply(int replyId) = 0;
    virtual bool AddCommentStateReply(int commentId, PdfPageComment::ReplyData& data) = 0;
    virtual bool DeleteCommentStateReply(int replyId) = 0;

    virtual bool AddLink(PdfPageLink::Data& data) = 0;
    virtual bool UpdateLink(const PdfPageLink::Data& data) = 0;
    virtual bool DeleteLink(int linkId) = 0;

    virtual bool AddPageField(PdfPageField::Data& data, bool undo) = 0;
    virtual bool UpdatePageField(const PdfPageField::Data& data) = 0;
    virtual bool DeletePageField(int fieldId) = 0;
};

} // namespace folvane
