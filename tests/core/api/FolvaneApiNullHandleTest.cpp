// Every export of the document, page-count, action, undo, link, attachment, comment, field,
// signature, image, comment-text, path and white-out families called with a null handle or a
// null required pointer returns its family's failure value and writes nothing.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/FolvaneActionApi.h"
#include "api/FolvaneAttachmentApi.h"
#include "api/FolvaneCommentApi.h"
#include "api/FolvaneCommentListApi.h"
#include "api/FolvaneCommentTextApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneFieldApi.h"
#include "api/FolvaneGlobal.h"
#include "api/FolvaneImageApi.h"
#include "api/FolvaneLinkApi.h"
#include "api/FolvanePageApi.h"
#include "api/FolvanePathApi.h"
#include "api/FolvaneSignatureApi.h"
#include "api/FolvaneUndoApi.h"
#include "FzDocTestSupport.h"

namespace {

// Outputs a call may not touch: every byte starts as 0x5A.
struct Outputs {
    // Receives the status of the LoadFile, LoadMem and NewDoc cases, which pass a null path, null
    // data and a null size. The pointer to it is valid in those calls, so an export that stored an
    // error code here before returning its null handle would fail the byte comparison. The
    // contract being pinned is that a missing required pointer shows in the returned handle alone.
    int32_t status;
    // General scratch of four 32-bit values, 16 bytes in all. GetCommentTypeList and
    // GetCommentSelectionLineUnicode pass a literal capacity of 4, so shrinking the array means
    // changing those calls too. GetFileInfo splits it at offsets 0, 2 and 3. The field, widget and
    // signature cases pass it as an input id, which then reads as 0x5A5A5A5A, or 1515870810.
    // Several image cases cast it to an object id, a rectangle or a float, so its size and
    // alignment matter beyond plain integers.
    int32_t ints[4];
    // Destination of the string getters, passed with sizeof so the capacity follows the
    // declaration: 16 bytes here. Starting from 0x5A rather than zero makes a common shortcut
    // visible: a getter that stores an empty string on failure turns text[0] from 0x5A into 0, and
    // the comparison reports it even though the returned length is still 0.
    char text[16];
    // Output of GetDocAuthInfo with a null document. That export returns nothing and its case
    // yields a constant 0, so these bytes are the real evidence. Clearing the structure before
    // checking the handle would be caught here and nowhere else in the case.
    FOLVANE_DOC_AUTH_INFO_S auth;
    // Output of GetDocViewerPreferences, and also a larger scratch area: the image matrix, path
    // style, path data and white-out lookup cases cast its address to their own output types.
    // Replacing or reducing this structure therefore affects those cases as well, since they rely
    // on the room it provides and not on its members.
    FOLVANE_VIEWER_PREFERENCES_s prefs;
    // Second output of GetDocInformation, passed together with text in the same call. With a null
    // document both have to stay as they were, so resetting the date while leaving the string
    // alone still fails the case.
    FOLVANE_DATE_TIME_s date;
    // An output for GetPageSize but an input for UpdatePageSize. In the second role it holds
    // nothing meaningful, just 0x5A bytes, which is acceptable because the null document has to
    // stop the call before the new size is used.
    FOLVANE_SIZE_s size;
    // Output of GetActionDestination when the action is null. The document plays no part in that
    // call, so the action pointer is the one handle the export can reject.
    FOLVANE_DESTINATION_s dest;
    // Output of GetUndoOutlineInfo for a null undo record. The undo getters take the record
    // returned by Undo or Redo instead of a document, which is why their cases ignore the document
    // argument.
    FOLVANE_UNDO_OUTLINE_INFO_s outline;
    // Single element lent to GetUndoPageInfoList with a capacity of 1. The expected count is 0, so
    // the element has to stay untouched even though there is room for it.
    FOLVANE_UNDO_PAGE_INFO_s page;
    // Single element lent to GetUndoObjectInfoList, again with a capacity of 1 and an expected
    // count of 0 for the null undo record.
    FOLVANE_UNDO_OBJECT_INFO_s object;
    // Receives the id of a newly created item in the AddLink and AddAttachment cases. A failed add
    // must leave it alone, so a caller cannot mistake a zeroed or half-written id for a created
    // object. The case named "AddAttachment id" passes null in its place, because for that export
    // the id is itself a required pointer.
    FOLVANE_OBJECT_ID_s id;
    // Output of GetLinkInfo and GetLinkInfoList, and input of AddLink and UpdateLink. As an input
    // it is a non-null pointer to 0x5A bytes, so the null document or null link id is what has to
    // end the call, before the contents are interpreted.
    FOLVANE_LINK_INFO_s link;
    // Output of GetAttachmentInfo, tried with a null document and with a null id, and the
    // one-element list of GetAttachmentInfoList.
    FOLVANE_ATTACHMENT_INFO_s attachment;
    // Destination of GetAttachmentData, kept apart from text so that a byte copy and a string copy
    // have different targets. Its capacity is also taken with sizeof, giving 16 bytes.
    char data[16];
    // Output of the comment info getters and input of AddComment, UpdateComment and
    // AddCommentVYImage. When it is an input, the byte comparison adds a second guarantee: a
    // rejected add or update may not write anything back into the caller's structure, such as an
    // id for a comment that was never created.
    FOLVANE_COMMENT_INFO_s comment;
    // Input of AddCommentTextReply and output of GetCommentReplyInfo, each tried with a null
    // document and then a null comment id. It is a single reply, while the list getters use
    // replies further down.
    FOLVANE_COMMENT_REPLY_INFO_s reply;
    // Shared by the popup rectangle getter and setter, the selection line rectangle and
    // GetPathRect. For the setter it is an input holding 0x5A bytes. The image rectangle cases do
    // not use it and cast ints instead.
    FOLVANE_DEVICE_RECT_F_s rect;
    // Two points for the callout, vertices, quad and ink getters, which pass a literal capacity of
    // 2. The number is not derived from the array, so a change to either has to be made in both
    // places, or the calls would announce room that does not exist.
    FOLVANE_POINT_s points[2];
    // Output of the field info getters and input of AddPageField and UpdatePageField. The list
    // getters treat it as an array of one element and pass 1 as the capacity.
    FOLVANE_FIELD_INFO_s field;
    // Input of SignSignature with a null document, and output of GetFieldSignInfo and
    // GetFieldSignInfoList. The signing call also receives null for its remaining arguments, so
    // nothing in it could lead to an actual signature.
    FOLVANE_FIELD_SIGN_INFO_s sign;
    // Output of GetCommentCursor. That export takes no comment id, so the null document is its
    // single rejected argument.
    FOLVANE_TEXT_CURSOR_s cursor;
    // Output of GetCommentInfoExtendData for a null document and for a null id. UpdateCommentMode
    // takes it as an input next to a null comment info, where it has to come back unchanged too.
    FOLVANE_COMMENT_EXTEND_DATA_s extend;
    // Two elements for the text reply and state reply list getters, passed with a literal capacity
    // of 2 that has to match this declaration. One getter is tried with a null comment id and the
    // other with a null document.
    FOLVANE_COMMENT_REPLY_INFO_s replies[2];
};

// One row of the table: a label, a callable and the expected result. The callable receives the
// prepared outputs and a live document, and decides for itself which of them to use. Rows about a
// null document ignore the second argument and pass the captured null handle, while rows about a
// null pointer pass the live document on. This lets a single loop drive exports with very
// different signatures, and a new export is covered by adding a row without touching the loop.
struct Case {
    // Label shown when the row fails. It is the export's name without its prefix, usually followed
    // by a word for the argument that is null: "SaveDoc" passes a null document, "SaveDoc path" a
    // live document with a null path. The pointer is not owned. The rows use string literals,
    // which last for the whole program, so copying a row into the vector leaves it valid.
    const char* name;
    // The result as an integer (handles: 0 for null, 1 otherwise; no result: 0).
    std::function<long long(Outputs&, folvane_document)> call;
    // Result the export must give, in the same integer form the callable produces. It differs by
    // family, so it cannot be assumed to be 0: the three save exports give 1, HasPermission and
    // GetPermissions give -4, AddImage and ReplaceImage give 2, and their from-file variants give
    // 4. The remaining rows expect 0. For an export without a result the callable returns 0
    // itself, so this value always matches there and the row rests on the byte comparison and on
    // the call returning at all.
    long long failure;
};

// Reduces a returned handle to 0 or 1 so that it fits the integer result of a row. The address
// itself would differ between runs and could not be written into the table. Taking const void*
// lets documents, actions, undo records, bitmaps and images go through the same helper by implicit
// conversion. It does not take ownership: if an export wrongly returned a live handle, the row
// would report 1 against 0 and the handle would not be released.
long long H(const void* p) { return p ? 1 : 0; }

} // namespace

// Builds one live document, runs the whole table against it and finally checks that the document
// came through unchanged. Two properties are tested per row: the returned value, and that no byte
// of the output block moved. The live document is what gives the null-pointer rows their meaning,
// since with a valid handle the export has to get past its handle check and reject the other
// argument. Sharing it between rows also means that a call which wrongly succeeds can show up at
// the end as a dirty flag or a different page count.
TEST(FolvaneApiNullHandle, EveryExportFailsAndWritesNothing)
{
    // Describes the single page of the live document. It has to be a named variable because the
    // creation call takes its address. The size has no influence on the expected results, as no
    // row asks for the size of a page in the live document.
    FOLVANE_SIZE_s pageSize{100, 100};
    // Creates the document handed to the rows as their second argument. The count of 1 goes with
    // the one size above and is what the page count check at the end expects. The last argument,
    // the status pointer, is null here, so this line also relies on the status being optional,
    // unlike the size, whose absence makes the "NewDoc size" row expect a null handle.
    folvane_document real = FOLVANE_NewDoc(&pageSize, 1, nullptr);
    // The fatal form of the check is deliberate in effect: it leaves the test at once. If
    // execution went on with a null document, rows such as "SaveDoc path" would pass a null handle
    // as well as a null path and still return 1, so they would succeed without ever testing the
    // path check. Nothing needs closing on this early exit, because no document exists.
    ASSERT_NE(nullptr, real);
    // Typed null handle that the null-document rows capture by value through [=]. A const pointer
    // that is not constexpr has to be captured to be used inside a lambda, so a row that mentions
    // this name with an empty [] does not compile. The rows that use the live document need no
    // capture, because it arrives as a parameter. The difference in the capture list is thus a
    // quick way to tell the two kinds of row apart.
    const folvane_document null = nullptr;

    // Rows run from top to bottom against the same live document, so a row must not change it.
    // Exports that would alter a valid document without needing another pointer, such as
    // SetDocDirty, ClearAllSignatures or DeleteCommentsInPage, therefore appear with the null
    // handle alone, and CloseDoc has to, or later rows would use a released document. The four
    // SetPath rows are different: they pass the live document, id 1 and non-null arguments, and
    // expect 0 on a document to which no path has been added. Keep the expected value next to the
    // call when adding a row.
    const std::vector<Case> cases = {
        {"LoadFile path", [](Outputs& o, folvane_document) { return H(FOLVANE_LoadFile(nullptr, "", &o.status)); }, 0},
        {"LoadMem data", [](Outputs& o, folvane_document) { return H(FOLVANE_LoadMem(nullptr, 10, "", &o.status)); }, 0},
        {"NewDoc size", [](Outputs& o, folvane_document) { return H(FOLVANE_NewDoc(nullptr, 3, &o.status)); }, 0},
        {"LoadDocument", [](Outputs&, folvane_document) { return H(FOLVANE_LoadDocument(nullptr)); }, 0},
        {"InitPageList", [=](Outputs&, folvane_document) { FOLVANE_InitPageList(null); return 0LL; }, 0},
        {"CloseDoc", [=](Outputs&, folvane_document) { FOLVANE_CloseDoc(null); return 0LL; }, 0},
        {"SetDocChangeClient", [=](Outputs&, folvane_document) { return (long long)FOLVANE_SetDocChangeClient(null, nullptr); }, 0},
        {"IsDocDirty", [=](Outputs&, folvane_document) { return (long long)FOLVANE_IsDocDirty(null); }, 0},
        {"HasWhiteOut", [=](Outputs&, folvane_document) { return (long long)FOLVANE_HasWhiteOut(null); }, 0},
        {"SetDocDirty", [=](Outputs&, folvane_document) { FOLVANE_SetDocDirty(null); return 0LL; }, 0},
        {"SaveDoc", [=](Outputs&, folvane_document) { return (long long)FOLVANE_SaveDoc(null, "/tmp/x.pdf"); }, 1},
        {"SaveDoc path", [](Outputs&, folvane_document d) { return (long long)FOLVANE_SaveDoc(d, nullptr); }, 1},
        {"SaveDocIncremental", [=](Outputs&, folvane_document) { return (long long)FOLVANE_SaveDocIncrementalUpdates(null, ""); }, 1},
        {"SaveDocIncremental path", [](Outputs&, folvane_document d) { return (long long)FOLVANE_SaveDocIncrementalUpdates(d, nullptr); }, 1},
        {"SaveDocWithEncryption", [=](Outputs&, folvane_document) { return (long long)FOLVANE_SaveDocWithEncryption(null, "", FOLVANE_ENCRYPT_AES_128, 0, "o", "u"); }, 1},
        {"SaveDocWithEncryption path", [](Outputs&, folvane_document d) { return (long long)FOLVANE_SaveDocWithEncryption(d, nullptr, FOLVANE_ENCRYPT_AES_128, 0, "o", "u"); }, 1},
        {"NeedPassword", [=](Outputs&, folvane_document) { return (long long)FOLVANE_NeedPassword(null); }, 0},
        {"AuthenticatePassword", [=](Outputs&, folvane_document) { return (long long)FOLVANE_AuthenticatePassword(null, "x"); }, 0},
        {"AuthenticatePassword password", [](Outputs&, folvane_document d) { return (long long)FOLVANE_AuthenticatePassword(d, nullptr); }, 0},
        {"GetDocAuthInfo", [=](Outputs& o, folvane_document) { FOLVANE_GetDocAuthInfo(null, &o.auth); return 0LL; }, 0},
        {"GetDocAuthInfo out", [](Outputs&, folvane_document d) { FOLVANE_GetDocAuthInfo(d, nullptr); return 0LL; }, 0},
        {"GetUserPassword", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetUserPassword(null, o.text, sizeof o.text); }, 0},
        {"GetOwnerPassword", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetOwnerPassword(null, o.text, sizeof o.text); }, 0},
        {"HasPermission", [=](Outputs&, folvane_document) { return (long long)FOLVANE_HasPermission(null, 4); }, -4},
        {"GetPermissions", [=](Outputs&, folvane_document) { return (long long)FOLVANE_GetPermissions(null); }, -4},
        {"GetFileVersion", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetFileVersion(null, o.ints); }, 0},
        {"GetFileInfo", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetFileInfo(null, o.ints, o.ints + 2, o.ints + 3); }, 0},
        {"GetDocInformation", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetDocInformation(null, 6, o.text, sizeof o.text, &o.date); }, 0},
        {"GetDocPageLayout", [=](Outputs&, folvane_document) { return (long long)FOLVANE_GetDocPageLayout(null); }, 0},
        {"GetDocPageMode", [=](Outputs&, folvane_document) { return (long long)FOLVANE_GetDocPageMode(null); }, 0},
        {"GetDocViewerPreferences", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetDocViewerPreferences(null, &o.prefs); }, 0},
        {"GetDocViewerPreferences out", [](Outputs&, folvane_document d) { return (long long)FOLVANE_GetDocViewerPreferences(d, nullptr); }, 0},
        {"GetFileIdentifier", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetFileIdentifier(null, 0, o.text, sizeof o.text); }, 0},
        {"GetNamedDest", [=](Outputs&, folvane_document) { return H(FOLVANE_GetNamedDest(null, "x")); }, 0},
        {"GetNamedDest name", [](Outputs&, folvane_document d) { return H(FOLVANE_GetNamedDest(d, nullptr)); }, 0},
        {"GetPageCount", [=](Outputs&, folvane_document) { return (long long)FOLVANE_GetPageCount(null); }, 0},
        {"GetPageSize", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetPageSize(null, 0, &o.size); }, 0},
        {"UpdatePageSize", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_UpdatePageSize(null, 0, &o.size); }, 0},
        {"UpdatePageSize size", [](Outputs&, folvane_document d) { return (long long)FOLVANE_UpdatePageSize(d, 0, nullptr); }, 0},
        {"ResetPageSize", [=](Outputs&, folvane_document) { return (long long)FOLVANE_ResetPageSize(null, 0); }, 0},
        {"DestroyAction", [](Outputs&, folvane_document) { FOLVANE_DestroyAction(nullptr); return 0LL; }, 0},
        {"GetActionType", [](Outputs&, folvane_document) { return (long long)FOLVANE_GetActionType(nullptr); }, 0},
        {"GetActionDestination", [](Outputs& o, folvane_document) { return (long long)FOLVANE_GetActionDestination(nullptr, &o.dest); }, 0},
        {"CanUndo", [=](Outputs&, folvane_document) { return (long long)FOLVANE_CanUndo(null); }, 0},
        {"CanRedo", [=](Outputs&, folvane_document) { return (long long)FOLVANE_CanRedo(null); }, 0},
        {"ClearUndo", [=](Outputs&, folvane_document) { FOLVANE_ClearUndo(null); return 0LL; }, 0},
        {"Undo", [=](Outputs&, folvane_document) { return H(FOLVANE_Undo(null)); }, 0},
        {"Redo", [=](Outputs&, folvane_document) { return H(FOLVANE_Redo(null)); }, 0},
        {"DestroyUndoInfo", [](Outputs&, folvane_document) { FOLVANE_DestroyUndoInfo(nullptr); return 0LL; }, 0},
        {"GetUndoOpType", [](Outputs& o, folvane_document) { return (long long)FOLVANE_GetUndoOpType(nullptr, o.ints); }, 0},
        {"GetUndoOpTarget", [](Outputs& o, folvane_document) { return (long long)FOLVANE_GetUndoOpTarget(nullptr, o.ints); }, 0},
        {"GetUndoOutlineInfo", [](Outputs& o, folvane_document) { return (long long)FOLVANE_GetUndoOutlineInfo(nullptr, &o.outline); }, 0},
        {"GetUndoPageInfoList", [](Outputs& o, folvane_document) { return (long long)FOLVANE_GetUndoPageInfoList(nullptr, &o.page, 1); }, 0},
        {"GetUndoObjectInfoList", [](Outputs& o, folvane_document) { return (long long)FOLVANE_GetUndoObjectInfoList(nullptr, &o.object, 1); }, 0},
        {"GetSdkVertion", [](Outputs&, folvane_document) { FOLVANE_GetSdkVertion(nullptr); return 0LL; }, 0},
        {"GetLinkCount", [=](Outputs&, folvane_document) { return (long long)FOLVANE_GetLinkCount(null, 0); }, 0},
        {"GetLinkInfo", [=](Outputs& o, folvane_document) { const FOLVANE_OBJECT_ID_s id{3, 0}; return (long long)FOLVANE_GetLinkInfo(null, 0, &id, &o.link); }, 0},
        {"GetLinkInfo link", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetLinkInfo(d, 0, nullptr, &o.link); }, 0},
        {"GetLinkAction", [=](Outputs&, folvane_document) { const FOLVANE_OBJECT_ID_s id{3, 0}; return H(FOLVANE_GetLinkAction(null, 0, &id)); }, 0},
        {"GetLinkAction link", [](Outputs&, folvane_document d) { return H(FOLVANE_GetLinkAction(d, 0, nullptr)); }, 0},
        {"DeleteLink", [=](Outputs&, folvane_document) { const FOLVANE_OBJECT_ID_s id{3, 0}; return (long long)FOLVANE_DeleteLink(null, 0, &id); }, 0},
        {"DeleteLink link", [](Outputs&, folvane_document d) { return (long long)FOLVANE_DeleteLink(d, 0, nullptr); }, 0},
        {"DeleteLinksInPage", [=](Outputs&, folvane_document) { return (long long)FOLVANE_DeleteLinksInPage(null, 0); }, 0},
        {"UpdateLink", [=](Outputs& o, folvane_document) { const FOLVANE_OBJECT_ID_s id{3, 0}; return (long long)FOLVANE_UpdateLink(null, 0, &id, &o.link, nullptr); }, 0},
        {"UpdateLink link", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_UpdateLink(d, 0, nullptr, &o.link, nullptr); }, 0},
        {"UpdateLink info and action", [](Outputs&, folvane_document d) { const FOLVANE_OBJECT_ID_s id{3, 0}; return (long long)FOLVANE_UpdateLink(d, 0, &id, nullptr, nullptr); }, 0},
        {"AddLink", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_AddLink(null, 0, &o.link, nullptr, &o.id); }, 0},
        {"AddLink info", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_AddLink(d, 0, nullptr, nullptr, &o.id); }, 0},
        {"GetLinkInfoList", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetLinkInfoList(null, 0, &o.link, 1); }, 0},
        {"GetAttachmentCount", [=](Outputs&, folvane_document) { return (long long)FOLVANE_GetAttachmentCount(null); }, 0},
        {"GetAttachmentInfoList", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetAttachmentInfoList(null, &o.attachment, 1); }, 0},
        {"GetAttachmentInfo", [=](Outputs& o, folvane_document) { const FOLVANE_OBJECT_ID_s id{3, 0}; return (long long)FOLVANE_GetAttachmentInfo(null, &id, &o.attachment); }, 0},
        {"GetAttachmentInfo id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetAttachmentInfo(d, nullptr, &o.attachment); }, 0},
        {"GetAttachmentName", [=](Outputs& o, folvane_document) { const FOLVANE_OBJECT_ID_s id{3, 0}; return (long long)FOLVANE_GetAttachmentName(null, &id, o.text, sizeof o.text); }, 0},
        {"GetAttachmentName id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetAttachmentName(d, nullptr, o.text, sizeof o.text); }, 0},
        {"GetAttachmentDescription", [=](Outputs& o, folvane_document) { const FOLVANE_OBJECT_ID_s id{3, 0}; return (long long)FOLVANE_GetAttachmentDescription(null, &id, o.text, sizeof o.text); }, 0},
        {"GetAttachmentDescription id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetAttachmentDescription(d, nullptr, o.text, sizeof o.text); }, 0},
        {"GetAttachmentFilePath", [=](Outputs& o, folvane_document) { const FOLVANE_OBJECT_ID_s id{3, 0}; return (long long)FOLVANE_GetAttachmentFilePath(null, &id, o.text, sizeof o.text); }, 0},
        {"GetAttachmentFilePath id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetAttachmentFilePath(d, nullptr, o.text, sizeof o.text); }, 0},
        {"GetAttachmentData", [=](Outputs& o, folvane_document) { const FOLVANE_OBJECT_ID_s id{3, 0}; return (long long)FOLVANE_GetAttachmentData(null, &id, o.data, sizeof o.data); }, 0},
        {"GetAttachmentData id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetAttachmentData(d, nullptr, o.data, sizeof o.data); }, 0},
        {"SaveAttachmentToFile", [=](Outputs&, folvane_document) { const FOLVANE_OBJECT_ID_s id{3, 0}; return (long long)FOLVANE_SaveAttachmentToFile(null, &id, "/tmp/x"); }, 0},
        {"SaveAttachmentToFile id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_SaveAttachmentToFile(d, nullptr, "/tmp/x"); }, 0},
        {"SaveAttachmentToFile path", [](Outputs&, folvane_document d) { const FOLVANE_OBJECT_ID_s id{3, 0}; return (long long)FOLVANE_SaveAttachmentToFile(d, &id, nullptr); }, 0},
        {"AddAttachment", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_AddAttachment(null, "/etc/hostname", "n", nullptr, &o.id); }, 0},
        {"AddAttachment path", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_AddAttachment(d, nullptr, "n", nullptr, &o.id); }, 0},
        {"AddAttachment name", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_AddAttachment(d, "/etc/hostname", nullptr, nullptr, &o.id); }, 0},
        {"AddAttachment id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_AddAttachment(d, "/etc/hostname", "n", nullptr, nullptr); }, 0},
        {"DeleteAttachment", [=](Outputs&, folvane_document) { const FOLVANE_OBJECT_ID_s id{3, 0}; return (long long)FOLVANE_DeleteAttachment(null, &id); }, 0},
        {"DeleteAttachment id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_DeleteAttachment(d, nullptr); }, 0},
        {"SetAttachmentDescription", [=](Outputs&, folvane_document) { const FOLVANE_OBJECT_ID_s id{3, 0}; return (long long)FOLVANE_SetAttachmentDescription(null, &id, "x"); }, 0},
        {"SetAttachmentDescription id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_SetAttachmentDescription(d, nullptr, "x"); }, 0},
        {"SetAttachmentDescription text", [](Outputs&, folvane_document d) { const FOLVANE_OBJECT_ID_s id{3, 0}; return (long long)FOLVANE_SetAttachmentDescription(d, &id, nullptr); }, 0},
        // Comments: a null document, then each required pointer null.
        {"GetTotalCommentCount", [=](Outputs&, folvane_document) { return (long long)FOLVANE_GetTotalCommentCount(null, 0); }, 0},
        {"GetCommentCount", [=](Outputs&, folvane_document) { return (long long)FOLVANE_GetCommentCount(null, 0); }, 0},
        {"GetCommentTypeCount", [=](Outputs&, folvane_document) { return (long long)FOLVANE_GetCommentTypeCount(null, 0); }, 0},
        {"GetCommentTypeList", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetCommentTypeList(null, 0, o.ints, 4); }, 0},
        {"GetSpecificTypeCommentCount", [=](Outputs&, folvane_document) { return (long long)FOLVANE_GetSpecificTypeCommentCount(null, 0, FOLVANE_COMMENT_TEXT); }, 0},
        {"GetCommentInfo", [=](Outputs& o, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_GetCommentInfo(null, 0, &id, &o.comment); }, 0},
        {"GetCommentInfo id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetCommentInfo(d, 0, nullptr, &o.comment); }, 0},
        {"AddComment", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_AddComment(null, 0, &o.comment); }, 0},
        {"AddComment info", [](Outputs&, folvane_document d) { return (long long)FOLVANE_AddComment(d, 0, nullptr); }, 0},
        {"UpdateComment", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_UpdateComment(null, 0, &o.comment); }, 0},
        {"UpdateComment info", [](Outputs&, folvane_document d) { return (long long)FOLVANE_UpdateComment(d, 0, nullptr); }, 0},
        {"DeleteComment", [=](Outputs&, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_DeleteComment(null, 0, &id); }, 0},
        {"DeleteComment id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_DeleteComment(d, 0, nullptr); }, 0},
        {"CloneComment", [=](Outputs&, folvane_document) { return (long long)FOLVANE_CloneComment(null, 0, nullptr); }, 0},
        {"GetCommentPopupRect", [=](Outputs& o, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_GetCommentPopupRect(null, 0, &id, &o.rect); }, 0},
        {"GetCommentPopupRect id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetCommentPopupRect(d, 0, nullptr, &o.rect); }, 0},
        {"SetCommentPopupRect", [=](Outputs& o, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_SetCommentPopupRect(null, 0, &id, &o.rect); }, 0},
        {"SetCommentPopupRect id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_SetCommentPopupRect(d, 0, nullptr, &o.rect); }, 0},
        {"SetCommentPopupRect rect", [](Outputs&, folvane_document d) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_SetCommentPopupRect(d, 0, &id, nullptr); }, 0},
        {"GetCommentContents", [=](Outputs& o, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_GetCommentContents(null, 0, &id, o.text, sizeof o.text); }, 0},
        {"GetCommentContents id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetCommentContents(d, 0, nullptr, o.text, sizeof o.text); }, 0},
        {"GetCommentUserName", [=](Outputs& o, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_GetCommentUserName(null, 0, &id, o.text, sizeof o.text); }, 0},
        {"GetCommentSubject id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetCommentSubject(d, 0, nullptr, o.text, sizeof o.text); }, 0},
        {"GetCommentUniqueName", [=](Outputs& o, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_GetCommentUniqueName(null, 0, &id, o.text, sizeof o.text); }, 0},
        {"GetCommentFilePath id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetCommentFilePath(d, 0, nullptr, o.text, sizeof o.text); }, 0},
        {"GetCommentCalloutPoints", [=](Outputs& o, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_GetCommentCalloutPoints(null, 0, &id, o.points, 2); }, 0},
        {"GetCommentVerticesPoints id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetCommentVerticesPoints(d, 0, nullptr, o.points, 2); }, 0},
        {"GetCommentQuadPoints", [=](Outputs& o, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_GetCommentQuadPoints(null, 0, &id, o.points, 2); }, 0},
        {"GetCommentInkListCount id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_GetCommentInkListCount(d, 0, nullptr); }, 0},
        {"GetCommentInkListPointsByIndex", [=](Outputs& o, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_GetCommentInkListPointsByIndex(null, 0, &id, 0, o.points, 2); }, 0},
        {"GetCommentTextReplyCount", [=](Outputs&, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_GetCommentTextReplyCount(null, 0, &id); }, 0},
        {"GetCommentStateReplyCount id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_GetCommentStateReplyCount(d, 0, nullptr); }, 0},
        {"AddCommentTextReply", [=](Outputs& o, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_AddCommentTextReply(null, 0, &id, &o.reply); }, 0},
        {"AddCommentTextReply id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_AddCommentTextReply(d, 0, nullptr, &o.reply); }, 0},
        {"AddCommentTextReply reply", [](Outputs&, folvane_document d) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_AddCommentTextReply(d, 0, &id, nullptr); }, 0},
        {"AddCommentStateReply reply", [](Outputs&, folvane_document d) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_AddCommentStateReply(d, 0, &id, nullptr); }, 0},
        {"UpdateCommentTextReply", [=](Outputs&, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_UpdateCommentTextReply(null, 0, &id, "a", "b"); }, 0},
        {"UpdateCommentTextReply id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_UpdateCommentTextReply(d, 0, nullptr, "a", "b"); }, 0},
        {"DeleteCommentTextReply", [=](Outputs&, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_DeleteCommentTextReply(null, 0, &id); }, 0},
        {"DeleteCommentStateReply id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_DeleteCommentStateReply(d, 0, nullptr); }, 0},
        {"GetCommentReplyInfo", [=](Outputs& o, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_GetCommentReplyInfo(null, 0, &id, &o.reply); }, 0},
        {"GetCommentReplyInfo id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetCommentReplyInfo(d, 0, nullptr, &o.reply); }, 0},
        {"GetCommentReplyContents", [=](Outputs& o, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_GetCommentReplyContents(null, 0, &id, o.text, sizeof o.text); }, 0},
        {"GetCommentReplyUserName id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetCommentReplyUserName(d, 0, nullptr, o.text, sizeof o.text); }, 0},
        {"ApplyRedactComment", [=](Outputs&, folvane_document) { return (long long)FOLVANE_ApplyRedactComment(null, 0, nullptr); }, 0},
        {"ApplyAllRedactComments", [=](Outputs&, folvane_document) { return (long long)FOLVANE_ApplyAllRedactComments(null, 0); }, 0},
        {"SignSignature", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_SignSignature(null, &o.sign, nullptr, nullptr, nullptr); }, 0},
        {"SignSignature info", [](Outputs&, folvane_document d) { return (long long)FOLVANE_SignSignature(d, nullptr, nullptr, nullptr, nullptr); }, 0},
        {"CheckSignature", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_CheckSignature(null, o.ints); }, 0},
        {"CheckSignature field", [](Outputs&, folvane_document d) { return (long long)FOLVANE_CheckSignature(d, nullptr); }, 0},
        {"ClearSignature", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_ClearSignature(null, o.ints); }, 0},
        {"ClearSignature field", [](Outputs&, folvane_document d) { return (long long)FOLVANE_ClearSignature(d, nullptr); }, 0},
        {"ClearAllSignatures", [=](Outputs&, folvane_document) { return (long long)FOLVANE_ClearAllSignatures(null); }, 0},
        {"GetFieldCount", [=](Outputs&, folvane_document) { return (long long)FOLVANE_GetFieldCount(null); }, 0},
        {"GetFieldInfoList", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetFieldInfoList(null, &o.field, 1); }, 0},
        {"GetTerminalFieldCount", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetTerminalFieldCount(null, o.ints); }, 0},
        {"GetTerminalFieldCount field", [](Outputs&, folvane_document d) { return (long long)FOLVANE_GetTerminalFieldCount(d, nullptr); }, 0},
        {"GetTerminalFieldInfoList", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetTerminalFieldInfoList(null, o.ints, &o.field, 1); }, 0},
        {"GetTerminalFieldInfoList field", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetTerminalFieldInfoList(d, nullptr, &o.field, 1); }, 0},
        {"GetPageFieldCount", [=](Outputs&, folvane_document) { return (long long)FOLVANE_GetPageFieldCount(null, 0); }, 0},
        {"GetPageFieldInfoList", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetPageFieldInfoList(null, 0, &o.field, 1); }, 0},
        {"GetPageFieldInfo", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetPageFieldInfo(null, 0, o.ints, &o.field); }, 0},
        {"GetPageFieldInfo widget", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetPageFieldInfo(d, 0, nullptr, &o.field); }, 0},
        {"GetWidgetParentFieldInfo", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetWidgetParentFieldInfo(null, o.ints, &o.field); }, 0},
        {"GetWidgetParentFieldInfo widget", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetWidgetParentFieldInfo(d, nullptr, &o.field); }, 0},
        {"GetPageFieldName", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetPageFieldName(null, 0, o.ints, o.text, sizeof o.text); }, 0},
        {"GetPageFieldName widget", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetPageFieldName(d, 0, nullptr, o.text, sizeof o.text); }, 0},
        {"AddPageField", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_AddPageField(null, 0, &o.field); }, 0},
        {"AddPageField info", [](Outputs&, folvane_document d) { return (long long)FOLVANE_AddPageField(d, 0, nullptr); }, 0},
        {"UpdatePageField", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_UpdatePageField(null, 0, nullptr, &o.field); }, 0},
        {"UpdatePageField info", [](Outputs&, folvane_document d) { return (long long)FOLVANE_UpdatePageField(d, 0, nullptr, nullptr); }, 0},
        {"DeletePageField", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_DeletePageField(null, 0, o.ints); }, 0},
        {"DeletePageField widget", [](Outputs&, folvane_document d) { return (long long)FOLVANE_DeletePageField(d, 0, nullptr); }, 0},
        {"GetFieldSignCount", [=](Outputs&, folvane_document) { return (long long)FOLVANE_GetFieldSignCount(null); }, 0},
        {"GetFieldSignInfoList", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetFieldSignInfoList(null, &o.sign, 1); }, 0},
        {"GetFieldSignInfo", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetFieldSignInfo(null, o.ints, &o.sign); }, 0},
        {"GetFieldSignInfo field", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetFieldSignInfo(d, nullptr, &o.sign); }, 0},
        {"GetFieldSignName", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetFieldSignName(null, o.ints, o.text, sizeof o.text); }, 0},
        {"GetFieldSignName field", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetFieldSignName(d, nullptr, o.text, sizeof o.text); }, 0},
        {"GetFieldSignContactInfo", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetFieldSignContactInfo(null, o.ints, o.text, sizeof o.text); }, 0},
        {"GetFieldSignContactInfo field", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetFieldSignContactInfo(d, nullptr, o.text, sizeof o.text); }, 0},
        {"GetFieldSignLocation", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetFieldSignLocation(null, o.ints, o.text, sizeof o.text); }, 0},
        {"GetFieldSignLocation field", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetFieldSignLocation(d, nullptr, o.text, sizeof o.text); }, 0},
        {"GetFieldSignReason", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetFieldSignReason(null, o.ints, o.text, sizeof o.text); }, 0},
        {"GetFieldSignReason field", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetFieldSignReason(d, nullptr, o.text, sizeof o.text); }, 0},
        {"GetFieldSignDate", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetFieldSignDate(null, o.ints, o.text, sizeof o.text); }, 0},
        {"GetFieldSignDate field", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetFieldSignDate(d, nullptr, o.text, sizeof o.text); }, 0},
        {"GetFieldSignCertificateData", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetFieldSignCertificateData(null, o.ints, o.text, sizeof o.text); }, 0},
        {"GetFieldSignCertificateData field", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetFieldSignCertificateData(d, nullptr, o.text, sizeof o.text); }, 0},
        {"GetFieldSignDNCommonName", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetFieldSignDNCommonName(null, o.ints, o.text, sizeof o.text); }, 0},
        {"GetFieldSignDNCommonName field", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetFieldSignDNCommonName(d, nullptr, o.text, sizeof o.text); }, 0},
        {"GetFieldSignDNOrganizationName", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetFieldSignDNOrganizationName(null, o.ints, o.text, sizeof o.text); }, 0},
        {"GetFieldSignDNOrganizationName field", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetFieldSignDNOrganizationName(d, nullptr, o.text, sizeof o.text); }, 0},
        {"GetFieldSignDNOrganizationalUnitName", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetFieldSignDNOrganizationalUnitName(null, o.ints, o.text, sizeof o.text); }, 0},
        {"GetFieldSignDNOrganizationalUnitName field", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetFieldSignDNOrganizationalUnitName(d, nullptr, o.text, sizeof o.text); }, 0},
        {"GetFieldSignDNEmail", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetFieldSignDNEmail(null, o.ints, o.text, sizeof o.text); }, 0},
        {"GetFieldSignDNEmail field", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetFieldSignDNEmail(d, nullptr, o.text, sizeof o.text); }, 0},
        {"GetFieldSignDNCountryName", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetFieldSignDNCountryName(null, o.ints, o.text, sizeof o.text); }, 0},
        {"GetFieldSignDNCountryName field", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetFieldSignDNCountryName(d, nullptr, o.text, sizeof o.text); }, 0},
        {"GetInteractiveFormType", [=](Outputs&, folvane_document) { return (long long)FOLVANE_GetInteractiveFormType(null); }, 0},
        {"GetImageCount", [=](Outputs&, folvane_document) { return (long long)FOLVANE_GetImageCount(null, 0); }, 0},
        {"GetImageIdByIndex", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetImageIdByIndex(null, 0, 0, o.ints); }, 0},
        {"GetImageObjectId", [=](Outputs& o, folvane_document) { const uint32_t id = 1; return (long long)FOLVANE_GetImageObjectId(null, 0, &id, reinterpret_cast<FOLVANE_OBJECT_ID_s*>(o.ints)); }, 0},
        {"GetImageObjectId id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetImageObjectId(d, 0, nullptr, reinterpret_cast<FOLVANE_OBJECT_ID_s*>(o.ints)); }, 0},
        {"GetImageIdAtPos", [=](Outputs& o, folvane_document) { const FOLVANE_POINT_s p{1, 1}; return (long long)FOLVANE_GetImageIdAtPos(null, 0, &p, o.ints); }, 0},
        {"GetImageIdAtPos point", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetImageIdAtPos(d, 0, nullptr, o.ints); }, 0},
        {"GetImageRect", [=](Outputs& o, folvane_document) { const uint32_t id = 1; return (long long)FOLVANE_GetImageRect(null, 0, &id, reinterpret_cast<FOLVANE_DEVICE_RECT_F_s*>(o.ints)); }, 0},
        {"GetImageRect id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetImageRect(d, 0, nullptr, reinterpret_cast<FOLVANE_DEVICE_RECT_F_s*>(o.ints)); }, 0},
        {"GetImageMatrix", [=](Outputs& o, folvane_document) { const uint32_t id = 1; return (long long)FOLVANE_GetImageMatrix(null, 0, &id, reinterpret_cast<float*>(&o.prefs)); }, 0},
        {"GetImageMatrix id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetImageMatrix(d, 0, nullptr, reinterpret_cast<float*>(&o.prefs)); }, 0},
        {"GetImageOpacity", [=](Outputs& o, folvane_document) { const uint32_t id = 1; return (long long)FOLVANE_GetImageOpacity(null, 0, &id, reinterpret_cast<float*>(o.ints)); }, 0},
        {"GetImageOpacity id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetImageOpacity(d, 0, nullptr, reinterpret_cast<float*>(o.ints)); }, 0},
        {"GetImagePixelSize", [=](Outputs& o, folvane_document) { const uint32_t id = 1; return (long long)FOLVANE_GetImagePixelSize(null, 0, &id, o.ints); }, 0},
        {"GetImagePixelSize id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetImagePixelSize(d, 0, nullptr, o.ints); }, 0},
        {"GetImageBitmap", [=](Outputs&, folvane_document) { const uint32_t id = 1; return H(FOLVANE_GetImageBitmap(null, 0, &id)); }, 0},
        {"GetImageBitmap id", [](Outputs&, folvane_document d) { return H(FOLVANE_GetImageBitmap(d, 0, nullptr)); }, 0},
        {"GetImageRenderedBitmap", [=](Outputs&, folvane_document) { const uint32_t id = 1; return H(FOLVANE_GetImageRenderedBitmap(null, 0, &id)); }, 0},
        {"AddImage", [=](Outputs& o, folvane_document) { const FOLVANE_DEVICE_RECT_F_s r{0, 0, 1, 1}; return (long long)FOLVANE_AddImage(null, 0, nullptr, &r, o.ints); }, 2},
        {"AddImage rect", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_AddImage(d, 0, nullptr, nullptr, o.ints); }, 2},
        {"AddImageFromFile path", [](Outputs& o, folvane_document d) { const FOLVANE_DEVICE_RECT_F_s r{0, 0, 1, 1}; return (long long)FOLVANE_AddImageFromFile(d, 0, nullptr, &r, o.ints); }, 4},
        {"AddImageFromFile", [=](Outputs& o, folvane_document) { const FOLVANE_DEVICE_RECT_F_s r{0, 0, 1, 1}; return (long long)FOLVANE_AddImageFromFile(null, 0, nullptr, &r, o.ints); }, 4},
        {"ReplaceImage", [=](Outputs&, folvane_document) { const uint32_t id = 1; return (long long)FOLVANE_ReplaceImage(null, 0, &id, nullptr); }, 2},
        {"ReplaceImage id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_ReplaceImage(d, 0, nullptr, nullptr); }, 2},
        {"ReplaceImageFromFile", [=](Outputs&, folvane_document) { const uint32_t id = 1; return (long long)FOLVANE_ReplaceImageFromFile(null, 0, &id, nullptr); }, 4},
        {"DeleteImage", [=](Outputs&, folvane_document) { const uint32_t id = 1; return (long long)FOLVANE_DeleteImage(null, 0, &id); }, 0},
        {"DeleteImage id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_DeleteImage(d, 0, nullptr); }, 0},
        {"RotateImage", [=](Outputs&, folvane_document) { const uint32_t id = 1; return (long long)FOLVANE_RotateImage(null, 0, &id, 90); }, 0},
        {"FlipImage", [=](Outputs&, folvane_document) { const uint32_t id = 1; return (long long)FOLVANE_FlipImage(null, 0, &id, 1, 0); }, 0},
        {"SetImageRect", [=](Outputs&, folvane_document) { const uint32_t id = 1; const FOLVANE_DEVICE_RECT_F_s r{0, 0, 1, 1}; return (long long)FOLVANE_SetImageRect(null, 0, &id, &r); }, 0},
        {"SetImageRect rect", [](Outputs&, folvane_document d) { const uint32_t id = 1; return (long long)FOLVANE_SetImageRect(d, 0, &id, nullptr); }, 0},
        {"SetImageOpacity", [=](Outputs&, folvane_document) { const uint32_t id = 1; return (long long)FOLVANE_SetImageOpacity(null, 0, &id, 0.5f); }, 0},
        {"SetImageTopBottom", [=](Outputs&, folvane_document) { const uint32_t id = 1; return (long long)FOLVANE_SetImageTopBottom(null, 0, &id, 1); }, 0},
        {"UpdateImageZOrder", [=](Outputs&, folvane_document) { const uint32_t id = 1; return (long long)FOLVANE_UpdateImageZOrder(null, 0, &id, 1); }, 0},
        {"AddImageObject", [=](Outputs&, folvane_document) { const FOLVANE_OBJECT_ID_s x{5, 0}; const FOLVANE_DEVICE_RECT_F_s r{0, 0, 1, 1}; return (long long)FOLVANE_AddImageObject(null, 0, &x, &r); }, 0},
        {"AddImageObject id", [](Outputs&, folvane_document d) { const FOLVANE_DEVICE_RECT_F_s r{0, 0, 1, 1}; return (long long)FOLVANE_AddImageObject(d, 0, nullptr, &r); }, 0},
        {"DeleteImageObject", [=](Outputs&, folvane_document) { const FOLVANE_OBJECT_ID_s x{5, 0}; return (long long)FOLVANE_DeleteImageObject(null, 0, &x, 1); }, 0},
        {"AddImageObjectInRange", [=](Outputs&, folvane_document) { const FOLVANE_PAGE_RANGE_s range{1, 0, 0, 0, 0, nullptr, 0}; const FOLVANE_OBJECT_ID_s x{5, 0}; const FOLVANE_DEVICE_RECT_F_s r{0, 0, 1, 1}; return (long long)FOLVANE_AddImageObjectInRange(null, &range, &x, &r); }, 0},
        {"AddImageObjectInRange range", [](Outputs&, folvane_document d) { const FOLVANE_OBJECT_ID_s x{5, 0}; const FOLVANE_DEVICE_RECT_F_s r{0, 0, 1, 1}; return (long long)FOLVANE_AddImageObjectInRange(d, nullptr, &x, &r); }, 0},
        {"CreateVYImage", [=](Outputs&, folvane_document) { const unsigned char data[3] = {1, 2, 3}; FOLVANE_IMAGE_COMPRESSION_s c{}; c.type = 5; return H(FOLVANE_CreateVYImage(null, 1, 1, 8, 3, 72, 72, 0, 0, nullptr, nullptr, data, 3, 3, &c, nullptr)); }, 0},
        {"CreateVYImage data", [](Outputs&, folvane_document d) { FOLVANE_IMAGE_COMPRESSION_s c{}; c.type = 5; return H(FOLVANE_CreateVYImage(d, 1, 1, 8, 3, 72, 72, 0, 0, nullptr, nullptr, nullptr, 3, 3, &c, nullptr)); }, 0},
        {"CreateVYImage compression", [](Outputs&, folvane_document d) { const unsigned char data[3] = {1, 2, 3}; return H(FOLVANE_CreateVYImage(d, 1, 1, 8, 3, 72, 72, 0, 0, nullptr, nullptr, data, 3, 3, nullptr, nullptr)); }, 0},
        {"DestroyVYImage", [=](Outputs&, folvane_document) { FOLVANE_DestroyVYImage(null, nullptr); return 0LL; }, 0},
        {"DestroyVYImage image", [](Outputs&, folvane_document d) { FOLVANE_DestroyVYImage(d, nullptr); return 0LL; }, 0},
        {"AddImageVYImage", [](Outputs& o, folvane_document d) { const FOLVANE_POINT_s p{1, 1}; return (long long)FOLVANE_AddImageVYImage(d, 0, nullptr, &p, o.ints, reinterpret_cast<FOLVANE_OBJECT_ID_s*>(o.ints + 2), 1); }, 0},
        {"ReplaceImageVYImage", [](Outputs&, folvane_document d) { const uint32_t id = 1; return (long long)FOLVANE_ReplaceImageVYImage(d, 0, &id, nullptr); }, 0},
        {"CreateImageOcrTextsVYImage", [](Outputs&, folvane_document d) { const uint32_t id = 1; const FOLVANE_OCR_TEXT_s line{"a", {0, 0, 1, 1}}; return (long long)FOLVANE_CreateImageOcrTextsVYImage(d, 0, &id, nullptr, 0, 0, &line, 1); }, 0},
        // Comment text editing, info lists, extended data and deletion.
        {"GetCommentCursor", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetCommentCursor(null, 0, &o.cursor); }, 0},
        {"SetCommentFocus", [=](Outputs&, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; FOLVANE_POINT_s p{1, 1}; return (long long)FOLVANE_SetCommentFocus(null, 0, &id, &p); }, 0},
        {"SetCommentFocus id", [](Outputs&, folvane_document d) { FOLVANE_POINT_s p{1, 1}; return (long long)FOLVANE_SetCommentFocus(d, 0, nullptr, &p); }, 0},
        {"SetCommentFocus point", [](Outputs&, folvane_document d) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_SetCommentFocus(d, 0, &id, nullptr); }, 0},
        {"KillCommentFocus id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_KillCommentFocus(d, 0, nullptr); }, 0},
        {"MoveCommentCursor", [=](Outputs&, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_MoveCommentCursor(null, 0, &id, FOLVANE_DIRECTION_LEFT); }, 0},
        {"AddCharInComment", [=](Outputs&, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_AddCharInComment(null, 0, &id, 'a'); }, 0},
        {"AddCharInComment id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_AddCharInComment(d, 0, nullptr, 'a'); }, 0},
        {"DeleteCharInComment id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_DeleteCharInComment(d, 0, nullptr, 1); }, 0},
        {"AddTextLinesInComment", [=](Outputs&, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; const int32_t t[] = {'a'}; return (long long)FOLVANE_AddTextLinesInComment(null, 0, &id, t, 1); }, 0},
        {"AddTextLinesInComment text", [](Outputs&, folvane_document d) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_AddTextLinesInComment(d, 0, &id, nullptr, 1); }, 0},
        {"SetCommentFontName name", [](Outputs&, folvane_document d) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_SetCommentFontName(d, 0, &id, nullptr); }, 0},
        {"SetCommentFontSize", [=](Outputs&, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_SetCommentFontSize(null, 0, &id, 12); }, 0},
        {"SetCommentFontColor color", [](Outputs&, folvane_document d) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_SetCommentFontColor(d, 0, &id, nullptr); }, 0},
        {"SetCommentBold", [=](Outputs&, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_SetCommentBold(null, 0, &id, 1); }, 0},
        {"SetCommentItalic id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_SetCommentItalic(d, 0, nullptr, 1); }, 0},
        {"SetCommentUnderline id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_SetCommentUnderline(d, 0, nullptr, 1); }, 0},
        {"SetCommentStrikethrough id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_SetCommentStrikethrough(d, 0, nullptr, 1); }, 0},
        {"SetCommentSuperscript id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_SetCommentSuperscript(d, 0, nullptr, 1); }, 0},
        {"SetCommentSubscript id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_SetCommentSubscript(d, 0, nullptr, 1); }, 0},
        {"SetCommentCharScale id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_SetCommentCharScale(d, 0, nullptr, 1); }, 0},
        {"SetCommentCharSpacing id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_SetCommentCharSpacing(d, 0, nullptr, 1); }, 0},
        {"SetCommentAlignment", [=](Outputs&, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_SetCommentAlignment(null, 0, &id, FOLVANE_TEXT_ALIGN_LEFT); }, 0},
        {"SetCommentLineGap id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_SetCommentLineGap(d, 0, nullptr, 1); }, 0},
        {"SetCommentParagraphGap id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_SetCommentParagraphGap(d, 0, nullptr, 1); }, 0},
        {"GetCommentSelectionLineCount", [=](Outputs&, folvane_document) { return (long long)FOLVANE_GetCommentSelectionLineCount(null, 0); }, 0},
        {"GetCommentSelectionLineRect", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetCommentSelectionLineRect(null, 0, 0, &o.rect); }, 0},
        {"GetCommentSelectionLineUnicode", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetCommentSelectionLineUnicode(null, 0, 0, o.ints, 4); }, 0},
        {"UpdateCommentSelection to", [](Outputs&, folvane_document d) { FOLVANE_OBJECT_ID_s id{1, 0}; FOLVANE_POINT_s p{1, 1}; return (long long)FOLVANE_UpdateCommentSelection(d, 0, &id, &p, nullptr); }, 0},
        {"UpdateCommentSelection id", [](Outputs&, folvane_document d) { FOLVANE_POINT_s p{1, 1}; return (long long)FOLVANE_UpdateCommentSelection(d, 0, nullptr, &p, &p); }, 0},
        {"DeleteCommentSelection id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_DeleteCommentSelection(d, 0, nullptr); }, 0},
        {"GetCommentInfoList", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetCommentInfoList(null, 0, &o.comment, 1); }, 0},
        {"GetSpecificTypeCommentInfoList", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetSpecificTypeCommentInfoList(null, 0, FOLVANE_COMMENT_NONE, &o.comment, 1); }, 0},
        {"GetCommentTextReplyInfoList id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetCommentTextReplyInfoList(d, 0, nullptr, o.replies, 2); }, 0},
        {"GetCommentStateReplyInfoList", [=](Outputs& o, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_GetCommentStateReplyInfoList(null, 0, &id, o.replies, 2); }, 0},
        {"GetCommentInfoExtendData id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetCommentInfoExtendData(d, 0, nullptr, &o.extend); }, 0},
        {"GetCommentInfoExtendData", [=](Outputs& o, folvane_document) { FOLVANE_OBJECT_ID_s id{1, 0}; return (long long)FOLVANE_GetCommentInfoExtendData(null, 0, &id, &o.extend); }, 0},
        {"GetCommentInfoExtendDataReservedString id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetCommentInfoExtendDataReservedString(d, 0, nullptr, 0, o.text, sizeof o.text); }, 0},
        {"UpdateCommentMode info", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_UpdateCommentMode(d, 0, nullptr, &o.extend); }, 0},
        {"AddCommentVYImage info", [](Outputs&, folvane_document d) { return (long long)FOLVANE_AddCommentVYImage(d, 0, nullptr, nullptr, nullptr); }, 0},
        {"AddCommentVYImage", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_AddCommentVYImage(null, 0, &o.comment, nullptr, nullptr); }, 0},
        {"UpdateCommentVYImage info", [](Outputs&, folvane_document d) { return (long long)FOLVANE_UpdateCommentVYImage(d, 0, nullptr, nullptr, nullptr); }, 0},
        {"DeleteCommentsInPage", [=](Outputs&, folvane_document) { return (long long)FOLVANE_DeleteCommentsInPage(null, 0); }, 0},
        {"DeleteComments list", [](Outputs&, folvane_document d) { return (long long)FOLVANE_DeleteComments(d, nullptr, nullptr); }, 0},
        {"DeleteAnnotInfoListItem", [](Outputs&, folvane_document) { return (long long)FOLVANE_DeleteAnnotInfoListItem(nullptr, 0); }, 0},
        {"AddAnnotInfoListItem", [](Outputs&, folvane_document) { FOLVANE_ANNOT_INFO_s item{}; return (long long)FOLVANE_AddAnnotInfoListItem(nullptr, 0, &item); }, 0},
        {"ImportAnnotFromFDF", [](Outputs&, folvane_document d) { return (long long)FOLVANE_ImportAnnotFromFDF(d, nullptr); }, 0},
        {"ExportAnnotToXFDF", [=](Outputs&, folvane_document) { return (long long)FOLVANE_ExportAnnotToXFDF(null, nullptr); }, 0},
        {"GetPathCount", [=](Outputs&, folvane_document) { return (long long)FOLVANE_GetPathCount(null, 0); }, 0},
        {"GetPathIdByIndex", [=](Outputs& o, folvane_document) { return (long long)FOLVANE_GetPathIdByIndex(null, 0, 0, o.ints); }, 0},
        {"GetPathIdAtPos", [=](Outputs& o, folvane_document) { const FOLVANE_POINT_s p{1, 1}; return (long long)FOLVANE_GetPathIdAtPos(null, 0, &p, o.ints); }, 0},
        {"GetPathIdAtPos point", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetPathIdAtPos(d, 0, nullptr, o.ints); }, 0},
        {"GetPathRect", [=](Outputs& o, folvane_document) { const int32_t id = 1; return (long long)FOLVANE_GetPathRect(null, 0, &id, &o.rect); }, 0},
        {"GetPathRect id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetPathRect(d, 0, nullptr, &o.rect); }, 0},
        {"GetPathStroke", [=](Outputs&, folvane_document) { const int32_t id = 1; return (long long)FOLVANE_GetPathStroke(null, 0, &id); }, 0},
        {"GetPathStroke id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_GetPathStroke(d, 0, nullptr); }, 0},
        {"GetPathFillType", [=](Outputs&, folvane_document) { const int32_t id = 1; return (long long)FOLVANE_GetPathFillType(null, 0, &id); }, 0},
        {"GetPathFillType id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_GetPathFillType(d, 0, nullptr); }, 0},
        {"GetPathStyle", [=](Outputs& o, folvane_document) { const int32_t id = 1; return (long long)FOLVANE_GetPathStyle(null, 0, &id, reinterpret_cast<FOLVANE_PATH_STYLE_s*>(&o.prefs)); }, 0},
        {"GetPathStyle id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetPathStyle(d, 0, nullptr, reinterpret_cast<FOLVANE_PATH_STYLE_s*>(&o.prefs)); }, 0},
        {"GetPathData", [=](Outputs& o, folvane_document) { const int32_t id = 1; return (long long)FOLVANE_GetPathData(null, 0, &id, reinterpret_cast<FOLVANE_PATH_SEGMENT_s*>(&o.prefs), 1); }, 0},
        {"GetPathData id", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetPathData(d, 0, nullptr, reinterpret_cast<FOLVANE_PATH_SEGMENT_s*>(&o.prefs), 1); }, 0},
        {"SetPathStroke", [](Outputs&, folvane_document d) { const int32_t id = 1; return (long long)FOLVANE_SetPathStroke(d, 0, &id, 1); }, 0},
        {"SetPathFillType", [](Outputs&, folvane_document d) { const int32_t id = 1; return (long long)FOLVANE_SetPathFillType(d, 0, &id, 1); }, 0},
        {"SetPathStyle", [](Outputs&, folvane_document d) { const int32_t id = 1; const FOLVANE_PATH_STYLE_s s{}; return (long long)FOLVANE_SetPathStyle(d, 0, &id, &s); }, 0},
        {"SetPathData", [](Outputs&, folvane_document d) { const int32_t id = 1; const FOLVANE_PATH_SEGMENT_s s{}; return (long long)FOLVANE_SetPathData(d, 0, &id, &s, 1); }, 0},
        {"AddWhiteout", [=](Outputs&, folvane_document) { const FOLVANE_POINT_s p[2] = {{1, 1}, {5, 5}}; FOLVANE_WHITEOUT_INFO_s w{}; w.points = p; w.count = 2; w.shape = 1; return (long long)FOLVANE_AddWhiteout(null, 0, &w); }, 0},
        {"AddWhiteout info", [](Outputs&, folvane_document d) { return (long long)FOLVANE_AddWhiteout(d, 0, nullptr); }, 0},
        {"AddWhiteout points", [](Outputs&, folvane_document d) { FOLVANE_WHITEOUT_INFO_s w{}; w.count = 2; w.shape = 1; return (long long)FOLVANE_AddWhiteout(d, 0, &w); }, 0},
        {"GetWhiteoutAtPos", [=](Outputs& o, folvane_document) { const FOLVANE_POINT_s p{1, 1}; return (long long)FOLVANE_GetWhiteoutAtPos(null, 0, &p, reinterpret_cast<FOLVANE_WHITEOUT_INFO_s*>(&o.prefs)); }, 0},
        {"GetWhiteoutAtPos point", [](Outputs& o, folvane_document d) { return (long long)FOLVANE_GetWhiteoutAtPos(d, 0, nullptr, reinterpret_cast<FOLVANE_WHITEOUT_INFO_s*>(&o.prefs)); }, 0},
        {"DeleteWhiteout", [=](Outputs&, folvane_document) { const FOLVANE_OBJECT_ID_s x{5, 0}; return (long long)FOLVANE_DeleteWhiteout(null, 0, &x); }, 0},
        {"DeleteWhiteout id", [](Outputs&, folvane_document d) { return (long long)FOLVANE_DeleteWhiteout(d, 0, nullptr); }, 0},
        {"ApplyCipherText", [=](Outputs&, folvane_document) { FOLVANE_COMMENT_INFO_s c{}; c.kind = 18; c.rect = FOLVANE_DEVICE_RECT_F_s{0, 0, 5, 5}; return H(FOLVANE_ApplyCipherText(null, 0, &c)); }, 0},
        {"ApplyCipherText info", [](Outputs&, folvane_document d) { return H(FOLVANE_ApplyCipherText(d, 0, nullptr)); }, 0},
        {"ClipTextBlock", [=](Outputs&, folvane_document) { const FOLVANE_DEVICE_RECT_F_s r{0, 0, 5, 5}; return (long long)FOLVANE_ClipTextBlock(null, 0, &r); }, 0},
        {"ClipTextBlock rect", [](Outputs&, folvane_document d) { return (long long)FOLVANE_ClipTextBlock(d, 0, nullptr); }, 0},
    };

    // Reference image of an output block that no call has touched. It is never passed to a row, so
    // one copy can serve the whole loop. It lives outside the loop for that reason, while the
    // block under test is renewed for each row.
    Outputs pristine;
    // Fills the raw bytes of the block, including any padding between members, which
    // member-by-member initialisation would not guarantee. This requires the members of Outputs to
    // remain plain C data: a std::string or another type with its own constructor could not be
    // overwritten this way. The value is nonzero so that clearing an output counts as a write. The
    // one change it cannot reveal is a byte of 0x5A, the letter Z in ASCII, stored over itself.
    std::memset(&pristine, 0x5A, sizeof pristine);
    // Iterates by const reference, which avoids copying the std::function in each row. The call
    // operator of std::function is const, so the row can still be invoked. The checks inside are
    // non-fatal, so a failing row does not keep the following ones from running and one run lists
    // all the mismatches it meets.
    for (const Case& c : cases) {
        // Attaches the row's label to failures reported until the end of this iteration. Without
        // it, all rows would report the same two source lines, and a message such as "expected 0,
        // got 1" would not say which export was called. It has to come before the checks, because
        // it applies to failures raised while it is in scope.
        SCOPED_TRACE(c.name);
        // A new block for each row, so that a stray write is charged to the row that made it. With
        // one shared block, a single misbehaving export would make the comparison fail for all
        // rows after it. The contents are indeterminate until the next statement fills them.
        Outputs o;
        // Gives the block the same bytes as the reference, padding included. Both fills must use
        // the same value and cover the full size, otherwise the comparison would fail for rows
        // that wrote nothing. The same bytes also serve as the contents of structures that some
        // rows pass as inputs.
        std::memset(&o, 0x5A, sizeof o);
        // Makes the call and compares its integer result. For "GetPermissions" the callable
        // converts the export's result to long long and -4 is compared with -4; for "GetNamedDest
        // name" the null handle becomes 0 through H and is compared with 0. The call is an
        // argument of the macro and is evaluated once, so the export runs a single time per row.
        // This statement must precede the byte comparison, which examines what the call left
        // behind.
        EXPECT_EQ(c.failure, c.call(o, real));
        // Compares the complete block, not just the member the row passed, so a write that runs
        // past its own output into a neighbouring member is noticed too. For example, a getter
        // that ends text with a terminator at index 0 changes one byte from 0x5A to 0, memcmp
        // returns a nonzero value and the check fails. The failure does not name the member
        // concerned; the row's label and the arguments of its call lead to it. Padding takes part
        // in the comparison, which works because both blocks were filled as raw bytes.
        EXPECT_EQ(0, std::memcmp(&pristine, &o, sizeof o));
    }
    // The document used for the null-pointer cases is unchanged.
    EXPECT_EQ(0, FOLVANE_IsDocDirty(real));
    // Still the one page requested at creation, so no row added or removed any. It is also a
    // counterpart to the "GetPageCount" row: the same export gives 0 for the null handle and 1
    // here, which shows that the 0 in the table is a failure result and not what the function
    // returns for everything.
    EXPECT_EQ(1, FOLVANE_GetPageCount(real));
    // Releases the document after the last check that reads it. This is the only place where the
    // live handle is closed, since the "CloseDoc" row passes the null one. The non-fatal checks
    // above let execution reach this line even when rows have failed, so the document is not
    // leaked by an ordinary mismatch. Changing them to the ASSERT form would skip the close on
    // failure.
    FOLVANE_CloseDoc(real);
}
