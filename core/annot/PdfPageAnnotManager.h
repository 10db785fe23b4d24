#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "annot/PdfAnnotsEntry.h"
#include "fz/FzObject.h"
#include "undo/PdfLinkActionState.h"
#include "types/PdfElementIndex.h"
#include "types/PdfColor.h"
#include "types/PdfMatrix.h"
#include "types/PdfPoint.h"
#include "types/PdfRect.h"
#include "annot/PdfPageComment.h"
#include "annot/PdfPageField.h"
#include "annot/PdfPageLink.h"

namespace folvane {

class PdfSoundData;

class FzObject;
class PdfAnnot;
class PdfCompositeUndoRedoCmd;
class PdfForm;
class PdfCommentWriter;
class PdfFieldEditor;
class PdfFreeTextEditor;
class PdfLinkEditor;
class PdfAnnotPage;
class PdfFileSpec;
class PdfTextBlock;
class PdfTextCursor;
class PdfUndoRedoCmd;

// The annotations of one loaded page, keyed by object number, with their comment, link and
// field elements: the one owner of the page's annotation state.
class PdfPageAnnotManager {
    // The link, field and comment-writing parts share the filing of annotations and the
    // element lists.
    friend class PdfLinkEditor;
    friend class PdfFieldEditor;
    friend class PdfCommentWriter;

public:
    explicit PdfPageAnnotManager(PdfAnnotPage* page);
    PdfPageAnnotManager(const PdfPageAnnotManager&) = delete;
    PdfPageAnnotManager& operator=(const PdfPageAnnotManager&) = delete;
    ~PdfPageAnnotManager();

    PdfAnnotPage* GetPage() const { return m_page; }
    // The page's comment, link and field elements, owned here, in the order RebuildAnnotElements
    // made them with the ones added since at the end, and indexed by number (lookups by id are
    // map lookups, not walks of the lists).
    const std::vector<PdfPageComment*>& GetCommentElements() const { return m_comments; }
    const std::vector<PdfPageLink*>& GetLinkElements() const { return m_links; }
    const std::vector<PdfPageField*>& GetFieldElements() const { return m_fields; }
    // Reloads the annotations and replaces the comment, link and field elements.
    void RebuildAnnotElements();
    // Whether the elements were made (RebuildAnnotElements).
    bool HasAnnotElements() const { return m_annotElementsBuilt; }
    // The boxes of the comment and of the link elements in rotated page space, in element
    // order, for the element under a point: built on first need and kept until the page's
    // annotations change (every such change calls InvalidateElementBoxes) or its matrix does.
    struct ElementBox {
        PdfRect rect;
        uint64_t id = 0;
        bool redaction = false;
    };
    const std::vector<ElementBox>& GetCommentBoxes() const;
    const std::vector<ElementBox>& GetLinkBoxes() const;
    void InvalidateElementBoxes() { m_boxesValid = false; }
    // How many times the boxes were built.
    uint64_t GetElementBoxBuilds() const { return m_boxBuilds; }

    // Records of the elements. Subtype 0 lists every comment; a miss gives the default record.
    int GetCommentCount() const;
    std::vector<PdfPageComment::Data> GetCommentRecords(int subtype) const;
    std::vector<int> GetCommentTypeList() const;
    PdfPageComment::Data GetCommentRecordById(int commentId) const;
    PdfPageComment::Data GetCommentRecordByIndex(int index) const;
    // The comment's record from its element, else from its annotation; the default record when
    // the number names no comment.
    PdfPageComment::Data CommentRecordOf(int commentId) const;
    // The file specifications of the file-attachment comments, with the annotation's and the
    // page's ids; the name is the last path component of UF (F when UF is empty).
    std::vector<std::unique_ptr<PdfFileSpec>> GetAttachmentFileSpecs() const;
    int GetLinkCount() const;
    std::vector<PdfPageLink::Data> GetLinkRecords() const;
    PdfPageLink::Data GetLinkRecordById(int linkId) const;
    PdfPageLink::Data GetLinkRecordByIndex(int index) const;
    int GetFieldCount() const;
    std::vector<PdfPageField::Data> GetFieldRecords() const;
    PdfPageField::Data GetFieldRecordById(int fieldId) const;

    // The one way elements come and go: each puts the annotation on the page or takes it off
    // and lists or drops its element (and those of the group members that came or went with
    // it) in the same call. A record without id makes a new annotation. Insert gives the
    // element, kept here (listed only later, by AppendCommentElement, when list is false: a
    // batch lists its comments in its own order); null when nothing was made. A removed
    // comment is kept for putting back, its Annots entries go into entries when given; a
    // removed field leaves the document's form too.
    PdfPageComment* InsertComment(PdfPageComment::Data& data, const PdfAnnotsEntries* entries = nullptr,
                                  bool list = true);
    bool RemoveComment(int objectNumber, PdfAnnotsEntries* entries = nullptr);
    PdfPageLink* InsertLink(PdfPageLink::Data& data);
    bool RemoveLink(int objectNumber);
    PdfPageField* InsertField(PdfPageField::Data& data);
    bool RemoveField(int objectNumber);
    void AppendCommentElement(PdfPageComment* element);
    // The free-text editing of the page's comments, and the changes of its links and fields.
    PdfFreeTextEditor* GetFreeTextEditor() const { return m_freeText.get(); }
    PdfLinkEditor* GetLinkEditor() const { return m_linkEditor.get(); }
    PdfFieldEditor* GetFieldEditor() const { return m_fieldEditor.get(); }
    // The writing of comment records into their dictionaries.
    PdfCommentWriter* GetCommentWriter() const { return m_commentWriter.get(); }
    // Takes the command and pushes it on the document's undo history.
    void PushUndoCommand(PdfUndoRedoCmd* command);

    // Changes of the comments and replies, each one undo step (a comment's only when undo says
    // so) that replays through the inserts and removes above.
    bool AddComment(PdfPageComment::Data& data, bool undo);
    bool UpdateComment(const PdfPageComment::Data& data, bool undo);
    // A kind that makes no element has no record to put back: its deletion records no step.
    bool DeleteComment(int commentId, bool undo);
    bool AddCommentTextReply(int commentId, PdfPageComment::ReplyData& data);
    bool UpdateCommentTextReply(const PdfPageComment::ReplyData& data);
    bool DeleteCommentTextReply(int replyId);
    bool AddCommentStateReply(int commentId, PdfPageComment::ReplyData& data);
    bool DeleteCommentStateReply(int replyId);

    // Elements indexed so far (the work of the lookups by id).
    uint64_t GetIndexedElementCount() const
    {
        return m_commentIndex.GetIndexedCount() + m_linkIndex.GetIndexedCount() + m_fieldIndex.GetIndexedCount();
    }
    void SetTextCursor(PdfTextCursor* cursor) { m_textCursor = cursor; }
    PdfTextCursor* GetTextCursor() const { return m_textCursor; }

    // Deletes every annotation held.
    void Clear();
    // Reads the page's Annots again (one entry per annotation dictionary).
    void LoadAnnots();
    // Files one indirect annotation dictionary: a known kind under its number (replacing the
    // one held there), an unknown kind with area and AP among the drawn ones; else nothing.
    void LoadAnnot(const FzObject& dict);
    // By object number or by the id of a dictionary held in Annots itself (also after it
    // became an object of its own).
    PdfAnnot* FindAnnot(int objectNumber) const;
    // Ids of dictionaries held in Annots itself start here, above every object number.
    static constexpr int32_t kDirectIdBase = 0x40000000;
    // FindAnnot for a change: a dictionary held in Annots itself first becomes an object of
    // its own, listed where it stood. Null when there is none or it could not be made one.
    PdfAnnot* FindAnnotToEdit(int id);
    // After its dictionary was put back from a copy: the annotation's loaded forms are stale.
    void ForgetAppearanceForms(int objectNumber) const;
    // Ascending object number (annotations without area left out, but for notes, which show a
    // built icon at their point), Redact annotations after
    // the others, then the drawable annotations of unknown kinds in load order.
    std::vector<PdfAnnot*> GetAnnotsInDrawOrder() const;
    int GetAnnotCount() const { return static_cast<int>(m_annots.size()); }

    // What LoadAnnots and the element lists would give, read from the page's Annots without
    // filing anything: the comment types in list order, the number of link elements.
    std::vector<int> ReadCommentTypes() const;
    int ReadLinkCount() const;

    // New elements, owned by the caller.
    std::vector<PdfPageComment*> CreateCommentElements();
    std::vector<PdfPageLink*> CreateLinkElements();
    std::vector<PdfPageField*> CreateFieldElements();

    // Moves every annotation of the page by the PDF-space matrix: Rect, QuadPoints, InkList,
    // L, Vertices and a callout's CL. Appearance streams, RD and border widths stay.
    void TransformAnnots(const PdfMatrix& matrix);

    PdfRect GetPopupRect(int objectNumber) const;
    // Moves the Popup annotation the comment names (never the comment) to the rotated-space
    // rectangle; false when there is none or the rectangle is not finite or reaches above or
    // below the media box.
    bool SetPopupRect(int objectNumber, const PdfRect& rect);

    // A new indirect annotation dictionary of the page's document, not yet listed in Annots:
    // Type, Subtype, Rect (only with width and height; PDF space), P, F and CreationDate.
    // Empty for a type outside 1-28 or when the library fails.
    FzObject CreateAnnotDict(int annotType, int32_t commentType, const PdfRect& rect);
    // F of a new annotation of the type, for the comment type (0 for no comment).
    static int GetDefaultAnnotFlags(int annotType, int32_t commentType);
    // Appends a reference to the dictionary at the end of the page's own Annots (made when
    // missing).
    void AppendToPageAnnots(const FzObject& dict);
    // Takes every reference to the dictionary out of the page's Annots; the object stays.
    void RemoveFromPageAnnots(const FzObject& dict);

    // Takes every comment off the page; the elements are made again from what stayed.
    uint32_t DeleteAllComments();
    bool UpdateCommentMode(const PdfPageComment::Data& data);
    PdfRect RefreshCommentAppearance(int objectNumber);
    PdfPageComment::ReplyData GetReplyData(int replyId) const;
    std::vector<PdfPageComment::ReplyData> GetTextReplies(int commentId) const;
    std::vector<PdfPageComment::ReplyData> GetStateReplies(int commentId) const;
    // Put back (a record with id) with the entries its deletion took, the replies to it and
    // their popups go back where they stood too.
    bool AddReply(int commentId, PdfPageComment::ReplyData& data, const PdfAnnotsEntries* entries = nullptr);
    bool UpdateTextReply(const PdfPageComment::ReplyData& data);
    // The replies to the reply, and their popups, go with it; the Annots entries taken out go
    // into entries when given.
    bool DeleteReply(int replyId, PdfAnnotsEntries* entries = nullptr);

    // Takes every link off the page; the elements are made again from what stayed.
    uint32_t DeleteAllLinks();
    // Takes every widget off the page and out of the form; the numbers of the widgets removed go
    // into removed when given. The elements are made again from what stayed.
    uint32_t DeleteAllFields(std::vector<int>* removed = nullptr);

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
    // A dictionary held in Annots itself: a known kind is filed under its id, like the
    // others; an unknown one with area and AP is only drawn.
    void LoadDirectAnnot(const FzObject& dict);
    // The id of a dictionary held in Annots itself, given on first sight and kept for the
    // manager's life (the dictionary is held, so its address is never reused); 0 once the
    // ids run out.
    int32_t DirectIdOf(const FzObject& dict) const;
    // The object number a direct id names once its dictionary became an object; else the id.
    int32_t ObjectNumberOf(int32_t id) const;
    // Makes the direct dictionary of the annotation an object of its own in its Annots slot;
    // false, with nothing changed, when its slot is not found or the library fails.
    bool MakeIndirect(PdfAnnot& annot);
    // The replies anywhere in the document whose IRT chain leads to one of the numbers (group
    // members too), with their popups and the popups of the numbers: those on this page join
    // the numbers, those of other pages go into found by page object number. Read from every
    // page's Annots in one pass, no page built. False when the document lists more entries
    // than the walk reads.
    bool FindRepliesInDocument(std::unordered_set<int>& numbers, std::map<int, std::unordered_set<int>>& found) const;
    // Takes the numbers out of other pages' Annots, each entry into taken with its page.
    void TakeFromOtherPages(const std::map<int, std::unordered_set<int>>& found, PdfAnnotsEntries& taken);
    // Puts entries of other pages back where they stood, last to first.
    void PutBackOnOtherPages(const PdfAnnotsEntries& entries);
    // Every direct annotation among the numbers made an object of its own, its number put in
    // its id's place; false when one could not be.
    bool MakeIndirect(std::unordered_set<int>& numbers);
    void LoadSubtypeData(PdfAnnot& annot) const;

    PdfAnnotPage* m_page = nullptr;
    // The elements (declared before their indexes, which keep references to them).
    std::vector<PdfPageComment*> m_comments;
    std::vector<PdfPageLink*> m_links;
    std::vector<PdfPageField*> m_fields;
    std::map<int32_t, PdfAnnot*> m_annots;
    std::map<int32_t, PdfAnnot*> m_deletedAnnots;
    std::vector<PdfAnnot*> m_untypedAnnots;
    PdfTextCursor* m_textCursor = nullptr;
    // Direct dictionaries by address with their ids (unique among all pages), the dictionaries
    // held; the ids of those
    // made objects of their own, both ways.
    mutable std::unordered_map<const void*, int32_t> m_directIds;
    mutable std::vector<FzObject> m_directHeld;
    std::unordered_map<int32_t, int32_t> m_numberOfDirectId;
    std::unordered_map<int32_t, int32_t> m_directIdOfNumber;
    mutable PdfElementIndex<PdfPageComment> m_commentIndex;
    mutable PdfElementIndex<PdfPageLink> m_linkIndex;
    mutable PdfElementIndex<PdfPageField> m_fieldIndex;
    // Annotations by the number their IRT names, built on first need and kept in step as
    // annotations are filed; a removed or changed one is dropped when a lookup checks it.
    mutable std::map<int32_t, std::set<int32_t>> m_repliesTo;
    mutable bool m_repliesValid = false;
    mutable uint64_t m_repliesIndexed = 0;
    const std::set<int32_t>* RepliesTo(int32_t objectNumber) const;
    void NoteFiled(const PdfAnnot* annot);

public:
    // Annotations indexed by IRT so far (the work of the reply lookups).
    uint64_t GetRepliesIndexedCount() const { return m_repliesIndexed; }

private:

public:
    // The caller owns the result; null when the number was not deleted here.
    PdfAnnot* TakeDeletedAnnot(int objectNumber);


private:
    // The page's Annots, made the page's own direct array first when it is an indirect one, which
    // other pages may list too; empty when the page has none.
    FzObject OwnAnnots() const;
    // The popup the comment names that belongs to it (no Parent, or the comment); null when none.
    PdfAnnot* HeldPopupOf(const PdfAnnot& comment) const;
    // Puts a deleted comment's entries back where they stood; its popup, its replies and
    // theirs are held again.
    void ListAgain(PdfAnnot* comment, const PdfAnnotsEntries& entries);
    // The replies of the comments, replies to those and so on, with the popups of the replies:
    // every annotation of the page at most once, so a looping IRT chain ends.
    std::unordered_set<int> RepliesAndPopupsOf(const std::unordered_set<int>& comments) const;
    // Stores the annotation under its number and lists it in Annots; false (the annotation
    // deleted) when another one is held under that number.
    bool StoreAndList(PdfAnnot* annot);
    PdfAnnot* CreateReplyAnnot(const PdfAnnot& comment, PdfPageComment::ReplyData& data);
    PdfPageComment::ReplyData ReplyDataOf(const PdfAnnot& reply, int rootOf) const;
    PdfAnnot* FindThreadRoot(int objectNumber) const;
    void CollectStateReplies(int objectNumber, std::vector<PdfPageComment::ReplyData>& out, std::set<int>& seen) const;

    // The document's object of the id filed again, when it is an annotation of the type and not
    // on the page already; null otherwise.
    PdfAnnot* LoadForPutBack(uint64_t id, int annotType);
    // Lists the filed annotation in Annots; when that fails it is unfiled, and a new one's object
    // deleted.
    bool ListOnPage(PdfAnnot* annot, bool created);
    void Unfile(PdfAnnot* annot, bool deleteObject);
    // Takes an annotation of the type off the page; false when none, or when Annots still
    // lists it.
    bool RemoveOfType(int objectNumber, int annotType);
    // Takes every comment, its popups and replies off the page; the elements are left alone.
    uint32_t DeleteAllCommentAnnots();

    // The annotation sides of the inserts and removes; a new element is the caller's.
    // A record without id becomes a new annotation (its id, and the date and rectangle the
    // update writes, go back into the record); a record with id puts that annotation back: the
    // one this manager deleted, else the document's object of that number when it is a
    // comment, with its popup. Put back with the entries its deletion took out, each goes where
    // it stood; without them the comment and its popup are appended. Null when nothing was made.
    PdfPageComment* AddCommentAnnot(PdfPageComment::Data& data, const PdfAnnotsEntries* entries);
    // Takes the comment and its popup off the page and keeps them for AddCommentAnnot; the
    // Annots entries taken out go into entries when given. False for a number that names no
    // comment (replies, links, fields).
    bool DeleteCommentAnnot(int objectNumber, PdfAnnotsEntries* entries);
    // Drops every comment element of that object number; the others keep their order.
    void RemoveCommentElements(int objectNumber);
    void BuildElementBoxes() const;

    std::unique_ptr<PdfFreeTextEditor> m_freeText;
    std::unique_ptr<PdfLinkEditor> m_linkEditor;
    std::unique_ptr<PdfFieldEditor> m_fieldEditor;
    std::unique_ptr<PdfCommentWriter> m_commentWriter;
    bool m_annotElementsBuilt = false;
    mutable std::vector<ElementBox> m_commentBoxes;
    mutable std::vector<ElementBox> m_linkBoxes;
    mutable PdfMatrix m_boxesMatrix;
    mutable bool m_boxesValid = false;
    mutable uint64_t m_boxBuilds = 0;
};

} // namespace folvane
