#include "fz/FzCmsVerifier.h"

#include <climits>
#include <memory>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/x509.h>

namespace folvane {

namespace {

struct CmsFree {
    void operator()(CMS_ContentInfo* cms) const { CMS_ContentInfo_free(cms); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using CmsPtr = std::unique_ptr<CMS_ContentInfo, CmsFree>;
using BioPtr = std::unique_ptr<BIO, BioFree>;

// The signature bytes of Contents are zero-padded to the room reserved for them: DER says
// where the structure ends, d2i reads no further.
CmsPtr ParseCms(const std::vector<unsigned char>& der)
{
    if (der.empty() || der.size() > static_cast<size_t>(LONG_MAX))
        return CmsPtr();
    const unsigned char* p = der.data();
    return CmsPtr(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(der.size())));
}

std::string SubjectEntry(X509_NAME* name, int nid)
{
    const int at = X509_NAME_get_index_by_NID(name, nid, -1);
    if (at < 0)
        return std::string();
    ASN1_STRING* value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at));
    unsigned char* utf8 = nullptr;
    const int n = value ? ASN1_STRING_to_UTF8(&utf8, value) : -1;
    std::string text = n > 0 ? std::string(reinterpret_cast<char*>(utf8), static_cast<size_t>(n)) : std::string();
    OPENSSL_free(utf8);
    return text;
}

} // namespace

bool FzCmsVerifier::Verify(const std::vector<unsigned char>& signature, const std::vector<unsigned char>& data)
{
    CmsPtr cms = ParseCms(signature);
    if (!cms || data.size() > static_cast<size_t>(INT_MAX))
        return false;
    BioPtr content(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())));
    if (!content)
        return false;
    // The signer's certificate must be in the signature; no chain is built or trusted.
    const unsigned int flags = CMS_BINARY | CMS_DETACHED | CMS_NO_SIGNER_CERT_VERIFY;
    const int ok = CMS_verify(cms.get(), nullptr, nullptr, content.get(), nullptr, flags);
    ERR_clear_error();
    return ok == 1;
}

bool FzCmsVerifier::GetSigner(const std::vector<unsigned char>& signature, Signer& signer)
{
    CmsPtr cms = ParseCms(signature);
    if (!cms)
        return false;
    STACK_OF(X509)* certs = CMS_get1_certs(cms.get());
    STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms.get());
    X509* found = nullptr;
    if (certs && infos && sk_CMS_SignerInfo_num(infos) > 0) {
        CMS_SignerInfo* info = sk_CMS_SignerInfo_value(infos, 0);
        for (int i = 0; i < sk_X509_num(certs) && !found; ++i) {
            if (CMS_SignerInfo_cert_cmp(info, sk_X509_value(certs, i)) == 0)
                found = sk_X509_value(certs, i);
        }
    }
    if (found) {
        X509_NAME* subject = X509_get_subject_name(found);
        signer.commonName = SubjectEntry(subject, NID_commonName);
        signer.organization = SubjectEntry(subject, NID_organizationName);
        signer.organizationalUnit = SubjectEntry(subject, NID_organizationalUnitName);
        signer.email = SubjectEntry(subject, NID_pkcs9_emailAddress);
        signer.country = SubjectEntry(subject, NID_countryName);
    }
    sk_X509_pop_free(certs, X509_free);
    ERR_clear_error();
    return found != nullptr;
}

} // namespace folvane
