#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "types/PdfColor.h"
#include "types/PdfMatrix.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"
#include "page/PdfPageComment.h"
#include "page/PdfPageField.h"
#include "page/PdfPageLink.h"

namespace folvane {

class FzObject;
class PdfAnnot;
class PdfPage;
class PdfTextCursor;

// The annotations of one loaded page, keyed by object number. The comment, link and field
// editing is not there yet: those operations answer the neutral failure.
class PdfPageAnnotManager {
public:
    explicit PdfPageAnnotManager(PdfPage* page);
    PdfPageAnnotManager(const PdfPageAnnotManager&) = delete;
    PdfPageAnnotManager& operator=(const PdfPageAnnotManager&) = delete;
    ~PdfPageAnnotManager();

    PdfPage* GetPage() const { return m_page; }
    void SetTextCursor(PdfTextCursor* cursor) { m_textCursor = cursor; }
    PdfTextCursor* GetTextCursor() const { return m_textCursor; }

    // Deletes every annotation held.
    void Clear();
    // Reads the page's Annots again (one entry per annotation dictionary).
    void LoadAnnots();
    PdfAnnot* FindAnnot(int objectNumber) const;
    // Ascending object number (annotations without area left out), Redact annotations after
    // the others, then the drawable annotations of unknown kinds in load order.
    std::vector<PdfAnnot*> GetAnnotsInDrawOrder() const;
    int GetAnnotCount() const { return static_cast<int>(m_annots.size()); }

    // New elements, owned by the caller.
    std::vector<PdfPageComment*> CreateCommentElements();
    std::vector<PdfPageLink*> CreateLinkElements();
    std::vector<PdfPageField*> CreateFieldElements();

    // Moves every annotation of the page by the PDF-space matrix: Rect, QuadPoints, InkList,
    // L and Vertices. Appearance streams, callouts and border widths stay.
    void TransformAnnots(const PdfMatrix& matrix);

    PdfRect GetPopupRect(int objectNumber) const;
    bool SetPopupRect(int objectNumber, const PdfRect& rect);

    uint32_t DeleteAllComments();
    bool UpdateCommentMode(const PdfPageComment::Data& data);
    PdfRect RefreshCommentAppearance(int objectNumber);
    PdfPageComment::ReplyData GetReplyData(int replyId) const;
    std::vector<PdfPageComment::ReplyData> GetTextReplies(int commentId) const;
    std::vector<PdfPageComment::ReplyData> GetStateReplies(int commentId) const;
    bool AddReply(int commentId, PdfPageComment::ReplyData& data);
    bool UpdateTextReply(const PdfPageComment::ReplyData& data);
    bool DeleteReply(int replyId);

    void UpdateCommentSelection(int commentId, const PdfPoint& start, const PdfPoint& end);
    bool SetCommentFocus(int commentId, const PdfPoint& point);
    bool KillCommentFocus(int commentId);
    int MoveCommentCursor(int commentId, int direction);

    bool UpdateLink(const PdfPageLink::Data& data);
    bool DeleteLink(int objectNumber);
    uint32_t DeleteAllLinks();
    bool UpdateField(const PdfPageField::Data& data);
    bool DeleteField(int objectNumber);
    uint32_t DeleteAllFields();

    // The default-appearance values of a DA string: the operand before the first Tf (at
    // position 2 or later) and the one two before it, the three before the first rg (at
    // position 3 or later).
    static std::string ParseDAFontName(const FzObject& da);
    static float ParseDAFontSize(const FzObject& da);
    static PdfColor ParseDAColor(const FzObject& da);

private:
    // The held action, default appearance, destination and file specification of a new
    // annotation of a known kind.
    void LoadActionAndAppearance(PdfAnnot& annot) const;
    void LoadSubtypeData(PdfAnnot& annot) const;

    PdfPage* m_page = nullptr;
    std::map<int32_t, PdfAnnot*> m_annots;
    std::map<int32_t, PdfAnnot*> m_deletedAnnots;
    std::vector<PdfAnnot*> m_untypedAnnots;
    PdfTextCursor* m_textCursor = nullptr;
};

} // namespace folvane
