/*
 * Checks detached CMS signatures and reads the signer's name with OpenSSL calls looked up at run
 * time. Verify and GetSigner both start with ParseCms, which loads the library through GetCrypto
 * on first use and gives null when the library or the structure is unusable. A parsed structure
 * therefore proves that the call table exists, and the later code uses it without a test. The
 * table is filled once and shared by the whole process.
 */
#include "fz/FzCmsVerifier.h"

#include <dlfcn.h>

#include <climits>
#include <memory>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/x509.h>

namespace folvane {

namespace {

// libcrypto is opened when the first signature is checked, not with the engine: a document
// that is only viewed does not load it. The calls are taken by name from that library.
struct Crypto {
    // decltype takes each signature from the OpenSSL headers without calling the function, so the
    // program needs no link to libcrypto.
    decltype(&::d2i_CMS_ContentInfo) d2iCms;
    decltype(&::CMS_ContentInfo_free) cmsFree;
    decltype(&::BIO_new_mem_buf) bioNewMemBuf;
    decltype(&::BIO_free) bioFree;
    decltype(&::CMS_verify) cmsVerify;
    decltype(&::ERR_clear_error) errClear;
    decltype(&::CMS_get1_certs) cmsCerts;
    decltype(&::CMS_get0_SignerInfos) cmsSignerInfos;
    decltype(&::CMS_SignerInfo_cert_cmp) signerCertCmp;
    decltype(&::OPENSSL_sk_num) skNum;
    decltype(&::OPENSSL_sk_value) skValue;
    decltype(&::OPENSSL_sk_pop_free) skPopFree;
    decltype(&::X509_free) x509Free;
    decltype(&::X509_get_subject_name) subjectName;
    decltype(&::X509_NAME_get_index_by_NID) nameIndex;
    decltype(&::X509_NAME_get_entry) nameEntry;
    decltype(&::X509_NAME_ENTRY_get_data) entryData;
    decltype(&::ASN1_STRING_to_UTF8) toUtf8;
    // OPENSSL_free is a macro over this function, so there is no symbol of that name to look up.
    decltype(&::CRYPTO_free) cryptoFree;
};

template <typename Fn>
bool Take(void* lib, const char* name, Fn& fn)
{
    fn = reinterpret_cast<Fn>(::dlsym(lib, name));
    return fn != nullptr;
}

// Null when the library or one of its calls is not there: no signature is then found valid.
const Crypto* GetCrypto()
{
    // A function-local static is initialised once even when several threads arrive together. A
    // failed load is remembered too and not tried again.
    static const Crypto* const loaded = []() -> const Crypto* {
        // RTLD_NOW makes unresolved symbols fail here rather than in a later call; RTLD_LOCAL
        // keeps the library's symbols from serving other libraries.
        void* lib = ::dlopen(FOLVANE_CRYPTO_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return nullptr;
        static Crypto c;
        const bool all = Take(lib, "d2i_CMS_ContentInfo", c.d2iCms) && Take(lib, "CMS_ContentInfo_free", c.cmsFree) &&
                         Take(lib, "BIO_new_mem_buf", c.bioNewMemBuf) && Take(lib, "BIO_free", c.bioFree) &&
                         Take(lib, "CMS_verify", c.cmsVerify) && Take(lib, "ERR_clear_error", c.errClear) &&
                         Take(lib, "CMS_get1_certs", c.cmsCerts) &&
                         Take(lib, "CMS_get0_SignerInfos", c.cmsSignerInfos) &&
                         Take(lib, "CMS_SignerInfo_cert_cmp", c.signerCertCmp) &&
                         Take(lib, "OPENSSL_sk_num", c.skNum) && Take(lib, "OPENSSL_sk_value", c.skValue) &&
                         Take(lib, "OPENSSL_sk_pop_free", c.skPopFree) && Take(lib, "X509_free", c.x509Free) &&
                         Take(lib, "X509_get_subject_name", c.subjectName) &&
                         Take(lib, "X509_NAME_get_index_by_NID", c.nameIndex) &&
                         Take(lib, "X509_NAME_get_entry", c.nameEntry) &&
                         Take(lib, "X509_NAME_ENTRY_get_data", c.entryData) &&
                         Take(lib, "ASN1_STRING_to_UTF8", c.toUtf8) && Take(lib, "CRYPTO_free", c.cryptoFree);
        // The library stays open for the process: its calls are kept.
        return all ? &c : nullptr;
    }();
    return loaded;
}

struct CmsFree {
    // unique_ptr runs its deleter only for a non-null pointer, and such a pointer exists only once
    // GetCrypto has succeeded.
    void operator()(CMS_ContentInfo* cms) const { GetCrypto()->cmsFree(cms); }
};
struct BioFree {
    void operator()(BIO* bio) const { GetCrypto()->bioFree(bio); }
};
using CmsPtr = std::unique_ptr<CMS_ContentInfo, CmsFree>;
using BioPtr = std::unique_ptr<BIO, BioFree>;

// The signature bytes of Contents are zero-padded to the room reserved for them: DER says
// where the structure ends, d2i reads no further.
CmsPtr ParseCms(const std::vector<unsigned char>& der)
{
    // d2i takes the length as a long, so a larger size would not survive the cast below.
    if (der.empty() || der.size() > static_cast<size_t>(LONG_MAX))
        return CmsPtr();
    const Crypto* crypto = GetCrypto();
    if (!crypto)
        return CmsPtr();
    // d2i moves the pointer it is given, hence a copy. A 4-byte header announcing 1500 bytes moves
    // it by 1504, even when the vector holds 8192.
    const unsigned char* p = der.data();
    return CmsPtr(crypto->d2iCms(nullptr, &p, static_cast<long>(der.size())));
}

std::string SubjectEntry(const Crypto& c, X509_NAME* name, int nid)
{
    // The search begins after the given position, so -1 finds the first entry; a subject that
    // repeats a field yields only that one.
    const int at = c.nameIndex(name, nid, -1);
    if (at < 0)
        return std::string();
    ASN1_STRING* value = c.entryData(c.nameEntry(name, at));
    unsigned char* utf8 = nullptr;
    // The result is the length in bytes, negative on failure. The text is built from this length,
    // not from a terminator.
    const int n = value ? c.toUtf8(&utf8, value) : -1;
    std::string text = n > 0 ? std::string(reinterpret_cast<char*>(utf8), static_cast<size_t>(n)) : std::string();
    // The UTF-8 copy was allocated by libcrypto and must go back to its own allocator. The entry
    // and its value belong to the name and are not freed.
    c.cryptoFree(utf8, __FILE__, __LINE__);
    return text;
}

} // namespace

bool FzCmsVerifier::Verify(const std::vector<unsigned char>& signature, const std::vector<unsigned char>& data)
{
    CmsPtr cms = ParseCms(signature);
    // BIO_new_mem_buf takes an int length and treats a negative one as a request to use strlen, so
    // larger data is refused before the cast.
    if (!cms || data.size() > static_cast<size_t>(INT_MAX))
        return false;
    const Crypto& c = *GetCrypto();
    // The BIO reads the vector's memory in place, so data must stay unchanged until the check is
    // done.
    BioPtr content(c.bioNewMemBuf(data.data(), static_cast<int>(data.size())));
    if (!content)
        return false;
    // The signer's certificate must be in the signature; no chain is built or trusted.
    const unsigned int flags = CMS_BINARY | CMS_DETACHED | CMS_NO_SIGNER_CERT_VERIFY;
    // The nulls pass no extra certificates, no trust store and no output; content supplies the
    // bytes that a detached signature leaves out.
    const int ok = c.cmsVerify(cms.get(), nullptr, nullptr, content.get(), nullptr, flags);
    // OpenSSL queues errors per thread; those of a failed check would otherwise turn up in a
    // later, unrelated call.
    c.errClear();
    return ok == 1;
}

bool FzCmsVerifier::GetSigner(const std::vector<unsigned char>& signature, Signer& signer)
{
    CmsPtr cms = ParseCms(signature);
    if (!cms)
        return false;
    const Crypto& c = *GetCrypto();
    // The stacks as the library's untyped ones, as its typed macros pass them.
    STACK_OF(X509)* certs = c.cmsCerts(cms.get());
    // get0 lends the signer list, which stays with cms, while the get1 call above returns a stack
    // and certificate references that must be freed here.
    STACK_OF(CMS_SignerInfo)* infos = c.cmsSignerInfos(cms.get());
    OPENSSL_STACK* certList = reinterpret_cast<OPENSSL_STACK*>(certs);
    const OPENSSL_STACK* infoList = reinterpret_cast<const OPENSSL_STACK*>(infos);
    X509* found = nullptr;
    if (certs && infos && c.skNum(infoList) > 0) {
        CMS_SignerInfo* info = static_cast<CMS_SignerInfo*>(c.skValue(infoList, 0));
        for (int i = 0; i < c.skNum(certList) && !found; ++i) {
            X509* cert = static_cast<X509*>(c.skValue(certList, i));
            // Zero means that the certificate matches the signer's identifier; the order of
            // certificates in the signature says nothing about who signed.
            if (c.signerCertCmp(info, cert) == 0)
                found = cert;
        }
    }
    // The subject belongs to the certificate, so it is copied out before the stack is freed.
    // Without a match signer keeps its old contents.
    if (found) {
        X509_NAME* subject = c.subjectName(found);
        signer.commonName = SubjectEntry(c, subject, NID_commonName);
        signer.organization = SubjectEntry(c, subject, NID_organizationName);
        signer.organizationalUnit = SubjectEntry(c, subject, NID_organizationalUnitName);
        signer.email = SubjectEntry(c, subject, NID_pkcs9_emailAddress);
        signer.country = SubjectEntry(c, subject, NID_countryName);
    }
    if (certs)
        c.skPopFree(certList, reinterpret_cast<OPENSSL_sk_freefunc>(c.x509Free));
    c.errClear();
    return found != nullptr;
}

} // namespace folvane
