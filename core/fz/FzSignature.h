#pragma once

#include <string>
#include <utility>
#include <vector>

#include "fz/FzLibDoc.h"
#include "fz/FzObject.h"
#include "fz/IFzSignDataCB.h"

namespace folvane {

struct FzSignDataRecord;
struct FzSignerAdapter;

// The three pointers the library holds for every signature queued by an FzSignature.
struct FzSignDataRecord {
    int (*sign)(FzSignDataRecord* record, const unsigned char* data, uint32_t length,
                unsigned char* output, uintptr_t reserved1, uintptr_t reserved2);
    int (*size)(FzSignDataRecord* record);
    internal::IFzSignDataCB* object;
};

// Sign function of the record: the object's SignData, or 0 without an object.
int FzSignDataForward(FzSignDataRecord* record, const unsigned char* data, uint32_t length,
                      unsigned char* output, uintptr_t reserved1, uintptr_t reserved2);
// Size function of the record: the object's SignData with no data, or 0 without an object.
int FzSignDataSize(FzSignDataRecord* record);

// Before a save: moves the signatures queued in older update sections of the document, which
// edits made after signing leave behind, to the newest one, so that each signed byte range
// reaches the end of the saved file.
void FzGatherQueuedSignatures(FzLibDoc document);

// The signature helper of one document. Signatures are made through the sign-data callback:
// the library's signer interface is served by an adapter whose digest step hands the signed
// byte ranges to the callback. Signatures are checked by our own CMS verifier over OpenSSL
// (FzCmsVerifier); no certificate signer exists, so the signer queries report failure.
class FzSignature {
public:
    explicit FzSignature(FzLibDoc document);
    ~FzSignature();
    FzSignature(const FzSignature&) = delete;
    FzSignature& operator=(const FzSignature&) = delete;

    // A signed signature field: FT /Sig and a V dictionary typed /Sig or untyped (inherited).
    bool IsSignatureField(const FzObject& field) const;
    bool IsSigned(const FzObject& field) const { return IsSignatureField(field); }
    // True when bytes follow the signed byte ranges, and whenever that cannot be verified.
    // False for a field that is not signed.
    bool IsChangedSinceSigning(const FzObject& field) const;
    void ClearSignature(const FzObject& field);

    void SetSignDataCallback(internal::IFzSignDataCB* callback);
    int RequestSignData();
    // Queues the field, whose V holds ByteRange, Contents and Filter, for completion at the next
    // save. False when the document cannot take it. With a callback the field's bytes go to
    // that callback alone, whatever is installed later; without one, to the installed one.
    bool SignField(const FzObject& field, internal::IFzSignDataCB* callback = nullptr);
    // True while the field waits for the next save to complete its signature.
    bool IsQueued(const FzObject& field) const;
    // Queued fields of the callback find no callback any more (they fail the save).
    void ForgetCallback(internal::IFzSignDataCB* callback);

    bool ResetSigner(const void* certificate, const void* password);
    void DropSigner();
    int GetSignerName(std::string& commonName, std::string& organization, std::string& unit,
                      std::string& email, std::string& country);
    int GetSignerData(std::vector<char>& data);
    int GetSignatory(const FzObject& field, std::string& commonName, std::string& organization,
                     std::string& unit, std::string& email, std::string& country);
    int GetSignatureData(const FzObject& field, std::vector<char>& data);
    // True only when the field's detached CMS signature matches the bytes of its ByteRange,
    // a range that leaves out exactly the Contents string. Certificate trust is not judged.
    bool CheckDigest(const FzObject& field);
    bool CheckCertificate(const FzObject& field);

private:
    void ClearAppearance(const FzObject& node);
    // The signature bytes and the signed bytes of a signed field; false for a malformed range.
    bool ReadSignedParts(const FzObject& field, std::vector<unsigned char>& signature,
                         std::vector<unsigned char>& data) const;
    // One library check of a signature field through the installed verifier: of its digest,
    // else of its certificate.
    bool RunCheck(const FzObject& field, bool digest);

    FzLibDoc m_doc;
    pdf_pkcs7_verifier* m_verifier = nullptr;
    pdf_pkcs7_signer* m_signer = nullptr;
    // Holds the callback record; shared with every queued signature, so a save after this
    // object is gone finds no callback instead of freed memory.
    FzSignerAdapter* m_adapter = nullptr;
    // One adapter per callback given to SignField, each with a reference held here.
    std::vector<std::pair<internal::IFzSignDataCB*, FzSignerAdapter*>> m_fieldAdapters;
};

} // namespace folvane
