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
#include "api/FolvanePageApi.h"
#include "api/FolvaneUndoApi.h"
#include "api/FolvaneFieldApi.h"
#include "api/FolvaneSignatureApi.h"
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
    FOLVANE_FIELD_INFO_s field;
    FOLVANE_FIELD_SIGN_INFO_s sign;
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
