// Fuzz target of saving and signing: a few edits (a comment, a rotation, a field moved), the
// signature fields read, checked, cleared or queued for signing by a callback that returns
// fixed bytes, then saves chosen by the input's last bytes (full, as an update, with another
// encryption), each saved file read back and opened again.

#include "FuzzSteps.h"

using namespace fuzzsteps;

namespace {

// A signer that signs nothing real: fixed bytes of the size it announced (or, when asked for
// no room, nothing at all).
struct FixedSigner {
    FOLVANE_SIGN_CALLBACK_s callback;
    int32_t room;
};

int32_t SignFixed(FOLVANE_SIGN_CALLBACK_s* self, const unsigned char* data, uint32_t, unsigned char* output)
{
    const FixedSigner* signer = reinterpret_cast<const FixedSigner*>(self);
    if (!data)
        return signer->room;
    for (int32_t i = 0; i < signer->room; ++i)
        output[i] = static_cast<unsigned char>(0x30 + i % 7);
    return signer->room;
}

void SignatureStep(folvane_document doc, FixedSigner& signer, uint32_t v)
{
    char buffer[kTextBuffer];
    const int32_t n = FOLVANE_GetFieldSignInfoList(doc, nullptr, 0);
    if (n <= 0 || n > kItemsVisited)
        return;
    std::vector<FOLVANE_FIELD_SIGN_INFO_s> list(static_cast<size_t>(n));
    if (FOLVANE_GetFieldSignInfoList(doc, list.data(), static_cast<uint32_t>(n)) != n)
        return;
    for (const FOLVANE_FIELD_SIGN_INFO_s& info : list) {
        const int32_t field = info.fieldId.objNum;
        FOLVANE_FIELD_SIGN_INFO_s one;
        FOLVANE_GetFieldSignInfo(doc, &field, &one);
        FOLVANE_GetFieldSignName(doc, &field, buffer, sizeof buffer);
        FOLVANE_GetFieldSignDate(doc, &field, buffer, sizeof buffer);
        FOLVANE_GetFieldSignCertificateData(doc, &field, buffer, sizeof buffer);
        FOLVANE_GetFieldSignDNCommonName(doc, &field, buffer, sizeof buffer);
        FOLVANE_CheckSignature(doc, &field);
    }
    FOLVANE_FIELD_SIGN_INFO_s picked = list[v % list.size()];
    const int32_t field = picked.fieldId.objNum;
    switch ((v >> 3) % 4) {
    case 0: FOLVANE_ClearSignature(doc, &field); break;
    case 1: FOLVANE_ClearAllSignatures(doc); break;
    default: {
        static const char* const kTexts[10] = {"fuzz", "contact", "here", "testing", nullptr,
                                               "Fuzz Signer", "Org", "Unit", "fuzz@example.org", "ZZ"};
        for (int i = 0; i < 10; ++i)
            picked.texts[i] = kTexts[i];
        picked.visible = static_cast<int32_t>((v >> 5) % 2);
        FOLVANE_SignSignature(doc, &picked, nullptr, nullptr, &signer.callback);
        break;
    }
    }
}

// Written to a temporary file, read back, opened again and walked; the file is removed.
void SaveStep(folvane_document doc, uint32_t v)
{
    const std::string path = TempPdfPath();
    if (path.empty())
        return;
    int32_t result = 1;
    switch (v % 4) {
    case 0: result = FOLVANE_SaveDoc(doc, path.c_str()); break;
    case 1:
        // An update goes onto a file that holds the document's bytes: a full save first.
        result = FOLVANE_SaveDoc(doc, path.c_str());
        if (result == 0)
            result = FOLVANE_SaveDocIncrementalUpdates(doc, path.c_str());
        break;
    case 2:
        result = FOLVANE_SaveDocWithEncryption(doc, path.c_str(), static_cast<FOLVANE_ENCRYPT>(2 + (v >> 2) % 4),
                                              static_cast<int32_t>(v), "owner", (v >> 4) % 2 ? "" : "user");
        break;
    default: result = FOLVANE_SaveDocWithEncryption(doc, path.c_str(), FOLVANE_ENCRYPT_NONE, 0, nullptr, nullptr); break;
    }
    std::vector<char> bytes;
    if (result == 0 && ReadWhole(path, bytes) && !bytes.empty()) {
        int32_t status = -1;
        folvane_document again = FOLVANE_LoadMem(bytes.data(), static_cast<int32_t>(bytes.size()), "user", &status);
        if (again) {
            if (FOLVANE_GetPageCount(again) > 0) {
                FOLVANE_GetCommentTypeCount(again, 0);
                FOLVANE_GetLinkCount(again, 0);
                FOLVANE_GetFieldCount(again);
            }
            OutlineItems(again);
            FOLVANE_CloseDoc(again);
        }
    }
    unlink(path.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    folvane_document doc = OpenInput(data, size);
    if (!doc)
        return 0;
    Selector selector(data, size);
    FixedSigner signer{{SignFixed}, static_cast<int32_t>(selector.Next() % 3) * 1024};
    if (FOLVANE_GetPageCount(doc) > 0) {
        for (int step = 0; step < 4; ++step) {
            const uint32_t v = selector.Next();
            const int32_t page = PageOf(doc, v);
            switch (v % 6) {
            case 0: CommentStep(doc, page, v); break;
            case 1: FOLVANE_SetPageRotate(doc, page, static_cast<FOLVANE_PAGE_ROTATE>((v >> 3) % 4)); break;
            case 2: FieldStep(doc, page, v); break;
            case 3: SignatureStep(doc, signer, v >> 3); break;
            case 4: FOLVANE_SetDocDirty(doc); break;
            default: AttachmentStep(doc, v); break;
            }
        }
    }
    SaveStep(doc, selector.Next());
    FOLVANE_CloseDoc(doc);
    return 0;
}
