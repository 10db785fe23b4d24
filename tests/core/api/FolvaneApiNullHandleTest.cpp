// Every export of the document, page-count, action and undo families called with a null
// handle or a null required pointer returns its family's failure value and writes nothing.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/FolvaneActionApi.h"
#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneGlobal.h"
#include "api/FolvaneImageApi.h"
#include "api/FolvanePageApi.h"
#include "api/FolvaneUndoApi.h"
#include "FzDocTestSupport.h"

namespace {

// Outputs a call may not touch: every byte starts as 0x5A.
struct Outputs {
    int32_t status;
    int32_t ints[4];
    char text[16];
    FOLVANE_DOC_AUTH_INFO_S auth;
    FOLVANE_VIEWER_PREFERENCES_s prefs;
    FOLVANE_DATE_TIME_s date;
    FOLVANE_SIZE_s size;
    FOLVANE_DESTINATION_s dest;
    FOLVANE_UNDO_OUTLINE_INFO_s outline;
    FOLVANE_UNDO_PAGE_INFO_s page;
    FOLVANE_UNDO_OBJECT_INFO_s object;
};

struct Case {
    const char* name;
    // The result as an integer (handles: 0 for null, 1 otherwise; no result: 0).
    std::function<long long(Outputs&, folvane_document)> call;
    long long failure;
};

long long H(const void* p) { return p ? 1 : 0; }

} // namespace

TEST(FolvaneApiNullHandle, EveryExportFailsAndWritesNothing)
{
    FOLVANE_SIZE_s pageSize{100, 100};
    folvane_document real = FOLVANE_NewDoc(&pageSize, 1, nullptr);
    ASSERT_NE(nullptr, real);
    const folvane_document null = nullptr;

    const std::vector<Case> cases = {
        {"LoadFile path", [](Outputs& o, folvane_document) { return H(FOLVANE_LoadFile(nullptr, "", &o.status)); }, 0},
        {"LoadMem data", [](Outputs& o, folvane_document) { return H(FOLVANE_LoadMem(nullptr, 10, "", &o.status)); }, 0},
        {"NewDoc size", [](Outputs& o, folvane_document) { return H(FOLVANE_NewDoc(nullptr, 3, &o.status)); }, 0},
        {"LoadDocument", [](Outputs&, folvane_document) { return H(FOLVANE_LoadDocument(nullptr)); }, 0},
        {"InitPageList", [=](Outputs&, folvane_document) { FOLVANE_InitPageList(null); return 0LL; }, 0},
        {"CloseDoc", [=](Outputs&, folvane_document) { FOLVANE_CloseDoc(null); return 0LL; }, 0},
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
    };

    Outputs pristine;
    std::memset(&pristine, 0x5A, sizeof pristine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outputs o;
        std::memset(&o, 0x5A, sizeof o);
        EXPECT_EQ(c.failure, c.call(o, real));
        EXPECT_EQ(0, std::memcmp(&pristine, &o, sizeof o));
    }
    // The document used for the null-pointer cases is unchanged.
    EXPECT_EQ(0, FOLVANE_IsDocDirty(real));
    EXPECT_EQ(1, FOLVANE_GetPageCount(real));
    FOLVANE_CloseDoc(real);
}
